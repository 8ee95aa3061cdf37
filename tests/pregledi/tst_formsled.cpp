/*
 * Drives the FormSled panel the way a user at the station would, and checks what it reports, saves
 * and refuses. A test builds a vehicle record in memory, gives it to the panel, finds the widgets
 * by object name and clicks or fills them. The outcome is read from the sledStatus and
 * updateVehicle signals, the group table, the two inspector fields and the message strip, and for
 * the tests with a lane also from slot 1 of the database. A station is built and the main
 * inspector logged in before each test row, so whoever else has to be at the station must be
 * logged in by the test itself. Clicks that open the modal login dialog need their answer queued
 * beforehand.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "security/passwordhash.h"
#include "pregledi/formallveh.h"
#include "pregledi/formsled.h"
#include "record/visrecord.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "vehfixtures.h"
#include "visfixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace VisFixtures;

QString cell(QTableWidget *table, int row, int column)
{
    // A cell that was never given an item yields a null pointer here. It reads as an empty string,
    // so tests can compare an unfilled group with "" whether or not the item exists.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QToolButton *button(QWidget *form, const char *name)
{
    // The name has to match the object name of a tool button in the panel exactly. Callers use the
    // result without a check, so renaming a button in the form means renaming it here too.
    return form->findChild<QToolButton *>(QLatin1String(name));
}

// The report of testSled after the given action.
bool reportAfter(FormSled &form, const std::function<void()> &action)
{
    // The spy is made before the action, so reports caused by the action itself may land in it
    // too. The last one counts, and testSled() must emit before it returns, because no event loop
    // runs here.
    QSignalSpy spy(&form, &FormSled::sledStatus);
    action();
    form.testSled();
    return spy.last().at(0).toBool();
}

// Gives the record exactly the named groups. The inspectors are matched by position and the list
// may be shorter than the names: groups A and B with one inspector leave B with an empty one.
QAny withGroups(QAny veh, const QStringList &names, const QStringList &inspectors)
{
    // Starts from an empty hash, so groups the fixture brought along do not mix with the ones
    // under test.
    veh[QStringLiteral("VIS")][QStringLiteral("SLED")] = QAny(QAny::Hash);
    for (int i = 0; i < names.size(); ++i) {
        // Keys in the record count from 1 while the lists count from 0, hence i + 1.
        veh[QStringLiteral("VIS")][QStringLiteral("SLED")][visKey(VisRecord::GroupName, i + 1)]
            = QAny(names.at(i));
        // value() returns an empty string past the end of the list, where at() would assert.
        veh[QStringLiteral("VIS")][QStringLiteral("SLED")][visKey(VisRecord::GroupInspector, i + 1)]
            = QAny(inspectors.value(i));
    }
    return veh;
}

// A car in inspection with groups A (the main inspector's) and B (nobody's), and no main or
// second inspector named yet.
QAny carWithoutMainInspector()
{
    QAny veh = withGroups(carInInspection(), { QStringLiteral("A"), QStringLiteral("B") },
                          { QString::fromUtf8(MainInspector) });
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP")] = QAny("");
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")] = QAny("");
    veh[QStringLiteral("TDATE")] = QAny(QStringLiteral("2026-12-16 08:00:00"));
    return veh;
}

// Answers the next login dialog: with a password, or cancelled when it is empty.
void answerLogin(const QString &pass)
{
    // The click that opens the dialog does not return until the dialog closes, so the answer is
    // queued first and runs inside the dialog's own event loop. Call this right before the click.
    // If no login dialog is up when the timer fires, the cast gives null and QVERIFY fails the
    // test, though it leaves only this lambda.
    QTimer::singleShot(10, [pass]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (pass.isEmpty()) {
            dialog->reject();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        // Only the password is typed and the user field is left alone. The tests expect Kranjc
        // Marija after her password, so the passwords of the inserted inspectors must stay
        // different from each other.
        QTest::keyClicks(edit, pass);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Two inspectors who can log in as the second one: Novak Janez and Kranjc Marija.
bool addSecondLoginInspectors()
{
    // The pairs hold a surname and a password. The first name follows from the surname's initial:
    // N gives Janez, anything else Marija, so a third inspector would need more than another pair.
    for (const auto &inspector :
         { std::make_pair("Novak", "geslo-novak"), std::make_pair("Kranjc", "geslo-kranjc") }) {
        // The password goes in as a hash made by PasswordHash, while the tests type the plain word
        // into the dialog. The first insert that fails ends the loop with false, which the callers
        // check with QVERIFY.
        if (!dbAccess()->exec(QStringLiteral("insert into orxL.inspector (LNAME, FNAME, PASS, "
                                             "STATUS) values (?, ?, ?, 1)"),
                              { QLatin1String(inspector.first),
                                QLatin1String(inspector.first[0] == 'N' ? "Janez" : "Marija"),
                                PasswordHash::make(QLatin1String(inspector.second)) }))
            return false;
    }
    return true;
}

QString missingShown(FormSled &form)
{
    // isVisibleTo() asks whether the label would show if the form did, so this also works on a
    // form that was not shown. Text left in a hidden label counts as nothing missing.
    auto *label = form.findChild<QLabel *>(QStringLiteral("labelMissing"));
    return label->isVisibleTo(&form) ? label->text() : QString();
}

// The car in inspection for lane slot 1: both groups have their inspector, the second
// inspector is not entered yet.
QAny carOnLaneWithoutSecond()
{
    QAny veh = withGroups(carInInspection(), { QStringLiteral("A"), QStringLiteral("B") },
                          { QString::fromUtf8(MainInspector), QString::fromUtf8(SecondInspector) });
    veh[QStringLiteral("TDATE")] = QAny(QStringLiteral("2026-12-16 08:00:00"));
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")] = QAny("");
    return veh;
}

// The lane widget the panel hands its saves to, as the workstation's; its poll stays off.
struct PanelLane
{
    // Stopping the timer keeps the lane from polling in the middle of a test, and registering it
    // lets the panel reach it through the global pointer. Declare a PanelLane before the FormSled:
    // locals die in reverse order, so the lane then outlives the panel.
    PanelLane()
    {
        lane.stopTimer();
        setFormAllVeh(&lane);
    }
    // The body runs before the member is destroyed, so the global pointer is cleared while the
    // lane still exists and does not dangle in the next test.
    ~PanelLane() { setFormAllVeh(nullptr); }
    FormAllVeh lane;
};

} // namespace

// Qt Test runs the private slots in their declared order, with init() and cleanup() around each
// one and around each row of a _data slot. The only state the tests share through the class is the
// station.
class TestFormSled : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void statusRules_data();
    void statusRules();
    void nameSplit_data();
    void nameSplit();
    void saveWritesNinePairsKeepsTheRest();
    void groupsWithoutInspector_data();
    void groupsWithoutInspector();
    void tickFillsEmptyMainInspector();
    void tickEndsWithTwoInspectors_data();
    void tickEndsWithTwoInspectors();
    void missingLineMovesNoControl();
    void unconfirmedSaveIsNoSave_data();
    void unconfirmedSaveIsNoSave();
    void mainInspectorButton();
    void secondInspectorArrowForTheMainOne();
    void notInInspection();
    void setInspTakesTheClosingUser();
    void grabWithRecord();

private:
    // Owned here and replaced for each row. unconfirmedSaveIsNoSave() also swaps it in mid-test
    // for the network edition.
    std::unique_ptr<TestStation> station;
};

// QVERIFY2 leaves the function when the station is not ready, so the login is tried only on a
// working one. A failure here makes Qt Test skip the test function for that row.
void TestFormSled::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    logIn(QString::fromUtf8(MainInspector));
}

// Runs after failed tests as well. The station has to go here, because the assignment in init()
// builds the new object before it releases the old one, and two stations would otherwise exist at
// once.
void TestFormSled::cleanup()
{
    station.reset();
}

// The column "missing" holds a piece of the panel's explanation, not the whole line. Where it is
// empty, the panel must show no explanation at all.
void TestFormSled::statusRules_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("inspectors");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("retest");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("missing");
    const QStringList two { QStringLiteral("A"), QStringLiteral("B") };
    const QString main = QString::fromUtf8(MainInspector);
    const QString other = QString::fromUtf8(SecondInspector);
    QTest::newRow("complete") << two << QStringList { main, other } << other << false << true << "";
    // The inspector list is one shorter than the groups, so withGroups() leaves B empty and B is
    // the group the message has to name.
    QTest::newRow("group without inspector")
        << two << QStringList { main } << other << false << false << "skupine brez preglednika: B";
    QTest::newRow("no groups") << QStringList() << QStringList() << other << false << false
                               << "ni skupin pregleda";
    QTest::newRow("no second") << two << QStringList { main, other } << "" << false << false
                               << "Preglednik 2 ni vpisan";
    // This row and the next differ only in the retest flag: one person may be both inspectors on a
    // retest and not otherwise.
    QTest::newRow("same twice") << two << QStringList { main, main } << main << false << false
                                << "ista oseba";
    QTest::newRow("same twice on retest")
        << two << QStringList { main, main } << main << true << true << "";
    // An administrator's login is no inspector, also where a record names it.
    QTest::newRow("administrator's group")
        << two << QStringList { main, QStringLiteral("Administrator") } << other << false << false
        << "skupine brez preglednika: B";
    // Both groups are in order here, so the refusal can come only from the name in the second
    // inspector's field.
    QTest::newRow("administrator as second")
        << two << QStringList { main, other } << "Administrator" << false << false
        << "Preglednik 2: Administrator ni preglednik";
}

// Checks one rule in three steps: the panel's own first report, the report with the row's values
// set in the widgets, and the report with unsaved changes.
void TestFormSled::statusRules()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, inspectors);
    QFETCH(QString, second);
    QFETCH(bool, retest);
    QFETCH(bool, ok);
    QFETCH(QString, missing);
    QAny veh = withGroups(carInInspection(), groups, inspectors);
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")] = QAny(second);
    FormSled form(nullptr, veh);
    QSignalSpy spy(&form, &FormSled::sledStatus);
    // The first report comes from the event loop after the constructor has returned, which is why
    // a spy attached only now still catches it.
    QVERIFY(spy.wait(EventWaitMs));
    // Exactly one report may come from opening the panel.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(),
             QString::fromUtf8(MainInspector));
    QCOMPARE(
        reportAfter(
            form,
            [&] {
                // The widgets are set directly, without a save. Save is then switched off by hand,
                // because an enabled Save counts as unsaved changes and would fail the report
                // before the rule under test could decide.
                form.findChild<QCheckBox *>(QStringLiteral("checkBoxRetest"))->setChecked(retest);
                form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->setText(second);
                button(&form, "toolButtonSave")->setEnabled(false);
            }),
        ok);
    // Whenever closing is refused the panel says why, naming what is missing.
    form.show();
    form.testSled();
    QVERIFY2(missing.isEmpty() ? missingShown(form).isEmpty()
                               : missingShown(form).contains(missing),
             qPrintable(missingShown(form)));
    // Unsaved changes fail the report whatever else holds.
    QVERIFY(!reportAfter(form, [&] { button(&form, "toolButtonSave")->setEnabled(true); }));
}

// "old" and "older" are the surname and first name the record already has. Rows that expect them
// back are names that do not split into exactly two words: three words, or two words with a double
// blank between them, leave the stored pair alone. A single word becomes the surname and empties
// the first name.
void TestFormSled::nameSplit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("two words") << "Kranjc Marija"
                               << "Kranjc"
                               << "Marija";
    QTest::newRow("one word") << "Kranjc"
                              << "Kranjc"
                              << "";
    QTest::newRow("double surname") << "Novak Kranjc Ana"
                                    << "old"
                                    << "older";
    QTest::newRow("two blanks") << "Kranjc  Marija"
                                << "old"
                                << "older";
}

void TestFormSled::nameSplit()
{
    QFETCH(QString, name);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QAny veh = carInInspection();
    // The old pair differs from every name in the data rows, so it shows whether the save rewrote
    // the fields or left them.
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSPN2")] = QAny("old");
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSPF2")] = QAny("older");
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")] = QAny(name);
    FormSled form(nullptr, veh);
    // Nothing was edited in the panel, and click() on a disabled button does nothing, so Save is
    // enabled by hand.
    button(&form, "toolButtonSave")->setEnabled(true);
    QSignalSpy spy(&form, &FormSled::updateVehicle);
    button(&form, "toolButtonSave")->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 9);
    const QAny saved = spy.at(0).at(0).value<QAny>();
    // The full name is saved as it was written in each row, also where it could not be split.
    QCOMPARE(docgValue(saved, DocgRecord::SecondInspector), name);
    QCOMPARE(docgValue(saved, DocgRecord::SecondSurname), surname);
    QCOMPARE(docgValue(saved, DocgRecord::SecondFirstName), firstName);
    QCOMPARE(saved.value(QStringLiteral("INSP")).toString(), QString::fromUtf8(MainInspector));
}

// The record has more groups than the table has rows. The nine shown are written back from the
// table, while pairs 10 and 11 must come through the save untouched.
void TestFormSled::saveWritesNinePairsKeepsTheRest()
{
    FormSled form(nullptr, truckManyGroups());
    auto *table = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QCOMPARE(table->rowCount(), 9);
    // Here the column comes before the row, the other way round from cell(). Column 1 of row 8 is
    // the inspector of the ninth group, so the text must turn up under SLN9.
    setCellText(table, QStringLiteral("Nekdo Drug"), 1, 8);
    button(&form, "toolButtonSave")->setEnabled(true);
    QSignalSpy spy(&form, &FormSled::updateVehicle);
    button(&form, "toolButtonSave")->click();
    const QAny sled
        = spy.at(0).at(0).value<QAny>().value(QStringLiteral("VIS")).value(QStringLiteral("SLED"));
    QCOMPARE(sled.value(QStringLiteral("SLN9")).toString(), QStringLiteral("Nekdo Drug"));
    QCOMPARE(sled.value(QStringLiteral("SLG10")).toString(), QStringLiteral("9 Avtobusi"));
    QCOMPARE(sled.value(QStringLiteral("SLN11")).toString(), QString::fromUtf8(MainInspector));
    // The save must not invent a pair beyond the eleven the record came with.
    QVERIFY(!sled.contains(QStringLiteral("SLG12")));
}

// The answer is the password typed into the second login, and an empty one cancels the dialog. An
// empty "filledBy" means that group B and the second inspector both stay empty.
void TestFormSled::groupsWithoutInspector_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filledBy");
    QTest::newRow("second login cancelled") << ""
                                            << "";
    QTest::newRow("same user again") << "geslo-novak"
                                     << "";
    QTest::newRow("other user") << "geslo-kranjc"
                                << "Kranjc Marija";
}

// Group A belongs to the logged-in main inspector and B to nobody, so the tick has to ask for a
// second login. Only a different person may fill B.
void TestFormSled::groupsWithoutInspector()
{
    QFETCH(QString, answer);
    QFETCH(QString, filledBy);
    QVERIFY(addSecondLoginInspectors());
    QAny veh = withGroups(carInInspection(), { QStringLiteral("A"), QStringLiteral("B") },
                          { QString::fromUtf8(MainInspector) });
    veh[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")] = QAny("");
    FormSled form(nullptr, veh);
    auto *table = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    answerLogin(answer);
    button(&form, "toolButtonAll")->click();
    // Row 1 is group B. The same name is expected in the table and in the second inspector's
    // field, since the tick fills both or neither.
    QCOMPARE(cell(table, 1, 1), filledBy);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(), filledBy);
    // The second login only names a person. The user of the station must still be the one who was
    // logged in before it.
    QCOMPARE(loginDialog()->userName(), QString::fromUtf8(MainInspector));
    if (filledBy.isEmpty())
        QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ni drugega preglednika!!"));
}

// The README's steps: the tick and the second inspector's password, then the disk button. The
// tick makes the logged-in user the main inspector where nobody is, so the panel allows closing.
void TestFormSled::tickFillsEmptyMainInspector()
{
    QVERIFY(addSecondLoginInspectors());
    const QAny veh = carWithoutMainInspector();
    // The save goes through the lane into the database, so the slot has to hold this car before
    // the panel saves it.
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), veh));
    PanelLane lane;
    FormSled form(nullptr, veh);
    form.show();
    QSignalSpy status(&form, &FormSled::sledStatus);
    QVERIFY(status.wait(EventWaitMs));
    QVERIFY(!status.last().at(0).toBool());
    // Three things are wrong at once: B has no inspector, and neither the main nor the second one
    // is named. The line must list them together and not stop at the first.
    const QString before = missingShown(form);
    for (const char *named : { "B", "Glavni Preglednik", "Preglednik 2" })
        QVERIFY2(before.contains(QLatin1String(named)), qPrintable(before));
    // A fixed size keeps the picture written to the build directory comparable between runs.
    form.resize(350, 500);
    QVERIFY(
        form.grab().save(QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formsled-missing.png"))));
    answerLogin(QStringLiteral("geslo-kranjc"));
    button(&form, "toolButtonAll")->click();
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(),
             QString::fromUtf8(MainInspector));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             QStringLiteral("Kranjc Marija"));
    // The tick has filled in the names, but they exist only in the panel. The line now asks for
    // Save.
    QVERIFY2(missingShown(form).contains(QStringLiteral("Shrani")), qPrintable(missingShown(form)));
    QSignalSpy saved(&form, &FormSled::updateVehicle);
    button(&form, "toolButtonSave")->click();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(docgValue(saved.last().at(0).value<QAny>(), DocgRecord::MainInspector),
             QString::fromUtf8(MainInspector));
    // Read without waiting: the report has to follow the save within click() itself.
    QVERIFY(status.last().at(0).toBool());
    QCOMPARE(missingShown(form), QString());
    // Read back from the slot, since the signal alone would not prove that the record was stored.
    QCOMPARE(docgValue(VehFixtures::readSlot(*dbAccess(), 1), DocgRecord::SecondInspector),
             QStringLiteral("Kranjc Marija"));
}

// One row is a starting record, the answer to the second login and the expected end. Where "said"
// is not empty the tick is refused, and the test then compares with the starting values instead of
// the "filled" and "after" columns. An administrator's name counts as nobody: with Administrator
// on A and as main, Novak becomes the main inspector and Kranjc gets A, B and C.
void TestFormSled::tickEndsWithTwoInspectors_data()
{
    QTest::addColumn<QStringList>("inspectors"); // of the groups A, B and C
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("answer"); // of the second login; "-": none asked for
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QString>("mainAfter");
    QTest::addColumn<QString>("secondAfter");
    QTest::addColumn<QString>("said");
    const QString admin = QStringLiteral("Administrator");
    const QString novak = QString::fromUtf8(MainInspector);
    const QString kranjc = QString::fromUtf8(SecondInspector);
    const QString horvat = QString::fromUtf8(OtherInspector);
    // As the administrator left a car he put on the lane: his name is no second inspector.
    QTest::newRow("administrator's car")
        << QStringList { admin, "", "" } << admin << ""
        << "geslo-kranjc" << QStringList { kranjc, kranjc, kranjc } << novak << kranjc << "";
    // VIS605 named the user the second inspector where nobody was the main one.
    QTest::newRow("second named in VIS605")
        << QStringList { novak, novak, "" } << "" << novak << "geslo-kranjc"
        << QStringList { novak, novak, kranjc } << novak << kranjc << "";
    // Horvat already holds B, so he becomes the second inspector without a login. Novak, who is
    // logged in, becomes the main one and takes the empty C.
    QTest::newRow("another group's inspector")
        << QStringList { novak, horvat, "" } << ""
        << ""
        << "-" << QStringList { novak, horvat, novak } << novak << horvat << "";
    // The main inspector stays Horvat, so the logged-in Novak becomes the second one. The empty
    // groups B and C go to him.
    QTest::newRow("main named by another")
        << QStringList { horvat, "", "" } << horvat << ""
        << "-" << QStringList { horvat, novak, novak } << horvat << novak << "";
    // The login itself succeeds here but the person is no inspector, so the message differs from
    // the one for a repeated login below.
    QTest::newRow("administrator logs in as second")
        << QStringList { novak, "", "" } << ""
        << ""
        << "postaja1" << QStringList { novak, "", "" } << ""
        << ""
        << "Administrator ni preglednik: prijavi naj se drugi preglednik.";
    QTest::newRow("main inspector logs in again")
        << QStringList { novak, "", "" } << ""
        << ""
        << "geslo-novak" << QStringList { novak, "", "" } << ""
        << ""
        << "Ni drugega preglednika!!";
}

// The tick ends with every group and both inspectors named by two different inspectors, asking
// for the second one's login where the record names none; or it changes nothing and says why.
void TestFormSled::tickEndsWithTwoInspectors()
{
    QFETCH(QStringList, inspectors);
    QFETCH(QString, main);
    QFETCH(QString, second);
    QFETCH(QString, answer);
    QFETCH(QStringList, filled);
    QFETCH(QString, mainAfter);
    QFETCH(QString, secondAfter);
    QFETCH(QString, said);
    QVERIFY(addSecondLoginInspectors());
    // The administrators' login is checked against this setting, so it must be in place before the
    // row that uses it opens the dialog.
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    QAny veh = withGroups(carInInspection(), { "A", "B", "C" }, inspectors);
    setDocgValue(veh, DocgRecord::MainInspector, main);
    setDocgValue(veh, DocgRecord::SecondInspector, second);
    FormSled form(nullptr, veh);
    // Only this row starts with an administrator's name on the car, so only here is the
    // explanation checked and a picture taken before the tick.
    if (QByteArray(QTest::currentDataTag()) == "administrator's car") {
        form.resize(350, 500);
        form.show();
        form.testSled();
        QVERIFY2(missingShown(form).contains(QStringLiteral("Administrator ni preglednik")),
                 qPrintable(missingShown(form)));
        QVERIFY(form.grab().save(
            QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formsled-administrator.png"))));
    }
    // Set from inside the dialog's event loop. It stays false when no dialog appears, so the
    // comparison after the click catches a login that was not asked for as well as one that is
    // missing.
    bool asked = false;
    if (answer != QLatin1String("-")) {
        // answerLogin() is not enough here, since this test must know whether the dialog came up
        // and must also fill in the user field for the administrators.
        QTimer::singleShot(10, [&asked, answer] {
            auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            asked = true;
            // The administrators log in under their word.
            if (answer == QLatin1String("postaja1"))
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEditUser"))
                    ->setText(QStringLiteral("qupiv"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
            QTest::keyClicks(edit, answer);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    // Clears the strip first, so a message from an earlier step cannot pass for the answer to this
    // click.
    sysMsgStrip()->onClearMsg();
    button(&form, "toolButtonAll")->click();
    QCOMPARE(asked, answer != QLatin1String("-"));
    auto *table = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // A refused tick must leave the table as it was, with no group half filled.
    QCOMPARE((QStringList { cell(table, 0, 1), cell(table, 1, 1), cell(table, 2, 1) }),
             said.isEmpty() ? filled : inspectors);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(),
             said.isEmpty() ? mainAfter : main);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             said.isEmpty() ? secondAfter : second);
    QCOMPARE(loginDialog()->userName(), QString::fromUtf8(MainInspector));
    // After a successful tick the unsaved change must be the only thing left. The whole text is
    // compared, so a second complaint in it would fail the row.
    if (said.isEmpty())
        QCOMPARE(
            form.missingText(),
            QStringLiteral("Konec pregleda ni mogoč: spremembe niso shranjene (gumb Shrani)."));
    else
        QVERIFY2(sysMsgStrip()->holdsMessage(said), qPrintable(sysMsgStrip()->currentMessage()));
}

// The line that says why End is not possible, long, short or gone, moves none of the inspector
// fields and buttons.
void TestFormSled::missingLineMovesNoControl()
{
    QVERIFY(addSecondLoginInspectors());
    const QAny veh = carWithoutMainInspector();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), veh));
    PanelLane lane;
    FormSled form(nullptr, veh);
    // The width the state dialog gives the panel on a station screen, where names show whole.
    form.resize(483, 500);
    form.show();
    QSignalSpy status(&form, &FormSled::sledStatus);
    QVERIFY(status.wait(EventWaitMs));
    QVERIFY(!missingShown(form).isEmpty());
    const QStringList controls { "checkBoxRetest",    "toolButtonAll", "toolButtonSave",
                                 "lineEditInsp1",     "toolButtonSetInsp", "lineEditInsp2",
                                 "toolButtonSetInsp2" };
    // Places are compared only after the layout has settled, otherwise the test could catch
    // positions from before the label changed.
    LayoutCheck::settle(&form);
    // In its dialog the panel has the width the dialog gives it; the names filled in below do
    // not widen it there.
    form.setFixedWidth(form.width());
    LayoutCheck::settle(&form);
    // Taken while the line is long. The tick then makes it short and the save removes it, and both
    // times the controls must be found at these same places.
    const QStringList before = LayoutCheck::placesOf(&form, controls);
    answerLogin(QStringLiteral("geslo-kranjc"));
    button(&form, "toolButtonAll")->click();
    QVERIFY(missingShown(form).contains(QStringLiteral("Shrani")));
    LayoutCheck::settle(&form);
    QCOMPARE(LayoutCheck::placesOf(&form, controls), before);
    button(&form, "toolButtonSave")->click();
    QCOMPARE(missingShown(form), QString());
    LayoutCheck::settle(&form);
    QCOMPARE(LayoutCheck::placesOf(&form, controls), before);
}

// Field and Network fail in different ways: in one the database refuses the update, in the other
// the reply to the check after the write is lost. Each has its own banner.
void TestFormSled::unconfirmedSaveIsNoSave_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("banner");
    QTest::newRow("write refused") << int(TestStation::Field) << "Zapis vozila LJ AB-123 ni uspel!";
    QTest::newRow("row not read back")
        << int(TestStation::Network) << "Zapis preglednikov ni preverjen!";
}

// A save the slot does not hold (refused, or not read back) leaves the panel incomplete with
// Save on, so End stays off; the next Save stores and completes it.
void TestFormSled::unconfirmedSaveIsNoSave()
{
    QFETCH(int, edition);
    QFETCH(QString, banner);
    if (edition == TestStation::Network) {
        // The old station goes first, because the assignment below would otherwise build the
        // network one while the field one still exists. The new station needs its own login.
        station.reset();
        station = std::make_unique<TestStation>(TestStation::Network);
        QVERIFY2(station->isReady(), qPrintable(station->errorText()));
        logIn(QString::fromUtf8(MainInspector));
    }
    const QAny veh = carOnLaneWithoutSecond();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), veh));
    PanelLane lane;
    FormSled form(nullptr, veh);
    form.show();
    // The arrow enters whoever is logged in, so the second inspector logs in just for that click.
    // The main inspector is back before the save.
    logIn(QString::fromUtf8(SecondInspector));
    button(&form, "toolButtonSetInsp2")->click();
    logIn(QString::fromUtf8(MainInspector));
    // Attached only after the preparation, so the last report in it belongs to a save.
    QSignalSpy status(&form, &FormSled::sledStatus);
    // The trigger aborts updates of row 1 only, the slot this car stands in.
    if (edition == TestStation::Field)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("create trigger orxR.refuse_slot1 before update on vintest when "
                           "new.ID=1 begin select raise(abort, 'slot 1 refused'); end")));
    else
        // The lane's write reads the row before and after; the panel's read is the third.
        QVERIFY(station->setServerFault("cutQueryReplyAfter", 2));
    TestSupport::bannerMessages();
    button(&form, "toolButtonSave")->click();
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(banner), qPrintable(shown.join('|')));
    // Three signs have to agree after the failed save: the report is negative, Save is still on so
    // the user can repeat it, and the line still asks for Save.
    QVERIFY(!status.last().at(0).toBool());
    QVERIFY(button(&form, "toolButtonSave")->isEnabled());
    QVERIFY2(missingShown(form).contains(QStringLiteral("Shrani")), qPrintable(missingShown(form)));
    // The trigger must be gone before the second click. The network row needs no such step: its
    // next save is expected to succeed as it is.
    if (edition == TestStation::Field)
        QVERIFY(dbAccess()->exec(QStringLiteral("drop trigger orxR.refuse_slot1")));
    button(&form, "toolButtonSave")->click();
    QVERIFY(status.last().at(0).toBool());
    QVERIFY(!button(&form, "toolButtonSave")->isEnabled());
    QCOMPARE(docgValue(VehFixtures::readSlot(*dbAccess(), 1), DocgRecord::SecondInspector),
             QString::fromUtf8(SecondInspector));
}

// Covers the two arrows and the tick for a user who is not the one named in the record.
void TestFormSled::mainInspectorButton()
{
    // Another inspector holds a group: the remaining ones are filled without a login.
    QAny veh = withGroups(carInInspection(), { "A", "B", "C" },
                          { "", QString::fromUtf8(SecondInspector), "" });
    FormSled form(nullptr, veh);
    auto *table = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    logIn(QString::fromUtf8(OtherInspector));
    button(&form, "toolButtonSetInsp")->click();
    QCOMPARE(cell(table, 0, 1), QString::fromUtf8(OtherInspector));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             QString::fromUtf8(SecondInspector));
    // No answer is queued for this click. B already names a second inspector, so no login may
    // open; a dialog here would hold the test up.
    button(&form, "toolButtonAll")->click();
    QCOMPARE(cell(table, 2, 1), QString::fromUtf8(OtherInspector));
    // The arrow does not accept an administrator. The name already in the field must stay.
    logIn(QStringLiteral("Administrator"));
    button(&form, "toolButtonSetInsp2")->click();
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"))->text(),
             QString::fromUtf8(SecondInspector));
}

// The second inspector's arrow pressed by the main inspector says why it puts nobody in.
void TestFormSled::secondInspectorArrowForTheMainOne()
{
    // Neither group has an inspector, so no name in the table can influence who the arrow accepts.
    FormSled form(nullptr, withGroups(carInInspection(), { "A", "B" }, { "", "" }));
    logIn(QString::fromUtf8(OtherInspector));
    // This makes the user the main inspector first, which is what the refusal below depends on.
    button(&form, "toolButtonSetInsp")->click();
    auto *second = form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp2"));
    const QString before = second->text();
    button(&form, "toolButtonSetInsp2")->click();
    QCOMPARE(second->text(), before);
    QVERIFY2(sysMsgStrip()->holdsMessage(
                 QString::fromUtf8("Preglednik 2 ni vpisan: %1 je že Glavni Preglednik.")
                     .arg(QString::fromUtf8(OtherInspector))),
             qPrintable(sysMsgStrip()->currentMessage()));
}

void TestFormSled::notInInspection()
{
    FormSled form(nullptr, carFinished());
    // isVisible() is false for each child of a form that is not shown, so without show() the two
    // checks below would pass whatever the panel did.
    form.show();
    QVERIFY(!button(&form, "toolButtonSave")->isVisible());
    QVERIFY(!button(&form, "toolButtonAll")->isVisible());
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("checkBoxRetest"))->isEnabled());
    // The colours are read only after the first report has arrived through the event loop.
    QSignalSpy status(&form, &FormSled::sledStatus);
    QVERIFY(status.wait(EventWaitMs));
    // Grades N then P in one group: the later one colours it.
    auto *table = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QCOMPARE(table->item(1, 1)->background().color(), QColor(255, 0, 0));
    QCOMPARE(table->item(4, 1)->background().color(), QColor(255, 85, 0));
}

// Hands the open panel a record closed by another inspector. The panel must take the new name over
// and report once, but not ask for a save.
void TestFormSled::setInspTakesTheClosingUser()
{
    FormSled form(nullptr, carInInspection());
    QAny closed = carInInspection();
    closed[QStringLiteral("INSP")] = QAny(QString::fromUtf8(OtherInspector));
    closed[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP")]
        = QAny(QString::fromUtf8(OtherInspector));
    // The spies start after the constructor, and no event loop runs before the checks. The panel's
    // delayed first report therefore cannot be counted, and the single one is from setInsp().
    QSignalSpy updates(&form, &FormSled::updateVehicle);
    QSignalSpy status(&form, &FormSled::sledStatus);
    form.setInsp(closed);
    QCOMPARE(updates.size(), 0);
    QCOMPARE(status.size(), 1);
    // The test changed only the full name in the record, so this surname shows that the panel
    // derived it from the name.
    QCOMPARE(docgValue(form.getVeh(), DocgRecord::MainSurname), QStringLiteral("Horvat"));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))->text(),
             QString::fromUtf8(OtherInspector));
}

// Checks only that a picture can be written; what it shows is for a person to look at.
void TestFormSled::grabWithRecord()
{
    FormSled form(nullptr, carInInspection());
    form.resize(500, 800);
    form.show();
    QVERIFY(form.grab().save(QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formsled.png"))));
}

// Provides main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFormSled)
#include "tst_formsled.moc"
