/*
 * Drives the program settings dialog on a newly built test station and checks what ends up in its
 * two stores: the PRGCFG group of the settings file, and the station's config table reached
 * through setLocalConfig and getLocalConfig. The usual path is to fill the stores, build the
 * dialog, change widgets found by object name, click Save, then read back the stores, the widgets
 * and the message strip. The dialog reads its options while it is constructed, so stored values
 * must be in place before that. The tests on competing writers, cut replies and locked files place
 * their disturbance just before or just after that construction, to hit either the read or the
 * Save.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "othersettingscopy.h"
#include "otherworkstation.h"
#include "prgconfig/dialogprgconfig.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "unwritablesettings.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The keys expected in the record returned by getPrgCfg. optionsRecord walks this list and also
// compares the record's size with a literal 19, so a new key has to be added here and counted
// there.
const char *const OptionKeys[]
    = { "MRVL",           "VOZILA",        "STAT",       "PREGMRVL",  "PREGEDIT",
        "PREGMER",        "PREGTSV",       "PREGEVAL",   "TIMLOGOUT", "TIMVEHREF",
        "TPCON",          "TPCONBB",       "TPCONRFID",  "TPCONRF",   "HIDEONEXIT",
        "HIDEMRVLONEXIT", "FORMEXCLUSIVE", "AUTOLOGOUT", "TABSER" };

// What getPrgCfg is expected to give when the file holds none of the keys. optionsRecord lays each
// row's own expectations over this map.
QVariantMap defaultOptions()
{
    QVariantMap options;
    for (const char *key : OptionKeys)
        options.insert(QLatin1String(key), true);
    // QVariantMap::insert replaces an existing value, so the two timers and the three switches
    // that default to off must come after the loop that sets every key to true.
    options.insert(QStringLiteral("TIMLOGOUT"), 20);
    options.insert(QStringLiteral("TIMVEHREF"), 2000);
    for (const char *key : { "FORMEXCLUSIVE", "AUTOLOGOUT", "TABSER" })
        options.insert(QLatin1String(key), false);
    return options;
}

// Stores the values under PRGCFG and leaves other keys alone; the local QSettings writes its
// changes out when it is destroyed on return. An empty map writes nothing, which is how the "no
// PRGCFG group" row gets its file.
void writePrgCfg(const QVariantMap &values)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(QStringLiteral("PRGCFG/") + it.key(), it.value());
}

// Reads the file's own value without the defaults that getPrgCfg fills in. An absent key gives an
// invalid QVariant, and typedNumberKeptOrRefused relies on that to see that nothing was written.
QVariant storedOption(const QString &key)
{
    return QSettings(settingsFileName(), QSettings::IniFormat)
        .value(QStringLiteral("PRGCFG/") + key);
}

// Finds a widget at any depth by object name, and only if it is of type T. The names are therefore
// part of what the tests depend on: renaming a widget in the dialog or changing its class stops
// the test at the assertion in a debug build.
template<class T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

QToolButton *saveButton(QWidget &dialog)
{
    return child<QToolButton>(dialog, "toolButtonSave");
}

// A fresh station with an administrator logged in (the station's login dialog logs out).
struct AdminStation
{
    // The member initialiser of station runs before this body, so the administrator is set after
    // the station's login dialog has logged out. Setting it earlier would be undone. The caller
    // still has to check station.isReady().
    AdminStation() { LoginFixtures::setAdministrator(false); }
    TestStation station { TestStation::Field };
};

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. The class has no members and each test builds its own station, so
// no stored option carries over from one row to the next.
class TestDialogPrgConfig : public QObject
{
    Q_OBJECT

private slots:
    void optionsRecord_data();
    void optionsRecord();
    void optionValueText();
    void dialogShowsStoredOptions();
    void saveWritesBothStoresAndKeepsHiddenKeys();
    void refusedConfigWriteKeepsSaveEnabled();
    void typedNumberKeptOrRefused_data();
    void typedNumberKeptOrRefused();
    void escapeAsksBeforeDroppingEdits_data();
    void escapeAsksBeforeDroppingEdits();
    void addressFollowsServiceChoice();
    void refusedWithoutAdministratorRights();
    void textsNotCut();
    void unreadStationOptionsKept_data();
    void unreadStationOptionsKept();
    void otherWorkstationsOptionKept_data();
    void otherWorkstationsOptionKept();
    void cutSaveSaysWhatIsStored_data();
    void cutSaveSaysWhatIsStored();
    void partSaveSaysWhatIsStored();
    void unwrittenFileHoldsNothing();
    void otherCopysOptionKept_data();
    void otherCopysOptionKept();
};

// Gives two rows for each station edition, one for each outcome of the test: the other
// workstation's change lies beside this user's, or collides with it. The edition travels as an int
// and is cast back to the enum in the test.
void TestDialogPrgConfig::otherWorkstationsOptionKept_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherValue");
    for (const EditionRow &row : StationEditions) {
        // A key this user does not touch, and the one this user types into.
        QTest::addRow("%s untouched key", row.name) << int(row.edition) << "MAININSPCLOSE"
                                                    << "1";
        QTest::addRow("%s same key", row.name) << int(row.edition) << "MRVLIP"
                                               << "10.2.2.2";
    }
}

// Another workstation stores an option between this dialog's read and its Save: Save writes
// only the option typed here, over its value read, so the other's value stays; where both
// changed the same option, nothing is written over it, the dialog says so and shows it.
void TestDialogPrgConfig::otherWorkstationsOptionKept()
{
    QFETCH(int, edition);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherValue);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPCLOSE"), QStringLiteral("0")));
    // With MRVLSRV at 1 the dialog opens with the service choice on. Without it the address field
    // would be disabled and would not take the typed key.
    QVERIFY(setLocalConfig(QStringLiteral("MRVLSRV"), QStringLiteral("1")));
    QVERIFY(setLocalConfig(QStringLiteral("MRVLIP"), QStringLiteral("10.1.1.1")));
    DialogPrgConfig dialog(nullptr);
    OtherWorkstation other(station);
    // An update changes nothing when the key has no row, which is why both possible keys were
    // stored beforehand.
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY=?"),
                       { otherValue, otherKey }));
    QLineEdit *address = child<QLineEdit>(dialog, "lineEditMrvlSrv");
    QTest::keyClicks(address, QStringLiteral("0"));
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QCOMPARE(getLocalConfig(otherKey), otherValue);
    if (otherKey == QLatin1String("MRVLIP")) {
        QCOMPARE(sysMsgStrip()->currentMessage(),
                 QString::fromUtf8("Nastavitve postaje: zapis je medtem spremenila druga delovna "
                                   "postaja; nič ni shranjeno. Prikazano je, kar hrani baza."));
        QCOMPARE(address->text(), otherValue);
        QVERIFY(saveButton(dialog)->isEnabled());
        return;
    }
    QCOMPARE(getLocalConfig(QStringLiteral("MRVLIP")), QStringLiteral("10.1.1.10"));
    QVERIFY(!saveButton(dialog)->isEnabled());
}

void TestDialogPrgConfig::cutSaveSaysWhatIsStored_data()
{
    QTest::addColumn<int>("cutAfter");
    // The write, its read-back and the read after it, with the reconnections.
    for (int cut = 0; cut <= 5; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// A Save whose reply is cut says "not stored" only when the typed option is not stored.
void TestDialogPrgConfig::cutSaveSaysWhatIsStored()
{
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(setLocalConfig(QStringLiteral("MRVLSRV"), QStringLiteral("1")));
    DialogPrgConfig dialog(nullptr);
    QTest::keyClicks(child<QLineEdit>(dialog, "lineEditMrvlSrv"), QStringLiteral("10.3.3.3"));
    // Set only after the dialog has read its options and the address has been typed, so the cut
    // falls on the exchange that Save starts and not on the first read.
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // Lifted before the table is read, otherwise the check itself could lose its reply.
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    // A lost reply does not tell whether the server carried out the write, so the expected message
    // cannot be fixed per row. The test looks at what the table really holds and judges the dialog
    // by that.
    const bool stored = getLocalConfig(QStringLiteral("MRVLIP")) == QStringLiteral("10.3.3.3");
    const QString notStored = QString::fromUtf8("Nastavitev ni bilo mogoče shraniti!");
    const QString notKnown = QString::fromUtf8(
        "Nastavitve postaje: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče "
        "prebrati. Preverite, kaj hrani baza, preden poskusite znova.");
    // The two cases are not mirror images. A stored address must bring neither message and must
    // disable Save, while a missing one may be reported either as not stored or as not known.
    if (stored) {
        QVERIFY(!sysMsgStrip()->holdsMessage(notStored) && !sysMsgStrip()->holdsMessage(notKnown));
        QVERIFY(!saveButton(dialog)->isEnabled());
    } else {
        QVERIFY(sysMsgStrip()->holdsMessage(notStored) || sysMsgStrip()->holdsMessage(notKnown));
    }
}

void TestDialogPrgConfig::unreadStationOptionsKept_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter"); // the field edition: its station file locked instead
    // The 0 is never used as a cut here, because the field edition locks its file instead. It only
    // keeps the row out of the later check that a row with -1 must show the options.
    QTest::newRow("field locked") << int(TestStation::Field) << 0;
    // The control row: with no cut the reads succeed, so the dialog has to show the stored
    // options.
    QTest::newRow("network no cut") << int(TestStation::Network) << -1;
    // The five reads, with the reconnection and the banner's log row after a cut one.
    for (int cut = 0; cut <= 8; ++cut)
        QTest::addRow("network cut reply %d", cut) << int(TestStation::Network) << cut;
}

// Whichever read of the station's options fails, the dialog shows none of them and says so, and
// Save keeps them as stored while it stores the workstation's own options.
void TestDialogPrgConfig::unreadStationOptionsKept()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    LoginFixtures::setAdministrator(false);
    // Values chosen to differ from what a dialog without them shows, so a Save that wrote its
    // blanks back would be noticed. For instance, TIMVEHMINTST is 25, while a station with nothing
    // stored shows 10.
    const QList<QPair<QString, QString>> stored = { { "MRVLIP", "10.0.0.7" },
                                                    { "MRVLSRV", "1" },
                                                    { "TIMVEHMINTST", "25" },
                                                    { "MAININSPOPEN", "1" },
                                                    { "MAININSPCLOSE", "1" } };
    for (const auto &option : stored)
        QVERIFY(setLocalConfig(option.first, option.second));
    // Declared outside the block so that the dialog outlives the lock. The lock is destroyed at
    // the end of the block, which leaves the constructor's reads blocked but not the later Save
    // and the checks on the table.
    std::unique_ptr<DialogPrgConfig> dialog;
    {
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(station.filePath("teren/ORXnetLOC.s3db"));
        else
            QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
        dialog = std::make_unique<DialogPrgConfig>(nullptr);
    }
    // The call stands first in the condition, so it runs for both editions, but its result counts
    // only for the network one.
    QVERIFY(station.setServerFault("cutReplyAfter", -1) || edition == TestStation::Field);
    QLineEdit *address = child<QLineEdit>(*dialog, "lineEditMrvlSrv");
    if (address->text().isEmpty()) {
        QVERIFY(sysMsgStrip()->holdsMessage(TestStation::readFailedSaid(
            TestStation::Edition(edition),
            QString::fromUtf8("nastavitve postaje niso prebrane in se ne shranijo."))));
        QVERIFY(!address->isEnabled());
        QVERIFY(!child<QRadioButton>(*dialog, "radioButtonMrvlSrv")->isChecked());
        QVERIFY(!child<QRadioButton>(*dialog, "radioButtonMrvlLoc")->isChecked());
        // The text is compared, not the value, because a spin box holds some number within its
        // range even when it shows nothing.
        QCOMPARE(child<QSpinBox>(*dialog, "spinBoxVehMinTest")->text(), QString());
        // The blank box must not be marked as a wrong entry; typedNumberKeptOrRefused expects a
        // style sheet on a refused number.
        QCOMPARE(child<QSpinBox>(*dialog, "spinBoxVehMinTest")->styleSheet(), QString());
        // The third state stands for "not known", so the box claims neither on nor off.
        QCOMPARE(child<QCheckBox>(*dialog, "checkBoxMAININSPOPEN")->checkState(),
                 Qt::PartiallyChecked);
        QVERIFY(!child<QCheckBox>(*dialog, "checkBoxMAININSPCLOSE")->isEnabled());
    } else {
        QCOMPARE(address->text(), QStringLiteral("10.0.0.7"));
        QVERIFY(child<QRadioButton>(*dialog, "radioButtonMrvlSrv")->isChecked());
        QCOMPARE(child<QSpinBox>(*dialog, "spinBoxVehMinTest")->value(), 25);
        QVERIFY(child<QCheckBox>(*dialog, "checkBoxMAININSPCLOSE")->isChecked());
    }
    // Keeps the control row from passing through the withheld branch above.
    QVERIFY(cutAfter >= 0 || !address->text().isEmpty());
    // STAT lives in the settings file and is on by default, so one click turns it off and gives
    // Save something to store whichever branch was taken.
    child<QCheckBox>(*dialog, "checkBoxStat")->click();
    QTest::mouseClick(saveButton(*dialog), Qt::LeftButton);
    // Save counts as complete although the station's options may not have been read: leaving them
    // alone is the intended result, not a failure.
    QVERIFY(!saveButton(*dialog)->isEnabled());
    QCOMPARE(getPrgCfg().value(QStringLiteral("STAT")), QAny(false));
    for (const auto &option : stored)
        QCOMPARE(getLocalConfig(option.first), option.second);
}

// Of two options typed, one is stored and one was changed by another workstation meanwhile: the
// dialog says which is which and shows what the station holds.
void TestDialogPrgConfig::partSaveSaysWhatIsStored()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    QVERIFY(setLocalConfig(QStringLiteral("MRVLSRV"), QStringLiteral("1")));
    QVERIFY(setLocalConfig(QStringLiteral("TIMVEHMINTST"), QStringLiteral("20")));
    DialogPrgConfig dialog(nullptr);
    OtherWorkstation other(station);
    // Three values meet in this option: the dialog read 20, the table now holds 28 and the user
    // will enter 25. Since the table no longer holds the 20 that was read, 28 has to stay. The
    // address has no such rival, so it is stored.
    QVERIFY(
        other.exec(QStringLiteral("update orxL.config set VALUE='28' where KEY='TIMVEHMINTST'")));
    QTest::keyClicks(child<QLineEdit>(dialog, "lineEditMrvlSrv"), QStringLiteral("10.9.9.9"));
    child<QSpinBox>(dialog, "spinBoxVehMinTest")->setValue(25);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QCOMPARE(getLocalConfig(QStringLiteral("MRVLIP")), QStringLiteral("10.9.9.9"));
    QCOMPARE(getLocalConfig(QStringLiteral("TIMVEHMINTST")), QStringLiteral("28"));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QString::fromUtf8("Nastavitve postaje: shranjeno je: IP MRVL servisa; zapis je medtem "
                               "spremenila druga delovna postaja, ni shranjeno: Min. trajanje "
                               "pregleda. Prikazano je, kar hrani baza."));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditMrvlSrv")->text(), QStringLiteral("10.9.9.9"));
    QCOMPARE(child<QSpinBox>(dialog, "spinBoxVehMinTest")->value(), 28);
    QVERIFY(saveButton(dialog)->isEnabled());
}

// A Save the settings file does not take is said and keeps what was typed, and nothing of it
// stays behind: the run goes on with the stored option, and no later read of the file writes it.
void TestDialogPrgConfig::unwrittenFileHoldsNothing()
{
    AdminStation admin;
    QVERIFY2(admin.station.isReady(), qPrintable(admin.station.errorText()));
    // 30 lies inside the field's range of 20 to 90, so the stored value, the value shown and the
    // 45 entered next cannot be confused.
    writePrgCfg({ { "TIMLOGOUT", 30 } });
    DialogPrgConfig dialog(nullptr);
    auto *logout = child<QSpinBox>(dialog, "spinBoxLogout");
    logout->setValue(45);
    {
        UnwritableSettings unwritable(settingsFileName());
        QVERIFY(unwritable.isReady());
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        QVERIFY(sysMsgStrip()->holdsMessage(
            QString::fromUtf8("Nastavitev ni bilo mogoče zapisati v datoteko %1!")
                .arg(QDir::toNativeSeparators(settingsFileName()))));
        QVERIFY(saveButton(dialog)->isEnabled());
        QCOMPARE(logout->value(), 45);
    }
    // QSettings objects on one file share their unwritten changes within a process, so the refused
    // 45 could still turn up in a later read. The program has to go on with 30.
    QCOMPARE(getPrgCfg().value(QStringLiteral("TIMLOGOUT")), QAny(qint64(30)));
    // Checked after the getPrgCfg call on purpose: had that read pushed a leftover 45 into the
    // file, it would show here.
    QCOMPARE(OtherSettingsCopy::value(settingsFileName(), QStringLiteral("PRGCFG/TIMLOGOUT")),
             std::optional<QString>(QStringLiteral("30")));
}

// Both values lie within the ranges of their fields, 200 to 3000 and 20 to 90, so the dialog can
// show them unchanged.
void TestDialogPrgConfig::otherCopysOptionKept_data()
{
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherValue");
    // An option this user leaves as it is, and the one this user changes.
    QTest::newRow("untouched option") << "TIMVEHREF"
                                      << "500";
    QTest::newRow("same option") << "TIMLOGOUT"
                                 << "60";
}

// Another copy of the program writes an option into the settings file between this dialog's read
// and its Save: Save writes only the option changed here, over its value read, so the other's
// stays; where both changed the same option, nothing is written over it, the dialog says so and
// shows what the file holds.
void TestDialogPrgConfig::otherCopysOptionKept()
{
    QFETCH(QString, otherKey);
    QFETCH(QString, otherValue);
    AdminStation admin;
    QVERIFY2(admin.station.isReady(), qPrintable(admin.station.errorText()));
    DialogPrgConfig dialog(nullptr);
    const QString file = settingsFileName();
    // Written after the dialog was built, so the dialog still works from the values it read
    // earlier.
    QVERIFY(OtherSettingsCopy::setValue(file, QStringLiteral("PRGCFG/") + otherKey, otherValue));
    auto *logout = child<QSpinBox>(dialog, "spinBoxLogout");
    logout->setValue(45);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // Holds for both rows: TIMVEHREF keeps 500 beside the user's change, and TIMLOGOUT keeps 60
    // although 45 was entered.
    QCOMPARE(OtherSettingsCopy::value(file, QStringLiteral("PRGCFG/") + otherKey),
             std::optional<QString>(otherValue));
    if (otherKey == QLatin1String("TIMLOGOUT")) {
        QCOMPARE(sysMsgStrip()->currentMessage(),
                 QString::fromUtf8("Nastavitve v datoteki %1 je medtem spremenila druga kopija "
                                   "programa; nič ni shranjeno. Prikazano je, kar hrani datoteka.")
                     .arg(QDir::toNativeSeparators(file)));
        QCOMPARE(logout->value(), 60);
        QVERIFY(saveButton(dialog)->isEnabled());
        return;
    }
    QCOMPARE(OtherSettingsCopy::value(file, QStringLiteral("PRGCFG/TIMLOGOUT")),
             std::optional<QString>(QStringLiteral("45")));
    QVERIFY(!saveButton(dialog)->isEnabled());
}

// The expected column lists only what differs from defaultOptions, so the first two rows, with no
// file and with no group, both ask for the plain defaults.
void TestDialogPrgConfig::optionsRecord_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("no file") << false << QVariantMap() << QVariantMap();
    QTest::newRow("no PRGCFG group") << true << QVariantMap() << QVariantMap();
    // A default stands in for a missing key, not for a bad one: text that is no number reads as 0,
    // not as 20 or 2000.
    QTest::newRow("timer is no number")
        << true << QVariantMap { { "TIMLOGOUT", "abc" }, { "TIMVEHREF", "hitro" } }
        << QVariantMap { { "TIMLOGOUT", 0 }, { "TIMVEHREF", 0 } };
    // getPrgCfg does not limit the number: 150 comes back as 150, while the dialog shows 90 for
    // the same file. Switches are accepted as real booleans, as the texts "true" and "false", and
    // as the number 1.
    QTest::newRow("set by hand") << true
                                 << QVariantMap { { "TIMLOGOUT", 150 }, { "AUTOLOGOUT", true },
                                                  { "MRVL", false },    { "TPCON", "false" },
                                                  { "TABSER", "true" }, { "FORMEXCLUSIVE", 1 } }
                                 << QVariantMap { { "TIMLOGOUT", 150 }, { "AUTOLOGOUT", true },
                                                  { "MRVL", false },    { "TPCON", false },
                                                  { "TABSER", true },   { "FORMEXCLUSIVE", true } };
}

void TestDialogPrgConfig::optionsRecord()
{
    QFETCH(bool, withFile);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    if (withFile)
        writePrgCfg(stored);
    else
        QVERIFY(QFile::remove(settingsFileName()));

    QVariantMap want = defaultOptions();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        want.insert(it.key(), it.value());
    const QAny options = getPrgCfg();
    // The loop below finds missing or wrong keys but would not notice an extra one; the size check
    // does.
    QCOMPARE(options.size(), 19);
    for (const char *key : OptionKeys) {
        const QVariant value = want.value(QLatin1String(key));
        // Switches are expected as bool and timers as qint64, so the type chosen for the expected
        // value follows the type in the wanted map.
        const QAny expectedValue
            = value.type() == QVariant::Bool ? QAny(value.toBool()) : QAny(qint64(value.toInt()));
        QVERIFY2(options.value(QLatin1String(key)) == expectedValue, key);
    }
}

// getPrgCfgValue gives the text as stored and does not fill in defaults: the absent TPCONBB comes
// back empty here, while getPrgCfg reports it as on.
void TestDialogPrgConfig::optionValueText()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    writePrgCfg({ { "TPCONRF", "false" } });
    QCOMPARE(getPrgCfgValue(QStringLiteral("TPCONRF")), QStringLiteral("false"));
    QCOMPARE(getPrgCfgValue(QStringLiteral("TPCONBB")), QString());
}

void TestDialogPrgConfig::dialogShowsStoredOptions()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Both timers lie outside their fields' ranges, one above and one below, to show how the
    // dialog handles values set by hand.
    writePrgCfg({ { "TIMLOGOUT", 150 }, { "TIMVEHREF", 50 }, { "STAT", false } });
    QVERIFY(setLocalConfig(QStringLiteral("TIMVEHMINTST"), QStringLiteral("45")));
    QVERIFY(setLocalConfig(QStringLiteral("MRVLSRV"), QStringLiteral("-1")));
    QVERIFY(setLocalConfig(QStringLiteral("MAININSPOPEN"), QStringLiteral("1")));
    QVERIFY(setLocalConfig(QStringLiteral("MRVLIP"), QStringLiteral("10.0.0.7")));

    DialogPrgConfig dialog(nullptr);
    // AUTOLOGOUT absent: the dialog shows it on, though getPrgCfg reads it off.
    QVERIFY(child<QCheckBox>(dialog, "checkBoxAUTOLOGOUT")->isChecked());
    QCOMPARE(getPrgCfg().value(QStringLiteral("AUTOLOGOUT")), QAny(false));
    QVERIFY(!child<QCheckBox>(dialog, "checkBoxStat")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "checkBoxVoz")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "checkBoxFORMEXCLUSIVE")->isChecked());
    // The fields show the nearest limit: 150 becomes 90, 50 becomes 200, and the stored
    // TIMVEHMINTST of 45 becomes 30.
    QCOMPARE(child<QSpinBox>(dialog, "spinBoxLogout")->value(), 90);
    QCOMPARE(child<QSpinBox>(dialog, "spinBoxVehRef")->value(), 200);
    QCOMPARE(child<QSpinBox>(dialog, "spinBoxVehMinTest")->value(), 30);
    QVERIFY(child<QRadioButton>(dialog, "radioButtonMrvlLoc")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "checkBoxMAININSPOPEN")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "checkBoxMAININSPCLOSE")->isChecked());
    // The address is shown even though the stored MRVLSRV of -1 selects the local choice.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditMrvlSrv")->text(), QStringLiteral("10.0.0.7"));
    // Limiting the numbers and showing AUTOLOGOUT as on do not count as edits. If they did, merely
    // opening the dialog would offer to overwrite the stored values.
    QVERIFY(!saveButton(dialog)->isEnabled());

    // Any change enables Save, also one undone again.
    QCheckBox *stat = child<QCheckBox>(dialog, "checkBoxStat");
    stat->click();
    stat->click();
    QVERIFY(saveButton(dialog)->isEnabled());
}

void TestDialogPrgConfig::saveWritesBothStoresAndKeepsHiddenKeys()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The four TPCON keys and TABSER are set to the opposite of their defaults, so a Save that
    // dropped or reset them would change what getPrgCfg returns. TIMLOGOUT is below the field's
    // minimum of 20.
    writePrgCfg({ { "TPCON", false },
                  { "TPCONBB", false },
                  { "TPCONRFID", false },
                  { "TPCONRF", false },
                  { "TABSER", true },
                  { "TIMLOGOUT", 10 } });

    DialogPrgConfig dialog(nullptr);
    QCOMPARE(child<QSpinBox>(dialog, "spinBoxVehMinTest")->value(), 10);
    // Has to come before the typing, because the address field is disabled until the service
    // choice is on.
    child<QRadioButton>(dialog, "radioButtonMrvlSrv")->click();
    // The quote mark checks that the text reaches the config table as a value and does not break
    // the statement that stores it.
    QTest::keyClicks(child<QLineEdit>(dialog, "lineEditMrvlSrv"), QStringLiteral("srv'1"));
    child<QCheckBox>(dialog, "checkBoxMAININSPCLOSE")->click();
    child<QCheckBox>(dialog, "checkBoxPrgMer")->click();
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QVERIFY(!saveButton(dialog)->isEnabled());

    QCOMPARE(getLocalConfig(QStringLiteral("MRVLIP")), QStringLiteral("srv'1"));
    QCOMPARE(getLocalConfig(QStringLiteral("MRVLSRV")), QStringLiteral("1"));
    QCOMPARE(getLocalConfig(QStringLiteral("MAININSPCLOSE")), QStringLiteral("1"));
    // Options left as shown stay as stored.
    QCOMPARE(getLocalConfig(QStringLiteral("MAININSPOPEN")), QString());
    QCOMPARE(getLocalConfig(QStringLiteral("TIMVEHMINTST")), QString());
    const QAny options = getPrgCfg();
    QCOMPARE(options.value(QStringLiteral("PREGMER")), QAny(false));
    // Untouched, AUTOLOGOUT and the short timer stay as the file has them, though the dialog
    // shows AUTOLOGOUT on and the timer at its minimum.
    QCOMPARE(options.value(QStringLiteral("AUTOLOGOUT")), QAny(false));
    // The field showed 20 for the stored 10, but since nobody changed it, Save must not turn the
    // displayed limit into a stored value.
    QCOMPARE(options.value(QStringLiteral("TIMLOGOUT")), QAny(qint64(10)));
    for (const char *key : { "TPCON", "TPCONBB", "TPCONRFID", "TPCONRF" })
        QVERIFY2(options.value(QLatin1String(key)) == QAny(false), key);
    QCOMPARE(options.value(QStringLiteral("TABSER")), QAny(true));
    // The dialog is still open at this point, so its geometry is written by then and does not wait
    // for it to close.
    QVERIFY(!storedOption(QStringLiteral("geometry")).toByteArray().isEmpty());
}

void TestDialogPrgConfig::refusedConfigWriteKeepsSaveEnabled()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogPrgConfig dialog(nullptr);
    // Created after the dialog was built, so reading is not affected. MAININSPOPEN has no row yet,
    // so storing it needs an insert, which the trigger aborts.
    QVERIFY(dbAccess()->exec(QStringLiteral("create trigger orxL.noconfig before insert on config "
                                            "begin select raise(abort, 'read only'); end")));
    child<QCheckBox>(dialog, "checkBoxMAININSPOPEN")->click();
    // One change for each store: the table refuses the first and the settings file accepts this
    // one. Together they show that a failure in one store does not hold back the other.
    child<QCheckBox>(dialog, "checkBoxMrvl")->click();
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QVERIFY(saveButton(dialog)->isEnabled());
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Nastavitev ni bilo mogoče shraniti!"));
    QCOMPARE(getLocalConfig(QStringLiteral("MAININSPOPEN")), QString());
    // The settings file took its part all the same.
    QCOMPARE(getPrgCfg().value(QStringLiteral("MRVL")), QAny(false));
}

void TestDialogPrgConfig::typedNumberKeptOrRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip"); // empty: taken and saved
    const QString logout = QString::fromUtf8("Vpišite celo število od 20 do 90");
    QTest::newRow("letters") << "spinBoxLogout"
                             << "abc" << logout;
    // Digits at the start do not rescue the entry: "4a" is refused as a whole and is not cut down
    // to 4.
    QTest::newRow("letters after digits") << "spinBoxLogout"
                                          << "4a" << logout;
    QTest::newRow("too many digits") << "spinBoxLogout"
                                     << "99999" << logout;
    QTest::newRow("below the range") << "spinBoxVehRef"
                                     << "5" << QString::fromUtf8("Vpišite celo število od 200 do 3000");
    QTest::newRow("in range") << "spinBoxLogout"
                              << "45" << "";
}

// A typed number stays as typed: taken when it is one in range, else refused at the field with
// what it takes, and nothing is saved.
void TestDialogPrgConfig::typedNumberKeptOrRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    AdminStation admin;
    QVERIFY2(admin.station.isReady(), qPrintable(admin.station.errorText()));
    DialogPrgConfig dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    // Focus and the Tab key work only in an active window, so the test has to wait for it before
    // it touches the field.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *box = child<QSpinBox>(dialog, qPrintable(field));
    box->setFocus(Qt::TabFocusReason);
    // Selects the number shown so that the typed text replaces it; otherwise the keys would be
    // added to the existing digits.
    box->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(box, typed);
    // Leaving the field is the critical moment, because a plain QSpinBox replaces unacceptable
    // text when it loses focus. Here the text must still read as typed.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!box->hasFocus());
    QCOMPARE(box->text(), typed);
    QCOMPARE(box->toolTip(), tip);
    // A refused number also counts as an edit, so the user can press Save and be told why nothing
    // is stored.
    QVERIFY(saveButton(dialog)->isEnabled());
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    const QString key = field == "spinBoxLogout" ? "TIMLOGOUT" : "TIMVEHREF";
    if (tip.isEmpty()) {
        QVERIFY(!saveButton(dialog)->isEnabled());
        QCOMPARE(storedOption(key).toString(), typed);
    } else {
        QVERIFY(saveButton(dialog)->isEnabled());
        // The station is new and its file had no such key, so even a default or a corrected number
        // written there would be caught.
        QVERIFY(!storedOption(key).isValid());
        QVERIFY(!box->styleSheet().isEmpty());
        QVERIFY2(sysMsgStrip()->holdsMessage(
                     QStringLiteral("Nastavitve niso shranjene: %1 \"%2\"").arg(tip, typed)),
                 qPrintable(sysMsgStrip()->currentMessage()));
    }
}

// The stored column is what MAININSPOPEN should hold afterwards: 1 when the answer is Save, and
// empty in the other rows, since the station starts without it.
void TestDialogPrgConfig::escapeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing edited") << false << int(QMessageBox::NoButton) << true << "";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "1";
}

// Escape closes at once when nothing changed; otherwise it asks to save, throw away or go on.
void TestDialogPrgConfig::escapeAsksBeforeDroppingEdits()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    AdminStation admin;
    QVERIFY2(admin.station.isReady(), qPrintable(admin.station.errorText()));
    DialogPrgConfig dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (edited)
        child<QCheckBox>(dialog, "checkBoxMAININSPOPEN")->click();
    // Has to be set before the key press, because the question comes up and is answered while
    // Escape is being handled.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), !closed);
    // Compares two truths: the question must have been asked when something was edited, and must
    // not have been asked otherwise.
    QCOMPARE(Prompt::lastText() == QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
             edited);
    QCOMPARE(getLocalConfig(QStringLiteral("MAININSPOPEN")), stored);
    // The answer is held by Prompt itself and not by this dialog, so it is cleared before the next
    // row or test runs.
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

void TestDialogPrgConfig::addressFollowsServiceChoice()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogPrgConfig dialog(nullptr);
    QLineEdit *address = child<QLineEdit>(dialog, "lineEditMrvlSrv");
    QVERIFY(!address->isEnabled());
    child<QRadioButton>(dialog, "radioButtonMrvlSrv")->click();
    QVERIFY(address->isEnabled());
    address->setText(QStringLiteral("10.1.1.1"));
    child<QRadioButton>(dialog, "radioButtonMrvlLoc")->click();
    QVERIFY(!address->isEnabled());
    // The address is saved although its field is disabled again: it was changed, and going back to
    // the local choice does not discard it.
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QCOMPARE(getLocalConfig(QStringLiteral("MRVLIP")), QStringLiteral("10.1.1.1"));
    // The choice is back to as shown: it stays as stored.
    QCOMPARE(getLocalConfig(QStringLiteral("MRVLSRV")), QString());
}

void TestDialogPrgConfig::refusedWithoutAdministratorRights()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    CurrentUser inspector;
    inspector.loggedIn = true;
    inspector.inspectorAdmin = true;
    // Replaces the administrator that AdminStation logged in. Being an inspector's administrator
    // is not enough to open these settings.
    setCurrentUser(inspector);
    // Stored so that the empty address field below proves the options were withheld, and not
    // merely that there was nothing to show.
    QVERIFY(setLocalConfig(QStringLiteral("MRVLIP"), QStringLiteral("10.0.0.7")));

    DialogPrgConfig dialog(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(child<QLineEdit>(dialog, "lineEditMrvlSrv")->text().isEmpty());
    // Guards against a hang: if the dialog stayed open, it would be accepted after five seconds,
    // and exec would then return Accepted and fail the comparison.
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestDialogPrgConfig::textsNotCut()
{
    AdminStation admin;
    TestStation &station = admin.station;
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogPrgConfig dialog(nullptr);
    dialog.show();
    // The layout has to be in its final state before the texts are measured, so this must stand
    // between show and cutTexts.
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

// Supplies main with the QApplication that widgets need. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDialogPrgConfig)
#include "tst_dialogprgconfig.moc"
