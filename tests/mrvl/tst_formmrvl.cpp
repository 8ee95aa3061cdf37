/*
 * Drives the register page FormMrvl as a station does: keys, clicks and pasted text go in, and the
 * outcome is read from the widgets, the mrvlMsg signal, the operation log, the banner, the
 * database and the dumped files. A registered vehicle is fetched first (F1), its inspection record
 * second (F2), and then it may go on the lane (F3); later steps stay grey until the earlier ones
 * are done. The register is either a library or a service reached by port, settled before
 * makePage() builds the page. setZapisnik() covers the way back, from a finished record to the
 * register.
 */
#include "brkfixtures.h"
#include "registerfixtures.h"
#include "teststation.h"

#include "TabSer/xnetrpc2.h"
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "mrvl/mrvlint.h"
#include "pregledi/formpregledi.h"
#include "widgets/prompt.h"
#include "testsupport.h"
#include "util.h"
#include "vozutil/formdocuedit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

using namespace RegisterFixtures;

namespace {

// Gives null unless a descendant has both the object name and the type. As the search goes through
// all descendants, a name used twice on the page, such as treeWidget, needs a narrower starting
// widget.
template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// QAbstractButton::click() does nothing on a disabled button, so a click on a grey one changes
// nothing and raises no error; a test that depends on the step has to check the button or its
// effect.
void click(QWidget *form, const char *name)
{
    child<QAbstractButton>(form, name)->click();
}

// Picks the first entry of the list that the form's button opens.
void pickFirstRow(QWidget *form, const char *button)
{
    // The button opens a modal list, and click() does not return until it is closed. The timer is
    // therefore set before the click: it fires in the list's own event loop, finds the list as the
    // active modal widget and chooses there.
    QTimer::singleShot(0, [] {
        QWidget *picker = QApplication::activeModalWidget();
        auto *table = picker->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        // visualRect() is in coordinates of the viewport, so the mouse click has to go to the
        // viewport and not to the table, whose headers would shift it.
        const QRect cell = table->visualRect(table->model()->index(0, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    });
    click(form, button);
}

// The line edit of a line edit or of an editable combo box.
QLineEdit *lineEditOf(QWidget *field)
{
    auto *combo = qobject_cast<QComboBox *>(field);
    return combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(field);
}

// Goes through the clipboard and Ctrl+V, so the whole text arrives at the cursor as one change,
// while QTest::keyClicks() sends one character after another. What was on the clipboard before is
// lost.
void paste(QLineEdit *edit, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

QString cutTo(int maxLength)
{
    return QString::fromUtf8("Besedilo je skrajšano na %1 znakov").arg(maxLength);
}

// isEnabled() is false as well when a parent is disabled: a button of the entry form counts as
// grey for as long as the whole form is.
bool enabled(QWidget *form, const char *name)
{
    return child<QWidget>(form, name)->isEnabled();
}

// The page's own operation log (the record view has a tree of the same name).
QTreeWidget *operationLog(QWidget *page)
{
    return child<QGroupBox>(page, "groupBoxAdmin")->findChild<QTreeWidget *>("treeWidget");
}

// The text of key in the newest log entry titled title; a null text when there is none.
QString logged(QWidget *page, const QString &title, const QString &key)
{
    // An entry has a child for each key, and the key's value is the text of that child's own first
    // child. The newest entry is on top, so the walk from index 0 meets it first. A key without a
    // value below it is passed over.
    QTreeWidget *tree = operationLog(page);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = tree->topLevelItem(i);
        if (entry->text(0) != title)
            continue;
        for (int k = 0; k < entry->childCount(); ++k)
            if (entry->child(k)->text(0) == key && entry->child(k)->childCount())
                return entry->child(k)->child(0)->text(0);
        // Older entries of the same title are not asked: an empty result means that the newest one
        // lacks the key, and nextVehicleStartsAfresh() relies on that for PYEAR.
        return QString();
    }
    return QString();
}

QStringList logTitles(QWidget *page)
{
    QStringList titles;
    QTreeWidget *tree = operationLog(page);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    return titles;
}

void fetchVehicle(QWidget *page, const QString &plate)
{
    // Tab 0 is the search by plate. It has to be in front before the click, because the button
    // searches with the tab on show; refusedPanelCallsNothing() uses another one to have no
    // parameter at all.
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(plate);
    click(page, "pushButtonGetVozilo");
}

QStringList column(QTableWidget *table, int col)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, col)->text();
    return texts;
}

QString lastMessage(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

int lastType(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(1).toInt();
}

// A lane record of a passenger car with its brake results and the register's documents.
QAny sentRecord(const char *zapisnik = "zapisnik-1001.xml", const char *id = "1001")
{
    QAny veh = BrkFixtures::carRecord();
    veh.insert(QStringLiteral("XMLF"), QAny(document(zapisnik)));
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")][QStringLiteral("MRVLVoziloId")] = QAny(id);
    return veh;
}

// An in-process register service that answers a sent record with {"XML": 5}.
class NumberAnswerService : public QObject
{
    Q_OBJECT

public slots:
    QAny SetZapisnikMrvl(QString, QAny) { return QAny::fromJson(QStringLiteral(R"({"XML": 5})")); }
};

} // namespace

// A run goes initTestCase() once, then init(), one test or data row, and cleanup(). A test that
// needs the register service or the MRVLSRV setting puts it in place before makePage(), since the
// page picks its backend as it is built.
class TestFormMrvl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedPanelCallsNothing();
    void notFoundIsTheRegistersRefusal();
    void vehicleThenRecord_data();
    void vehicleThenRecord();
    void everyFixtureGoesOnTheLane_data();
    void everyFixtureGoesOnTheLane();
    void unknownRegisterIdIsNamed();
    void additionalData();
    void clearingKeepsLogAndEntryState();
    void nextVehicleStartsAfresh();
    void recordKeepsWhatVehicleDataFilled_data();
    void recordKeepsWhatVehicleDataFilled();
    void newVehicleIsTypedIn();
    void greyIntoLaneSaysWhatItWaitsFor();
    void clearingAsksFirst_data();
    void clearingAsksFirst();
    void queryIsClearedOnlyOnDa_data();
    void queryIsClearedOnlyOnDa();
    void listArrowsKeepTypedText();
    void newVehicleTextsKeepTheirLength_data();
    void newVehicleTextsKeepTheirLength();
    void longMakeIsStoredCut();
    void unreadMainInspectorSettingOpensNothing();
    void onlyAnInspectorIsNamedOnTheLane_data();
    void onlyAnInspectorIsNamedOnTheLane();
    void upperCaseKeepsTheCursor_data();
    void upperCaseKeepsTheCursor();
    void codeList();
    void loginInformation();
    void pastedMessages_data();
    void pastedMessages();
    void operationLogKeepsThirty();
    void idOfAnotherVehicleCallsNothing();
    void rpcErrorRecordIsShown();
    void rightsFollowTheLogin();
    void backendFollowsTheRadio_data();
    void backendFollowsTheRadio();
    void sendChecksTheRecord_data();
    void sendChecksTheRecord();
    void sendAnswers_data();
    void sendAnswers();
    void sendNumberAnswerIsRefused();
    void sendWithoutTrailer();
    void intoLaneByClickOrKey_data();
    void intoLaneByClickOrKey();

private:
    std::unique_ptr<FormMrvl> makePage();
    QStringList dumps() const;
    QList<QJsonObject> sentRecords() const;

    std::unique_ptr<TestStation> station;
    // One folder for the whole run, emptied by init(). Both ways to the register record here what
    // they were sent: the service by its --record argument, the library by the environment
    // variable.
    QTemporaryDir recordDir;
};

void TestFormMrvl::initTestCase()
{
    QVERIFY(loadStandInLibrary());
}

void TestFormMrvl::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(QDir(station->folder()).mkpath(QStringLiteral("res")));
    // Takes away the folder itself, not only its files. Until something is recorded, sentRecords()
    // lists a folder that does not exist, which gives an empty list.
    QDir(recordDir.path()).removeRecursively();
    qputenv("MRVL_STANDIN_RECORD_DIR", QFile::encodeName(recordDir.path()));
}

void TestFormMrvl::cleanup()
{
    // The recording folder, the login and the field edition would otherwise pass on to the next
    // test. They are reset while the station is still open.
    qunsetenv("MRVL_STANDIN_RECORD_DIR");
    setCurrentUser(CurrentUser());
    setTerenOn(false);
    station.reset();
}

// The page is shown at once because isVisible() of a child is true only inside a shown window. The
// caller owns the page, and as a local variable it is gone before cleanup() closes the station.
std::unique_ptr<FormMrvl> TestFormMrvl::makePage()
{
    auto page = std::make_unique<FormMrvl>();
    page->show();
    return page;
}

QStringList TestFormMrvl::dumps() const
{
    QStringList names = QDir(station->filePath(QStringLiteral("res"))).entryList(QDir::Files);
    // A dump is named after its step with the time behind it. Twelve characters are cut, the
    // length of hh-mm-ss.txt, so setZapisnikOK10-20-30.txt becomes setZapisnikOK. Sorting
    // afterwards gives an order that no longer depends on the time.
    for (QString &name : names)
        name.chop(QStringLiteral("hh-mm-ss.txt").size());
    names.sort();
    return names;
}

// The files come in order of their names, and sendWithoutTrailer() takes that for the order of
// sending. A file that cannot be opened is left out; one that is no JSON object gives an empty
// object and still counts.
QList<QJsonObject> TestFormMrvl::sentRecords() const
{
    QList<QJsonObject> records;
    const QDir dir(recordDir.path());
    for (const QString &name : dir.entryList({ QStringLiteral("sent-*.json") }, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            records << QJsonDocument::fromJson(file.readAll()).object();
    }
    return records;
}

// Nothing is filled in on tab 1, so the refusal comes from the page itself and goes to the banner.
// The empty log and the silent signal show that no call went out: even a plate the register does
// not know leaves a log entry.
void TestFormMrvl::refusedPanelCallsNothing()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--record", recordDir.path() }));
    QVERIFY(useService(service.port));
    BannerProbe banner;
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    child<QTabWidget>(page.get(), "tabWidget")->setCurrentIndex(1);
    click(page.get(), "pushButtonGetVozilo");
    QCOMPARE(banner.message(), QStringLiteral("Ni iskalnega parametra!"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(operationLog(page.get())->topLevelItemCount(), 0);
    QVERIFY(!enabled(page.get(), "pushButtonGetZapisnik"));
    QVERIFY(!enabled(page.get(), "pushButtonDodatno"));
}

// The register's own words are passed on as the message. Only the call is logged and no PODATKI
// entry follows, as there is no vehicle; without one the inspection record cannot be asked for.
void TestFormMrvl::notFoundIsTheRegistersRefusal()
{
    RegisterServiceProcess service;
    QVERIFY(service.start());
    QVERIFY(useService(service.port));
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    fetchVehicle(page.get(), QStringLiteral("XX999"));
    QCOMPARE(lastMessage(messages), QStringLiteral("Vozilo ne obstaja v evidenci"));
    QCOMPARE(lastType(messages), int(LogSystem));
    QCOMPARE(logTitles(page.get()), QStringList { "getXmlPodatki" });
    QVERIFY(!enabled(page.get(), "pushButtonGetZapisnik"));
}

void TestFormMrvl::vehicleThenRecord_data()
{
    // Both ways to the register have to give the same results. With no service set up the page
    // uses the library, so the second row simply leaves the service out.
    QTest::addColumn<bool>("throughService");
    QTest::newRow("service") << true;
    QTest::newRow("library") << false;
}

void TestFormMrvl::vehicleThenRecord()
{
    QFETCH(bool, throughService);
    RegisterServiceProcess service;
    if (throughService) {
        QVERIFY(service.start());
        QVERIFY(useService(service.port));
    }
    auto page = makePage();
    QCOMPARE(page->findChild<MrvlInt *>()->usesDll(), !throughService);
    // Typed with small letters and spaces; the page turns it into LJAB123. The answer brings the
    // register id 1001 and frees the button for F2, but the entry form stays locked until the
    // inspection record is there.
    fetchVehicle(page.get(), QStringLiteral("lj ab 123"));
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditReg")->text(), QStringLiteral("LJAB123"));
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditMrvlId")->text(), QStringLiteral("1001"));
    QVERIFY(!page->docuEdit->isEnabled());
    QVERIFY(enabled(page.get(), "pushButtonGetZapisnik"));
    QVERIFY(enabled(page.get(), "checkBoxDodatno"));
    QVERIFY(logged(page.get(), "PODATKI", "XMLF").contains("<MRVLVoziloStezaData>"));
    auto *pod = child<QTableWidget>(page.get(), "tableWidgetPod");
    QVERIFY(column(pod, 1).contains(QStringLiteral("OCTAVIA")));

    click(page.get(), "pushButtonGetZapisnik");
    QVERIFY(page->docuEdit->isEnabled());
    QVERIFY(logged(page.get(), "ZAPISNIK", "XMLF").contains("<ZapisnikTP>"));
    // 2 is the type of a record fetched from the register; newVehicleIsTypedIn() finds 3 for a
    // vehicle typed in.
    QCOMPARE(logged(page.get(), "ZAPISNIK", "RECTYPE"), QStringLiteral("2"));
    // The record document's data replace the vehicle data as a whole.
    QVERIFY(!column(pod, 1).contains(QStringLiteral("dizel")));
    QCOMPARE(child<QLineEdit>(page->docuEdit, "lineEditReg")->text(), QStringLiteral("LJAB123"));
}

void TestFormMrvl::everyFixtureGoesOnTheLane_data()
{
    QTest::addColumn<bool>("throughService");
    QTest::addColumn<QString>("plate");
    // Every vehicle either stand-in answers for, the library and the service alike.
    const QStringList fixtures = QDir(QStringLiteral(ORX_TEST_DATA_DIR "/mrvl/data"))
                                     .entryList({ QStringLiteral("podatki-*.xml") }, QDir::Files);
    QVERIFY(!fixtures.isEmpty());
    for (const bool throughService : { false, true }) {
        for (QString plate : fixtures) {
            // The plate is what is left of the file name: podatki-LJAB123.xml gives LJAB123. A new
            // file in the folder thus adds two rows by itself, one for each way to the register.
            // The loop variable is a copy because remove() changes it in place.
            plate.remove(QStringLiteral("podatki-")).remove(QStringLiteral(".xml"));
            QTest::addRow("%s, %s", throughService ? "service" : "library", qPrintable(plate))
                << throughService << plate;
        }
    }
}

// The register's answers about each vehicle it knows fill what the lane needs (category, fuel):
// after F1 and F2 the vehicle goes on the lane with "F3 V pregled".
void TestFormMrvl::everyFixtureGoesOnTheLane()
{
    QFETCH(bool, throughService);
    QFETCH(QString, plate);
    RegisterServiceProcess service;
    if (throughService) {
        QVERIFY(service.start());
        QVERIFY(useService(service.port));
    }
    auto page = makePage();
    fetchVehicle(page.get(), plate);
    click(page.get(), "pushButtonGetZapisnik");
    QVERIFY(page->docuEdit->isEnabled());
    // Category and fuel are choices the lane cannot do without. The name of the empty label is the
    // failure text here; for a grey button it is the tool tip, since that tells what is missing.
    for (const char *label : { "labelKat", "labelGor" })
        QVERIFY2(!child<QLabel>(page->docuEdit, label)->text().isEmpty(), label);
    QVERIFY2(enabled(page->docuEdit, "toolButtonPreg"),
             qPrintable(child<QWidget>(page->docuEdit, "toolButtonPreg")->toolTip()));
    click(page->docuEdit, "toolButtonPreg");
    // The click is judged by the database: there has to be exactly one row with STATUS 1 for this
    // plate. A second one would mean that the vehicle went on the lane twice.
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID from orxR.vintest where REGNO=? and STATUS=1"), { plate });
    QCOMPARE(rows.size(), 1);
}

// A register id the code list does not have is named in the entry form's own line, with the
// field it belongs to.
void TestFormMrvl::unknownRegisterIdIsNamed()
{
    auto page = makePage();
    // The category 11 of the document becomes N3, which is no id of the code list. toolButton then
    // reads the pasted text as if F1 had brought it, so the F2 button works after it.
    QString vehicle = document("podatki-LJAB123.xml");
    vehicle.replace(QStringLiteral("<KategorijaId>11</KategorijaId>"),
                    QStringLiteral("<KategorijaId>N3</KategorijaId>"));
    child<QPlainTextEdit>(page.get(), "plainTextEdit")->setPlainText(vehicle);
    click(page.get(), "toolButton");
    auto *line = child<QLabel>(page->docuEdit, "labelMessage");
    QVERIFY(line && line->isVisible());
    QVERIFY2(line->text().contains(QStringLiteral("Kategorija"))
                 && line->text().contains(QStringLiteral("N3")),
             qPrintable(line->text()));
    // The inspection record gives the category's register id: the line says no more of it.
    click(page.get(), "pushButtonGetZapisnik");
    QVERIFY(!line->text().contains(QStringLiteral("N3")));
}

// Additional data can be fetched in two ways: with their own button after F1, or together with F2
// when the box is ticked. The first must not open the entry form, which still waits for the
// inspection record.
void TestFormMrvl::additionalData()
{
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    // After the vehicle data alone the vehicle still may not go on the lane.
    click(page.get(), "pushButtonDodatno");
    QCOMPARE(logTitles(page.get()).first(), QStringLiteral("PODATKI dodatno qVoz"));
    QVERIFY(!page->docuEdit->isEnabled());
    QVERIFY(child<QPlainTextEdit>(page.get(), "plainTextEdit")->toPlainText().contains("Dolzina"));

    // The ticked box makes the separate button needless and grey. The log, newest first, then
    // shows that the inspection record was read before the additional data.
    child<QCheckBox>(page.get(), "checkBoxDodatno")->setChecked(true);
    QVERIFY(!enabled(page.get(), "pushButtonDodatno"));
    click(page.get(), "pushButtonGetZapisnik");
    QCOMPARE(logTitles(page.get()).mid(0, 3),
             QStringList({ "PODATKI dodatno qVoz", "getXmlDodatno", "ZAPISNIK" }));
    QVERIFY(page->docuEdit->isEnabled());
    auto *dod = child<QTableWidget>(page.get(), "tableWidgetDod");
    QCOMPARE(column(dod, 1).at(column(dod, 0).indexOf("Dolzina")), QStringLiteral("4659"));
}

void TestFormMrvl::clearingKeepsLogAndEntryState()
{
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    const int entries = operationLog(page.get())->topLevelItemCount();
    // The answer is laid ready before the click; without it the question would wait for somebody
    // to press a button.
    Prompt::setNextAnswer(QMessageBox::Yes);
    click(page.get(), "toolButtonClr");
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditMrvlId")->text(), QString());
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditReg")->text(), QString());
    for (const char *name : { "pushButtonGetZapisnik", "pushButtonDodatno", "checkBoxDodatno" })
        QVERIFY2(!enabled(page.get(), name), name);
    QCOMPARE(child<QTableWidget>(page.get(), "tableWidgetPod")->rowCount(), 0);
    QCOMPARE(child<QLineEdit>(page->docuEdit, "lineEditReg")->text(), QString());
    QCOMPARE(operationLog(page.get())->topLevelItemCount(), entries);
    QVERIFY(!page->docuEdit->isEnabled());
}

// F1 starts a new record: nothing of the vehicle before, its inspection record included, stays.
void TestFormMrvl::nextVehicleStartsAfresh()
{
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    QCOMPARE(logged(page.get(), "PODATKI", "PYEAR"), QStringLiteral("2015-03-12"));
    click(page.get(), "pushButtonGetZapisnik");
    QVERIFY(page->docuEdit->isEnabled());
    // The same plate again is a new record too: the inspection record read before no longer
    // counts, and additional data do not open the form in its place.
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    click(page.get(), "pushButtonDodatno");
    QVERIFY(!page->docuEdit->isEnabled());

    // The register knows no first registration of this one.
    fetchVehicle(page.get(), QStringLiteral("KRPR789"));
    QCOMPARE(logged(page.get(), "PODATKI", "REGNO"), QStringLiteral("KRPR789"));
    // The date 2015-03-12 of the vehicle before must not show through. The comparison holds for a
    // missing PYEAR and for an empty one, as QString treats null and empty texts as equal; the
    // date field shows a dash for no date.
    QCOMPARE(logged(page.get(), "PODATKI", "PYEAR"), QString());
    QCOMPARE(child<QDateEdit>(page->docuEdit, "dateEditReg")->text(), QStringLiteral("-"));
}

void TestFormMrvl::recordKeepsWhatVehicleDataFilled_data()
{
    QTest::addColumn<QString>("recordColour"); // the inspection record's BarvaId; empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("record without a colour") << "" << "7 - Zelena";
    QTest::newRow("record with another colour") << "3" << QString::fromUtf8("3 - Oranžna");
}

// F1 fills the colour; the inspection record (F2) keeps it unless it gives one of its own.
void TestFormMrvl::recordKeepsWhatVehicleDataFilled()
{
    QFETCH(QString, recordColour);
    QFETCH(QString, shown);
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    auto *colour = child<QLabel>(page->docuEdit, "labelBar");
    // The colour read with F1 is the starting point of both rows: with no colour in the inspection
    // record 7 stays, with BarvaId 3 in it 7 gives way.
    QCOMPARE(colour->text(), QStringLiteral("7 - Zelena"));
    if (recordColour.isEmpty()) {
        click(page.get(), "pushButtonGetZapisnik");
    } else {
        // The same record pasted, with a colour element.
        QString record = document("zapisnik-1001.xml");
        // The element is slipped in behind MaxMasa. replace() leaves the text as it is when it
        // finds no match, so the mass in the fixture and the one written here have to agree.
        record.replace(QStringLiteral("<MaxMasa>1860</MaxMasa>"),
                       QStringLiteral("<MaxMasa>1860</MaxMasa><BarvaId>%1</BarvaId>")
                           .arg(recordColour));
        child<QPlainTextEdit>(page.get(), "plainTextEdit")->setPlainText(record);
        // The tick tells the page to take the pasted text as an inspection record; without it the
        // text is read as vehicle data.
        child<QCheckBox>(page.get(), "checkBoxZap")->setChecked(true);
        click(page.get(), "toolButton");
    }
    QVERIFY(page->docuEdit->isEnabled());
    QCOMPARE(colour->text(), shown);
    QCOMPARE(logged(page.get(), "ZAPISNIK", "COLOR"), shown);
    page->grab().save(QDir::temp().filePath(QStringLiteral("tst_formmrvl_colour.png")));
}

void TestFormMrvl::clearingAsksFirst_data()
{
    QTest::addColumn<bool>("byF4");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    // Four rows for each of the two actions. Where nothing is typed the prepared answer is Cancel
    // and the form is cleared all the same, which shows that no question held it up.
    for (const bool byF4 : { false, true }) {
        const char *action = byF4 ? "F4" : "mode switch";
        QTest::addRow("%s, nothing typed", action)
            << byF4 << false << int(QMessageBox::Cancel) << true;
        QTest::addRow("%s, cancel", action) << byF4 << true << int(QMessageBox::Cancel) << false;
        QTest::addRow("%s, discard", action) << byF4 << true << int(QMessageBox::Discard) << true;
        // Shrani puts the vehicle into inspection; without a category and fuel it cannot go.
        QTest::addRow("%s, save incomplete", action)
            << byF4 << true << int(QMessageBox::Save) << false;
    }
}

// Unticking "Novo Vozilo" or F4 clears what was typed: only after a question.
void TestFormMrvl::clearingAsksFirst()
{
    QFETCH(bool, byF4);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    auto page = makePage();
    // The slot is called directly to change from the register panel to typing in a new vehicle.
    // invokeMethod() gives false when no slot has this name, so a renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    auto *novo = child<QGroupBox>(page.get(), "groupBoxNovo");
    auto *regno = child<QLineEdit>(page.get(), "lineEditRegNovo");
    if (typed)
        QTest::keyClicks(regno, QStringLiteral("KP 9"));
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    if (byF4) {
        click(page.get(), "toolButtonClr");
    } else {
        // The check box of a group box is no widget of its own, so the style is asked where it
        // draws it. It needs the title, the frame and the line width to work that out, and the
        // click then goes into the middle of the box.
        QStyleOptionGroupBox option;
        option.initFrom(novo);
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.features = QStyleOptionFrame::None;
        option.text = novo->title();
        option.lineWidth = 1;
        const QRect box = novo->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxCheckBox, novo);
        QTest::mouseClick(novo, Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // Where no question came, the answer was not used up; it is taken back here so that a later
    // question does not get it.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    // F4 clears and stays with the new vehicle, while the tick box clears and returns to the
    // register panel. After Cancel neither happens and the typed plate is still there.
    const bool switched = cleared && !byF4;
    QCOMPARE(novo->isVisible(), !switched);
    QCOMPARE(child<QGroupBox>(page.get(), "groupBoxMrvl")->isVisible(), switched);
    QVERIFY(novo->isChecked());
    QCOMPARE(regno->text(), typed && !cleared ? QStringLiteral("KP 9") : QString());
}

void TestFormMrvl::queryIsClearedOnlyOnDa_data()
{
    QTest::addColumn<bool>("byF4");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<int>("key"); // pressed in the question; 0: "Da" clicked
    QTest::addColumn<bool>("cleared");
    for (const bool byF4 : { true, false }) {
        for (const bool fetched : { false, true }) {
            const QString what = QLatin1String(byF4 ? "F4, " : "mode switch, ")
                + QLatin1String(fetched ? "after F1" : "plate typed");
            QTest::newRow(qPrintable(what + QStringLiteral(", Enter")))
                << byF4 << fetched << int(Qt::Key_Return) << false;
            QTest::newRow(qPrintable(what + QStringLiteral(", Da")))
                << byF4 << fetched << 0 << true;
        }
    }
}

// In register mode a typed plate, and the register's answer after F1, are dropped by F4 or a
// mode switch only after a question, which Enter answers "Ne".
void TestFormMrvl::queryIsClearedOnlyOnDa()
{
    QFETCH(bool, byF4);
    QFETCH(bool, fetched);
    QFETCH(int, key);
    QFETCH(bool, cleared);
    auto page = makePage();
    if (fetched)
        fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    else
        child<QLineEdit>(page.get(), "lineEditReg")->setText(QStringLiteral("LJAB123"));
    QString asked;
    // No answer is laid ready here, so the real message box opens and holds up the action below.
    // The timer fires inside it, keeps its text and answers it. If no box opens, asked stays empty
    // and the comparison of the text fails.
    QTimer::singleShot(0, [&asked, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->button(QMessageBox::Yes)->click();
    });
    if (byF4)
        click(page.get(), "toolButtonClr");
    else
        QVERIFY(
            QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QCOMPARE(asked, QString::fromUtf8("Vpisani in prebrani podatki bodo izbrisani. Jih izbrišem?"));
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditReg")->text().isEmpty(), cleared);
    // Before F1 there is no id to lose, so the field is empty in any case; after F1 it has to
    // survive Enter and go with Da.
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditMrvlId")->text().isEmpty(), cleared || !fetched);
    QCOMPARE(child<QGroupBox>(page.get(), "groupBoxNovo")->isVisible(), cleared && !byF4);
}

// The arrows beside "Znamka" and "Model" fill their lists; a typed text stays in the field.
void TestFormMrvl::listArrowsKeepTypedText()
{
    // Gives the lists something to offer. The make inserted here has to turn up at the end, or the
    // test would pass with arrows that fill nothing.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxR.testres (MAKE, MODEL) values ('AUDI', 'A4')")));
    auto page = makePage();
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    for (const char *name : { "comboBoxZnamka", "comboBoxModel" }) {
        auto *combo = child<QComboBox>(page.get(), name);
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Lada"));
    }
    click(page.get(), "toolButtonMake");
    click(page.get(), "toolButtonModel");
    for (const char *name : { "comboBoxZnamka", "comboBoxModel" })
        QCOMPARE(child<QComboBox>(page.get(), name)->currentText(), QStringLiteral("Lada"));
    QVERIFY(child<QComboBox>(page.get(), "comboBoxZnamka")->findText(QStringLiteral("AUDI")) >= 0);
}

void TestFormMrvl::newVehicleIsTypedIn()
{
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    Prompt::setNextAnswer(QMessageBox::Yes);
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QVERIFY(child<QGroupBox>(page.get(), "groupBoxNovo")->isVisible());
    QVERIFY(!child<QGroupBox>(page.get(), "groupBoxMrvl")->isVisible());
    QVERIFY(page->docuEdit->isEnabled());
    // Small letters become capitals, but the space stays, unlike in the search by plate. The plate
    // also reaches the entry form as it is typed, without a further click.
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("kp 9"));
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditRegNovo")->text(), QStringLiteral("KP 9"));
    QCOMPARE(child<QLineEdit>(page->docuEdit, "lineEditReg")->text(), QStringLiteral("KP 9"));

    // Category and fuel picked in the entry form, the vehicle goes on the lane as typed in.
    pickFirstRow(page->docuEdit, "toolButtonKat");
    pickFirstRow(page->docuEdit, "toolButtonGor");
    // What is typed beside the entry form after its choices goes along too.
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditVinNovo"), QStringLiteral("WVW123"));
    QTest::keyClicks(child<QComboBox>(page.get(), "comboBoxZnamka")->lineEdit(),
                     QStringLiteral("VW"));
    QTest::keyClicks(child<QComboBox>(page.get(), "comboBoxModel")->lineEdit(),
                     QStringLiteral("Golf"));
    // A plate corrected last keeps the choices made for it.
    const QString category = child<QLabel>(page->docuEdit, "labelKat")->text();
    // Added at the end, so KP 9 becomes KP 91. Passing on the new plate must not start the entry
    // form afresh, or the category chosen above would be gone.
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(page->docuEdit, "lineEditReg")->text(), QStringLiteral("KP 91"));
    QCOMPARE(child<QLabel>(page->docuEdit, "labelKat")->text(), category);
    QVERIFY(enabled(page->docuEdit, "toolButtonPreg"));
    click(page->docuEdit, "toolButtonPreg");
    // ID is the place on the lane; on a station just opened the first vehicle gets 1. RECTYPE 3 is
    // the type of a vehicle typed in, and the texts typed after the choices have to be in the row
    // too.
    const QAny row = dbAccess()
                         ->query(QStringLiteral("select REGNO, RECTYPE, STATUS, VIN, MAKE, MODEL "
                                                "from orxR.vintest where ID=1"))
                         .value(0);
    QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("KP 91"));
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 3);
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("VIN")).toString(), QStringLiteral("WVW123"));
    QCOMPARE(row.value(QStringLiteral("MAKE")).toString(), QStringLiteral("VW"));
    QCOMPARE(row.value(QStringLiteral("MODEL")).toString(), QStringLiteral("Golf"));
    // The page cleared itself for the next vehicle.
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditRegNovo")->text(), QString());
}

// A vehicle typed in: "F3 V pregled" stays grey while a choice is missing, and its tip and the
// line beside it name what is missing, as long as it is.
void TestFormMrvl::greyIntoLaneSaysWhatItWaitsFor()
{
    auto page = makePage();
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("KP 9"));
    auto *intoLane = child<QWidget>(page->docuEdit, "toolButtonPreg");
    auto *line = child<QLabel>(page->docuEdit, "labelMessage");
    QVERIFY(line && line->isVisible());
    const auto said = [&] { return intoLane->toolTip() + QLatin1Char('|') + line->text(); };
    QVERIFY(!intoLane->isEnabled());
    // All three missing choices are named in both places at once. Picking the category then takes
    // its own name off the line while the fuel is still asked for, so the line follows each choice
    // and not only the last.
    for (const char *name : { "Kategorija (*)", "Gorivo (*)", "Krmiljenje (*)" }) {
        QVERIFY2(intoLane->toolTip().contains(QString::fromUtf8(name)), qPrintable(said()));
        QVERIFY2(line->text().contains(QString::fromUtf8(name)), qPrintable(said()));
    }
    pickFirstRow(page->docuEdit, "toolButtonKat");
    QVERIFY2(!line->text().contains(QStringLiteral("Kategorija")), qPrintable(said()));
    QVERIFY2(line->text().contains(QStringLiteral("Gorivo (*)")), qPrintable(said()));
    child<QRadioButton>(page->docuEdit, "radioButtonKrKat")->click();
    QVERIFY2(!line->text().contains(QStringLiteral("Krmiljenje")), qPrintable(said()));
    pickFirstRow(page->docuEdit, "toolButtonGor");
    QVERIFY(intoLane->isEnabled());
    QCOMPARE(line->text(), QString());
    QCOMPARE(intoLane->toolTip(), QString());
}

void TestFormMrvl::newVehicleTextsKeepTheirLength_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("pasted");
    // Plates take 20 characters, the other texts 40. Typing and pasting have rows of their own
    // because pasted text comes in one piece and typed text key by key.
    QTest::newRow("make typed") << "comboBoxZnamka" << 40 << false;
    QTest::newRow("make pasted") << "comboBoxZnamka" << 40 << true;
    QTest::newRow("model pasted") << "comboBoxModel" << 40 << true;
    QTest::newRow("registration typed") << "lineEditRegNovo" << 20 << false;
    QTest::newRow("registration pasted") << "lineEditRegNovo" << 20 << true;
    QTest::newRow("VIN pasted") << "lineEditVinNovo" << 40 << true;
}

// More than a field takes, typed or pasted at its end: it keeps what fits and says so at the
// field; once its text is shorter again, the word is gone.
void TestFormMrvl::newVehicleTextsKeepTheirLength()
{
    QFETCH(QString, field);
    QFETCH(int, maxLength);
    QFETCH(bool, pasted);
    auto page = makePage();
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QWidget *widget = child<QWidget>(page.get(), qPrintable(field));
    QLineEdit *edit = lineEditOf(widget);
    const QString text = QStringLiteral("AB").repeated(100);
    QTest::keyClicks(edit, QStringLiteral("CD"));
    if (pasted)
        paste(edit, text);
    else
        QTest::keyClicks(edit, text);
    // CD is in the field first, so 38 of the 200 characters fit where 40 are allowed and 18 where
    // 20 are. The beginning is kept and the end cut off.
    QCOMPARE(edit->text(), (QStringLiteral("CD") + text).left(maxLength));
    QCOMPARE(widget->toolTip(), cutTo(maxLength));
    QCOMPARE(QToolTip::text(), cutTo(maxLength));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text().size(), maxLength - 1);
    QCOMPARE(widget->toolTip(), QString());
}

// A make pasted longer than the register and the paper take goes on the lane as the page
// shows it.
void TestFormMrvl::longMakeIsStoredCut()
{
    auto page = makePage();
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("KP 9"));
    pickFirstRow(page->docuEdit, "toolButtonKat");
    pickFirstRow(page->docuEdit, "toolButtonGor");
    // Eleven characters twenty times make 220, of which 40 are kept: three whole words with their
    // spaces and seven letters more. The cut text thus does not end in a space and can be compared
    // as it is.
    const QString make = QStringLiteral("Volkswagen ").repeated(20);
    paste(lineEditOf(child<QWidget>(page.get(), "comboBoxZnamka")), make);
    QVERIFY(enabled(page->docuEdit, "toolButtonPreg"));
    click(page->docuEdit, "toolButtonPreg");
    const QAny row = dbAccess()
                         ->query(QStringLiteral("select MAKE from orxR.vintest where REGNO='KP 9'"))
                         .value(0);
    QCOMPARE(row.value(QStringLiteral("MAKE")).toString(), make.left(40));
}

// MAININSPOPEN is read as the vehicle goes on the lane: unread, nothing goes on it and the banner
// says why; read at the next click, the inspection opens with its main inspector.
void TestFormMrvl::unreadMainInspectorSettingOpensNothing()
{
    loginDialog()->setInspector(QAny::fromJson(R"({"ID": 1, "LNAME": "Kovač", "FNAME": "Ana"})"));
    auto page = makePage();
    // Set after the page was built: the setting is read when the vehicle goes on the lane, so it
    // still counts.
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPOPEN"), QStringLiteral("1")));
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("KP 10"));
    pickFirstRow(page->docuEdit, "toolButtonKat");
    pickFirstRow(page->docuEdit, "toolButtonGor");
    QVERIFY(enabled(page->docuEdit, "toolButtonPreg"));
    const auto laneRow = [] {
        return dbAccess()->query(QStringLiteral("select INSP from orxR.vintest where REGNO=?"),
                                 { QStringLiteral("KP 10") });
    };
    // With the table renamed the setting cannot be read at all, which is not the same as a setting
    // that is empty. The name is put back right after the click, before the checks and the second
    // try.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxL.config rename to configaway")));
    click(page->docuEdit, "toolButtonPreg");
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxL.configaway rename to config")));
    QCOMPARE(laneRow().size(), 0);
    QVERIFY(sysMsgStrip()->holdsMessage(
        TestStation::readFailedSaid(TestStation::Field, "vozilo ni dano v pregled.")));
    // Nothing is typed again: the refused try has left the entry form as it was, and this click
    // reads the setting and names the inspector, last name first.
    click(page->docuEdit, "toolButtonPreg");
    QCOMPARE(laneRow().value(0).value(QStringLiteral("INSP")).toString(),
             QString::fromUtf8("Kovač Ana"));
}

void TestFormMrvl::onlyAnInspectorIsNamedOnTheLane_data()
{
    QTest::addColumn<int>("login"); // 0 an inspector, 1 the station administrator, 2 the global
    QTest::addColumn<QString>("named");
    QTest::newRow("inspector") << 0 << QString::fromUtf8("Kovač Ana");
    QTest::newRow("station administrator") << 1 << QString();
    QTest::newRow("global administrator") << 2 << QString();
}

// With MAININSPOPEN the one who puts a typed-in vehicle on the lane is its main inspector and
// the inspector of group 1: an inspector, never an administrator's login.
void TestFormMrvl::onlyAnInspectorIsNamedOnTheLane()
{
    QFETCH(int, login);
    QFETCH(QString, named);
    if (login == 0)
        loginDialog()->setInspector(
            QAny::fromJson(R"({"ID": 1, "LNAME": "Kovač", "FNAME": "Ana"})"));
    else
        LoginFixtures::setAdministrator(login == 2);
    auto page = makePage();
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPOPEN"), QStringLiteral("1")));
    QVERIFY(QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    QTest::keyClicks(child<QLineEdit>(page.get(), "lineEditRegNovo"), QStringLiteral("KP 11"));
    pickFirstRow(page->docuEdit, "toolButtonKat");
    pickFirstRow(page->docuEdit, "toolButtonGor");
    click(page->docuEdit, "toolButtonPreg");
    const QAny rows
        = dbAccess()->query(QStringLiteral("select INSP, DOC, VIS from orxR.vintest where REGNO=?"),
                            { QStringLiteral("KP 11") });
    QCOMPARE(rows.size(), 1);
    const QAny row = rows.value(0);
    // The name is kept in three places: the INSP column, PG_INSP in the DOC text and SLN1 in the
    // VIS text. The last two columns hold INI text that has to be parsed before a key can be read.
    // All three must agree, also when the name is empty for an administrator.
    const QAny doc = iniTextToQAny(row.value(QStringLiteral("DOC")).toString());
    const QAny vis = iniTextToQAny(row.value(QStringLiteral("VIS")).toString());
    QCOMPARE(row.value(QStringLiteral("INSP")).toString(), named);
    QCOMPARE(doc.value(QStringLiteral("DOCG")).value(QStringLiteral("PG_INSP")).toString(), named);
    QCOMPARE(vis.value(QStringLiteral("SLED")).value(QStringLiteral("SLN1")).toString(), named);
}

void TestFormMrvl::upperCaseKeepsTheCursor_data()
{
    QTest::addColumn<bool>("typedIn");
    QTest::newRow("query panel") << false;
    QTest::newRow("new vehicle") << true;
}

// Letters typed into the middle of a plate stay where they were typed.
void TestFormMrvl::upperCaseKeepsTheCursor()
{
    QFETCH(bool, typedIn);
    auto page = makePage();
    if (typedIn)
        QVERIFY(
            QMetaObject::invokeMethod(page.get(), "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    auto *plate = child<QLineEdit>(page.get(), typedIn ? "lineEditRegNovo" : "lineEditReg");
    QTest::keyClicks(plate, QStringLiteral("lj123"));
    // The cursor goes behind LJ and two letters follow. If the change to capitals set the whole
    // text and so moved the cursor to the end, b would land there and give LJA123B; the cursor has
    // to be at 4 instead.
    plate->setCursorPosition(2);
    QTest::keyClicks(plate, QStringLiteral("ab"));
    QCOMPARE(plate->text(), QStringLiteral("LJAB123"));
    QCOMPARE(plate->cursorPosition(), 4);
    if (typedIn)
        QCOMPARE(child<QLineEdit>(page->docuEdit, "lineEditReg")->text(),
                 QStringLiteral("LJAB123"));
}

void TestFormMrvl::codeList()
{
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    auto *lists = child<QComboBox>(page.get(), "comboBoxSifranti");
    QCOMPARE(lists->count(), 18);
    QCOMPARE(lists->itemText(16), QStringLiteral("A16"));
    // The last of the 18 entries stands for no list. The page refuses it itself, without a call,
    // so the log stays empty; entry 8 then leaves two log entries, the newest of them the OK one.
    lists->setCurrentIndex(17);
    click(page.get(), "pushButtonGetSifrant");
    QCOMPARE(lastMessage(messages), QStringLiteral("šifrant ni izbran!"));
    QCOMPARE(lastType(messages), int(LogAppMsg));
    QCOMPARE(operationLog(page.get())->topLevelItemCount(), 0);
    lists->setCurrentIndex(8);
    click(page.get(), "pushButtonGetSifrant");
    QCOMPARE(logTitles(page.get()), QStringList({ "getXmlSifrantOK", "getXmlSifrant" }));
    QVERIFY(child<QPlainTextEdit>(page.get(), "plainTextEdit")->toPlainText().contains("Sifra"));
}

void TestFormMrvl::loginInformation()
{
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    click(page.get(), "pushButtonLogInfo");
    QCOMPARE(lastMessage(messages), QStringLiteral("Tomaž Žagar - TP Demo Šiška"));
    QCOMPARE(lastType(messages), int(LogEvent));
    QCOMPARE(logTitles(page.get()), QStringList({ "getXmlLoginInfoOK", "getXmlLoginInfo" }));
}

void TestFormMrvl::pastedMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("length"); // Dolzina in the record view's additional data
    // The first text lacks its end tag and cannot be read as XML; the second can, but it is a
    // refusal. Neither may put anything in the additional data, so the expected length is empty
    // there.
    QTest::newRow("no XML") << "<Message>" << "Napaka v XML datoteki!" << "";
    QTest::newRow("register refusal") << document("notfound.xml") << "Vozilo ne obstaja v evidenci"
                                      << "";
    QTest::newRow("additional data") << document("dodatno-1001.xml") << "" << "4659";
}

// The support tool reads a pasted register message; additional data go to the record view.
void TestFormMrvl::pastedMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, length);
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    child<QPlainTextEdit>(page.get(), "plainTextEdit")->setPlainText(text);
    click(page.get(), "pushButtonXml2Qany");
    QCOMPARE(lastMessage(messages), message);
    if (!message.isEmpty())
        QCOMPARE(lastType(messages), int(LogWarning));
    auto *dod = child<QTableWidget>(page.get(), "tableWidgetDod");
    const int row = column(dod, 0).indexOf(QStringLiteral("Dolzina"));
    QCOMPARE(row >= 0 ? column(dod, 1).at(row) : QString(), length);
}

void TestFormMrvl::operationLogKeepsThirty()
{
    auto page = makePage();
    // The log is kept for a hidden page too. Each unknown plate leaves one entry, so 31 queries,
    // XX0 to XX30, are one more than the log holds.
    page->hide();
    for (int i = 0; i < 31; ++i)
        fetchVehicle(page.get(), QStringLiteral("XX%1").arg(i));
    QCOMPARE(operationLog(page.get())->topLevelItemCount(), 30);
}

void TestFormMrvl::idOfAnotherVehicleCallsNothing()
{
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    // The next vehicle's answer carries no register id; the panel still shows the last one.
    child<QPlainTextEdit>(page.get(), "plainTextEdit")
        ->setPlainText(QStringLiteral("<MRVLVoziloStezaData><PodatkiOVozilu><RegistrskaOznacba>"
                                      "NM1</RegistrskaOznacba></PodatkiOVozilu>"
                                      "</MRVLVoziloStezaData>"));
    // From here on the record belongs to NM1, but the field still shows 1001. The id has to come
    // from the record: with the one in the field, the buttons would fetch data of another vehicle.
    click(page.get(), "toolButton");
    QCOMPARE(child<QLineEdit>(page.get(), "lineEditMrvlId")->text(), QStringLiteral("1001"));
    const int entries = operationLog(page.get())->topLevelItemCount();
    for (const char *button : { "pushButtonGetZapisnik", "pushButtonDodatno" }) {
        messages.clear();
        click(page.get(), button);
        QCOMPARE(lastMessage(messages), QStringLiteral("Ni MRVL ID številke!"));
        QCOMPARE(lastType(messages), int(LogAppMsg));
    }
    QCOMPARE(operationLog(page.get())->topLevelItemCount(), entries);
    QCOMPARE(logged(page.get(), "PODATKI", "REGNO"), QStringLiteral("NM1"));
}

void TestFormMrvl::rpcErrorRecordIsShown()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--no-answer" }));
    QVERIFY(useService(service.port, 300));
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    QCOMPARE(lastMessage(messages), QStringLiteral("10400 - Timeout"));
    QCOMPARE(lastType(messages), int(LogSystem));

    BannerProbe banner;
    // A timeout must not count as an answer: sending gives false, the banner names the error and
    // the same words go into a setZapisnikERR file.
    QVERIFY(!page->setZapisnik(sentRecord()));
    QCOMPARE(banner.message(), QStringLiteral("10400 - Timeout"));
    // The file name ends with the time, hence the wildcard. With no such file value(0) is empty,
    // the path is the folder itself and the check of open() fails.
    QFile error(QDir(station->filePath("res"))
                    .filePath(QDir(station->filePath("res"))
                                  .entryList({ QStringLiteral("setZapisnikERR*") })
                                  .value(0)));
    QVERIFY(error.open(QIODevice::ReadOnly));
    QCOMPARE(error.readAll(), QByteArray("10400 - Timeout"));
}

void TestFormMrvl::rightsFollowTheLogin()
{
    loginDialog()->setAdministrator();
    auto page = makePage();
    fetchVehicle(page.get(), QStringLiteral("LJAB123"));
    // The entry form holds the answer; folded, it shows the record view.
    child<QGroupBox>(page.get(), "groupBox_2")->setChecked(false);
    auto *backend = page->findChild<MrvlInt *>();
    QVERIFY(child<QGroupBox>(page.get(), "groupBoxMrvlCon")->isVisible());
    QVERIFY(!child<QGroupBox>(page.get(), "groupBoxAdmin")->isVisible());
    auto *viewTree = child<QWidget>(page.get(), "splitterV")->findChild<QTreeWidget *>();
    QVERIFY(viewTree->isVisible());
    QVERIFY(viewTree->topLevelItemCount() > 0);
    child<QRadioButton>(page.get(), "radioButtonServer")->setChecked(true);
    QVERIFY(!backend->usesDll());
    child<QRadioButton>(page.get(), "radioButtonLocal")->setChecked(true);
    QVERIFY(backend->usesDll());

    setCurrentUser(CurrentUser());
    // The login is changed first and setRights() then reads it. The records collected for the
    // administrator have to leave the tree, not only be hidden with it.
    page->setRights();
    QVERIFY(!child<QGroupBox>(page.get(), "groupBoxMrvlCon")->isVisible());
    QVERIFY(!viewTree->isVisible());
    QCOMPARE(viewTree->topLevelItemCount(), 0);
    // The radio button can still be set from code while its box is hidden. The library stays in
    // use, so the right is checked where the backend is switched and not only by hiding the box.
    child<QRadioButton>(page.get(), "radioButtonServer")->setChecked(true);
    QVERIFY(backend->usesDll());
}

void TestFormMrvl::backendFollowsTheRadio_data()
{
    QTest::addColumn<QString>("mrvlsrv");
    QTest::addColumn<bool>("fieldEdition");
    QTest::addColumn<bool>("server");
    // Of the four, only the value 1 outside the field edition gives the service. The field edition
    // uses the library even with MRVLSRV at 1.
    QTest::newRow("library, network") << "0" << false << false;
    QTest::newRow("library, field") << "" << true << false;
    QTest::newRow("service, network") << "1" << false << true;
    QTest::newRow("service, field") << "1" << true << false;
}

void TestFormMrvl::backendFollowsTheRadio()
{
    QFETCH(QString, mrvlsrv);
    QFETCH(bool, fieldEdition);
    QFETCH(bool, server);
    QVERIFY(setLocalConfig(QStringLiteral("MRVLSRV"), mrvlsrv));
    setTerenOn(fieldEdition);
    auto page = makePage();
    QCOMPARE(child<QRadioButton>(page.get(), "radioButtonServer")->isChecked(), server);
    QCOMPARE(child<QRadioButton>(page.get(), "radioButtonLocal")->isChecked(), !server);
    QCOMPARE(page->findChild<MrvlInt *>()->usesDll(), !server);
}

void TestFormMrvl::sendChecksTheRecord_data()
{
    QTest::addColumn<QString>("xmlf");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("dumps");
    // The checks run in this order: is there a document, can it be read, is there an id. The
    // document is written to setZapisnikXMLF before it is parsed, so a malformed one leaves that
    // file and only an empty one leaves nothing.
    QTest::newRow("no XMLF") << ""
                             << "1001"
                             << "Ni XML datoteke Vozila!" << QStringList();
    QTest::newRow("malformed") << "<ZapisnikTP><Meritve>"
                               << "1001"
                               << "Napaka v XML datoteki!" << QStringList { "setZapisnikXMLF" };
    QTest::newRow("no id") << document("zapisnik-1001.xml") << ""
                           << "Ni MRVL-ID Vozila!" << QStringList { "setZapisnikXMLF" };
}

void TestFormMrvl::sendChecksTheRecord()
{
    QFETCH(QString, xmlf);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QStringList, dumps);
    auto page = makePage();
    QSignalSpy messages(page.get(), &FormMrvl::mrvlMsg);
    QAny veh = sentRecord();
    veh.insert(QStringLiteral("XMLF"), QAny(xmlf));
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")][QStringLiteral("MRVLVoziloId")] = QAny(id);
    QVERIFY(!page->setZapisnik(veh));
    QCOMPARE(lastMessage(messages), message);
    QCOMPARE(lastType(messages), int(LogAppMsg));
    QCOMPARE(this->dumps(), dumps);
    QVERIFY(sentRecords().isEmpty());
}

void TestFormMrvl::sendAnswers_data()
{
    QTest::addColumn<bool>("throughService");
    QTest::addColumn<QStringList>("serviceArguments");
    QTest::addColumn<QString>("answerDocument"); // the service's potrditev.xml; empty: the fixture
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("banner");
    const QString accepted = QStringLiteral("MRVL je sprejel zapisnik (MRVL-ID vozila 1001): OK");
    QTest::newRow("accepted, service") << true << QStringList() << "" << true << accepted;
    QTest::newRow("accepted, library") << false << QStringList() << "" << true << accepted;
    QTest::newRow("error") << true << QStringList { "--error", "Napaka registra" } << "" << false
                           << "Napaka registra";
    // The service answers normally here, but with a document that holds an error. It has to count
    // as a refusal, and the banner shows the text of Description without its tags.
    QTest::newRow("register error document")
        << true << QStringList()
        << "<Message><Method><Error id=\"23\"><Description>Zapisnik "
           "zaklenjen</Description></Error></Method></Message>"
        << false << "Zapisnik zaklenjen";
}

void TestFormMrvl::sendAnswers()
{
    QFETCH(bool, throughService);
    QFETCH(QStringList, serviceArguments);
    QFETCH(QString, answerDocument);
    QFETCH(bool, accepted);
    QFETCH(QString, banner);
    // Declared before the service, so it is destroyed after it: the folder is there for as long as
    // the service may read from it.
    QTemporaryDir answers;
    RegisterServiceProcess service;
    if (throughService) {
        QStringList arguments = serviceArguments + QStringList { "--record", recordDir.path() };
        if (!answerDocument.isEmpty()) {
            // The file closes with this block, so the answer is on the disk in full before the
            // service is started with --data.
            QFile file(answers.filePath("potrditev.xml"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(answerDocument.toUtf8());
            arguments += { "--data", answers.path() };
        }
        QVERIFY(service.start(arguments));
        QVERIFY(useService(service.port));
    }
    BannerProbe probe;
    auto page = makePage();
    const QAny veh = sentRecord();
    QCOMPARE(page->setZapisnik(veh), accepted);
    // What the register answered, in words: no markup on the banner or in the event log.
    QCOMPARE(probe.message(), banner);
    const QString eventLog
        = dbAccess()->query(QStringLiteral("select LTEXT from orxL.logs")).toJson();
    QVERIFY2(!eventLog.contains(QStringLiteral("</")), qPrintable(eventLog));
    QVERIFY2(eventLog.contains(banner), qPrintable(eventLog));
    // Each sending leaves four dumps; three names are the same in every row, and only OK or ERR
    // tells the outcome.
    QCOMPARE(dumps(),
             QStringList({ accepted ? "setZapisnikOK" : "setZapisnikERR", "setZapisnikPAR",
                           "setZapisnikQAnyANS", "setZapisnikXMLF" }));
    if (serviceArguments.isEmpty()) {
        const QList<QJsonObject> sent = sentRecords();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("ids").toString(), QStringLiteral("1001"));
        QVERIFY(sent[0].value("xmlfs").toString().contains("<os1_L>300</os1_L>"));
    }
    QVERIFY(!veh.contains(QStringLiteral("REMTRA")));
}

void TestFormMrvl::sendNumberAnswerIsRefused()
{
    // Runs in this process with port 0, which lets the system choose a free port; serverPort() can
    // therefore be asked only after startServer().
    XNet2::RpcController server;
    NumberAnswerService answers;
    server.addService("mrvl", &answers);
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    QVERIFY(useService(port));
    BannerProbe probe;
    auto page = makePage();
    // The answer arrives without any error, yet it holds a number and no document, so it must be
    // taken as a refusal and end in the ERR file.
    QVERIFY(!page->setZapisnik(sentRecord()));
    QVERIFY(dumps().contains(QStringLiteral("setZapisnikERR")));
    QVERIFY(!dumps().contains(QStringLiteral("setZapisnikOK")));
}

void TestFormMrvl::sendWithoutTrailer()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--record", recordDir.path() }));
    QVERIFY(useService(service.port));
    auto page = makePage();
    // The same record is sent twice, built anew each time, first with the trailer and then
    // without. The difference may show only in what is sent: the caller's record gets no REMTRA in
    // either case.
    for (bool remove : { false, true }) {
        child<QCheckBox>(page.get(), "checkBoxRemoveTrailer")->setChecked(remove);
        const QAny veh = sentRecord("zapisnik-2002.xml", "2002");
        QVERIFY(page->setZapisnik(veh));
        QVERIFY(!veh.contains(QStringLiteral("REMTRA")));
    }
    const QList<QJsonObject> sent = sentRecords();
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].value("xmlfs").toString().contains("<Trailer"));
    QVERIFY(!sent[1].value("xmlfs").toString().contains("<Trailer"));
}

void TestFormMrvl::intoLaneByClickOrKey_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("byKey");
    for (const EditionRow &row : StationEditions) {
        for (const bool byKey : { false, true })
            QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                         .arg(QLatin1String(row.name),
                                              byKey ? QStringLiteral("key")
                                                    : QStringLiteral("click"))))
                << int(row.edition) << byKey;
    }
}

// F1, F2 and "F3 V pregled" clicked or their keys pressed in the main window do the same at once:
// the vehicle is in the slot, the banner has the slot's message and the page has closed. A key
// acts right after the wait window of the key before has closed.
void TestFormMrvl::intoLaneByClickOrKey()
{
    QFETCH(int, edition);
    QFETCH(bool, byKey);
    // init() has opened a field station already. It has to be closed first: assigning the new one
    // alone would open it while the old one still exists, because the right side is built before
    // the old object goes.
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    setTerenOn(edition == TestStation::Field);
    RegisterServiceProcess service;
    if (edition == TestStation::Network) {
        QVERIFY(service.start({ "--record", recordDir.path() }));
        QVERIFY(useService(service.port));
    }
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"),
                                        QStringLiteral("geslo12")));
    MainWindow *window = station->window();
    window->show();
    // Arranged before showForm(), because the login question comes up as the window opens and has
    // to find its answer waiting.
    LoginFixtures::logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    window->activateWindow();
    // Key presses work as shortcuts only in the active window, and activation takes a moment, so
    // the test waits until the window has the focus.
    QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(page);
    QTest::keyClick(window, Qt::Key_F5);
    QTRY_VERIFY(page->isVisible());
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    // Each key right after the register's wait window of the one before has gone.
    auto *intoLane = child<QToolButton>(page->docuEdit, "toolButtonPreg");
    if (byKey) {
        QTest::keyClick(window, Qt::Key_F1);
        // Only the button is waited for. The main window must already be active at that moment,
        // which is checked without waiting, since F2 follows at once and would otherwise go to
        // another window.
        QTRY_VERIFY(enabled(page, "pushButtonGetZapisnik"));
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
        QTest::keyClick(window, Qt::Key_F2);
        QTRY_VERIFY(intoLane->isEnabled());
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(window));
    } else {
        click(page, "pushButtonGetVozilo");
        // Works only because the click before it returns after the answer to F1 is in; on a button
        // still grey this click would do nothing.
        click(page, "pushButtonGetZapisnik");
    }
    QVERIFY(intoLane->isVisible() && intoLane->isEnabled());

    if (byKey)
        QTest::keyClick(window, Qt::Key_F3);
    else
        QTest::mouseClick(intoLane, Qt::LeftButton);
    const QString done = QStringLiteral("Vozilo LJAB123 je v pregledu na mestu 1.");
    QTRY_VERIFY(sysMsgStrip()->holdsMessage(done));
    QVERIFY(!page->isVisible());
    QCOMPARE(dbAccess()
                 ->query(QStringLiteral("select REGNO from orxR.vintest where ID=1"))
                 .value(0)
                 .value(QStringLiteral("REGNO"))
                 .toString(),
             QStringLiteral("LJAB123"));
    QVERIFY(window->formPregledi()->sidePanel()->isVisible());
}

QTEST_MAIN(TestFormMrvl)
#include "tst_formmrvl.moc"
