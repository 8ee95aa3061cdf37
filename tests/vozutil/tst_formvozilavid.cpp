/*
 * Drives the picture browser window through its real widgets against a test station's database,
 * then checks the table, the log rows in vidlogs, the message strip and the files written. Each
 * test builds a Browser, which signs in an inspector, stores finished records and opens the page.
 * Records have to be stored before open(), or be followed by refresh(), because the list is filled
 * by the refresh button. File and print dialogs are answered ahead through Prompt, so the answer
 * must be set before the click that asks for it.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "widgets/prompt.h"
#include "recordfixtures.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "vozutil/formvozilavid.h"
#include "writeoutcome.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Passed to the page by open(). The expected title and log texts spell the same words out, so a
// change here has to be made there too.
const char Reason[] = "Interni nadzor";

QString pictureText(const QImage &image)
{
    QString text;
    imageToBase64(image, text);
    return text;
}

// RGB32 has no transparency, so stampBounds can compare pixels with an opaque qRgb value. A new
// QImage holds undefined pixels until it is filled.
QImage filled(int w, int h, Qt::GlobalColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The picture browser on a fresh station with one finished record.
struct Browser
{
    // The inspector is set before any page exists; the names reappear at the end of the expected
    // log lines as "Novak Janez".
    explicit Browser(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        loginDialog()->setInspector(
            QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez"})"));
    }
    // Stores the fixture's finished car with its own REGNO, REMARK and TDATE. PICT is replaced
    // only when pict is a hash, so the default argument leaves the fixture's value alone. The
    // returned number is the ID that remark() and unpackedRemark() look up.
    int store(const QString &regno, const QString &remark, const QAny &pict = QAny())
    {
        QAny veh = RecordFixtures::finishedCar();
        veh.insert("REGNO", QAny(regno));
        veh.insert("REMARK", QAny(remark));
        if (pict.type() == QAny::Hash)
            veh.insert("PICT", QAny(pict.toJson()));
        // The finished date inside the period the browser offers.
        veh.insert("TDATE", QAny(QStringLiteral("2024-03-05 14:22:10")));
        return RecordFixtures::store(*station.access(), "orxR.testres", veh);
    }
    void open()
    {
        // A new page brings a new table, so the table pointer is looked up again each time and is
        // valid only as long as this page.
        page = std::make_unique<FormVozilaVid>(nullptr, QString::fromUtf8(Reason));
        page->resize(1200, 700);
        page->show();
        table = page->findChild<QTableWidget *>("tableWidget");
        // Moves the start of the period back before the first refresh, so that the TDATE written
        // by store(), 2024-03-05, falls inside it.
        page->findChild<QDateTimeEdit *>("dateTimeEditFrom")
            ->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        refresh();
    }
    // One record holding these pictures, the page opened and the record clicked.
    void showWithPictures(const QString &regno, const QImage &first,
                          const QImage &second = QImage())
    {
        // It must be a hash from the start: store() ignores any other type.
        QAny pict(QAny::Hash);
        pict.insert("IMG1", QAny(pictureText(first)));
        if (!second.isNull())
            pict.insert("IMG2", QAny(pictureText(second)));
        store(regno, "", pict);
        open();
        clickRow(0);
    }
    void refresh() { page->findChild<QPushButton *>("pushButtonRef")->click(); }
    // Clicks the middle of the cell in column 1 as a user would. The rectangle is in viewport
    // coordinates, so the event goes to the viewport and not to the table. Clicking a record also
    // adds a "Vpogled slik vozila" line to the log, which the tests count.
    void clickRow(int row)
    {
        const QRect rect = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Reads the stored text straight from the database, so a test sees what was written and not
    // what the page shows.
    QString remark(int id)
    {
        return station.access()
            ->query("select REMARK from orxR.testres where ID=?", { id })
            .value(0)
            .value("REMARK")
            .toString();
    }
    // REMARK as the record reader unpacks it.
    QAny unpackedRemark(int id)
    {
        return unpackVehicleRows(
                   station.access()->query("select REMARK from orxR.testres where ID=?", { id }))
            .value(0)
            .value("REMARK")
            .clone();
    }
    // Gives each log row as type, colon, text, oldest first, so last() is the newest entry.
    QStringList logLines()
    {
        QStringList lines;
        const QAny rows
            = station.access()->query("select LTYPE, LTEXT from orxL.vidlogs order by ID");
        for (int i = 0; i < rows.size(); ++i)
            lines << rows.value(i).value("LTYPE").toString() + ":"
                    + rows.value(i).value("LTEXT").toString();
        return lines;
    }
    // Protection shows only as the icon in column 2. Both icons are rendered at size 16 and
    // compared as images, so any other picture counts as unprotected.
    bool shownProtected(int row)
    {
        const QImage shown = table->item(row, 2)->icon().pixmap(16).toImage();
        return shown == QIcon(":/cfgimg/res/rCross.ico").pixmap(16).toImage();
    }

    // Members are destroyed in reverse order, so the page goes before the station whose database
    // it works on. Keep station first.
    TestStation station;
    std::unique_ptr<FormVozilaVid> page;
    QTableWidget *table = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data first supplies the rows for the
// test of the same name.
class TestFormVozilaVid : public QObject
{
    Q_OBJECT

private slots:
    void unreadListKeepsWhatWasShown_data();
    void unreadListKeepsWhatWasShown();
    void toggles_data();
    void toggles();
    void stampBounds();
    void exportWritesWhatIsThere();
    void exportCancelled();
    void printToPdf();
    void printCancelled();
    void titleAndPeriod();
    void typedDayWithoutRecordsSaysSo();
    void protectionRefused();
    void protectionUnreadIsSaid_data();
    void protectionUnreadIsSaid();
    void exportFailureOnTheBanner();
    void headerHandsOverTheKey();
};

// afterFirst is the exact REMARK text after one toggle: an INI remark gains a section, a JSON or
// empty one is written as JSON.
void TestFormVozilaVid::toggles_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("protectedAtStart");
    QTest::addColumn<QString>("afterFirst");
    QTest::newRow("INI remarks")
        << QStringLiteral("[REM]\nREM1=Obraba pnevmatik\nREM3=Pokrov\n") << false
        << QStringLiteral("[REM]\nREM1=Obraba pnevmatik\nREM3=Pokrov\n[PROTECT]\nPROTECT=true\n");
    // Starts protected, so the first toggle takes the key out and leaves an empty object.
    QTest::newRow("JSON") << QStringLiteral("{\"PROTECT\":true}") << true << QStringLiteral("{}");
    QTest::newRow("empty") << QString() << false << QStringLiteral("{\"PROTECT\":true}");
    // The bare word is plain text and not protection. It has no final newline, so one is put in
    // before the added section.
    QTest::newRow("protect") << QStringLiteral("protect") << false
                             << QStringLiteral("protect\n[PROTECT]\nPROTECT=true\n");
}

// Switches protection five times on one record and checks icon, stored remark and log after the
// changes. The odd count ends in the opposite of the starting state.
void TestFormVozilaVid::toggles()
{
    QFETCH(QString, remark);
    QFETCH(bool, protectedAtStart);
    QFETCH(QString, afterFirst);
    Browser browser;
    const int id = browser.store("LJ AB-123", remark);
    const QAny unpackedBefore = browser.unpackedRemark(id);
    browser.open();
    QCOMPARE(browser.shownProtected(0), protectedAtStart);
    auto *tag = browser.page->findChild<QToolButton *>("toolButtonTag");
    QStringList expectedLog;
    bool isProtected = protectedAtStart;
    for (int toggle = 1; toggle <= 5; ++toggle) {
        // The record is clicked again in every round because the tag button is disabled after a
        // toggle. Each round therefore logs two lines, the view and the change, ten in all.
        browser.clickRow(0);
        expectedLog
            << "PICT:Vpogled slik vozila:LJ AB-123 Razlog:Interni nadzor Zap.:57-1 - Novak Janez";
        tag->click();
        // The text is chosen from the state before the click: a protected record logs the removal,
        // an unprotected one the protection.
        expectedLog << QString::fromUtf8(isProtected
                                             ? "PICT:Odstranitev zaščite brisanja slik vozila:"
                                             : "PICT:Zaščita brisanja slik vozila:")
                + "LJ AB-123 Razlog:Interni nadzor Zap.:57-1 - Novak Janez";
        isProtected = !isProtected;
        QCOMPARE(browser.shownProtected(0), isProtected);
        // The search is case-sensitive, so the row whose remark is the lowercase "protect" still
        // counts as unprotected.
        QCOMPARE(browser.remark(id).contains("PROTECT"), isProtected);
        if (toggle == 1)
            QCOMPARE(browser.remark(id), afterFirst);
        // Only the INI row ends in a newline; there, adding and then removing the section must
        // give back the text character for character.
        if (toggle == 2 && remark.endsWith('\n'))
            QCOMPARE(browser.remark(id), remark);
        QVERIFY(!tag->isEnabled());
    }
    QCOMPARE(browser.logLines(), expectedLog);
    // The remarks read as before; protecting only added its own section.
    QAny unpackedAfter = browser.unpackedRemark(id);
    // The INI row ends protected after five toggles, so the added key is taken out before
    // comparing with the state at the start.
    unpackedAfter.remove("PROTECT");
    if (remark.startsWith('['))
        QCOMPARE(unpackedAfter.toJson(), unpackedBefore.toJson());
}

// Stamps a white image and gathers every pixel that is no longer white into one bounding
// rectangle, which grows from empty.
void TestFormVozilaVid::stampBounds()
{
    Browser browser;
    browser.open();
    QImage image = filled(640, 480, Qt::white);
    browser.page->stampImage(image);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                drawn |= QRect(x, y, 1, 1);
    QVERIFY(!drawn.isEmpty());
    // Both corners are inclusive. In a 640x480 image this leaves at least 5 columns free at the
    // right (635 to 639) and one row at the bottom (479).
    QVERIFY2(QRect(QPoint(25, 455), QPoint(634, 478)).contains(drawn),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())));
    // Right-aligned: the text ends near the right edge.
    QVERIFY(drawn.right() > 600);
}

void TestFormVozilaVid::exportWritesWhatIsThere()
{
    Browser browser;
    // The slash, colon and star in the number each become an underscore in the file name, and "-1"
    // is the picture's number: "LJ/AB:1*" gives "LJ_AB_1_-1.jpg".
    browser.showWithPictures("LJ/AB:1*", filled(320, 240, Qt::red));
    QTemporaryDir folder;
    Prompt::setNextFileName(folder.path());
    browser.page->findChild<QToolButton *>("toolButtonExp")->click();
    const QString first = QDir(folder.path()).filePath("LJ_AB_1_-1.jpg");
    QVERIFY(QFile::exists(first));
    QCOMPARE(QImage(first).size(), QSize(320, 240));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { "LJ_AB_1_-1.jpg" });
    const QStringList lines = browser.logLines();
    // One line for the click on the record and one for the export. The log keeps the registration
    // number unchanged.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last(),
             "PICT:Izvoz 1.slike vozila:LJ/AB:1*  Razlog:Interni nadzor Zap.:57-1 "
             "Datoteka:"
                 + first + " - Novak Janez");
    // A leading dot and a tab are replaced as well.
    QCOMPARE(fileNamePart(".hidden\t1"), QStringLiteral("_hidden_1"));
}

void TestFormVozilaVid::exportCancelled()
{
    Browser browser;
    browser.showWithPictures("LJ 1", filled(32, 24, Qt::red));
    // An empty name stands for a cancelled dialog; only the line from viewing the record may
    // remain in the log.
    Prompt::setNextFileName(QString());
    browser.page->findChild<QToolButton *>("toolButtonExp")->click();
    QCOMPARE(browser.logLines().size(), 1);
}

void TestFormVozilaVid::printToPdf()
{
    Browser browser;
    // One picture is wider than the print allows and one is not: the 1200 wide red one must come
    // out 500 wide, the 480 wide blue one unchanged.
    browser.showWithPictures("LJ 1", filled(1200, 600, Qt::red), filled(480, 360, Qt::blue));
    QTemporaryDir folder;
    const QString pdf = folder.filePath("slike.pdf");
    Prompt::setNextPrintFile(pdf);
    browser.page->findChild<QPushButton *>("pushButtonPrint")->click();
    QVERIFY(QFile::exists(pdf));
    QVERIFY(browser.logLines().last().startsWith(
        "PICT:Tiskanje slik vozila:LJ 1  Razlog:Interni nadzor Zap.:57-1 Tiskalnik:"));

    // The PDF is rendered at the printer's screen resolution, so widths counted in the PNG can be
    // compared with screen pixels.
    const int dpi = QPrinter(QPrinter::ScreenResolution).resolution();
    QProcess render;
    // Needs pdftoppm on the machine. With -singlefile the output is named page.png, without a page
    // number.
    render.start(
        "pdftoppm",
        { "-r", QString::number(dpi), "-png", "-singlefile", pdf, folder.filePath("page") });
    QVERIFY(render.waitForFinished(30000));
    const QImage page(folder.filePath("page.png"));
    QVERIFY(!page.isNull());
    page.save("/tmp/tst_formvozilavid_print.png");
    // The widths of the red and the blue rows through the pictures' middles.
    const auto runLength = [&](int y, QRgb colour) {
        int n = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QColor c(page.pixel(x, y));
            if (qAbs(c.red() - qRed(colour)) < 40 && qAbs(c.green() - qGreen(colour)) < 40
                && qAbs(c.blue() - qBlue(colour)) < 40)
                ++n;
        }
        return n;
    };
    QVERIFY(qAbs(runLength(200, qRgb(255, 0, 0)) - 500) <= 2);
    QVERIFY(qAbs(runLength(800, qRgb(0, 0, 255)) - 480) <= 2);
}

void TestFormVozilaVid::printCancelled()
{
    Browser browser;
    browser.store("LJ 1", "");
    browser.open();
    browser.clickRow(0);
    Prompt::setNextPrintFile(QString());
    browser.page->findChild<QPushButton *>("pushButtonPrint")->click();
    QCOMPARE(browser.logLines().size(), 1);
}

void TestFormVozilaVid::titleAndPeriod()
{
    Browser browser;
    browser.open();
    QCOMPARE(browser.page->findChild<QLabel *>("labelTip")->text(),
             QStringLiteral("Pregled slik shranjenih vozil: Interni nadzor"));
    // open() asked for 1 January 2020, but the earliest day the box accepts stays 6 January.
    QCOMPARE(browser.page->findChild<QDateTimeEdit *>("dateTimeEditFrom")->minimumDateTime(),
             QDateTime(QDate(2020, 1, 6), QTime(0, 0)));
    QCOMPARE(browser.table->rowCount(), 0);
    browser.page->grab().save("/tmp/tst_formvozilavid.png");
}

// A day typed alone into both period boxes lists that day; a day without records says so, until
// a day with records is listed.
void TestFormVozilaVid::typedDayWithoutRecordsSaysSo()
{
    Browser browser;
    QVERIFY(browser.store(QStringLiteral("LJ AB-123"), QString()) > 0);
    browser.open();
    // Typed keys and focus changes need an active window.
    browser.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(browser.page.get()));
    // The typed day carries no time, so the expected text shows the From box at 00:00 and the To
    // box at 23:59.
    const QString noneOn6 = QStringLiteral("Ni pregledov od 06.03.2024 00:00 do 06.03.2024 23:59.");
    // The stored record is dated 5 March. Returning to that day in the third pass proves that the
    // message is taken away again.
    for (const QString &day : { QStringLiteral("05.03.2024"), QStringLiteral("06.03.2024"),
                                QStringLiteral("05.03.2024") }) {
        for (const char *name : { "dateTimeEditFrom", "dateTimeEditTo" }) {
            auto *box = browser.page->findChild<QDateTimeEdit *>(name);
            box->setFocus();
            // Selecting everything makes the typed day replace the old text; Tab then leaves the
            // box, which completes the entry.
            box->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(box, day);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        browser.refresh();
        const bool found = day == QLatin1String("05.03.2024");
        QCOMPARE(browser.table->rowCount(), found ? 1 : 0);
        QCOMPARE(sysMsgStrip()->holdsMessage(noneOn6), !found);
    }
}

void TestFormVozilaVid::protectionRefused()
{
    Browser browser;
    const int id = browser.store("LJ 1", "[REM]\nREM1=x\n");
    // The trigger makes each update of the table fail while reading still works, so the page can
    // list the record but not change it.
    QVERIFY(browser.station.access()->exec(
        "create trigger orxR.keep before update on testres begin select raise(abort, 'no'); end"));
    browser.open();
    browser.clickRow(0);
    browser.page->findChild<QToolButton *>("toolButtonTag")->click();
    QCOMPARE(browser.remark(id), QStringLiteral("[REM]\nREM1=x\n"));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QString::fromUtf8("Zaščite slik vozila LJ 1 ni bilo mogoče spremeniti!"));
}

void TestFormVozilaVid::protectionUnreadIsSaid_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("remark");
    QTest::newRow("record unread") << int(TestStation::Field) << "[REM]\nREM1=x\n";
    QTest::newRow("result unread") << int(TestStation::Network) << R"({"PROTECT":true})";
}

// A remark that could not be read, before the change or after it, is no change made.
void TestFormVozilaVid::protectionUnreadIsSaid()
{
    QFETCH(int, edition);
    QFETCH(QString, remark);
    Browser browser { TestStation::Edition(edition) };
    QVERIFY2(browser.station.isReady(), qPrintable(browser.station.errorText()));
    browser.store("LJ 1", remark);
    browser.open();
    browser.clickRow(0);
    // Renaming the table after the list is shown makes the first read of the remark fail.
    if (edition == TestStation::Field)
        QVERIFY(browser.station.access()->exec("alter table orxR.testres rename to unread"));
    else
        // The remark is read, written, then read again: that answer is lost.
        QVERIFY(browser.station.setServerFault("cutQueryReplyAfter", 1));
    // Called for its effect alone, so that messages from opening the page don't mix with those
    // read after the click.
    TestSupport::bannerMessages();
    browser.page->findChild<QToolButton *>("toolButtonTag")->click();
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(QString::fromUtf8("Zaščite slik vozila LJ 1 ni bilo mogoče spremeniti!")),
             qPrintable(shown.join('|')));
}

void TestFormVozilaVid::exportFailureOnTheBanner()
{
    Browser browser;
    browser.showWithPictures("LJ 1", filled(32, 24, Qt::red));
    QTemporaryDir folder;
    // The subfolder is never created, so the picture can't be written. The failed export must
    // leave no log line, only the one from viewing.
    const QString missing = folder.filePath("ni-mape");
    Prompt::setNextFileName(missing);
    browser.page->findChild<QToolButton *>("toolButtonExp")->click();
    QCOMPARE(browser.logLines().size(), 1);
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QString::fromUtf8("Slike ni bilo mogoče zapisati: %1")
                 .arg(QDir(missing).filePath("LJ 1-1.jpg")));
}

void TestFormVozilaVid::headerHandsOverTheKey()
{
    Browser browser;
    browser.store("LJ 1", "");
    browser.open();
    QSignalSpy fields(browser.page.get(), &FormVozilaVid::newField);
    // Clicks 5 pixels inside the left edge of column 11, whose header must send the key MAKE and
    // show its caption in labelX.
    QTest::mouseClick(
        browser.table->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(browser.table->horizontalHeader()->sectionViewportPosition(11) + 5, 5));
    QCOMPARE(fields.count(), 1);
    QCOMPARE(fields.at(0).at(0).toString(), QStringLiteral("MAKE"));
    QCOMPARE(browser.page->findChild<QLabel *>("labelX")->text(), QStringLiteral("Znamka"));
}

void TestFormVozilaVid::unreadListKeepsWhatWasShown_data()
{
    addEditionRows();
}

// "Osveži" whose rows could not be read keeps the list as it was and says so; with the database
// back it shows every row.
void TestFormVozilaVid::unreadListKeepsWhatWasShown()
{
    QFETCH(int, edition);
    Browser browser { TestStation::Edition(edition) };
    QVERIFY2(browser.station.isReady(), qPrintable(browser.station.errorText()));
    browser.store("LJ 1", "");
    browser.open();
    QCOMPARE(browser.table->rowCount(), 1);
    TestSupport::bannerMessages();
    // Stored after the list was filled: a failed refresh must leave 1 row, neither 0 nor 2, and
    // the later good one must show both.
    browser.store("LJ 2", "");
    std::unique_ptr<StationFileAway> away;
    if (edition == TestStation::Field)
        away = std::make_unique<StationFileAway>("orxR");
    else
        QVERIFY(browser.station.setServerFault("cutQueryReplyAfter", 0));
    // The fault set with 0 hits this very refresh, whereas protectionUnreadIsSaid passes 1 to let
    // one answer through first.
    browser.refresh();
    QCOMPARE(browser.table->rowCount(), 1);
    QVERIFY(TestSupport::bannerMessages().contains(readFailedText("seznam vozil ni osvežen.")));
    // Only the Field case has something to put back; the network fault is expected to be over by
    // the next refresh.
    if (away)
        QVERIFY(away->back());
    browser.refresh();
    QCOMPARE(browser.table->rowCount(), 2);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFormVozilaVid)
#include "tst_formvozilavid.moc"
