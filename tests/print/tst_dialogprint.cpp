/*
 * Runs the print dialog against a fresh test station and judges it by what it leaves behind. A
 * record from reportRecord is given its template from the database, the record goes into the
 * template's DATA as VAL, and a DialogPrint is built on the result. The tests then press its
 * buttons or call writePdf, and read the PDF back through pdfinfo, pdftotext or
 * TestSupport::pdfText. The dialog's result, the "tiskanje" rows of the log and the banner's
 * message show whether a job counts as done. Settings and record changes have to be in place
 * before the dialog is built. Some tests also set the paper's brake figures against those
 * writeBrkToXml puts into the register's record.
 */
#include "brkfixtures.h"
#include "db.h"
#include "dialogmail.h"
#include "eval/prepackbrk.h"
#include "eval/prepackdata.h"
#include "exhfixtures.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "lightsfixtures.h"
#include "mrvl/mrvlbrkxml.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "teststation.h"
#include "testsupport.h"
#include "unwritablesettings.h"
#include "util.h"
#include "utilveh.h"
#include "visfixtures.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The print dialog on a fresh station's templates, printing into PDF files with no dialog.
class TstDialogPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesByFindings_data();
    void pagesByFindings();
    void findingLinesPrintWhole_data();
    void findingLinesPrintWhole();
    void numberingTakesFirstFree();
    void acceptMatrix_data();
    void acceptMatrix();
    void failingJobIsNotPrinted();
    void failedJobIsNotDone_data();
    void failedJobIsNotDone();
    void rightMarginOfBothPages_data();
    void rightMarginOfBothPages();
    void registrationStaysInFolder();
    void saveAsReplacesAndAccepts();
    void reportIsItsUsersOnly();
    void pdfCarriesText();
    void exhaustFiguresUnderTheirHeadings();
    void saveAsOntoItsOwnFile();
    void unreadPartsAreNotPrinted_data();
    void unreadPartsAreNotPrinted();
    void brakeFiguresOfPaperAndRegister_data();
    void brakeFiguresOfPaperAndRegister();
    void brakeFiguresOfEveryKind_data();
    void brakeFiguresOfEveryKind();
    void registerCarriesThePapersFigures_data();
    void registerCarriesThePapersFigures();
    void pdfFolderDialogSaves();
    void unwrittenPrintSettingsSaid();
    void everyPathHoldsThePagesChosen_data();
    void everyPathHoldsThePagesChosen();
    void staysWithinScreen_data();
    void staysWithinScreen();
    void previewShowsPageWidth_data();
    void previewShowsPageWidth();
    void escapeClosesOnlyItself();

private:
    std::unique_ptr<DialogPrint> openDialog(int findings, const QString &regno = "LJ AB-123");
    void print(DialogPrint &dialog, const char *radio = nullptr);
    QString printFile(const QString &name) const;
    int testLogRows(const QString &text);

    // Made anew by init and dropped by cleanup, so each data row starts with its own settings,
    // database and print folder; file names and log counts in the tests rely on that.
    std::unique_ptr<TestStation> station;
};

namespace {

// A closed car inspection with brakes, exhaust and headlamps and the given number of findings,
// each one print line.
QAny reportRecord(int findings, const QString &regno)
{
    // The parts are laid over a finished car inspection, whose own REGNO and REPNO are replaced so
    // that tests can look for known texts and file names. With 0 findings, as the brake tests ask,
    // NUMERR is "0" and no finding is added.
    QAny veh = VisFixtures::carFinished();
    veh["REGNO"] = QAny(regno);
    veh["REPNO"] = QAny(QStringLiteral("123-4567"));
    veh["BRK"] = BrkFixtures::car();
    veh["EXH"] = ExhFixtures::petrolCatalyst();
    veh["LIGHTS"] = LightsFixtures::measured();
    QAny vis(QAny::Hash);
    vis.insert("NUMERR", QAny(QString::number(findings)));
    for (int i = 1; i <= findings; ++i) {
        // Findings are numbered from 1 up to NUMERR. Both markers in the text take the same
        // number, since arg replaces each occurrence of the lowest one: for i = 2, VISOPOMBA2
        // reads "1.1.2 Zavorni sistem - okvara 2".
        vis.insert(QStringLiteral("VISOPOMBA%1").arg(i),
                   QAny(QStringLiteral("1.1.%1 Zavorni sistem - okvara %1").arg(i)));
        vis.insert(QStringLiteral("VISOCENA%1").arg(i), QAny(QStringLiteral("N")));
    }
    // findingLinesPrintWhole later adds VISOPIS1, the remark of finding 1, to this same VISTEST605
    // entry.
    veh["VIS"].insert("VISTEST605", vis);
    return veh;
}

// The page count as pdfinfo reports it. When the tool does not start, takes over ten seconds or
// prints no "Pages:" line, as for a missing file, the answer is -1, which matches no expected
// count and so fails the comparison.
int pdfPages(const QString &path)
{
    QProcess info;
    info.start("pdfinfo", { path });
    if (!info.waitForFinished(10000))
        return -1;
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// For each page of the PDF: the sheet's width and the right edge of its rightmost word.
QList<QPair<qreal, qreal>> rightmostWords(const QString &path)
{
    QProcess text;
    // With -bbox pdftotext writes markup that gives each word its box, and "-" sends it to
    // standard output. A tool that does not start or finish gives an empty list, which the
    // caller's check for two pages catches.
    text.start("pdftotext", { "-bbox", path, "-" });
    if (!text.waitForFinished(10000))
        return {};
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    QList<QPair<qreal, qreal>> pages;
    // One pattern finds both kinds of tag in document order: group 1 is filled for a page, group 2
    // for a word, so a word belongs to the page tag found last. A page 595 wide with words ending
    // at 120 and 480 gives the pair 595, 480.
    const QRegularExpression tag("<page width=\"([\\d.]+)\"|<word [^>]*xMax=\"([\\d.]+)\"");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The right edge starts at 0, so a page without words stays at 0 and can be told apart by
        // the caller.
        if (!m.captured(1).isEmpty())
            pages.append({ m.captured(1).toDouble(), 0.0 });
        else if (!pages.isEmpty())
            pages.last().second = qMax(pages.last().second, m.captured(2).toDouble());
    }
    return pages;
}

// The figures the register record carries under "Meritve", by element name.
QMap<QString, QString> registerFiguresOf(const QDomDocument &record)
{
    QMap<QString, QString> figures;
    // A record without "Meritve" gives a null element here, hence no loop and an empty map. An
    // element that is present but empty still gets its key, so contains() can tell an empty figure
    // from an absent one.
    const QDomElement meritve = record.documentElement().firstChildElement("Meritve");
    for (QDomElement e = meritve.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        figures.insert(e.tagName(), e.text());
    return figures;
}

// The text of the vehicle's paper as the print dialog writes it; empty when none is written.
QString paperOf(const QAny &veh)
{
    // The record decides which template is fetched, so the category and brakes must be set before
    // this call. Anything but a Hash means that no template came.
    QAny doc = getPrintTemplateFromDb(veh);
    if (doc.type() != QAny::Hash)
        return QString();
    doc["DATA"].insert("VAL", veh.clone());
    DialogPrint dialog(nullptr, doc);
    const QString pdf = dialog.writePdf();
    // Simplifying turns line breaks and column gaps into single spaces, so a table row can be
    // looked for as one string such as "Sprednja 80".
    return pdf.isEmpty() ? QString() : TestSupport::pdfText(pdf).simplified();
}

} // namespace

void TstDialogPrint::init()
{
    // A station that is not ready fails init, and QtTest then skips the test function instead of
    // running it on half a station.
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    VisFixtures::logIn(VisFixtures::MainInspector);
    // With the file box off and PDF output on, pressing Print writes straight into print/ and no
    // modal dialog holds up the test. Tests about the box itself turn PRINTDLG/dlg on again before
    // they open the dialog.
    station->setSetting("PRINTDLG/dlg", false);
    station->setSetting("PRINTDLG/pdf", true);
}

void TstDialogPrint::cleanup()
{
    // The test functions keep their dialogs in local variables, so these are gone before the
    // station is. The order matters because a dialog writes its settings as it closes.
    station.reset();
}

// Builds the dialog without showing it. Null comes back when no template is found: QVERIFY returns
// without a value and cannot stand in a function that has one to return, so the check is left to
// the caller.
std::unique_ptr<DialogPrint> TstDialogPrint::openDialog(int findings, const QString &regno)
{
    QAny veh = reportRecord(findings, regno);
    QAny doc = getPrintTemplateFromDb(veh);
    if (doc.type() != QAny::Hash)
        return nullptr;
    doc["DATA"].insert("VAL", veh.clone());
    return std::make_unique<DialogPrint>(nullptr, doc);
}

// Presses the Print button, after choosing the named page button if one is given. Without a name
// the dialog's own choice stands, which for a two-page report is both pages: six findings printed
// this way give a PDF of two pages. The job has run by the time this returns, so callers check the
// result at once.
void TstDialogPrint::print(DialogPrint &dialog, const char *radio)
{
    if (radio)
        dialog.findChild<QRadioButton *>(radio)->setChecked(true);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonPrint"), Qt::LeftButton);
}

// An empty name gives the folder with its slash at the end; failingJobIsNotPrinted cuts that one
// character off to get the folder's own name.
QString TstDialogPrint::printFile(const QString &name) const
{
    return station->filePath("print/" + name);
}

int TstDialogPrint::testLogRows(const QString &text)
{
    // The pattern has a wildcard at its front alone, so a row counts if its text ends in ": " and
    // the given words; a text that goes on after them does not match.
    const QAny rows = dbAccess()->query("select count(*) as N from orxL.logs where LTEXT like ?",
                                        { "%: " + text });
    return int(rows.value(0).value("N").toLongLong());
}

void TstDialogPrint::pagesByFindings_data()
{
    QTest::addColumn<int>("findings");
    QTest::addColumn<int>("pages");
    // The two rows stand on either side of the limit: five finding lines still fit on the first
    // page, the sixth brings a second one.
    QTest::newRow("5 lines") << 5 << 1;
    QTest::newRow("6 lines") << 6 << 2;
}

void TstDialogPrint::pagesByFindings()
{
    QFETCH(int, findings);
    QFETCH(int, pages);
    auto dialog = openDialog(findings);
    QVERIFY(dialog);
    // The dialog is not shown here, so isVisible would be false for one page and for two. isHidden
    // tells whether the group itself was hidden.
    QCOMPARE(dialog->findChild<QGroupBox *>("groupBoxPage")->isHidden(), pages == 1);
    print(*dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const QString pdf = printFile("LJ AB-123.pdf");
    QCOMPARE(pdfPages(pdf), pages);
    // The dialog closes after printing; the banner says where the report went.
    const QString where = "Zapisnik je shranjen v datoteko " + QDir::toNativeSeparators(pdf);
    QVERIFY2(sysMsgStrip()->holdsMessage(where), qPrintable(sysMsgStrip()->currentMessage()));
    // "tiskanje" is logged for a single page only.
    QCOMPARE(testLogRows("tiskanje"), pages == 1 ? 1 : 0);
    // For looking at the pages and the form: ORX_KEEP_PDF names a folder.
    const QString keep = qEnvironmentVariable("ORX_KEEP_PDF");
    if (!keep.isEmpty()) {
        QFile::copy(pdf, QStringLiteral("%1/report-%2.pdf").arg(keep).arg(pages));
        // The printed dialog has already closed as accepted, so a second one is built from the
        // same findings for the picture. This comes after the log was counted.
        auto shown = openDialog(findings);
        shown->resize(1280, 800);
        shown->show();
        shown->grab().save(QStringLiteral("%1/dialogprint-%2.png").arg(keep).arg(pages));
    }
}

void TstDialogPrint::findingLinesPrintWhole_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("findings");
    QTest::addColumn<QString>("remark");
    const QString remark = QStringLiteral(
        "Levi zadnji zavorni disk je močno obrabljen in razpokan, desni zavorni boben kaže sledi "
        "olja na oblogah; zavorna tekočina je pod oznako MIN, gibke cevi so razpokane ob vpetju "
        "na zadnjo premo.");
    // Each category's template: a passenger car, a truck, a trailer, a tractor.
    for (const char *category : { "M1", "N3", "O2", "T1" }) {
        // Four rows for each category: the remark as written, the same in capitals, a text of
        // mostly wide letters that needs the most room for its length, and six findings to bring
        // on the second page.
        QTest::addRow("%s, one finding", category) << category << 1 << remark;
        QTest::addRow("%s, in capitals", category) << category << 1 << remark.toUpper();
        QTest::addRow("%s, wide capitals", category)
            << category << 1
            << QStringLiteral("OMEJEVALNIK MOMENTA DOVODNE MEMBRANE MANJKA, OHIŠJE HOMOLOGIRANEGA "
                              "MODULA ODMAKNJENO "
                              "OD NOSILCA, MOMENTNI DOMET MOTORNE ZAVORE NAD MEJO, DODATNI MODUL "
                              "NI HOMOLOGIRAN.");
        QTest::addRow("%s, a second page", category) << category << 6 << remark;
    }
}

// The evaluation wraps a finding and its remark into lines of up to 129 characters: each line
// prints whole on the paper, in capitals too; the note of a second page stands only where one
// follows.
void TstDialogPrint::findingLinesPrintWhole()
{
    QFETCH(QString, category);
    QFETCH(int, findings);
    QFETCH(QString, remark);
    // Keeps the test honest when the texts are edited: a remark of 129 characters or fewer might
    // fit on one line and would no longer prove anything about wrapping.
    QVERIFY(remark.size() > 129);
    QAny veh = reportRecord(findings, "LJ AB-123");
    // The category has to be changed before the template is fetched, as the template is picked
    // from the record.
    veh["CATTEGORY"] = QAny(category);
    veh["VIS"]["VISTEST605"].insert("VISOPIS1", QAny(remark));
    QAny doc = getPrintTemplateFromDb(veh);
    QVERIFY(doc.type() == QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    DialogPrint dialog(nullptr, doc);
    print(dialog);
    const QString pdf = printFile("LJ AB-123.pdf");
    // Joining the printed lines with single spaces lets the wrapped remark be found as one
    // unbroken string. A line cut at its end, or a word broken in two, would make the search fail.
    const QString text = TestSupport::pdfText(pdf).simplified();
    QVERIFY2(text.contains(remark), qPrintable(text));
    // U+2026 is the ellipsis sign, the mark left where a text was shortened to fit its field.
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
    // The data has either one finding or six, so "more than one" here stands for a report with a
    // second page.
    QCOMPARE(text.contains("nadaljevanje na strani 2"), findings > 1);
}

void TstDialogPrint::numberingTakesFirstFree()
{
    // Nothing has been written yet, so the folder has to be made before the two names can be
    // taken. Empty files are enough: it is the name that counts, not the content.
    QDir().mkpath(printFile(""));
    for (const char *name : { "LJ AB-123.pdf", "LJ AB-123-2.pdf" }) {
        QFile f(printFile(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    // The plain name and -2 are taken, so the first report fills the gap at -1. That file then
    // exists too, and the next report passes over -2 and lands on -3.
    QCOMPARE(dialog->writePdf(), printFile("LJ AB-123-1.pdf"));
    QCOMPARE(dialog->writePdf(), printFile("LJ AB-123-3.pdf"));
    QVERIFY(QFileInfo(printFile("LJ AB-123-3.pdf")).size() > 0);
}

void TstDialogPrint::acceptMatrix_data()
{
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QList<bool>>("acceptedAfter");
    // The dialog is accepted once both pages have been printed, in two jobs or in one. Page 1
    // printed twice does not make up for page 2, so "1+1" stays open after both jobs.
    QTest::newRow("1") << QStringList { "radioButtonPg1" } << QList<bool> { false };
    QTest::newRow("2") << QStringList { "radioButtonPg2" } << QList<bool> { false };
    QTest::newRow("1+2") << QStringList { "radioButtonPg1", "radioButtonPg2" }
                         << QList<bool> { false, true };
    QTest::newRow("1+1") << QStringList { "radioButtonPg1", "radioButtonPg1" }
                         << QList<bool> { false, false };
    QTest::newRow("both") << QStringList { "radioButtonPgB" } << QList<bool> { true };
}

void TstDialogPrint::acceptMatrix()
{
    QFETCH(QStringList, jobs);
    // The lists run side by side: entry i says whether the dialog is accepted after job i. For
    // "1+2" that is no after page 1 and yes after page 2.
    QFETCH(QList<bool>, acceptedAfter);
    auto dialog = openDialog(6);
    QVERIFY(dialog);
    // Counts the jobs of one page, since each of those leaves a "tiskanje" row and a job of both
    // pages leaves none: "1+2" expects 2 rows, "both" expects 0.
    int single = 0;
    for (int i = 0; i < jobs.size(); ++i) {
        print(*dialog, qPrintable(jobs.at(i)));
        if (jobs.at(i) != "radioButtonPgB")
            ++single;
        QCOMPARE(dialog->result() == QDialog::Accepted, acceptedAfter.at(i));
    }
    QCOMPARE(testLogRows("tiskanje"), single);
}

void TstDialogPrint::failingJobIsNotPrinted()
{
    // A file where the folder belongs: no PDF can be written.
    QFile blocker(printFile("").chopped(1));
    // Opening for writing creates the file, and nothing needs to be in it. Its name alone keeps
    // the folder from being made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    print(*dialog);
    QVERIFY(!dialog->isPage1Printed());
    QVERIFY(dialog->result() != QDialog::Accepted);
    QCOMPARE(testLogRows("tiskanje"), 0);
    // The report file for other uses needs the same folder, and its failure is told by an empty
    // path.
    QVERIFY(dialog->writePdf().isEmpty());
}

void TstDialogPrint::failedJobIsNotDone_data()
{
    QTest::addColumn<int>("findings");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("fileOpens");
    // The first row fails before the file is open, the other three after it. The radio name is
    // empty where the report has one page and there is nothing to choose.
    QTest::newRow("file cannot be opened") << 1 << QString() << false;
    QTest::newRow("page cannot be placed") << 1 << QString() << true;
    QTest::newRow("page 1 of 2 cannot be placed") << 6 << "radioButtonPg1" << true;
    QTest::newRow("both pages cannot be placed") << 6 << "radioButtonPgB" << true;
}

// The job fails once its PDF file is chosen: the name in print/ is a link left into a folder
// that is gone, or the file is open when the page turns out not to fit (a right margin that
// leaves the page no width). Neither the print nor the report file may then count as done.
void TstDialogPrint::failedJobIsNotDone()
{
    QFETCH(int, findings);
    QFETCH(QString, radio);
    QFETCH(bool, fileOpens);
    const QString pdf = printFile("LJ AB-123.pdf");
    if (fileOpens) {
        // The value has to be in the settings before openDialog below builds the dialog.
        station->setSetting("PRINTDLG/ADJUSTR", -1000000);
    } else {
        QVERIFY(QDir().mkpath(printFile("")));
        // The link's name lies in print/, which must exist first, but its target lies in a folder
        // "gone" that is never made. QFile::exists answers false for such a link, so the name
        // looks free, and the failure comes when the file is opened for writing.
        QVERIFY(QFile::link(station->filePath("gone/LJ AB-123.pdf"), pdf));
    }
    auto dialog = openDialog(findings);
    QVERIFY(dialog);
    print(*dialog, radio.isEmpty() ? nullptr : qPrintable(radio));
    QVERIFY(!dialog->isPage1Printed());
    QVERIFY(dialog->result() != QDialog::Accepted);
    QCOMPARE(testLogRows("tiskanje"), 0);
    // The two failures have their own messages: one says that printing could not be started, the
    // other that it did not succeed. Both name the PDF's path.
    const QString reason = fileOpens ? QString::fromUtf8("Tiskanje ni uspelo: %1")
                                     : QString::fromUtf8("Tiskanja ni mogoče začeti: %1");
    QVERIFY2(sysMsgStrip()->holdsMessage(reason.arg(pdf)),
             qPrintable(sysMsgStrip()->currentMessage()));
    // Nor is a report file handed on to save-as or the mail.
    QVERIFY(dialog->writePdf().isEmpty());
}

void TstDialogPrint::rightMarginOfBothPages_data()
{
    QTest::addColumn<bool>("printJob");
    QTest::addColumn<bool>("settingWide");
    QTest::addColumn<bool>("firstPageWide");
    QTest::addColumn<bool>("leftHalf");
    // Three cases for each of the two routes. ADJUSTR alone is expected to push the text into the
    // left half; the first page's own margin must leave both pages as they were.
    for (const bool printJob : { false, true }) {
        const char *route = printJob ? "print both" : "report file";
        QTest::addRow("%s, template margins", route) << printJob << false << false << false;
        QTest::addRow("%s, ADJUSTR", route) << printJob << true << false << true;
        QTest::addRow("%s, first page's own margin", route)
            << printJob << false << true << false;
    }
}

// A right margin as wide as the page draws the page into the left half of the sheet. A
// two-page report takes its margins from the second page, and ADJUSTR overrides them.
void TstDialogPrint::rightMarginOfBothPages()
{
    QFETCH(bool, printJob);
    QFETCH(bool, settingWide);
    QFETCH(bool, firstPageWide);
    QFETCH(bool, leftHalf);
    QAny veh = reportRecord(6, "LJ AB-123");
    QAny doc = getPrintTemplateFromDb(veh);
    QVERIFY(doc.type() == QAny::Hash);
    // The wider of the two page templates is taken, so the margin is at least as wide as whichever
    // page is drawn.
    const int wide = int(qMax(doc.value("WIDTH").toLongLong(),
                              getPrintTemplatePG2FromDb().value("WIDTH").toLongLong()));
    QVERIFY(wide > 0);
    if (settingWide)
        station->setSetting("PRINTDLG/ADJUSTR", wide);
    // Changes the margin in the first page's template alone, which a two-page report must
    // disregard.
    if (firstPageWide)
        doc["DATA"]["ADJUST"].insert("RIGHT", QAny(wide));
    doc["DATA"].insert("VAL", veh.clone());
    DialogPrint dialog(nullptr, doc);
    QString pdf;
    if (printJob) {
        print(dialog, "radioButtonPgB");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        pdf = printFile("LJ AB-123.pdf");
    } else {
        pdf = dialog.writePdf();
    }
    // The report file route chose no page button, and still both pages are expected in it.
    const QList<QPair<qreal, qreal>> pages = rightmostWords(pdf);
    QCOMPARE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        const qreal half = pages.at(i).first / 2;
        const qreal right = pages.at(i).second;
        // A page without text has its right edge at 0 and would pass for one kept in the left
        // half, so it is ruled out first.
        QVERIFY2(right > 0, qPrintable(QString("page %1 has no text").arg(i + 1)));
        // One comparison serves both expectations. On a sheet 595 wide half is 297.5, and one unit
        // is allowed for rounding: a last word ending at 298 counts as the left half, one ending
        // at 540 does not, and either must agree with leftHalf.
        QVERIFY2((right <= half + 1) == leftHalf,
                 qPrintable(QString("page %1 ends at %2 of %3")
                                .arg(i + 1)
                                .arg(right)
                                .arg(pages.at(i).first)));
    }
}

void TstDialogPrint::registrationStaysInFolder()
{
    auto dialog = openDialog(1, "../../x");
    QVERIFY(dialog);
    const QString pdf = dialog->writePdf();
    // The path from printFile ends in a slash, so absolutePath gives the print folder itself and
    // both sides have the same form.
    QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(printFile("")).absolutePath());
    // Each slash of the registration becomes an underscore and the dots stay, so "../../x" turns
    // into one plain file name.
    QCOMPARE(QFileInfo(pdf).fileName(), QString(".._.._x.pdf"));
}

void TstDialogPrint::saveAsReplacesAndAccepts()
{
    const QString target = station->filePath("kopija.pdf");
    {
        // A file already stands at the target, so the save has to replace it and not just create
        // it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    // An empty name is the answer of a user who cancels the file box. The dialog then stays open
    // and no folder is remembered.
    Prompt::setNextFileName(QString());
    QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QVERIFY(dialog->result() != QDialog::Accepted);
    QCOMPARE(dialog->readFPath(), QString());
    Prompt::setNextFileName(target);
    QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The copy is as large as the report kept in print/, which also shows that the three bytes of
    // "old" are gone.
    QCOMPARE(QFileInfo(target).size(), QFileInfo(printFile("LJ AB-123-1.pdf")).size());
    QCOMPARE(dialog->readFPath(), QFileInfo(target).absolutePath());
    // A saved copy is no print, so the log gets no "tiskanje" row.
    QCOMPARE(testLogRows("tiskanje"), 0);
    QVERIFY(sysMsgStrip()->holdsMessage("Kopija zapisnika je shranjena v datoteko "
                                        + QDir::toNativeSeparators(target)));
}

// A report names the vehicle's owner: its folder, its file and the copy saved elsewhere are the
// program's user's alone.
void TstDialogPrint::reportIsItsUsersOnly()
{
    const QString target = station->filePath("kopija.pdf");
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    Prompt::setNextFileName(target);
    QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The modes are octal: 0700 lets the owner alone enter and list the folder, 0600 lets the
    // owner alone read and write the file.
    QCOMPARE(TestSupport::fileMode(printFile("")), 0700);
    // The report's name is read from the folder and not assumed; the count makes sure that first()
    // has an entry and that no second file goes unchecked.
    const QStringList reports = QDir(printFile("")).entryList(QDir::Files);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(TestSupport::fileMode(printFile(reports.first())), 0600);
    QCOMPARE(TestSupport::fileMode(target), 0600);
}

// Print options that the settings file does not take on closing are said.
void TstDialogPrint::unwrittenPrintSettingsSaid()
{
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    // A changed option gives the dialog something to write when it closes.
    dialog->findChild<QSpinBox *>("spinBoxCopies")->setValue(2);
    UnwritableSettings unwritable(settingsFileName());
    QVERIFY(unwritable.isReady());
    // Destroying the dialog is what writes the settings, so it must happen while the file is still
    // held unwritable, and before the banner is read.
    dialog.reset();
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Nastavitev ni bilo mogoče zapisati v datoteko %1!")
            .arg(QDir::toNativeSeparators(settingsFileName()))));
}

// The folder for a PDF is chosen in a dialog that saves: its button reads "Shrani", not "Odpri".
void TstDialogPrint::pdfFolderDialogSaves()
{
    station->setSetting("PRINTDLG/dlg", true);
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QCheckBox *>("checkBoxDlg")->isChecked());
    // Starts at the value that would be wrong, so a box that never opened cannot pass the check
    // below.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString title;
    // The file box runs its own event loop inside print(), which does not return until the box is
    // closed. The timer fires in that loop, reads the box and rejects it; without the reject the
    // test would hang.
    QTimer::singleShot(0, [&] {
        auto *folder = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(folder);
        mode = folder->acceptMode();
        title = folder->windowTitle();
        folder->reject();
    });
    print(*dialog);
    QCOMPARE(title, QStringLiteral("Pot za Tiskanje pdf potrdila"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QVERIFY(dialog->result() != QDialog::Accepted);
}

void TstDialogPrint::everyPathHoldsThePagesChosen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("pages");
    const QStringList first { "Stran 1" };
    const QStringList second { "Stran 2" };
    const QStringList both { "Stran 1", "Stran 2" };
    for (const char *path : { "print, file box", "save as", "mail" }) {
        QTest::addRow("%s, Obe", path) << path << "radioButtonPgB" << both;
        QTest::addRow("%s, 1", path) << path << "radioButtonPg1" << first;
        QTest::addRow("%s, 2", path) << path << "radioButtonPg2" << second;
    }
}

// A two-page report written to a file holds the pages the choice names, one file for them,
// whether it is printed into a PDF with the file box on (as a fresh station has it), saved as,
// or attached to a mail.
void TstDialogPrint::everyPathHoldsThePagesChosen()
{
    QFETCH(QString, path);
    QFETCH(QString, radio);
    QFETCH(QStringList, pages);
    // init turned the file box off; this row of tests wants it on, so that the print route has to
    // pass through it.
    station->setSetting("PRINTDLG/dlg", true);
    auto dialog = openDialog(6);
    QVERIFY(dialog);
    dialog->findChild<QRadioButton *>(radio)->setChecked(true);
    QString pdf = printFile("LJ AB-123.pdf");
    bool answered = false;
    QTimer answer;
    // The time at which a box appears is not known, so the timer keeps looking every 10 ms and
    // does nothing until a modal window it knows is up. The file box is accepted with the name it
    // offers, by a call through the meta-object because QFileDialog's accept is protected. The
    // mail dialog is rejected, since its attachment is already written by then.
    connect(&answer, &QTimer::timeout, [&answered] {
        QWidget *modal = QApplication::activeModalWidget();
        if (qobject_cast<QFileDialog *>(modal))
            QMetaObject::invokeMethod(modal, "accept");
        else if (auto *mail = qobject_cast<DialogMail *>(modal))
            mail->reject();
        else
            return;
        answered = true;
    });
    answer.start(10);
    if (path == QLatin1String("print, file box")) {
        print(*dialog);
    } else if (path == QLatin1String("save as")) {
        // The saved copy is the file examined on this route; the other two are judged by the
        // report in print/.
        pdf = station->filePath("kopija.pdf");
        Prompt::setNextFileName(pdf);
        QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    } else {
        QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonEmail"), Qt::LeftButton);
    }
    // Printing and mailing must have opened a box that the timer answered. Saving takes its name
    // from Prompt, so there no box may have appeared: answered is then false, the comparison true,
    // and the check holds.
    QVERIFY(answered != (path == QLatin1String("save as")));
    // Two chosen pages must not end up in two files. The count holds for saving too, where the
    // report stays in print/ beside the copy elsewhere.
    QCOMPARE(QDir(printFile("")).entryList(QDir::Files).size(), 1);
    QCOMPARE(pdfPages(pdf), pages.size());
    const QString text = TestSupport::pdfText(pdf);
    // Both labels are looked for in each case, so a page that was not chosen fails the test just
    // as a missing one does.
    for (const char *page : { "Stran 1", "Stran 2" })
        QCOMPARE(text.contains(QLatin1String(page)), pages.contains(QLatin1String(page)));
}

// The PDF is drawn as text and lines, not as a picture: its text can be read back.
void TstDialogPrint::pdfCarriesText()
{
    QAny veh = reportRecord(1, "LJ AB-123");
    QAny doc = getPrintTemplateFromDb(veh);
    QVERIFY(doc.type() == QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    DialogPrint dialog(nullptr, doc);
    const QString verdict
        = doc.value("DATA").value("VAL").value("REZULTAT").value("TXT1").toString();
    // Every text contains the empty string, so an empty verdict would make the check on the PDF
    // pass without proving anything.
    QVERIFY(!verdict.isEmpty());
    const QString pdf = dialog.writePdf();
    QVERIFY(!pdf.isEmpty());
    const QString text = TestSupport::pdfText(pdf).simplified();
    QVERIFY2(text.contains("LJ AB-123"), qPrintable(text));
    QVERIFY2(text.contains("123-4567"), qPrintable(text));
    QVERIFY2(text.contains(verdict.simplified()), qPrintable(verdict));
    // The vehicle's mass in kg, as the label says (1350 kg, not 1324 daN).
    QVERIFY2(text.contains(QRegularExpression("Masa vozila \\(kg\\): *1350")), qPrintable(text));
}

// The report's exhaust table: each figure in the row of its own quantity, under the heading of
// the speed it was measured at.
void TstDialogPrint::exhaustFiguresUnderTheirHeadings()
{
    const QAny doc = getPrintTemplateFromDb(reportRecord(1, "LJ AB-123"));
    const QAny objects = doc.value("TEMPLATE");
    QAny table;
    // The table has no name to go by, so it is found by its content: the template object whose
    // cells hold the placeholder for _COB.
    for (int i = 0; i < objects.size(); ++i) {
        if (objects.value(i).value("FLDTXT").toJson().contains("$$ EXH EXHAUST _COB"))
            table = objects.value(i);
    }
    QVERIFY(table.type() == QAny::Hash);
    // Cells are keyed by row and column. Row 0 holds the headings and column 0 the names of the
    // quantities, so each figure can be checked against both. Two cells at one place would leave
    // one of them out, and the final list would come up short.
    QMap<QPair<qint64, qint64>, QString> cells;
    const QAny texts = table.value("FLDTXT");
    for (int i = 0; i < texts.size(); ++i)
        cells.insert({ texts.value(i).value("ROW").toLongLong(),
                       texts.value(i).value("COL").toLongLong() },
                     texts.value(i).value("TEXT").toString());
    const QMap<QString, QString> quantity {
        { "_COB", "CO (%)" },     { "_COACC", "CO (%)" },      { "_CO2B", "CO2 (%)" },
        { "_CO2ACC", "CO2 (%)" }, { "_LAMBDAACC", "Lambda" }, { "_HCACC", "HC (ppm)" },
        { "_RPMB", "Vrtljaji (1/min)" }, { "_RPMACC", "Vrtljaji (1/min)" },
    };
    QStringList placed;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!it.value().startsWith("$$ EXH EXHAUST "))
            continue;
        // Field 3, counted from 0 between spaces, is the figure's key: "$$ EXH EXHAUST _COB" gives
        // "_COB". An ending of ACC marks the raised engine speed, and the rest belong to idling.
        const QString key = it.value().section(' ', 3);
        const QString heading = key.endsWith("ACC") ? "Povišani vrtljaji" : "Prosti tek";
        QCOMPARE(cells.value({ 0, it.key().second }), heading);
        QCOMPARE(cells.value({ it.key().first, 0 }), quantity.value(key));
        placed << key;
    }
    placed.sort();
    QStringList expected = quantity.keys();
    expected.sort();
    // Comparing sorted lists catches a figure that is missing, one that is unknown and one that is
    // placed twice.
    QCOMPARE(placed, expected);
}

// The report's own file chosen as the target: it stays, and the save succeeds.
void TstDialogPrint::saveAsOntoItsOwnFile()
{
    auto dialog = openDialog(1);
    QVERIFY(dialog);
    // Source and target are now the same file. A save that cleared the target first would lose the
    // report, hence the check on its size.
    Prompt::setNextFileName(printFile("LJ AB-123-1.pdf"));
    QTest::mouseClick(dialog->findChild<QToolButton *>("toolButtonSave"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(printFile("LJ AB-123-1.pdf")).size() > 0);
    // No half-written ".part" file may be left beside the report either.
    QVERIFY(!QFileInfo::exists(printFile("LJ AB-123-1.pdf.part")));
}

void TstDialogPrint::unreadPartsAreNotPrinted_data()
{
    QTest::addColumn<bool>("codeUnread");
    QTest::newRow("station row") << false;
    QTest::newRow("station code") << true;
}

// The station's own row or its code could not be read: no report without the station's name
// and address; the banner says why and the print dialog does not open.
void TstDialogPrint::unreadPartsAreNotPrinted()
{
    QFETCH(bool, codeUnread);
    QAny veh = reportRecord(1, "LJ AB-123");
    QAny doc = getPrintTemplateFromDb(veh);
    QVERIFY(doc.type() == QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    // The template and record were fetched above while the database was still whole, so the
    // failure falls in printReport and not in the preparation. One case makes the station code
    // unreadable as a number, the other takes away the table with the station's row.
    if (codeUnread)
        station->setSetting("STATION/CODE", "7a");
    else
        QVERIFY(dbAccess()->exec("drop table orxG.tslist"));
    // Empties the banner, so the message found at the end comes from this attempt.
    sysMsgStrip()->onClearMsg();
    bool opened = false;
    // The answer dies with the test: a dialog that never opens leaves it to no later test.
    QObject answerScope;
    QTimer::singleShot(0, &answerScope, [&opened] {
        // Reached with a modal window only if the dialog opened after all. Pressing Print is then
        // meant to let it finish, so that the test fails on the opened flag and does not wait.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            QTest::mouseClick(modal->findChild<QToolButton *>("toolButtonPrint"), Qt::LeftButton);
        }
    });
    DialogPrintPrinter printer;
    QVERIFY(!printer.printReport(nullptr, doc));
    QVERIFY(!opened);
    QVERIFY(QDir(station->filePath("print")).entryList({ "*.pdf" }).isEmpty());
    QVERIFY(sysMsgStrip()->holdsMessage(
        "Zapisnik ni natisnjen: podatkov zapisnika (postaja, parametri) ni bilo mogoče "
        "prebrati iz baze."));
}

void TstDialogPrint::brakeFiguresOfPaperAndRegister_data()
{
    QTest::addColumn<bool>("byHand");
    QTest::newRow("measured") << false;
    QTest::newRow("entered by hand") << true;
}

// Each brake figure of the record sent to the register is the slot record's and the paper's.
void TstDialogPrint::brakeFiguresOfPaperAndRegister()
{
    QFETCH(bool, byHand);
    QAny veh = reportRecord(0, "LJ AB-123");
    veh["DOC"]["TSTCFG"]["MANBRK"] = QAny(byHand ? "true" : "false");
    // The figures to compare with are set apart before the record goes to the register and the
    // paper, so they stay as measured whatever those two do.
    const QAny slot = veh.clone();
    QDomDocument sent;
    // The record holds its root element and nothing else, so "Meritve" and the figures in it have
    // to come from writeBrkToXml.
    sent.setContent(QStringLiteral("<ZapisnikTP/>"));
    QVERIFY(writeBrkToXml(&sent, veh.clone()));
    const QMap<QString, QString> registerFigures = registerFiguresOf(sent);

    const QString paper = paperOf(veh);
    QVERIFY(!paper.isEmpty());

    const QAny totals = slot.value("BRK").value("PBRKTOT");
    QCOMPARE(registerFigures.value("osD_U"), totals.value("_DECELSBR").toString());
    QCOMPARE(registerFigures.value("osP_U"), totals.value("_DECELHBR").toString());
    // The weight is kept in kg and the register takes it in daN, so 1350 kg is sent as 1324, while
    // the paper goes on showing 1350 under its label in kg.
    QCOMPARE(registerFigures.value("osT"), kgToDaN(totals.value("_TOTALWEIGHT").toString()));
    QVERIFY2(paper.contains("delovne zavore (%): " + registerFigures.value("osD_U")),
             qPrintable(paper));
    QVERIFY2(paper.contains("Parkirne zavore (%): " + registerFigures.value("osP_U")),
             qPrintable(paper));
    QVERIFY2(paper.contains(QRegularExpression("Masa vozila \\(kg\\): *1350")), qPrintable(paper));
    // Brakes entered by hand have no force for each wheel: the register must lack the element
    // altogether, and the paper may show no number after "Sprednja".
    if (byHand) {
        QVERIFY(!registerFigures.contains("os1_L"));
        QVERIFY2(!paper.contains(QRegularExpression("Sprednja \\d")), qPrintable(paper));
        return;
    }
    const QAny front = slot.value("BRK").value("PBRKF");
    // Forces are kept in N and sent in daN, a tenth of the number. The expected value uses the
    // program's own conversion, so it is rounded the same way.
    QCOMPARE(registerFigures.value("os1_L"), nToDaN(front.value("_BRFFRONTLEFT").toString()));
    QCOMPARE(registerFigures.value("os1_D"), nToDaN(front.value("_BRFFRONTRIGHT").toString()));
    const QString frontRow = QStringLiteral("Sprednja %1 %2")
                                 .arg(registerFigures.value("os1_L"), registerFigures.value("os1_D"));
    QVERIFY2(paper.contains(frontRow), qPrintable(paper));
}

void TstDialogPrint::brakeFiguresOfEveryKind_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("brakes");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QAny truck = BrkFixtures::truckTwoRuns();
    // The two runs stand side by side in one row of the paper, four figures each: "Delovna 1" has
    // 2100 2050 8% 6082 for the first and 3100 3050 18% 8044 for the second.
    QTest::newRow("truck, two runs")
        << "N3" << truck.toJson()
        << QStringList { "Delovna 1 2100 2050 8% 6082 3100 3050 18% 8044",
                         "Delovna 2 1500 1400 12% 5494 2500 2400 22% 7456",
                         "Parkirna 1 1400 1350 10% 5297 2400 2350 35% 8044",
                         "Masa vozila (daN): 11576 23544",
                         "delovne zavore (%): 47", "Parkirne zavore (%): 19" }
        << QStringList {};
    // Forces of 800 and 620 N print as 80 and 62 daN, together 142. The right side is blank in the
    // record and must be blank on paper, so a 0 after the left figure or in the parking brake's
    // row is an error.
    QTest::newRow("moped, one side measured")
        << "L1e"
        << R"({"HEADER":{"TTYPE":"PASSENGER"},
               "PBRKF":{"_BRFFRONTLEFT":"800","_BRFFRONTRIGHT":""},
               "PBRKR":{"_BRFREARLEFT":"620","_BRFREARRIGHT":""},
               "PBRKH":{"_BRFHBRLEFT":"","_BRFHBRRIGHT":""},
               "PBRKTOT":{"_DECELSBR":"55","_TOTALWEIGHT":"180"}})"
        << QStringList { "Sprednja 80", "Zadnja 62", "Skupaj 142", "delovne zavore (%): 55" }
        << QStringList { "Sprednja 80 0", "Parkirna 0", "Skupaj 142 0" };
}

// The paper of every kind of brake test prints the figures measured, and nothing for what was
// not.
void TstDialogPrint::brakeFiguresOfEveryKind()
{
    QFETCH(QString, category);
    QFETCH(QString, brakes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QAny veh = reportRecord(0, "LJ AB-123");
    // The category stands in two places of the record, and both are set so that they do not
    // contradict each other.
    veh["CATTEGORY"] = QAny(category);
    veh["DOC"]["DOC"]["P_KATEGORIJA"] = QAny(category);
    veh["BRK"] = QAny::fromJson(brakes);
    const QString paper = paperOf(veh);
    QVERIFY(!paper.isEmpty());
    for (const QString &line : shown)
        QVERIFY2(paper.contains(line), qPrintable(line + QStringLiteral(" in: ") + paper));
    for (const QString &line : absent)
        QVERIFY2(!paper.contains(line), qPrintable(line + QStringLiteral(" in: ") + paper));
}

void TstDialogPrint::registerCarriesThePapersFigures_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QAny>("brakes");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // An entry of the sent list reads name=value. Nothing after the sign means that the element
    // must be there and be empty.
    QTest::newRow("truck, two runs")
        << "N3" << BrkFixtures::truckTwoRuns() << QStringList { "osD_U=47", "osP_U=19" }
        << QStringList { "delovne zavore (%): 47", "Parkirne zavore (%): 19" } << QStringList {};
    // The total osD_S is 491 although 294 and 196 add up to 490, so it is not the sum of the two
    // rounded figures. The right side was not measured, and os1_D must go out empty.
    QTest::newRow("motorcycle") << "L3e" << BrkFixtures::motorcycle()
                                << QStringList { "os1_L=294", "os2_L=196", "os1_D=", "osD_S=491",
                                                 "osD_U=58" }
                                << QStringList { "Sprednja 294", "Zadnja 196",
                                                 "delovne zavore (%): 58" }
                                << QStringList {};
    // Its third service axle, TBRK4, holds a difference and no forces.
    QTest::newRow("trailer, third axle without forces")
        << "O3" << BrkFixtures::truck() << QStringList { "os3_R=" } << QStringList {}
        << QStringList { "45%" };
}

// The register's record carries each brake figure the paper prints, and nothing that the
// register's template held stands beside them as a reading.
void TstDialogPrint::registerCarriesThePapersFigures()
{
    QFETCH(QString, category);
    QFETCH(QAny, brakes);
    QAny veh = reportRecord(0, "LJ AB-123");
    veh["CATTEGORY"] = QAny(category);
    veh["DOC"]["DOC"]["P_KATEGORIJA"] = QAny(category);
    veh["BRK"] = brakes.clone();
    QDomDocument record;
    // The record starts with figures already in it, as a template might hold them. For the
    // motorcycle os1_L goes from 0 to 294 and os1_D from 0 to empty; for the trailer the 7 in
    // os3_R has to be emptied, since that axle has no forces.
    record.setContent(QStringLiteral("<ZapisnikTP><Meritve><os1_L>0</os1_L><os1_D>0</os1_D>"
                                     "<os3_R>7</os3_R></Meritve></ZapisnikTP>"));
    QVERIFY(writeBrkToXml(&record, veh.clone()));
    const QMap<QString, QString> registerFigures = registerFiguresOf(record);

    const QString paper = paperOf(veh);
    QVERIFY(!paper.isEmpty());
    QFETCH(QStringList, sent);
    for (const QString &element : sent) {
        const QString name = element.section(QLatin1Char('='), 0, 0);
        // Asked first because value() gives an empty string for an absent name as well, and
        // "os1_D=" would then pass without the element.
        QVERIFY2(registerFigures.contains(name), qPrintable(name));
        QCOMPARE(name + QLatin1Char('=') + registerFigures.value(name), element);
    }
    QFETCH(QStringList, shown);
    for (const QString &line : shown)
        QVERIFY2(paper.contains(line), qPrintable(line + QStringLiteral(" in: ") + paper));
    QFETCH(QStringList, absent);
    for (const QString &line : absent)
        QVERIFY2(!paper.contains(line), qPrintable(line + QStringLiteral(" in: ") + paper));
}

void TstDialogPrint::staysWithinScreen_data()
{
    QTest::addColumn<QSize>("savedSize");
    QTest::addColumn<int>("makeLength");
    QTest::newRow("saved wider than the screen") << QSize(3440, 700) << 4;
    QTest::newRow("saved taller than the screen") << QSize(700, 3440) << 4;
    QTest::newRow("a make of 200 letters") << QSize() << 200;
}

// Whatever the settings file holds and however long the make, the dialog opens within the
// screen and saves no size past it.
void TstDialogPrint::staysWithinScreen()
{
    QFETCH(QSize, savedSize);
    QFETCH(int, makeLength);
    // A default QSize is invalid, so the row with the long make leaves the settings alone. For the
    // others a plain widget of that size produces the bytes, in the form Qt itself saves and
    // restores.
    if (savedSize.isValid()) {
        QWidget big;
        big.setGeometry(QRect(QPoint(0, 50), savedSize));
        station->setSetting("PRINTDLG/geometry", big.saveGeometry());
    }
    QAny veh = reportRecord(2, "LJ AB-123");
    veh["MAKE"] = QAny(QString(makeLength, QLatin1Char('W')));
    QAny doc = getPrintTemplateFromDb(veh);
    QCOMPARE(doc.type(), QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The inner block ends the dialog's life, and with it its size is saved, before the
        // settings file is read below.
        DialogPrint dialog(nullptr, doc);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The frame is measured and not the inner area, so that a title bar or border past the
        // screen's edge counts too.
        const QRect frame = dialog.frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(frame.x())
                                                        .arg(frame.y())));
    }
    QWidget restored;
    // A second widget takes up the saved bytes, which turns them back into a size that can be
    // compared with the screen.
    restored.restoreGeometry(QSettings(station->filePath("ORX3PadDesk.ini"), QSettings::IniFormat)
                                 .value("PRINTDLG/geometry")
                                 .toByteArray());
    QVERIFY(restored.width() <= screen.width() && restored.height() <= screen.height());
}

void TstDialogPrint::previewShowsPageWidth_data()
{
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<QSize>("savedSize");
    QTest::addColumn<bool>("stationScreen");
    // The template's page at the widest a dialog is on a station screen.
    QTest::newRow("template page on a station screen") << 0 << QSize() << true;
    // A size saved narrower than the page opens wide enough for it.
    QTest::newRow("saved narrower than the page") << 700 << QSize(500, 500) << false;
}

// The preview shows the page's whole width; only its height scrolls.
void TstDialogPrint::previewShowsPageWidth()
{
    QFETCH(int, pageWidth);
    QFETCH(QSize, savedSize);
    QFETCH(bool, stationScreen);
    if (savedSize.isValid()) {
        QWidget narrow;
        narrow.setGeometry(QRect(QPoint(10, 50), savedSize));
        station->setSetting("PRINTDLG/geometry", narrow.saveGeometry());
    }
    QAny veh = reportRecord(2, "LJ AB-123");
    QAny doc = getPrintTemplateFromDb(veh);
    QCOMPARE(doc.type(), QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    // A page width of 0 leaves the template's own; 700 is set against a saved dialog of 500 x 500,
    // which must then open wider than it was saved.
    if (pageWidth > 0)
        doc.insert("WIDTH", QAny(qint64(pageWidth)));
    DialogPrint dialog(nullptr, doc);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The offscreen screen is narrower than a station's.
    if (stationScreen)
        dialog.resize(LayoutCheck::stationDialogSize());
    // The layout has to take up the new size before the page and the viewport are measured.
    LayoutCheck::settle(&dialog);
    auto *area = dialog.findChild<QScrollArea *>("scrollArea");
    const int page = dialog.findChild<QWidget *>("widget")->width();
    // A page wider than the screen the dialog opened on is shown smaller, never cut.
    QVERIFY(page > 0 && page <= int(doc.value("WIDTH").toLongLong()));
    // The viewport is the part of the scroll area that is really seen, without frame and scroll
    // bars. It must be at least as wide as the page, or part of each line would lie out of sight.
    QVERIFY2(area->viewport()->width() >= page,
             qPrintable(QStringLiteral("%1 of %2 shown").arg(area->viewport()->width()).arg(page)));
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(LayoutCheck::saveScreen(&dialog, QStringLiteral("dialogprint-%1").arg(page)));
}

// One Escape closes the print dialog; the dialog it was opened from stays open.
void TstDialogPrint::escapeClosesOnlyItself()
{
    QAny veh = reportRecord(2, "LJ AB-123");
    QAny doc = getPrintTemplateFromDb(veh);
    QCOMPARE(doc.type(), QAny::Hash);
    doc["DATA"].insert("VAL", veh.clone());
    QDialog opener;
    opener.resize(300, 200);
    // Stands for a print dialog that never ran, as exec gives neither result this value.
    int printResult = -1;
    bool openerShownAfter = false;
    // Two event loops are nested here. The opener's loop fires this timer, which runs the print
    // dialog in a loop of its own, and that one fires the inner timer with the key press. The
    // print dialog lives inside the lambda, so it is gone before the opener that is its parent.
    QTimer::singleShot(0, &opener, [&] {
        DialogPrint dialog(&opener, doc);
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : static_cast<QWidget *>(&dialog),
                            Qt::Key_Escape);
        });
        printResult = dialog.exec();
        // Gives an Escape still under way the chance to reach the opener before its visibility is
        // read.
        QCoreApplication::processEvents();
        openerShownAfter = opener.isVisible();
        // Ends opener.exec(), which would otherwise wait for good. If Escape had closed the opener
        // already, openerShownAfter would be false.
        opener.done(QDialog::Accepted);
    });
    const int openerResult = opener.exec();
    QCOMPARE(printResult, int(QDialog::Rejected));
    QVERIFY(openerShownAfter);
    QCOMPARE(openerResult, int(QDialog::Accepted));
}

QTEST_MAIN(TstDialogPrint)
#include "tst_dialogprint.moc"
