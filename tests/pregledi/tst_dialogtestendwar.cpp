/*
 * Builds vehicle records in memory, opens DialogTestEndWar on them and checks the warning lines,
 * their order and colours, and the warnings flag after each way of leaving. The record helper
 * makes the nested QAny handed to the dialog, and lineTexts reads the labels back for comparison.
 * The edition is global state switched by setTerenOn(), so cleanup() turns it off again after each
 * test and each data row. Tests that do not set it count on that.
 */
#include "brkfixtures.h"
#include "globals.h"
#include "pregledi/dialogtestendwar.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// A record of the category with the odometer and tread entries given; BRK as given.
QAny record(const QString &category, const QString &km, const QString &tread, const QAny &brk)
{
    QAny veh(QAny::Hash);
    veh["REGNO"] = QAny("LJ AB-123");
    veh["MAKE"] = QAny("VOLKSWAGEN");
    veh["MODEL"] = QAny("GOLF");
    // This reference points into veh, so the three writes below fill the nested hash in place.
    // They are done before BRK is added to veh.
    QAny &doc = veh["DOC"]["DOC"];
    doc["P_KATEGORIJA"] = QAny(category);
    doc["PNI_PREVKM"] = QAny(km);
    doc["VD_PROFIL"] = QAny(tread);
    veh["BRK"] = brk;
    return veh;
}

// Takes each label in the dialog as a line, in the order findChildren() returns them, so comparing
// the lists checks the order of the lines too. Trimming removes the spaces the dialog puts around
// the text. A label added to the dialog for another purpose would show up here as an extra line.
QStringList lineTexts(const DialogTestEndWar &dialog)
{
    QStringList texts;
    for (const QLabel *line : dialog.findChildren<QLabel *>())
        texts << line->text().trimmed();
    return texts;
}

} // namespace

class TestDialogTestEndWar : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setTerenOn(false); }
    void lines_data();
    void lines();
    void lineStyles();
    void leaving_data();
    void leaving();
};

void TestDialogTestEndWar::lines_data()
{
    QTest::addColumn<bool>("field");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("km");
    QTest::addColumn<QString>("tread");
    QTest::addColumn<bool>("lowPressure");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QStringList>("expected");
    // The three Slovene texts say that the kilometres driven are not entered, that the tyre tread
    // is not entered, and that the pressure reached in the brake system is below 30%. They must
    // match the dialog's wording letter for letter.
    const QString km = QStringLiteral("Prevoženi km niso vneseni!");
    const QString tread = QStringLiteral("Profil pnevmatik ni vnesen!");
    const QString press = QStringLiteral("Dosežen tlak v zavornem sistemu nižji od 30%!");
    // edition, category, odometer, tread, pressure, remarks ("KEY=text;..."), the lines
    QTest::newRow("network car, both empty") << false << "M1"
                                             << ""
                                             << "" << false << "" << QStringList { km, tread };
    QTest::newRow("network car, tread entered") << false << "M1"
                                                << ""
                                                << "6" << false << "" << QStringList { km };
    QTest::newRow("network car, km entered") << false << "M1"
                                             << "5000"
                                             << "" << false << "" << QStringList { tread };
    // A trailer gets no line for missing kilometres, but the network edition still asks for its
    // tread.
    QTest::newRow("network trailer, tread empty") << false << "O2"
                                                  << ""
                                                  << "" << false << "" << QStringList { tread };
    // The same empty car in the field edition gets the kilometre line alone: the tread is asked
    // for only with the field edition off.
    QTest::newRow("field car, both empty") << true << "M1"
                                           << ""
                                           << "" << false << "" << QStringList { km };
    QTest::newRow("trailer O2 without km") << true << "O2"
                                           << ""
                                           << "" << false << "" << QStringList {};
    QTest::newRow("tractor T1 without km") << true << "T1"
                                           << ""
                                           << "" << false << "" << QStringList {};
    QTest::newRow("R category without km") << true << "R1"
                                           << ""
                                           << "" << false << "" << QStringList {};
    QTest::newRow("nothing missing") << true << "M1"
                                     << "120000"
                                     << "" << false << "" << QStringList {};
    // The kilometres are entered, so the pressure line stands alone and can come only from the BRK
    // data.
    QTest::newRow("low pressure truck") << true << "N3"
                                        << "5000"
                                        << "" << true << "" << QStringList { press };
    // The words are found in any letter case and in the middle of a remark, and the line shows the
    // whole remark as entered.
    QTest::newRow("lower-case no measurement, REM3")
        << true << "M1"
        << "1"
        << "" << false << "REM3=brez zavor - ni meritev"
        << QStringList { "brez zavor - ni meritev" };
    // REM30 lies past the last remark looked at, while the REM29 used in a later row is still
    // shown.
    QTest::newRow("REM30 not looked at") << true << "M1"
                                         << "1"
                                         << "" << false << "REM30=Ni meritev" << QStringList {};
    QTest::newRow("other remark not shown") << true << "M1"
                                            << "1"
                                            << "" << false << "REM1=Dobro" << QStringList {};
    // The remarks are given as 12, 2, 29 and expected as 2, 12, 29. Sorting the keys as text would
    // put REM12 before REM2, so this row fails if the order is not by number.
    QTest::newRow("remarks by their numbers")
        << true << "M1"
        << "1"
        << "" << false << "REM12=Ni meritev hrupa;REM2=Ni meritev luči;REM29=ni meritev"
        << QStringList { "Ni meritev luči", "Ni meritev hrupa", "ni meritev" };
    // Fixes the order of the groups: kilometres, tread, pressure, then remarks.
    QTest::newRow("all, in order") << false << "N3"
                                   << ""
                                   << "" << true << "REM2=NI MERITEV hrupa"
                                   << QStringList { km, tread, press, "NI MERITEV hrupa" };
}

void TestDialogTestEndWar::lines()
{
    QFETCH(bool, field);
    QFETCH(QString, category);
    QFETCH(QString, km);
    QFETCH(QString, tread);
    QFETCH(bool, lowPressure);
    QFETCH(QString, remarks);
    QFETCH(QStringList, expected);
    setTerenOn(field);
    QAny veh = record(category, km, tread,
                      lowPressure ? BrkFixtures::truckLowPressure() : BrkFixtures::car());
    // Splits "REM12=a;REM2=b" into keys and texts, so a remark in the table must not contain a
    // semicolon or an equals sign. Skipping empty parts means that a row without remarks adds no
    // REMARK entry at all, which tests the dialog on a record lacking it.
    for (const QString &remark : remarks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList keyValue = remark.split(QLatin1Char('='));
        veh["REMARK"]["REMARK"][keyValue.at(0)] = QAny(keyValue.at(1));
    }
    DialogTestEndWar dialog(nullptr, veh);
    QCOMPARE(lineTexts(dialog), expected);
    // The flag must be set exactly when at least one line is shown.
    QCOMPARE(dialog.warnings, !expected.isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("LJ AB-123 - VOLKSWAGEN GOLF"));
}

void TestDialogTestEndWar::lineStyles()
{
    // With the field edition off, this record yields all four kinds of line: kilometres, tread,
    // pressure and, through REM1, a remark. The indexes below rely on that order.
    QAny veh = record("N3", "", "", BrkFixtures::truckLowPressure());
    veh["REMARK"]["REMARK"]["REM1"] = QAny("Ni meritev");
    DialogTestEndWar dialog(nullptr, veh);
    const QList<QLabel *> lines = dialog.findChildren<QLabel *>();
    QCOMPARE(lines.size(), 4);
    // Yellow marks a missing entry, red the low pressure, and white on blue a remark.
    QCOMPARE(lines.at(0)->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 0);"));
    QCOMPARE(lines.at(2)->styleSheet(), QStringLiteral("background-color: rgb(255, 0, 0);"));
    QCOMPARE(lines.at(3)->styleSheet(),
             QStringLiteral("color: rgb(255, 255, 255);background-color: rgb(0, 0, 255);"));
    // Compared untrimmed, so the four spaces on each side are part of the check.
    QCOMPARE(lines.at(0)->text(), QStringLiteral("    Prevoženi km niso vneseni!    "));
    dialog.resize(400, 300);
    // grab() draws the dialog without showing it. A picture from an earlier run is overwritten,
    // and the test fails if the temporary directory cannot be written.
    QVERIFY(dialog.grab().save(QDir::temp().filePath(QStringLiteral("dialogtestendwar.png"))));
}

void TestDialogTestEndWar::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("warningsAfter");
    // Confirming clears the flag, by the button or by Enter, while cancelling, Esc and closing the
    // window leave it set.
    QTest::newRow("Potrdi") << "ok" << false;
    QTest::newRow("keypad Enter") << "enter" << false;
    QTest::newRow("Prekliči") << "cancel" << true;
    QTest::newRow("Esc") << "esc" << true;
    QTest::newRow("window closed") << "close" << true;
}

void TestDialogTestEndWar::leaving()
{
    QFETCH(QString, how);
    // Empty kilometres on an M1 car ensure at least one warning, so the flag starts as true and
    // its clearing can be seen.
    DialogTestEndWar dialog(nullptr, record("M1", "", "", QAny(QAny::Hash)));
    QVERIFY(dialog.warnings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    if (how == QLatin1String("ok"))
        QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog.findChild<QToolButton *>("toolButton_2"), Qt::LeftButton);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    // Waits for the dialog to hide before the flag is read, as closing may need the event loop to
    // run.
    QTRY_VERIFY(!dialog.isVisible());
    // QTEST compares the flag with the column of that name in the current row, so no QFETCH is
    // needed for it.
    QTEST(dialog.warnings, "warningsAfter");
}

QTEST_MAIN(TestDialogTestEndWar)
#include "tst_dialogtestendwar.moc"
