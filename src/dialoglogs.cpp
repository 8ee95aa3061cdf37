/*
 * Lists log rows in one table widget that serves two database tables, with a flag telling which
 * one is read. A refresh joins the conditions on text and type with those of the period, runs the
 * query, fills the widget and colours cells of the type column by the words listed for that log.
 * Switching logs goes through one method that ends in such a refresh. The window's layout is
 * restored on construction and saved on destruction.
 */
#include "dialoglogs.h"
#include "ui_dialoglogs.h"

#include "db.h"
#include "globals.h"
#include "logging.h"
#include "print/dialogtblexport.h"
#include "util.h"
#include "video/dialogvidpass.h"
#include "vozutil/formdateperiod.h"
#include "widgets/prompt.h"
#include "widgets/tablefit.h"
#include "writeoutcome.h"

#include <QColor>
#include <QDateTime>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

const char logsSettingsGroup[] = "LOGS";
const char logsEventLogStyle[] = "QTableWidget { background-color: rgb(170, 255, 0); }";
const char logsPictureLogStyle[] = "QTableWidget { background-color: rgb(0, 170, 255); }";
// Counts from 0 in the key list that refTable shows: ID is 0, LTIME 1, LTYPE 2. Reordering those
// keys means changing this number too, or the colouring looks at the wrong column.
constexpr int logsTypeColumn = 2;

struct LogWordColour
{
    const char *word;
    QColor colour;
};

const LogWordColour logsEventLogColours[]
    = { { "SYSTEM", QColor(0x00, 0xff, 0x00) }, { "ERROR", QColor(0xff, 0x00, 0x00) } };
const LogWordColour logsPictureLogColours[] = { { "LOGS", QColor(0xc0, 0xc0, 0xc0) },
                                                 { "PICT", QColor(0x00, 0xff, 0x00) },
                                                 { "PASS", QColor(0xff, 0x00, 0x00) } };

} // namespace

DialogLogs::DialogLogs(QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogLogs), period(nullptr), showVidLogs(false)
{
    // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
    // static library; it comes before setupUi so that the form can find them.
    Q_INIT_RESOURCE(logs);
    ui->setupUi(this);
    ui->toolButtonVid->setVisible(currentUser().hasConfigRights());
    period = new FormDatePeriod(this);
    ui->horizontalLayout_2->addWidget(period);
    // A long description wraps within the window rather than run past it; the rows stay as
    // low as their lines, and whole.
    keepRowsLow(ui->tableWidget);
    fitWidthAndWrap(ui->tableWidget);
    keepRowsWhole(ui->tableWidget);
    restoreSettings();
    fillTypeCombo();
    // The first query waits 100 ms, so the constructor returns without it; with this as the
    // context, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(100, this, &DialogLogs::refTable);
}

DialogLogs::~DialogLogs()
{
    // Has to come before the delete, because it reads the state of the splitters that ui points
    // to.
    saveSettings();
    delete ui;
}

void DialogLogs::fillTypeCombo()
{
    // The word array carries no length: a null pointer ends it.
    for (int i = 0; LogTypeWords[i]; ++i)
        ui->comboBoxType->addItem(QString::fromLatin1(LogTypeWords[i]));
    ui->comboBoxType->setCurrentText(QString());
}

// The first condition opens with "where" and a second one with "and". Text "abc" with type "ERROR"
// gives " where LTEXT LIKE ? and LTYPE LIKE ?" and the values "%abc%" and "%ERROR%"; a type alone
// keeps "where". The values must stand in the order of the question marks.
DialogLogs::Filter DialogLogs::logsFilter() const
{
    Filter filter;
    QString joining = QStringLiteral("where");
    const QString text = ui->lineEditText->text();
    if (!text.isEmpty()) {
        filter.where += QStringLiteral(" %1 LTEXT LIKE ?").arg(joining);
        filter.values << QStringLiteral("%%1%").arg(text);
        joining = QStringLiteral("and");
    }
    const QString type = ui->comboBoxType->currentText();
    if (!type.isEmpty()) {
        filter.where += QStringLiteral(" %1 LTYPE LIKE ?").arg(joining);
        filter.values << QStringLiteral("%%1%").arg(type);
    }
    return filter;
}

void DialogLogs::refTable()
{
    const Filter filter = logsFilter();
    const QString sql = (showVidLogs ? QStringLiteral("select * from orxL.vidlogs ")
                                     : QStringLiteral("select * from orxL.logs "))
        + period->getLogWhere(filter.where) + QStringLiteral(" order by id desc limit 200");
    qCDebug(lcDb) << "RefLogs: " << sql;
    const QAny rows = dbAccess()->answeredQuery(sql, filter.values);
    // Anything but a list means the read failed, and returning here leaves the rows of the last
    // good refresh in place. An empty list is a real answer and empties the table below.
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(tr("dnevnik ni osvežen.")), LogError);
        return;
    }
    if (rows.size() == 0) {
        clearTable(ui->tableWidget);
        ui->tableWidget->setRowCount(0);
        ui->tableWidget->setColumnCount(0);
        return;
    }
    qanyToTableKeys(rows, ui->tableWidget,
                    { QStringLiteral("ID"), QStringLiteral("LTIME"), QStringLiteral("LTYPE"),
                      QStringLiteral("LTEXT") },
                    { tr("ID"), tr("ČAS"), tr("TIP dogodka"), tr("Opis") });
    fitWidthAndWrap(ui->tableWidget);
    const auto colour = [this](const LogWordColour &entry) {
        colorCellsMatching(ui->tableWidget, logsTypeColumn, QString::fromLatin1(entry.word),
                           entry.colour);
    };
    if (showVidLogs)
        std::for_each(std::begin(logsPictureLogColours), std::end(logsPictureLogColours), colour);
    else
        std::for_each(std::begin(logsEventLogColours), std::end(logsEventLogColours), colour);
}

void DialogLogs::on_toolButtonRef_clicked()
{
    refTable();
}

void DialogLogs::on_toolButtonDEL_clicked()
{
    ui->lineEditText->clear();
    ui->comboBoxType->setCurrentText(QString());
    refTable();
}

void DialogLogs::on_toolButtonExp_clicked()
{
    DialogTblExport dialog(this, ui->tableWidget, tr("Tabela Logov"), period->getDescription(true));
    Prompt::run(dialog);
}

// Works as a switch: going back to the event log asks nothing, while going to the picture log
// takes the password dialog first. A log entry is made before that dialog opens, so it does not
// depend on how the dialog ends.
void DialogLogs::on_toolButtonVid_clicked()
{
    if (showVidLogs) {
        addLogVid(tr("Konec pregleda logov slik vozil."), LogLogs);
        showLog(false, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        return;
    }
    qCDebug(lcUi) << Q_FUNC_INFO << "IN";
    addLogVid(tr("Vnos gesla za loge slik vozil"), LogPass);
    qCDebug(lcUi) << Q_FUNC_INFO << "1";
    int result = QDialog::Rejected;
    QString reason;
    {
        DialogVidPass password(this);
        qCDebug(lcUi) << Q_FUNC_INFO << "2";
        result = Prompt::run(password);
        // Copied out before the block ends and destroys the password dialog; the log entry below
        // needs it.
        reason = password.reason();
    }
    qCDebug(lcUi) << Q_FUNC_INFO << "3";
    // A wrong password is logged by the dialog itself.
    if (result != QDialog::Accepted)
        return;
    addLogVid(tr("Pregled logov slik vozil: %1").arg(reason), LogLogs);
    showLog(true, QDateTime(QDate(2020, 1, 6), QTime(0, 0)));
}

// The flag and the earliest date must be set before refTable runs, since it picks the database
// table by the flag and takes its condition from the period.
void DialogLogs::showLog(bool vidLogs, const QDateTime &earliest)
{
    showVidLogs = vidLogs;
    ui->tableWidget->setStyleSheet(
        QLatin1String(vidLogs ? logsPictureLogStyle : logsEventLogStyle));
    keepRowsLow(ui->tableWidget);
    period->setMinDateTime(earliest);
    refTable();
}

void DialogLogs::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(logsSettingsGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(QStringLiteral("splitterSizes2"), ui->splitter_2->saveState());
    settings.endGroup();
}

void DialogLogs::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(logsSettingsGroup));
    // With nothing saved yet the default is the present geometry, so the window stays as it was
    // set up; the splitters then get an empty array, which restoreState refuses without moving
    // them.
    restoreGeometry(settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    ui->splitter->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());
    ui->splitter_2->restoreState(settings.value(QStringLiteral("splitterSizes2")).toByteArray());
    settings.endGroup();
}
