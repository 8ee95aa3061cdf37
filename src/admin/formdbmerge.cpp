#include "formdbmerge.h"

#include "admin/adminright.h"
#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mrvl/mrvlxmlread.h"
#include "pregledi/formallveh.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "security/sqlitesafety.h"
#include "ui_formdbmerge.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/answerline.h"
#include "widgets/elidedlabel.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "writeoutcome.h"

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCodec>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const char ExtConnection[] = "tempa";
const char DbMergeSettingsGroup[] = "FORMDBM/";
const int DbMergeHistoryLimit = 20;
const int ImportHistoryLimit = 30;
const int ImportRowHistoryLimit = 50;
const int BatchRows = 4000;
const int CommitRows = 100;
const int CommitPauseMs = 5;
const int ProgressEndMs = 500;
// The least whole rows of the data grid, and the lines of the history under it.
const int LeastGridRows = 2;
const int HistoryLines = 3;

const char *const dbCodecNames[] = {
    "UTF-8",        "Windows-1250", "Windows-1251", "Windows-1252", "Windows-1253", "Windows-1254",
    "Windows-1255", "Windows-1256", "Windows-1257", "Windows-1258", "Apple Roman",  "Big5",
    "Big5-HKSCS",   "CP949",        "IBM 850",      "IBM 866",      "IBM 874",      "ISO 2022-JP",
    "ISO 8859-1",   "ISO 8859-2",   "ISO 8859-3",   "ISO 8859-4",   "ISO 8859-5",   "ISO 8859-6",
    "ISO 8859-7",   "ISO 8859-8",   "ISO 8859-9",   "ISO 8859-10",  "ISO 8859-13",  "ISO 8859-14",
    "ISO 8859-15",  "ISO 8859-16",  "ROMAN8",       "Shift-JIS",    "TIS-620",      "TSCII",
    "UTF-16",       "UTF-16BE",     "UTF-16LE",     "UTF-32",       "UTF-32BE",     "UTF-32LE",
    "WINSAMI2",
};

// Reads the table name at pos of a CREATE TABLE text, bare or quoted as SQLite allows; the
// position after it goes to end. False when there is no name.
bool readTableName(const QString &sql, int pos, QString *name, int *end)
{
    if (pos >= sql.size())
        return false;
    const QChar open = sql.at(pos);
    const QString closers = QStringLiteral("\"`]'");
    const int quoteIndex = QStringLiteral("\"`['").indexOf(open);
    if (quoteIndex < 0) {
        int i = pos;
        while (i < sql.size()
               && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')
                   || sql.at(i) == QLatin1Char('$')))
            ++i;
        *name = sql.mid(pos, i - pos);
        *end = i;
        return !name->isEmpty();
    }
    const QChar close = closers.at(quoteIndex);
    name->clear();
    for (int i = pos + 1; i < sql.size(); ++i) {
        if (sql.at(i) != close) {
            *name += sql.at(i);
            continue;
        }
        // A doubled closing quote stands for itself, except in brackets.
        if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close) {
            *name += close;
            ++i;
            continue;
        }
        *end = i + 1;
        return !name->isEmpty();
    }
    return false;
}

// No statement follows and nothing is hidden in a comment: no semicolon and no comment outside
// quotes, and every quote closed.
bool isOneStatement(const QString &sql)
{
    QChar close;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!close.isNull()) {
            if (c == close)
                close = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            close = c;
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        else if (c == QLatin1Char(';'))
            return false;
        else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < sql.size()
                 && sql.at(i + 1) == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*')))
            return false;
    }
    return close.isNull();
}

// The sqlite_master row of the table; Null when there is none.
QAny masterTableRow(const QAny &master, const QString &table)
{
    for (int i = 0; i < master.size() && master.type() == QAny::List; ++i) {
        const QAny row = master.value(i);
        if (row.value(QStringLiteral("TYPE")).toString() == QLatin1String("table")
            && row.value(QStringLiteral("TBL_NAME")).toString() == table)
            return row;
    }
    return QAny(QAny::Null);
}

// The clause with the field's text, or nothing while the field is empty.
QString typedClause(const char *clause, const QLineEdit *field)
{
    return field->text().isEmpty() ? QString() : QLatin1String(clause).arg(field->text());
}

} // namespace

// Keeps one operation running at a time: the operation buttons and lists are disabled while it
// runs (Stop stays enabled) and get their states back after it.
class FormDbMerge::Operation
{
public:
    explicit Operation(FormDbMerge *form) : m_form(form), m_started(!form->m_busy)
    {
        if (!m_started)
            return;
        form->m_busy = true;
        m_widgets = form->operationWidgets();
        for (QWidget *widget : qAsConst(m_widgets)) {
            m_enabled << widget->isEnabled();
            widget->setEnabled(false);
        }
    }
    ~Operation()
    {
        if (!m_started)
            return;
        for (int i = 0; i < m_widgets.size(); ++i)
            m_widgets.at(i)->setEnabled(m_enabled.at(i));
        m_form->m_busy = false;
    }
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    bool started() const { return m_started; }

private:
    FormDbMerge *m_form;
    bool m_started;
    QList<QWidget *> m_widgets;
    QList<bool> m_enabled;
};

FormDbMerge::FormDbMerge(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormDbMerge),
      extMaster(QAny::Null),
      extTableInfo(QAny::Null),
      mainMaster(QAny::Null),
      mainTableInfo(QAny::Null),
      stopRequested(false),
      hostWindow(parent),
      m_granted(currentUser().globalAdmin)
{
    ui->setupUi(this);
    ui->treeWidget->setHeaderLabels({ tr("Zgodovina združevanja") });
    // Only the codecs this Qt has: a missing one would read every row as nothing.
    for (const char *name : dbCodecNames) {
        if (QTextCodec::codecForName(name))
            ui->comboBox->addItem(QLatin1String(name));
        else
            qCWarning(lcDb) << "FormDbMerge: codec not available:" << name;
    }
    ui->comboBox->setCurrentIndex(0);
    ui->progressBar->hide();
    fitGrid();
    // A run keeps its window: it could not be stopped once hidden.
    if (hostWindow)
        hostWindow->installEventFilter(this);
    if (requireRight(this, m_granted))
        readSettings();
}

FormDbMerge::~FormDbMerge()
{
    if (m_granted)
        writeSettings();
    delete ui;
}

// The utility saves its window's geometry when it is deleted, so it goes first.
void FormDbMerge::runInWindow(QWidget *parent)
{
    QDialog window(parent);
    window.setWindowTitle(tr("DB util"));
    keepAboveBanner(&window);
    auto *layout = new QVBoxLayout(&window);
    // The utility has margins of its own.
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(0);
    auto *utility = new FormDbMerge(&window);
    layout->addWidget(utility);
    // The utility covers the banner: its answers stand under it.
    layout->addWidget(new AnswerLine(&window));
    window.setModal(true);
    Prompt::run(window);
    delete utility;
}

QString FormDbMerge::mainDbPrefix() const
{
    if (ui->radioButtonDbL->isChecked())
        return QStringLiteral("orxL.");
    if (ui->radioButtonDbR->isChecked())
        return QStringLiteral("orxR.");
    return QStringLiteral("orxG.");
}

QAny FormDbMerge::query(const QString &sql)
{
    if (!extDb.isOpen())
        return QAny(QAny::Null);
    const QString codec = ui->comboBox->currentText();
    if (ui->checkBox->isChecked() && !QTextCodec::codecForName(codec.toLatin1())) {
        showOnBanner(tr("Kodne tabele %1 ni na voljo; datoteka ni prebrana.").arg(codec),
                     LogError);
        return QAny(QAny::Null);
    }
    QSqlQuery statement(extDb);
    if (!statement.exec(sql))
        return QAny(QAny::Null);
    return ui->checkBox->isChecked() ? QAny::fromSqlQuery(statement, codec)
                                     : QAny::fromSqlQuery(statement);
}

bool FormDbMerge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != hostWindow || !m_busy)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    const bool escape = event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    return escape || QWidget::eventFilter(watched, event);
}

// Judged before, the statement runs under the utility's list.
bool FormDbMerge::exec(const QString &sql)
{
    return extDb.isOpen() && SqlGuard::runOn(extDb, sql, SqlGuard::DatabaseUtility).isEmpty();
}

// The where, order, limit and offset fields are the administrator's own SQL, as typed.
QString FormDbMerge::selectSql(const QString &prefix) const
{
    QStringList columns;
    for (const QString &column : checkedColumns())
        columns << sqlIdentifier(column);
    return QStringLiteral("select %1 from %2%3")
               .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(',')),
                    prefix, sqlIdentifier(tableName))
        + browseSuffix(true);
}

bool FormDbMerge::tableExists(QAny master, const QString &table)
{
    return masterTableRow(master, table).type() != QAny::Null;
}

QString FormDbMerge::tableSql(QAny master, const QString &table)
{
    return masterTableRow(master, table).value(QStringLiteral("SQL")).toString();
}

QString FormDbMerge::createStatement(const QString &sql, const QString &table,
                                     const QString &prefix)
{
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(sql);
    QString name;
    int end = 0;
    if (!match.hasMatch() || !readTableName(sql, match.capturedEnd(), &name, &end) || name != table)
        return QString();
    const QString definition = sql.mid(end);
    if (!definition.trimmed().startsWith(QLatin1Char('(')) || !isOneStatement(definition))
        return QString();
    return QStringLiteral("CREATE TABLE ") + prefix + sqlIdentifier(table) + definition;
}

void FormDbMerge::listTables(bool main)
{
    QListWidget *list = main ? ui->listWidgetMain : ui->listWidget;
    list->clear();
    const QString prefix = main ? mainDbPrefix() : QString();
    const QString sql = QStringLiteral("select tbl_name from %1sqlite_master where type='table' "
                                       "or type='view' order by tbl_name")
                            .arg(prefix);
    const QAny names = main ? mainRead(sql, tr("seznam tabel ni prebran.")) : query(sql);
    for (int i = 0; i < names.size() && names.type() == QAny::List; ++i)
        list->addItem(names.value(i).value(QStringLiteral("TBL_NAME")).toString());
    if (main) {
        readMainMaster();
    } else {
        extMaster = query(QStringLiteral("select * from sqlite_master"));
        addQAnyToTree(extMaster, ui->treeWidget,
                      QStringLiteral("DB %1 sqlite_master").arg(extFileName), DbMergeHistoryLimit);
    }
}

// Null when it could not be read: then no table of the main schema is known to be missing.
void FormDbMerge::readMainMaster()
{
    mainMaster = mainRead(QStringLiteral("select * from %1sqlite_master").arg(mainDbPrefix()),
                          tr("seznam tabel ni prebran."));
    addQAnyToTree(mainMaster, ui->treeWidget, QStringLiteral("DB sqlite_master"),
                  DbMergeHistoryLimit);
}

QAny FormDbMerge::mainRead(const QString &sql, const QString &notDone)
{
    const QAny rows = dbAccess()->answeredQuery(sql);
    if (rows.type() != QAny::List)
        showOnBanner(readFailedText(notDone), LogError);
    return rows;
}

void FormDbMerge::startProgressBar(int steps)
{
    ui->progressBar->setMaximum(steps);
    ui->progressBar->setValue(1);
    ui->progressBar->show();
}

void FormDbMerge::stepProgressBar()
{
    ui->progressBar->setValue(ui->progressBar->value() + 1);
}

void FormDbMerge::endProgressBar()
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    QTimer::singleShot(ProgressEndMs, this, &FormDbMerge::onEndProgressBar);
}

QAny FormDbMerge::convertRows(QAny rows)
{
    for (int i = 0; i < rows.size() && rows.type() == QAny::List; ++i) {
        QAny row = rows.value(i);
        QAny doc = iniTextToQAny(row.value(QStringLiteral("DOC")).toString());
        if (doc.type() != QAny::Hash)
            doc = QAny(QAny::Hash);
        const QString xml = row.value(QStringLiteral("XMLF")).toString();
        bool xmlRead = true;
        if (!doc.contains(QStringLiteral("XMLPOD")) && !xml.isEmpty()) {
            QAny record(QAny::Hash);
            getXmlZap(xml, record);
            xmlRead = !record.contains(QStringLiteral("ERRMSG"));
            if (xmlRead)
                doc.insert(QStringLiteral("XMLPOD"), record);
        }
        if (xmlRead)
            row.insert(QStringLiteral("XMLF"), QString());
        row.insert(QStringLiteral("DOC"), doc);
        removeOwnerData(row);
        row.insert(QStringLiteral("DOC"), qanyToIniText(doc));
    }
    return rows;
}

void FormDbMerge::on_pushButtonOpen_clicked()
{
    listTables(true);
}

// A cancelled choice opens an empty private database, as SQLite serves an empty name.
void FormDbMerge::on_pushButtonOpenLocal_clicked()
{
    QFileDialog dialog(this, tr("Open DB File "), QString(), tr("Db Files (*.*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString chosen = Prompt::exec(dialog) ? dialog.selectedFiles().value(0) : QString();
    // No station database is the other file, the database server's or a copy of one among them:
    // import, export and compare would run on it past the judge and the server.
    if (isStationFile(chosen)) {
        showOnBanner(tr("Datoteka %1 je baza postaje; ni odprta kot druga baza!").arg(chosen),
                     LogWarning);
        return;
    }
    extFileName = chosen;
    extDb.close();
    extDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(ExtConnection));
    extDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ExtConnection));
    extDb.setDatabaseName(extFileName);
    if (!extDb.open() || !SqliteSafety::harden(extDb)) {
        extDb.close();
        qCWarning(lcDb) << "DataBase::Database() can't open client.db";
        return;
    }
    listTables(false);
}

void FormDbMerge::on_listWidget_itemClicked(QListWidgetItem *item)
{
    extTableName = item->text();
    extTableInfo = query(QStringLiteral("pragma table_info(%1)").arg(sqlIdentifier(extTableName)));
    const QStringList names = namesByCid(extTableInfo);
    addQAnyToTree(extTableInfo, ui->treeWidget, QStringLiteral("DB %1 TableInfo").arg(extTableName),
                  DbMergeHistoryLimit);
    if (!pagingAccepted())
        return;
    // The where field is for the main side only.
    const QString sql
        = QStringLiteral("select * from %1").arg(sqlIdentifier(extTableName)) + browseSuffix(false);
    showElided(ui->label, sql);
    clearTable(ui->tableWidget);
    if (!mayRunOnFile(sql))
        return;
    const QAny rows = maskSecrets(extTableName, query(sql));
    qanyToTable(rows, ui->tableWidget, names);
    // Tables are compared by their column names, so the names head the columns.
    ui->tableWidget->setHorizontalHeaderLabels(names);
    fitTable();
    addQAnyToTree(rows, ui->treeWidget,
                  QStringLiteral("DB %1 Table : %2").arg(extFileName, extTableName),
                  DbMergeHistoryLimit);
    ui->pushButtonImport->setEnabled(true);
    ui->tableWidget->setStyleSheet(ui->listWidget->styleSheet());
}

void FormDbMerge::on_listWidgetMain_itemClicked(QListWidgetItem *item)
{
    tableName = item->text();
    const QString sql
        = QStringLiteral("pragma %1table_info(%2)").arg(mainDbPrefix(), sqlIdentifier(tableName));
    qCDebug(lcDb).noquote() << sql;
    mainTableInfo = mainRead(sql, tr("stolpci tabele niso prebrani."));
    qCDebug(lcDb).noquote() << "INFO: " << tableName;
    addQAnyToTree(mainTableInfo, ui->treeWidget,
                  QStringLiteral("DB MAIN %1 TableInfo").arg(tableName), DbMergeHistoryLimit);
    ui->listWidgetFld->clear();
    ui->listWidgetFld->addItems(namesByCid(mainTableInfo));
    setAllChecked(true);
}

void FormDbMerge::on_toolButtonRefresh_clicked()
{
    clearTable(ui->tableWidget);
    if (!pagingAccepted())
        return;
    const QStringList columns = checkedColumns();
    const QString sql = selectSql(mainDbPrefix());
    showElided(ui->label, sql);
    if (!mayRunOnMain(sql))
        return;
    const QAny rows = maskSecrets(tableName, mainRead(sql, tr("tabela ni prikazana.")));
    qanyToTable(rows, ui->tableWidget, columns);
    ui->tableWidget->setHorizontalHeaderLabels(columns);
    fitTable();
    addQAnyToTree(rows, ui->treeWidget, QStringLiteral("DB MAIN Table : %1").arg(tableName),
                  DbMergeHistoryLimit);
    ui->pushButtonExport->setEnabled(true);
    ui->tableWidget->setStyleSheet(ui->listWidgetMain->styleSheet());
}

void FormDbMerge::on_toolButtonAll_clicked()
{
    setAllChecked(true);
}

void FormDbMerge::on_toolButtonNone_clicked()
{
    setAllChecked(false);
}

void FormDbMerge::on_toolButtonGetId_clicked()
{
    const QAny range
        = mainRead(QStringLiteral("select max(ID) as MAXID, min(ID) as MINID from orxR.testres"),
                   tr("meje ID niso prebrane."));
    ui->lineEditMaxId->setText(range.value(0).value(QStringLiteral("MAXID")).toString());
    ui->lineEditMinId->setText(range.value(0).value(QStringLiteral("MINID")).toString());
}

void FormDbMerge::on_toolButtonStop_clicked()
{
    stopRequested = true;
}

// From the chosen table of the file into the chosen table of the main schema.
void FormDbMerge::on_pushButtonImport_clicked()
{
    Operation run(this);
    if (!run.started())
        return;
    const QString read
        = QStringLiteral("select * from %1%2").arg(sqlIdentifier(extTableName), whereSuffix());
    if (!mayRunOnFile(read))
        return;
    if (mainMaster.type() != QAny::List)
        readMainMaster();
    if (mainMaster.type() != QAny::List)
        return;
    ClearChoice clear = ClearChoice::Keep;
    if (!tableExists(mainMaster, extTableName)) {
        const QMessageBox::StandardButton answer
            = ask(tr("No Table"),
                  tr("Table %1 does not exist - create new?").arg(mainDbPrefix() + extTableName));
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            if (!createMissingTable(extMaster, extTableName, mainDbPrefix(), true))
                return;
            tableName = extTableName;
        }
    } else if ((clear = askClearTarget(true)) == ClearChoice::Stop) {
        return;
    }

    const QAny rows = query(read);
    if (rows.type() != QAny::List) {
        showOnBanner(tr("Tabele %1 ni bilo mogoče prebrati!").arg(extTableName), LogError);
        return;
    }
    const QStringList columns = mainColumns(tableName);
    if (columns.isEmpty()) {
        showOnBanner(tr("Tabele %1 ni bilo mogoče prebrati!").arg(targetName(true)), LogError);
        return;
    }
    if (!beginTransaction(true))
        return;
    if (clear == ClearChoice::Clear && !clearTarget(true)) {
        if (endTransaction(true, 0, QString()) < 0)
            tellStored(true, -1, QString());
        return;
    }
    addQAnyToTree(maskSecrets(extTableName, rows), ui->treeWidget, extTableName,
                  ImportHistoryLimit);
    ui->progressBar->setMaximum(rows.size());
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    int stored = 0;
    QString refusal;
    QHash<QString, QString> judged;
    for (int i = 0; i < rows.size() && rows.type() == QAny::List; ++i) {
        QAny row = rows.value(i).clone();
        addQAnyToTree(maskSecrets(extTableName, row), ui->treeWidget,
                      QStringLiteral("qat[%1]").arg(i), ImportRowHistoryLimit);
        if (ui->checkBoxId->isChecked()) {
            row.remove(QStringLiteral("ID"));
            row.remove(QStringLiteral("id"));
        }
        if (storeRow(true, extTableName, columns, row, &judged, &refusal))
            ++stored;
        ui->progressBar->setValue(i);
    }
    stored = endTransaction(true, stored, tr("Uvoza ni bilo mogoče shraniti!"));
    if (!refusal.isEmpty())
        showOnBanner(refusal, LogWarning);
    listTables(true);
    tellStored(true, stored,
               tr("%1 out of %2 Records imported to %3")
                   .arg(stored)
                   .arg(rows.size())
                   .arg(mainDbPrefix() + tableName));
    ui->progressBar->hide();
}

// From the chosen table of the main schema into the table of the same name in the file.
void FormDbMerge::on_pushButtonExport_clicked()
{
    Operation run(this);
    if (!run.started())
        return;
    ClearChoice clear = ClearChoice::Keep;
    if (!tableExists(extMaster, tableName)) {
        const QMessageBox::StandardButton answer
            = ask(tr("No Table"), tr("Table %1 does not exist - create new?").arg(tableName));
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes
            && !createMissingTable(mainMaster, tableName, QString(), false))
            return;
    } else if ((clear = askClearTarget(false)) == ClearChoice::Stop) {
        return;
    }

    const QString sql
        = QStringLiteral("select * from %1%2").arg(mainTable(tableName), whereSuffix());
    showElided(ui->label, sql);
    if (!mayRunOnMain(sql))
        return;
    const QAny rows = dbAccess()->answeredQuery(sql);
    if (rows.type() != QAny::List) {
        showOnBanner(tr("Tabele %1 ni bilo mogoče prebrati!").arg(targetName(true)), LogError);
        return;
    }
    if (!beginTransaction(false))
        return;
    if (clear == ClearChoice::Clear && !clearTarget(false)) {
        if (endTransaction(false, 0, QString()) < 0)
            tellStored(false, -1, QString());
        return;
    }
    QStringList columns;
    const QSqlRecord fileColumns = extDb.record(tableName);
    for (int i = 0; i < fileColumns.count(); ++i)
        columns << fileColumns.fieldName(i);
    int stored = 0;
    QString refusal;
    QHash<QString, QString> judged;
    for (int i = 0; i < rows.size() && rows.type() == QAny::List; ++i) {
        if (storeRow(false, tableName, columns, rows.value(i), &judged, &refusal))
            ++stored;
    }
    stored = endTransaction(false, stored, tr("Izvoza ni bilo mogoče shraniti!"));
    if (!refusal.isEmpty())
        showOnBanner(refusal, LogWarning);
    listTables(false);
    tellStored(false, stored,
               tr("%1 out of %2 Records exported to %3").arg(stored).arg(rows.size()).arg(tableName));
}

void FormDbMerge::on_pushButtonCompare_clicked()
{
    Operation run(this);
    if (!run.started())
        return;
    const QString sql = QStringLiteral("select * from %1").arg(mainTable(tableName));
    if (!mayRunOnMain(sql))
        return;
    // Secrets are compared masked: a file's guess tells nothing of the one stored.
    const QAny mainRows = maskSecrets(tableName, dbAccess()->answeredQuery(sql));
    const QAny fileRows = maskSecrets(
        extTableName, query(QStringLiteral("select * from %1").arg(sqlIdentifier(extTableName))));
    if (mainRows.type() != QAny::List || fileRows.type() != QAny::List)
        return tell(tr("Compare"), tr("Tabel ni bilo mogoče prebrati; nista primerjani."));
    tell(tr("Compare"),
         mainRows.toJson() == fileRows.toJson() ? tr("Tables are equal.")
                                                : tr("Tables are NOT equal !"));
}

// The lane poll and the register XML copies are off while the stored records are rewritten.
void FormDbMerge::on_pushButtonVeh2Orx3_clicked()
{
    Operation run(this);
    if (!run.started())
        return;
    const std::optional<qint64> minimum = typedId(ui->lineEditMinId);
    const std::optional<qint64> maximum = typedId(ui->lineEditMaxId);
    if (!minimum || !maximum)
        return;
    if (FormAllVeh *lane = formAllVeh())
        lane->stopTimer();
    setXmlDump(false);
    stopRequested = false;
    const qint64 start = *minimum - 1;
    startProgressBar(int((*maximum - start) / CommitRows));
    processEvents();
    int stored = 0;
    const int processed = convertBatches(start, *maximum, &stored);
    ui->toolButtonStop->setText(QStringLiteral("%1/%2").arg(processed).arg(stored));
    endProgressBar();
    if (FormAllVeh *lane = formAllVeh())
        lane->startTimer();
    setXmlDump(true);
}

// A whole ID in range; a refused text marks its field and the banner says why.
std::optional<qint64> FormDbMerge::typedId(QLineEdit *field)
{
    const std::optional<double> value = readNumber(field->text(), Quantity::RecordId);
    const bool whole = value && *value == std::floor(*value);
    field->setStyleSheet(whole ? QString() : QStringLiteral("background-color: rgb(255, 0, 0);"));
    field->setToolTip(whole ? QString() : refusedNumberText(Quantity::RecordId));
    if (!whole) {
        showOnBanner(refusedNumberText(Quantity::RecordId), LogError);
        return std::nullopt;
    }
    return qint64(*value);
}

void FormDbMerge::onEndProgressBar()
{
    ui->progressBar->hide();
}

// Batches are read in ID order, each starting after the last ID read, until one comes back
// empty; a transaction is committed every CommitRows rows and at the end, also after a stop.
// A read or commit that fails ends the run; stored counts the rows of committed transactions.
int FormDbMerge::convertBatches(qint64 start, qint64 maximum, int *stored)
{
    const QString failure = tr("Pretvorbe ni bilo mogoče shraniti!");
    int processed = 0;
    int uncommitted = 0;
    bool done = false;
    if (!beginTransaction(true))
        return processed;
    while (!done && start < maximum) {
        const QAny read = dbAccess()->answeredQuery(
            QStringLiteral("select ID, DOC, XMLF from orxR.testres where ID>? order by ID limit ?"),
            { start, BatchRows });
        if (read.type() != QAny::List) {
            showOnBanner(tr("Zapisov ni bilo mogoče prebrati!"), LogError);
            break;
        }
        const QAny rows = convertRows(read);
        if (rows.size() == 0)
            break;
        for (int i = 0; i < rows.size(); ++i) {
            const QAny row = rows.value(i);
            // The server gives every value as text.
            const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
            if (id > maximum || id <= start) {
                done = true;
                break;
            }
            start = id;
            if (storeConverted(row))
                ++uncommitted;
            ++processed;
            if (i % CommitRows == 0) {
                processEvents();
                ui->toolButtonStop->setText(QString::number(processed));
            }
            if ((i + 1) % CommitRows == 0) {
                if (!dbAccess()->commit()) {
                    showOnBanner(failure, LogError);
                    return processed;
                }
                *stored += uncommitted;
                uncommitted = 0;
                stepProgressBar();
                processEvents();
                waitMs(CommitPauseMs);
                if (!beginTransaction(true))
                    return processed;
                if (stopRequested) {
                    done = true;
                    break;
                }
            }
        }
    }
    if (dbAccess()->commit())
        *stored += uncommitted;
    else
        showOnBanner(failure, LogError);
    return processed;
}

// A row whose register XML could not be read keeps it.
bool FormDbMerge::storeConverted(const QAny &row)
{
    const QString sql = row.value(QStringLiteral("XMLF")).toString().isEmpty()
        ? QStringLiteral("update orxR.testres set DOC=?, XMLF='' where ID=?")
        : QStringLiteral("update orxR.testres set DOC=? where ID=?");
    return dbAccess()->exec(sql,
                            { row.value(QStringLiteral("DOC")).toString(),
                              row.value(QStringLiteral("ID")).toLongLong() });
}

QList<QWidget *> FormDbMerge::operationWidgets() const
{
    return { ui->pushButtonOpen,   ui->pushButtonOpenLocal, ui->pushButtonImport,
             ui->pushButtonExport, ui->pushButtonCompare,   ui->pushButtonVeh2Orx3,
             ui->toolButtonGetId,  ui->toolButtonRefresh,   ui->listWidget,
             ui->listWidgetMain,   ui->groupBox_5 };
}

QMessageBox::StandardButton FormDbMerge::ask(const QString &text, const QString &informativeText)
{
    QMessageBox box(QMessageBox::Warning, tr("Message"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setInformativeText(informativeText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    const QMessageBox::StandardButton answer = Prompt::exec(box);
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

void FormDbMerge::tell(const QString &text, const QString &informativeText)
{
    QMessageBox box(QMessageBox::Information, tr("Message"), text, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    Prompt::exec(box);
}

void FormDbMerge::readSettings()
{
    if (!hostWindow)
        return;
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    const QString group = QLatin1String(DbMergeSettingsGroup);
    hostWindow->restoreGeometry(
        settings.value(group + QStringLiteral("geometry"), saveGeometry()).toByteArray());
    if (settings.contains(group + QStringLiteral("splitterSizes")))
        ui->splitter->restoreState(
            settings.value(group + QStringLiteral("splitterSizes")).toByteArray());
    if (settings.contains(group + QStringLiteral("splitterSizes2")))
        restoreSplitter(ui->splitter_2,
                        settings.value(group + QStringLiteral("splitterSizes2")).toByteArray());
}

void FormDbMerge::writeSettings()
{
    if (!hostWindow)
        return;
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    const QString group = QLatin1String(DbMergeSettingsGroup);
    settings.setValue(group + QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(group + QStringLiteral("splitterSizes2"), ui->splitter_2->saveState());
    settings.setValue(group + QStringLiteral("geometry"), hostWindow->saveGeometry());
}

// The data grid takes the room the window gains, in whole rows, and shows a few at least; the
// fields under it and the buttons keep the height they ask for, the history its few lines, fewer
// in a window too low for them.
void FormDbMerge::fitGrid()
{
    ui->verticalLayout->setStretchFactor(ui->splitter_2, 1);
    ui->splitter_2->setStretchFactor(ui->splitter_2->indexOf(ui->groupBox), 1);
    ui->verticalLayout_3->setStretchFactor(ui->tableWidget, 1);
    // The column list beside the fields is as high as they are.
    QListWidget *columns = ui->listWidgetFld;
    columns->setSizePolicy(columns->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    keepRowsInSight(ui->tableWidget, LeastGridRows);
    keepRowsWhole(ui->tableWidget);
    QTreeWidget *history = ui->treeWidget;
    const int framing = history->header()->sizeHint().height() + 2 * history->frameWidth();
    const int line = history->fontMetrics().lineSpacing();
    history->setMinimumHeight(framing + line);
    history->setMaximumHeight(framing + HistoryLines * line);
}

void FormDbMerge::fitTable()
{
    if (ui->checkBoxResizeColumns->isChecked())
        ui->tableWidget->resizeColumnsToContents();
    if (ui->checkBoxResizeRows->isChecked())
        ui->tableWidget->resizeRowsToContents();
}

void FormDbMerge::setAllChecked(bool checked)
{
    for (int i = 0; i < ui->listWidgetFld->count(); ++i)
        ui->listWidgetFld->item(i)->setData(Qt::CheckStateRole,
                                            checked ? Qt::Checked : Qt::Unchecked);
}

QStringList FormDbMerge::checkedColumns() const
{
    QStringList columns;
    for (int i = 0; i < ui->listWidgetFld->count(); ++i) {
        const QListWidgetItem *item = ui->listWidgetFld->item(i);
        if (item->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            columns << item->text();
    }
    return columns;
}

QString FormDbMerge::browseSuffix(bool withWhere) const
{
    const QString head = withWhere ? whereSuffix() : typedClause(" order by %1", ui->lineEditOrder);
    return head + typedClause(" limit %1", ui->lineEditLim)
        + typedClause(" offset %1", ui->lineEditOff);
}

bool FormDbMerge::pagingAccepted()
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,9}$"));
    QString first;
    for (QLineEdit *field : { ui->lineEditLim, ui->lineEditOff }) {
        const QString text = field->text().trimmed();
        const QString reason = text.isEmpty() || wholeNumber.match(text).hasMatch()
            ? QString()
            : tr("%1 mora biti celo število, 0 ali več.")
                  .arg(field == ui->lineEditLim ? QStringLiteral("Limit")
                                                : QStringLiteral("Offset"));
        FieldCheck::markOnChange(field, reason);
        if (first.isEmpty())
            first = reason;
    }
    answerRefusal(first, LogAppMsg);
    return first.isEmpty();
}

void FormDbMerge::answerRefusal(const QString &refusal, int type)
{
    if (m_refusal != refusal)
        withdrawFromBanner(m_refusal);
    m_refusal = refusal;
    if (!refusal.isEmpty())
        showOnBanner(refusal, type);
}

QString FormDbMerge::whereSuffix() const
{
    return typedClause(" where %1", ui->lineEditSql)
        + typedClause(" order by %1", ui->lineEditOrder);
}

QString FormDbMerge::mainTable(const QString &name) const
{
    return mainDbPrefix() + sqlIdentifier(name);
}

// Only one CREATE TABLE of exactly this table runs, for the quoted table in the target schema.
bool FormDbMerge::createMissingTable(QAny master, const QString &table, const QString &prefix,
                                     bool main)
{
    const QString sql = tableSql(master, table);
    if (sql.isEmpty()) {
        qCWarning(lcDb) << "No SQL string";
        return false;
    }
    const QString create = createStatement(sql, table, prefix);
    if (create.isEmpty()) {
        showOnBanner(
            tr("Tabela %1 ni opisana z enim samim ukazom CREATE TABLE; ni ustvarjena!").arg(table),
            LogError);
        return false;
    }
    if (!(main ? mayWriteMain(create) : mayRunOnFile(create)))
        return false;
    if (!(main ? dbAccess()->exec(create) : exec(create))) {
        showOnBanner(tr("Tabele %1 ni bilo mogoče ustvariti!").arg(prefix + table), LogError);
        return false;
    }
    return true;
}

QString FormDbMerge::targetTable(bool main) const
{
    return main ? mainTable(tableName) : sqlIdentifier(tableName);
}

QString FormDbMerge::targetName(bool main) const
{
    return main ? mainDbPrefix() + tableName : tableName;
}

// Asks whether the target's rows go first; an empty target keeps what it has, and one that
// could not be read stops the run.
FormDbMerge::ClearChoice FormDbMerge::askClearTarget(bool main)
{
    const QString probe = QStringLiteral("select 1 from %1 limit 1").arg(targetTable(main));
    const QAny rows = main ? dbAccess()->answeredQuery(probe) : query(probe);
    if (rows.type() != QAny::List) {
        showOnBanner(tr("Tabele %1 ni bilo mogoče prebrati!").arg(targetName(main)), LogError);
        return ClearChoice::Stop;
    }
    if (rows.size() == 0)
        return ClearChoice::Keep;
    const QMessageBox::StandardButton answer
        = ask(tr("Clear Table"),
              tr("Clear existing records of %1 before import?").arg(targetName(main)));
    if (answer == QMessageBox::Cancel)
        return ClearChoice::Stop;
    return answer == QMessageBox::Yes ? ClearChoice::Clear : ClearChoice::Keep;
}

// Empties the target inside the run's transaction.
bool FormDbMerge::clearTarget(bool main)
{
    const QString sql = QStringLiteral("delete from %1").arg(targetTable(main));
    if (!(main ? mayWriteMain(sql) : mayRunOnFile(sql)))
        return false;
    if (main ? dbAccess()->exec(sql) : exec(sql))
        return true;
    showOnBanner(tr("Tabele %1 ni bilo mogoče izprazniti!").arg(targetTable(main)), LogError);
    return false;
}

bool FormDbMerge::beginTransaction(bool main)
{
    if (main ? dbAccess()->transaction() : extDb.transaction())
        return true;
    showOnBanner(tr("Prenosa ni bilo mogoče začeti; nič ni shranjeno."), LogError);
    return false;
}

// A run that stored nothing is rolled back, so that a cleared target keeps its rows; the rows
// kept, -1 when that is not known (the commit or the rollback failed).
int FormDbMerge::endTransaction(bool main, int stored, const QString &failure)
{
    if (stored > 0) {
        if (main ? dbAccess()->commit() : commitFile())
            return stored;
        showOnBanner(failure, LogError);
        return -1;
    }
    return (main ? dbAccess()->rollback() : extDb.rollback()) ? 0 : -1;
}

// A refused commit leaves the file's transaction open: it is rolled back.
bool FormDbMerge::commitFile()
{
    if (extDb.commit())
        return true;
    qCWarning(lcDb).noquote() << "FormDbMerge: commit of the file" << extDb.lastError().text();
    extDb.rollback();
    return false;
}

void FormDbMerge::tellStored(bool main, int stored, const QString &storedText)
{
    if (stored >= 0) {
        tell(tr("Import Status"), storedText);
        return;
    }
    const QString count = QStringLiteral("select count(*) as N from %1").arg(targetTable(main));
    const QAny rows = main ? dbAccess()->answeredQuery(count) : query(count);
    const QString target = targetName(main);
    tell(tr("Import Status"),
         rows.type() == QAny::List
             ? tr("Ni znano, ali so zapisi shranjeni; %1 ima zdaj %2 zapisov.")
                   .arg(target)
                   .arg(rows.value(0).value(QStringLiteral("N")).toLongLong())
             : tr("Ni znano, ali so zapisi shranjeni; tabele %1 ni bilo mogoče prebrati.")
                   .arg(target));
}

// The main table's column names as the table spells them.
QStringList FormDbMerge::mainColumns(const QString &table) const
{
    const QAny info = dbAccess()->answeredQuery(
        QStringLiteral("pragma %1table_info(%2)").arg(mainDbPrefix(), sqlIdentifier(table)));
    QStringList names;
    for (int i = 0; i < info.size(); ++i)
        names << info.value(i).value(QStringLiteral("NAME")).toString();
    return names;
}

// Only the record's keys that name a column of the target (in any letter case) are written,
// each value bound, but a secret's: a password, which the inspectors editor alone sets, nor a
// mask in its place; nor a row of a CONFIG table that no tool writes, whatever spelling of KEY
// brings it in, from the source table or into another. The statement is judged once for its
// shape (judged keeps the refusals by statement) and runs under the utility's list: on the main
// side as a statement of the run's own connection, so that it belongs to the run's transaction on
// the server too. Why a row was not stored goes to refusal.
bool FormDbMerge::storeRow(bool main, const QString &source, const QStringList &columns,
                           const QAny &record, QHash<QString, QString> *judged, QString *refusal)
{
    QString failure = SqlGuard::rowRefusal(tableName, record);
    if (failure.isEmpty())
        failure = SqlGuard::rowRefusal(source, record);
    if (!failure.isEmpty()) {
        *refusal = failure;
        return false;
    }
    QStringList names;
    QStringList marks;
    QVariantList values;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        const auto column
            = std::find_if(columns.cbegin(), columns.cend(), [&key](const QString &name) {
                  return name.compare(key, Qt::CaseInsensitive) == 0;
              });
        if (column == columns.cend() || isSecretName(*column))
            continue;
        names << sqlIdentifier(*column);
        marks << QStringLiteral("?");
        values << record.value(key).toVariant();
    }
    if (names.isEmpty())
        return false;
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(targetTable(main), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!judged->contains(sql)) {
        QVariantList nulls;
        for (int i = 0; i < values.size(); ++i)
            nulls << QVariant();
        judged->insert(
            sql,
            main ? SqlGuard::refusal(sql, nulls, SqlGuard::DatabaseUtility)
                 : SqlGuard::judgeOn(extDb, sql, nulls, SqlGuard::DatabaseUtility).refusal);
    }
    failure = judged->value(sql);
    if (failure.isEmpty())
        failure = main ? SqlGuard::run(sql, SqlGuard::DatabaseUtility, nullptr, values)
                       : SqlGuard::runOn(extDb, sql, SqlGuard::DatabaseUtility, values);
    if (!failure.isEmpty())
        *refusal = failure;
    return failure.isEmpty();
}

bool FormDbMerge::mayWriteMain(const QString &sql)
{
    return mayRunOnMain(sql);
}

// A file may hold a station's secrets: no typed filter or order reads them there; and the
// utility writes it under its list.
bool FormDbMerge::mayRunOnFile(const QString &sql)
{
    const QString refusal = SqlGuard::judgeOn(extDb, sql, {}, SqlGuard::DatabaseUtility).refusal;
    answerRefusal(refusal, LogWarning);
    return refusal.isEmpty();
}

// The utility's statements on the station's databases, the reads with the typed filter and
// order among them, as SQLite judges them.
bool FormDbMerge::mayRunOnMain(const QString &sql)
{
    const QString refusal = SqlGuard::refusal(sql, {}, SqlGuard::DatabaseUtility);
    answerRefusal(refusal, LogWarning);
    return refusal.isEmpty();
}
