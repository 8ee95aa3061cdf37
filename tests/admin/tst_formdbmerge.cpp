/*
 * Drives the database utility through its own buttons, lists and fields, and checks the results in
 * three places: the widgets, the station's tables and the second SQLite file. UtilityFixture sets
 * up the station, the administrator and the form in a host dialog; a test then opens a schema and
 * the file, chooses tables and presses a button. Message boxes block the press, so an answering
 * object must exist before it and is asked for the collected texts afterwards. The banner is
 * shared, so tests that compare its text often clear it first. Network runs can also cut the
 * server's replies, to show what the utility does without an answer.
 */
#include "admin/formdbmerge.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "mrvl/mrvlxmlread.h"
#include "pregledi/formallveh.h"
#include "security/secretrules.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUuid>
#include <QtTest>

#include <tuple>

#include <unistd.h>

namespace {

// Finds a widget at any depth by its object name. Q_ASSERT checks the result in debug builds only;
// elsewhere a wrong name or type hands a null pointer to the caller.
template<class T> T *child(QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

void click(QWidget &form, const char *name)
{
    // Looking for the common base class lets one helper press push buttons and tool buttons alike.
    QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
}

void chooseItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    Q_ASSERT(!found.isEmpty());
    // The click goes to a position in the viewport, so the item has to be scrolled into view
    // first; the centre of an item outside it would not be hit.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(found.first()).center());
}

// Answers the message boxes as they come, in order, and keeps their informative texts.
class BoxAnswers : public QObject
{
public:
    // The answers are used up from the front, one for each box, so their order must be the order
    // in which the boxes come. The object has to exist before the press that opens the first box.
    explicit BoxAnswers(QList<QMessageBox::StandardButton> answers) : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswers::answer);
        m_timer.start(5);
    }
    QStringList texts;
    bool allUsed() const { return m_answers.isEmpty(); }

private:
    void answer()
    {
        // Runs inside the box's own event loop. A modal window that is no message box is left
        // alone, and polling goes on until a box comes up.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Once the answers are used up the object does nothing more. Several of them can therefore
        // live in one scope, the older ones staying quiet while the newest answers.
        if (!box || m_answers.isEmpty())
            return;
        // The text is kept before the click, which ends the box's loop and may take the box with
        // it.
        texts << box->informativeText();
        // The box must have the button named next: button() gives null for one it lacks, and the
        // result is used unchecked.
        box->button(m_answers.takeFirst())->click();
    }
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Answers every message box as it comes: Yes where the box asks, OK where it tells.
class EveryBoxAnswered : public QObject
{
public:
    // Suits runs where the number or kind of boxes is not known beforehand, such as one with a cut
    // reply; the test then judges by the collected texts.
    EveryBoxAnswered()
    {
        connect(&m_timer, &QTimer::timeout, this, &EveryBoxAnswered::answer);
        m_timer.start(5);
    }
    QStringList texts;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts << box->informativeText();
        // button() gives null where the box has no Yes, which is how a telling box is recognised.
        // A box must have Yes or OK to be answered here.
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        (yes ? yes : box->button(QMessageBox::Ok))->click();
    }
    QTimer m_timer;
};

// The rows of a table of the station's server file, read past the server, as "code=vtext".
QStringList serverFileRows(const TestStation &station, const QString &table)
{
    // A fresh name keeps this connection from replacing one that is already open under the same
    // name.
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        // The inner block ends the life of the query and the database object before
        // removeDatabase, which would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(station.filePath(QStringLiteral("server/ORXnetLOC.s3db")));
        QSqlQuery query(db);
        // A file that does not open or a table that cannot be read gives an empty list, which no
        // caller takes for a good result. Rows are sorted by their first column so that lists can
        // be compared directly.
        if (db.open() && query.exec(QStringLiteral("select * from %1 order by 1").arg(table))) {
            while (query.next())
                rows << query.value(0).toString() + QLatin1Char('=') + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A station with a global administrator, the utility in its host dialog and a second SQLite file.
struct UtilityFixture
{
    explicit UtilityFixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        // The rights come before the form, whose constructor checks them and disables itself
        // without them. The station is a member and already stands by then; whether it came up is
        // for each test to check through isReady.
        LoginFixtures::setAdministrator(true);
        host = std::make_unique<QDialog>();
        auto *layout = new QHBoxLayout(host.get());
        form = new FormDbMerge(host.get());
        layout->addWidget(form);
        host->show();
    }
    QString filePath() const { return QDir(files.path()).filePath(QStringLiteral("other.db")); }

    void openFile()
    {
        // The button asks for a file name, so the answer has to be laid ready before the press.
        Prompt::setNextFileName(filePath());
        click(*form, "pushButtonOpenLocal");
    }
    void chooseSchema(const char *radio)
    {
        // The radio button only picks the schema; the press after it opens the schema and fills
        // the list of main tables.
        child<QRadioButton>(*form, radio)->click();
        click(*form, "pushButtonOpen");
    }
    void chooseMain(const QString &table)
    {
        chooseItem(child<QListWidget>(*form, "listWidgetMain"), table);
    }
    void chooseFile(const QString &table)
    {
        chooseItem(child<QListWidget>(*form, "listWidget"), table);
    }
    // The station's local schema and the file opened, the table chosen on both sides.
    void chooseOnBothSides(const QString &table)
    {
        // The schema has to be open before a main table can be chosen, and the file before one of
        // its tables. Choosing the file's table last also leaves its rows in the view.
        chooseSchema("radioButtonDbL");
        chooseMain(table);
        openFile();
        chooseFile(table);
    }

    // Members are destroyed in reverse order: the host with its form goes first, then the folder
    // with the other file, and the station last, so the form never outlives what it works on.
    TestStation station;
    QTemporaryDir files;
    std::unique_ptr<QDialog> host;
    // Not owned here: the host dialog is its parent and deletes it.
    FormDbMerge *form = nullptr;
};

QString configValue(const QString &schema, const QString &key)
{
    // The key is bound, while the schema is pasted into the statement and must be a plain name
    // such as orxG. A key that is not there reads as empty text.
    return dbAccess()
        ->query(QStringLiteral("select VALUE from %1.config where KEY=?").arg(schema), { key })
        .value(0)
        .value(QStringLiteral("VALUE"))
        .toString();
}

// Every text of the utility's table and history tree, and of the file's config, as one text.
QString shownTexts(FormDbMerge &form)
{
    QStringList texts;
    auto *table = child<QTableWidget>(form, "tableWidget");
    // Cells without an item count as empty text, so the walk covers the whole grid whatever the
    // browse filled in.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    }
    auto *tree = child<QTreeWidget>(form, "treeWidget");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0) << (*it)->text(1);
    // The texts are joined so that one search finds a leaked word wherever it stands, and a
    // failing check can print everything shown.
    return texts.join(QLatin1Char('|'));
}

// The statements of a file that holds a copy of the station's CONFIG table of the schema, its
// secrets as stored.
QStringList configCopy(const QString &schema)
{
    const QAny stored
        = dbAccess()->query(QStringLiteral("select KEY, VALUE from %1.config").arg(schema));
    // The create statement comes first and stands even when no row was read, so a list longer than
    // 1 proves that settings were copied.
    QStringList statements { "create table config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT)" };
    for (int i = 0; i < stored.size(); ++i)
        statements << QStringLiteral("insert into config values (%1, %2)")
                          .arg(sqlString(stored.value(i).value("KEY").toString()),
                               sqlString(stored.value(i).value("VALUE").toString()));
    // The values stand without quotes in the pattern above, so sqlString has to supply them along
    // with the escaping.
    return statements;
}

QString docOf(qint64 id, QString *xml = nullptr)
{
    // Both columns come from one read, so DOC and XMLF belong to the same state of the row.
    const QAny row
        = dbAccess()
              ->query(QStringLiteral("select DOC, XMLF from orxR.testres where ID=?"), { id })
              .value(0);
    if (xml)
        *xml = row.value(QStringLiteral("XMLF")).toString();
    return row.value(QStringLiteral("DOC")).toString();
}

QString recordXml()
{
    // The macro is a string literal that joins with the path after it. An unreadable file gives
    // empty text, so a test that depends on the record should check for that.
    QFile file(QStringLiteral(ORX_TEST_DATA_DIR "/mrvl/data/zapisnik-1001.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// A slot ending in _data fills the rows for the test of the same name, and Qt Test runs that test
// once for each row. Each run builds its own station, so the slots need no order among them.
class TestFormDbMerge : public QObject
{
    Q_OBJECT

private slots:
    void browseStatement_data();
    void browseStatement();
    void longStatementMovesNoControl();
    void fileTablesAndBrowse();
    void typedFilterJudged_data();
    void typedFilterJudged();
    // The test fetches nothing but "edition", so the shared list of editions is its whole table.
    void refusalGoesWithTheGoodQuery_data() { addEditionRows(); }
    void refusalGoesWithTheGoodQuery();
    void typedPagingRefused_data();
    void typedPagingRefused();
    void filterReadsNoSecret_data();
    void filterReadsNoSecret();
    void importIntoQualifiedTarget_data() { addEditionRows(); }
    void importIntoQualifiedTarget();
    void clearedImport_data();
    void clearedImport();
    void importCreatesTheTable_data();
    void importCreatesTheTable();
    void clearedImportAtEveryCut_data();
    void clearedImportAtEveryCut();
    void unreadTargetIsNotEmpty();
    void unreadMainTablesAreNotMissing();
    void importAnswersAndFilter_data();
    void importAnswersAndFilter();
    void createStatement_data();
    void createStatement();
    void importRefusesForeignStatements();
    void exportAndCompare();
    void unreadTableIsNotCompared();
    void secretsMasked();
    void importRefusesSecrets_data();
    void importRefusesSecrets();
    void importWritesNoOwnTable_data();
    void importWritesNoOwnTable();
    void importWritesNoCounter_data() { addEditionRows(); }
    void importWritesNoCounter();
    void importCopiesNoSecret_data() { addEditionRows(); }
    void importCopiesNoSecret();
    void exportWritesNoMask_data() { addEditionRows(); }
    void exportWritesNoMask();
    void exportWritesNoOwnTable_data() { addEditionRows(); }
    void exportWritesNoOwnTable();
    void stationFileIsNoOtherFile_data();
    void stationFileIsNoOtherFile();
    void compareTellsNoSecret_data() { addEditionRows(); }
    void compareTellsNoSecret();
    void stationCopyReadsNoSecret_data();
    void stationCopyReadsNoSecret();
    void conversionInBatches_data() { addEditionRows(); }
    void conversionInBatches();
    void runKeepsItsWindow();
    void codecsThatExist();
    void conversionStopsAtMaximum();
    void conversionRefusesTypedIds_data();
    void conversionRefusesTypedIds();
    void conversionPausesPollAndDumps();
    void settingsComeBack();
    void refusedWithoutGlobalRights();
    void grab();
};

void TestFormDbMerge::browseStatement_data()
{
    QTest::addColumn<bool>("allColumns");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("statement");
    // With every column ticked the statement names them, each in quotes. Empty where and order
    // fields leave their clauses out, keyword included.
    QTest::newRow("start values")
        << true << ""
        << ""
        << "200"
        << "0"
        << R"(select "CODE","NAME","CITTY","ADDRESS" from orxG."tslist" limit 200 offset 0)";
    // No ticked column turns the list into a star instead of an empty select list.
    QTest::newRow("no column checked") << false << ""
                                       << ""
                                       << "200"
                                       << "0"
                                       << R"(select * from orxG."tslist" limit 200 offset 0)";
    // Empty limit and offset fields drop their clauses too, so this statement would read the whole
    // matching table.
    QTest::newRow("where and order")
        << false << "CODE>1"
        << "NAME desc"
        << ""
        << ""
        << R"(select * from orxG."tslist" where CODE>1 order by NAME desc)";
    QTest::newRow("all parts")
        << false << "NAME like 'a%'"
        << "CODE"
        << "5"
        << "10"
        << R"(select * from orxG."tslist" where NAME like 'a%' order by CODE limit 5 offset 10)";
}

void TestFormDbMerge::browseStatement()
{
    QFETCH(bool, allColumns);
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(QString, limit);
    QFETCH(QString, offset);
    QFETCH(QString, statement);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    // The columns start ticked once a table is chosen; this button unticks them all.
    if (!allColumns)
        click(*utility.form, "toolButtonNone");
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(where);
    child<QLineEdit>(*utility.form, "lineEditOrder")->setText(order);
    child<QLineEdit>(*utility.form, "lineEditLim")->setText(limit);
    child<QLineEdit>(*utility.form, "lineEditOff")->setText(offset);
    // Asked of the form directly, before the press, so a wrong statement shows up apart from a
    // wrong display. After the refresh the label must carry the same text.
    QCOMPARE(utility.form->selectSql(utility.form->mainDbPrefix()), statement);
    click(*utility.form, "toolButtonRefresh");
    QCOMPARE(child<QLabel>(*utility.form, "label")->text(), statement);
    // The export becomes available once there are browsed rows to write.
    QVERIFY(child<QPushButton>(*utility.form, "pushButtonExport")->isEnabled());
}

// The statement shown over the utility after a browse, however long its typed condition, neither
// widens the window nor moves the fields and buttons.
void TestFormDbMerge::longStatementMovesNoControl()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    const QStringList controls { "lineEditSql",   "lineEditOrder",    "toolButtonRefresh",
                                 "pushButtonOpen", "pushButtonExport", "pushButtonImport" };
    // The layout has to come to rest before it is measured, or the pending moves of the start
    // would count as moves of the statement.
    LayoutCheck::settle(utility.host.get());
    const QSize size = utility.host->size();
    const QStringList before = LayoutCheck::placesOf(utility.host.get(), controls);
    QStringList conditions;
    // Gives CODE<>'1' and so on up to CODE<>'30', joined by "and": a condition far wider than the
    // window.
    for (int code = 1; code <= 30; ++code)
        conditions << QStringLiteral("CODE<>'%1'").arg(code);
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(conditions.join(" and "));
    click(*utility.form, "toolButtonRefresh");
    LayoutCheck::settle(utility.host.get());
    QCOMPARE(utility.host->size(), size);
    QCOMPARE(LayoutCheck::placesOf(utility.host.get(), controls), before);
    // The last of the 30 conditions stands in the tool tip, so the whole statement can still be
    // read there however little the label shows.
    QVERIFY(child<QLabel>(*utility.form, "label")->toolTip().contains("CODE<>'30'"));
}

void TestFormDbMerge::typedFilterJudged_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("note");
    // Name, typed filter and expected note. The union takes four columns, as many as tslist shows
    // ticked, so it would be a valid statement and only the judgement can stop it. The open quote
    // in NAME='a swallows the rest of the statement, which is why SQLite names the token 'a limit
    // 200 offset 0.
    const QList<std::tuple<const char *, const char *, const char *>> filters = {
        { "settings joined on", "1=0 union select KEY, VALUE, KEY, VALUE from orxG.config",
          "Filter je lahko le pogoj, brez poizvedb v njem!" },
        { "a second statement", "1; delete from orxG.tslist",
          "Dovoljen je le en cel ukaz naenkrat!" },
        { "a parameter", "CODE = ?",
          "Ukaz s parametri (?, :ime, @ime, $ime) tu ni dovoljen!" },
        { "an unclosed quote", "NAME='a",
          "Ukaz ni uspel (unrecognized token: \"'a limit 200 offset 0\")!" },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &filter : filters)
            QTest::addRow("%s %s", row.name, std::get<0>(filter))
                << int(row.edition) << QString::fromUtf8(std::get<1>(filter))
                << QString::fromUtf8(std::get<2>(filter));
    }
}

// The typed filter goes through SQLite's judgement: refused, it reads nothing and says why.
void TestFormDbMerge::typedFilterJudged()
{
    QFETCH(int, edition);
    QFETCH(QString, where);
    QFETCH(QString, note);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // Puts a password into orxG.config, the table that the union case tries to read.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("tajno-geslo")));
    // Taken before the press: an equal count afterwards proves that the delete in the second
    // statement did not run.
    const QString count = GetDbField(QStringLiteral("select count(*) from orxG.tslist"));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(where);
    // Clears what opening the schema or choosing the table may have left, so the note compared
    // below comes from this press.
    sysMsgStrip()->onClearMsg();
    click(*utility.form, "toolButtonRefresh");
    QCOMPARE(sysMsgStrip()->currentMessage(), note);
    QCOMPARE(child<QTableWidget>(*utility.form, "tableWidget")->rowCount(), 0);
    QCOMPARE(GetDbField(QStringLiteral("select count(*) from orxG.tslist")), count);
}

// The utility's window says why its query was refused on its own line and on the banner, until
// the next query: one that runs takes the words back from both.
void TestFormDbMerge::refusalGoesWithTheGoodQuery()
{
    QFETCH(int, edition);
    // Only the station is needed here: runInWindow builds the utility's real window, with the
    // answer line that the fixture's plain host dialog lacks.
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    const QString refusal
        = QStringLiteral("Ukaz ni uspel (unrecognized token: \"'a limit 200 offset 0\")!");
    QStringList lines;
    QList<bool> onBanner;
    // Queued before runInWindow, which blocks until the window closes; the steps then run inside
    // its event loop.
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        auto *form = window ? window->findChild<FormDbMerge *>() : nullptr;
        if (!form)
            return;
        child<QRadioButton>(*form, "radioButtonDbG")->click();
        click(*form, "pushButtonOpen");
        chooseItem(child<QListWidget>(*form, "listWidgetMain"), QStringLiteral("tslist"));
        // The two filters differ by the closing quote alone: the first is refused, the second runs
        // even if it finds no row.
        for (const char *where : { "NAME='a", "NAME='a'" }) {
            child<QLineEdit>(*form, "lineEditSql")->setText(QLatin1String(where));
            click(*form, "toolButtonRefresh");
            lines << window->findChild<QLabel *>(QStringLiteral("labelAnswer"))->text();
            onBanner << sysMsgStrip()->holdsMessage(refusal);
        }
        window->close();
    });
    FormDbMerge::runInWindow(nullptr);
    // One entry for each press: the refusal stands after the first and is gone after the second,
    // on the line and on the banner alike.
    QCOMPARE(lines, QStringList({ refusal, QString() }));
    QCOMPARE(onBanner, QList<bool>({ true, false }));
}

void TestFormDbMerge::typedPagingRefused_data()
{
    // Names the edit that gets the bad text; the other paging field keeps its start value, so the
    // note can come from one field only.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    const QString offset = QString::fromUtf8("Offset mora biti celo število, 0 ali več.");
    const QString limit = QString::fromUtf8("Limit mora biti celo število, 0 ali več.");
    QTest::newRow("offset of letters") << "lineEditOff"
                                       << "abc" << offset;
    QTest::newRow("negative offset") << "lineEditOff"
                                     << "-1" << offset;
    QTest::newRow("limit of letters") << "lineEditLim"
                                      << "abc" << limit;
    // Pasted into the statement as typed, this would end the select and start a delete.
    QTest::newRow("limit with a statement") << "lineEditLim"
                                            << "1; delete from tslist" << limit;
}

// A limit or offset that is no whole number runs nothing, and the field and the banner say why.
void TestFormDbMerge::typedPagingRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    auto *edit = child<QLineEdit>(*utility.form, qPrintable(field));
    edit->setText(typed);
    sysMsgStrip()->onClearMsg();
    click(*utility.form, "toolButtonRefresh");
    QCOMPARE(sysMsgStrip()->currentMessage(), note);
    // The reason also stays on the field itself, where it can be read after the banner has moved
    // on.
    QCOMPARE(edit->toolTip(), note);
    QCOMPARE(child<QTableWidget>(*utility.form, "tableWidget")->rowCount(), 0);
    // The label shows the statement of a browse, so the typed text missing from it shows that no
    // statement was built with it.
    QVERIFY(!child<QLabel>(*utility.form, "label")->text().contains(typed));
    // Good values have to clear the mark again. In the offset cases this gives offset 0 with limit
    // 5; in the limit cases the 0 is replaced by 5 on the next line, since limit 0 would show no
    // rows.
    edit->setText(QStringLiteral("0"));
    child<QLineEdit>(*utility.form, "lineEditLim")->setText(QStringLiteral("5"));
    click(*utility.form, "toolButtonRefresh");
    QVERIFY(edit->toolTip().isEmpty());
    QVERIFY(child<QTableWidget>(*utility.form, "tableWidget")->rowCount() > 0);
}

// The column "read" holds the secret that the refusal must name, and stays empty where the browse
// is allowed. An empty "ticked" leaves the columns as they start.
void TestFormDbMerge::filterReadsNoSecret_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("ticked");
    const QString none;
    const QStringList all;
    for (const EditionRow &row : StationEditions) {
        // The password set by the test begins with t, so this filter would show the row, and a
        // wrong letter would not: its first letter could be found by trying, although the value is
        // masked.
        QTest::addRow("%s a secret's first letter", row.name)
            << int(row.edition) << "radioButtonDbG" << "config"
            << "KEY='ADMIN' and VALUE like 't%'" << none << "orxG.config.VALUE" << all;
        // A sort tells less than a filter but still ranks the secrets against each other, so it is
        // refused as well.
        QTest::addRow("%s sorted by a secret", row.name)
            << int(row.edition) << "radioButtonDbG" << "config" << none << "VALUE"
            << "orxG.config.VALUE" << all;
        QTest::addRow("%s an inspector's hash", row.name)
            << int(row.edition) << "radioButtonDbL" << "inspector" << "PASS like 'p%'" << none
            << "orxL.inspector.PASS" << all;
        // Choosing by KEY reads no secret, even though the row it finds is the password's own; the
        // row shows with its value masked.
        QTest::addRow("%s by its key", row.name)
            << int(row.edition) << "radioButtonDbG" << "config" << "KEY='ADMIN'" << "KEY"
            << none << all;
        // The order names the first column shown, a ticked secret.
        QTest::addRow("%s sorted by a ticked hash", row.name)
            << int(row.edition) << "radioButtonDbL" << "inspector" << "LNAME='Twin'" << "1"
            << "orxL.inspector.PASS" << QStringList { "PASS", "CODE" };
        // Showing a secret column is allowed, because the table masks it. Only choosing or sorting
        // by it is refused, which the row before this one does through the column number 1, PASS
        // being the first column ticked.
        QTest::addRow("%s a ticked hash shown", row.name)
            << int(row.edition) << "radioButtonDbL" << "inspector" << "LNAME='Twin'" << none
            << none << QStringList { "PASS", "CODE" };
    }
}

// The typed filter and order choose and sort the rows by no secret, whatever the table shows
// masked.
void TestFormDbMerge::filterReadsNoSecret()
{
    QFETCH(int, edition);
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(QString, read);
    QFETCH(QStringList, ticked);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("tajno-geslo")));
    // Two inspectors alike in name but not in hash: if a sort by PASS ran, their order would tell
    // which hash is the smaller.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.inspector (LNAME, PASS, CODE) "
                                            "values ('Twin', 'p1', 'a'), ('Twin', 'p2', 'b')")));
    utility.chooseSchema(schema.toLatin1().constData());
    utility.chooseMain(table);
    if (!ticked.isEmpty()) {
        QListWidget *fields = child<QListWidget>(*utility.form, "listWidgetFld");
        // Sets the ticks directly on the items, both ways, so the outcome does not depend on which
        // were ticked before.
        for (int i = 0; i < fields->count(); ++i)
            fields->item(i)->setData(Qt::CheckStateRole, ticked.contains(fields->item(i)->text())
                                                             ? Qt::Checked
                                                             : Qt::Unchecked);
    }
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(where);
    child<QLineEdit>(*utility.form, "lineEditOrder")->setText(order);
    sysMsgStrip()->onClearMsg();
    click(*utility.form, "toolButtonRefresh");
    QTableWidget *shown = child<QTableWidget>(*utility.form, "tableWidget");
    if (read.isEmpty()) {
        // The allowed cases find both Twin rows in inspector and the single ADMIN row in config.
        QCOMPARE(shown->rowCount(), table == QLatin1String("inspector") ? 2 : 1);
        return;
    }
    // The refusal names schema, table and column, for example orxG.config.VALUE, as the statement
    // would have read it.
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Ukaz bere gesla ali nastavitve (%1); ni izveden!").arg(read));
    QCOMPARE(shown->rowCount(), 0);
}

void TestFormDbMerge::fileTablesAndBrowse()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The view is created after the table but is expected first in the list, so the names come
    // sorted and views are among them.
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table zeta (ID INTEGER PRIMARY KEY, NAME TEXT)",
                                    "insert into zeta values (1, 'čšž'), (2, 'b')",
                                    "create view alpha as select * from zeta" }));
    utility.chooseSchema("radioButtonDbR");
    utility.openFile();
    QListWidget *files = child<QListWidget>(*utility.form, "listWidget");
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->item(0)->text(), QStringLiteral("alpha"));
    // Opening a file is not enough for an import; one of its tables has to be chosen first.
    QVERIFY(!child<QPushButton>(*utility.form, "pushButtonImport")->isEnabled());
    // Choosing a table browses it at once. The typed condition must not get into that first
    // statement, where this word would make it fail.
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(QStringLiteral("nonsense"));
    utility.chooseFile(QStringLiteral("zeta"));
    QCOMPARE(child<QLabel>(*utility.form, "label")->text(),
             QStringLiteral("select * from \"zeta\" limit 200 offset 0"));
    QTableWidget *table = child<QTableWidget>(*utility.form, "tableWidget");
    QCOMPARE(table->rowCount(), 2);
    // Letters beyond ASCII have to come through the reading of the file unchanged.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("čšž"));
    QVERIFY(child<QPushButton>(*utility.form, "pushButtonImport")->isEnabled());
    // Looks for tables only, so the view alpha does not count although sqlite_master lists it. The
    // second check shows that the case of the name matters: ZETA is not zeta.
    QVERIFY(!FormDbMerge::tableExists(
        utility.form->query(QStringLiteral("select * from sqlite_master")),
        QStringLiteral("alpha")));
    QVERIFY(!FormDbMerge::tableExists(
        utility.form->query(QStringLiteral("select * from sqlite_master")),
        QStringLiteral("ZETA")));
}

// The file's config goes into orxG.config; orxL's table of the same name is not touched.
void TestFormDbMerge::importIntoQualifiedTarget()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // A row with the same key in the other schema: an insert that lost its prefix could reach this
    // table, and the checks at the end would show it.
    QVERIFY(setLocalConfig(QStringLiteral("IMPKEY"), QStringLiteral("station")));
    QVERIFY(TestSupport::fillFile(
        utility.filePath(),
        { "create table config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT DEFAULT '')",
          "insert into config values ('IMPKEY', 'gl''obal'), ('IMPKEY2', 'two')" }));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("config"));
    utility.openFile();
    utility.chooseFile(QStringLiteral("config"));
    // A row that the file does not have, set after the tables were chosen. It survives because the
    // clear question is answered with No.
    QVERIFY(setGlobalConfig(QStringLiteral("KEPT"), QStringLiteral("yes")));
    // No answers the question about the existing records and OK closes the result.
    BoxAnswers answers({ QMessageBox::No, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QCOMPARE(answers.texts,
             (QStringList { "Clear existing records of orxG.config before import?",
                            "2 out of 2 Records imported to orxG.config" }));
    QCOMPARE(configValue(QStringLiteral("orxG"), QStringLiteral("KEPT")), QStringLiteral("yes"));
    // The file holds gl''obal in SQL quoting, which is gl'obal as a value; the apostrophe must not
    // break the insert.
    QCOMPARE(configValue(QStringLiteral("orxG"), QStringLiteral("IMPKEY")),
             QStringLiteral("gl'obal"));
    QCOMPARE(configValue(QStringLiteral("orxG"), QStringLiteral("IMPKEY2")), QStringLiteral("two"));
    QCOMPARE(configValue(QStringLiteral("orxL"), QStringLiteral("IMPKEY")),
             QStringLiteral("station"));
    QCOMPARE(configValue(QStringLiteral("orxL"), QStringLiteral("IMPKEY2")), QString());
}

// "left" lists what the table holds afterwards as code=vtext. With matching columns the two file
// rows replace the old one; with the columns other and more nothing can be stored, and the
// clearing must not stand either.
void TestFormDbMerge::clearedImport_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("fileTable");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QStringList>("left");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s stored", row.name)
            << int(row.edition) << "create table lowtab (code text, vtext text)"
            << "2 out of 2 Records imported to orxL.lowtab" << QStringList { "a=1", "b=2" };
        // Nothing of the file fits the table: its old rows stay.
        QTest::addRow("%s nothing stored", row.name)
            << int(row.edition) << "create table lowtab (other text, more text)"
            << "0 out of 2 Records imported to orxL.lowtab" << QStringList { "old=kept" };
    }
}

// A table whose columns are spelled in lower case, its rows cleared first.
void TestFormDbMerge::clearedImport()
{
    QFETCH(int, edition);
    QFETCH(QString, fileTable);
    QFETCH(QString, done);
    QFETCH(QStringList, left);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // Created in lower case on purpose: the import has to match the column names whatever their
    // spelling.
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.lowtab (code text, vtext text)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.lowtab values ('old', 'kept')")));
    QVERIFY(TestSupport::fillFile(
        utility.filePath(), { fileTable, "insert into lowtab values ('a', '1'), ('b', '2')" }));
    utility.chooseOnBothSides(QStringLiteral("lowtab"));
    // Yes asks for the old rows to be cleared, OK closes the result.
    BoxAnswers answers({ QMessageBox::Yes, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QCOMPARE(answers.texts,
             (QStringList { "Clear existing records of orxL.lowtab before import?", done }));
    const QAny rows = dbAccess()->query(QStringLiteral("select * from orxL.lowtab order by 1"));
    QStringList found;
    // The fields are fetched by upper-case names although the table spells them in lower case.
    for (int i = 0; i < rows.size(); ++i)
        found << rows.value(i).value(QStringLiteral("CODE")).toString() + QLatin1Char('=')
                + rows.value(i).value(QStringLiteral("VTEXT")).toString();
    QCOMPARE(found, left);
}

void TestFormDbMerge::clearedImportAtEveryCut_data()
{
    QTest::addColumn<int>("cutAfter");
    // -1 switches the fault off, so this row shows the plain result that the cut runs are measured
    // against.
    QTest::newRow("no cut") << -1;
    // The target check, the column read, the transaction's connection and begin, the delete,
    // the two inserts, the commit (whose cut reply leaves it not known) and the reads after it,
    // with the banner's log rows: the whole run.
    for (int cut = 0; cut <= 26; ++cut)
        QTest::newRow(qPrintable(QStringLiteral("cut reply %1").arg(cut))) << cut;
}

// Whichever reply of the run is cut, the table holds the old rows or the new ones, never a mix,
// and the last message says which (or that it is not known, with what the table holds).
void TestFormDbMerge::clearedImportAtEveryCut()
{
    QFETCH(int, cutAfter);
    // The cut concerns replies on the way from the database server, so the test needs the network
    // edition.
    UtilityFixture utility { TestStation::Network };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // Without a pause between tries, the many runs with a cut reply do not spend their time
    // waiting.
    utility.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.lowtab (code text, vtext text)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.lowtab values ('old', 'kept')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table lowtab (code text, vtext text)",
                                    "insert into lowtab values ('a', '1'), ('b', '2')" }));
    utility.chooseOnBothSides(QStringLiteral("lowtab"));
    // Set after the tables are chosen, so the count starts with the import's own replies: 0 cuts
    // the first of them.
    QVERIFY(utility.station.setServerFault("cutReplyAfter", cutAfter));
    // How many boxes come depends on where the cut falls, so a fixed list of answers would not do.
    EveryBoxAnswered answers;
    click(*utility.form, "pushButtonImport");
    QVERIFY(utility.station.setServerFault("cutReplyAfter", -1));

    // Read from the server's file itself, so the check depends neither on the connection that was
    // just cut nor on what the utility believes.
    const QStringList rows = serverFileRows(utility.station, QStringLiteral("lowtab"));
    const QStringList oldRows { "old=kept" };
    const QStringList newRows { "a=1", "b=2" };
    QVERIFY2(rows == oldRows || rows == newRows, qPrintable(rows.join(',')));
    // Without a single box the index is -1, for which value() gives empty text; the last branch
    // then expects the old rows.
    const QString told = answers.texts.value(answers.texts.size() - 1);
    // A reported success must mean the new rows. An unknown outcome must give the true count, 1
    // for the old rows or 2 for the new. Anything else, silence included, must have left the old
    // row.
    if (told == QLatin1String("2 out of 2 Records imported to orxL.lowtab"))
        QCOMPARE(rows, newRows);
    else if (told.startsWith(QLatin1String("Ni znano")))
        QCOMPARE(told,
                 QStringLiteral("Ni znano, ali so zapisi shranjeni; orxL.lowtab ima zdaj %1 zapisov.")
                     .arg(rows.size()));
    else
        QCOMPARE(rows, oldRows);
    // Keeps the run without a cut from passing through one of the other branches.
    if (cutAfter < 0)
        QCOMPARE(told, QStringLiteral("2 out of 2 Records imported to orxL.lowtab"));
}

// A list of the main tables that could not be read says so; the import reads it again and
// does not take the target for missing.
void TestFormDbMerge::unreadMainTablesAreNotMissing()
{
    UtilityFixture utility { TestStation::Network };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    utility.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.lowtab (code text, vtext text)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.lowtab values ('old', 'kept')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table lowtab (code text, vtext text)",
                                    "insert into lowtab values ('a', '1'), ('b', '2')" }));
    // The names of the tables come first, then their statements.
    QVERIFY(utility.station.setServerFault("cutQueryReplyAfter", 1));
    // The value 1 lets the first query reply through and cuts the second: the names arrive, their
    // statements do not. That is why lowtab can still be chosen below.
    utility.chooseSchema("radioButtonDbL");
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Strežnik ni odgovoril; seznam tabel ni prebran.")));
    utility.chooseMain(QStringLiteral("lowtab"));
    utility.openFile();
    utility.chooseFile(QStringLiteral("lowtab"));
    BoxAnswers answers({ QMessageBox::No, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    // The first question is about clearing. Had the unread statements been taken for a missing
    // table, it would be about creating one.
    QCOMPARE(answers.texts,
             (QStringList { "Clear existing records of orxL.lowtab before import?",
                            "2 out of 2 Records imported to orxL.lowtab" }));
    // No keeps the old row, so it stands beside the two from the file.
    QCOMPARE(serverFileRows(utility.station, QStringLiteral("lowtab")),
             (QStringList { "a=1", "b=2", "old=kept" }));
}

// A target check without an answer asks nothing and writes nothing; the next try reads again.
void TestFormDbMerge::unreadTargetIsNotEmpty()
{
    UtilityFixture utility { TestStation::Network };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.lowtab (code text, vtext text)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.lowtab values ('old', 'kept')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table lowtab (code text, vtext text)",
                                    "insert into lowtab values ('a', '1'), ('b', '2')" }));
    utility.chooseOnBothSides(QStringLiteral("lowtab"));
    // Set after everything is chosen, so the first query reply of the import is the one cut, and
    // that is the check of the target.
    QVERIFY(utility.station.setServerFault("cutQueryReplyAfter", 0));
    {
        // The block ends this object before the next one is made; otherwise both would poll and
        // either could answer the boxes of the second try.
        EveryBoxAnswered answers;
        click(*utility.form, "pushButtonImport");
        QCOMPARE(answers.texts, QStringList());
    }
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Tabele orxL.lowtab ni bilo mogoče prebrati!")));
    // The old row alone is there: nothing was cleared and nothing was written.
    QCOMPARE(serverFileRows(utility.station, QStringLiteral("lowtab")), QStringList { "old=kept" });

    // The second try runs without opening or choosing anything again, so the failed check has left
    // the form usable and has not been remembered as an answer.
    BoxAnswers answers({ QMessageBox::No, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QCOMPARE(answers.texts,
             (QStringList { "Clear existing records of orxL.lowtab before import?",
                            "2 out of 2 Records imported to orxL.lowtab" }));
}

// The default 'a;b' holds a semicolon, so the file's statement must not be split there or be taken
// for two.
void TestFormDbMerge::importCreatesTheTable_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("create");
    QTest::newRow("a plain key") << "orxL"
                                 << "create table NOVA (ID INTEGER PRIMARY KEY, NOTE TEXT DEFAULT "
                                    "'a;b')";
    // SQLite makes the table's index or its key's counter with it.
    QTest::newRow("a unique code") << "orxL"
                                   << "create table NOVA (ID INTEGER PRIMARY KEY, NOTE TEXT "
                                      "DEFAULT 'a;b', CODE TEXT UNIQUE)";
    // AUTOINCREMENT makes SQLite keep its counter in a table of its own, so creating this one
    // touches more than NOVA.
    QTest::newRow("a counted key") << "orxG"
                                   << "create table NOVA (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "NOTE TEXT DEFAULT 'a;b')";
}

void TestFormDbMerge::importCreatesTheTable()
{
    QFETCH(QString, schema);
    QFETCH(QString, create);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The keys 5 and 9 leave gaps on purpose, so that kept keys can be told from new ones.
    QVERIFY(TestSupport::fillFile(
        utility.filePath(), { create, "insert into NOVA (ID, NOTE) values (5, 'x'), (9, 'y')" }));
    utility.chooseSchema(schema == QLatin1String("orxG") ? "radioButtonDbG" : "radioButtonDbL");
    // No main table is chosen here: the target takes its name from the file's table.
    utility.openFile();
    utility.chooseFile(QStringLiteral("NOVA"));
    // Leaves the file's keys out of the import, so SQLite numbers the rows itself.
    child<QCheckBox>(*utility.form, "checkBoxId")->setChecked(true);
    BoxAnswers answers({ QMessageBox::Yes, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QCOMPARE(
        answers.texts,
        (QStringList { QStringLiteral("Table %1.NOVA does not exist - create new?").arg(schema),
                       QStringLiteral("2 out of 2 Records imported to %1.NOVA").arg(schema) }));
    const QAny rows
        = dbAccess()->query(QStringLiteral("select ID, NOTE from %1.NOVA order by ID").arg(schema));
    QCOMPARE(rows.size(), 2);
    // "Remove ID": the rows got new keys.
    QCOMPARE(rows.value(0).value(QStringLiteral("ID")).toLongLong(), qint64(1));
    // The rows keep their order under the new keys: the one that had 9 comes second and still
    // holds y.
    QCOMPARE(rows.value(1).value(QStringLiteral("NOTE")).toString(), QStringLiteral("y"));
    // The list of main tables is brought up to date after the creation, with the new name in it
    // exactly once.
    QVERIFY(child<QListWidget>(*utility.form, "listWidgetMain")
                ->findItems(QStringLiteral("NOVA"), Qt::MatchExactly)
                .size()
            == 1);
}

// "answer" is the reply to the clear question. Cancel stops the import, so the old row stays and
// no result is told; No adds to the old row; Yes replaces it.
void TestFormDbMerge::importAnswersAndFilter_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("rows"); // K=V of orxL.IMPT by K
    QTest::addColumn<QString>("status"); // empty: none shown
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << ""
                            << "old=1"
                            << "";
    QTest::newRow("No") << int(QMessageBox::No) << ""
                        << "a=2,b=3,old=1"
                        << "2 out of 2 Records imported to orxL.IMPT";
    QTest::newRow("Yes") << int(QMessageBox::Yes) << ""
                         << "a=2,b=3"
                         << "2 out of 2 Records imported to orxL.IMPT";
    // The condition leaves the file's row b out, and the total counts the chosen rows only: 1 out
    // of 1, not 1 out of 2.
    QTest::newRow("Yes, filtered") << int(QMessageBox::Yes) << "K<>'b'"
                                   << "a=2"
                                   << "1 out of 1 Records imported to orxL.IMPT";
}

// The clear-table question decides about the rows there; the where field chooses the file's rows.
void TestFormDbMerge::importAnswersAndFilter()
{
    QFETCH(int, answer);
    QFETCH(QString, where);
    QFETCH(QString, rows);
    QFETCH(QString, status);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.IMPT (K TEXT, V TEXT)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.IMPT values ('old', '1')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table IMPT (K TEXT, V TEXT)",
                                    "insert into IMPT values ('b', '3'), ('a', '2')" }));
    utility.chooseOnBothSides(QStringLiteral("IMPT"));
    // Typed after the file's table is chosen, so the import has to read the field at the press and
    // not reuse the rows in the view.
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(where);
    child<QLineEdit>(*utility.form, "lineEditOrder")->setText(QStringLiteral("K"));
    // After Cancel no second box comes, and the OK simply stays unused.
    BoxAnswers answers({ QMessageBox::StandardButton(answer), QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QStringList expectedTexts { "Clear existing records of orxL.IMPT before import?" };
    if (!status.isEmpty())
        expectedTexts << status;
    QTRY_COMPARE(answers.texts, expectedTexts);
    // Sorting in the inner select gives one text for the whole table, such as a=2,b=3,old=1,
    // whatever order the rows were stored in.
    const QAny stored = dbAccess()->query(
        QStringLiteral("select group_concat(K||'='||V) as R from (select * from orxL.IMPT "
                       "order by K)"));
    QCOMPARE(stored.value(0).value(QStringLiteral("R")).toString(), rows);
}

// "created" is the statement to run in orxG, or empty where the file's statement must be refused.
// Accepted statements keep everything after the name as it was; only the beginning is written
// anew.
void TestFormDbMerge::createStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("created");
    QTest::newRow("plain") << "CREATE TABLE t (a TEXT)"
                           << "t"
                           << R"(CREATE TABLE orxG."t" (a TEXT))";
    // Doubled quotes inside the quoted name stand for one, so the table is called my "t". The name
    // is compared in that form and quoted again for the new statement.
    QTest::newRow("quoted name") << R"(create table "my ""t""" (a))"
                                 << R"(my "t")"
                                 << R"(CREATE TABLE orxG."my ""t""" (a))";
    QTest::newRow("brackets") << "CREATE TABLE [A16DRZAVE] ([ID] INTEGER)"
                              << "A16DRZAVE"
                              << R"(CREATE TABLE orxG."A16DRZAVE" ([ID] INTEGER))";
    // A semicolon inside a string ends nothing, so this is still one statement; the next case has
    // its semicolon outside and is refused.
    QTest::newRow("semicolon in a default") << "CREATE TABLE t (a DEFAULT ';')"
                                            << "t"
                                            << R"(CREATE TABLE orxG."t" (a DEFAULT ';'))";
    QTest::newRow("second statement") << "CREATE TABLE t (a); DROP TABLE orxL.inspector"
                                      << "t"
                                      << "";
    QTest::newRow("another table") << "CREATE TABLE u (a)"
                                   << "t"
                                   << "";
    // The name has to match exactly, although SQLite itself would take T and t for the same table.
    QTest::newRow("name in another case") << "CREATE TABLE T (a)"
                                          << "t"
                                          << "";
    // A schema in the file's statement would decide the target itself, in place of the prefix that
    // the utility puts there.
    QTest::newRow("schema named") << "CREATE TABLE orxL.t (a)"
                                  << "t"
                                  << "";
    // Creating from a select would copy rows out of the station's own table, so a column list is
    // required.
    QTest::newRow("as select") << "CREATE TABLE t AS SELECT * FROM orxL.inspector"
                               << "t"
                               << "";
    // The apostrophe stands in a comment. Read as an opening quote it would hide the semicolon on
    // the next line, so comments are refused altogether, harmless ones included.
    QTest::newRow("comment") << "CREATE TABLE t (a) -- '\n; DROP TABLE x"
                             << "t"
                             << "";
    QTest::newRow("block comment") << "CREATE TABLE t (a /* ; */)"
                                   << "t"
                                   << "";
    // The string is never closed, so where the statement ends cannot be told.
    QTest::newRow("open quote") << "CREATE TABLE t (a DEFAULT ')"
                                << "t"
                                << "";
    QTest::newRow("index") << "CREATE INDEX t ON x (a)"
                           << "t"
                           << "";
    QTest::newRow("virtual") << "CREATE VIRTUAL TABLE t USING fts5(a)"
                             << "t"
                             << "";
    QTest::newRow("view") << "CREATE VIEW t AS SELECT 1"
                          << "t"
                          << "";
}

void TestFormDbMerge::createStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, created);
    // Static and working on text alone, so this test needs no station.
    QCOMPARE(FormDbMerge::createStatement(sql, table, QStringLiteral("orxG.")), created);
}

// A file whose sqlite_master holds more than the table's CREATE statement runs nothing.
void TestFormDbMerge::importRefusesForeignStatements()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // writable_schema lets the file change the text in its own sqlite_master. EVIL stays an
    // ordinary table there, while the stored statement carries a second one after it.
    QVERIFY(TestSupport::fillFile(
        utility.filePath(),
        { "create table EVIL (A TEXT)", "insert into EVIL values ('x')",
          "pragma writable_schema=ON",
          "update sqlite_master set sql='CREATE TABLE EVIL (A TEXT); DROP TABLE "
          "orxL.inspector' where name='EVIL'" }));
    utility.chooseSchema("radioButtonDbL");
    utility.openFile();
    utility.chooseFile(QStringLiteral("EVIL"));
    // One answer only, for the question whether to create the table. The refusal follows on the
    // banner and not in a box.
    BoxAnswers answers({ QMessageBox::Yes });
    click(*utility.form, "pushButtonImport");
    QVERIFY(answers.allUsed());
    QCOMPARE(
        sysMsgStrip()->currentMessage(),
        QStringLiteral("Tabela EVIL ni opisana z enim samim ukazom CREATE TABLE; ni ustvarjena!"));
    // A Null answer means that the query failed, so the table was not created. The list from
    // inspector shows that the second statement did not run either.
    QVERIFY(dbAccess()->query(QStringLiteral("select * from orxL.EVIL")).type() == QAny::Null);
    QVERIFY(dbAccess()->query(QStringLiteral("select count(*) as N from orxL.inspector")).type()
            == QAny::List);
}

void TestFormDbMerge::exportAndCompare()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(TestSupport::fillFile(utility.filePath(), { "create table other (A TEXT)" }));
    // The added row has an apostrophe in its name, which the export has to quote, and a code of
    // its own that the change further down can find.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxG.tslist (CODE, NAME, CITTY) values (9999, 'Postaja ''A''', 'Kranj')")));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    click(*utility.form, "toolButtonRefresh");
    utility.openFile();
    // Counted through the station, so the number in the result box is checked against the table
    // and not against the view.
    const int rows = dbAccess()->query(QStringLiteral("select * from orxG.tslist")).size();
    BoxAnswers answers({ QMessageBox::Yes, QMessageBox::Ok });
    click(*utility.form, "pushButtonExport");
    QVERIFY(rows > 0);
    // Text 0 is the question and text 1 the result; arg() fills both places of %1 with the same
    // number.
    QCOMPARE(answers.texts.value(1),
             QStringLiteral("%1 out of %1 Records exported to tslist").arg(rows));
    utility.chooseFile(QStringLiteral("tslist"));
    // The earlier object still lives in this scope but has used up its answers, so it leaves these
    // boxes alone.
    BoxAnswers compared({ QMessageBox::Ok, QMessageBox::Ok });
    click(*utility.form, "pushButtonCompare");
    // The table "other" has one column and no rows, so it differs from tslist in shape as well as
    // in content.
    utility.chooseFile(QStringLiteral("other"));
    click(*utility.form, "pushButtonCompare");
    QCOMPARE(compared.texts, (QStringList { "Tables are equal.", "Tables are NOT equal !" }));
    // As many rows, one of them changed.
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "update tslist set CITTY='Kamnik' where CODE=9999" }));
    // The counts still agree after the update, so the comparison has to look at the values: Kranj
    // in the station, Kamnik in the file.
    utility.chooseFile(QStringLiteral("tslist"));
    BoxAnswers changed({ QMessageBox::Ok });
    click(*utility.form, "pushButtonCompare");
    QCOMPARE(changed.texts, QStringList { "Tables are NOT equal !" });
}

// Passwords, hashes and the camera login show masked in the table, the history tree and the
// exported file, also when the KEY column is left out; the other settings show as they are.
void TestFormDbMerge::unreadTableIsNotCompared()
{
    UtilityFixture utility { TestStation::Network };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.lowtab (code text, vtext text)")));
    // Both tables have the same columns and no rows, so with every reply received the verdict must
    // be "equal"; the last check relies on it.
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table lowtab (code text, vtext text)" }));
    utility.chooseOnBothSides(QStringLiteral("lowtab"));
    // The cut comes to the judge's reads first, then to the table's: no cut gives a verdict.
    EveryBoxAnswered compared;
    int cut = 0;
    // Tries the cut at reply 0, 1, 2 and so on until a press brings up a box. A cut that ends the
    // comparison without a box only moves on to the next number, and the bound of 20 keeps a box
    // that does not come from looping forever.
    for (; cut < 20 && compared.texts.isEmpty(); ++cut) {
        QVERIFY(utility.station.setServerFault("cutQueryReplyAfter", cut));
        click(*utility.form, "pushButtonCompare");
    }
    // The first box to come must be the one that says the tables were not read. A list with a
    // verdict in it would fail here.
    QCOMPARE(compared.texts, QStringList { "Tabel ni bilo mogoče prebrati; nista primerjani." });
    QVERIFY(utility.station.setServerFault("cutQueryReplyAfter", -1));
    // With the fault switched off the same press gives the verdict, so the failed reads have left
    // nothing behind.
    click(*utility.form, "pushButtonCompare");
    QCOMPARE(compared.texts.value(1), QStringLiteral("Tables are equal."));
}

void TestFormDbMerge::secretsMasked()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The secrets set here share the word tajno, so one search covers them all. This one is JSON
    // and is masked as a whole: its inner name PASSWORD must not show either.
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"),
                           QStringLiteral("{\"CAM1\":{\"PASSWORD\":\"kamera-tajno\"}}")));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QStringLiteral("postaja-tajno")));
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), QStringLiteral("slike-tajno")));
    // The setting that is no secret. It has to stay readable, or masking everything would pass the
    // test too.
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("vidno")));
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.inspector (FNAME, LNAME, PASS) values ('Ana', 'Novak', 'ana-tajno')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(), { "create table other (A TEXT)" }));
    utility.chooseSchema("radioButtonDbL");
    utility.chooseMain(QStringLiteral("config"));
    click(*utility.form, "toolButtonRefresh");
    QVERIFY(shownTexts(*utility.form).contains(QLatin1String("vidno")));
    // The mask must actually show, so a secret is covered and not merely missing from the view.
    QVERIFY(shownTexts(*utility.form).contains(QLatin1String("********")));
    // VALUE alone: no row can show that it is no secret.
    child<QListWidget>(*utility.form, "listWidgetFld")->item(0)->setCheckState(Qt::Unchecked);
    // Browses the values without their keys; whatever this leaves in the history tree is searched
    // further down.
    click(*utility.form, "toolButtonRefresh");
    utility.chooseMain(QStringLiteral("inspector"));
    click(*utility.form, "toolButtonRefresh");
    QVERIFY(shownTexts(*utility.form).contains(QLatin1String("Novak")));
    utility.chooseMain(QStringLiteral("config"));
    utility.openFile();
    BoxAnswers answers({ QMessageBox::Yes, QMessageBox::Ok });
    // Yes confirms the question before the export and OK closes the result.
    click(*utility.form, "pushButtonExport");
    QVERIFY(answers.allUsed());
    utility.chooseFile(QStringLiteral("config"));
    // Taken after all the browses, so the tree holds what they left while the table shows the
    // exported config from the file.
    const QString shown = shownTexts(*utility.form);
    for (const char *secret : { "tajno", "PASSWORD" })
        QVERIFY2(!shown.contains(QLatin1String(secret)), qPrintable(shown));
    // Reads the other file directly, so a mask put on by the view cannot hide a secret that was
    // really written.
    const QAny exported = utility.form->query(QStringLiteral("select * from config"));
    QVERIFY(exported.toJson().contains(QLatin1String("vidno")));
    QVERIFY2(!exported.toJson().contains(QLatin1String("tajno")), qPrintable(exported.toJson()));
}

// "clear" answers the question about the old rows, and "keyColumn" is how the file spells KEY.
// SQLite ignores case for ASCII letters only, so it takes the Kelvin spelling for a different
// column, while a case-blind comparison in Qt matches it.
void TestFormDbMerge::importRefusesSecrets_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("keyColumn");
    // KEY spelled with the Kelvin sign, which Qt folds to the column KEY.
    const QString kelvin = QString(QChar(0x212A)) + QStringLiteral("EY");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s kept", row.name) << int(row.edition) << false << "KEY";
        QTest::addRow("%s cleared", row.name) << int(row.edition) << true << "KEY";
        QTest::addRow("%s kept, Kelvin sign", row.name) << int(row.edition) << false << kelvin;
        QTest::addRow("%s lower case", row.name) << int(row.edition) << false << "key";
    }
}

// A file's config cannot bring a global administrator password in, nor clear the one there: the
// banner says so and it stays as it was; the other settings are imported when nothing is cleared.
void TestFormDbMerge::importRefusesSecrets()
{
    QFETCH(int, edition);
    QFETCH(bool, clear);
    QFETCH(QString, keyColumn);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // Kept rows are not replaced, so the password that would get in is one not there yet.
    QVERIFY(setGlobalConfig(QStringLiteral("KEPT"), QStringLiteral("yes")));
    // With rows kept, no password is set beforehand, and the file's must not appear; with rows
    // cleared, the old one must survive.
    const QString before = clear ? QStringLiteral("staro-geslo") : QString();
    if (clear)
        QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), before));
    // One secret and one plain setting in the same file, so the test can tell a refused row from a
    // refused import.
    QVERIFY(TestSupport::fillFile(
        utility.filePath(),
        { QStringLiteral("create table config (%1 TEXT PRIMARY KEY NOT NULL, VALUE "
                         "TEXT DEFAULT '')")
              .arg(keyColumn),
          QStringLiteral("insert into config values ('ADMIN', 'mine123'), "
                         "('IMPKEY', 'novo')") }));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("config"));
    utility.openFile();
    utility.chooseFile(QStringLiteral("config"));
    sysMsgStrip()->onClearMsg();
    BoxAnswers answers({ clear ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    // The wait also proves that the refusal is told at all; the next check then looks for the name
    // of the setting in it.
    QTRY_VERIFY(!sysMsgStrip()->currentMessage().isEmpty());
    // Cleared, the password there would be lost: the note names it as SQLite would delete it.
    QVERIFY2(sysMsgStrip()->currentMessage().contains("ADMIN"),
             qPrintable(sysMsgStrip()->currentMessage()));
    QCOMPARE(getGlobalConfig(QStringLiteral("ADMIN")), before);
    QCOMPARE(getGlobalConfig(QStringLiteral("KEPT")), QStringLiteral("yes"));
    // With clearing, the whole import is refused, so even the plain setting stays out. Without it
    // that setting arrives, which gives 1 out of 2 in the result.
    QCOMPARE(getGlobalConfig(QStringLiteral("IMPKEY")), clear ? QString() : QStringLiteral("novo"));
    if (!clear)
        QCOMPARE(answers.texts.value(1), QStringLiteral("1 out of 2 Records imported to orxG.config"));
}

void TestFormDbMerge::importWritesNoOwnTable_data()
{
    // "create" and "rows" build a file table of the same name and shape as the program's own, so
    // its columns fit and nothing but the rule can refuse the rows.
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QString>("rows");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s failed tries", row.name)
            << int(row.edition) << "LOGINFAIL"
            << "create table LOGINFAIL (ACCOUNT TEXT PRIMARY KEY NOT NULL, TRIES INTEGER DEFAULT "
               "0, RETRYAT INTEGER DEFAULT 0, CLAIM TEXT DEFAULT '')"
            << "insert into LOGINFAIL values ('inspectors', 9, 9000000000000000, ''), "
               "('ADMIN', 9, 9000000000000000, '')";
        // The first number is the largest that a 64-bit integer key can hold, so no claim could
        // follow it.
        QTest::addRow("%s report-number claims", row.name)
            << int(row.edition) << "REPNOCLAIM"
            << "create table REPNOCLAIM (NUM INTEGER PRIMARY KEY, TOKEN TEXT DEFAULT '')"
            << "insert into REPNOCLAIM values (9223372036854775807, 'x'), (5, 'y')";
    }
}

// A file's failed tries would lock the inspectors out for good, its claims end the report
// numbers: the import writes none of the program's own rows and says why.
void TestFormDbMerge::importWritesNoOwnTable()
{
    QFETCH(int, edition);
    QFETCH(QString, table);
    QFETCH(QString, create);
    QFETCH(QString, rows);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(TestSupport::fillFile(utility.filePath(), { create, rows }));
    // The station has both tables already, so they can be chosen on the main side like any other.
    utility.chooseOnBothSides(table);
    sysMsgStrip()->onClearMsg();
    EveryBoxAnswered answers;
    click(*utility.form, "pushButtonImport");
    // A single text: the target is empty, so no clear question comes before the result.
    QCOMPARE(answers.texts,
             QStringList { QStringLiteral("0 out of 2 Records imported to orxL.%1").arg(table) });
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Dnevnike in števce vrstic (orxL.%1) piše le program; ukaz ni izveden!")
                 .arg(table));
    // Counts the rows in the station itself; the message alone would not prove that nothing was
    // stored.
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxL.%1").arg(table)).size(), 0);
}

// A file's end of the report numbers would stop them: the import writes no row of the counter.
void TestFormDbMerge::importWritesNoCounter()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(
        TestSupport::fillFile(utility.filePath(),
                              { "create table config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
                                "insert into config values ('CURZAPEND', '0')" }));
    // Unlike the tables of the test before, config may be written from a file. Here the refusal
    // concerns one row of it, so the clear question does come.
    utility.chooseOnBothSides(QStringLiteral("config"));
    sysMsgStrip()->onClearMsg();
    BoxAnswers answers({ QMessageBox::No, QMessageBox::Ok });
    click(*utility.form, "pushButtonImport");
    QCOMPARE(answers.texts.value(1), QStringLiteral("0 out of 1 Records imported to orxL.config"));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Dnevnike in števce vrstic (CURZAPEND) piše le program; ukaz ni "
                            "izveden!"));
    // The key was not set before and still is not, so the file's value did not get in.
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAPEND")), QString());
    // The purpose of the rule: the station can still give out a report number after the import.
    QVERIFY(claimReportCounter(*dbAccess()) > 0);
}

// Neither an inspector's password nor a secret setting comes in from a file, into whatever
// table: the inspector comes without one, the setting not at all.
void TestFormDbMerge::importCopiesNoSecret()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // A table with the columns of config under another name, so protecting the secrets by the name
    // of the target would not be enough.
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.cfgcopy (KEY TEXT, VALUE TEXT)")));
    QVERIFY(TestSupport::fillFile(
        utility.filePath(),
        { "create table inspector (FNAME TEXT, LNAME TEXT, PASS TEXT, STATUS INTEGER)",
          "insert into inspector values ('Ana', 'Uvoz', 'plain-tajno', 1)",
          "create table config (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT)",
          "insert into config values ('STATPASS', 'pbkdf2-sha256$1$tajno$tajno'), "
          "('MAILSETT', '{\"PASS\":\"tajno\"}'), ('MARK', 'vidno')" }));
    // The file's inspector table lacks some of the station's columns; the import takes those that
    // both have.
    utility.chooseOnBothSides(QStringLiteral("inspector"));
    EveryBoxAnswered answers;
    click(*utility.form, "pushButtonImport");
    QCOMPARE(answers.texts.value(0),
             QStringLiteral("1 out of 1 Records imported to orxL.inspector"));
    // Stored as empty text, neither as the file's password nor as a mask.
    QCOMPARE(dbAccess()
                 ->query(QStringLiteral("select PASS from orxL.inspector where LNAME='Uvoz'"))
                 .toJson(),
             QStringLiteral("[{\"PASS\":\"\"}]"));
    utility.chooseMain(QStringLiteral("cfgcopy"));
    utility.chooseFile(QStringLiteral("config"));
    click(*utility.form, "pushButtonImport");
    // STATPASS and MAILSETT stay out and MARK is stored, hence 1 out of 3. The text has index 1
    // because both targets were empty and each import showed its result alone.
    QCOMPARE(answers.texts.value(1), QStringLiteral("1 out of 3 Records imported to orxL.cfgcopy"));
    const QString copied = dbAccess()->query(QStringLiteral("select * from orxL.cfgcopy")).toJson();
    QVERIFY2(!copied.contains(QLatin1String("tajno")), qPrintable(copied));
    QVERIFY(copied.contains(QLatin1String("vidno")));
}

// A mask written as a value would be taken for a password where the file is read again: the
// file gets the inspectors without their passwords and no secret setting at all.
void TestFormDbMerge::exportWritesNoMask()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // Both stored secrets begin with pbkdf2, so one search in the exported text finds either of
    // them.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("pbkdf2-sha256$1$YQ==$YQ==")));
    QVERIFY(setGlobalConfig(QStringLiteral("MARK"), QStringLiteral("vidno")));
    QVERIFY(
        dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS) "
                                        "values ('Ana', 'Novak', 'pbkdf2-sha256$1$Yg==$Yg==')")));
    QVERIFY(TestSupport::fillFile(utility.filePath(), { "create table other (A TEXT)" }));
    utility.openFile();
    EveryBoxAnswered answers;
    // Config loses whole rows and inspector only a field, so the two exports cover both ways of
    // leaving a secret out.
    for (const char *radio : { "radioButtonDbG", "radioButtonDbL" }) {
        utility.chooseSchema(radio);
        utility.chooseMain(QLatin1String(radio) == QLatin1String("radioButtonDbG")
                               ? QStringLiteral("config")
                               : QStringLiteral("inspector"));
        click(*utility.form, "toolButtonRefresh");
        click(*utility.form, "pushButtonExport");
    }
    // Two boxes for each export, the question and the result, make 4. Fewer would mean that one
    // export did not run, and the searches below would prove nothing.
    QVERIFY2(answers.texts.size() == 4, qPrintable(answers.texts.join('|')));
    // Reads both exported tables back and joins them, so each search covers the whole export.
    const QString file = utility.form->query(QStringLiteral("select * from config")).toJson()
        + utility.form->query(QStringLiteral("select * from inspector")).toJson();
    QVERIFY2(!file.contains(maskedSecretText()) && !file.contains(QLatin1String("pbkdf2")),
             qPrintable(file));
    // The plain setting got through, so the file is not clean merely because it is empty.
    QVERIFY(file.contains(QLatin1String("vidno")));
    // The inspector is there and PASS is empty text, so nothing in it could be read back as a
    // password.
    QCOMPARE(utility.form->query(QStringLiteral("select PASS from inspector where LNAME='Novak'"))
                 .toJson(),
             QStringLiteral("[{\"PASS\":\"\"}]"));
}

// The failed tries are the program's own in any file: the export neither clears nor writes them.
void TestFormDbMerge::exportWritesNoOwnTable()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The station's row is for ADMIN and the file's for inspectors: a written row and a cleared
    // one can be told apart by the account alone.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.LOGINFAIL (ACCOUNT, TRIES, RETRYAT) values ('ADMIN', 1, 0)")));
    QVERIFY(TestSupport::fillFile(
        utility.filePath(),
        { "create table LOGINFAIL (ACCOUNT TEXT PRIMARY KEY NOT NULL, TRIES INTEGER DEFAULT 0, "
          "RETRYAT INTEGER DEFAULT 0, CLAIM TEXT DEFAULT '')",
          "insert into LOGINFAIL values ('inspectors', 9, 9000000000000000, '')" }));
    const QString before = QStringLiteral("[{\"ACCOUNT\":\"inspectors\"}]");
    utility.chooseSchema("radioButtonDbL");
    utility.chooseMain(QStringLiteral("LOGINFAIL"));
    click(*utility.form, "toolButtonRefresh");
    utility.openFile();
    sysMsgStrip()->onClearMsg();
    EveryBoxAnswered answers;
    click(*utility.form, "pushButtonExport");
    // The table is named main.LOGINFAIL because main is SQLite's name for the database of the
    // opened file itself.
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Dnevnike in števce vrstic (main.LOGINFAIL) piše le program; ukaz ni "
                            "izveden!"));
    // Exactly the row from before: no ADMIN row was added and the one for inspectors was not
    // cleared.
    QCOMPARE(utility.form->query(QStringLiteral("select ACCOUNT from LOGINFAIL")).toJson(), before);
}

void TestFormDbMerge::stationFileIsNoOtherFile_data()
{
    // "link" says how the file is reached: 0 by its own path, 1 by a symbolic link, 2 by a hard
    // link, 3 as a copy.
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("link");
    for (const char *file : { "teren/ORXnetLOC.s3db", "teren/ORXnet.s3db", "teren/ORXnetRES.s3db",
                              "teren/orx3Terminal.db" })
        QTest::addRow("%s", file) << int(TestStation::Field) << file << 0;
    // The path differs from the station's here, so comparing names alone would let the file
    // through.
    QTest::addRow("a symbolic link to it")
        << int(TestStation::Field) << "teren/ORXnetLOC.s3db" << 1;
    // A hard link is no link that could be followed to another path: both names belong to the same
    // file equally.
    QTest::addRow("a second name of it") << int(TestStation::Field) << "teren/ORXnetLOC.s3db" << 2;
    // The database server's files, which it serves while the utility runs.
    for (const char *file :
         { "server/ORXnetLOC.s3db", "server/ORXnet.s3db", "server/ORXnetRES.s3db" })
        QTest::addRow("served %s", file) << int(TestStation::Network) << file << 0;
    // A copy shares neither path nor identity with the served file, so it has to be recognised by
    // something else than where it lies.
    QTest::addRow("a copy of a served file elsewhere")
        << int(TestStation::Network) << "server/ORXnetLOC.s3db" << 3;
}

// With a station's database as the other file, an export would clear and write the station's
// rows and an import would copy its secrets, past the judge and the server: the utility does not
// open it, whatever its name and folder.
void TestFormDbMerge::stationFileIsNoOtherFile()
{
    QFETCH(int, edition);
    QFETCH(QString, file);
    QFETCH(int, link);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QString path = utility.station.filePath(file);
    if (link) {
        const QString linked = QDir(utility.files.path()).filePath(QStringLiteral("copy.db"));
        // The system call takes bytes, so the paths are encoded as Qt encodes file names; Qt's own
        // link() makes symbolic links here and cannot make a second name.
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(linked);
        QVERIFY(link == 1       ? QFile::link(path, linked)
                    : link == 2 ? ::link(from.constData(), to.constData()) == 0
                                : QFile::copy(path, linked));
        path = linked;
    }
    // Guards the test itself: a path that leads nowhere would be refused for another reason.
    QVERIFY(QFileInfo::exists(path));
    sysMsgStrip()->onClearMsg();
    Prompt::setNextFileName(path);
    click(*utility.form, "pushButtonOpenLocal");
    // The message gives the path as it was chosen, so for a link or copy it names copy.db and not
    // the file behind it.
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Datoteka %1 je baza postaje; ni odprta kot druga baza!").arg(path));
    QCOMPARE(child<QListWidget>(*utility.form, "listWidget")->count(), 0);
    // A Null answer to the simplest query shows that no file is open behind the form, beyond the
    // empty list.
    QVERIFY(utility.form->query(QStringLiteral("select 1")).type() == QAny::Null);
    // Another file still opens.
    QVERIFY(TestSupport::fillFile(utility.filePath(), { "create table other (A TEXT)" }));
    utility.openFile();
    QCOMPARE(child<QListWidget>(*utility.form, "listWidget")->count(), 1);
}

// A file's config equal to the station's but for a guess of the administrator's password
// compares alike whether the guess is right or not.
void TestFormDbMerge::compareTellsNoSecret()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("prav-tajno")));
    // Taken after the password is set, so the file starts as an exact copy with that password in
    // it.
    const QStringList statements = configCopy(QStringLiteral("orxG"));
    // Makes sure that rows were copied and not the create statement alone.
    QVERIFY(statements.size() > 1);
    QVERIFY(TestSupport::fillFile(utility.filePath(), statements));
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("config"));
    utility.openFile();
    utility.chooseFile(QStringLiteral("config"));
    EveryBoxAnswered answers;
    // The first guess is the real password and the second is wrong. If the values were compared,
    // the second press would say "NOT equal" and passwords could be tried out this way.
    for (const char *guess : { "prav-tajno", "narobe" }) {
        QVERIFY(
            TestSupport::fillFile(utility.filePath(),
                                  { QStringLiteral("update config set VALUE='%1' where KEY='ADMIN'")
                                        .arg(QLatin1String(guess)) }));
        // The tables are not chosen again, so the comparison has to read the changed file at the
        // press.
        click(*utility.form, "pushButtonCompare");
    }
    QCOMPARE(answers.texts, (QStringList { "Tables are equal.", "Tables are equal." }));
}

void TestFormDbMerge::stationCopyReadsNoSecret_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::newRow("sorted by it") << QString() << "VALUE";
    // The secret is used inside an expression here, so a check that looks for VALUE standing alone
    // as the sort key would miss it.
    QTest::newRow("sorted by a part of it") << QString() << "substr(VALUE, 1, 1)";
    // The password set by the test begins with k, so the filter would match and give that letter
    // away.
    QTest::newRow("filtered by it") << "KEY='STATPASS' and VALUE like 'k%'" << QString();
    // Reads no letter of a secret but would still tell its length; the password set by the test
    // has 12 characters.
    QTest::newRow("filtered by its length") << "length(VALUE) > 20" << QString();
}

// A copy of the station's settings holds their secrets as the station does: its rows are neither
// sorted nor chosen by one, in the view or in an import.
void TestFormDbMerge::stationCopyReadsNoSecret()
{
    QFETCH(QString, where);
    QFETCH(QString, order);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QStringLiteral("kopija-tajno")));
    // An ordinary target with fitting columns, so that nothing but the reading of the secret can
    // refuse the import.
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.cfgcopy (KEY TEXT, VALUE TEXT)")));
    QVERIFY(TestSupport::fillFile(utility.filePath(), configCopy(QStringLiteral("orxL"))));
    utility.chooseSchema("radioButtonDbL");
    utility.chooseMain(QStringLiteral("cfgcopy"));
    utility.openFile();
    // Typed before the table is chosen, as choosing it already browses the file.
    child<QLineEdit>(*utility.form, "lineEditSql")->setText(where);
    child<QLineEdit>(*utility.form, "lineEditOrder")->setText(order);
    sysMsgStrip()->onClearMsg();
    utility.chooseFile(QStringLiteral("config"));
    const QString refused
        = QStringLiteral("Ukaz bere gesla ali nastavitve (main.config.VALUE); ni izveden!");
    // That first browse takes the typed order but leaves the where field out, as
    // fileTablesAndBrowse shows, so only the sorted cases are refused at this point. The filtered
    // ones meet the refusal at the import.
    if (!order.isEmpty()) {
        QCOMPARE(sysMsgStrip()->currentMessage(), refused);
        QCOMPARE(child<QTableWidget>(*utility.form, "tableWidget")->rowCount(), 0);
    }
    sysMsgStrip()->onClearMsg();
    EveryBoxAnswered answers;
    click(*utility.form, "pushButtonImport");
    QCOMPARE(sysMsgStrip()->currentMessage(), refused);
    // No box at all: the import stops before it asks or reports anything, and the target stays
    // empty.
    QCOMPARE(answers.texts, QStringList());
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxL.cfgcopy")).size(), 0);
}

// Sparse IDs over more than one batch, an apostrophe, unreadable XML, a stop midway and a rerun:
// every row converted, none skipped or repeated.
void TestFormDbMerge::conversionInBatches()
{
    QFETCH(int, edition);
    UtilityFixture utility { TestStation::Edition(edition) };
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The field edition gets 4100 rows and the network edition 230, both more than the 100 of one
    // batch.
    const int count = edition == TestStation::Field ? 4100 : 230;
    const QString ownerDoc = QStringLiteral(
        "[DOC]\nP_OWNER=Janez Novak\nP_REMARK=O'Brien's car\n[DOCL]\nLPI_NASLOV=Ulica 1\n");
    const QString xml = recordXml();
    QVERIFY(!xml.isEmpty());
    // One transaction around all the inserts saves a commit for each of the thousands of rows.
    QVERIFY(dbAccess()->exec(QStringLiteral("begin")));
    for (int i = 0; i < count; ++i) {
        // Steps of 7 leave gaps: the IDs are 1000, 1007, 1014 and so on, up to 29693 for 4100 rows
        // and 2603 for 230. A run that counted IDs in place of rows would get its batches and its
        // total wrong.
        const qint64 id = 1000 + 7 * qint64(i);
        // Row 3 gets the broken XML, every 50th row from 0 on the readable record, and the rest
        // none.
        const QString rowXml = i == 3 ? QStringLiteral("<ZapisnikTP><broken")
            : i % 50 == 0             ? xml
                                      : QString();
        QVERIFY(dbAccess()->exec(
            QStringLiteral(
                "insert into orxR.testres (ID, REGNO, DOC, XMLF) values (?, 'LJ', ?, ?)"),
            { id, ownerDoc, rowXml }));
    }
    QVERIFY(dbAccess()->exec(QStringLiteral("commit")));
    const qint64 lastId = 1000 + 7 * qint64(count - 1);

    // Fills both fields with the lowest and highest ID in the table, which are then the limits of
    // the run.
    click(*utility.form, "toolButtonGetId");
    QCOMPARE(child<QLineEdit>(*utility.form, "lineEditMinId")->text(), QStringLiteral("1000"));
    QCOMPARE(child<QLineEdit>(*utility.form, "lineEditMaxId")->text(), QString::number(lastId));

    // Stop at the first moment the run takes events; meanwhile only Stop may be pressed.
    bool othersDisabled = false;
    // The press below does not return before the run ends, so the look at the buttons and the stop
    // are queued ahead of it.
    QTimer::singleShot(0, utility.form, [&utility, &othersDisabled]() {
        // Set to true in here and not at the declaration, so a timer that never fired during the
        // run fails the check.
        othersDisabled = true;
        for (const char *name : { "pushButtonImport", "pushButtonExport", "pushButtonCompare",
                                  "pushButtonVeh2Orx3", "pushButtonOpenLocal" })
            othersDisabled = othersDisabled && !child<QWidget>(*utility.form, name)->isEnabled();
        othersDisabled
            = othersDisabled && child<QWidget>(*utility.form, "toolButtonStop")->isEnabled();
        click(*utility.form, "toolButtonStop");
    });
    click(*utility.form, "pushButtonVeh2Orx3");
    QVERIFY(othersDisabled);
    QToolButton *stop = child<QToolButton>(*utility.form, "toolButtonStop");
    // Stop was pressed before the first 100 rows were done, yet that batch is finished: the stop
    // takes effect between batches and leaves none half converted.
    QCOMPARE(stop->text(), QStringLiteral("100/100"));
    QVERIFY(child<QPushButton>(*utility.form, "pushButtonVeh2Orx3")->isEnabled());
    QString keptXml;
    // Row 99, ID 1693, is the last of the first batch and has lost its owner; row 100, ID 1700,
    // still has it.
    QVERIFY(!docOf(1000 + 7 * 99).contains(QLatin1String("P_OWNER")));
    QVERIFY(docOf(1000 + 7 * 100).contains(QLatin1String("P_OWNER")));

    // The same range again with no new IDs typed. It ends at the full count, 4100/4100 or 230/230.
    click(*utility.form, "pushButtonVeh2Orx3");
    QCOMPARE(stop->text(), QStringLiteral("%1/%1").arg(count));
    for (int i = 0; i < count; ++i) {
        QString rowXml;
        const QString doc = docOf(1000 + 7 * qint64(i), &rowXml);
        // The two owner fields are gone from every row, those of the stopped run and those of the
        // rerun alike.
        QVERIFY2(!doc.contains(QLatin1String("P_OWNER"))
                     && !doc.contains(QLatin1String("LPI_NASLOV")),
                 qPrintable(QString::number(i)));
        // The remark is not among the removed fields and keeps its apostrophe, so the text was
        // written back intact.
        QVERIFY2(doc.contains(QLatin1String("P_REMARK=O'Brien's car")), qPrintable(doc));
        // The block taken from the XML appears in exactly the rows that had a readable record.
        QCOMPARE(doc.contains(QLatin1String("[XMLPOD]")), i % 50 == 0);
        // Converted XML is emptied because its content is now in DOC. Row 3 could not be read and
        // keeps its text, so nothing is lost.
        QCOMPARE(rowXml.isEmpty(), i != 3);
    }
    // A registration from the record itself, so the block holds its content and not just the
    // heading.
    QVERIFY(docOf(1000).contains(QLatin1String("LJAB123")));
    QVERIFY(sysMsgStrip()->currentMessage().isEmpty());
}

// Escape and closing the window wait while "Copy VEH to ORX3" runs; Stop stays within reach.
void TestFormDbMerge::runKeepsItsWindow()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The recursive query makes the IDs 1 to 250 in one statement, enough for more than one batch,
    // so the run is still going when the timer fires.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<250) "
        "insert into orxR.testres (ID, REGNO, DOC, XMLF) select i, 'LJ', '', '' from n")));
    click(*utility.form, "toolButtonGetId");
    bool keptOpen = false;
    QTimer::singleShot(0, utility.form, [&utility, &keptOpen] {
        // Both ways out are tried in the middle of the run. If either worked, the form could go
        // while its own loop is still using it.
        QTest::keyClick(utility.host.get(), Qt::Key_Escape);
        utility.host->close();
        keptOpen = utility.host->isVisible();
        // Ends the run, so the press below returns without converting the rest.
        click(*utility.form, "toolButtonStop");
    });
    click(*utility.form, "pushButtonVeh2Orx3");
    QVERIFY(keptOpen);
    QVERIFY(utility.host->isVisible());
    // With the run over, the same call closes the window: the refusal lasts only as long as the
    // run.
    utility.host->close();
    QVERIFY(!utility.host->isVisible());
}

// Only codecs this Qt has are offered; a missing one reads nothing and says so.
void TestFormDbMerge::codecsThatExist()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    auto *codecs = child<QComboBox>(*utility.form, "comboBox");
    QVERIFY(codecs->count() > 10);
    // Each name offered is looked up the way a reader would, so none can lead to a missing codec.
    for (int i = 0; i < codecs->count(); ++i)
        QVERIFY2(QTextCodec::codecForName(codecs->itemText(i).toLatin1()),
                 qPrintable(codecs->itemText(i)));
    QVERIFY(TestSupport::fillFile(utility.filePath(),
                                  { "create table t (A TEXT)", "insert into t values ('a')" }));
    utility.openFile();
    // Switches the decoding through the chosen codec on; the codec matters only with this box
    // ticked.
    child<QCheckBox>(*utility.form, "checkBox")->setChecked(true);
    // Added by hand, as the list itself offers no missing codec.
    codecs->addItem(QStringLiteral("NOSUCH-42"));
    codecs->setCurrentText(QStringLiteral("NOSUCH-42"));
    // Null and not an empty list, so a caller can tell a file that was not read from a table
    // without rows.
    QCOMPARE(utility.form->query(QStringLiteral("select * from t")).type(), QAny::Null);
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Kodne tabele NOSUCH-42 ni na voljo; datoteka ni prebrana."));
}

void TestFormDbMerge::conversionStopsAtMaximum()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // One ID below the range typed next, one inside it and one above.
    for (int id : { 20, 30, 40 })
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxR.testres (ID, DOC) values (?, '[DOC]\nP_OWNER=X\n')"),
            { id }));
    child<QLineEdit>(*utility.form, "lineEditMinId")->setText(QStringLiteral("25"));
    child<QLineEdit>(*utility.form, "lineEditMaxId")->setText(QStringLiteral("35"));
    click(*utility.form, "pushButtonVeh2Orx3");
    // The total counts the rows within the limits and not the whole table: of 20, 30 and 40 only
    // 30 lies between 25 and 35.
    QCOMPARE(child<QToolButton>(*utility.form, "toolButtonStop")->text(), QStringLiteral("1/1"));
    QVERIFY(docOf(20).contains(QLatin1String("P_OWNER")));
    QVERIFY(!docOf(30).contains(QLatin1String("P_OWNER")));
    QVERIFY(docOf(40).contains(QLatin1String("P_OWNER")));

    // A range without IDs reads nothing.
    child<QLineEdit>(*utility.form, "lineEditMaxId")->setText(QStringLiteral("24"));
    click(*utility.form, "pushButtonVeh2Orx3");
    // The maximum 24 now lies below the minimum 25. The run ends at once without an error and
    // replaces the earlier 1/1.
    QCOMPARE(child<QToolButton>(*utility.form, "toolButtonStop")->text(), QStringLiteral("0/0"));
}

void TestFormDbMerge::conversionRefusesTypedIds_data()
{
    // "refused" names the field that must be marked; the other one holds a good number.
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("refused");
    QTest::newRow("empty minimum") << ""
                                   << "35"
                                   << "lineEditMinId";
    // A reader of decimal numbers would take this for 10, which is why a whole number has to be
    // typed in digits.
    QTest::newRow("exponent") << "1e1"
                              << "35"
                              << "lineEditMinId";
    QTest::newRow("negative") << "-5"
                              << "35"
                              << "lineEditMinId";
    QTest::newRow("decimal") << "25"
                             << "35.5"
                             << "lineEditMaxId";
    QTest::newRow("text") << "25"
                          << "all"
                          << "lineEditMaxId";
}

// A typed ID the number reader refuses converts nothing, marks its field and says why.
void TestFormDbMerge::conversionRefusesTypedIds()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, refused);
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The ID 30 lies between 25 and 35, so a field read leniently in the later cases would show by
    // converting this row.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxR.testres (ID, DOC) values (30, '[DOC]\nP_OWNER=X\n')")));
    auto *stop = child<QToolButton>(*utility.form, "toolButtonStop");
    // A run writes its count on this button, so an unchanged text shows that none was started.
    const QString stopText = stop->text();
    child<QLineEdit>(*utility.form, "lineEditMinId")->setText(minimum);
    child<QLineEdit>(*utility.form, "lineEditMaxId")->setText(maximum);
    click(*utility.form, "pushButtonVeh2Orx3");
    QVERIFY(docOf(30).contains(QLatin1String("P_OWNER")));
    QCOMPARE(stop->text(), stopText);
    QVERIFY(sysMsgStrip()->currentMessage().startsWith(QStringLiteral("Neveljavna vrednost")));
    QVERIFY(
        !child<QLineEdit>(*utility.form, refused.toLatin1().constData())->styleSheet().isEmpty());
    // The refused press has not locked the form: the number can be corrected and the button
    // pressed again.
    QVERIFY(child<QPushButton>(*utility.form, "pushButtonVeh2Orx3")->isEnabled());
}

void TestFormDbMerge::conversionPausesPollAndDumps()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // The folder has to exist, or finding no files in it after the run would prove nothing.
    QVERIFY(QDir().mkpath(programFile(QStringLiteral("res"))));
    const QDir res(programFile(QStringLiteral("res")));
    FormAllVeh lane;
    // Registers an object on the stack for the whole program, so it has to be taken back before
    // the lane is destroyed.
    setFormAllVeh(&lane);
    lane.startTimer();
    for (int id : { 11, 12 })
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxR.testres (ID, DOC, XMLF) values (?, '', ?)"),
            { id, recordXml() }));
    click(*utility.form, "toolButtonGetId");
    // Starts as true, so the check below fails if the timer never fired during the run.
    bool pollingDuringRun = true;
    QTimer::singleShot(0, utility.form, [&]() { pollingDuringRun = lane.isPolling(); });
    click(*utility.form, "pushButtonVeh2Orx3");
    // Only now: the run has to find the lane to stop its polling and to start it again at the end.
    setFormAllVeh(nullptr);
    QVERIFY(!pollingDuringRun);
    QVERIFY(lane.isPolling());
    // The XML was really read during the run, so the empty folder checked next means that the
    // copies were held back.
    QVERIFY(docOf(12).contains(QLatin1String("[XMLPOD]")));
    QCOMPARE(res.entryList(QDir::Files).size(), 0);
    // The copies are on again after the run.
    QAny record(QAny::Hash);
    // Reads the same record outside a run, which must leave a copy in the folder again.
    getXmlZap(recordXml(), record);
    QVERIFY(res.entryList(QDir::Files).size() > 0);
}

void TestFormDbMerge::settingsComeBack()
{
    UtilityFixture first;
    QVERIFY2(first.station.isReady(), qPrintable(first.station.errorText()));
    first.host->setGeometry(40, 50, 900, 520);
    const QRect geometry = first.host->geometry();
    // The form goes while its host still stands, so it can still note the window's geometry.
    // Deleting a child takes it off its parent's list, so the host does not delete it a second
    // time.
    delete first.form;
    first.host.reset();

    // A new host and form on the same station, whose settings outlive the first window.
    QDialog host;
    FormDbMerge form(&host);
    // Compares the size only, as the place of a window may be decided by the window system.
    QCOMPARE(host.geometry().size(), geometry.size());
}

void TestFormDbMerge::refusedWithoutGlobalRights()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    QDialog host;
    auto *layout = new QHBoxLayout(&host);
    auto *form = new FormDbMerge(&host);
    layout->addWidget(form);
    // Checked before any event is handled, so the constructor itself has refused.
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(!form->isEnabled());
    // A way out for the failing case: if the form did not close its host, the dialog would be
    // accepted after 5 seconds and the comparison below would fail instead of hanging.
    QTimer::singleShot(5000, &host, &QDialog::accept);
    QCOMPARE(host.exec(), int(QDialog::Rejected));
}

void TestFormDbMerge::grab()
{
    UtilityFixture utility;
    QVERIFY2(utility.station.isReady(), qPrintable(utility.station.errorText()));
    // A fixed size makes the saved pictures comparable from run to run.
    utility.host->resize(900, 520);
    utility.chooseSchema("radioButtonDbG");
    utility.chooseMain(QStringLiteral("tslist"));
    click(*utility.form, "toolButtonRefresh");
    // The picture goes to the system's temporary folder and replaces the one before it. Saving it
    // is all that is checked; its look is for a person to judge.
    QVERIFY(utility.host->grab().save(QDir::temp().filePath(QStringLiteral("formdbmerge.png"))));
}

QTEST_MAIN(TestFormDbMerge)
#include "tst_formdbmerge.moc"
