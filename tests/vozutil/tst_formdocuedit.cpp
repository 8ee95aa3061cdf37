/*
 * Drives FormDocuEdit, the form for a vehicle record, with simulated keys and clicks, and compares
 * widgets, emitted signals and database rows with expected values. Tests that need a station open
 * one with STATION, show a form with shownForm, hand it a record through showVeh, and then read
 * either the record sent with updateVehicle or the lane rows of orxR.vintest. The order matters:
 * STATION sets the field switch and logs in the inspector, so it comes before the form. The
 * database access, login dialog and message strip are reached through free functions and shared by
 * the tests, while a second connection plays another workstation on the same lane file.
 */
#include "dates.h"
#include "db.h"
#include "dialoglogin.h"
#include "docfixtures.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/formallveh.h"
#include "record/docrecord.h"
#include "teststation.h"
#include "util.h"
#include "vozutil/formdocuedit.h"
#include "vozutil/laneslotwrite.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace DocRecord;

namespace {

// Last name first, as the form joins LNAME "Novak" and FNAME "Ana" from the inspector that
// makeStation logs in. docToVehTakesInspector expects it in INSP and storedSlotRow in SLN1, so a
// change of the name there must be repeated here.
const char Inspector[] = "Novak Ana";

// Looks through the whole widget tree below the form for an object of this type and name. Callers
// use the result without a null test, so the name must be one the form has and the type must fit;
// the warning tells which name was not found.
template<class T> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// Goes through QAbstractButton, the common base, so one helper reads check boxes and radio buttons
// alike.
bool checked(QWidget *form, const char *name)
{
    return child<QAbstractButton>(form, name)->isChecked();
}

// A widget inside a disabled group box counts as disabled too, even if it was not disabled itself.
// A false result can therefore come from the group and not from the widget named.
bool enabled(QWidget *form, const char *name)
{
    return child<QWidget>(form, name)->isEnabled();
}

// True only when the widget's parents are on screen as well, so the form must have been shown
// before, which shownForm does.
bool visible(QWidget *form, const char *name)
{
    return child<QWidget>(form, name)->isVisible();
}

// Check boxes and radio buttons take clicks on their indicator and text only.
void click(QWidget *form, const char *name)
{
    QAbstractButton *button = child<QAbstractButton>(form, name);
    const bool indicator
        = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    // An empty QPoint makes QTest click the middle of the widget, which suits tool buttons. The
    // middle of a wide check box can lie beyond its text, where the click would do nothing, so
    // those are hit 8 pixels from the left at half height, on the indicator.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      indicator ? QPoint(8, button->height() / 2) : QPoint());
}

// Sends one key at a time, so the form's handlers run after each character as they do for a user.
// The text already there stays and the keys go in at the cursor: with "123.456" loaded, typing 7
// gives "1.234.567". Callers that want to replace the text clear the field first.
void typeInto(QWidget *form, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(form, name);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Builds the station and brings the shared state in line with it. A station that failed to start
// is returned all the same, without an inspector being set, so that STATION can report its
// errorText.
std::unique_ptr<TestStation> makeStation(int edition)
{
    auto station = std::make_unique<TestStation>(TestStation::Edition(edition));
    // Set in both directions, not just switched on for Field: the setting lives outside the
    // station object, and a Network test may run after a Field one.
    setTerenOn(edition == TestStation::Field);
    if (station->isReady()) {
        QAny inspector(QAny::Hash);
        inspector.insert(QStringLiteral("ID"), QAny(1));
        inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("Novak")));
        inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Ana")));
        loginDialog()->setInspector(inspector);
    }
    return station;
}

// A macro, since QVERIFY2 leaves the function it stands in; inside a helper it would leave the
// helper alone and the test would run on without a station. The local it declares lives to the end
// of the test, so forms and connections declared after it are destroyed before the station is.
#define STATION(edition)                                                                           \
    const std::unique_ptr<TestStation> station = makeStation(edition);                             \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

// Opens a form of its own for the caller, who owns it. mrvlMode true gives the register page, from
// which a vehicle is put on the lane, and false the page that edits a record already there.
std::unique_ptr<FormDocuEdit> shownForm(bool mrvlMode)
{
    auto form = std::make_unique<FormDocuEdit>(nullptr, mrvlMode);
    // A fixed size keeps the layout, and so the saved pictures and click positions, independent of
    // the size the form would choose.
    form->resize(1280, 800);
    form->show();
    form->activateWindow();
    // Keyboard focus and shortcuts work in an active window, so the helper waits for activation. A
    // failure is a warning and no more: tests that do without focus can still pass, and for the
    // others the log names the cause.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning() << "the form did not become active";
    return form;
}

// A register record as the register page shows it: mapped, not yet collected.
QAny mappedRegisterRecord(const QAny &registerData)
{
    // mrvlToVeh is static and fills the record it is given in place, so no form is needed for the
    // mapping. The result carries both the lane columns, such as REGNO and STATUS, and the
    // register data they came from.
    QAny rec = DocFixtures::registerRecord(registerData);
    FormDocuEdit::mrvlToVeh(rec);
    return rec;
}

// The record the form sends with Save after a change of the odometer.
QAny savedRecord(FormDocuEdit *form)
{
    // The spy has to be connected before the click, or the signal would be missed. It is new with
    // each call, so a test may call this twice and get the record of the second save.
    QSignalSpy saved(form, &FormDocuEdit::updateVehicle);
    // A fresh odometer each time: appended digits would leave its range.
    child<QLineEdit>(form, "lineEditKm")->clear();
    typeInto(form, "lineEditKm", QStringLiteral("9"));
    click(form, "toolButtonSave");
    // The second signal argument tells which action sent the record: 10 is Save, 11 a change of
    // the registration, as registrationChange checks. No signal, more than one, or another number
    // gives a null record, so the caller's comparison fails and does not pass on a stale value.
    if (saved.count() != 1 || saved.at(0).at(1).toInt() != 10)
        return QAny(QAny::Null);
    return saved.at(0).at(0).value<QAny>();
}

// Reads the row straight from the database, past the form, so a test sees what was really stored.
// clone gives the caller a record of its own that can serve as a "before" picture.
QAny laneRow(int id)
{
    // orxR is the name under which the station's connection knows the lane file. OtherWorkstation
    // opens that file directly, so its statements name the table vintest without the prefix.
    return dbAccess()
        ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { id })
        .value(0)
        .clone();
}

// Marks a slot as taken by giving it a registration and status 1. VER and the remaining columns
// stay as they were, so the slot holds a bare stand-by vehicle. Callers check the result, since a
// failed update would leave the slot free and the test would check something else.
bool occupy(int id, const QString &regno)
{
    return dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO=?,STATUS=1 where ID=?"),
                            { regno, id });
}

// Counts the log entries of type TEST. Tests compare the count before and after an action, so
// entries already in the log do not matter: a vehicle put on the lane adds exactly one, a refused
// one adds none.
int testLogRows()
{
    return int(dbAccess()
                   ->query(QStringLiteral("select count(*) as N from orxL.logs where LTYPE='TEST'"))
                   .value(0)
                   .value(QStringLiteral("N"))
                   .toLongLong());
}

// Reads the message the strip shows at the moment. Tests that care whether a certain message is
// still held, shown or not, ask holdsMessage instead.
QString bannerText()
{
    return sysMsgStrip()->currentMessage();
}

// Another workstation's connection to the station's lane file.
class OtherWorkstation
{
public:
    // Opens a second, named SQLite connection beside the application's own, so its writes reach
    // the application through the file, as those of another computer would. The file depends on
    // the edition: the one under teren for Field, the one under server for Network. A failed open
    // shows later, when exec returns false.
    OtherWorkstation(const TestStation &station, int edition)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(station.filePath(edition == TestStation::Field
                                                ? QStringLiteral("teren/ORXnetRES.s3db")
                                                : QStringLiteral("server/ORXnetRES.s3db")));
        db.open();
    }
    // removeDatabase wants no handle to the connection left in use. The constructor's handle ended
    // with the constructor and the one used for close ends with its statement, so the name is free
    // again for the next test.
    ~OtherWorkstation()
    {
        QSqlDatabase::database(name()).close();
        QSqlDatabase::removeDatabase(name());
    }
    // Runs the finished SQL text without bound values. Callers place their values into the text
    // themselves, so these must hold no single quote, which would end the literal early.
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(name()));
        return query.exec(sql);
    }

private:
    // One fixed name, so there can be one such object at a time; a second would replace the
    // connection of the first.
    static QString name() { return QStringLiteral("other-workstation"); }
};

} // namespace

// Qt runs the private slots in the order declared here and takes the rows for a test from the slot
// with the same name and the ending _data. A test with rows runs once for each of them, with a new
// station and form each time, so rows do not build on one another.
class TestFormDocuEdit : public QObject
{
    Q_OBJECT

private slots:
    void formatKm_data();
    void formatKm();
    void typedOdometerIsANumber();
    void tread_data();
    void tread();
    void numberFields_data();
    void numberFields();
    void enableMatrix_data();
    void enableMatrix();
    void sameVehicleKeepsTyping();
    void tabFollowsTheFields_data();
    void tabFollowsTheFields();

    void roundTripKeepsKeys();
    void emptyFirstRegistrationNotInherited();
    void emissionControlFromRecord_data();
    void emissionControlFromRecord();

    void mrvlToVeh_data();
    void mrvlToVeh();
    void mrvlToVehNewInspection();
    void docToVehTakesInspector();

    void registrationChange_data();
    void registrationChange();
    void notFiniteRefused_data();
    void notFiniteRefused();
    void registrationRefused_data();
    void registrationRefused();
    void refusedRegistrationShowsStored_data();
    void refusedRegistrationShowsStored();
    void dateTextNotDropped();
    void bannerLeavesCorrectedDate();
    void typedDateStoredAsTyped_data();
    void typedDateStoredAsTyped();
    void refusedInputSaysWhy_data();
    void refusedInputSaysWhy();
    void saveRefusedForAdministrator();

    void slotChoice_data();
    void slotChoice();
    // addEditionRows supplies the "edition" column that the test fetches, so the same steps run
    // against the lane file of each edition listed.
    void storedSlotRow_data() { addEditionRows(); }
    void storedSlotRow();
    void duplicateRefused_data() { addEditionRows(); }
    void duplicateRefused();
    void unregisteredVehiclesNumbered();
    void takenSlotNotOverwritten_data() { addEditionRows(); }
    void takenSlotNotOverwritten();
    void slotPicturesBelongToTheVehiclePut_data();
    void slotPicturesBelongToTheVehiclePut();
    void duplicateRefusedInTheWrite_data() { addEditionRows(); }
    void duplicateRefusedInTheWrite();
    void slotTakenMeanwhileKeepsVehicle();
    void failedWriteKeepsVehicle();
    void unreadGroupsPutNothing();
    void stationCodeOfThePut_data();
    void stationCodeOfThePut();

    void presets_data();
    void presets();
    void handEntryFollowsTest();
    void emissionOptions_data();
    void emissionOptions();
    void registerGasesLockOptions();
    void laneFromCategory_data();
    void laneFromCategory();
    void fuelWithoutExhaust();

    void grabWithRecord();
};

// ---- Numbers --------------------------------------------------------------------------------

void TestFormDocuEdit::formatKm_data()
{
    // The rows follow the field as digits are added: what is typed is the text already grouped
    // plus one more digit. From "1.234" a 5 makes "1.2345", and the dots are taken out and set
    // anew, giving "12.345".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1") << "1"
                       << "1";
    QTest::newRow("2") << "12"
                       << "12";
    QTest::newRow("3") << "123"
                       << "123";
    QTest::newRow("4") << "1234"
                       << "1.234";
    QTest::newRow("5") << "1.2345"
                       << "12.345";
    QTest::newRow("6") << "12.3456"
                       << "123.456";
    QTest::newRow("7") << "123.4567"
                       << "1.234.567";
    // Grouping ends after seven digits. The eighth turns "1.234.567" into "12345678", shown
    // without dots.
    QTest::newRow("8") << "1.234.5678"
                       << "12345678";
    // Deleting the dot of "1.234" leaves "1234", which is grouped again at once, so the dot comes
    // back.
    QTest::newRow("dot deleted") << "1234"
                                 << "1.234";
    // With a letter in it the text is left exactly as typed, including dots already there, so the
    // user sees what has to be corrected.
    QTest::newRow("letters shown as typed") << "12a34b"
                                            << "12a34b";
    QTest::newRow("letter among grouped digits") << "1.234x"
                                                 << "1.234x";
}

// formatKm is static and works on the text alone, so this test needs no station and no form.
void TestFormDocuEdit::formatKm()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(FormDocuEdit::formatKm(typed), shown);
}

// Joins grouping and checking: the digits arrive one by one, the field regroups them to
// "1.234.567", and the check that follows must read the dotted text as a number. If it took the
// dots for an error or a decimal point, the field would turn red or Save would stay off.
void TestFormDocuEdit::typedOdometerIsANumber()
{
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QLineEdit *km = child<QLineEdit>(form.get(), "lineEditKm");
    km->clear();
    typeInto(form.get(), "lineEditKm", QStringLiteral("1234567"));
    QCOMPARE(km->text(), QStringLiteral("1.234.567"));
    QVERIFY(km->styleSheet().isEmpty());
    QVERIFY(enabled(form.get(), "toolButtonSave"));
}

// The field keeps what is typed; Save stores the tread the number reader read.
void TestFormDocuEdit::tread_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("decimal point") << "4.5"
                                   << "4.5";
    // The comma stays in the field as typed, but the record gets a point, so readers of the stored
    // value meet one notation.
    QTest::newRow("decimal comma") << "4,5"
                                   << "4.5";
    QTest::newRow("two digits") << "12"
                                << "12";
    QTest::newRow("one digit") << "7"
                               << "7";
    // Zero is a tread depth like the others and must not be taken for an empty field.
    QTest::newRow("zero") << "0"
                          << "0";
}

void TestFormDocuEdit::tread()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QLineEdit *tread = child<QLineEdit>(form.get(), "lineEditProfil");
    tread->clear();
    typeInto(form.get(), "lineEditProfil", typed);
    // Checked before saving: unlike the odometer, this field must not rewrite the text while the
    // user types.
    QCOMPARE(tread->text(), typed);
    QVERIFY(tread->styleSheet().isEmpty());
    // savedRecord also changes the odometer, but the typed tread is still in its own field and
    // travels with the same record.
    const QAny saved = savedRecord(form.get());
    QCOMPARE(saved.value(Column).value(SectionDoc).value(Tread).toString(), stored);
}

void TestFormDocuEdit::numberFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("noise with comma") << "lineEditHrup"
                                      << "85,5" << true;
    QTest::newRow("noise with point") << "lineEditHrup"
                                      << "85.5" << true;
    // Plain number conversion would read "1e3" as 1000. The fields take digits with a decimal
    // sign, so exponents are refused here and for the odometer below.
    QTest::newRow("noise exponent") << "lineEditHrup"
                                    << "1e3" << false;
    QTest::newRow("noise inf") << "lineEditHrup"
                               << "inf" << false;
    QTest::newRow("noise negative") << "lineEditHrup"
                                    << "-5" << false;
    QTest::newRow("tread negative") << "lineEditProfil"
                                    << "-5" << false;
    QTest::newRow("tread nan") << "lineEditProfil"
                               << "nan" << false;
    // A well-formed number can still be refused by its range: 12 passes in the tread test, 75 does
    // not.
    QTest::newRow("tread above range") << "lineEditProfil"
                                       << "75" << false;
    QTest::newRow("tread with a letter") << "lineEditProfil"
                                         << "7x" << false;
    QTest::newRow("odometer negative") << "lineEditKm"
                                       << "-5" << false;
    QTest::newRow("odometer exponent") << "lineEditKm"
                                       << "1e3" << false;
}

// One flag drives three checks, since the signs of a refusal belong together: an accepted text
// leaves no colour and no tip and turns Save on, a refused one has a colour, a tip and Save off.
// Save being on for an accepted value also shows that a text set by the program counts as a
// change.
void TestFormDocuEdit::numberFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QLineEdit *edit = child<QLineEdit>(form.get(), qPrintable(field));
    // setText, not typing: the odometer field groups what is typed.
    edit->setText(typed);
    QCOMPARE(edit->styleSheet().isEmpty(), accepted);
    QCOMPARE(edit->toolTip().isEmpty(), accepted);
    QCOMPARE(enabled(form.get(), "toolButtonSave"), accepted);
}

void TestFormDocuEdit::notFiniteRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // Two fields with four spellings give eight rows, named after both parts, such as "lineEditKm
    // nan". addRow builds the name from the format, so no row names have to be kept up by hand.
    for (const char *field : { "lineEditKm", "lineEditHrup" })
        for (const char *typed : { "nan", "inf", "-inf", "NaN" })
            QTest::addRow("%s %s", field, typed) << field << typed;
}

// toDouble reads these as numbers; they are none.
void TestFormDocuEdit::notFiniteRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    typeInto(form.get(), qPrintable(field), typed);
    // Compares the whole style text, since the colour has a meaning: red is a refused value, while
    // the yellow in registrationChange marks a registration field open for typing.
    QCOMPARE(child<QLineEdit>(form.get(), qPrintable(field))->styleSheet(),
             QStringLiteral("background-color: rgb(255, 0, 0);"));
    QVERIFY(!enabled(form.get(), "toolButtonSave"));
}

void TestFormDocuEdit::enableMatrix_data()
{
    QTest::addColumn<bool>("mrvlMode");
    QTest::addColumn<QString>("record"); // car, nocategory, nokey, finished
    QTest::addColumn<QString>("change"); // none, km, nocontrol
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("preg");
    // On the workstation no lane is chosen, so "F3 V pregled", hidden there, stays disabled.
    QTest::newRow("edit, shown") << false << "car"
                                 << "none" << false << false;
    // Save follows a change: the same record has Save off when just shown and on after a key in
    // the odometer field.
    QTest::newRow("edit, changed") << false << "car"
                                   << "km" << true << false;
    QTest::newRow("edit, no REGNO") << false << "nokey"
                                    << "km" << false << false;
    QTest::newRow("edit, finished") << false << "finished"
                                    << "km" << false << false;
    QTest::newRow("register, car") << true << "car"
                                   << "none" << false << true;
    // An unknown category blocks the way onto the lane, though the rest of the record is that of
    // the car in the row above.
    QTest::newRow("register, unknown category") << true << "nocategory"
                                                << "none" << false << false;
    // Without a control type the vehicle cannot be put on the lane. Clearing the choice is a
    // change all the same, so Save is on.
    QTest::newRow("register, no control type") << true << "car"
                                               << "nocontrol" << true << false;
}

// Starts from one good record and spoils a single thing in it, so a differing button state can be
// traced to that one thing.
void TestFormDocuEdit::enableMatrix()
{
    QFETCH(bool, mrvlMode);
    QFETCH(QString, record);
    QFETCH(QString, change);
    QFETCH(bool, save);
    QFETCH(bool, preg);
    STATION(TestStation::Network);
    const auto form = shownForm(mrvlMode);
    QAny rec = mappedRegisterRecord(DocFixtures::carRegisterData());
    if (record == QLatin1String("nocategory"))
        rec = mappedRegisterRecord(DocFixtures::carRegisterData().clone());
    // The id is changed after the mapping, so the record keeps the category text of the car while
    // its register section says 999. The disabled button therefore comes from the id and not from
    // a missing text.
    if (record == QLatin1String("nocategory"))
        rec[Column][SectionRegister][RegCategoryId] = QAny(QStringLiteral("999"));
    // Without the REGNO key the form has no vehicle to edit, and the whole edit group is switched
    // off.
    if (record == QLatin1String("nokey"))
        rec.remove(QStringLiteral("REGNO"));
    // Status 3 marks a finished inspection: the input group is closed, but the edit group around
    // the registration stays enabled.
    if (record == QLatin1String("finished"))
        rec[QStringLiteral("STATUS")] = QAny(3);
    form->showVeh(rec);
    if (change == QLatin1String("km"))
        typeInto(form.get(), "lineEditKm", QStringLiteral("5"));
    if (change == QLatin1String("nocontrol")) {
        QRadioButton *kat = child<QRadioButton>(form.get(), "radioButtonKrKat");
        // Qt ignores unchecking the chosen button of an exclusive group, so exclusiveness is
        // lifted first. This reaches a state with no control type chosen, which clicks alone do
        // not give.
        kat->setAutoExclusive(false);
        kat->setChecked(false);
    }
    QCOMPARE(enabled(form.get(), "toolButtonSave"), save);
    QCOMPARE(enabled(form.get(), "toolButtonPreg"), preg);
    // The two groups close for different reasons, the input group for a finished record and the
    // edit group for one without registration. Checking both in each row makes sure neither
    // follows the other.
    QCOMPARE(enabled(form.get(), "groupBoxInput"), record != QLatin1String("finished"));
    QCOMPARE(enabled(form.get(), "groupBoxEdit"), record != QLatin1String("nokey"));
}

void TestFormDocuEdit::tabFollowsTheFields_data()
{
    QTest::addColumn<bool>("mrvlMode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("next");
    // One table serves both pages. A null in next means that the field is not on the edit page, so
    // the loop below adds no row for it there; registerNext is filled in each line.
    const struct
    {
        const char *from;
        const char *next;
        const char *registerNext;
    } order[] = {
        { "dateEditReg", "lineEditKm", "lineEditKm" },
        { "lineEditKm", "lineEditProfil", "lineEditProfil" },
        { "lineEditProfil", "radioButtonZavObDa", "radioButtonZavObDa" },
        { "radioButtonZavObDa", "lineEditHrup", "lineEditHrup" },
        // The lane's group stands on the register page only.
        { "lineEditHrup", "toolButtonKonfNone", "radioButtonOsebna" },
        { "radioButtonOsebna", nullptr, "toolButtonKonfNone" },
        { "checkBoxExh", "radioButtonKrNoKat", "radioButtonKrNoKat" },
    };
    for (const auto &step : order) {
        if (step.next)
            QTest::addRow("Vnos, %s", step.from) << false << step.from << step.next;
        QTest::addRow("register, %s", step.from) << true << step.from << step.registerNext;
    }
}

// Tab goes from each field to the one that stands after it, in reading order: from the
// odometer to the tread, not past it into the configuration.
void TestFormDocuEdit::tabFollowsTheFields()
{
    QFETCH(bool, mrvlMode);
    QFETCH(QString, from);
    QFETCH(QString, next);
    STATION(TestStation::Field);
    const auto form = shownForm(mrvlMode);
    form->showVeh(DocFixtures::laneCar());
    QWidget *field = child<QWidget>(form.get(), qPrintable(from));
    // A disabled or hidden field cannot take the focus. Checking this first keeps a wrong state of
    // the form from looking like a wrong tab order.
    QVERIFY(field->isEnabled() && field->isVisible());
    field->setFocus(Qt::TabFocusReason);
    // The window system may hand over the focus a little later, so the test waits for it before it
    // presses Tab.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    // Compares object names, so a failure prints the field where the focus really landed.
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
}

// The lane hands its record to the form again and again, and such a repeat must not wipe out
// typing. The odometer is 123.456 and becomes 1.234.567 with the 7; showing the same record again
// leaves that alone.
void TestFormDocuEdit::sameVehicleKeepsTyping()
{
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    const QAny car = DocFixtures::laneCar();
    form->showVeh(car);
    QLineEdit *km = child<QLineEdit>(form.get(), "lineEditKm");
    typeInto(form.get(), "lineEditKm", QStringLiteral("7"));
    const QString typed = km->text();
    form->showVeh(car);
    QCOMPARE(km->text(), typed);
    // Save ends the protection of the typed text. Nothing here stores the record, so showing the
    // old one again puts its 123.456 back.
    click(form.get(), "toolButtonSave");
    form->showVeh(car);
    QCOMPARE(km->text(), QStringLiteral("123.456"));
}

// ---- Record and form ------------------------------------------------------------------------

void TestFormDocuEdit::roundTripKeepsKeys()
{
    // The form must hand back what it does not know. A strange field in the DOC section and a
    // whole strange section are added before the record is shown, and both have to come out of
    // Save again.
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    QAny car = DocFixtures::laneCar();
    car[Column][SectionDoc][QStringLiteral("X_STATION_FIELD")] = QAny(QStringLiteral("abc"));
    car[Column][QStringLiteral("DOCX")][QStringLiteral("K")] = QAny(QStringLiteral("v"));
    // Taken before showVeh, as a picture of the record that later changes cannot reach.
    const QAny shown = car.clone();
    form->showVeh(car);
    QCOMPARE(car, shown); // the caller's record is not touched

    const QAny saved = savedRecord(form.get());
    QCOMPARE(saved.type(), QAny::Hash);
    // A hash gives its keys in no fixed order, so both lists are sorted before they are compared.
    // Equal lists mean that nothing was lost and also that nothing was added.
    QStringList keys = saved.keys();
    QStringList expectedKeys = car.keys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    QStringList sections = saved.value(Column).keys();
    sections.sort();
    QCOMPARE(sections, QStringList({ "DOC", "DOCL", "DOCX", "TSTCFG", "XMLPOD" }));
    const QAny doc = saved.value(Column).value(SectionDoc);
    QStringList docKeys = doc.keys();
    QStringList carDocKeys = car.value(Column).value(SectionDoc).keys();
    docKeys.sort();
    carDocKeys.sort();
    QCOMPARE(docKeys, carDocKeys);
    // Fields pass through the form as text, with the register gases flag as the one boolean. The
    // type matters to whoever reads the record before it has been turned into text and back.
    for (const QString &key : docKeys) {
        const QAny::Type expected = key == RegisterGases ? QAny::Bool : QAny::String;
        QVERIFY2(doc.value(key).type() == expected, qPrintable(key));
    }
    QCOMPARE(doc.value(QStringLiteral("X_STATION_FIELD")).toString(), QStringLiteral("abc"));
    QCOMPARE(doc.value(Odometer).toString(), QStringLiteral("9"));
    // The date of first registration is kept twice, as 15.03.2016 in the document section and as
    // 2016-03-15 in the PYEAR column. The form has to keep the two in step.
    QCOMPARE(doc.value(FirstRegDate).toString(), QStringLiteral("15.03.2016"));
    QCOMPARE(saved.value(QStringLiteral("PYEAR")).toString(), QStringLiteral("2016-03-15"));
    QCOMPARE(saved.value(Column).value(SectionOwner), car.value(Column).value(SectionOwner));
    QCOMPARE(saved.value(Column).value(SectionRegister), car.value(Column).value(SectionRegister));
    // The five configuration flags are negative or special settings, so a full, normal inspection
    // has them all false. They are written out even so, not left away.
    const QAny cfg = saved.value(Column).value(SectionTstCfg);
    QCOMPARE(cfg.keys().size(), 5);
    for (const QString &flag : cfg.keys()) {
        QCOMPARE(cfg.value(flag).type(), QAny::Bool);
        QCOMPARE(cfg.value(flag).toBool(), false);
    }
    // Stored and read back, the flags are "true"/"false".
    QVERIFY(qanyToIniText(cfg.value(QString())).isEmpty());
    QVERIFY(qanyToIniText(saved.value(Column)).contains(QStringLiteral("NOBRK=false\n")));
}

// One form shows vehicles one after another, so a value missing from the second record must clear
// the widget and not leave there what the first vehicle had.
void TestFormDocuEdit::emptyFirstRegistrationNotInherited()
{
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    QAny van = DocFixtures::laneCar();
    van[Column][SectionDoc][Over1305] = QAny(QStringLiteral("true"));
    form->showVeh(van);
    QVERIFY(checked(form.get(), "checkBox1305"));

    QAny other = DocFixtures::laneCar();
    // Another registration makes this a different vehicle for the form; with the same one, the
    // form could take it for a repeat.
    other[QStringLiteral("REGNO")] = QAny(QStringLiteral("NM 12-ABC"));
    other[QStringLiteral("PYEAR")] = QAny(QString());
    other[Column][SectionDoc].remove(FirstRegDate);
    form->showVeh(other);
    QDateEdit *date = child<QDateEdit>(form.get(), "dateEditReg");
    // The date box has no empty state of its own. It shows "-" when it stands on its minimum date,
    // and that stands for "not set".
    QCOMPARE(date->text(), QStringLiteral("-"));
    QVERIFY(!checked(form.get(), "checkBox1305"));

    const QAny saved = savedRecord(form.get());
    // A date that is not set is left out of the document section, and PYEAR stays empty, so the
    // minimum date of the box does not get into the record.
    QVERIFY(!saved.value(Column).value(SectionDoc).contains(FirstRegDate));
    QCOMPARE(saved.value(QStringLiteral("PYEAR")).toString(), QString());

    // The counterpart: once a date is set, the same form writes it to both places, each in its own
    // notation.
    date->setDate(QDate(2001, 2, 3));
    const QAny dated = savedRecord(form.get());
    QCOMPARE(dated.value(QStringLiteral("PYEAR")).toString(), QStringLiteral("2001-02-03"));
    QCOMPARE(docText(dated, FirstRegDate), QStringLiteral("03.02.2001"));
}

void TestFormDocuEdit::emissionControlFromRecord_data()
{
    QTest::addColumn<QString>("code"); // "absent" leaves the key out
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<QString>("checkedButton");
    // A stored code wins over the fuel: code 2 chooses diesel although the fuel text says petrol.
    QTest::newRow("code 2 over petrol") << "2"
                                        << "P - Bencin"
                                        << "radioButtonKrDiz";
    // An empty code is not the same as a missing one. It chooses the button without category, and
    // the diesel text is not asked; with the key absent, the same text would choose diesel.
    QTest::newRow("code empty") << ""
                                << "D - Dizel"
                                << "radioButtonKrNoKat";
    QTest::newRow("code 3") << "3"
                            << ""
                            << "radioButtonKrTurbo";
    // A code outside the known ones leaves the four buttons unchecked, so no control type is made
    // up for the vehicle.
    QTest::newRow("code 7") << "7"
                            << ""
                            << "";
    QTest::newRow("diesel text") << "absent"
                                 << "D - Dizel"
                                 << "radioButtonKrDiz";
    QTest::newRow("petrol text") << "absent"
                                 << "P - Bencin"
                                 << "radioButtonKrKat";
    // The fuel text is told by its capital letter, so "p - bencin" chooses nothing where "P -
    // Bencin" chooses the catalyst button.
    QTest::newRow("lower-case p") << "absent"
                                  << "p - bencin"
                                  << "";
}

void TestFormDocuEdit::emissionControlFromRecord()
{
    QFETCH(QString, code);
    QFETCH(QString, fuel);
    QFETCH(QString, checkedButton);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    QAny car = DocFixtures::laneCar();
    if (code == QLatin1String("absent"))
        car[Column][SectionDoc].remove(EmissionControl);
    else
        car[Column][SectionDoc][EmissionControl] = QAny(code);
    car[Column][SectionDoc][Fuel] = QAny(fuel);
    form->showVeh(car);
    // Looks at the four buttons in each row. With an empty expected name no button may be checked,
    // which a look at the expected button alone could not tell.
    for (const char *name :
         { "radioButtonKrNoKat", "radioButtonKrKat", "radioButtonKrDiz", "radioButtonKrTurbo" })
        QCOMPARE(checked(form.get(), name), checkedButton == QLatin1String(name));
}

// ---- Register mapping -----------------------------------------------------------------------

void TestFormDocuEdit::mrvlToVeh_data()
{
    // A row names a fixture and at most one register value to change in it; the remaining columns
    // are what the mapping must make of it. In the date columns "absent" means that nothing is
    // written, while an empty text means an empty value.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("changedKey");
    QTest::addColumn<QString>("changedValue");
    QTest::addColumn<QString>("regno");
    QTest::addColumn<QString>("vin");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("pyear");
    QTest::addColumn<QString>("datum1reg");
    QTest::newRow("car") << "car"
                         << ""
                         << ""
                         << "LJ AB-123"
                         << "WVWZZZ1KZ6W000001" << DocFixtures::CarCategoryText << "2016-03-15"
                         << "15.03.2016";
    // A vehicle without registration gets the text "Ni R.T." in its place, since an empty REGNO is
    // how a free lane slot looks.
    QTest::newRow("no registration")
        << "car"
        << "RegistrskaOznacba"
        << ""
        << "Ni R.T."
        << "WVWZZZ1KZ6W000001" << DocFixtures::CarCategoryText << "2016-03-15"
        << "15.03.2016";
    QTest::newRow("tractor without VIN")
        << "tractor"
        << ""
        << ""
        << "KR T1-01"
        << "TV523-00042" << DocFixtures::TractorCategoryText << "1988-05-20"
        << "20.05.1988";
    QTest::newRow("car without VIN") << "car"
                                     << "VIN"
                                     << ""
                                     << "LJ AB-123"
                                     << "" << DocFixtures::CarCategoryText << "2016-03-15"
                                     << "15.03.2016";
    // A date followed by a time is not accepted as a date. The field is still written, but empty,
    // unlike the next row, where an empty date leaves the field out.
    QTest::newRow("date with time") << "car"
                                    << "DatumPrveRegistracije"
                                    << "2016-03-15T00:00:00"
                                    << "LJ AB-123"
                                    << "WVWZZZ1KZ6W000001" << DocFixtures::CarCategoryText << ""
                                    << "";
    QTest::newRow("date empty") << "car"
                                << "DatumPrveRegistracije"
                                << ""
                                << "LJ AB-123"
                                << "WVWZZZ1KZ6W000001" << DocFixtures::CarCategoryText << "absent"
                                << "absent";
    // An unknown category id stays in the record as 999 while its text is empty. enableMatrix
    // shows that a vehicle with such an id cannot be put on the lane.
    QTest::newRow("unknown category") << "car"
                                      << "KategorijaId"
                                      << "999"
                                      << "LJ AB-123"
                                      << "WVWZZZ1KZ6W000001"
                                      << ""
                                      << "2016-03-15"
                                      << "15.03.2016";
}

void TestFormDocuEdit::mrvlToVeh()
{
    QFETCH(QString, fixture);
    QFETCH(QString, changedKey);
    QFETCH(QString, changedValue);
    QFETCH(QString, regno);
    QFETCH(QString, vin);
    QFETCH(QString, category);
    QFETCH(QString, pyear);
    QFETCH(QString, datum1reg);
    STATION(TestStation::Field);
    QAny pod = fixture == QLatin1String("tractor") ? DocFixtures::tractorRegisterData()
                                                   : DocFixtures::carRegisterData();
    // insert replaces the value of the fixture, so a row with an empty changedValue tests an empty
    // field and not a missing one.
    if (!changedKey.isEmpty())
        pod.insert(changedKey, QAny(changedValue));
    QAny veh = DocFixtures::registerRecord(pod);
    FormDocuEdit::mrvlToVeh(veh);

    const auto column
        = [&veh](const char *name) { return veh.value(QLatin1String(name)).toString(); };
    QCOMPARE(column("REGNO"), regno);
    QCOMPARE(column("VIN"), vin);
    QCOMPARE(registerText(veh, RegVin), vin);
    QCOMPARE(column("MAKE"), pod.value(RegMake).toString());
    QCOMPARE(column("MODEL"), pod.value(RegModel).toString());
    // The register's vehicle id is no report number.
    QCOMPARE(column("REPNO"), QString());
    QCOMPARE(registerText(veh, RegVehicleId), pod.value(RegVehicleId).toString());
    QCOMPARE(column("CATTEGORY"), category);
    QCOMPARE(docText(veh, Category), category);
    QCOMPARE(docText(veh, CategoryId), pod.value(RegCategoryId).toString());
    // A missing column reads as an empty text, so "absent" and empty look the same here. The check
    // of the section below asks for the key itself and tells the two apart.
    QCOMPARE(column("PYEAR"), pyear == QLatin1String("absent") ? QString() : pyear);
    QCOMPARE(section(veh, SectionDoc).contains(FirstRegDate), datum1reg != QLatin1String("absent"));
    if (datum1reg != QLatin1String("absent"))
        QCOMPARE(docText(veh, FirstRegDate), datum1reg);
    // The mapping alone does not finish the record. storedSlotRow finds this mark set to "1", so
    // it is added on the way into the lane.
    QVERIFY(!section(veh, SectionDoc).contains(CodeTextsDone));
    QVERIFY(!section(veh, SectionDoc).contains(Country));
}

// Checks the part of the mapping that starts a new inspection: status 1, version 0, integer stage
// states and empty results. The types are compared too, since an empty text would also read as
// zero.
void TestFormDocuEdit::mrvlToVehNewInspection()
{
    STATION(TestStation::Field);
    QAny veh = DocFixtures::registerRecord(DocFixtures::carRegisterData());
    FormDocuEdit::mrvlToVeh(veh);
    QCOMPARE(veh.value(QStringLiteral("COMB")).toString(),
             QString::fromUtf8(DocFixtures::PetrolText));
    QCOMPARE(veh.value(QStringLiteral("COLOR")).toString(),
             QString::fromUtf8(DocFixtures::BlueText));
    QCOMPARE(docText(veh, Body), QString::fromUtf8(DocFixtures::HatchbackText));
    QCOMPARE(docText(veh, ExtraBody), QString::fromUtf8(DocFixtures::NoExtraBodyText));
    QCOMPARE(veh.value(QStringLiteral("STATUS")).type(), QAny::Integer);
    QCOMPARE(veh.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(veh.value(QStringLiteral("VER")).toLongLong(), 0);
    for (const char *stage : { "BRKSTAT", "LIGHTSSTAT", "EXHSTAT", "VISSTAT", "SPEEDSTAT" })
        QCOMPARE(veh.value(QLatin1String(stage)).type(), QAny::Integer);
    for (const char *part : { "BRK", "LIGHTS", "EXH", "VIS", "SPEED" })
        QCOMPARE(veh.value(QLatin1String(part)).toString(), QString());
    // The inspector and the remark are left out, not written empty. The inspector comes later,
    // when docToVeh collects the form.
    QVERIFY(!veh.contains(QStringLiteral("INSP")));
    QVERIFY(!veh.contains(QStringLiteral("REMARK")));
    QCOMPARE(docText(veh, FieldEdition), QStringLiteral("1"));

    // Even a record with nothing in it comes out ready for an inspection, with the text for a
    // missing registration and status 1.
    QAny cleared(QAny::Hash);
    FormDocuEdit::mrvlToVeh(cleared);
    QCOMPARE(cleared.value(QStringLiteral("REGNO")).toString(), QStringLiteral("Ni R.T."));
    QCOMPARE(cleared.value(QStringLiteral("STATUS")).toLongLong(), 1);
}

void TestFormDocuEdit::docToVehTakesInspector()
{
    STATION(TestStation::Network);
    const auto form = shownForm(true);
    QAny typed = DocFixtures::typedInRecord();
    // The flag decides whether the inspector logged in is written into the record: true fills
    // INSP, false below leaves the key out.
    form->docToVeh(typed, true);
    QCOMPARE(typed.value(QStringLiteral("INSP")).toString(), QString::fromLatin1(Inspector));
    // Here the last name stands alone, while INSP holds both names joined.
    QCOMPARE(section(typed, QStringLiteral("DOCG")).value(QStringLiteral("PG_INSPN1")).toString(),
             QStringLiteral("Novak"));
    QCOMPARE(docText(typed, Category), QStringLiteral("-"));
    QCOMPARE(docText(typed, CountryCode), QStringLiteral("-"));
    // mrvlToVehNewInspection finds this key set to "1" on a Field station. On a Network one it has
    // to be missing, not "0".
    QVERIFY(!section(typed, SectionDoc).contains(FieldEdition));

    // A second form, so nothing the first call may have left behind can influence this one.
    const auto closed = shownForm(true);
    QAny other = DocFixtures::typedInRecord();
    closed->docToVeh(other, false);
    QVERIFY(!other.contains(QStringLiteral("INSP")));
}

// ---- Save and registration ------------------------------------------------------------------

void TestFormDocuEdit::registrationChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("new") << "LJ NEW-1" << true;
    // Confirming the same registration closes the field but sends nothing, as there is nothing to
    // store.
    QTest::newRow("same") << "LJ AB-123" << false;
    QTest::newRow("in the lane") << "MB IN-LANE" << false;
}

// Refused, the field stays open, red, and says why; nothing is cut or stored.
void TestFormDocuEdit::registrationRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "Ni registrske oznake!";
    QTest::newRow("500 characters") << QString(500, QLatin1Char('X'))
                                    << "Registrska oznaka je daljša od 20 znakov!";
    // The limit is 20 characters, so 21 is the shortest text that must be refused. The row with
    // 500 shows that length alone does no other harm.
    QTest::newRow("21 characters") << QString(21, QLatin1Char('A'))
                                   << "Registrska oznaka je daljša od 20 znakov!";
}

void TestFormDocuEdit::registrationRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QSignalSpy spy(form.get(), &FormDocuEdit::updateVehicle);
    QLineEdit *reg = child<QLineEdit>(form.get(), "lineEditReg");
    // The button has two roles: the first click opens the field for typing, the second tries to
    // take over what was typed.
    click(form.get(), "toolButtonReg");
    reg->clear();
    QTest::keyClicks(reg, typed);
    // The field must show the long text in full. If it were cut while typing, a shortened
    // registration could pass the length check unnoticed.
    QCOMPARE(reg->text(), typed);
    // Empties the strip, so the message found below can only come from the click that follows.
    sysMsgStrip()->onClearMsg();
    click(form.get(), "toolButtonReg");
    QVERIFY(!reg->isReadOnly());
    QCOMPARE(reg->styleSheet(), QStringLiteral("background-color: rgb(255, 0, 0);"));
    QCOMPARE(reg->toolTip(), message);
    QVERIFY(sysMsgStrip()->holdsMessage(message));
    QCOMPARE(spy.count(), 0);
    // Keeps a picture of the form with the 500 characters in it, to judge by eye how the layout
    // copes; the test itself checks no more than that the file was written.
    if (typed.size() > 100)
        QVERIFY(form->grab().save(QDir(ORX_BINARY_DIR).filePath("formdocuedit-refused.png")));
}

// A typed text that is no date marks the field and keeps Save off.
void TestFormDocuEdit::dateTextNotDropped()
{
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    auto *date = child<QDateEdit>(form.get(), "dateEditReg");
    auto *save = child<QToolButton>(form.get(), "toolButtonSave");
    // A valid change first, so that Save is on. When it goes off below, the date is the sole
    // reason, and when the date is good again this pending change turns it back on.
    QTest::keyClicks(child<QLineEdit>(form.get(), "lineEditKm"), "1");
    QVERIFY(save->isEnabled());
    // The date box keeps its text in a line edit of its own, which is needed to select the text or
    // set it past the key handling of the box.
    QLineEdit *text = date->findChild<QLineEdit *>();
    date->setFocus();
    text->selectAll();
    QTest::keyClick(date, Qt::Key_Backspace);
    QVERIFY(!date->hasAcceptableInput());
    QVERIFY(!save->isEnabled());
    QVERIFY(!date->styleSheet().isEmpty());
    // The upper limit is the current day, so the expected text is worked out when the test runs.
    QCOMPARE(date->toolTip(), QString::fromUtf8("Vpišite datum, dovoljeno od 01.01.1900 do %1")
                                  .arg(displayDate(QDate::currentDate())));
    text->setText(QStringLiteral("21.05.2016"));
    QVERIFY(date->hasAcceptableInput());
    QVERIFY(save->isEnabled());
    QVERIFY(date->styleSheet().isEmpty());
}

// Once the date is corrected, the banner says nothing of the texts typed on the way.
void TestFormDocuEdit::bannerLeavesCorrectedDate()
{
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    auto *date = child<QDateEdit>(form.get(), "dateEditReg");
    // Selects the whole text first, so a new date replaces the old one and is not merged into its
    // day, month and year parts.
    const auto retype = [date](const char *typed) {
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QLatin1String(typed));
    };
    const auto refusal = [](const QString &why) {
        return QStringLiteral("Datum prve registracije ni veljaven! ") + why;
    };
    const QString noSuchDay = refusal(QStringLiteral("Datum \"31.02.2021\" ne obstaja"));
    retype("31.02.2021");
    QVERIFY(sysMsgStrip()->holdsMessage(noSuchDay));
    // A second wrong date takes the place of the first on the banner. Were the messages simply
    // added, the one about 31.02.2021 would still be held here.
    retype("31.04.2021");
    const QString otherDay = refusal(QStringLiteral("Datum \"31.04.2021\" ne obstaja"));
    QVERIFY(sysMsgStrip()->holdsMessage(otherDay));
    QVERIFY(!sysMsgStrip()->holdsMessage(noSuchDay));
    retype("12.05.2020");
    QVERIFY(date->styleSheet().isEmpty());
    QVERIFY(!sysMsgStrip()->holdsMessage(otherDay));
}

void TestFormDocuEdit::typedDateStoredAsTyped_data()
{
    QTest::addColumn<bool>("notSet"); // the box shows "-" before typing
    QTest::addColumn<bool>("emptied"); // the box is emptied before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("over the date") << false << false << "12.05.2020"
                                   << "12.05.2020";
    QTest::newRow("into the emptied box") << false << true << "12.05.2020"
                                          << "12.05.2020";
    // Digits without dots are understood by their place: 12052020 is day 12, month 05, year 2020.
    QTest::newRow("digits alone") << false << true << "12052020"
                                  << "12.05.2020";
    // The short form is accepted while typing and filled up to "01.05.2020" once the box is left.
    QTest::newRow("one digit for day and month") << false << false << "1.5.2020"
                                                 << "01.05.2020";
    QTest::newRow("after the not-set dash") << true << false << "12.05.2020"
                                            << "12.05.2020";
}

// What is typed into the first registration is the date saved, whatever the box held.
void TestFormDocuEdit::typedDateStoredAsTyped()
{
    QFETCH(bool, notSet);
    QFETCH(bool, emptied);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    auto *date = child<QDateEdit>(form.get(), "dateEditReg");
    // The minimum date stands for "not set", and the box shows it as "-".
    if (notSet)
        date->setDate(date->minimumDate());
    QLineEdit *text = date->findChild<QLineEdit *>();
    // A mouse click brings the cursor into the box as a user would, without a selection. The dash
    // has to give way to the typed date by itself, so it is not selected below.
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    QVERIFY(date->hasFocus());
    if (notSet)
        QCOMPARE(date->text(), QStringLiteral("-"));
    else
        text->selectAll();
    if (emptied) {
        QTest::keyClick(date, Qt::Key_Backspace);
        QCOMPARE(date->text(), QString());
    }
    QTest::keyClicks(date, typed);
    // Checked before the box is left: the complete date must already count as good, not only after
    // the box has tidied it up.
    QVERIFY2(date->styleSheet().isEmpty(), qPrintable(date->text()));
    // Leaving the box writes the text in its full form, and what is read there must also be what
    // Save sends.
    QTest::keyClick(date, Qt::Key_Tab);
    QVERIFY(!date->hasFocus());
    QCOMPARE(date->text(), stored);
    QVERIFY(date->styleSheet().isEmpty());
    const QAny saved = savedRecord(form.get());
    QCOMPARE(docText(saved, FirstRegDate), stored);
}

void TestFormDocuEdit::refusedInputSaysWhy_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("banner");
    // The odometer has one text for its refusals, the same at the field and on the banner. A date
    // message says what is wrong with it, and on the banner it is led by the name of the field.
    const QString km = refusedNumberText(Quantity::Odometer);
    const QString range = QStringLiteral("dovoljeno od 01.01.1900 do %1")
                              .arg(displayDate(QDate::currentDate()));
    const auto date = [&range](const char *typed) {
        return QStringLiteral("Neveljaven datum \"%1\", %2").arg(QLatin1String(typed), range);
    };
    const QString dateBanner = QStringLiteral("Datum prve registracije ni veljaven! ");
    QTest::newRow("odometer letters") << "lineEditKm"
                                      << "abc" << km << km;
    QTest::newRow("odometer letters among digits") << "lineEditKm"
                                                   << "12a34b" << km << km;
    // Nothing but digits, yet far beyond what the odometer may show, so the range has to refuse
    // it.
    QTest::newRow("odometer 20 digits") << "lineEditKm"
                                        << "12345678901234567890" << km << km;
    // A date of the right form whose day does not exist gets a message of its own, without the
    // allowed range, since the range is not what is wrong with it.
    const QString noSuchDay = QStringLiteral("Datum \"31.02.2026\" ne obstaja");
    QTest::newRow("no such day") << "dateEditReg"
                                 << "31.02.2026" << noSuchDay << dateBanner + noSuchDay;
    QTest::newRow("letters for a date") << "dateEditReg"
                                        << "ab.cd.efgh" << date("ab.cd.efgh")
                                        << dateBanner + date("ab.cd.efgh");
    // The year 2099 makes a real date, but first registration ends today, so this one is answered
    // with the allowed range.
    QTest::newRow("after today") << "dateEditReg"
                                 << "01.01.2099" << date("01.01.2099")
                                 << dateBanner + date("01.01.2099");
}

// A refused typed value turns its field red, keeps Save off and says at the field and on the
// banner what is allowed.
void TestFormDocuEdit::refusedInputSaysWhy()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    QFETCH(QString, banner);
    STATION(TestStation::Field);
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    // Searched for as a plain QWidget, since the rows name line edits and a date box. For the date
    // box the line edit inside it is then used to select and read the text.
    QWidget *widget = form->findChild<QWidget *>(field);
    QVERIFY(widget);
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (!edit)
        edit = widget->findChild<QLineEdit *>();
    widget->setFocus();
    edit->selectAll();
    QTest::keyClicks(widget, typed);
    QVERIFY2(!widget->styleSheet().isEmpty(), qPrintable(edit->text()));
    QCOMPARE(widget->toolTip(), tip);
    QVERIFY2(sysMsgStrip()->holdsMessage(banner), qPrintable(sysMsgStrip()->currentMessage()));
    QVERIFY(!enabled(form.get(), "toolButtonSave"));
    // Leaving the field keeps what was typed, still refused. Its tip would lie over the next
    // field's label, so it stays down: the field, the banner and Save say why.
    QTest::keyClick(widget, Qt::Key_Tab);
    QVERIFY(!widget->hasFocus());
    QCOMPARE(edit->text(), typed);
    QCOMPARE(widget->toolTip(), tip);
    // The field answers its leaving once the focus has moved.
    QCoreApplication::sendPostedEvents();
    // Runs what the form put off until the focus had moved. Without this the check for a visible
    // tip could pass simply because the answer was still waiting.
    QCoreApplication::processEvents();
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    QVERIFY(!enabled(form.get(), "toolButtonSave"));
    // The grey Save says why.
    const QString saveTip = child<QToolButton>(form.get(), "toolButtonSave")->toolTip();
    // contains and not equality, so the tip of Save may say more than the reason of this one
    // field.
    QVERIFY2(saveTip.contains(tip), qPrintable(saveTip));
    // A good value typed over it takes the refusal off the banner too.
    widget->setFocus();
    edit->selectAll();
    QTest::keyClicks(widget,
                     field == QLatin1String("lineEditKm") ? QStringLiteral("123456")
                                                          : QStringLiteral("12.05.2020"));
    QVERIFY(widget->toolTip().isEmpty());
    QVERIFY2(!sysMsgStrip()->holdsMessage(banner), qPrintable(sysMsgStrip()->currentMessage()));
}

void TestFormDocuEdit::registrationChange()
{
    QFETCH(QString, typed);
    QFETCH(bool, emitted);
    STATION(TestStation::Field);
    // The other vehicle stands in slot 6 and is stored before the form is opened, so the form
    // finds it when it looks for a duplicate.
    QVERIFY(occupy(6, QStringLiteral("MB IN-LANE")));
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QSignalSpy spy(form.get(), &FormDocuEdit::updateVehicle);
    QLineEdit *reg = child<QLineEdit>(form.get(), "lineEditReg");
    QVERIFY(reg->isReadOnly());
    click(form.get(), "toolButtonReg");
    QVERIFY(!reg->isReadOnly());
    QCOMPARE(reg->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 0);"));
    reg->clear();
    QTest::keyClicks(reg, typed);
    click(form.get(), "toolButtonReg");
    // In the three cases the field closes again, even when the vehicle is already in the lane.
    // That differs from registrationRefused, where a text that cannot be a registration keeps the
    // field open and red.
    QVERIFY(reg->isReadOnly());
    QVERIFY(reg->styleSheet().isEmpty());
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        // 11 marks a change of the registration, which the receiver can tell from the 10 sent by
        // Save.
        QCOMPARE(spy.at(0).at(1).toInt(), 11);
        QAny sent = spy.at(0).at(0).value<QAny>();
        QCOMPARE(sent.value(QStringLiteral("REGNO")).toString(), typed);
        // With the old registration put back, the record has to equal the one shown. This proves
        // that the change carries the new registration and nothing else.
        sent.insert(QStringLiteral("REGNO"), QAny(QStringLiteral("LJ AB-123")));
        QCOMPARE(sent, DocFixtures::laneCar());
    }
    if (typed == QLatin1String("MB IN-LANE"))
        QCOMPARE(bannerText(), QStringLiteral("Vozilo je že v pregledu!"));
}

void TestFormDocuEdit::refusedRegistrationShowsStored_data()
{
    QTest::addColumn<bool>("edited"); // the odometer typed before: Save on
    QTest::newRow("nothing else typed") << false;
    QTest::newRow("odometer typed") << true;
}

// A plate change refused because another workstation changed the record meanwhile: the form
// shows the record as stored, and the typed plate stays in its open field through later polls.
void TestFormDocuEdit::refusedRegistrationShowsStored()
{
    QFETCH(bool, edited);
    STATION(TestStation::Field);
    QAny doc = DocFixtures::laneCar().value(Column).clone();
    // Fills slot 2 with a known version, 4. The version is what lets a write notice that someone
    // else changed the row in between.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1, "
                                            "VER=4, DOC=? where ID=2"),
                             { "LJ AB-123", "2026-12-15 08:30:00", qanyToIniText(doc) }));
    FormAllVeh lane;
    // The test decides when the lane reads the file, by calling onTimer itself; a timer running
    // beside it could reload the record at any moment.
    lane.stopTimer();
    const auto form = shownForm(false);
    // Wired both ways, as in use: the lane gives its records to the form, and the form sends its
    // changes to the lane, which writes them.
    connect(&lane, &FormAllVeh::showVeh, form.get(), &FormDocuEdit::showVeh);
    connect(form.get(), &FormDocuEdit::updateVehicle, &lane, &FormAllVeh::onUpdateVehicle);
    lane.onTimer();
    // The position counts from 0, so 1 selects the row with ID 2, as the registration read below
    // confirms.
    lane.onVehSelected(1);
    QLineEdit *reg = child<QLineEdit>(form.get(), "lineEditReg");
    QCOMPARE(reg->text(), QStringLiteral("LJ AB-123"));
    if (edited) {
        child<QLineEdit>(form.get(), "lineEditKm")->clear();
        typeInto(form.get(), "lineEditKm", QStringLiteral("9"));
        QVERIFY(enabled(form.get(), "toolButtonSave"));
    }
    doc[SectionDoc][Odometer] = QAny(QStringLiteral("654.321"));
    OtherWorkstation other(*station, TestStation::Field);
    // The other side raises VER from 4 to 5 with its change. The form still holds version 4, so
    // its plate change must not be written over the new odometer value.
    QVERIFY(other.exec(QStringLiteral("update vintest set DOC='%1', VER=VER+1 where ID=2")
                           .arg(qanyToIniText(doc))));
    click(form.get(), "toolButtonReg");
    reg->clear();
    QTest::keyClicks(reg, QStringLiteral("LJ NEW-1"));
    click(form.get(), "toolButtonReg");

    // The stored record reaches the form a little later, so the test waits for its odometer. This
    // also shows that a 9 typed before gives way to the stored value.
    QTRY_COMPARE(child<QLineEdit>(form.get(), "lineEditKm")->text(), QStringLiteral("654.321"));
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ AB-123"));
    QCOMPARE(reg->text(), QStringLiteral("LJ NEW-1"));
    QVERIFY(!reg->isReadOnly());
    QCOMPARE(reg->toolTip(),
             QStringLiteral("Registrska oznaka LJ NEW-1 ni shranjena; vozilo ima LJ AB-123."));
    // A further change from outside makes the next poll bring a newer record. The plate being
    // typed must outlast that too.
    QVERIFY(other.exec(QStringLiteral("update vintest set MODEL='A3', VER=VER+1 where ID=2")));
    lane.onTimer();
    QCOMPARE(reg->text(), QStringLiteral("LJ NEW-1"));
    QVERIFY(!reg->isReadOnly());
    // The next try is made over the record as stored.
    click(form.get(), "toolButtonReg");
    // The field was still open, so this single click submits. It works now because the form holds
    // the version of the last poll, and the row has not changed since.
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ NEW-1"));
    QVERIFY(reg->isReadOnly());
    QTRY_COMPARE(reg->text(), QStringLiteral("LJ NEW-1"));
}

void TestFormDocuEdit::saveRefusedForAdministrator()
{
    STATION(TestStation::Field);
    // Comes after STATION, which logs in the inspector; in the other order the inspector would
    // take the administrator's place.
    loginDialog()->setAdministrator();
    const auto form = shownForm(false);
    form->showVeh(DocFixtures::laneCar());
    QSignalSpy spy(form.get(), &FormDocuEdit::updateVehicle);
    typeInto(form.get(), "lineEditKm", QStringLiteral("1"));
    click(form.get(), "toolButtonSave");
    // The odometer text was a valid change, so the missing signal is due to who is logged in.
    QCOMPARE(spy.count(), 0);
}

// ---- Into a lane slot -----------------------------------------------------------------------

void TestFormDocuEdit::slotChoice_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QList<int>>("occupied");
    QTest::addColumn<bool>("secondLane");
    QTest::addColumn<int>("slot"); // 0: refused
    for (const EditionRow &edition : StationEditions) {
        // Opens a row named after the edition and the case and fills its first column, so the
        // lines below state just the three remaining values.
        const auto row = [&edition](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(edition.name),
                                                                        QLatin1String(name))))
                << int(edition.edition);
        };
        // The free slot 2 is passed over and 4 is taken, the slot after the highest one in use.
        // The next row has 4 in use as well, and only then does the choice come back to 2.
        row("1 and 3") << QList<int> { 1, 3 } << false << 4;
        row("1, 3 and 4") << QList<int> { 1, 3, 4 } << false << 2;
        row("empty lane") << QList<int> {} << false << 1;
        // Lane 1 has the slots 1 to 4. When they are full the vehicle is refused, though 5 to 8
        // are free, since those belong to the second lane.
        row("lane 1 full") << QList<int> { 1, 2, 3, 4 } << false << 0;
        row("lane 2 after 5") << QList<int> { 5 } << true << 6;
    }
}

void TestFormDocuEdit::slotChoice()
{
    QFETCH(int, edition);
    QFETCH(QList<int>, occupied);
    QFETCH(bool, secondLane);
    QFETCH(int, slot);
    STATION(edition);
    for (int id : occupied)
        QVERIFY(occupy(id, QStringLiteral("OCC %1").arg(id)));
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    // The category has already suggested a lane. The click sets it as the row wants, so a car can
    // be tested in the second lane too.
    click(form.get(), secondLane ? "radioButtonTovorna" : "radioButtonOsebna");
    QSignalSpy cleared(form.get(), &FormDocuEdit::initMrvl);
    // The shortcut clicks the button after its press animation.
    QTest::keyClick(form->windowHandle(), Qt::Key_F3);
    // Waits for one of the two possible ends: the form clears itself after success, or the banner
    // gives a reason. Waiting for success alone would spend the whole time limit on each refused
    // row.
    QTRY_VERIFY(cleared.count() > 0 || !bannerText().isEmpty());
    QCOMPARE(cleared.count(), slot ? 1 : 0);
    // Looks at the eight slots, not just the chosen one, so a vehicle written twice or over
    // another is noticed.
    for (int id = 1; id <= 8; ++id) {
        const QString regno = laneRow(id).value(QStringLiteral("REGNO")).toString();
        if (id == slot)
            QCOMPARE(regno, QStringLiteral("LJ AB-123"));
        else
            QCOMPARE(regno, occupied.contains(id) ? QStringLiteral("OCC %1").arg(id) : QString());
    }
    if (!slot)
        QCOMPARE(bannerText(), QStringLiteral("Ni prostora za vozilo!"));
}

void TestFormDocuEdit::storedSlotRow()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxL.SLIST")));
    // The list holds an empty name and "Zavore" twice on purpose. The record must come out with
    // three groups numbered without gaps: Zavore, Luči, Podvozje.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.SLIST (ID,SLED) values (1,'Zavore'),(2,'Luči'),"
                       "(3,''),(4,'Zavore'),(5,'Podvozje')")));
    // The end time the slot kept from the vehicle before.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("update orxR.vintest set ETIME='00:00:01',VER=VER+1 where ID=1")));
    const qint64 versionBefore = laneRow(1).value(QStringLiteral("VER")).toLongLong();
    const int logsBefore = testLogRows();
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    // Both signals write into one list, since their order matters here and two separate spies
    // could not show it.
    QStringList order;
    connect(form.get(), &FormDocuEdit::initMrvl, [&order] { order << "init"; });
    connect(form.get(), &FormDocuEdit::closeMrvl, [&order] { order << "close"; });
    click(form.get(), "toolButtonPreg");
    QCOMPARE(order, QStringList({ "init", "close" }));
    QVERIFY(!enabled(form.get(), "toolButtonPreg"));

    const QAny row = laneRow(1);
    QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ AB-123"));
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 2);
    QCOMPARE(row.value(QStringLiteral("REPNO")).toString(), QString());
    QCOMPARE(row.value(QStringLiteral("CATTEGORY")).toString(),
             QString::fromUtf8(DocFixtures::CarCategoryText));
    QCOMPARE(row.value(QStringLiteral("PYEAR")).toString(), QStringLiteral("2016-03-15"));
    // Every time the slot holds is the new inspection's.
    QCOMPARE(row.value(QStringLiteral("STIME")).toString(),
             row.value(QStringLiteral("TDATE")).toString().mid(11));
    // Replaces the 00:00:01 planted above. Until the inspection ends, the end time equals the
    // start time.
    QCOMPARE(row.value(QStringLiteral("ETIME")).toString(),
             row.value(QStringLiteral("STIME")).toString());
    // The version rises by exactly one, so the vehicle goes in with a single write and others see
    // one change.
    QCOMPARE(row.value(QStringLiteral("VER")).toLongLong(), versionBefore + 1);
    QCOMPARE(row.value(QStringLiteral("LINE")).toLongLong(), 0);
    // Sections are kept in one text column and have to be read back into a record. Flags come back
    // as the texts "true" and "false", which is why they are compared as text below.
    const QAny doc = iniTextToQAny(row.value(QStringLiteral("DOC")).toString());
    QCOMPARE(doc.value(SectionDoc).value(Category).toString(),
             QString::fromUtf8(DocFixtures::CarCategoryText));
    QCOMPARE(doc.value(SectionDoc).value(CodeTextsDone).toString(), QStringLiteral("1"));
    QCOMPARE(doc.value(SectionDoc).value(CountryCode).toString(), QStringLiteral("SI"));
    // On a Field station the default configuration leaves the exhaust test out, so this flag is
    // true there and false on a Network one; the presets test shows the same at the check boxes.
    QCOMPARE(doc.value(SectionTstCfg).value(NoExhaust).toString(),
             edition == TestStation::Field ? QStringLiteral("true") : QStringLiteral("false"));
    QCOMPARE(doc.value(SectionRegister).value(RegMake).toString(), QStringLiteral("VOLKSWAGEN"));
    const QAny vis = iniTextToQAny(row.value(QStringLiteral("VIS")).toString());
    QAny sled = vis.value(QStringLiteral("SLED"));
    QStringList sledKeys = sled.keys();
    sledKeys.sort();
    QCOMPARE(sledKeys, QStringList({ "SLG1", "SLG2", "SLG3", "SLN1" }));
    QCOMPARE(sled.value(QStringLiteral("SLN1")).toString(), QString::fromLatin1(Inspector));
    QCOMPARE(sled.value(QStringLiteral("SLG1")).toString(), QStringLiteral("Zavore"));
    QCOMPARE(sled.value(QStringLiteral("SLG2")).toString(), QStringLiteral("Luči"));
    QCOMPARE(sled.value(QStringLiteral("SLG3")).toString(), QStringLiteral("Podvozje"));
    // One vehicle put on the lane leaves one entry in the log.
    QCOMPARE(testLogRows(), logsBefore + 1);
}

void TestFormDocuEdit::duplicateRefused()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(occupy(3, QStringLiteral("LJ AB-123")));
    // The whole row is kept, so the comparison below also catches a change in a column the test
    // does not name.
    const QAny before = laneRow(3);
    const int logsBefore = testLogRows();
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    QSignalSpy cleared(form.get(), &FormDocuEdit::initMrvl);
    click(form.get(), "toolButtonPreg");
    QCOMPARE(bannerText(), QStringLiteral("Vozilo je že v pregledu!"));
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(laneRow(3), before);
    // With slot 3 in use the next choice would be 4, so this is where a second copy would have
    // landed.
    QCOMPARE(laneRow(4).value(QStringLiteral("REGNO")).toString(), QString());
    QCOMPARE(testLogRows(), logsBefore);
    // The vehicle stays on the form with its button on, as the refusal has changed nothing.
    QVERIFY(enabled(form.get(), "toolButtonPreg"));
}

void TestFormDocuEdit::unregisteredVehiclesNumbered()
{
    STATION(TestStation::Field);
    QVERIFY(occupy(1, QStringLiteral("OCC 1")));
    QAny pod = DocFixtures::carRegisterData();
    pod.remove(RegRegistration);
    // Two vehicles without registration go in one after the other. A number follows the text,
    // giving "Ni R.T. 2" and "Ni R.T. 3"; without it the second would be refused as a duplicate of
    // the first.
    for (const int slot : { 2, 3 }) {
        const auto form = shownForm(true);
        form->showVeh(mappedRegisterRecord(pod));
        click(form.get(), "toolButtonPreg");
        QCOMPARE(laneRow(slot).value(QStringLiteral("REGNO")).toString(),
                 QStringLiteral("Ni R.T. %1").arg(slot));
    }
}

void TestFormDocuEdit::takenSlotNotOverwritten()
{
    QFETCH(int, edition);
    STATION(edition);
    OtherWorkstation other(*station, edition);
    // The other workstation fills slot 3 after this one chose it.
    QVERIFY(
        other.exec(QStringLiteral("update vintest set REGNO='CE OTHER-1',VER=VER+1 where ID=3")));
    QAny record = mappedRegisterRecord(DocFixtures::carRegisterData());
    // The slot writer expects the sections already turned into text in the DOC column. When a test
    // calls it directly, past the form, it has to do that step itself.
    record.insert(QStringLiteral("DOC"), QAny(qanyToIniText(record.value(Column))));
    QCOMPARE(writeIntoFreeSlot(record, 3), SlotWrite::Taken);
    QCOMPARE(laneRow(3).value(QStringLiteral("REGNO")).toString(), QStringLiteral("CE OTHER-1"));
    // A refused write leaves the row alone altogether: the sections of this vehicle must not end
    // up beside the registration of the other.
    QCOMPARE(laneRow(3).value(QStringLiteral("DOC")).toString(), QString());
    // After the refusal the same record can be tried on another slot unchanged, which is how the
    // form gets to its next free one.
    QCOMPARE(writeIntoFreeSlot(record, 4), SlotWrite::Written);
    QCOMPARE(laneRow(4).value(QStringLiteral("MAKE")).toString(), QStringLiteral("VOLKSWAGEN"));
}

// Pictures stored into a free slot stay with no vehicle put there later; a vehicle that moves
// lane brings its own.
void TestFormDocuEdit::slotPicturesBelongToTheVehiclePut_data()
{
    QTest::addColumn<QString>("carried");
    QTest::newRow("new vehicle") << QString();
    QTest::newRow("lane change") << R"({"IMG1":"own"})";
}

void TestFormDocuEdit::slotPicturesBelongToTheVehiclePut()
{
    QFETCH(QString, carried);
    STATION(TestStation::Field);
    // Slot 4 has no registration and counts as free, yet it still holds two pictures from before.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=4"),
                             { R"({"IMG1":"left","IMG2":"left"})" }));
    QAny record = mappedRegisterRecord(DocFixtures::carRegisterData());
    record.insert(QStringLiteral("DOC"), QAny(qanyToIniText(record.value(Column))));
    // For a new vehicle the record has no PICT at all, and the writer must empty the column in
    // that case. If it wrote just the columns it was given, the old pictures would pass to the new
    // vehicle.
    if (!carried.isEmpty())
        record.insert(QStringLiteral("PICT"), carried);
    QCOMPARE(writeIntoFreeSlot(record, 4), SlotWrite::Written);
    QCOMPARE(laneRow(4).value(QStringLiteral("PICT")).toString(), carried);
}

// Another workstation put the same registration into the other lane group after this one's
// duplicate test: the write itself refuses it. A lane change may write it while it leaves its
// slot.
void TestFormDocuEdit::duplicateRefusedInTheWrite()
{
    QFETCH(int, edition);
    STATION(edition);
    QAny record = mappedRegisterRecord(DocFixtures::carRegisterData());
    const QString regno = record.value(QStringLiteral("REGNO")).toString();
    OtherWorkstation other(*station, edition);
    // Slot 6 lies in the other lane, so looking at the slots of one lane would not find this
    // registration.
    QVERIFY(other.exec(
        QStringLiteral("update vintest set REGNO='%1',VER=VER+1 where ID=6").arg(regno)));
    record.insert(QStringLiteral("DOC"), QAny(qanyToIniText(record.value(Column))));
    QCOMPARE(writeIntoFreeSlot(record, 2), SlotWrite::Duplicate);
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(), QString());
    // The version still at 0 shows that the row was not written at all, not merely that its
    // registration stayed empty.
    QCOMPARE(laneRow(2).value(QStringLiteral("VER")).toLongLong(), 0);
    // The third argument names the slot the vehicle is leaving. Its registration there does not
    // count as a duplicate, otherwise no vehicle could change lane.
    QCOMPARE(writeIntoFreeSlot(record, 2, 6), SlotWrite::Written);
}

// Another workstation takes slot 1 between this one's search and its write: the form does not
// take that for success but puts the vehicle into the next free slot.
void TestFormDocuEdit::slotTakenMeanwhileKeepsVehicle()
{
    STATION(TestStation::Field);
    OtherWorkstation other(*station, TestStation::Field);
    // The trigger fires on the application's own write to slot 1, puts the other registration in
    // and then drops the write with raise(ignore). SQLite reports no error for that, so the
    // changed row count is the sign the application has to notice. The inner update does not match
    // the condition, so it does not set the trigger off again.
    QVERIFY(other.exec(QStringLiteral(
        "create trigger takeslot before update of REGNO on vintest when old.ID=1 and "
        "old.REGNO='' and new.REGNO='LJ AB-123' begin update vintest set REGNO='CE OTHER-1',"
        "VER=VER+1 where ID=1; select raise(ignore); end")));
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    click(form.get(), "toolButtonPreg");
    QCOMPARE(laneRow(1).value(QStringLiteral("REGNO")).toString(), QStringLiteral("CE OTHER-1"));
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ AB-123"));
    QVERIFY(!enabled(form.get(), "toolButtonPreg"));
}

void TestFormDocuEdit::failedWriteKeepsVehicle()
{
    STATION(TestStation::Field);
    OtherWorkstation other(*station, TestStation::Field);
    // Here raise(abort) makes an update of the table fail with an error, unlike the silent loss in
    // the test before. The form has to tell the two apart: a taken slot leads to the next one, an
    // error ends the attempt.
    QVERIFY(other.exec(QStringLiteral("create trigger refuse before update on vintest "
                                      "begin select raise(abort, 'refused'); end")));
    const int logsBefore = testLogRows();
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    QSignalSpy cleared(form.get(), &FormDocuEdit::initMrvl);
    click(form.get(), "toolButtonPreg");
    QCOMPARE(bannerText(), QStringLiteral("Vozila ni bilo mogoče zapisati v pregled!"));
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(testLogRows(), logsBefore);
    // After a failed write the form still holds the vehicle and its button, so the attempt can be
    // repeated without fetching the record again.
    QVERIFY(enabled(form.get(), "toolButtonPreg"));
    QCOMPARE(child<QLineEdit>(form.get(), "lineEditReg")->text(), QStringLiteral("LJ AB-123"));
}

// The item groups the new record gets could not be read: no record without them enters.
void TestFormDocuEdit::unreadGroupsPutNothing()
{
    STATION(TestStation::Field);
    // With the table renamed, the query for the groups fails. That is different from an empty
    // table, which would be a valid answer with no groups.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxL.SLIST rename to unread")));
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    click(form.get(), "toolButtonPreg");
    QCOMPARE(bannerText(), QStringLiteral("Vozila ni bilo mogoče zapisati v pregled!"));
    QVERIFY(laneRow(1).value(QStringLiteral("REGNO")).toString().isEmpty());
    QVERIFY(enabled(form.get(), "toolButtonPreg"));
}

void TestFormDocuEdit::stationCodeOfThePut_data()
{
    QTest::addColumn<QVariant>("code"); // invalid: no setting
    QTest::newRow("code 57") << QVariant(57);
    QTest::newRow("no code") << QVariant();
    // A text that merely begins with a digit has to be refused like a missing code; read loosely,
    // "5x" could pass as 5.
    QTest::newRow("code not a number") << QVariant("5x");
}

// A vehicle goes on the lane with the station code read as it goes, and without one not at all.
void TestFormDocuEdit::stationCodeOfThePut()
{
    QFETCH(QVariant, code);
    STATION(TestStation::Field);
    // Writes to the station's own settings file through a separate object. sync below brings the
    // change to disk before the form is opened and the code is read.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    if (code.isValid())
        settings.setValue(QStringLiteral("STATION/CODE"), code);
    else
        settings.remove(QStringLiteral("STATION/CODE"));
    settings.sync();
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    click(form.get(), "toolButtonPreg");
    const QAny row = laneRow(1);
    // The one good code ends up in the GC column of the row. The two other rows share the checks
    // after the return: a message, an empty slot and the button still on.
    if (code == QVariant(57)) {
        QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ AB-123"));
        QCOMPARE(row.value(QStringLiteral("GC")).toLongLong(), 57);
        return;
    }
    QCOMPARE(bannerText(),
             QString::fromUtf8("Šifra postaje (STATION/CODE) ni prebrana; vozilo ni "
                               "dano v pregled."));
    QVERIFY(row.value(QStringLiteral("REGNO")).toString().isEmpty());
    QVERIFY(enabled(form.get(), "toolButtonPreg"));
}

// ---- Test configuration and emission options ------------------------------------------------

void TestFormDocuEdit::presets_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("preset"); // button name, or "register" for the default preset
    // Brk BrkMan Lig LigMan Exh: 1/0, '-' unchecked and disabled; then whether the control
    // type box is enabled.
    QTest::addColumn<QString>("expected");
    // Reads as: brakes off, their hand entry off and disabled, the same for lights, exhaust off,
    // control type box closed. Hand entry follows its test, so it cannot be enabled while that
    // test is off.
    QTest::newRow("none, network") << int(TestStation::Network) << "toolButtonKonfNone"
                                   << "0-0-00";
    QTest::newRow("none, field") << int(TestStation::Field) << "toolButtonKonfNone"
                                 << "0-0-00";
    // On a Network station the three tests are on, with hand entry possible but not chosen. The
    // Field rows have it chosen as well, hence "111111".
    QTest::newRow("all, network") << int(TestStation::Network) << "toolButtonKonfAll"
                                  << "101011";
    QTest::newRow("all, field") << int(TestStation::Field) << "toolButtonKonfAll"
                                << "111111";
    QTest::newRow("default, network") << int(TestStation::Network) << "register"
                                      << "101011";
    // The lane rule opens the control type box after the preset closed it.
    QTest::newRow("default, field") << int(TestStation::Field) << "register"
                                    << "111101";
}

void TestFormDocuEdit::presets()
{
    QFETCH(int, edition);
    QFETCH(QString, preset);
    QFETCH(QString, expected);
    STATION(edition);
    const auto form = shownForm(true);
    QAny rec = mappedRegisterRecord(DocFixtures::carRegisterData());
    // A stored configuration does not survive the register page's default preset.
    rec[Column][SectionTstCfg][NoBrakes] = QAny(true);
    form->showVeh(rec);
    if (preset != QLatin1String("register")) {
        // Leads to a state that differs from both presets: everything off, then exhaust on. "None"
        // therefore has something to switch off and "all" something to switch on, and a button
        // that did nothing would be found out.
        click(form.get(), "toolButtonKonfNone");
        click(form.get(), "checkBoxExh");
        click(form.get(), qPrintable(preset));
    }
    const char *boxes[]
        = { "checkBoxBrk", "checkBoxBrkMan", "checkBoxLig", "checkBoxLigMan", "checkBoxExh" };
    // '0' and '-' both stand for an unchecked box, but '-' asks in addition that it be disabled.
    // For '0' and '1' the enabled state is not compared.
    for (int i = 0; i < 5; ++i) {
        const QChar want = expected.at(i);
        QCOMPARE(checked(form.get(), boxes[i]), want == QLatin1Char('1'));
        if (want == QLatin1Char('-'))
            QVERIFY(!enabled(form.get(), boxes[i]));
    }
    QCOMPARE(enabled(form.get(), "groupBoxGorId"), expected.at(5) == QLatin1Char('1'));
}

void TestFormDocuEdit::handEntryFollowsTest()
{
    STATION(TestStation::Network);
    const auto form = shownForm(false);
    QAny car = DocFixtures::laneCar();
    // The stored flag is a negative: NoBrakes true means that the brake box is unchecked.
    car[Column][SectionTstCfg][NoBrakes] = QAny(QStringLiteral("true"));
    car[Column][SectionTstCfg][ManualBrakes] = QAny(QStringLiteral("true"));
    form->showVeh(car);
    QVERIFY(!checked(form.get(), "checkBoxBrk"));
    // The stored choice of hand entry remains visible although the box is disabled, so it is back
    // in force as soon as the brake test is switched on.
    QVERIFY(checked(form.get(), "checkBoxBrkMan"));
    QVERIFY(!enabled(form.get(), "checkBoxBrkMan"));
    click(form.get(), "checkBoxBrk");
    QVERIFY(enabled(form.get(), "checkBoxBrkMan"));
    // The same rule in the other direction: switching the lights test off closes its hand entry at
    // once.
    click(form.get(), "checkBoxLig");
    QVERIFY(!enabled(form.get(), "checkBoxLigMan"));
    QVERIFY(!checked(form.get(), "checkBoxLigMan"));
}

void TestFormDocuEdit::emissionOptions_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("firstRegistration");
    QTest::addColumn<QString>("registerKey"); // added to XMLPOD
    QTest::addColumn<QString>("registerValue");
    QTest::addColumn<bool>("euro6");
    QTest::addColumn<bool>("over1305");
    QTest::addColumn<bool>("mrvl");
    // The register option is offered when the register has the value that the control type needs:
    // the CO content for a catalyst here, the smoke coefficient for the diesel below. The diesel
    // row that has just a CO content does not get it.
    QTest::newRow("catalyst, CO from register") << "M1 - Osebni avtomobil"
                                                << "1"
                                                << "01.03.2015"
                                                << "VsebinaCO1"
                                                << "0,1" << false << false << true;
    QTest::newRow("catalyst, no CO") << "M1 - Osebni avtomobil"
                                     << "1"
                                     << "01.03.2015"
                                     << ""
                                     << "" << false << false << false;
    // For a diesel M1 the Euro 6 box depends on the date of first registration: 01.03.2015 lies in
    // the window, 01.03.2016 no longer does.
    QTest::newRow("diesel M1 in window") << "M1 - Osebni avtomobil"
                                         << "2"
                                         << "01.03.2015"
                                         << "KorAbsorpKoef"
                                         << "0,3" << true << false << true;
    QTest::newRow("diesel M1 outside window") << "M1 - Osebni avtomobil"
                                              << "2"
                                              << "01.03.2016"
                                              << "VsebinaCO1"
                                              << "0,1" << false << false << false;
    // The box for the mass limit is shown when the register gives no usable mass, and 0 counts as
    // none. With 1200 in the next row the mass is known and there is nothing to ask.
    QTest::newRow("turbo N1 without mass") << "N1 - Lahko tovorno vozilo"
                                           << "3"
                                           << "01.01.2010"
                                           << "MasaVozila"
                                           << "0" << false << true << false;
    QTest::newRow("diesel N1 with mass") << "N1 - Lahko tovorno vozilo"
                                         << "2"
                                         << "01.01.2010"
                                         << "MasaVozila"
                                         << "1200" << false << false << false;
}

void TestFormDocuEdit::emissionOptions()
{
    QFETCH(QString, category);
    QFETCH(QString, control);
    QFETCH(QString, firstRegistration);
    QFETCH(QString, registerKey);
    QFETCH(QString, registerValue);
    QFETCH(bool, euro6);
    QFETCH(bool, over1305);
    QFETCH(bool, mrvl);
    STATION(TestStation::Network);
    const auto form = shownForm(false);
    QAny car = DocFixtures::laneCar();
    // The fields are set through doc and not put back afterwards, so the test counts on doc
    // sharing its data with car; a clone here would leave the record as it was.
    QAny doc = car[Column][SectionDoc];
    doc[Category] = QAny(category);
    doc[EmissionControl] = QAny(control);
    doc[FirstRegDate] = QAny(firstRegistration);
    QAny pod(QAny::Hash);
    if (!registerKey.isEmpty())
        pod.insert(registerKey, QAny(registerValue));
    // Replaces the whole register section, so only the one value of the row is in it and nothing
    // from the fixture can bring an option up.
    car[Column].insert(SectionRegister, pod);
    form->showVeh(car);
    QCOMPARE(visible(form.get(), "checkBoxEuro6"), euro6);
    QCOMPARE(visible(form.get(), "checkBox1305"), over1305);
    QCOMPARE(visible(form.get(), "checkBoxMrvlPlini"), mrvl);
    // The dividing line belongs to the options below it and must go when none of them is shown.
    QCOMPARE(visible(form.get(), "lineExh"), euro6 || over1305 || mrvl);
}

// While the register's gas values are used, the Euro 6 choice is locked but not lost. A disabled
// box has to keep its tick and still be saved, or switching the register values on would silently
// change the record.
void TestFormDocuEdit::registerGasesLockOptions()
{
    STATION(TestStation::Network);
    const auto form = shownForm(false);
    QAny car = DocFixtures::laneCar();
    car[Column][SectionDoc][EmissionControl] = QAny(QStringLiteral("2"));
    car[Column][SectionDoc][FirstRegDate] = QAny(QStringLiteral("01.03.2015"));
    car[Column][SectionDoc][Euro6] = QAny(QStringLiteral("true"));
    car[Column][SectionRegister][RegSmokeCoefficient] = QAny(QStringLiteral("0,3"));
    form->showVeh(car);
    QVERIFY(checked(form.get(), "checkBoxEuro6"));
    click(form.get(), "checkBoxMrvlPlini");
    QVERIFY(!enabled(form.get(), "checkBoxEuro6"));
    QVERIFY(checked(form.get(), "checkBoxEuro6"));
    const QAny saved = savedRecord(form.get());
    // The flag was loaded as the text "true" and leaves the form as a boolean, since it is read
    // from the check box.
    QCOMPARE(section(saved, SectionDoc).value(Euro6).type(), QAny::Bool);
    QVERIFY(section(saved, SectionDoc).value(Euro6).toBool());
    QVERIFY(section(saved, SectionDoc).value(RegisterGases).toBool());
    click(form.get(), "checkBoxMrvlPlini");
    QVERIFY(enabled(form.get(), "checkBoxEuro6"));
}

void TestFormDocuEdit::laneFromCategory_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("secondLane");
    QTest::addColumn<bool>("lights");
    QTest::addColumn<bool>("exhaust");
    QTest::addColumn<bool>("controlBox");
    // The first letter of the category decides: N, O and L go to the second lane, M to the first.
    // The remaining columns are the tests that this category gets.
    QTest::newRow("N") << int(TestStation::Network) << "N2 - Tovorno vozilo" << true << true << true
                       << true;
    // A trailer has no engine, so exhaust and control type are off.
    QTest::newRow("O") << int(TestStation::Network) << "O2 - Priklopno vozilo" << true << false
                       << false << false;
    QTest::newRow("L") << int(TestStation::Network) << "L3e - Motorno kolo" << true << true << false
                       << false;
    QTest::newRow("M") << int(TestStation::Network) << "M1 - Osebni avtomobil" << false << true
                       << true << true;
    // The letter must be a capital. "n1" is not recognised as N and stays in the first lane.
    QTest::newRow("lower-case n") << int(TestStation::Network) << "n1" << false << true << true
                                  << true;
    // On a Field station exhaust is off for a car, yet the control type box is open, the same pair
    // as in the default preset for that edition.
    QTest::newRow("M, field") << int(TestStation::Field) << "M1 - Osebni avtomobil" << false << true
                              << false << true;
}

void TestFormDocuEdit::laneFromCategory()
{
    QFETCH(int, edition);
    QFETCH(QString, category);
    QFETCH(bool, secondLane);
    QFETCH(bool, lights);
    QFETCH(bool, exhaust);
    QFETCH(bool, controlBox);
    STATION(edition);
    const auto form = shownForm(true);
    QAny rec = mappedRegisterRecord(DocFixtures::carRegisterData());
    // Changes the column alone; the document section still has the category of the car. The lane
    // therefore follows CATTEGORY.
    rec[QStringLiteral("CATTEGORY")] = QAny(category);
    form->showVeh(rec);
    QCOMPARE(checked(form.get(), "radioButtonTovorna"), secondLane);
    QCOMPARE(checked(form.get(), "radioButtonOsebna"), !secondLane);
    QCOMPARE(checked(form.get(), "checkBoxLig"), lights);
    QCOMPARE(checked(form.get(), "checkBoxExh"), exhaust);
    QCOMPARE(enabled(form.get(), "groupBoxGorId"), controlBox);
}

void TestFormDocuEdit::fuelWithoutExhaust()
{
    STATION(TestStation::Network);
    const auto form = shownForm(true);
    form->showVeh(mappedRegisterRecord(DocFixtures::carRegisterData()));
    // The picker is modal, so the click that opens it does not return until the picker has closed.
    // The choice is therefore queued beforehand, with a timer of 0 that fires inside the picker's
    // own event loop; queued after the click, it would come too late.
    const auto pickFuelRow = [&form](int row) {
        QTimer::singleShot(0, [row] {
            QWidget *picker = QApplication::activeModalWidget();
            auto *table = picker->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            // Table cells take the mouse through the viewport, and visualRect gives positions in
            // that same widget, so the click goes there and not to the table.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        });
        click(form.get(), "toolButtonGor");
    };
    pickFuelRow(0); // E - Elektrika, register id 1
    QCOMPARE(child<QLabel>(form.get(), "labelGorId")->text(), QStringLiteral("1"));
    // An electric vehicle has nothing to measure at the exhaust, so the choice of fuel switches
    // the test and its control type off.
    QVERIFY(!checked(form.get(), "checkBoxExh"));
    QVERIFY(!enabled(form.get(), "groupBoxGorId"));
    // Back to diesel in the same form: the exhaust test must come on again by itself and not stay
    // off from the fuel chosen before.
    pickFuelRow(2);
    QCOMPARE(child<QLabel>(form.get(), "labelGor")->text(),
             QString::fromUtf8(DocFixtures::DieselText));
    QVERIFY(checked(form.get(), "checkBoxExh"));
    QVERIFY(enabled(form.get(), "groupBoxGorId"));
}

// ---- Look -----------------------------------------------------------------------------------

void TestFormDocuEdit::grabWithRecord()
{
    STATION(TestStation::Network);
    for (const bool mrvlMode : { true, false }) {
        const auto form = shownForm(mrvlMode);
        QAny rec = mrvlMode ? mappedRegisterRecord(DocFixtures::vanRegisterData())
                            : DocFixtures::laneCar();
        form->showVeh(rec);
        // A typed noise value puts the edit page into its changed state, so the picture shows more
        // than a record just loaded.
        if (!mrvlMode)
            typeInto(form.get(), "lineEditHrup", QStringLiteral("85,5"));
        const QString file = QDir(QStringLiteral(ORX_BINARY_DIR))
                                 .filePath(mrvlMode ? QStringLiteral("formdocuedit-register.png")
                                                    : QStringLiteral("formdocuedit-lane.png"));
        QVERIFY(form->grab().save(file));
    }
}

// Provides main with the application object the widgets need. The test class stands in a source
// file and not in a header, so its moc output is included below, after the class is complete.
QTEST_MAIN(TestFormDocuEdit)
#include "tst_formdocuedit.moc"
