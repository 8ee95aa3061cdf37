#include "dialogbackup.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "pregledi/formallveh.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "security/sqlitesafety.h"
#include "ui_dialogbackup.h"
#include "util.h"
#include "utilveh.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <QSet>

#include <chrono>
#include <cstdio>
#include <future>
#include <limits>

#include <sqlite3.h>

struct DialogBackup::BackupFile
{
    const char *file;
    const char *connection;
    const char *schema;
    const char *label;
};

// Ends a backup or preparation: a failed read or statement, or the stop button.
class DialogBackup::Failure
{
public:
    explicit Failure(const QString &reason, bool stopped = false)
        : reason(reason), stopped(stopped)
    {
    }
    const QString reason;
    const bool stopped;
};

namespace {

// The last backup date of a station that has made none.
const QDate NoBackupDate(2000, 1, 1);
const char ResultsFile[] = "ORXnetRES.s3db";
const char LocalFile[] = "ORXnetLOC.s3db";
const char GlobalFile[] = "ORXnet.s3db";
const char TempSuffix[] = ".tmp";
const char SaveDirKey[] = "SaveDir";
const char LastBckKey[] = "LastBck";
const int TestresPage = 1000;
const int LongTablePage = 5000;
const int TestresPagesPerCommit = 10;
const int LongTablePagesPerCommit = 100;
const int HideDelayMs = 500;
// How often the dialog takes its events while a page is written.
const int WriterPollMs = 20;
// Rows of a page in one insert: a tenth of the page of the archive.
const int BatchRows = 100;
const int CatalogueTreeLimit = 100;
const int DefaultReportBlock = 1000;
const char CreateTable[] = "CREATE TABLE ";

// The table's CREATE statement of the source with its leading words replaced.
QString createStatement(const QAny &catalogueRow, const QString &leadingWords)
{
    QString sql = catalogueRow.value(QStringLiteral("SQL")).toString();
    if (sql.startsWith(QLatin1String(CreateTable), Qt::CaseInsensitive))
        sql.replace(0, int(qstrlen(CreateTable)), leadingWords);
    return sql;
}

// SQLite's own tables come with their owners.
bool isCatalogueTable(const QAny &row)
{
    return !row.value(QStringLiteral("NAME"))
                .toString()
                .startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QStringList tableNames(const QAny &catalogue)
{
    QStringList names;
    for (int i = 0; i < catalogue.size(); ++i) {
        const QAny row = catalogue.value(i);
        if (isCatalogueTable(row))
            names << row.value(QStringLiteral("NAME")).toString();
    }
    return names;
}

// The insert of rows rows into the table's named columns, each value a placeholder.
QString insertStatement(const QString &table, const QStringList &names, int rows)
{
    const QString values
        = QLatin1Char('(') + QStringLiteral("?,").repeated(names.size()).chopped(1) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(sqlIdentifier(table), names.join(QLatin1Char(',')),
             (values + QLatin1Char(',')).repeated(rows).chopped(1));
}

// SQLite's own handle of the connection the Qt driver opened.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A cell bound as the Qt driver binds the cell's QVariant: null texts as NULL, lists and hashes
// as empty texts. A text is bound in UTF-8, the file's encoding, and kept in texts until the
// statement has run: Qt converts faster than SQLite does.
int bindCell(sqlite3_stmt *statement, int index, const QAny &cell, std::vector<QByteArray> &texts)
{
    switch (cell.type()) {
    case QAny::Bool:
        return sqlite3_bind_int(statement, index, cell.toBool() ? 1 : 0);
    case QAny::Integer:
        return sqlite3_bind_int64(statement, index, cell.toLongLong());
    case QAny::Double:
        return sqlite3_bind_double(statement, index, cell.toDouble());
    case QAny::String: {
        const QString text = cell.toString();
        if (text.isNull())
            return sqlite3_bind_null(statement, index);
        texts.push_back(text.toUtf8());
        return sqlite3_bind_text(statement, index, texts.back().constData(), texts.back().size(),
                                 SQLITE_STATIC);
    }
    case QAny::List:
    case QAny::Hash:
        return sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
    default:
        return sqlite3_bind_null(statement, index);
    }
}

// Whether the row is a Hash of exactly these keys.
bool hasSameKeys(const QAny &row, const QStringList &keys)
{
    if (row.type() != QAny::Hash || row.size() != keys.size())
        return false;
    for (const QString &key : keys) {
        if (!row.contains(key))
            return false;
    }
    return true;
}

// POSIX rename replaces the target in one step: a reader sees the old file or the new one.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
        == 0;
}

// Lets go of the value on a thread of its own; the future waits for it. Freeing a page's rows
// took a tenth of the run.
std::future<void> releaseElsewhere(QAny &value)
{
    auto held = std::make_unique<QAny>(value);
    value = QAny();
    return std::async(std::launch::async, [held = std::move(held)]() mutable { held.reset(); });
}

// The lane poll rests while a long run owns the GUI thread.
class LanePollPause
{
public:
    LanePollPause()
    {
        if (formAllVeh())
            formAllVeh()->stopTimer();
    }
    ~LanePollPause()
    {
        if (formAllVeh())
            formAllVeh()->startTimer();
    }
};

} // namespace

DialogBackup::DialogBackup(QWidget *parent, bool fieldMode)
    : QDialog(parent),
      ui(new Ui::DialogBackup),
      workDir(programFile(fieldMode ? QStringLiteral("teren") : QStringLiteral("backup"))),
      m_settings(QDir(workDir).filePath(fieldMode ? QStringLiteral("ORX3TEREN.INI")
                                                  : QStringLiteral("ORX3BCK.INI")),
                 QStringLiteral("Settings")),
      fieldMode(fieldMode)
{
    Q_INIT_RESOURCE(config);
    Q_INIT_RESOURCE(update);
    ui->setupUi(this);
    ui->toolButtonBrowse->setEnabled(!fieldMode);
    QDir().mkpath(workDir);
    keepPlaceWhenHidden(ui->groupBoxPBar);
    ui->groupBoxPBar->hide();
    if (fieldMode) {
        ui->label->hide();
        ui->dateEditLastBck->hide();
        saveDir = workDir;
    } else {
        // Before the first backup the box says so rather than showing a date.
        ui->dateEditLastBck->setMinimumDate(NoBackupDate);
        ui->dateEditLastBck->setSpecialValueText(tr("še ni bila izdelana"));
        ui->dateEditLastBck->setDate(NoBackupDate);
    }
    readSettings();
    // The catalogue lists are for a super administrator, which no login is; the dialog closes
    // up over what it hides.
    ui->treeWidget->hide();
    adjustSize();
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    restoreGeometry(settings.value(QStringLiteral("DialogBackup/geometry")).toByteArray());
}

DialogBackup::~DialogBackup()
{
    writeSettings();
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("DialogBackup/geometry"), saveGeometry());
    const QString connection = backupDb.connectionName();
    m_inserts.clear();
    backupDb = QSqlDatabase();
    if (!connection.isEmpty())
        QSqlDatabase::removeDatabase(connection);
    delete ui;
}

// ---- Progress -------------------------------------------------------------------------------

void DialogBackup::startProgressBar(int maximum)
{
    ++m_phase;
    ui->progressBar->setMaximum(maximum);
    ui->progressBar->setValue(1);
    ui->groupBoxPBar->show();
}

void DialogBackup::stepProgressBar()
{
    ui->progressBar->setValue(ui->progressBar->value() + 1);
    ui->groupBoxPBar->repaint();
}

void DialogBackup::setProgressText(const QString &text)
{
    ui->labelPBar->setText(text);
    stepProgressBar();
}

void DialogBackup::finishProgressBar()
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    m_hidePhase = m_phase;
    QTimer::singleShot(HideDelayMs, this, &DialogBackup::onEndProgressBar);
}

void DialogBackup::onEndProgressBar()
{
    if (m_hidePhase == m_phase)
        ui->groupBoxPBar->hide();
}

bool DialogBackup::isStopped()
{
    if (stopBck)
        finishProgressBar();
    return stopBck;
}

// ---- Databases ------------------------------------------------------------------------------

QAny DialogBackup::queryBackupDb(const QString &sql)
{
    QSqlQuery query(backupDb);
    if (!query.exec(sql))
        return QAny(QAny::Null);
    return QAny::fromSqlQuery(query);
}

bool DialogBackup::execBackupDb(const QString &sql)
{
    QSqlQuery query(backupDb);
    if (query.exec(sql))
        return true;
    qWarning().noquote() << "DialogBackup::execBackupDb()" << query.lastError().text();
    return false;
}

// A read of the station database that got no answer ends the run; no rows is an empty list.
QAny DialogBackup::sourceRows(const QString &sql, const QVariantList &values)
{
    const QAny rows = dbAccess()->answeredQuery(sql, values);
    if (rows.type() != QAny::List)
        throw Failure(sql);
    return rows;
}

// The tables of a schema of the station database, listed in the tree as well.
QAny DialogBackup::sourceCatalogue(const QString &schema)
{
    const QAny catalogue = sourceRows(
        QStringLiteral("select * from %1.sqlite_master where type='table'").arg(schema));
    addQAnyToTree(catalogue, ui->treeWidget, schema + QStringLiteral(".sqlite_master"),
                  CatalogueTreeLimit);
    return catalogue;
}

// The source's tables, by their own definitions, under the schema prefix: only those missing are
// made, or with replace each is dropped and made again. A refused statement ends the run.
void DialogBackup::makeTables(const QAny &catalogue, const QString &prefix, bool replace,
                              const std::function<bool(const QString &)> &run)
{
    for (int i = 0; i < catalogue.size(); ++i) {
        const QAny row = catalogue.value(i);
        if (!isCatalogueTable(row))
            continue;
        const QString name = row.value(QStringLiteral("NAME")).toString();
        const bool made = replace
            ? run(QStringLiteral("DROP TABLE IF EXISTS ") + prefix + sqlIdentifier(name))
                && run(createStatement(row, QLatin1String(CreateTable) + prefix))
            : run(createStatement(row, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + prefix));
        if (!made)
            throw Failure(prefix + name);
    }
}

// The schema's tables dropped and made again by the source's definitions under the prefix, then
// each filled by fill, with a stop check after each.
void DialogBackup::replaceSchema(const QString &schema, const QString &label,
                                 const QString &prefix,
                                 const std::function<bool(const QString &)> &run,
                                 const std::function<void(const QString &)> &fill)
{
    startProgressBar(3);
    setProgressText(label);
    const QAny catalogue = sourceCatalogue(schema);
    makeTables(catalogue, prefix, true, run);
    const QStringList names = tableNames(catalogue);
    startProgressBar(names.size());
    for (const QString &name : names) {
        fill(name);
        if (isStopped())
            throw Failure(QString(), true);
    }
    finishProgressBar();
}

// Every row through insertRow; the first one refused ends the run.
void DialogBackup::insertRows(const QAny &rows, const QString &table,
                              const std::function<bool(const QAny &)> &insertRow)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!insertRow(rows.value(i))) {
            qCDebug(lcDb) << "insert refused:" << table << "row" << i;
            throw Failure(table);
        }
    }
}

// Rows of one table come with the same keys: the statement is made and prepared once.
DialogBackup::InsertPlan &DialogBackup::planFor(const QString &table, const QAny &row)
{
    InsertPlan &plan = m_inserts[table];
    if (hasSameKeys(row, plan.keys))
        return plan;
    const QSqlRecord record = backupDb.record(table);
    QSet<QString> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.insert(record.fieldName(i).toUpper());
    plan = InsertPlan();
    plan.table = table;
    plan.keys = row.keys();
    for (const QString &key : qAsConst(plan.keys)) {
        if (columns.contains(key.toUpper())) {
            plan.columns << key;
            plan.names << sqlIdentifier(key);
        }
    }
    if (!plan.names.isEmpty())
        plan.single = prepareInsert(plan, 1);
    return plan;
}

DialogBackup::Statement DialogBackup::prepareInsert(const InsertPlan &plan, int rows)
{
    sqlite3 *db = sqliteHandle(backupDb);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = insertStatement(plan.table, plan.names, rows).toUtf8();
    if (!db || sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "DialogBackup::prepareInsert()"
                             << (db ? sqlite3_errmsg(db) : "no SQLite connection");
        sqlite3_finalize(statement);
        return Statement();
    }
    return Statement(statement, sqlite3_finalize);
}

// The row's cells into the placeholders from first on; false when the row lacks a key of the
// plan or has others.
bool DialogBackup::bindRow(sqlite3_stmt *statement, const InsertPlan &plan, const QAny &row,
                           int first, BoundTexts &texts)
{
    const QHash<QString, QAny> *cells = row.hash();
    if (!cells || cells->size() != plan.keys.size()
        || (plan.columns.size() != plan.keys.size() && !hasSameKeys(row, plan.keys)))
        return false;
    for (int c = 0; c < plan.columns.size(); ++c) {
        const auto cell = cells->constFind(plan.columns.at(c));
        if (cell == cells->cend() || bindCell(statement, first + c, *cell, texts) != SQLITE_OK)
            return false;
    }
    return true;
}

// Runs the bound statement once and makes it ready for the next rows.
bool DialogBackup::runInsert(sqlite3_stmt *statement, const char *caller)
{
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done)
        qWarning().noquote() << caller << sqlite3_errmsg(sqlite3_db_handle(statement));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

bool DialogBackup::insert(const QString &table, QAny row)
{
    if (row.type() != QAny::Hash)
        return false;
    const InsertPlan &plan = planFor(table, row);
    return !plan.columns.isEmpty() && plan.single && insertRow(plan, row);
}

bool DialogBackup::insertRow(const InsertPlan &plan, const QAny &row)
{
    BoundTexts texts;
    if (!bindRow(plan.single.get(), plan, row, 1, texts)) {
        sqlite3_clear_bindings(plan.single.get());
        return false;
    }
    return runInsert(plan.single.get(), "DataBase::insert()");
}

// BatchRows rows from first on in one statement; false, with nothing written, when they do not
// all come with the plan's keys or the statement is refused.
bool DialogBackup::insertBatch(const InsertPlan &plan, const QAny &rows, int first)
{
    const int columns = plan.columns.size();
    BoundTexts texts;
    texts.reserve(size_t(BatchRows * columns));
    for (int r = 0; r < BatchRows; ++r) {
        if (!bindRow(plan.batch.get(), plan, rows[first + r], r * columns + 1, texts)) {
            sqlite3_clear_bindings(plan.batch.get());
            return false;
        }
    }
    return runInsert(plan.batch.get(), "DialogBackup::insertBatch()");
}

// Rows from first on through the plan's statements: in batches while a batch is left and taken,
// else one by one, as a refused batch is tried again to find the row that is refused. Returns
// the index of the first row not written, which was refused or has other keys than the plan.
// It touches nothing but the plan's statements and the rows, and so runs on a thread of its own.
int DialogBackup::insertFrom(const InsertPlan &plan, const QAny &rows, int first)
{
    int i = first;
    while (i < rows.size()) {
        if (plan.batch && rows.size() - i >= BatchRows && insertBatch(plan, rows, i)) {
            i += BatchRows;
            continue;
        }
        if (!insertRow(plan, rows[i]))
            break;
        ++i;
    }
    return i;
}

// Ends the transaction and begins the next one, on SQLite's own interface.
bool DialogBackup::commitAndBegin(sqlite3 *db)
{
    for (const char *sql : { "commit", "begin" }) {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            qWarning().noquote() << "DialogBackup::commitAndBegin()" << sql
                                 << (message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

// Every row of a page into the file's table, written on a thread of their own while meanwhile
// runs here (the next page is read meanwhile); with commitFirst, the writer commits what the
// pages before wrote before it writes. A failed commit or the first row refused ends the run.
void DialogBackup::writePage(const QString &table, const QAny &rows, bool commitFirst,
                             const std::function<void()> &meanwhile)
{
    bool waited = false;
    for (int written = 0; written < rows.size();) {
        const QAny &row = rows[written];
        if (row.type() != QAny::Hash)
            throw Failure(table);
        InsertPlan &plan = planFor(table, row);
        if (plan.columns.isEmpty() || !plan.single)
            throw Failure(table);
        if (!plan.batch)
            plan.batch = prepareInsert(plan, BatchRows);
        sqlite3 *db = commitFirst ? sqliteHandle(backupDb) : nullptr;
        // The connection is the writer's until it is done; a throw below waits for it as well.
        std::future<int> writer = std::async(std::launch::async, [&plan, &rows, written, db] {
            return db && !commitAndBegin(db) ? -1 : insertFrom(plan, rows, written);
        });
        commitFirst = false;
        if (!waited) {
            waited = true;
            meanwhile();
        }
        while (writer.wait_for(std::chrono::milliseconds(WriterPollMs)) != std::future_status::ready)
            processEvents();
        const int end = writer.get();
        if (end < 0)
            throw Failure(QStringLiteral("commit"));
        if (end == written) {
            qCDebug(lcDb) << "insert refused:" << table << "row" << end;
            throw Failure(table);
        }
        written = end;
    }
    if (!waited)
        meanwhile();
}

void DialogBackup::openBackupConnection(const QString &connection, const QString &path)
{
    m_inserts.clear();
    const QString previous = backupDb.connectionName();
    backupDb = QSqlDatabase();
    if (!previous.isEmpty())
        QSqlDatabase::removeDatabase(previous);
    backupDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    backupDb.setDatabaseName(path);
    if (!backupDb.open() || !SqliteSafety::harden(backupDb)) {
        qWarning() << "DataBase::Database() can't open db";
        throw Failure(path);
    }
}

// ---- Backup ---------------------------------------------------------------------------------

bool DialogBackup::openDb(const QString &dir)
{
    static const BackupFile files[] = {
        { ResultsFile, "tempa", "orxR", "Rezultati" },
        { LocalFile, "tempb", "orxL", "Lokalna Baza" },
        { GlobalFile, "tempc", "orxG", "ORXnet Baza" },
    };
    LanePollPause pause;
    for (const BackupFile &file : files) {
        if (!backupFile(dir, file))
            return false;
    }
    if (!copyFiles())
        return false;
    ui->dateEditLastBck->setDate(QDate::currentDate());
    qCDebug(lcDb) << "Konec globalne";
    showOnBanner(tr("Varnostna kopija je izdelana v mapi %1").arg(QDir::toNativeSeparators(saveDir)),
                 LogAppMsg);
    return true;
}

// The results file grows from run to run in transactions of its own, so a stop or a kill keeps
// it whole with what was committed. The local and global files are built under a temporary name
// and renamed over the old ones once committed.
bool DialogBackup::backupFile(const QString &dir, const BackupFile &file)
{
    const QString path = QDir(dir).filePath(QLatin1String(file.file));
    const bool results = qstrcmp(file.schema, "orxR") == 0;
    const QString target = results ? path : path + QLatin1String(TempSuffix);
    if (!results)
        QFile::remove(target);
    try {
        openBackupConnection(QLatin1String(file.connection), target);
        if (!execBackupDb(QStringLiteral("begin")))
            throw Failure(QStringLiteral("begin"));
        if (results)
            copyResults();
        else
            copySchema(file);
        if (!execBackupDb(QStringLiteral("commit")))
            throw Failure(QStringLiteral("commit"));
        m_inserts.clear();
        backupDb.close();
        if (!results && !replaceFile(target, path))
            throw Failure(path);
        return true;
    } catch (const Failure &failure) {
        execBackupDb(QStringLiteral("rollback"));
        m_inserts.clear();
        backupDb.close();
        if (!results)
            QFile::remove(target);
        finishProgressBar();
        showOnBanner(failure.stopped ? tr("Varnostna kopija je prekinjena.")
                               : tr("Varnostna kopija ni izdelana: %1").arg(failure.reason),
                     LogError);
        return false;
    }
}

void DialogBackup::copyResults()
{
    startProgressBar(5);
    setProgressText(tr("Rezultati"));
    // A table the file has keeps its rows.
    makeTables(sourceCatalogue(QStringLiteral("orxR")), QString(), false,
               [this](const QString &sql) { return execBackupDb(sql); });
    stepProgressBar();
    // The lane, the temporary saves and the versions are copied whole on every run.
    for (const char *table : { "vintest", "tmpres", "ver" }) {
        const QString name = QLatin1String(table);
        if (!execBackupDb(QStringLiteral("delete from ") + name))
            throw Failure(name);
        copyTable(QStringLiteral("orxR"), name);
        stepProgressBar();
    }
    copyTestres();
    finishProgressBar();
}

// The archive above the largest ID the file holds, in pages by rising ID.
void DialogBackup::copyTestres()
{
    const qint64 sourceMax = sourceRows(QStringLiteral("select max(ID) as MID from orxR.testres"))
                                 .value(0)
                                 .value(QStringLiteral("MID"))
                                 .toLongLong();
    const qint64 last = queryBackupDb(QStringLiteral("select max(ID) as MID from testres"))
                            .value(0)
                            .value(QStringLiteral("MID"))
                            .toLongLong();
    startProgressBar(int(sourceMax / TestresPage - last / TestresPage));
    copyPages(QStringLiteral("orxR.testres"), QStringLiteral("testres"), last, TestresPage,
              TestresPagesPerCommit);
}

// The rows above the ID last, in pages by rising ID, into the file's table; a step and a stop
// check after each page, a commit after every pagesPerCommit pages. Each page is written while
// the next one is read.
void DialogBackup::copyPages(const QString &source, const QString &table, qint64 last,
                             int pageSize, int pagesPerCommit)
{
    const QString select
        = QStringLiteral("select * from %1 where ID>? order by ID limit %2").arg(source).arg(pageSize);
    int pagesSinceCommit = 0;
    bool commitDue = false;
    std::future<void> released;
    QAny rows = sourceRows(select, { last });
    while (rows.size() > 0) {
        const qint64 before = last;
        for (int i = 0; i < rows.size(); ++i)
            last = qMax(last, rows[i].value(QStringLiteral("ID")).toLongLong());
        QAny next(QAny::List);
        // A commit due after the pages before is the writer's first step; the last one is the
        // run's own commit.
        writePage(table, rows, commitDue, [&] {
            if (last > before)
                next = sourceRows(select, { last });
        });
        if (last <= before)
            throw Failure(table + QStringLiteral(" ID"));
        stepProgressBar();
        processEvents();
        if (isStopped())
            throw Failure(QString(), true);
        commitDue = ++pagesSinceCommit == pagesPerCommit;
        if (commitDue)
            pagesSinceCommit = 0;
        released = releaseElsewhere(rows);
        rows = next;
    }
}

// Every row of the source table into the file's table of that name.
void DialogBackup::copyTable(const QString &schema, const QString &table)
{
    insertRows(sourceRows(QStringLiteral("select * from %1.%2").arg(schema, sqlIdentifier(table))),
               table, [this, &table](const QAny &row) { return insert(table, row); });
}

void DialogBackup::copySchema(const BackupFile &file)
{
    const QString schema = QLatin1String(file.schema);
    const bool station = schema == QLatin1String("orxL");
    replaceSchema(schema, tr(file.label), QString(),
                  [this](const QString &sql) { return execBackupDb(sql); },
                  [this, &schema, station](const QString &name) {
                      if (station && name.contains(QLatin1String("LOGS"), Qt::CaseInsensitive)) {
                          copyLongTable(schema, name);
                          return;
                      }
                      copyTable(schema, name);
                      stepProgressBar();
                      processEvents();
                  });
}

// An event log in pages by rising ID, the bar borrowed for the pages.
void DialogBackup::copyLongTable(const QString &schema, const QString &table)
{
    const QString source = schema + QLatin1Char('.') + sqlIdentifier(table);
    const qint64 count = sourceRows(QStringLiteral("SELECT Count(*) as MID FROM ") + source)
                             .value(0)
                             .value(QStringLiteral("MID"))
                             .toLongLong();
    const int value = ui->progressBar->value();
    const int maximum = ui->progressBar->maximum();
    ui->progressBar->setMaximum(int(count / LongTablePage));
    ui->progressBar->setValue(1);
    stepProgressBar();
    copyPages(source, table, std::numeric_limits<qint64>::min(), LongTablePage,
              LongTablePagesPerCommit);
    stepProgressBar();
    ui->progressBar->setValue(value);
    ui->progressBar->setMaximum(maximum);
}

bool DialogBackup::copyFiles()
{
    if (workDir == saveDir)
        return true;
    QDir().mkpath(saveDir);
    if (!QFileInfo(saveDir).isDir()) {
        showOnBanner(tr("Varnostna kopija ni shranjena: %1").arg(saveDir), LogError);
        return false;
    }
    startProgressBar(3);
    setProgressText(tr("Kopiranje datotek"));
    for (const char *name : { ResultsFile, LocalFile, GlobalFile }) {
        const QString from = QDir(workDir).filePath(QLatin1String(name));
        const QString to = QDir(saveDir).filePath(QLatin1String(name));
        const QString temporary = to + QLatin1String(TempSuffix);
        QFile::remove(temporary);
        const bool copied = copyFilePrivately(from, temporary)
            && QFileInfo(temporary).size() == QFileInfo(from).size() && replaceFile(temporary, to);
        if (!copied) {
            QFile::remove(temporary);
            finishProgressBar();
            showOnBanner(tr("Varnostna kopija ni shranjena: %1").arg(to), LogError);
            return false;
        }
        stepProgressBar();
    }
    finishProgressBar();
    return true;
}

// ---- Field database -------------------------------------------------------------------------

bool DialogBackup::terenDbBck(const QString &dir)
{
    Q_UNUSED(dir)
    LanePollPause pause;
    DataBase *field = localDb();
    if (!field->transaction()) {
        showOnBanner(tr("Priprava terenskih tabel ni uspela; terenska baza je ostala nespremenjena."),
                     LogError);
        return false;
    }
    try {
        prepareResults();
        prepareSchema(QStringLiteral("orxL"));
        prepareSchema(QStringLiteral("orxG"));
        claimFieldReportNumbers();
        if (!field->commit())
            throw Failure(QStringLiteral("commit"));
    } catch (const Failure &failure) {
        field->rollback();
        finishProgressBar();
        qWarning().noquote() << "DialogBackup::terenDbBck()" << failure.reason;
        showOnBanner(failure.stopped
                   ? tr("Priprava terenskih tabel je prekinjena; terenska baza je ostala "
                        "nespremenjena.")
                   : tr("Priprava terenskih tabel ni uspela; terenska baza je ostala "
                        "nespremenjena."),
                     LogError);
        return false;
    }
    finishProgressBar();
    ui->dateEditLastBck->setDate(QDate::currentDate());
    showOnBanner(tr("Terenske tabele so pripravljene."), LogAppMsg);
    return true;
}

bool DialogBackup::localExec(const QString &sql, const QVariantList &values)
{
    if (!localDb()->exec(sql, values))
        throw Failure(sql);
    return true;
}

// Field results stay; missing tables are made; the lane gets eight free slots.
void DialogBackup::prepareResults()
{
    startProgressBar(5);
    setProgressText(tr("Rezultati"));
    makeTables(sourceCatalogue(QStringLiteral("orxR")), QStringLiteral("orxR."), false,
               [](const QString &sql) { return localDb()->exec(sql); });
    stepProgressBar();
    localExec(QStringLiteral("delete from orxR.vintest"));
    for (int id = 1; id <= 8; ++id) {
        localExec(QStringLiteral("insert into orxR.vintest (ID, REGNO) values (?, '')"), { id });
        localExec(resetVehicleResults(id));
    }
    processEvents();
    // plain query: the field file's own query answers Null for a failed read, which stops here
    const QAny known = localDb()->query(QStringLiteral("select ID from orxR.ver"));
    if (known.type() != QAny::List)
        throw Failure(QStringLiteral("orxR.ver"));
    QSet<QString> knownIds;
    for (int i = 0; i < known.size(); ++i)
        knownIds.insert(known.value(i).value(QStringLiteral("ID")).toString());
    const QAny versions = sourceRows(QStringLiteral("select * from orxR.ver"));
    for (int i = 0; i < versions.size(); ++i) {
        const QAny row = versions.value(i);
        if (!knownIds.contains(row.value(QStringLiteral("ID")).toString())
            && !localDb()->insert(QStringLiteral("orxR.ver"), row))
            throw Failure(QStringLiteral("orxR.ver"));
    }
    finishProgressBar();
}

// The station or global schema replaced by the server's tables; the station's event log stays
// empty.
void DialogBackup::prepareSchema(const QString &schema)
{
    const bool station = schema == QLatin1String("orxL");
    replaceSchema(schema, station ? tr("Lokalna Baza") : tr("ORXnet Baza"),
                  schema + QLatin1Char('.'),
                  [](const QString &sql) { return localDb()->exec(sql); },
                  [this, &schema, station](const QString &name) {
                      if (station && name.toUpper() == QLatin1String("LOGS"))
                          return;
                      const QString table = schema + QLatin1Char('.') + name;
                      const QAny rows = sourceRows(
                          QStringLiteral("select * from %1.%2").arg(schema, sqlIdentifier(name)));
                      localExec(QStringLiteral("delete from %1.%2").arg(schema, sqlIdentifier(name)));
                      insertRows(rows, table,
                                 [&table](const QAny &row) { return localDb()->insert(table, row); });
                      stepProgressBar();
                      processEvents();
                  });
}

// The field edition numbers its reports from a block claimed on the server, so that they
// never meet the server's own numbers.
void DialogBackup::claimFieldReportNumbers()
{
    int size = programSetting(QStringLiteral("TEREN/REPNOBLOCK"), DefaultReportBlock).toInt();
    if (size < 1)
        size = DefaultReportBlock;
    const qint64 last = claimReportBlock(*dbAccess(), size);
    if (last < 0)
        throw Failure(QStringLiteral("CURZAP"));
    localExec(QStringLiteral("delete from orxL.REPNOCLAIM"));
    localExec(QStringLiteral("insert or replace into orxL.config (KEY,VALUE) values ('CURZAP',?)"),
              { QString::number(last - size + 1) });
    localExec(QStringLiteral("insert or replace into orxL.config (KEY,VALUE) values ('CURZAPEND',?)"),
              { QString::number(last) });
}

// ---- Slots, settings ------------------------------------------------------------------------

void DialogBackup::on_pushButtonDoBck_clicked()
{
    ui->pushButtonDoBck->setEnabled(false);
    stopBck = false;
    if (fieldMode)
        terenDbBck(workDir);
    else
        openDb(workDir);
    ui->pushButtonDoBck->setEnabled(true);
}

void DialogBackup::on_toolButtonStopBck_clicked()
{
    stopBck = true;
}

void DialogBackup::on_toolButtonBrowse_clicked()
{
    QFileDialog chooser(this, tr("Direktorij za kopijo"), saveDir);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!Prompt::exec(chooser) || chooser.selectedFiles().value(0).isEmpty())
        return;
    saveDir = chooser.selectedFiles().value(0);
    ui->lineEditSaveDir->setText(saveDir);
    writeSettings();
}

// Neither Escape nor the window's close button ends a run.
void DialogBackup::reject()
{
    if (!ui->groupBoxPBar->isVisible())
        QDialog::reject();
}

void DialogBackup::closeEvent(QCloseEvent *event)
{
    if (ui->groupBoxPBar->isVisible())
        event->ignore();
    else
        event->accept();
}

// The backup's settings as the dialog has them: the save folder and, once a backup was made,
// its date.
QVariantMap DialogBackup::shownSettings() const
{
    QVariantMap shown { { QLatin1String(SaveDirKey), saveDir } };
    if (ui->dateEditLastBck->date() > NoBackupDate)
        shown.insert(QLatin1String(LastBckKey), ui->dateEditLastBck->date().toString(Qt::TextDate));
    return shown;
}

// The field preparation keeps its folder, whatever the file names.
void DialogBackup::readSettings()
{
    m_settings.read({ QLatin1String(SaveDirKey), QLatin1String(LastBckKey) });
    if (!fieldMode) {
        saveDir = m_settings.value(QLatin1String(SaveDirKey), workDir).toString();
        const QDate last = QDate::fromString(m_settings.value(QLatin1String(LastBckKey)).toString(),
                                             Qt::TextDate);
        if (last.isValid())
            ui->dateEditLastBck->setDate(last);
    }
    ui->lineEditSaveDir->setText(saveDir);
    m_settings.setShown(shownSettings());
}

// Only what changed here is written, each over its value read; what another copy of the program
// wrote meanwhile stays, and is shown.
void DialogBackup::writeSettings()
{
    if (m_settings.write(shownSettings()).changedElsewhere)
        readSettings();
}
