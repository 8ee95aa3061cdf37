#pragma once

#include "qany.h"
#include "settingsfile.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QCloseEvent;
struct sqlite3;
struct sqlite3_stmt;

namespace Ui {
class DialogBackup;
}

// Backup mode: the station's three schemas into "backup/ORXnetRES.s3db", "ORXnetLOC.s3db" and
// "ORXnet.s3db", then copied to the save folder. Field mode: the field edition's local files
// filled from the server. Every file stays whole: the results file grows in transactions, the
// other two are built under a temporary name and renamed over the old ones after their commit,
// and the field files change in one transaction.
class DialogBackup : public QDialog
{
    Q_OBJECT

public:
    DialogBackup(QWidget *parent, bool fieldMode);
    ~DialogBackup() override;

    void startProgressBar(int maximum);
    void stepProgressBar();
    void setProgressText(const QString &text);
    void finishProgressBar();
    bool isStopped();

    QAny queryBackupDb(const QString &sql);
    bool execBackupDb(const QString &sql);
    bool insert(const QString &table, QAny row);

    // Copies the three files into the save folder; false, with a banner line, when one of them
    // is not there afterwards.
    bool copyFiles();
    // The backup into the folder; false when it failed or was stopped (the banner says which).
    bool openDb(const QString &dir);
    // The field files from the server; false when nothing was changed.
    bool terenDbBck(const QString &dir);

    QString saveFolder() const { return saveDir; }

public slots:
    void on_pushButtonDoBck_clicked();
    void on_toolButtonStopBck_clicked();
    void on_toolButtonBrowse_clicked();
    void onEndProgressBar();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct BackupFile;
    class Failure;

    bool backupFile(const QString &dir, const BackupFile &file);
    void copySchema(const BackupFile &file);
    void copyResults();
    void copyTestres();
    void copyLongTable(const QString &schema, const QString &table);
    void copyPages(const QString &source, const QString &table, qint64 last, int pageSize,
                   int pagesPerCommit);
    void copyTable(const QString &schema, const QString &table);
    void openBackupConnection(const QString &connection, const QString &path);
    QAny sourceRows(const QString &sql, const QVariantList &values = {});
    QAny sourceCatalogue(const QString &schema);
    void makeTables(const QAny &catalogue, const QString &prefix, bool replace,
                    const std::function<bool(const QString &)> &run);
    void replaceSchema(const QString &schema, const QString &label, const QString &prefix,
                       const std::function<bool(const QString &)> &run,
                       const std::function<void(const QString &)> &fill);
    void insertRows(const QAny &rows, const QString &table,
                    const std::function<bool(const QAny &)> &insertRow);

    void prepareResults();
    void prepareSchema(const QString &schema);
    void claimFieldReportNumbers();
    bool localExec(const QString &sql, const QVariantList &values = {});

    QVariantMap shownSettings() const;
    void readSettings();
    void writeSettings();

    Ui::DialogBackup *ui;
    QSqlDatabase backupDb;
    // The prepared inserts of each table of the backup file, for rows with these keys. They run
    // on SQLite's own interface: binding each cell through QSqlQuery cost more than the insert.
    using Statement = std::shared_ptr<sqlite3_stmt>;
    struct InsertPlan
    {
        QString table;
        QStringList keys;
        QStringList columns;
        QStringList names; // the columns as quoted identifiers
        Statement single;
        Statement batch; // of BatchRows rows, prepared when first used
    };
    InsertPlan &planFor(const QString &table, const QAny &row);
    Statement prepareInsert(const InsertPlan &plan, int rows);
    // The texts of the cells bound, alive until the statement has run.
    using BoundTexts = std::vector<QByteArray>;
    static bool bindRow(sqlite3_stmt *statement, const InsertPlan &plan, const QAny &row,
                        int first, BoundTexts &texts);
    static bool runInsert(sqlite3_stmt *statement, const char *caller);
    static bool insertRow(const InsertPlan &plan, const QAny &row);
    static bool insertBatch(const InsertPlan &plan, const QAny &rows, int first);
    static int insertFrom(const InsertPlan &plan, const QAny &rows, int first);
    static bool commitAndBegin(sqlite3 *db);
    void writePage(const QString &table, const QAny &rows, bool commitFirst,
                   const std::function<void()> &meanwhile);
    QHash<QString, InsertPlan> m_inserts;
    QString workDir;
    QString saveDir;
    // The backup's settings file ORX3BCK.INI, ORX3TEREN.INI for the field preparation, as read
    // or last stored.
    ReadSettings m_settings;
    bool stopBck = false;
    const bool fieldMode;
    // Phases started so far; a hide scheduled by an earlier phase's finish does not apply.
    int m_phase = 0;
    int m_hidePhase = -1;
};
