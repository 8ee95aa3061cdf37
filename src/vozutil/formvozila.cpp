#include "formvozila.h"
#include "ui_formvozila.h"

#include "dates.h"
#include "dialogexttablefields.h"
#include "dialoglogin.h"
#include "dialogtablefields.h"
#include "eval/prepackdata.h"
#include "formdateperiod.h"
#include "formsysmsg.h"
#include "formvehfilter.h"
#include "formvozilavid.h"
#include "globals.h"
#include "laneslotwrite.h"
#include "newestrecords.h"
#include "print/dialogprintprinter.h"
#include "print/dialogtblexport.h"
#include "record/remarkrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"
#include "video/dialogvidpass.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"
#include "writeoutcome.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

namespace {

bool vozilaShownBefore = false;

const int TreeItems = 20;
const int RowIdRole = Qt::UserRole;

const char *const ColumnKeys[]
    = { "ID",     "REGNO",   "REPNO",      "TDATE",   "STIME",     "ETIME",  "STATUS",
        "GC",     "VIN",     "MODEL",      "MAKE",    "CATTEGORY", "PYEAR",  "COMB",
        "COLOR",  "INSP",    "SBREFF",     "HBREFF",  "WEIGHT",    "MDIFF1", "MDIFF2",
        "MDIFF3", "MDIFF4",  "MDIFFHBR",   "BRKSTAT", "CO",        "LAMBDA", "OPAC",
        "TEMP",   "EXHSTAT", "LIGHTSSTAT", "VISSTAT", "REMARK" };
const char *const SuperAdminKeys[] = { "VIS", "DOC", "BRK", "EXH", "LIGHTS", "SPEED", "XMLF" };

struct StatusLook
{
    const char *value;
    const char *text;
    const char *colour;
};
// In the order the cells are rewritten.
const StatusLook StatusLooks[] = { { "1", "V pregledu", "#00BFFF" },
                                   { "2", "Brezhibno", "#00ff00" },
                                   { "4", "Zavrnjeno", "#ff0000" },
                                   { "3", "Pomanjkljivosti", "#ff6000" },
                                   { "5", "Kritične napake", "#8f0000" } };
const char *const StageColumns[] = { "BRKSTAT", "EXHSTAT", "LIGHTSSTAT", "VISSTAT" };

bool isAdminNow()
{
    return loginDialog() && loginDialog()->isAdmin();
}

bool isSuperAdminNow()
{
    return loginDialog() && loginDialog()->isSuperAdmin();
}

} // namespace

FormVozila::FormVozila(QWidget *parent)
    : RecordPage(parent),
      ui(new Ui::FormVozila),
      columnChoice(nullptr),
      detailView(nullptr),
      finished(true),
      history(false)
{
    Q_INIT_RESOURCE(records);
    ui->setupUi(this);
    QFont tabFont = font();
    tabFont.setPointSize(14);
    setUpFrame(ui->tableWidget, ui->tabWidget, ui->verticalLayoutPeriodFilter,
               ui->verticalLayoutVehFilter);
    ui->pushButtonInTest->setEnabled(false);
    ui->toolButtonPrint->setEnabled(false);
    // The most rows shown, of up to ten million.
    reserveTextWidth(ui->labelCount, QStringLiteral("000 od 0000000"));

    const QStringList keys = columnKeys();
    columnChoice = new DialogTableFields(nullptr);
    columnChoice->setFields(tr("Vozila"), keys, columnLabels(keys));

    ui->horizontalLayoutFields->insertWidget(0, columnChoice);
    ui->treeWidget->setHeaderLabel(tr("Potek dogodkov"));

    restoreSettings();
    ui->tabWidget->setTabIcon(ui->tabWidget->indexOf(ui->tab_3),
                              QIcon(QStringLiteral(":/vutil/res/Table.ico")));
    ui->tabWidget->setIconSize(QSize(48, 48));
    ui->tabWidget->setFont(tabFont);
    ui->tabWidget->setCurrentWidget(ui->tabPeriod);
    history = isSuperAdminNow();
    if (!history)
        ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tab));
    if (isAdminNow()) {
        auto *line = new QFrame(ui->tab_3);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        ui->horizontalLayoutFields->insertWidget(1, line);
        detailView = new DialogExtTableFields(nullptr);
        ui->horizontalLayoutFields->insertWidget(2, detailView);
    }
    ui->splitter->setCollapsible(0, false);
    ui->splitter->setCollapsible(1, false);
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    fitTabsToShownPage(ui->tabWidget);
    keepRowsWhole(ui->tableWidget);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &FormVozila::fitFilterPanel);
    setRights();
    onFiltChg();
}

void FormVozila::fitFilterPanel()
{
    const QList<int> sizes = ui->splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // A tab widget's size hint is its highest page's; its least size is the page's shown.
    const int panel = ui->layoutWidget->minimumSizeHint().height();
    if (total > panel)
        ui->splitter->setSizes({ total - panel, panel });
}

FormVozila::~FormVozila()
{
    saveSettings();
    delete columnChoice;
    delete ui;
}

// Opened by its button or key, the page's first press is its refresh.
void FormVozila::showEvent(QShowEvent *event)
{
    RecordPage::showEvent(event);
    if (!event->spontaneous())
        ui->pushButtonRef->setFocus();
}

QStringList FormVozila::columnKeys() const
{
    QStringList keys;
    for (const char *key : ColumnKeys)
        keys << QLatin1String(key);
    if (isSuperAdminNow())
        for (const char *key : SuperAdminKeys)
            keys << QLatin1String(key);
    return keys;
}

QString FormVozila::table() const
{
    return finished ? QStringLiteral("orxR.testres") : QStringLiteral("orxR.tmpres");
}

void FormVozila::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVOZILA"));
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

void FormVozila::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVOZILA"));
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    if (settings.contains(QStringLiteral("splitterSizes")))
        ui->splitter->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());
}

void FormVozila::showForm()
{
    if (!vozilaShownBefore) {
        QTimer::singleShot(30, this, &FormVozila::onShowVozila);
        vozilaShownBefore = true;
        periodFilter->followHostWidth(width());
        onFiltChg();
        QFont bigger = font();
        bigger.setPointSize(14);
        for (QWidget *widget : { static_cast<QWidget *>(this), static_cast<QWidget *>(periodFilter),
                                 static_cast<QWidget *>(vehFilter) })
            widget->setFont(bigger);
    }
    setRights();
    // Rows stored or removed while the page was away are shown at once.
    if (shownTableChanged())
        on_pushButtonRef_clicked();
    show();
    // Laid out once shown.
    QTimer::singleShot(0, this, &FormVozila::fitFilterPanel);
}

void FormVozila::setRights()
{
    ui->toolButtonVid->setVisible(loginDialog() && loginDialog()->hasConfigRights());
}

void FormVozila::addToHistory(const QAny &value, const QString &title)
{
    if (history)
        addQAnyToTree(value, ui->treeWidget, title, TreeItems);
}

void FormVozila::onShowVozila()
{
    vehFilter->fillLists();
}

int FormVozila::rowLimit()
{
    return isAdminNow() ? 300 : 100;
}

void FormVozila::showCount(QLabel *label, int shown, const QString &table, const QString &where)
{
    const QAny count
        = dbAccess()->answeredQuery(QStringLiteral("select %1 from %2 %3 ")
                                        .arg(QStringLiteral("count(id) as CNT"), table, where));
    if (count.type() != QAny::List || count.size() != 1) {
        label->setText(QStringLiteral("-"));
        showOnBanner(readFailedText(tr("število vozil ni prikazano.")), LogError);
        return;
    }
    label->setText(QStringLiteral("%1 od %2")
                       .arg(shown)
                       .arg(count.value(0).value(QStringLiteral("CNT")).toString()));
}

void FormVozila::sayListUnread()
{
    showOnBanner(readFailedText(tr("seznam vozil ni osvežen.")), LogError);
}

bool FormVozila::recordWasRead(const QAny &veh)
{
    if (veh.size() > 0)
        return true;
    showOnBanner(QString::fromUtf8("Vozila ni bilo mogoče prebrati s strežnika!"), LogError);
    return false;
}

void FormVozila::sayRowsRead(int rows, FormDatePeriod *period, const FormVehFilter *vehicles,
                             QString *said)
{
    withdrawFromBanner(*said);
    said->clear();
    if (rows > 0)
        return;
    *said = vehicles->noMatchHint();
    if (said->isEmpty()) {
        *said = tr("Ni pregledov");
        if (period->isFilterOn() && period->isDateOn())
            *said += QLatin1Char(' ') + period->getDescription(true).trimmed().toLower();
        if (vehicles->isFilterOn())
            *said += tr(", ki ustrezajo filtru vozil");
        *said += QLatin1Char('.');
    }
    showOnBanner(*said, LogAppMsg);
}

void FormVozila::on_pushButtonRef_clicked()
{
    emit pAct();
    if (!periodFilter->datesAccepted())
        return;
    const QString where = filterWhere();
    noteShownTable(table());
    // ID is always read, shown or not: it names the record behind each row.
    QStringList selected = columnChoice->checkedFields();
    if (!selected.contains(QStringLiteral("ID")))
        selected.prepend(QStringLiteral("ID"));
    const QAny rows
        = readNewestRecords([](const QString &sql) { return dbAccess()->answeredQuery(sql); },
                            selected.join(QLatin1Char(',')), table(), where, rowLimit());
    if (rows.type() != QAny::List) {
        sayListUnread();
        return;
    }
    if (detailView)
        detailView->clear();
    addToHistory(rows, QStringLiteral("test"));
    qanyToTableKeys(rows, ui->tableWidget, columnChoice->checkedFields(),
                    columnChoice->checkedLabels());
    keepRowIds(rows);
    sayRowsRead(ui->tableWidget->rowCount(), periodFilter, vehFilter, &noRowsSaid);
    showStatusTexts(ui->tableWidget);
    for (const char *column : StageColumns)
        showCodeWords(ui->tableWidget, QLatin1String(column), CodeList::StageStatus);
    showRemarkLines();
    ui->tableWidget->resizeColumnsToContents();

    if (ui->groupBoxCount->isChecked())
        showCount(ui->labelCount, ui->tableWidget->rowCount(), table(), where);
    ui->pushButtonInTest->setEnabled(false);
    ui->toolButtonPrint->setEnabled(false);
}

// The remarks are stored as the text of their section; the list shows their lines.
void FormVozila::showRemarkLines()
{
    QTableWidget *table = ui->tableWidget;
    for (int col = 0; col < table->columnCount(); ++col) {
        if (headerKey(table, col) != QLatin1String(RemarkRecord::Section))
            continue;
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem *item = table->item(row, col);
            if (!item)
                continue;
            QAny remarks(QAny::Hash);
            remarks.insert(QLatin1String(RemarkRecord::Section),
                           iniTextToQAny(storedCellText(item)));
            QStringList lines = remarkLines(remarks, RemarkRecord::Remark)
                + remarkLines(remarks, RemarkRecord::TechnicalChange);
            lines.removeAll(QString());
            showInPlaceOfStored(item, lines.join(QStringLiteral("; ")));
        }
    }
}

void FormVozila::keepRowIds(const QAny &rows)
{
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        QTableWidgetItem *item = ui->tableWidget->item(row, 0);
        if (!item)
            continue;
        const qlonglong id = rows.value(row).value(QStringLiteral("ID")).toLongLong();
        item->setData(RowIdRole, id);
    }
}

int FormVozila::rowId(int row) const
{
    const QTableWidgetItem *item = ui->tableWidget->item(row, 0);
    return item ? item->data(RowIdRole).toInt() : 0;
}

QAny FormVozila::readStoredRecord(const QString &table, int id)
{
    const QAny rows = unpackVehicleRows(dbAccess()->answeredQuery(
        QStringLiteral("select * from %1 where id=?").arg(table), { id }));
    if (rows.type() != QAny::List || rows.size() == 0)
        return QAny(QAny::Hash);
    QAny veh = rows.value(0);
    oVeh2nVeh(veh);
    return veh;
}

void FormVozila::showStatusTexts(QTableWidget *tableWidget)
{
    for (const StatusLook &look : StatusLooks)
        colorRowsByHeader(tableWidget, QStringLiteral("STATUS"), QLatin1String(look.value),
                          QString::fromUtf8(look.text), QColor(QLatin1String(look.colour)));
}

QAny FormVozila::ShowResVeh(int id)
{
    QAny veh = readStoredRecord(table(), id);
    if (veh.size() == 0)
        return veh;
    addToHistory(veh, QStringLiteral("ShowResVeh - %1").arg(veh.value("REGNO").toString()));
    return veh;
}

QAny FormVozila::currentRecord()
{
    return ShowResVeh(rowId(ui->tableWidget->currentRow())).clone();
}

void FormVozila::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    emit pAct();
    QAny veh = ShowResVeh(rowId(row)).clone();
    if (!recordWasRead(veh)) {
        // Nothing of the record shown before is offered for the row clicked.
        ui->pushButtonInTest->setEnabled(false);
        ui->toolButtonPrint->setEnabled(false);
        if (detailView)
            detailView->clear();
        return;
    }
    if (detailView)
        detailView->setVehicle(veh, finished);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers == Qt::ControlModifier) {
        putVehInTest(veh);
    } else if (modifiers == Qt::ShiftModifier) {
        PrepackData().prepack(veh);
        emit showVehDataPrn(veh);
    } else {
        emit showVehData(veh);
        ui->pushButtonInTest->setEnabled(true);
        ui->toolButtonPrint->setEnabled(true);
    }
}

void FormVozila::on_groupBoxCount_toggled(bool arg1)
{
    emit pAct();
    if (!arg1)
        ui->labelCount->setText(QStringLiteral("-"));
}

void FormVozila::on_toolButtonExp_clicked()
{
    emit pActBlock(true);
    const QString title = QStringLiteral("Pregledana vozila - ") + ui->labelCount->text();
    DialogTblExport dialog(this, ui->tableWidget, title, filterDescription());
    Prompt::run(dialog);
    emit pActBlock(false);
}

void FormVozila::on_toolButtonVozTip_clicked()
{
    finished = !finished;
    if (finished) {
        ui->toolButtonVozTip->setIcon(QIcon(QStringLiteral(":/vutil/res/GreenCar.ico")));
        ui->labelTip->setText(QStringLiteral("Pregledana Vozila"));
        ui->tableWidget->setStyleSheet(QStringLiteral("background-color: rgb(215, 215, 255);"));
    } else {
        ui->toolButtonVozTip->setIcon(QIcon(QStringLiteral(":/vutil/res/BlueCar.ico")));
        ui->labelTip->setText(QString::fromUtf8("Začasno shranjena Vozila"));
        ui->tableWidget->setStyleSheet(QStringLiteral("background-color: rgb(147, 220, 220);"));
    }
    on_pushButtonRef_clicked();
    emit pAct();
}

void FormVozila::on_pushButtonInTest_clicked()
{
    emit pAct();
    if (ui->tableWidget->currentRow() < 0)
        return;
    const QAny veh = currentRecord();
    if (!recordWasRead(veh))
        return;
    if (putVehInTest(veh))
        ui->pushButtonInTest->setEnabled(false);
    addToHistory(veh, QStringLiteral("putVehInTest(veh) - %1").arg(veh.value("REGNO").toString()));
}

void FormVozila::on_toolButtonVid_clicked()
{
    addLogVid(QStringLiteral("Vnos gesla za slike vozil"), LogPass);
    QString reason;
    {
        DialogVidPass password(this);
        // A wrong password is logged by the dialog itself.
        if (Prompt::run(password) != QDialog::Accepted)
            return;
        reason = password.reason();
    }
    addLogVid(QStringLiteral("Pregled slik vozil: ") + reason, LogPict);
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Pregled slik shranjenih vozil"));
    auto *layout = new QHBoxLayout(&dialog);
    auto *browser = new FormVozilaVid(&dialog, reason);
    layout->addWidget(browser);
    connect(browser, &FormVozilaVid::pAct, this, &FormVozila::onPAct);
    connect(browser, &FormVozilaVid::pActBlock, this, &FormVozila::onPActBlock);
    browser->show();
    dialog.setModal(true);
    Prompt::run(dialog);
    delete browser;
    addLogVid(QStringLiteral("Konec pregleda slik vozil"), LogPict);
}

void FormVozila::onPAct()
{
    emit pAct();
}

void FormVozila::onPActBlock(bool b)
{
    emit pActBlock(b);
}

void FormVozila::on_toolButtonPrint_clicked()
{
    emit pAct();
    if (ui->tableWidget->currentRow() < 0)
        return;
    const int failedBefore = dbAccess()->failedQueries();
    const QAny veh = currentRecord();
    // What could not be read is not printed: an empty record would print as a report.
    if (!recordWasRead(veh))
        return;
    // Without a verdict the record holds raw figures: nothing that could pass for a report.
    if (vehStatus(veh) <= StatusInInspection) {
        showOnBanner(QString::fromUtf8("Zapisnik ni natisnjen: pregled vozila ni zaključen in "
                                       "ocenjen."),
                     LogError);
        return;
    }
    QAny printDoc = getPrintTemplateFromDb(veh);
    if (dbAccess()->failedQueries() != failedBefore) {
        showOnBanner(readFailedText(QString::fromUtf8("zapisnik ni natisnjen.")), LogError);
        return;
    }
    if (printDoc.type() != QAny::Hash) {
        showOnBanner(QString::fromUtf8("Ni predloge za tiskanje!"), LogError);
        return;
    }
    emit pActBlock(true);
    printDoc[QStringLiteral("DATA")][QStringLiteral("VAL")] = veh.clone();
    // The print dialog refuses, and says why, a report whose parts could not be read.
    DialogPrintPrinter().printReport(this, printDoc);
    emit pActBlock(false);
}

bool FormVozila::secondLaneFor(const QAny &veh) const
{
    if (ui->groupBoxSteza->isVisible())
        return ui->radioButtonTovorna->isChecked();
    return veh.value(QStringLiteral("VNUM")).toLongLong() > 3;
}

bool FormVozila::putVehInTest(QAny veh)
{
    const QString regno = veh.value(QStringLiteral("REGNO")).toString();
    QAny record = veh.clone();
    if (record.value(QStringLiteral("STATUS")).toLongLong() == StatusInInspection) {
        const QDateTime now = QDateTime::currentDateTime();
        record.insert(QStringLiteral("TDATE"), QAny(now.toString(StoredDateTimeFormat)));
        record.insert(QStringLiteral("STIME"), QAny(now.toString(StoredTimeFormat)));
    }
    removeOwnerData(record);
    // The slot write stores the sub-records as INI text.
    const auto recordForSlot = [&](int slot) {
        QAny slotRecord = record.clone();
        slotRecord.insert(QStringLiteral("ID"), QAny(slot));
        slotRecord.insert(QStringLiteral("VNUM"), QAny(slot - 1));
        slotRecord.insert(QStringLiteral("RECTYPE"), QAny(int(RecTypePutBack)));
        slotRecord.insert(QStringLiteral("LINE"), QAny(slot <= 4 ? 0 : 1));
        slotRecord.insert(QStringLiteral("PICT"), QAny(QString()));
        return slotRecord;
    };
    QAny written;
    const LanePut put = putIntoFreeSlot(regno, secondLaneFor(veh), recordForSlot, &written);
    if (put == LanePut::Written) {
        addLogTest(written);
        showOnBanner(lanePutDoneMessage(written), LogAppMsg);
        return true;
    }
    showOnBanner(lanePutMessage(put, QString::fromUtf8("Vozilo %1 je že v pregledu!").arg(regno)),
                 LogAppMsg);
    return false;
}
