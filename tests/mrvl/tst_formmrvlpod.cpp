/*
 * Drives the FormMrvlPod panel as a user would, through child widgets looked up by object name,
 * and checks what it returns, shows and remembers. QtTest calls init and cleanup around every test
 * function and every data row, so each panel is built on a station made just for it. The functions
 * ending in _data fill a table whose columns the function of the same name fetches by name. A
 * panel reads its lists and settings from the station, so the station must exist before the panel
 * does.
 */
#include "registerfixtures.h"
#include "teststation.h"

#include "db.h"
#include "globals.h"
#include "mrvl/formmrvlpod.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Looks through the whole widget tree below the form, not just its direct children. A wrong name
// or widget type gives null, and the callers use the result at once, so the names must match the
// object names in the form exactly.
template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

QAny json(const char *text)
{
    return QAny::fromJson(QString::fromUtf8(text));
}

// The TIP texts the plate-type table shows, sorted (rows of one category come in any order).
QStringList plateTypes(QWidget *panel)
{
    // Column 1 holds the TIP text. Because the result is sorted, lists compared with it must be
    // written in alphabetical order too.
    auto *table = child<QTableWidget>(panel, "tableWidget");
    QStringList types;
    for (int row = 0; row < table->rowCount(); ++row)
        types << table->item(row, 1)->text();
    types.sort();
    return types;
}

// Clicks the middle of a cell in the given row. An item view gets its mouse events in the
// viewport, and visualItemRect answers in viewport coordinates, so the click has to go there and
// not to the table itself. The panel must be shown with the table's tab in front.
void pickPlateType(QWidget *panel, int row)
{
    auto *table = child<QTableWidget>(panel, "tableWidget");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(row, 2)).center());
}

} // namespace

class TestFormMrvlPod : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fixedLists();
    void getPar_data();
    void getPar();
    void certificateKindCodes();
    void plateGroupStatements_data();
    void plateGroupStatements();
    void clearTakesTheSecondPlateType();
    void clearWithFewerThanTwoPlateTypes();
    void setParFillsPlateAndId_data();
    void setParFillsPlateAndId();
    void tabIndexKept();

private:
    // Held by the test object, while panels are locals of the test functions, so a panel is
    // destroyed before cleanup takes its station away.
    std::unique_ptr<TestStation> station;
};

void TestFormMrvlPod::init()
{
    // If the station isn't ready, the check below fails inside init and QtTest skips the test
    // body, so the cause is reported instead of a row of follow-up failures.
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestFormMrvlPod::cleanup()
{
    station.reset();
}

// Pins the lists that are built into the panel. The kinds are one blank entry, meaning none
// chosen, plus twelve abbreviations, which makes 13 with "BM" at index 12. The reason's number
// comes from its entry and not from its position: index 2 is "3 Izredni TP" and gives 3.
void TestFormMrvlPod::fixedLists()
{
    FormMrvlPod panel;
    auto *kinds = child<QComboBox>(&panel, "comboBoxVrstaPD");
    QCOMPARE(kinds->count(), 13);
    QCOMPARE(kinds->itemText(0), QString());
    QCOMPARE(kinds->itemText(12), QStringLiteral("BM"));
    QCOMPARE(child<QComboBox>(&panel, "comboBoxPOS")->count(), 8);
    auto *reasons = child<QComboBox>(&panel, "comboBoxRazlog");
    reasons->setCurrentIndex(2);
    QCOMPARE(panel.getRazlog(), QStringLiteral("3 Izredni TP"));
    QCOMPARE(panel.getRazlogId(), 3);
}

// Each row is one filling of the form with the banner text and the parameters expected from it. An
// empty message means that no banner appears, and a refused filling always pairs a message with an
// empty "par".
void TestFormMrvlPod::getPar_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("plateTypeRow"); // -1: none picked
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("vin");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<int>("certificateType");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("par"); // JSON; empty: Null

    QTest::newRow("no plate type") << 0 << -1 << "LJ1"
                                   << ""
                                   << "" << 0 << "" << 0 << "Ni tipa tablice!"
                                   << "";
    QTest::newRow("no plate") << 0 << 1 << ""
                              << ""
                              << "" << 0 << "" << 0 << "Ni registrske oznake!"
                              << "";
    // The plate goes out in upper case, "lj ab-1" as "LJ AB-1". The VIN and the kind are filled in
    // as well, but tab 0 is open, so both are sent empty.
    QTest::newRow("lower case") << 0 << 1 << "lj ab-1"
                                << "vin"
                                << "" << 1 << "" << 0 << ""
                                << R"({"reg":"LJ AB-1","tt":"1","vin":"","zap":"","pd":"",
                                       "pdt":"","oznaka":"","stevilka":""})";
    QTest::newRow("nothing") << 1 << -1 << ""
                             << ""
                             << "" << 0 << "" << 0 << "Ni iskalnega parametra!"
                             << "";
    // Kind 0 is the blank entry. A serial number can't be looked up without its kind, so the panel
    // refuses it.
    QTest::newRow("serial without kind")
        << 1 << -1 << ""
        << ""
        << "S12" << 0 << "" << 0 << "Ni vrste prometnega dovoljenja!"
        << "";
    // The reverse of the plate search: the plate type and "LJ1" entered on tab 0 are dropped
    // because tab 1 is open. With no kind chosen, "pdt" is "0" here, while a plate search sends it
    // empty.
    QTest::newRow("VIN only") << 1 << 1 << "LJ1"
                              << "VIN7"
                              << "" << 0 << "" << 0 << ""
                              << R"({"reg":"","tt":"","vin":"VIN7","zap":"","pd":"","pdt":"0",
                                     "oznaka":"","stevilka":""})";
    // Kind index 1 is "B" and becomes code "55". Certificate type index 3 becomes the letter "C",
    // sent apart from the number "C9".
    QTest::newRow("B") << 1 << -1 << ""
                       << ""
                       << "S12" << 1 << "C9" << 3 << ""
                       << R"({"reg":"","tt":"","vin":"","zap":"","pd":"S12","pdt":"55",
                              "oznaka":"C","stevilka":"C9"})";
    // The VIN alone would be enough to search by, yet a certificate number with no type still
    // stops the request.
    QTest::newRow("certificate number without type")
        << 1 << -1 << ""
        << "V"
        << "" << 0 << "C9" << 0 << "Ni tipa potrdila o skladnosti!"
        << "";
}

void TestFormMrvlPod::getPar()
{
    QFETCH(int, tab);
    QFETCH(int, plateTypeRow);
    QFETCH(QString, reg);
    QFETCH(QString, vin);
    QFETCH(QString, serial);
    QFETCH(int, kind);
    QFETCH(QString, certificate);
    QFETCH(int, certificateType);
    QFETCH(QString, message);
    QFETCH(QString, par);
    BannerProbe banner;
    FormMrvlPod panel;
    panel.show();
    // The plate table and the plate field are filled while tab 0 is in front, and only then is the
    // row's own tab opened. That lets a row for tab 1 carry plate values that getPar has to leave
    // out.
    child<QTabWidget>(&panel, "tabWidget")->setCurrentIndex(0);
    if (plateTypeRow >= 0)
        pickPlateType(&panel, plateTypeRow);
    QTest::keyClicks(child<QLineEdit>(&panel, "lineEditReg"), reg);
    child<QTabWidget>(&panel, "tabWidget")->setCurrentIndex(tab);
    QTest::keyClicks(child<QLineEdit>(&panel, "lineEditVin"), vin);
    QTest::keyClicks(child<QLineEdit>(&panel, "lineEditSerPD"), serial);
    child<QComboBox>(&panel, "comboBoxVrstaPD")->setCurrentIndex(kind);
    QTest::keyClicks(child<QLineEdit>(&panel, "lineEditStevilkaPos"), certificate);
    child<QComboBox>(&panel, "comboBoxPOS")->setCurrentIndex(certificateType);

    // The banner is read after getPar, since it is getPar that reports a missing field.
    const QAny result = panel.getPar();
    QCOMPARE(banner.message(), message);
    // Both sides are compared as parsed values, so the line breaks and blanks in the expected JSON
    // don't matter.
    if (par.isEmpty())
        QCOMPARE(result.type(), QAny::Null);
    else
        QCOMPARE(result, QAny::fromJson(par));
}

// Each kind the user picks by its abbreviation goes to the register as its own code.
void TestFormMrvlPod::certificateKindCodes()
{
    // The two lists are matched by position: "B" goes with "55", "P" with "33" and "BM" with "57".
    // The codes don't rise with the order of the entries, so they can't be worked out from the
    // combo box index.
    const QStringList abbreviations { "B",  "BI", "P",  "S",  "PZ", "PI",
                                      "PM", "SM", "SI", "SZ", "SA", "BM" };
    const QStringList codes {
        "55", "56", "33", "53", "34", "35", "36", "50", "51", "52", "54", "57"
    };
    FormMrvlPod panel;
    child<QTabWidget>(&panel, "tabWidget")->setCurrentIndex(1);
    // With a serial number present, getPar has something to search by and accepts the request for
    // every kind in the loop.
    child<QLineEdit>(&panel, "lineEditSerPD")->setText(QStringLiteral("S12"));
    auto *kinds = child<QComboBox>(&panel, "comboBoxVrstaPD");
    QStringList sent;
    for (const QString &abbreviation : abbreviations) {
        kinds->setCurrentText(abbreviation);
        sent << panel.getPar().value(QStringLiteral("pdt")).toString();
    }
    QCOMPARE(sent, codes);
}

// Expected types for each vehicle group, with ordinary subtypes only or with all of them. For
// group M the full list adds "AP" to "A" and "K"; for every group together it adds "AP" and "DT"
// to the six ordinary ones. The last column tells which subtype button is checked afterwards.
void TestFormMrvlPod::plateGroupStatements_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("ordinaryOnly");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<bool>("allSubtypesAfter");
    QTest::newRow("M ordinary") << "radioButtonM" << true << QStringList { "A", "K" } << false;
    QTest::newRow("M all") << "radioButtonM" << false << QStringList { "A", "AP", "K" } << true;
    QTest::newRow("N ordinary") << "radioButtonN" << true << QStringList { "A" } << false;
    QTest::newRow("N all") << "radioButtonN" << false << QStringList { "A", "AP" } << true;
    QTest::newRow("T") << "radioButtonT" << true << QStringList { "TR" } << false;
    QTest::newRow("O") << "radioButtonO" << true << QStringList { "PR" } << false;
    QTest::newRow("L") << "radioButtonL" << true << QStringList { "K", "MK" } << false;
    // The exception among the groups: ordinary subtypes are asked for, but choosing this group
    // switches the panel to all subtypes.
    QTest::newRow("others force all")
        << "radioButtonOTH" << true << QStringList { "DT", "PT" } << true;
    QTest::newRow("every group ordinary")
        << "radioButtonALL" << true << QStringList { "A", "K", "MK", "PR", "PT", "TR" } << false;
    QTest::newRow("every group all")
        << "radioButtonALL" << false << QStringList { "A", "AP", "DT", "K", "MK", "PR", "PT", "TR" }
        << true;
}

void TestFormMrvlPod::plateGroupStatements()
{
    QFETCH(QString, group);
    QFETCH(bool, ordinaryOnly);
    QFETCH(QStringList, types);
    QFETCH(bool, allSubtypesAfter);
    FormMrvlPod panel;
    // The subtype button is set before the group, so that a group which changes the subtype choice
    // has the last word, and the final check can see it.
    child<QRadioButton>(&panel, ordinaryOnly ? "radioButtonPodNav" : "radioButtonPodVse")
        ->setChecked(true);
    child<QRadioButton>(&panel, qPrintable(group))->setChecked(true);
    QCOMPARE(plateTypes(&panel), types);
    QCOMPARE(child<QRadioButton>(&panel, "radioButtonPodVse")->isChecked(), allSubtypesAfter);
}

// After clearing, the panel is ready for the next plate search: group M, the second plate type of
// the table chosen, text fields empty, the first reason set and the cursor in the plate field.
void TestFormMrvlPod::clearTakesTheSecondPlateType()
{
    FormMrvlPod panel;
    panel.show();
    // focusWidget gives null while the application has no active window, so the focus check at the
    // end needs the panel active first.
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    // Group, VIN and reason are all moved away from the values clearPar leaves behind; otherwise
    // the checks would pass even if it did nothing.
    child<QRadioButton>(&panel, "radioButtonL")->setChecked(true);
    child<QLineEdit>(&panel, "lineEditVin")->setText("VIN");
    child<QComboBox>(&panel, "comboBoxRazlog")->setCurrentIndex(4);
    panel.clearPar();
    QVERIFY(child<QRadioButton>(&panel, "radioButtonM")->isChecked());
    QCOMPARE(child<QLineEdit>(&panel, "lineEditTipTab")->text(), QStringLiteral("A"));
    QCOMPARE(child<QLineEdit>(&panel, "lineEditVin")->text(), QString());
    QCOMPARE(panel.getRazlogId(), 1);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&panel, "lineEditReg"));
}

void TestFormMrvlPod::clearWithFewerThanTwoPlateTypes()
{
    // Leaves "K" as the only ordinary type in group M, so clearPar finds no second row to take. It
    // must then leave the plate type empty. The row is deleted before the panel is built, so the
    // panel never sees it.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxG.A01VRSTEREGTAB where ID=2")));
    FormMrvlPod panel;
    panel.clearPar();
    QCOMPARE(plateTypes(&panel), QStringList { "K" });
    QCOMPARE(child<QLineEdit>(&panel, "lineEditTipTab")->text(), QString());
}

// Three cases for the plate: one in the record replaces the field in upper case, a missing one
// keeps what the user typed, and with neither the field gets "NI R.T.". A missing vehicle id reads
// as empty.
void TestFormMrvlPod::setParFillsPlateAndId_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pod");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("id");
    QTest::newRow("both") << ""
                          << R"({"RegistrskaOznacba":"lj1","MRVLVoziloId":"1001"})"
                          << "LJ1"
                          << "1001";
    QTest::newRow("no plate, typed kept") << "KP9"
                                          << R"({"MRVLVoziloId":"7"})"
                                          << "KP9"
                                          << "7";
    QTest::newRow("no plate at all") << ""
                                     << R"({})"
                                     << "NI R.T."
                                     << "";
}

void TestFormMrvlPod::setParFillsPlateAndId()
{
    QFETCH(QString, typed);
    QFETCH(QString, pod);
    QFETCH(QString, plate);
    QFETCH(QString, id);
    FormMrvlPod panel;
    // Typed before setPar runs, because setPar looks at the field when the record has no plate.
    child<QLineEdit>(&panel, "lineEditReg")->setText(typed);
    // Builds the nesting that setPar expects, with the record under DOC and then XMLPOD.
    QAny veh = json(R"({"DOC": {}})");
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")] = QAny::fromJson(pod);
    panel.setPar(veh);
    QCOMPARE(child<QLineEdit>(&panel, "lineEditReg")->text(), plate);
    QCOMPARE(panel.getMrvlId(), id);
}

// The open tab outlives the panel. The inner block destroys the first panel before the second is
// built, so the index can reach the second only through what was stored, not through a living
// widget.
void TestFormMrvlPod::tabIndexKept()
{
    {
        // A fresh station opens on the plate tab "po Reg.Oznaki".
        FormMrvlPod first;
        QCOMPARE(child<QTabWidget>(&first, "tabWidget")->currentIndex(), 0);
        child<QTabWidget>(&first, "tabWidget")->setCurrentIndex(1);
    }
    FormMrvlPod second;
    QCOMPARE(child<QTabWidget>(&second, "tabWidget")->currentIndex(), 1);
}

// Supplies main with a QApplication, which widgets need. The moc file is included after it because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFormMrvlPod)
#include "tst_formmrvlpod.moc"
