/*
 * Lists finished inspections from orxR.testres, shows the two pictures of the clicked one and lets
 * them be printed, exported or marked as protected. The filters only supply conditions; the list
 * is read when refresh is clicked or after a protection change. A click on a row reads the whole
 * record and keeps its id, registration and report number, and the later actions and their log
 * entries work from these kept values. A freshly read list drops the kept id, so a row has to be
 * clicked again before its protection can change.
 */
#include "formvozilavid.h"
#include "ui_formvozilavid.h"

#include "dates.h"
#include "db.h"
#include "dialoglogin.h"
#include "formdateperiod.h"
#include "formsysmsg.h"
#include "formvehfilter.h"
#include "formvozila.h"
#include "globals.h"
#include "newestrecords.h"
#include "util.h"
#include "utilveh.h"
#include "video/formshowvideo.h"
#include "widgets/prompt.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

namespace {

const char ProtectKey[] = "PROTECT";
// Finding the protection and removing it both match this text exactly, so after a change here the
// REMARK texts that hold the old marker would no longer be recognised.
const char ProtectMarker[] = "[PROTECT]\nPROTECT=true\n";
const int PrintWidth = 500;

struct VidColumn
{
    const char *key;
    const char *header;
};
// The order here is the order of the select list and of the table's columns. ID has to stay first,
// because a click takes the record id from column 0, and RemarkColumn has to follow REMARK if that
// entry moves.
const VidColumn VidColumns[] = {
    { "ID", "ID" },
    { "REGNO", "REGNO" },
    { "REMARK", "Zašč." },
    { "REPNO", "Zapisnik" },
    { "TDATE", "Datum" },
    { "STIME", "ZČas" },
    { "ETIME", "KČas" },
    { "STATUS", "STATUS" },
    { "GC", "GC" },
    { "VIN", "VIN" },
    { "MODEL", "MODEL" },
    { "MAKE", "PROIZ." },
    { "CATTEGORY", "Kategorija" },
    { "PYEAR", "Leto 1.Reg." },
};
const int RemarkColumn = 2;

// An empty or blank remark counts as an empty object, so protecting it produces JSON and not the
// marker section. Text that does not parse to a JSON object gives false, and the callers then fall
// back to the marker.
bool isJsonObjectRemark(const QString &remark, QAny *object)
{
    *object = remark.trimmed().isEmpty() ? QAny(QAny::Hash) : QAny::fromJson(remark);
    return object->type() == QAny::Hash;
}

} // namespace

FormVozilaVid::FormVozilaVid(QWidget *parent, const QString &reason)
    : QWidget(parent),
      ui(new Ui::FormVozilaVid),
      vehFilter(nullptr),
      periodFilter(nullptr),
      pictures(nullptr),
      reason(reason),
      currentId(-1),
      parentWindow(parent)
{
    // Qt resources that are linked in from a static library have to be registered by name before
    // they can be found.
    Q_INIT_RESOURCE(records);
    ui->setupUi(this);
    ui->labelTip->setText(QStringLiteral("Pregled slik shranjenih vozil: ") + reason);
    auto *header = new QHeaderView(Qt::Horizontal, ui->tableWidget);
    // A header view made in code is not clickable by default, and sectionClicked would not be
    // emitted without this.
    header->setSectionsClickable(true);
    ui->tableWidget->setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, &FormVozilaVid::headerClicked);
    ui->pushButtonPrint->setEnabled(false);

    periodFilter = new FormDatePeriod(this);
    connect(periodFilter, &FormDatePeriod::pAct, this, &FormVozilaVid::onPact);
    connect(periodFilter, &FormDatePeriod::pAct, this, &FormVozilaVid::onFiltChg);
    periodFilter->setMinDateTime(
        QDateTime::fromString(QStringLiteral("6.1.2020 00:00"), QStringLiteral("d.M.yyyy hh:mm")));
    vehFilter = new FormVehFilter(this);
    connect(vehFilter, &FormVehFilter::pAct, this, &FormVozilaVid::onPact);
    connect(vehFilter, &FormVehFilter::pAct, this, &FormVozilaVid::onFiltChg);
    ui->horizontalLayoutTab1->addWidget(vehFilter);
    ui->verticalLayoutTab2->addWidget(periodFilter);
    connect(this, &FormVozilaVid::newField, vehFilter, &FormVehFilter::onNewField);

    ui->tabWidget->setCurrentWidget(ui->tabPeriod);
    ui->splitter->setCollapsible(0, false);
    ui->splitter->setCollapsible(1, false);
    pictures = new FormShowVideo(this, QAny(QAny::Null), 0, false);
    pictures->setMinimumWidth(600);
    ui->verticalLayoutVideo->addWidget(pictures);
    // This asks both filters for their state, so it can run only after both have been created.
    onFiltChg();
    restoreSettings();
    onShowVozila();
}

FormVozilaVid::~FormVozilaVid()
{
    // Saving reads the splitter through ui, so it has to come before ui is deleted.
    saveSettings();
    // Deleting a child widget takes it off its parent's list, so the base destructor does not
    // delete the filter a second time.
    delete periodFilter;
    delete ui;
}

void FormVozilaVid::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVOZVID"));
    settings.setValue(QStringLiteral("splitterSizes"), ui->splitter->saveState());
    if (parentWindow)
        settings.setValue(QStringLiteral("geometry"), parentWindow->saveGeometry());
}

void FormVozilaVid::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVOZVID"));
    QWidget *window = parentWindow ? parentWindow : this;
    window->restoreGeometry(
        settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    // Without a stored value the byte array is empty; restoreState refuses it and the splitter
    // keeps its layout.
    ui->splitter->restoreState(settings.value(QStringLiteral("splitterSizes")).toByteArray());
}

void FormVozilaVid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    periodFilter->followHostWidth(width());
}

void FormVozilaVid::onFiltChg()
{
    ui->tabWidget->setTabIcon(0, FormVehFilter::stateIcon(periodFilter->isFilterOn()));
    ui->tabWidget->setTabIcon(1, FormVehFilter::stateIcon(vehFilter->isFilterOn()));
}

void FormVozilaVid::onPact()
{
    emit pAct();
}

void FormVozilaVid::onShowVozila()
{
    vehFilter->fillLists();
}

// The section number indexes VidColumns directly, which holds because the table is filled with the
// same keys in the same order: a click on section 1 emits "REGNO".
void FormVozilaVid::headerClicked(int section)
{
    emit pAct();
    // The column's key: the vehicle filter takes the text as a column name.
    if (section >= 0 && section < int(std::size(VidColumns)))
        emit newField(QLatin1String(VidColumns[section].key));
}

void FormVozilaVid::on_groupBoxCount_toggled(bool arg1)
{
    emit pAct();
    if (!arg1)
        ui->labelCount->setText(QStringLiteral("-"));
}

void FormVozilaVid::on_pushButtonRef_clicked()
{
    emit pAct();
    if (!periodFilter->datesAccepted())
        return;
    // The period's conditions go through the vehicle filter into one text. The rows and the count
    // both use it, so the two numbers on the label speak of the same selection.
    const QString where = vehFilter->getWhere(periodFilter->getTestWhere());
    QStringList keys;
    QStringList headers;
    for (const VidColumn &column : VidColumns) {
        keys << QLatin1String(column.key);
        headers << QString::fromUtf8(column.header);
    }
    QAny rows = readNewestRecords([](const QString &sql) { return dbAccess()->answeredQuery(sql); },
                                  keys.join(QLatin1Char(',')), QStringLiteral("orxR.testres"),
                                  where, FormVozila::rowLimit());
    // Returning here leaves the old rows, the kept id and the buttons untouched, so they still
    // belong together.
    if (rows.type() != QAny::List) {
        FormVozila::sayListUnread();
        return;
    }
    // The table gets a flag in place of the remark's text: 1 when protected, otherwise 0, which
    // the setColumnIcon calls below turn into icons. The row is a handle that shares its data with
    // rows, so the insert reaches the list that is shown.
    for (int i = 0; i < rows.size(); ++i) {
        QAny row = rows.value(i);
        row.insert(QStringLiteral("REMARK"),
                   QAny(isProtectedRemark(row.value(QStringLiteral("REMARK")).toString()) ? 1 : 0));
    }
    qanyToTableKeys(rows, ui->tableWidget, keys, headers);
    setColumnIcon(ui->tableWidget, RemarkColumn, QStringLiteral("0"),
                  QIcon(QStringLiteral(":/cfgimg/res/gCross.ico")));
    setColumnIcon(ui->tableWidget, RemarkColumn, QStringLiteral("1"),
                  QIcon(QStringLiteral(":/cfgimg/res/rCross.ico")));
    FormVozila::showStatusTexts(ui->tableWidget);
    ui->tableWidget->resizeColumnsToContents();
    FormVozila::sayRowsRead(ui->tableWidget->rowCount(), periodFilter, vehFilter, &noRowsSaid);
    if (ui->groupBoxCount->isChecked())
        FormVozila::showCount(ui->labelCount, ui->tableWidget->rowCount(),
                              QStringLiteral("orxR.testres"), where);
    // The new rows need not contain the record clicked last, so its actions wait for another
    // click.
    ui->pushButtonPrint->setEnabled(false);
    ui->toolButtonTag->setEnabled(false);
    currentId = -1;
}

QAny FormVozilaVid::ShowResVeh(int id)
{
    return FormVozila::readStoredRecord(QStringLiteral("orxR.testres"), id);
}

// Stands for the picture panel's own reading of a finished record's pictures by its ID.
void FormVozilaVid::showRecordPictures(const QAny &veh)
{
    pictures->setVehicle(veh, true);
}

QString FormVozilaVid::logDetails() const
{
    // One arg call fills the three places in a single pass, so a reason that itself contains "%3"
    // is logged as typed.
    return QStringLiteral("%1 Razlog:%2 Zap.:%3").arg(regno, reason, repno);
}

void FormVozilaVid::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    emit pAct();
    const QTableWidgetItem *item = ui->tableWidget->item(row, 0);
    const int id = item ? item->text().toInt() : 0;
    const QAny veh = ShowResVeh(id);
    // When the read fails, the record clicked earlier stays current, so the kept id, registration
    // and pictures go on describing the same vehicle.
    if (!FormVozila::recordWasRead(veh))
        return;
    currentId = id;
    regno = veh.value(QStringLiteral("REGNO")).toString();
    repno = veh.value(QStringLiteral("REPNO")).toString();
    showRecordPictures(veh);
    ui->pushButtonPrint->setEnabled(true);
    ui->toolButtonTag->setEnabled(true);
    // The text is built from regno and repno, so it has to follow their assignment; earlier it
    // would name the previously clicked record.
    addLogVid(QStringLiteral("Vpogled slik vozila:") + logDetails(), LogPict);
}

bool FormVozilaVid::isProtectedRemark(const QString &remark)
{
    QAny object;
    // Only the presence of the key counts, not its value: {"PROTECT":false} is protected too.
    if (isJsonObjectRemark(remark, &object))
        return object.contains(QLatin1String(ProtectKey));
    return remark.contains(QLatin1String(ProtectMarker));
}

QString FormVozilaVid::toggledRemark(const QString &remark)
{
    QAny object;
    if (isJsonObjectRemark(remark, &object)) {
        // remove tells whether the key was there, so one call both tests and unprotects. {"A":1}
        // gains the key, and the next toggle brings it back to {"A":1}.
        if (!object.remove(QLatin1String(ProtectKey)))
            object.insert(QLatin1String(ProtectKey), QAny(true));
        return object.toJson();
    }
    if (remark.contains(QLatin1String(ProtectMarker)))
        return QString(remark).remove(QLatin1String(ProtectMarker));
    // The marker has to start on a line of its own. "abc" becomes "abc", a line break and the
    // marker; unprotecting leaves "abc" with that line break, so protecting it again adds no
    // second one.
    const QString separator = remark.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
    return remark + separator + QLatin1String(ProtectMarker);
}

void FormVozilaVid::on_toolButtonTag_clicked()
{
    if (currentId <= 0)
        return;
    const QString refused
        = QString::fromUtf8("Zaščite slik vozila %1 ni bilo mogoče spremeniti!").arg(regno);
    // The remark is read afresh because the table holds only the 0 or 1 flag, while the toggle
    // needs the whole text to keep the rest of it.
    const QString read = QStringLiteral("select REMARK from orxR.testres where ID=?");
    const QAny rows = dbAccess()->answeredQuery(read, { currentId });
    if (rows.type() != QAny::List) {
        showOnBanner(refused, LogAppMsg);
        return;
    }
    if (rows.size() == 0)
        return;
    const QString remark = rows.value(0).value(QStringLiteral("REMARK")).toString();
    const bool protect = !isProtectedRemark(remark);
    // Logged before the update, so the entry stands for the attempt and is there even when the
    // write is refused.
    addLogVid((protect ? QStringLiteral("Zaščita brisanja slik vozila:")
                       : QStringLiteral("Odstranitev zaščite brisanja slik vozila:"))
                  + logDetails(),
              LogPict);
    const bool written
        = dbAccess()->exec(QStringLiteral("update orxR.testres set REMARK=? where ID=?"),
                           { toggledRemark(remark), currentId });
    // The remark is read back to see that the row now has the wanted state. A failed statement, a
    // failed read or the opposite state each bring the refusal to the banner.
    const QAny check = dbAccess()->answeredQuery(read, { currentId });
    if (!written || check.type() != QAny::List
        || isProtectedRemark(check.value(0).value(QStringLiteral("REMARK")).toString()) != protect)
        showOnBanner(refused, LogAppMsg);
    // Reading the list again updates the icon and also drops the kept id.
    on_pushButtonRef_clicked();
}

void FormVozilaVid::stampImage(QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    // The sizes follow the picture's height. At 1920 x 1080 the font size is 27 and the text box
    // starts at 1080 - 56 = 1024, is 54 high and runs from x 25 to 1915, so it ends just inside
    // the picture.
    const int s = h / 40;
    QPainter painter(&image);
    painter.setPen(QColor(Qt::black));
    painter.setFont(QFont(QStringLiteral("Verdana"), s, 75, false));
    const QString text
        = QStringLiteral("Izvoz :%1 Zap.:%2 Razlog:%3")
              .arg(loginDialog() ? loginDialog()->userName() : QString(), repno, reason);
    painter.drawText(QRect(25, h - h / 19, w - 30, 2 * s), Qt::AlignRight | Qt::AlignTop, text);
}

bool FormVozilaVid::exportPicture(int n, const QString &folder)
{
    // A copy: painting the stamp detaches it, so the picture in the panel stays unstamped. A
    // record without this picture counts as success and leaves neither a file nor a log entry.
    QImage image = n == 1 ? pictures->img1 : pictures->img2;
    if (image.isNull())
        return true;
    stampImage(image);
    const QString file = QDir(folder).filePath(
        QStringLiteral("%1-%2.jpg").arg(fileNamePart(regno), QString::number(n)));
    if (!image.save(file, "JPG")) {
        showOnBanner(QString::fromUtf8("Slike ni bilo mogoče zapisati: %1").arg(file), LogAppMsg);
        return false;
    }
    addLogVid(QStringLiteral("Izvoz %1.slike vozila:%2  Razlog:%3 Zap.:%4 Datoteka:%5")
                  .arg(QString::number(n), regno, reason, repno, file),
              LogPict);
    return true;
}

void FormVozilaVid::on_toolButtonExp_clicked()
{
    // The two pActBlock signals enclose the dialog. A cancelled dialog gives an empty folder and
    // still reaches the release below, so no early return belongs between them.
    emit pActBlock(true);
    QFileDialog dialog(nullptr, QStringLiteral("Select Output Folder"), QDir::currentPath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString folder = Prompt::exec(dialog) ? dialog.selectedFiles().value(0) : QString();
    if (!folder.isEmpty()) {
        exportPicture(1, folder);
        exportPicture(2, folder);
    }
    emit pActBlock(false);
}

QImage FormVozilaVid::printSized(QImage image)
{
    // Wider pictures are fitted into a 500 x 500 square: 1920 x 1080 becomes 500 x 281. Narrower
    // ones are not enlarged.
    if (image.width() > PrintWidth)
        return image.scaled(PrintWidth, PrintWidth, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image;
}

void FormVozilaVid::on_pushButtonPrint_clicked()
{
    // The fixed positions and the 20 pixel font below count in screen-sized pixels; at a high
    // printer resolution the same numbers would give a tiny print.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (!Prompt::exec(dialog))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        showOnBanner(QString::fromUtf8("Tiskanja slik ni mogoče začeti!"), LogAppMsg);
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(QPoint(100, 50),
                     QStringLiteral("Vozilo: %1, Zap.:%2, Datum: %3")
                         .arg(regno, repno, displayDateTime(QDateTime::currentDateTime())));
    painter.drawText(QPoint(100, 75),
                     QStringLiteral("Preglednik: %1, Razlog: %2")
                         .arg(loginDialog() ? loginDialog()->userName() : QString(), reason));
    painter.drawImage(QPoint(100, 100), printSized(pictures->img1));
    // A scaled picture is at most 500 high, so the first one, drawn from 100, ends by 600 and
    // clears this one.
    painter.drawImage(QPoint(100, 650), printSized(pictures->img2));
    if (!painter.end()) {
        showOnBanner(QString::fromUtf8("Tiskanja slik ni mogoče končati!"), LogAppMsg);
        return;
    }
    // Reached only after the painter has ended successfully, so a cancelled or failed print leaves
    // no entry.
    addLogVid(QStringLiteral("Tiskanje slik vozila:%1  Razlog:%2 Zap.:%3 Tiskalnik:%4")
                  .arg(regno, reason, repno, QPrinterInfo(printer).printerName()),
              LogPict);
}
