/*
 * Previews a report of one or two pages, prints it on paper or into a PDF, and saves or mails a
 * PDF copy. The constructor prepares and shows page 1, while page 2 is loaded from the database
 * the first time it is shown or printed. Printing, saving and mailing all gather their documents
 * through chosenPages and draw them through printPages, and the preview uses the same drawPage, so
 * screen and paper follow one drawing path. Failures go to the log and the banner and leave the
 * dialog open; a completed save or mail closes it, and so does printing once no page is left to
 * print.
 */
#include "print/dialogprint.h"
#include "ui_dialogprint.h"

#include "db.h"
#include "dialoglogin.h"
#include "dialogmail.h"
#include "eval/prepackdata.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mainwindow.h"
#include "print/grutil.h"
#include "print/redraw.h"
#include "widgets/prompt.h"
#include "widgets/elidedlabel.h"
#include "widgets/screenlayout.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>

namespace {

// Both the direct reads of the ini file and m_settings use this group, so the two must keep naming
// the same one.
const QString kGroup = QStringLiteral("PRINTDLG");

// The log always gets the text; the banner gets it only when the message strip exists.
void printWarning(const QString &text)
{
    qCWarning(lcPrint).noquote() << text;
    if (sysMsgStrip())
        sysMsgStrip()->onNewMsg(text, LogWarning, 5000);
}

// What a finished job or copy says on the banner, the dialog being closed by then.
void printNotice(const QString &text)
{
    qCInfo(lcPrint).noquote() << text;
    if (sysMsgStrip())
        sysMsgStrip()->onNewMsg(text, LogAppMsg, 5000);
}

// Where the finished job went: the PDF file or the printer.
QString printedText(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QObject::tr("Zapisnik je shranjen v datoteko %1")
            .arg(QDir::toNativeSeparators(printer.outputFileName()));
    return QObject::tr("Zapisnik je poslan na tiskalnik %1").arg(printer.printerName());
}

// The registration as a file name that stays inside its folder.
QString reportFileName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'))
        .replace(QLatin1Char('\\'), QLatin1Char('_'))
        .replace(QLatin1Char(':'), QLatin1Char('_'));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name;
}

// "name.pdf", else the first free "name-n.pdf" in the folder.
QString firstFreePdf(const QString &folder, const QString &name)
{
    // With the name "AB/12" the base is "AB_12". If AB_12.pdf and AB_12-1.pdf exist, the loop
    // tries both and returns AB_12-2.pdf.
    const QString base = reportFileName(name);
    QString path = folder + QLatin1Char('/') + base + QLatin1String(".pdf");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("/%1-%2.pdf").arg(base).arg(n);
    return path;
}

// The folder "print" in the program's folder, made when missing; empty when it cannot be.
QString printFolder()
{
    const QString folder = programFile(QStringLiteral("print"));
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        printWarning(QObject::tr("Mape za PDF datoteke ni mogoče ustvariti: %1").arg(folder));
        return QString();
    }
    return folder;
}

// QSettings cannot be copied, so this has to return a freshly built object directly; a named local
// variable would not compile here.
QSettings printSettings()
{
    return QSettings(settingsFileName(), QSettings::IniFormat);
}

int docNumber(QAny doc, const char *section, const char *key)
{
    return int(
        doc[QStringLiteral("DATA")][QLatin1String(section)][QLatin1String(key)].toLongLong());
}

} // namespace

// Only the size changes; family and style stay. The painter keeps the larger font afterwards, so a
// caller that needs the earlier one has to save and restore the painter.
void enlargePainterFont(QPainter *painter)
{
    QFont font = painter->font();
    font.setPointSize(36);
    painter->setFont(font);
}

// The order matters: the data is prepared before its lines are counted, the settings are read
// before the page is drawn because drawing depends on the font size option, and the window is
// widened only when the preview has its size.
DialogPrint::DialogPrint(QWidget *parent, QAny printDoc)
    : QDialog(parent),
      ui(new Ui::DialogPrint),
      pageDoc1(QAny::Null),
      pageDoc2(QAny::Null),
      m_settings(settingsFileName(), kGroup)
{
    // The resources are registered before setupUi, so that whatever the form takes from them can
    // be found.
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    // Every read of the report's parts, the page's preparation and its preview included.
    const int failedBefore = dbAccess()->failedQueries();
    // A result of 0 is what counts as prepared, here and in loadPage2.
    const bool prepared
        = PrepackData().eva(printDoc[QStringLiteral("DATA")][QStringLiteral("VAL")]) == 0;
    const QAny val = printDoc[QStringLiteral("DATA")][QStringLiteral("VAL")];
    const int lines = val.value(QStringLiteral("VIS"))
                          .value(QStringLiteral("PRINT605"))
                          .value(QStringLiteral("VISLIST"))
                          .size();
    // The choice of pages appears only when the list has more lines than the first page holds.
    // From here on the hidden or shown box is what tells a one-page report from a two-page one.
    ui->groupBoxPage->setVisible(lines > PrepackData::FirstPageLines);
    const bool globalAdmin = loginDialog() && loginDialog()->isGlobalAdmin();
    ui->treeWidget->setVisible(globalAdmin);
    if (globalAdmin) {
        insertQAnyTopItem(printDoc, ui->treeWidget, QStringLiteral("print"), 20);
        insertQAnyTopItem(val.value(QStringLiteral("VIS")), ui->treeWidget,
                          QStringLiteral("printVIS"), 20);
    }
    readSettings();
    showPage(printDoc);
    pageDoc1 = printDoc.clone();
    const QAny rec = pageDoc1.value(QStringLiteral("DATA")).value(QStringLiteral("VAL"));
    showElided(ui->label, QStringLiteral("%1 - %2 %3")
                              .arg(rec.value(QStringLiteral("REGNO")).toString(),
                                   rec.value(QStringLiteral("MAKE")).toString(),
                                   rec.value(QStringLiteral("MODEL")).toString()));
    widenToPage();
    // True only when the preparation succeeded and no query failed since the count was taken, so a
    // page drawn from incomplete reads can be told from a complete one.
    partsRead = prepared && dbAccess()->failedQueries() == failedBefore;
}

DialogPrint::~DialogPrint()
{
    // The settings are taken from the widgets, so they have to be written before the form is
    // deleted.
    writeSettings();
    delete ui;
}

// The options of the group PRINTDLG as the dialog shows them.
QVariantMap DialogPrint::shownSettings() const
{
    return { { QStringLiteral("dlg"), ui->checkBoxDlg->isChecked() },
             { QStringLiteral("pdf"), ui->checkBoxPdf->isChecked() },
             { QStringLiteral("copy"), ui->spinBoxCopies->value() },
             { QStringLiteral("fsize"), ui->checkBoxFontSize->isChecked() } };
}

void DialogPrint::readSettings()
{
    QSettings settings = printSettings();
    settings.beginGroup(kGroup);
    // Without a stored geometry the present one is the default, which leaves the window as it is.
    restoreGeometryOnScreen(
        this, settings.value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    adjustR = settings.value(QStringLiteral("ADJUSTR"), 0).toInt();
    adjustB = settings.value(QStringLiteral("ADJUSTB"), 0).toInt();
    // The keys come from shownSettings, so an option added there is read and written too, but it
    // still needs its own line below to reach its widget.
    m_settings.read(shownSettings().keys());
    ui->checkBoxDlg->setChecked(m_settings.value(QStringLiteral("dlg"), true).toBool());
    ui->checkBoxPdf->setChecked(m_settings.value(QStringLiteral("pdf"), true).toBool());
    ui->spinBoxCopies->setValue(m_settings.value(QStringLiteral("copy"), 1).toInt());
    ui->checkBoxFontSize->setChecked(m_settings.value(QStringLiteral("fsize"), false).toBool());
    // Taken back from the widgets rather than from the file: a copy count outside the spin box's
    // range is recorded as the box clamped it, not as a change made by the user.
    m_settings.setShown(shownSettings());
}

// Only the options changed here are written, each over its value read.
void DialogPrint::writeSettings()
{
    QVariantMap layout;
    // The geometry enters the map only if the helper runs the lambda; otherwise the map stays
    // empty and no geometry is passed on.
    saveWhenOnScreen(this, [&] { layout.insert(QStringLiteral("geometry"), saveGeometry()); });
    m_settings.write(shownSettings(), layout);
}

QString DialogPrint::readFPath()
{
    return printSettings().value(kGroup + QStringLiteral("/FPATH")).toString();
}

// The folder last used, whatever another copy of the program used meanwhile.
void DialogPrint::writeFPath(QString path)
{
    m_settings.write({}, { { QStringLiteral("FPATH"), path } });
}

QImage DialogPrint::pageImage(QAny doc) const
{
    const int width = int(doc[QStringLiteral("WIDTH")].toLongLong());
    const int height = int(doc[QStringLiteral("HEIGHT")].toLongLong());
    QImage image(width, height, QImage::Format_ARGB32);
    // A width or height of 0, or a size that cannot be allocated, gives a null image, on which no
    // painter could begin.
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, doc);
    return image;
}

// The font size option is read at each drawing, so a print follows the box as it stands then, even
// if the preview was drawn earlier.
void DialogPrint::drawPage(QPainter &painter, const QAny &doc) const
{
    Redraw redraw(&painter);
    redraw.redraw(doc.value(QStringLiteral("TEMPLATE")), doc.value(QStringLiteral("DATA")),
                  ui->checkBoxFontSize->isChecked());
}

void DialogPrint::showPage(QAny doc)
{
    QImage image = pageImage(doc);
    // A page wider than the screen holds is shown a little smaller, without a sideways bar.
    const int room
        = boundedToScreen(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).width() - previewFraming();
    if (room > 0 && image.width() > room)
        image = image.scaledToWidth(room, Qt::SmoothTransformation);
    ui->widget->setAutoFillBackground(true);
    QPalette palette = ui->widget->palette();
    // The page is shown as the widget's background brush. A brush repeats its image over a larger
    // area, which is why the widget is then fixed to exactly the image's size.
    palette.setBrush(QPalette::All, ui->widget->backgroundRole(), QBrush(image));
    ui->widget->setPalette(palette);
    ui->widget->setMinimumSize(image.size());
    ui->widget->setMaximumSize(image.size());
}

// The width around the page that the preview needs: both frame edges, the vertical scroll bar and
// the layout's side margins. A frame of 1, a bar of 16 and margins of 9 each give 36.
int DialogPrint::previewFraming() const
{
    const QMargins margins = layout()->contentsMargins();
    return 2 * ui->scrollArea->frameWidth()
        + ui->scrollArea->verticalScrollBar()->sizeHint().width() + margins.left()
        + margins.right();
}

// Relies on showPage having fixed the preview's size, from which the contents' minimum width
// follows. The window is never narrowed to the page: a wider restored width is kept, within the
// screen's bounds.
void DialogPrint::widenToPage()
{
    const int pageWidth
        = ui->scrollAreaWidgetContents->minimumSizeHint().width() + previewFraming();
    resize(boundedToScreen(QSize(qMax(width(), pageWidth), height())));
}

void DialogPrint::showPage1()
{
    showPage(pageDoc1);
}

void DialogPrint::showPage2()
{
    // A DATA entry marks page 2 as loaded. When loading fails, the preview keeps the page it was
    // showing.
    if (!pageDoc2.contains(QStringLiteral("DATA")) && !loadPage2())
        return;
    showPage(pageDoc2);
}

// Page 2 is its own template filled with a clone of page 1's values, so preparing it does not work
// on page 1's document. A failure resets pageDoc2 to Null, and the next request therefore tries to
// load it again.
bool DialogPrint::loadPage2()
{
    const int failedBefore = dbAccess()->failedQueries();
    QAny doc = getPrintTemplatePG2FromDb();
    doc[QStringLiteral("DATA")].insert(
        QStringLiteral("VAL"),
        pageDoc1.value(QStringLiteral("DATA")).value(QStringLiteral("VAL")).clone());
    const bool prepared
        = PrepackData().eva(doc[QStringLiteral("DATA")][QStringLiteral("VAL")]) == 0;
    if (!prepared || dbAccess()->failedQueries() != failedBefore) {
        pageDoc2 = QAny(QAny::Null);
        printWarning(readFailedText(tr("stran 2 zapisnika ni natisnjena.")));
        return false;
    }
    pageDoc2 = doc.clone();
    return true;
}

QString DialogPrint::registration() const
{
    return pageDoc1.value(QStringLiteral("DATA"))
        .value(QStringLiteral("VAL"))
        .value(QStringLiteral("REGNO"))
        .toString();
}

// An empty result means that the folder could not be made or that the user cancelled; chooseOutput
// then gives up the job.
QString DialogPrint::getPdfPath(QString name)
{
    QString folder = printFolder();
    if (folder.isEmpty())
        return QString();
    if (ui->checkBoxDlg->isChecked()) {
        QFileDialog dialog(this, QString(), firstFreePdf(folder, name), QStringLiteral("*.pdf"));
        dialog.setWindowTitle(QStringLiteral("Pot za Tiskanje pdf potrdila"));
        // The file is written, not opened: its button reads "Shrani". A name taken is never
        // replaced, the first free one in the folder being used.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!Prompt::exec(dialog))
            return QString();
        folder = dialog.directory().absolutePath();
    }
    return firstFreePdf(folder, name);
}

// The PDF option takes precedence over the printer. With neither PDF nor the dialog chosen, the
// job goes to the default printer without a question.
bool DialogPrint::chooseOutput(QPrinter &printer)
{
    if (ui->checkBoxPdf->isChecked()) {
        const QString path = getPdfPath(registration());
        if (path.isEmpty())
            return false;
        qCDebug(lcPrint) << "PDF" << path;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    }
    if (ui->checkBoxDlg->isChecked()) {
        QPrintDialog dialog(&printer, nullptr);
        dialog.setWindowTitle(QStringLiteral("Tiskanje zapisnika"));
        return Prompt::exec(dialog);
    }
    return true;
}

// Each page is drawn straight onto the printer's painter, so that a PDF carries text and lines;
// the template's page, widened by the margins, fills the printer's page as the image did.
bool DialogPrint::printPages(QPrinter &printer, const QList<QAny> &pages, QAny marginDoc)
{
    // With the full page the painter's origin is the paper's corner, not that of the printable
    // area, and so matches the full rectangle taken as the target below.
    printer.setFullPage(true);
    const int left = docNumber(marginDoc, "ADJUST", "LEFT");
    const int top = docNumber(marginDoc, "ADJUST", "TOP");
    // A nonzero correction from the settings replaces the template's right or bottom margin; 0
    // means that the template's value applies.
    const int right = adjustR != 0 ? adjustR : docNumber(marginDoc, "ADJUST", "RIGHT");
    const int bottom = adjustB != 0 ? adjustB : docNumber(marginDoc, "ADJUST", "BOTTOM");
    qCDebug(lcPrint) << "margins" << left << top << right << bottom;
    const QRect target = printer.pageLayout().fullRectPixels(printer.resolution());
    QPainter painter;
    if (!painter.begin(&printer)) {
        printWarning(tr("Tiskanja ni mogoče začeti: %1")
                         .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                 : printer.outputFileName()));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < pages.size() && ok; ++i) {
        if (i > 0)
            ok = printer.newPage();
        QAny doc = pages.at(i);
        const int width = int(doc[QStringLiteral("WIDTH")].toLongLong());
        const int height = int(doc[QStringLiteral("HEIGHT")].toLongLong());
        // With a width of 800, LEFT -20 and RIGHT 30, the source starts at -20 and is 850 wide: a
        // negative left or a positive right margin adds space around the page.
        const QRect source(left, top, width + right - left, height + bottom - top);
        // An empty source would make the scaling below divide by zero, so the job fails instead.
        if (source.width() <= 0 || source.height() <= 0) {
            ok = false;
            break;
        }
        painter.save();
        // The painter applies these in reverse order: the source's corner moves to 0, is scaled,
        // then moved to the target. With a source from -20, 850 wide, on a target 4250 wide, the
        // scale is 5, so x = -20 lands on the left edge and x = 0 lands 100 pixels in. Width and
        // height scale separately.
        painter.translate(target.topLeft());
        painter.scale(qreal(target.width()) / source.width(),
                      qreal(target.height()) / source.height());
        painter.translate(-source.topLeft());
        // The clip is in page coordinates, so drawing that runs past the page does not spill into
        // the margins. The restore below drops it, together with the font, before the next page.
        painter.setClipRect(QRect(0, 0, width, height));
        painter.setFont(defaultAppFont());
        drawPage(painter, doc);
        painter.restore();
    }
    // end() stands first so that it runs even after a failed page. It also completes the PDF, so
    // the file's size can be judged only afterwards; a missing file has size 0 and fails as well.
    ok = painter.end() && ok;
    if (ok && printer.outputFormat() == QPrinter::PdfFormat)
        ok = QFileInfo(printer.outputFileName()).size() > 0;
    if (!ok)
        printWarning(tr("Tiskanje ni uspelo: %1").arg(printer.outputFileName()));
    return ok;
}

// A one-page report gives page 1 whatever the radio buttons say. Otherwise the list holds page 1,
// page 2, or both in that order. If page 2 cannot be loaded the list is empty, even when page 1
// was wanted too, so callers treat empty as nothing to print.
QList<QAny> DialogPrint::chosenPages()
{
    // isHidden tells whether the box itself was hidden; isVisible would also be false whenever the
    // dialog is not on screen.
    const bool twoPages = !ui->groupBoxPage->isHidden();
    QList<QAny> pages;
    if (!twoPages || !ui->radioButtonPg2->isChecked())
        pages << pageDoc1.clone();
    if (twoPages && !ui->radioButtonPg1->isChecked()) {
        if (!pageDoc2.contains(QStringLiteral("DATA")) && !loadPage2())
            return {};
        pages << pageDoc2.clone();
    }
    return pages;
}

void DialogPrint::on_toolButtonPrint_clicked()
{
    const QList<QAny> pages = chosenPages();
    if (pages.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    const bool bothPages = pages.size() > 1;
    if (bothPages)
        printer.setDuplex(QPrinter::DuplexAuto);
    if (!chooseOutput(printer))
        return;
    // Set after the output is chosen, so the spin box decides the number of copies, over a number
    // given in the print dialog.
    printer.setCopyCount(ui->spinBoxCopies->value());
    if (bothPages)
        printer.setDuplex(QPrinter::DuplexLongSide);
    // The margins of a two-page report are those of its second page.
    if (!printPages(printer, pages, pages.last()))
        return;
    printNotice(printedText(printer));
    markPrinted();
    if (!bothPages)
        addLogVeh(pageDoc1.value(QStringLiteral("DATA")).value(QStringLiteral("VAL")),
                  QStringLiteral("tiskanje"));
}

// Writes into the print folder without asking, whatever the PDF and dialog options say, and
// returns the path, or an empty string on failure. Since a free name is taken each time, every
// successful call leaves another file there.
QString DialogPrint::writePdf()
{
    const QString folder = printFolder();
    if (folder.isEmpty())
        return QString();
    const QList<QAny> pages = chosenPages();
    if (pages.isEmpty())
        return QString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDuplex(QPrinter::DuplexAuto);
    const QString path = firstFreePdf(folder, registration());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printPages(printer, pages, pages.last()) ? path : QString();
}

// The flags add up over several jobs. In a two-page report, printing page 1 leaves the dialog
// open, and printing page 2 later sets the second flag and closes it; printing both at once closes
// it directly.
void DialogPrint::markPrinted()
{
    if (ui->radioButtonPg1->isChecked())
        page1Printed = true;
    else if (ui->radioButtonPg2->isChecked())
        page2Printed = true;
    else if (ui->radioButtonPgB->isChecked())
        page1Printed = page2Printed = true;
    if (ui->groupBoxPage->isHidden() ? page1Printed : page1Printed && page2Printed)
        accept();
}

void DialogPrint::on_radioButtonPg1_toggled(bool checked)
{
    // The signal also comes when the button is switched off by its neighbour; only the button
    // switched on draws its page.
    if (checked)
        showPage1();
}

void DialogPrint::on_radioButtonPg2_toggled(bool checked)
{
    if (checked)
        showPage2();
}

void DialogPrint::on_checkBoxFontSize_clicked()
{
    showPage(pageDoc1);
}

// The copy goes to a temporary name first, so that a failed copy never costs the file it was to
// replace; the report's own file chosen as the target is already there.
bool DialogPrint::copyReport(const QString &pdf, const QString &chosen)
{
    // A target that does not exist has an empty canonical path, so it cannot be mistaken for the
    // report's own file.
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(pdf).canonicalFilePath())
        return true;
    const QString partial = chosen + QStringLiteral(".part");
    QFile::remove(partial);
    // The sizes are compared as well, so that a copy cut short is not put in the target's place.
    if (!copyFilePrivately(pdf, partial) || QFileInfo(partial).size() != QFileInfo(pdf).size()) {
        QFile::remove(partial);
        printWarning(tr("Kopiranje ni uspelo: %1").arg(chosen));
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first, which happens only
    // once the full-size copy is on disk.
    if ((QFileInfo::exists(chosen) && !QFile::remove(chosen)) || !QFile::rename(partial, chosen)) {
        QFile::remove(partial);
        printWarning(tr("Datoteke ni mogoče zamenjati: %1").arg(chosen));
        return false;
    }
    return true;
}

// The report is written before the target is asked for, so it stays in the print folder even when
// the user cancels. The folder is remembered only after a successful copy.
void DialogPrint::on_toolButtonSave_clicked()
{
    const QString pdf = writePdf();
    if (pdf.isEmpty())
        return;
    const QString proposal = QDir::toNativeSeparators(
        readFPath() + QStringLiteral("/%1.pdf").arg(reportFileName(registration())));
    const QString chosen
        = Prompt::getSaveFileName(this, tr("Shrani kot..."), proposal, tr("Pdf datoteka (*.pdf)"));
    if (chosen.isEmpty())
        return;
    if (!copyReport(pdf, chosen))
        return;
    const QFileInfo info(chosen);
    writeFPath(info.absolutePath());
    qCDebug(lcPrint) << info.absolutePath() << info.fileName();
    printNotice(tr("Kopija zapisnika je shranjena v datoteko %1")
                    .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    accept();
}

// The mail dialog opens only with a finished PDF. If it is not accepted, this dialog stays open
// and the PDF remains in the print folder.
void DialogPrint::on_toolButtonEmail_clicked()
{
    const QAny rec = pageDoc1.value(QStringLiteral("DATA")).value(QStringLiteral("VAL"));
    const QString pdf = writePdf();
    if (pdf.isEmpty())
        return;
    DialogMail mail(this, rec, pdf);
    mail.setModal(true);
    if (Prompt::run(mail) == QDialog::Accepted)
        accept();
}
