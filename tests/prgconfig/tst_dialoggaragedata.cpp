/*
 * Drives the garage data dialog as a user would and compares what it shows with what the database
 * then holds. A run builds a TestStation, stores a GARAGE record or a station code where it needs
 * one, and constructs the dialog, which does its reading in the constructor. Typing and clicks
 * follow, and storedGarage() reads the record back without going through the dialog. The order
 * counts: a lock or a server fault meant for the first read has to be in place before the
 * constructor runs, one meant for the Save after it.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "otherworkstation.h"
#include "prgconfig/dialoggaragedata.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QLineEdit>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

namespace {

// Gives null when the dialog has no line edit of that name. The callers use the result unchecked,
// so a widget renamed in the form crashes the run here instead of failing a comparison.
QLineEdit *edit(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

// Reads the record afresh through getLocalConfig() at each call and takes the GARAGE section out
// of the parsed text. A comparison with it therefore tells what was stored, not what the dialog
// still holds in its fields.
QAny storedGarage()
{
    QAny record = iniTextToQAny(getLocalConfig(QStringLiteral("GARAGE")));
    return record[QStringLiteral("GARAGE")];
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// column names given there must match the QFETCH names and types, or the run aborts.
class TestDialogGarageData : public QObject
{
    Q_OBJECT

private slots:
    void takesStationFromList_data() { addEditionRows(); }
    void takesStationFromList();
    void failedListReadKeepsStored();
    void unreadCodeSavesNothing_data();
    void unreadCodeSavesNothing();
    void fieldLengths();
    void refusedFieldNotSaved_data();
    void refusedFieldNotSaved();
    void closeAsksBeforeDroppingEdits_data();
    void closeAsksBeforeDroppingEdits();
    void unreadRecordNotSavedOver_data();
    void unreadRecordNotSavedOver();
    void saveKeepsOtherWorkstationsChange_data() { addEditionRows(); }
    void saveKeepsOtherWorkstationsChange();
    void cutSaveSaysWhatIsStored_data();
    void cutSaveSaysWhatIsStored();
};

// Another workstation stores its e-mail address between this dialog's read and its Save: the
// Save writes nothing over it, says so and shows what is stored; the next Save stores over it.
void TestDialogGarageData::saveKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"),
                           QStringLiteral("[GARAGE]\nEMAIL=a@b.si\nCONTACT=Ana\n")));
    // The constructor has read the record when this line is done. The update by the other
    // workstation below must stay after it and before the click, or there is no change in between
    // for the Save to find.
    DialogGarageData dialog(nullptr);
    dialog.show();
    OtherWorkstation other(station);
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='GARAGE'"),
                       { QStringLiteral("[GARAGE]\nEMAIL=drugi@b.si\nCONTACT=Ana\n") }));
    auto *save = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonUPD"));
    // The keys are added at the end of the text already loaded, so "Ana" becomes "Ana Kos".
    QTest::keyClicks(edit(dialog, "lineEditContact"), QStringLiteral(" Kos"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(storedGarage().value(QStringLiteral("EMAIL")).toString(),
             QStringLiteral("drugi@b.si"));
    QCOMPARE(storedGarage().value(QStringLiteral("CONTACT")).toString(), QStringLiteral("Ana"));
    QVERIFY(sysMsgStrip()->holdsMessage(QString::fromUtf8(
        "Podatki postaje: zapis je medtem spremenila druga delovna postaja; nič ni shranjeno. "
        "Prikazano je, kar hrani baza.")));
    QCOMPARE(edit(dialog, "lineEditEmail")->text(), QStringLiteral("drugi@b.si"));
    QCOMPARE(edit(dialog, "lineEditContact")->text(), QStringLiteral("Ana"));
    // The refused Save put the stored "Ana" back into the field, so the addition is typed again.
    // The dialog now works from the record it has just shown, which is why the same click goes
    // through this time and keeps the other's address.
    QTest::keyClicks(edit(dialog, "lineEditContact"), QStringLiteral(" Kos"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(storedGarage().value(QStringLiteral("EMAIL")).toString(),
             QStringLiteral("drugi@b.si"));
    QCOMPARE(storedGarage().value(QStringLiteral("CONTACT")).toString(), QStringLiteral("Ana Kos"));
}

void TestDialogGarageData::cutSaveSaysWhatIsStored_data()
{
    QTest::addColumn<int>("cutAfter");
    // The write, its read-back and the read after it, with the reconnection and the log row.
    for (int cut = 0; cut <= 5; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// A Save whose reply is cut says "not stored" only when the record is not stored.
void TestDialogGarageData::cutSaveSaysWhatIsStored()
{
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"), QStringLiteral("[GARAGE]\nCONTACT=Ana\n")));
    DialogGarageData dialog(nullptr);
    dialog.show();
    QTest::keyClicks(edit(dialog, "lineEditContact"), QStringLiteral(" Kos"));
    // Armed after the dialog has read its record, so the count begins with the replies to the
    // Save: 0 cuts the first of them, 5 lets five through.
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonUPD")),
                      Qt::LeftButton);
    // Taken back before storedGarage() below, whose own read could otherwise be the one that is
    // cut.
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    // Whether the write got through depends on which reply was cut, so the expectation is chosen
    // by what the database holds and not by the row's number.
    const bool stored
        = storedGarage().value(QStringLiteral("CONTACT")).toString() == QStringLiteral("Ana Kos");
    const QString notStored = QString::fromUtf8("Podatkov postaje ni bilo mogoče shraniti!");
    const QString notKnown = QString::fromUtf8(
        "Podatki postaje: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče "
        "prebrati. Preverite, kaj hrani baza, preden poskusite znova.");
    // A stored record allows neither sentence. One that is not stored needs at least one of them:
    // a plain refusal, or the admission that the outcome is not known.
    if (stored)
        QVERIFY(!sysMsgStrip()->holdsMessage(notStored) && !sysMsgStrip()->holdsMessage(notKnown));
    else
        QVERIFY(sysMsgStrip()->holdsMessage(notStored) || sysMsgStrip()->holdsMessage(notKnown));
}

void TestDialogGarageData::unreadRecordNotSavedOver_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter"); // the field edition: its station file locked instead
    // The 0 cuts nothing here, because the field edition locks its file instead. It still matters
    // further down: should the locked read succeed after all, the check that cutAfter is not 0
    // fails the row.
    QTest::newRow("field locked") << int(TestStation::Field) << 0;
    QTest::newRow("network no cut") << int(TestStation::Network) << -1;
    // The stored record and the list of stations, with the reconnection and the log row.
    for (int cut = 0; cut <= 4; ++cut)
        QTest::addRow("network cut reply %d", cut) << int(TestStation::Network) << cut;
}

// A stored record that could not be read is shown as unread and neither Save nor the question
// on closing writes over it; one that was read is saved with the typed contact.
void TestDialogGarageData::unreadRecordNotSavedOver()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    const QString record
        = QStringLiteral("[GARAGE]\nNAME=Stored\nEMAIL=a@b.si\nTEL=01 123\nCONTACT=Ana\n");
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"), record));
    const QString before = getLocalConfig(QStringLiteral("GARAGE"));
    // Declared outside the block because the dialog has to outlive the lock that is held while it
    // is constructed.
    std::unique_ptr<DialogGarageData> dialog;
    {
        // The lock goes at the end of this block. The dialog's first read meets it, while the
        // later reads that compare the stored record do not.
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(station.filePath("teren/ORXnetLOC.s3db"));
        else
            QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
        dialog = std::make_unique<DialogGarageData>(nullptr);
    }
    // The field edition has no server fault to take back, so the call is skipped for it.
    QVERIFY(edition == TestStation::Field || station.setServerFault("cutReplyAfter", -1));
    dialog->show();
    QLineEdit *email = edit(*dialog, "lineEditEmail");
    auto *save = dialog->findChild<QToolButton *>(QStringLiteral("toolButtonUPD"));
    // The stored record has an address, so an empty field here means that the read failed. The
    // rest of the test splits on this, since a cut that falls on a later reply leaves the record
    // read.
    if (email->text().isEmpty()) {
        QVERIFY(sysMsgStrip()->holdsMessage(TestStation::readFailedSaid(
            TestStation::Edition(edition),
            QString::fromUtf8("podatki postaje niso prebrani in se ne shranijo."))));
        for (const char *name : { "lineEditEmail", "lineEditPhone", "lineEditContact" }) {
            QCOMPARE(edit(*dialog, name)->text(), QString());
            QVERIFY(!edit(*dialog, name)->isEnabled());
        }
        QVERIFY(!save->isEnabled());
        // The controls are off, yet the typing and the click are tried all the same: what counts
        // is that nothing of them reaches the record.
        QTest::keyClicks(edit(*dialog, "lineEditContact"), QStringLiteral("Nov"));
        QTest::mouseClick(save, Qt::LeftButton);
        // No question is expected. If the dialog asked one on Escape, this answer would make it
        // save, and the comparison of the record below would show it.
        Prompt::setNextAnswer(QMessageBox::Save);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // Takes the prepared answer back, so that it is not left waiting for a question in a later
        // test.
        Prompt::setNextAnswer(QMessageBox::NoButton);
        QCOMPARE(getLocalConfig(QStringLiteral("GARAGE")), before);
        return;
    }
    // The first reply is the stored record's.
    QVERIFY(cutAfter != 0);
    QCOMPARE(email->text(), QStringLiteral("a@b.si"));
    QTest::keyClicks(edit(*dialog, "lineEditContact"), QStringLiteral(" Kos"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(storedGarage().value(QStringLiteral("CONTACT")).toString(), QStringLiteral("Ana Kos"));
    QCOMPARE(storedGarage().value(QStringLiteral("EMAIL")).toString(), QStringLiteral("a@b.si"));
}

void TestDialogGarageData::takesStationFromList()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The code picks the station in the list. Name, town and address are then expected from the
    // list, replacing the stored "Old", while e-mail, telephone and contact come from the record.
    station.setSetting(QStringLiteral("STATION/CODE"), 7);
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"),
                           QStringLiteral("[GARAGE]\nNAME=Old\nEMAIL=a@b.si\nTEL=01 123\nCONTACT=Ana\n")));
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditGarage")->text(), QStringLiteral("Demo tehnični pregledi d.o.o."));
    QCOMPARE(edit(dialog, "lineEditCity")->text(), QStringLiteral("Ljubljana"));
    QCOMPARE(edit(dialog, "lineEditCode")->text(), QStringLiteral("7"));
    QCOMPARE(edit(dialog, "lineEditEmail")->text(), QStringLiteral("a@b.si"));
    QVERIFY(edit(dialog, "lineEditGarage")->isReadOnly());
    QVERIFY(!edit(dialog, "lineEditEmail")->isReadOnly());
    // Replaces the loaded "Ana" as a whole, where typed keys would be added behind it.
    edit(dialog, "lineEditContact")->setText(QStringLiteral("Ana Novak"));
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonUPD")), Qt::LeftButton);
    const QAny garage = storedGarage();
    QCOMPARE(garage.value(QStringLiteral("NAME")).toString(), QStringLiteral("Demo tehnični pregledi d.o.o."));
    // The list's column CITTY is stored as CITY.
    QCOMPARE(garage.value(QStringLiteral("CITY")).toString(), QStringLiteral("Ljubljana"));
    QCOMPARE(garage.value(QStringLiteral("ADDRESS")).toString(), QStringLiteral("Demonstracijska cesta 7"));
    QCOMPARE(garage.value(QStringLiteral("CODE")).toString(), QStringLiteral("7"));
    QCOMPARE(garage.value(QStringLiteral("TEL")).toString(), QStringLiteral("01 123"));
    QCOMPARE(garage.value(QStringLiteral("CONTACT")).toString(), QStringLiteral("Ana Novak"));
}

void TestDialogGarageData::failedListReadKeepsStored()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"),
                           QStringLiteral("[GARAGE]\nNAME=Stored\nCITY=Maribor\nADDRESS=Glavna 1\n")));
    // The query connection is open; then the stored record is read, the list of stations is not.
    getLocalConfig(QStringLiteral("GARAGE"));
    // With 1 the first reply passes and the second is cut. The extra read above keeps the opening
    // of the connection out of this count, so the second reply is the list of stations.
    QVERIFY(station.setServerFault("cutReplyAfter", 1));
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditGarage")->text(), QStringLiteral("Stored"));
    QCOMPARE(edit(dialog, "lineEditCity")->text(), QStringLiteral("Maribor"));
    QCOMPARE(edit(dialog, "lineEditAdr")->text(), QStringLiteral("Glavna 1"));
    // Waits for the sentence to become the one on show, as the strip need not show it at the
    // moment the constructor returns.
    QTRY_COMPARE_WITH_TIMEOUT(sysMsgStrip()->currentMessage(),
                              QStringLiteral("Seznama postaj ni mogoče prebrati."), EventWaitMs);
}

void TestDialogGarageData::unreadCodeSavesNothing_data()
{
    QTest::addColumn<QVariant>("code"); // invalid: no setting
    QTest::newRow("no code") << QVariant();
    QTest::newRow("code not a number") << QVariant("7a");
}

// Without the station code the dialog shows no code and no station, and Save stores nothing.
void TestDialogGarageData::unreadCodeSavesNothing()
{
    QFETCH(QVariant, code);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString stored = QStringLiteral("[GARAGE]\nNAME=Stored\nCODE=7\nCONTACT=Ana\n");
    QVERIFY(setLocalConfig(QStringLiteral("GARAGE"), stored));
    // Written directly to the settings file because one row needs the key absent. The sync() below
    // has to come before the dialog is constructed, so that the file holds the change when the
    // code is read.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    if (code.isValid())
        settings.setValue(QStringLiteral("STATION/CODE"), code);
    else
        settings.remove(QStringLiteral("STATION/CODE"));
    settings.sync();
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditCode")->text(), QString());
    QVERIFY(sysMsgStrip()->holdsMessage(QString::fromUtf8(
        "Šifra postaje (STATION/CODE) ni prebrana; podatki postaje se ne shranijo.")));
    auto *save = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonUPD"));
    QVERIFY(!save->isEnabled());
    // Calls the slot itself, past the button that is switched off: the refusal has to hold in the
    // slot too, not just in the button's state.
    dialog.on_toolButtonUPD_clicked();
    QCOMPARE(getLocalConfig(QStringLiteral("GARAGE")), stored);
}

void TestDialogGarageData::fieldLengths()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Seven digits for a field that holds five characters: 1234567 is shown as 12345. No station
    // name appears for it.
    station.setSetting(QStringLiteral("STATION/CODE"), 1234567);
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditCode")->text(), QStringLiteral("12345"));
    QCOMPARE(edit(dialog, "lineEditGarage")->text(), QString());
}

void TestDialogGarageData::refusedFieldNotSaved_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tip"); // empty: saved
    const QString phone = QString::fromUtf8("Telefonska številka: števke, presledki in znaki + - / ( )");
    QTest::newRow("phone letters") << "lineEditPhone"
                                   << "01 abc 23" << phone;
    // Thirty digits are fine as characters but exceed the limit of 20, so the tip is about the
    // length and not about the format.
    QTest::newRow("phone too long") << "lineEditPhone"
                                    << QString(30, QLatin1Char('1'))
                                    << QString::fromUtf8("Največ 20 znakov");
    QTest::newRow("phone") << "lineEditPhone"
                           << "+386 (1) 234-56-78" << "";
    QTest::newRow("no address") << "lineEditEmail"
                                << "ni-email" << "Elektronski naslov v obliki ime@domena.si";
    QTest::newRow("address") << "lineEditEmail"
                             << "postaja@example.si" << "";
    QTest::newRow("contact too long") << "lineEditContact"
                                      << QString(65, QLatin1Char('a'))
                                      << QString::fromUtf8("Največ 64 znakov");
}

// A field that has a format says what it takes; the typed text stays whole and nothing is saved.
void TestDialogGarageData::refusedFieldNotSaved()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString before = getLocalConfig(QStringLiteral("GARAGE"));
    DialogGarageData dialog(nullptr);
    dialog.show();
    QLineEdit *line = edit(dialog, qPrintable(field));
    QTest::keyClicks(line, typed);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUPD"), Qt::LeftButton);
    // Also proves that the field takes more than it accepts: a length limit set on the widget
    // would have cut the 30 digits while they were typed.
    QCOMPARE(line->text(), typed);
    QCOMPARE(line->toolTip(), tip);
    if (tip.isEmpty()) {
        // Among the rows that are saved there is a telephone and an e-mail address but no contact,
        // so two keys are enough. A saved contact row would need a third.
        QCOMPARE(storedGarage().value(field == "lineEditPhone" ? "TEL" : "EMAIL").toString(), typed);
    } else {
        QCOMPARE(getLocalConfig(QStringLiteral("GARAGE")), before);
        QVERIFY(sysMsgStrip()->holdsMessage(
            QString::fromUtf8("Podatki postaje niso shranjeni: popravite označena polja.")));
    }
}

void TestDialogGarageData::closeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing edited") << false << int(QMessageBox::NoButton) << true << "";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "Ana Kos";
}

// Escape closes at once when nothing was typed; otherwise it asks to save, throw away or go on.
void TestDialogGarageData::closeAsksBeforeDroppingEdits()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogGarageData dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (edited)
        QTest::keyClicks(edit(dialog, "lineEditContact"), QStringLiteral("Ana Kos"));
    // Has to be set before the key press, because the question is asked and answered while
    // keyClick() is still running.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), !closed);
    // Compares two truths: the question must appear when something was typed and must not appear
    // when nothing was.
    QCOMPARE(Prompt::lastText() == QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
             edited);
    QCOMPARE(storedGarage().value("CONTACT").toString(), stored);
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT is included at the end,
// where the class is already known.
QTEST_MAIN(TestDialogGarageData)
#include "tst_dialoggaragedata.moc"
