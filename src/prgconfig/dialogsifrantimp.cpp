/*
 * Reads XML code lists into rows of QAny and stores the country list as a new table
 * orxG.A16DRZAVE. Opening a file starts the chain: the text is parsed, readA16 builds the rows,
 * tableA16State tells whether the table may be created, and importA16 creates and fills it in one
 * transaction. Where a commit or rollback fails, the database itself is asked what it holds before
 * the user is told. The A14 and A15 catalogues share one reader, which differs only in the
 * function that fills a row, and their rows go back to the caller. The text field and the tree
 * show each stage on the way.
 */
#include "dialogsifrantimp.h"

#include "db.h"
#include "globals.h"
#include "mrvl/xml2qany.h"
#include "widgets/prompt.h"
#include "util.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextEdit>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

const int ImportTreeLimit = 20;

// ID is SQLite's row number, assigned when an insert leaves it out. IDMRVL is NOT NULL, so each
// inserted row has to bring it.
const char CreateA16[]
    = "CREATE TABLE orxG.A16DRZAVE ([ID] INTEGER  PRIMARY KEY NOT NULL,[IDMRVL] INTEGER  NOT "
      "NULL,[KODATRI] INTEGER  NULL,[KODADVA] text NULL,[TSDRZAVASIFRA] INTEGER  NULL,[TSAVTOKODA] "
      "INTEGER  NULL,[CLANEU] text  NULL,[IMESLO] text  NULL,[IMEANG] text  NULL)";
const char CreateA14[] = "CREATE TABLE [A14POSTAVKE] ([ID] INTEGER  PRIMARY KEY NOT "
                         "NULL,[PREDHODNIK_ID] INTEGER  NULL,[OZNAKA] text  NULL,[OPIS] text  NULL)";
const char CreateA15[]
    = "CREATE TABLE [A15RAZLOGI] ([ID] INTEGER  PRIMARY KEY NOT NULL,[TEH_ZAP_POSTAVKA_ID] "
      "INTEGER  NULL,[OPIS] text  NULL,[POMANKLJIVOST] INTEGER  NULL,[NAPAKA] INTEGER  "
      "NULL,[KRITICNA_NAPAKA] INTEGER  NULL)";

// The columns a country row fills; ID stays the database's.
const char *const A16Columns[] = { "IDMRVL",  "TSDRZAVASIFRA", "IMESLO", "KODADVA",
                                   "KODATRI", "IMEANG",        "TSAVTOKODA", "CLANEU" };

// The Sifra entries: Message / Method / Parameter / SifrantDataId, the first of each.
QAny entryList(QAny &document)
{
    return document[QStringLiteral("Message")][QStringLiteral("0")][QStringLiteral("Method")]
                   [QStringLiteral("0")][QStringLiteral("Parameter")][QStringLiteral("0")]
                   [QStringLiteral("SifrantDataId")][QStringLiteral("0")][QStringLiteral("Sifra")];
}

// The text of the entry's first child element of this name; Null without one.
QAny textField(QAny &entry, const char *name)
{
    // A child element lies in a list under its name: "0" is the first one and "=" its text.
    // Attributes lie directly under their name, as numericField and the "Id" reads use them.
    return entry[QLatin1String(name)][QStringLiteral("0")][QStringLiteral("=")].clone();
}

// A numeric attribute as a 32-bit Integer: missing or empty gives 0; text that is no decimal
// integer within 32 bits gives 0 and a message.
QAny numericField(QAny &entry, const char *name, QString *error)
{
    const QAny value = entry[QLatin1String(name)];
    const QString text = value.type() == QAny::String ? value.toString() : QString();
    if (text.isEmpty())
        return QAny(0);
    // Stricter than toLongLong, which would also take spaces around the digits.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = decimal.match(text).hasMatch();
    // Digits too long for 64 bits pass the pattern but make toLongLong clear ok. The range check
    // then does the same for 32 bits: 2147483647 is kept, 2147483648 gives 0 and a message.
    const qint64 number = ok ? text.toLongLong(&ok) : 0;
    ok = ok && number >= std::numeric_limits<qint32>::min()
        && number <= std::numeric_limits<qint32>::max();
    if (!ok) {
        // The first bad number is the one reported; later ones leave the message as it is.
        if (error && error->isEmpty())
            *error = DialogSifrantImp::tr("Neveljavna številka v šifrantu: %1=\"%2\"")
                         .arg(QLatin1String(name), text);
        return QAny(0);
    }
    return QAny(int(number));
}

// Numbers are taken over as the file has them, without the range check of numericField. VELJAOD
// and VELJADO have no column in CreateA14.
void fillItemRow(QAny &row, QAny &entry)
{
    row[QStringLiteral("VELJAOD")] = textField(entry, "VeljaOd");
    row[QStringLiteral("OPIS")] = textField(entry, "Opis");
    row[QStringLiteral("PREDHODNIK_ID")] = textField(entry, "PredhodnikId");
    row[QStringLiteral("OZNAKA")] = textField(entry, "Oznaka");
    row[QStringLiteral("VELJADO")] = textField(entry, "VeljaDo");
    row[QStringLiteral("ID")] = entry[QStringLiteral("Id")].clone();
}

// Besides copying fields, spreads the first allowed grade over three flags. Grade "N" gives
// POMANKLJIVOST 0, NAPAKA 1, KRITICNA_NAPAKA 0; a missing grade or another letter sets none of the
// three.
void fillReasonRow(QAny &row, QAny &entry)
{
    row[QStringLiteral("DOVOLJENEOCENE")] =
        entry[QStringLiteral("DovoljeneOcene")][QStringLiteral("0")][QStringLiteral("Ocena")]
             [QStringLiteral("0")][QStringLiteral("=")].clone();
    const QString grade = row.value(QStringLiteral("DOVOLJENEOCENE")).toString();
    const struct
    {
        const char *letter;
        int deficiency, defect, critical;
    } grades[] = { { "P", 1, 0, 0 }, { "N", 0, 1, 0 }, { "K", 0, 0, 1 } };
    for (const auto &g : grades) {
        if (grade != QLatin1String(g.letter))
            continue;
        row[QStringLiteral("POMANKLJIVOST")] = QAny(g.deficiency);
        row[QStringLiteral("NAPAKA")] = QAny(g.defect);
        row[QStringLiteral("KRITICNA_NAPAKA")] = QAny(g.critical);
        break;
    }
    row[QStringLiteral("TEH_ZAP_POSTAVKA_ID")] = textField(entry, "PostavkaId");
    row[QStringLiteral("OPIS")] = textField(entry, "Opis");
    row[QStringLiteral("ID")] = entry[QStringLiteral("Id")].clone();
}

} // namespace

DialogSifrantImp::DialogSifrantImp(QWidget *parent)
    : QDialog(parent),
      textEdit(new QTextEdit(this)),
      treeWidget(new QTreeWidget(this)),
      pushButtonOpenXml(new QPushButton(QStringLiteral("Open Xml"), this)),
      pushButtonSif2Db(new QPushButton(QStringLiteral("Send to DB"), this))
{
    setObjectName(QStringLiteral("DialogSifrantImp"));
    setWindowTitle(tr("Uvoz šifranta"));
    resize(400, 300);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    textEdit->setObjectName(QStringLiteral("textEdit"));
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setHeaderLabel(QStringLiteral("1"));
    splitter->addWidget(textEdit);
    splitter->addWidget(treeWidget);
    pushButtonOpenXml->setObjectName(QStringLiteral("pushButtonOpenXml"));
    pushButtonSif2Db->setObjectName(QStringLiteral("pushButtonSif2Db"));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    buttons->addWidget(pushButtonOpenXml);
    buttons->addStretch();
    buttons->addWidget(pushButtonSif2Db);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(splitter);
    layout->addLayout(buttons);
    // Connects slots named on_<object name>_<signal>, so the object names must be set before this
    // call; without its name the open button would do nothing.
    QMetaObject::connectSlotsByName(this);
}

void DialogSifrantImp::tell(const QString &text)
{
    Prompt::information(this, windowTitle(), text);
}

// False means only that the file did not open, and document and parsed are then left untouched.
// Whether the text was usable XML is told by parsed.
bool DialogSifrantImp::readCodeListFile(const QString &path, QAny &document, bool &parsed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    // QTextStream would otherwise decode by the system locale, which can garble letters such as č
    // and š in the country names.
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    textEdit->insertPlainText(text);
    document = QAny(QAny::Null);
    parsed = xmlToQAny(text, document);
    return true;
}

void DialogSifrantImp::on_pushButtonOpenXml_clicked()
{
    QFileDialog chooser(this, QStringLiteral("Open File"), QString(),
                        QStringLiteral("Xml File(*.xml);;"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    // A cancelled choice ends silently; value(0) gives an empty string rather than failing on an
    // empty list.
    if (!Prompt::exec(chooser) || chooser.selectedFiles().value(0).isEmpty())
        return;
    QAny document;
    bool parsed = false;
    if (!readCodeListFile(chooser.selectedFiles().value(0), document, parsed)) {
        qDebug() << "could not open file for read";
        return;
    }
    if (parsed)
        addQAnyToTree(document, treeWidget, QStringLiteral("Sifrant"), ImportTreeLimit);
    QString numberError;
    const QAny rows = readA16(document, &numberError).clone();
    // Nothing is created or stored for a file that is no country list.
    if (!parsed || rows.size() == 0)
        return tell(tr("Datoteka ni šifrant"));
    // One bad number refuses the whole file. Its field already holds 0 in the rows, and storing
    // them would put a wrong code in the table.
    if (!numberError.isEmpty())
        return tell(numberError);
    // The database is first asked here, after the file has been accepted. An existing table is
    // neither extended nor replaced, and a check that failed is kept apart from Missing so that it
    // does not lead to a create.
    switch (tableA16State()) {
    case TableState::Unread:
        return tell(tr("Tabele ni bilo mogoče preveriti; države niso shranjene"));
    case TableState::Present:
        return tell(tr("Tabela že obstaja"));
    case TableState::Missing:
        return importA16(rows);
    }
}

// Created and filled in one transaction: a failed import leaves no empty table behind.
void DialogSifrantImp::importA16(const QAny &rows)
{
    const QString notStored = tr("Države niso shranjene; tabela ni ustvarjena");
    if (!dbAccess()->transaction())
        return tell(notStored);
    // A successful rollback proves that nothing was left behind, so the plain message holds. If
    // the rollback fails too, the state has to be looked up.
    if (!createA16()) {
        if (dbAccess()->rollback())
            return tell(tr("Tabele ni bilo mogoče ustvariti"));
        return tellStoredCountries();
    }
    const int stored = storeA16(rows);
    // With no row stored the rollback also removes the new table, as SQLite undoes CREATE TABLE
    // with the transaction. One stored row is enough to commit: of 200 rows with 3 refused, 197
    // are kept and reported.
    if (stored == 0 ? !dbAccess()->rollback() : !dbAccess()->commit())
        return tellStoredCountries();
    tell(stored == 0 ? notStored : tr("%1 držav shranjenih").arg(stored));
}

// Called after a commit or rollback that failed, when the return value no longer tells what the
// database holds. The message therefore comes from a fresh look at the table and its row count,
// and admits not knowing if either query goes unanswered.
void DialogSifrantImp::tellStoredCountries()
{
    const QString unknown = tr("Ni znano, ali so države shranjene");
    switch (tableA16State()) {
    case TableState::Unread:
        return tell(unknown);
    case TableState::Missing:
        return tell(tr("Države niso shranjene; tabela ni ustvarjena"));
    case TableState::Present:
        break;
    }
    const QAny count
        = dbAccess()->answeredQuery(QStringLiteral("select count(*) as CNT from orxG.A16DRZAVE"));
    tell(count.type() == QAny::List
             ? tr("%1 držav shranjenih").arg(count.value(0).value(QStringLiteral("CNT")).toLongLong())
             : unknown);
}

// Builds one row per entry, in file order. Bad numbers do not stop it: they are reported through
// error, and the caller decides. Without entries the result stays Null.
QAny DialogSifrantImp::readA16(QAny document, QString *error)
{
    QAny entries = entryList(document);
    addQAnyToTree(entries, treeWidget, QStringLiteral("A16table"), ImportTreeLimit);
    QAny rows(QAny::Null);
    for (int i = 0; i < entries.size(); ++i) {
        QAny entry = entries[i];
        QAny &row = rows[i];
        row[QStringLiteral("TSDRZAVASIFRA")] = numericField(entry, "TsDrzavaSifra", error);
        // The file's own number; storeA16 writes it to IDMRVL, not to the table's ID column.
        row[QStringLiteral("ID")] = numericField(entry, "Id", error);
        row[QStringLiteral("IMESLO")] = textField(entry, "ImeSlo");
        row[QStringLiteral("KODADVA")] = textField(entry, "KodaDva");
        row[QStringLiteral("KODATRI")] = textField(entry, "KodaTri");
        row[QStringLiteral("IMEANG")] = textField(entry, "ImeAng");
        row[QStringLiteral("TSAVTOKODA")] = numericField(entry, "TsAvtoKoda", error);
        row[QStringLiteral("CLANEU")] = textField(entry, "ClanEu");
    }
    addQAnyToTree(rows, treeWidget, QStringLiteral("A16tableQ"), ImportTreeLimit);
    return rows;
}

DialogSifrantImp::TableState DialogSifrantImp::tableA16State()
{
    // SQLite compares table names without regard to case, so the name is lowered to find a table
    // that CREATE TABLE would collide with under another spelling.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select count(*) as CNT from orxG.sqlite_master where type='table' and "
                       "lower(name)='a16drzave'"));
    // An answer is a List even when the count is 0; anything else is a failed query and must not
    // pass for a missing table.
    if (rows.type() != QAny::List)
        return TableState::Unread;
    return rows.value(0).value(QStringLiteral("CNT")).toLongLong() > 0 ? TableState::Present
                                                                       : TableState::Missing;
}

// The statement has no IF NOT EXISTS, so it fails on an existing table; tableA16State is asked
// beforehand.
bool DialogSifrantImp::createA16()
{
    textEdit->insertPlainText(QLatin1Char('\n') + QLatin1String(CreateA16));
    return dbAccess()->exec(QLatin1String(CreateA16));
}

// Inserts the rows one by one and returns how many were taken. It neither opens nor ends a
// transaction; importA16 does both and reads 0 as a reason to roll back.
int DialogSifrantImp::storeA16(QAny rows)
{
    QStringList names;
    QStringList marks;
    for (const char *column : A16Columns) {
        names << QLatin1String(column);
        marks << QStringLiteral("?");
    }
    // Gives eight column names and eight question marks. The values below are collected from the
    // same array, which keeps each one at the mark of its column.
    const QString insert = QStringLiteral("INSERT INTO orxG.A16DRZAVE (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    int stored = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Worked on as a copy, so the added IDMRVL does not show up in the caller's rows.
        QAny row = rows.value(i).clone();
        // An entry with Id 705 that is stored first in the new table gets IDMRVL 705 and ID 1.
        row[QStringLiteral("IDMRVL")] = row.value(QStringLiteral("ID"));
        QVariantList values;
        for (const char *column : A16Columns)
            values << row.value(QLatin1String(column)).toVariant();
        // A refused row is skipped and the rest still go in; the count is the only trace of it.
        if (dbAccess()->exec(insert, values))
            ++stored;
    }
    return stored;
}

// The common path of both catalogues: fillRow maps one entry to one row, and title names the
// trees, "A14" giving A14, A14table and A14tableQ. Null comes back both for a file that did not
// open, which is only logged, and for one without entries, which the user is told.
QAny DialogSifrantImp::readCatalogueFile(const QString &name, const QString &title,
                                         const QString &openFailure,
                                         void (*fillRow)(QAny &row, QAny &entry))
{
    const QString path = programFile(name);
    textEdit->insertPlainText(path);
    QAny document;
    bool parsed = false;
    if (!readCodeListFile(path, document, parsed)) {
        qDebug().noquote() << openFailure;
        return QAny(QAny::Null);
    }
    if (parsed)
        addQAnyToTree(document, treeWidget, title, ImportTreeLimit);
    QAny entries = entryList(document);
    addQAnyToTree(entries, treeWidget, title + QStringLiteral("table"), ImportTreeLimit);
    QAny rows(QAny::Null);
    for (int i = 0; i < entries.size(); ++i) {
        QAny entry = entries[i];
        fillRow(rows[i], entry);
    }
    addQAnyToTree(rows, treeWidget, title + QStringLiteral("tableQ"), ImportTreeLimit);
    // The rows are still Null only if the loop found no entry to fill.
    if (rows.type() == QAny::Null)
        tell(tr("Datoteka ni šifrant"));
    return rows;
}

QAny DialogSifrantImp::readA14()
{
    return readCatalogueFile(QStringLiteral("a14.xml"), QStringLiteral("A14"),
                             QStringLiteral("could not open file for read"), fillItemRow);
}

QAny DialogSifrantImp::readA15()
{
    return readCatalogueFile(QStringLiteral("a15.xml"), QStringLiteral("A15"),
                             QStringLiteral("could not open file for read - ")
                                 + programFile(QStringLiteral("a15.xml")),
                             fillReasonRow);
}

// Writes both statements into the text field, each on a new line; nothing is sent to the database.
void DialogSifrantImp::createA14A15()
{
    textEdit->insertPlainText(QLatin1Char('\n') + QLatin1String(CreateA14));
    textEdit->insertPlainText(QLatin1Char('\n') + QLatin1String(CreateA15));
}
