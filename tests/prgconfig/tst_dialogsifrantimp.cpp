/*
 * Runs the import dialog on small XML files and checks the rows, the messages and the tables that
 * result. The country tests drop orxG.A16DRZAVE first, because the import refuses a table that
 * already exists, and then go through import(), which queues the prompts, clicks the button and
 * returns the last message. Two tests on a network station make the server lose replies and then
 * count the rows in its database file. The catalogue tests copy a file into the station and look
 * at the rows that readA14 and readA15 return, without storing them.
 */
#include "db.h"
#include "globals.h"
#include "mrvl/xml2qany.h"
#include "prgconfig/dialogsifrantimp.h"
#include "widgets/prompt.h"
#include "teststation.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The path is joined by the compiler, so ORX_TEST_DATA_DIR must be defined as a string literal.
QString fixture(const char *name)
{
    return QStringLiteral(ORX_TEST_DATA_DIR "/prgconfig/data/") + QLatin1String(name);
}

// Compared character by character with the end of the dialog's text, so the double blanks and the
// missing ones after commas count.
const char CreateText[]
    = "CREATE TABLE orxG.A16DRZAVE ([ID] INTEGER  PRIMARY KEY NOT NULL,[IDMRVL] INTEGER  NOT "
      "NULL,[KODATRI] INTEGER  NULL,[KODADVA] text NULL,[TSDRZAVASIFRA] INTEGER  NULL,[TSAVTOKODA] "
      "INTEGER  NULL,[CLANEU] text  NULL,[IMESLO] text  NULL,[IMEANG] text  NULL)";

bool tableExists()
{
    // Asks the schema table of orxG, so a table that exists but is empty counts as existing. The
    // alias N gives the column a fixed name to read it by.
    return dbAccess()
               ->query(QStringLiteral("select count(*) as N from orxG.sqlite_master where "
                                      "name='A16DRZAVE'"))
               .value(0)
               .value(QStringLiteral("N"))
               .toLongLong()
        > 0;
}

// "IDMRVL|KODADVA|IMESLO|TSDRZAVASIFRA|TSAVTOKODA" per stored row, in ID order.
QStringList storedCountries()
{
    QStringList rows;
    // Without "order by" the database promises no order, and the expected lists are compared
    // position by position.
    const QAny result = dbAccess()->query(QStringLiteral(
        "select IDMRVL, KODADVA, IMESLO, TSDRZAVASIFRA, TSAVTOKODA from orxG.A16DRZAVE order by ID"));
    for (int i = 0; i < result.size(); ++i) {
        const QAny row = result.value(i);
        QStringList cells;
        for (const char *key : { "IDMRVL", "KODADVA", "IMESLO", "TSDRZAVASIFRA", "TSAVTOKODA" })
            cells << row.value(QLatin1String(key)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Runs "Open Xml" on the file and returns what the dialog told the user.
QString import(DialogSifrantImp &dialog, const QString &file)
{
    // Both answers must be queued before the click, because the click runs the import: first the
    // file name, then Ok for the message.
    Prompt::setNextFileName(file);
    Prompt::setNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOpenXml")),
                      Qt::LeftButton);
    return Prompt::lastText();
}

QStringList topTitles(DialogSifrantImp &dialog)
{
    // Gives the titles from top to bottom, so the comparisons also check the order in which the
    // steps appear.
    QStringList titles;
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    return titles;
}

// The rows of orxG.A16DRZAVE in the server's own file, read past the server; -1 without the table.
int serverCountryRows(const TestStation &station)
{
    // A fresh name keeps this connection apart from others already registered in the process;
    // reusing a name would replace the existing connection.
    const QString name = QUuid::createUuid().toString();
    int rows = -1;
    {
        // The inner block destroys the query and the database object before removeDatabase, which
        // would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(station.filePath(QStringLiteral("server/ORXnet.s3db")));
        QSqlQuery query(db);
        // The select fails when the table does not exist, and rows stays -1. A 0 therefore means
        // an empty table, which is a different outcome for the import tests.
        if (db.open() && query.exec(QStringLiteral("select count(*) from A16DRZAVE")) && query.next())
            rows = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void copyToStation(const TestStation &station, const char *from, const char *to)
{
    // QFile::copy does not overwrite, so an older file under that name has to go first.
    QFile::remove(station.filePath(QLatin1String(to)));
    // QVERIFY leaves the function it stands in, which is why this helper returns void; after a
    // failure the calling test still continues.
    QVERIFY(QFile::copy(fixture(from), station.filePath(QLatin1String(to))));
}

} // namespace

class TestDialogSifrantImp : public QObject
{
    Q_OBJECT

private slots:
    void importsCountries_data() { addEditionRows(); }
    void importsCountries();
    void refusesWhatIsNoCodeList_data();
    void refusesWhatIsNoCodeList();
    void oneEntryIsOneRow();
    void failedImportLeavesNoTable();
    void importAtEveryCut_data();
    void importAtEveryCut();
    void uncheckedTableIsNoTable();
    void readsItems();
    void readsReasonGrades_data();
    void readsReasonGrades();
    void catalogueWithoutEntriesIsNull();
};

// Imports three countries and then tries a second file on the same table. The blanks around
// "Avstrija" in the expected row show that text is stored as it stands in the file.
void TestDialogSifrantImp::importsCountries()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.A16DRZAVE")));
    DialogSifrantImp dialog(nullptr);
    dialog.show();

    QCOMPARE(import(dialog, fixture("a16-three.xml")), QStringLiteral("3 držav shranjenih"));
    // The second Method is not read; an attribute given as an element counts as 0.
    QCOMPARE(storedCountries(),
             QStringList({ "705|SI|Slovenija|12|3", "40|AT| Avstrija |13|4",
                           "191|HR|Hrvaška|0|5" }));
    QVERIFY(dialog.findChild<QTextEdit *>()->toPlainText().endsWith(
        QLatin1Char('\n') + QLatin1String(CreateText)));
    QCOMPARE(topTitles(dialog), QStringList({ "A16tableQ", "A16table", "Sifrant" }));

    QCOMPARE(import(dialog, fixture("a16-one.xml")), QStringLiteral("Tabela že obstaja"));
    // Still three: the refused file has neither added its entry nor replaced the rows.
    QCOMPARE(storedCountries().size(), 3);
}

qint64 pragmaValue(const char *name)
{
    return dbAccess()
        ->query(QStringLiteral("pragma orxG.%1").arg(QLatin1String(name)))
        .value(0)
        .value(QString::fromLatin1(name).toUpper())
        .toLongLong();
}

// The file may grow by the new table's first page but not by its row: no row is stored, and
// no empty table is left to refuse the next import.
void TestDialogSifrantImp::failedImportLeavesNoTable()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.A16DRZAVE")));
    // Measured after the drop, since the pages of the dropped table can now be on the free list.
    const qint64 free = pragmaValue("freelist_count");
    const qint64 pages = pragmaValue("page_count");
    // Makes a name that cannot fit. With 2 free pages of 4096 bytes it has 5 * 4096 = 20480
    // characters, while the file offers just those 2 pages and the table itself takes one of them.
    const QString longName(int((free + 3) * pragmaValue("page_size")), QLatin1Char('x'));
    const QString path = station.filePath(QStringLiteral("a16-long.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<Message><Method><Parameter><SifrantDataId><Sifra Id=\"7\">"
                              "<ImeSlo>%1</ImeSlo></Sifra></SifrantDataId></Parameter></Method>"
                              "</Message>")
                   .arg(longName)
                   .toUtf8());
    file.close();
    // Leaves room for the table's first page. With no free page the file may grow by one; with one
    // or more it may not grow, because the table can use a free page.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("pragma orxG.max_page_count=%1").arg(pages + qMax<qint64>(0, 1 - free))));
    DialogSifrantImp dialog(nullptr);
    QCOMPARE(import(dialog, path), QStringLiteral("Države niso shranjene; tabela ni ustvarjena"));
    QVERIFY(!tableExists());

    // Lifts the limit, so that the same dialog can import again. This succeeds only if the failed
    // try left no table behind.
    QVERIFY(dbAccess()->exec(QStringLiteral("pragma orxG.max_page_count=1073741823")));
    QCOMPARE(import(dialog, fixture("a16-one.xml")), QStringLiteral("1 držav shranjenih"));
}

void TestDialogSifrantImp::importAtEveryCut_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("no cut") << -1;
    // The check, the transaction's connection and begin, the create, three inserts, the commit,
    // with room for the banner's log rows.
    for (int cut = 0; cut <= 15; ++cut)
        QTest::newRow(qPrintable(QStringLiteral("cut reply %1").arg(cut))) << cut;
}

// Whichever reply is cut, the server holds no table or the table with all its rows, and the
// message says which.
void TestDialogSifrantImp::importAtEveryCut()
{
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.A16DRZAVE")));
    // An answered query first shows that the connection works, before a fault is set.
    QVERIFY(dbAccess()->answeredQuery(QStringLiteral("select 1")).type() == QAny::List);
    DialogSifrantImp dialog(nullptr);
    // Set after the dialog is constructed, so that the cut counts from the import and not from
    // what the constructor may ask.
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
    const QString told = import(dialog, fixture("a16-three.xml"));
    // The same -1 that stands for "no cut" in the data switches the fault off before the results
    // are checked.
    QVERIFY(station.setServerFault("cutReplyAfter", -1));

    // Counted in the server's file, since the client may have missed the reply that tells how the
    // import ended. Counts of 0, 1 or 2 would be a partly finished import.
    const int rows = serverCountryRows(station);
    QVERIFY2(rows == -1 || rows == 3, qPrintable(QString::number(rows)));
    // The success message requires three rows, and the message that the outcome is unknown allows
    // both states. Every other message must mean that no table was left.
    if (told == QStringLiteral("3 držav shranjenih"))
        QCOMPARE(rows, 3);
    else if (told != QStringLiteral("Ni znano, ali so države shranjene"))
        QCOMPARE(rows, -1);
    if (cutAfter < 0)
        QCOMPARE(told, QStringLiteral("3 držav shranjenih"));
}

// A check without an answer is said as such and creates nothing; the next try checks again.
void TestDialogSifrantImp::uncheckedTableIsNoTable()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.A16DRZAVE")));
    QVERIFY(dbAccess()->answeredQuery(QStringLiteral("select 1")).type() == QAny::List);
    DialogSifrantImp dialog(nullptr);
    // The fault is not switched off before the second import, which must nevertheless succeed, so
    // the test counts on it striking a single reply.
    QVERIFY(station.setServerFault("cutQueryReplyAfter", 0));
    QCOMPARE(import(dialog, fixture("a16-three.xml")),
             QStringLiteral("Tabele ni bilo mogoče preveriti; države niso shranjene"));
    QCOMPARE(serverCountryRows(station), -1);
    QCOMPARE(import(dialog, fixture("a16-three.xml")), QStringLiteral("3 držav shranjenih"));
    QCOMPARE(serverCountryRows(station), 3);
}

// "8e3" would be 8000 to a parser of floating point numbers. 4294967303 is 2^32 + 7 and would
// become 7 if it were cut to 32 bits, so both have to be refused by name instead of being stored
// as another country.
void TestDialogSifrantImp::refusesWhatIsNoCodeList_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("not xml") << fixture("notxml.xml") << QStringLiteral("Datoteka ni šifrant");
    QTest::newRow("no entries") << fixture("a14-empty.xml") << QStringLiteral("Datoteka ni šifrant");
    QTest::newRow("bad number") << fixture("a16-badid.xml")
                                << QStringLiteral("Neveljavna številka v šifrantu: Id=\"8e3\"");
    QTest::newRow("number above 32 bits")
        << fixture("a16-range.xml")
        << QStringLiteral("Neveljavna številka v šifrantu: Id=\"4294967303\"");
}

void TestDialogSifrantImp::refusesWhatIsNoCodeList()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("drop table orxG.A16DRZAVE")));
    DialogSifrantImp dialog(nullptr);
    QCOMPARE(import(dialog, file), message);
    // The refusal has to come before the table is created, or the next import would find it and
    // stop.
    QVERIFY(!tableExists());
}

void TestDialogSifrantImp::oneEntryIsOneRow()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QFile file(fixture("a16-one.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QAny document;
    // Parses the file here and hands the document to readA16 directly, so the rows are checked
    // before storage can change their types.
    QVERIFY(xmlToQAny(QString::fromUtf8(file.readAll()), document));
    DialogSifrantImp dialog(nullptr);
    const QAny rows = dialog.readA16(document);
    // A single entry must still come back as a list, because the caller goes by its size and
    // index.
    QCOMPARE(rows.size(), 1);
    const QAny row = rows.value(0);
    // One fewer than the nine columns in CreateText.
    QCOMPARE(row.keys().size(), 8);
    QCOMPARE(row.value(QStringLiteral("ID")).toLongLong(), 7);
    QCOMPARE(row.value(QStringLiteral("TSDRZAVASIFRA")).toLongLong(), 12);
    QCOMPARE(row.value(QStringLiteral("TSAVTOKODA")).toLongLong(), 3);
    QCOMPARE(row.value(QStringLiteral("KODADVA")).toString(), QStringLiteral("SI"));
    QCOMPARE(row.value(QStringLiteral("KODATRI")).type(), QAny::Null);
    QCOMPARE(row.value(QStringLiteral("CLANEU")).type(), QAny::Null);
}

void TestDialogSifrantImp::readsItems()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // readA14 takes no path, so the file has to be in the station's folder under this name before
    // the call.
    copyToStation(station, "a14.xml", "a14.xml");
    DialogSifrantImp dialog(nullptr);
    dialog.show();
    const QAny rows = dialog.readA14();
    QCOMPARE(rows.size(), 2);
    const QAny first = rows.value(0);
    // Catalogue IDs stay strings, unlike those of the countries, which are read as numbers.
    QCOMPARE(first.value(QStringLiteral("ID")).type(), QAny::String);
    QCOMPARE(first.value(QStringLiteral("ID")).toString(), QStringLiteral("12"));
    QCOMPARE(first.value(QStringLiteral("OPIS")).toString(), QStringLiteral(" Zavorni sistem "));
    QCOMPARE(first.value(QStringLiteral("VELJAOD")).type(), QAny::Null);
    QCOMPARE(rows.value(1).value(QStringLiteral("PREDHODNIK_ID")).toString(), QStringLiteral("12"));
    QCOMPARE(topTitles(dialog), QStringList({ "A14tableQ", "A14table", "A14" }));
    // The path, then the file's text directly after it.
    QVERIFY(dialog.findChild<QTextEdit *>()->toPlainText().startsWith(
        station.filePath(QStringLiteral("a14.xml")) + QStringLiteral("<?xml")));
}

// The expected text lists the three flags in the order the test reads them, so "0 1 0" is NAPAKA
// alone. An empty text means that the flags are absent from the row, which is not the same as "0 0
// 0".
void TestDialogSifrantImp::readsReasonGrades_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("flags");
    QTest::newRow("P") << 0 << QStringLiteral("1 0 0");
    QTest::newRow("N before P") << 1 << QStringLiteral("0 1 0");
    QTest::newRow("K") << 2 << QStringLiteral("0 0 1");
    QTest::newRow("lower case") << 3 << QString();
    QTest::newRow("blank before") << 4 << QString();
    QTest::newRow("no grade") << 5 << QString();
}

void TestDialogSifrantImp::readsReasonGrades()
{
    QFETCH(int, entry);
    QFETCH(QString, flags);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    copyToStation(station, "a15.xml", "a15.xml");
    DialogSifrantImp dialog(nullptr);
    // The entry is a position in a15.xml, so the order of entries in that file must match the data
    // rows.
    const QAny row = dialog.readA15().value(entry);
    QStringList found;
    for (const char *key : { "POMANKLJIVOST", "NAPAKA", "KRITICNA_NAPAKA" }) {
        // Asks for the key first, because a missing flag has to be told apart from one that is 0.
        if (row.contains(QLatin1String(key)))
            found << row.value(QLatin1String(key)).toString();
    }
    QCOMPARE(found.join(QLatin1Char(' ')), flags);
    // Checked for each entry, so a row without a recognised grade still keeps its link to the
    // item.
    QCOMPARE(row.value(QStringLiteral("TEH_ZAP_POSTAVKA_ID")).toString(), QStringLiteral("13"));
    QCOMPARE(row.value(QStringLiteral("ID")).type(), QAny::String);
}

void TestDialogSifrantImp::catalogueWithoutEntriesIsNull()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The empty catalogue is stored under the name that readA14 reads.
    copyToStation(station, "a14-empty.xml", "a14.xml");
    DialogSifrantImp dialog(nullptr);
    Prompt::setNextAnswer(QMessageBox::Ok);
    // No entries give Null and not an empty list.
    QCOMPARE(dialog.readA14().type(), QAny::Null);
    QCOMPARE(Prompt::lastText(), QStringLiteral("Datoteka ni šifrant"));
    // A missing file gives Null without a message.
    QCOMPARE(dialog.readA15().type(), QAny::Null);
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestDialogSifrantImp)
#include "tst_dialogsifrantimp.moc"
