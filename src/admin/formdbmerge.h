#pragma once

#include "qany.h"

#include <QHash>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidgetItem;
class QSqlQuery;

namespace Ui {
class FormDbMerge;
}

// The global administrator's database utility: the tables of one schema of the main database
// (orxG, orxL or orxR) beside those of any SQLite file opened as "tempa"; browsing, import from
// the file, export to it, comparison, and the batch conversion of stored register XML into the
// records' DOC. Every main-side statement names the chosen schema; one operation runs at a time.
class FormDbMerge : public QWidget
{
    Q_OBJECT

public:
    // The parent is the host window whose geometry the utility keeps.
    explicit FormDbMerge(QWidget *parent);
    ~FormDbMerge() override;

    // Runs the utility modally in a window of its own, "DB util", with the answer line below
    // it, within the room above the banner; returns when the window is closed.
    static void runInWindow(QWidget *parent);

    QString mainDbPrefix() const;
    QAny query(const QString &sql);
    bool exec(const QString &sql);
    QString selectSql(const QString &prefix) const;
    static bool tableExists(QAny master, const QString &table);
    static QString tableSql(QAny master, const QString &table);
    // The CREATE TABLE statement of a sqlite_master row rewritten for the quoted table in the
    // schema of prefix; empty unless the text is one CREATE TABLE statement of exactly that table.
    static QString createStatement(const QString &sql, const QString &table, const QString &prefix);
    void listTables(bool main);
    void startProgressBar(int steps);
    void stepProgressBar();
    void endProgressBar();
    // Converts a batch of orxR.testres rows (ID, DOC, XMLF) in place: the register data read from
    // XMLF goes into DOC as the section XMLPOD, the owner's data leaves DOC, and XMLF is emptied
    // unless it could not be read.
    static QAny convertRows(QAny rows);

protected:
    // While an operation runs, the host window neither closes nor takes Escape.
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void on_pushButtonOpen_clicked();
    void on_pushButtonOpenLocal_clicked();
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_listWidgetMain_itemClicked(QListWidgetItem *item);
    void on_toolButtonRefresh_clicked();
    void on_toolButtonAll_clicked();
    void on_toolButtonNone_clicked();
    void on_toolButtonGetId_clicked();
    void on_toolButtonStop_clicked();
    void on_pushButtonImport_clicked();
    void on_pushButtonExport_clicked();
    void on_pushButtonCompare_clicked();
    void on_pushButtonVeh2Orx3_clicked();
    void onEndProgressBar();

private:
    class Operation;

    QList<QWidget *> operationWidgets() const;
    void readMainMaster();
    // A read of the main schema; Null, with the banner saying what was not done, when it failed.
    QAny mainRead(const QString &sql, const QString &notDone);
    QMessageBox::StandardButton ask(const QString &text, const QString &informativeText);
    void tell(const QString &text, const QString &informativeText);
    void readSettings();
    void writeSettings();
    void fitGrid();
    void fitTable();
    void setAllChecked(bool checked);
    QStringList checkedColumns() const;
    // The administrator's where (main side only), order, limit and offset fields, as typed.
    QString browseSuffix(bool withWhere) const;
    // The limit and offset fields hold whole numbers, 0 or more, or nothing; a field that does
    // not is marked and the banner says why.
    bool pagingAccepted();
    // The refusal of the utility's last statement stands until the next statement is judged: an
    // allowed one takes it back from the banner and the answer line, a refused one says why.
    void answerRefusal(const QString &refusal, int type);
    QString whereSuffix() const;
    QString mainTable(const QString &name) const;
    bool createMissingTable(QAny master, const QString &table, const QString &prefix, bool main);
    enum class ClearChoice { Stop, Keep, Clear };
    QString targetTable(bool main) const;
    // The target as the messages name it, unquoted.
    QString targetName(bool main) const;
    ClearChoice askClearTarget(bool main);
    bool clearTarget(bool main);
    bool beginTransaction(bool main);
    int endTransaction(bool main, int stored, const QString &failure);
    bool commitFile();
    // The run's outcome; for an outcome not known (-1), what the target holds now.
    void tellStored(bool main, int stored, const QString &storedText);
    // Empty when the columns could not be read.
    QStringList mainColumns(const QString &table) const;
    // Stores a row of the source table into the chosen table of the main schema (main) or of the
    // file, whose columns are given; false, with why on refusal, when it was not stored.
    bool storeRow(bool main, const QString &source, const QStringList &columns, const QAny &record,
                  QHash<QString, QString> *judged, QString *refusal);
    // False, with the reason on the banner, for a statement on the main database that no
    // administrator's tool runs (a password or login of a config table).
    bool mayWriteMain(const QString &sql);
    // The same for any statement of the utility there, a read with the typed filter and order
    // too: its secrets show only masked, and no row is chosen or sorted by one.
    bool mayRunOnMain(const QString &sql);
    // The same for a statement on the other file: a read with the typed filter or order, a write.
    bool mayRunOnFile(const QString &sql);
    std::optional<qint64> typedId(QLineEdit *field);
    int convertBatches(qint64 start, qint64 maximum, int *stored);
    static bool storeConverted(const QAny &row);

    Ui::FormDbMerge *ui;
    QSqlDatabase extDb;
    QString extFileName;
    QString extTableName;
    QString tableName;
    QAny extMaster;
    QAny extTableInfo;
    QAny mainMaster;
    QAny mainTableInfo;
    bool stopRequested;
    QWidget *hostWindow;
    bool m_granted;
    bool m_busy = false;
    // The refusal told last; empty when none stands.
    QString m_refusal;
};
