/*
 * Checks the record view FormDocMrvl from outside: a record goes in through onShowVeh() or
 * onShowVehDodatno(), and the tables, the event tree, the conversions button and the banner are
 * read back by the object names of the widgets. Every test builds its own view on a station that
 * init() has just opened, and cleanup() takes the login back before the station closes. vehicle()
 * puts the register data under DOC and XMLPOD, where the view looks for them. The view has to be
 * shown first, since a hidden one ignores records.
 */
#include "registerfixtures.h"
#include "teststation.h"

#include "dialoglogin.h"
#include "globals.h"
#include "mrvl/formdocmrvl.h"
#include "util.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Searches all descendants of the form and gives null when none has both this object name and this
// type. The tests use the result unchecked, so a widget renamed in the form has to be renamed in
// the calls too.
template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

// A record whose register data are the JSON text.
QAny vehicle(const QString &regno, const QString &registerJson)
{
    // DOC is not inserted beforehand: the chained operator[] makes it on the way to XMLPOD. REGNO
    // stays outside the register data, at the top of the record, and the tree titles its entries
    // with it.
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("REGNO"), QAny(regno));
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")] = QAny::fromJson(registerJson);
    return veh;
}

// A cell without an item gives an empty text instead of being left out, so an index found in one
// column is the row number to use in another.
QStringList column(QTableWidget *table, int col)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, col) ? table->item(row, col)->text() : QString());
    return texts;
}

// Counts from today, so the limits hold on whatever day the tests run; negative days lie in the
// past, -4 being four days ago.
QString inDays(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() and cleanup() around each
// test and each data row. A slot ending in _data only fills the table for the function of the same
// name.
class TestFormDocMrvl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fullRecordShowsEveryRow();
    void hiddenViewIgnoresRecords();
    void nullRecordEmpties();
    void docWithoutRegisterDataShowsNoRows();
    void tablesKeepTheirOrder();
    void codesAndMassesAsAStationReads_data();
    void codesAndMassesAsAStationReads();
    void additionalDataShowsEveryElement();
    void inspectionDates_data();
    void inspectionDates();
    void conversionsButton_data();
    void conversionsButton();
    void treeKeepsTwentyForAdministrators();
    void treeIsNotForInspectors();
    void layoutKept();
    void sectionResizedTitle();

private:
    std::unique_ptr<TestStation> station;
};

void TestFormDocMrvl::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestFormDocMrvl::cleanup()
{
    // Some tests log in an administrator; with that login left in place treeIsNotForInspectors()
    // would see a filled tree.
    setCurrentUser(CurrentUser());
    station.reset();
}

// With every element given, each tab shows all of its rows.
void TestFormDocMrvl::fullRecordShowsEveryRow()
{
    QAny pod(QAny::Hash);
    // Each list ends at an entry whose name is the empty string. A name may stand in two lists:
    // Status has a row in both the pod and the dod table, so the 99 rows expected below come from
    // fewer elements.
    for (const MrvlField *fields : { mrvlFieldsPod, mrvlFieldsData, mrvlFieldsDod })
        for (const MrvlField *field = fields; *field->name; ++field)
            pod.insert(QLatin1String(field->name), QAny(QStringLiteral("x")));
    FormDocMrvl view;
    view.show();
    QAny veh = vehicle("LJ1", "{}");
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")] = pod;
    view.onShowVeh(veh);
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetPod")->rowCount(), 54);
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetData")->rowCount(), 14);
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetDod")->rowCount(), 31);
}

// The record would show everywhere if the view took it: in a table, in the administrator's tree,
// and on the banner, which speaks from 11 days ahead, not only at 40. Showing the view afterwards
// does not bring the record back.
void TestFormDocMrvl::hiddenViewIgnoresRecords()
{
    loginDialog()->setAdministrator();
    BannerProbe banner;
    FormDocMrvl view;
    view.onShowVeh(vehicle("LJ1",
                           QStringLiteral(R"({"Znamka":"ŠKODA","VTPVeljaDoTZ":"%1",
                                                   "VTPZapisnikStevilka":"1"})")
                               .arg(inDays(40))));
    view.show();
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetPod")->rowCount(), 0);
    QCOMPARE(child<QTreeWidget>(&view, "treeWidget")->topLevelItemCount(), 0);
    QCOMPARE(banner.message(), QString());
}

// The first record fills the inspection widget and the button, as the two visibility checks prove,
// so there is something to empty. A null record clears the tables down to their columns.
void TestFormDocMrvl::nullRecordEmpties()
{
    loginDialog()->setAdministrator();
    FormDocMrvl view;
    view.show();
    view.onShowVeh(vehicle("LJ1", R"({"Znamka":"ŠKODA","NajvisjaHitrost":"180","Dolzina":"4",
                                     "VTPZapisnikStevilka":"1","Predelava1":"kljuka"})"));
    QVERIFY(child<QWidget>(&view, "widgetTP")->isVisible());
    QVERIFY(child<QToolButton>(&view, "toolButtonPredelava")->isVisible());
    view.onShowVeh(QAny());
    for (const char *name : { "tableWidgetPod", "tableWidgetData", "tableWidgetDod" }) {
        QCOMPARE(child<QTableWidget>(&view, name)->rowCount(), 0);
        QCOMPARE(child<QTableWidget>(&view, name)->columnCount(), 0);
    }
    QVERIFY(!child<QWidget>(&view, "widgetTP")->isVisible());
    QVERIFY(!child<QToolButton>(&view, "toolButtonPredelava")->isVisible());
    auto *tree = child<QTreeWidget>(&view, "treeWidget");
    // The tree takes the null record as an event as well. The newest stands on top, here with an
    // empty title for want of a plate, above the one of LJ1.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QString());
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("LJ1"));
}

// The second record has a DOC with other contents but no XMLPOD. The rows of LJ1, shown to be
// there by the check in between, must not stay.
void TestFormDocMrvl::docWithoutRegisterDataShowsNoRows()
{
    FormDocMrvl view;
    view.show();
    view.onShowVeh(vehicle("LJ1", R"({"Znamka":"ŠKODA","NajvisjaHitrost":"180","CO":"1"})"));
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetData")->rowCount(), 1);
    view.onShowVeh(QAny::fromJson(R"({"REGNO":"KP2","DOC":{"DOC":{"P_KATEGORIJA":"M1"}}})"));
    for (const char *name : { "tableWidgetPod", "tableWidgetData", "tableWidgetDod" })
        QCOMPARE(child<QTableWidget>(&view, name)->rowCount(), 0);
}

// The elements are given in a mixed order, yet the rows come in a fixed one. VIN is empty and gets
// no row; Status and the vehicle id get one in both tables, the id under a different label in
// each; CO2WLTP goes to the dod table alone.
void TestFormDocMrvl::tablesKeepTheirOrder()
{
    FormDocMrvl view;
    view.show();
    view.onShowVeh(vehicle("LJ1", R"({"NovVINTrak":"T","Status":"A","HomOznakaVlecNaprave":"e1",
                                     "VIN":"","Znamka":"ŠKODA","MRVLVoziloId":"1001",
                                     "KategorijaId":"M1","CO2WLTP":"120"})"));
    auto *pod = child<QTableWidget>(&view, "tableWidgetPod");
    QCOMPARE(column(pod, 0),
             QStringList({ "MRVL Vozilo Id", "Znamka", "Kategorija Id", "Status",
                           "Hom. Oznaka Vlečne Naprave", "Nov VIN Trak" }));
    QCOMPARE(column(pod, 2).at(2), QStringLiteral("J "));
    QCOMPARE(pod->horizontalHeaderItem(2)->text(), QStringLiteral("Opis"));
    QVERIFY(pod->item(0, 0)->font().bold());
    auto *dod = child<QTableWidget>(&view, "tableWidgetDod");
    QCOMPARE(column(dod, 0),
             QStringList({ "MRVLVoziloID", "Status", "CO2 (g/km) po postopku WLTP." }));
    QCOMPARE(column(dod, 1), QStringList({ "1001", "A", "120" }));
}

// An id found in its code list is shown as code, word and id, as 3 becomes D - Dizel (3). An id
// the list lacks, or a letter in its place, is shown as it came. A mass gets its unit only when it
// reads as a number: 1320.5 does, the slash does not.
void TestFormDocMrvl::codesAndMassesAsAStationReads_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fuel") << "VrstaGorivaId"
                          << "3"
                          << "Vrsta Goriva Id"
                          << "D - Dizel (3)";
    QTest::newRow("category") << "KategorijaId"
                              << "11"
                              << "Kategorija Id"
                              << "M1 - Osebni avtomobil (11)";
    QTest::newRow("body") << "NadgradnjaId"
                          << "2"
                          << "Nadgradnja Id"
                          << "AB - Kombilimuzina (2)";
    QTest::newRow("fuel not in the list") << "VrstaGorivaId"
                                          << "99"
                                          << "Vrsta Goriva Id"
                                          << "99";
    QTest::newRow("fuel as a letter") << "VrstaGorivaId"
                                      << "D"
                                      << "Vrsta Goriva Id"
                                      << "D";
    QTest::newRow("maximum mass") << "MaxMasa"
                                  << "1860"
                                  << "Max. Masa"
                                  << "1860 kg";
    QTest::newRow("vehicle mass") << "MasaVozila"
                                  << "1320.5"
                                  << "MasaVozila"
                                  << "1320.5 kg";
    QTest::newRow("mass not a number") << "MaxMasa"
                                       << "/"
                                       << "Max. Masa"
                                       << "/";
}

// A code-list id reads as the word it stands for, a mass with its unit; the record keeps both as
// the register gave them.
void TestFormDocMrvl::codesAndMassesAsAStationReads()
{
    QFETCH(QString, element);
    QFETCH(QString, stored);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    FormDocMrvl view;
    view.show();
    QAny pod(QAny::Hash);
    pod.insert(QStringLiteral("Znamka"), QAny(QStringLiteral("ŠKODA")));
    pod.insert(element, QAny(stored));
    QAny veh = vehicle("LJ1", "{}");
    veh[QStringLiteral("DOC")][QStringLiteral("XMLPOD")] = pod;
    view.onShowVeh(veh);
    auto *table = child<QTableWidget>(&view, "tableWidgetPod");
    const int row = column(table, 0).indexOf(label);
    QVERIFY2(row >= 0, qPrintable(label));
    QCOMPARE(table->item(row, 1)->text(), shown);
    QCOMPARE(veh.value("DOC").value("XMLPOD").value(element).toString(), stored);
}

// Additional data follow another rule than the record: the dod table gets all 31 rows, with or
// without a value, so the empty Status still has its row and description. The other parts keep
// what onShowVeh() put there.
void TestFormDocMrvl::additionalDataShowsEveryElement()
{
    FormDocMrvl view;
    view.show();
    view.onShowVeh(vehicle("LJ1", R"({"Znamka":"ŠKODA","VTPZapisnikStevilka":"1"})"));
    view.onShowVehDodatno(vehicle("LJ1", R"({"Dolzina":"4500","Status":"","Opomba":"op"})"));
    auto *dod = child<QTableWidget>(&view, "tableWidgetDod");
    QCOMPARE(dod->rowCount(), 31);
    const QStringList labels = column(dod, 0);
    QVERIFY(!labels.contains(QStringLiteral("CO2WLTP")));
    QCOMPARE(labels.last(), QStringLiteral("Opomba"));
    QCOMPARE(column(dod, 1).at(labels.indexOf("Dolzina")), QStringLiteral("4500"));
    QCOMPARE(column(dod, 2).at(labels.indexOf("Status")),
             QStringLiteral("To je status potrdila o skladnosti. Domena: izdano, storno."));
    QCOMPARE(child<QTableWidget>(&view, "tableWidgetPod")->rowCount(), 1);
    QVERIFY(child<QWidget>(&view, "widgetTP")->isVisible());
}

// Without a last report number the banner speaks only when the validity is more than 10 days away,
// either way: 11 and -11 give a message, 10 and -10 none. With a number it counts the days since
// the first inspection and speaks at 4, not at 3.
void TestFormDocMrvl::inspectionDates_data()
{
    QTest::addColumn<QString>("lastNumber");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::newRow("valid 11 days ahead") << "" << 11 << "Do pregleda še 11 dni!" << 6;
    QTest::newRow("valid 10 days ahead") << "" << 10 << "" << 6;
    QTest::newRow("valid 10 days past") << "" << -10 << "" << 6;
    QTest::newRow("valid 11 days past") << "" << -11 << "Pregled potekel za 11 dni!" << 6;
    QTest::newRow("last 4 days past") << "77" << -4 << "Od prvega pregleda minilo 4 dni!" << 13;
    QTest::newRow("last 3 days past") << "77" << -3 << "" << 13;
}

void TestFormDocMrvl::inspectionDates()
{
    QFETCH(QString, lastNumber);
    QFETCH(int, days);
    QFETCH(QString, message);
    QFETCH(int, rows);
    BannerProbe banner;
    FormDocMrvl view;
    view.show();
    // %1 stands twice and both get the same date, so lastNumber alone decides which rule applies.
    // One inspection takes six rows; the last one adds seven more, with its coloured cell in row
    // 7.
    view.onShowVeh(vehicle("LJ1",
                           QStringLiteral(R"({"VTPZapisnikStevilka":"12","VTPVeljaDoTZ":"%1",
                                                   "VTPRazlogPregledaId":"1",
                                                   "ZTPZapisnikStevilka":"%2","ZTPVeljaDoTZ":"%1"})")
                               .arg(inDays(days), lastNumber)));
    QCOMPARE(banner.message(), message);
    auto *table = child<QTableWidget>(&view, "tableWidgetTP");
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Redni"));
    QCOMPARE(table->item(0, 0)->background().color(), QColor(Qt::green));
    if (rows == 13)
        QCOMPARE(table->item(7, 0)->background().color(), QColor(Qt::green));
}

// A single entry gives its own text, several give short forms joined by slashes, in the order
// conversion, remark, tyres. An element that is there but empty counts as not given, hence the
// empty text in the first row.
void TestFormDocMrvl::conversionsButton_data()
{
    QTest::addColumn<QString>("pod");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << R"({"Opomba":"","DovPnevmatikeInPlatisca":""})"
                          << "";
    QTest::newRow("conversion") << R"({"Predelava1":"kljuka","Opomba":""})"
                                << "Predelava";
    QTest::newRow("remark") << R"({"Opomba":"op"})"
                            << "Opomba";
    QTest::newRow("conversion and remark") << R"({"Predelava1":"k","Opomba":"op"})"
                                           << "Pred./Op.";
    QTest::newRow("tyres") << R"({"DovPnevmatikeInPlatisca":"205/55"})"
                           << "Pne.Pla.";
    QTest::newRow("all three")
        << R"({"Predelava1":"k","Opomba":"op","DovPnevmatikeInPlatisca":"x"})"
        << "Pred./Op./Pne.Pla.";
}

void TestFormDocMrvl::conversionsButton()
{
    QFETCH(QString, pod);
    QFETCH(QString, text);
    FormDocMrvl view;
    view.show();
    auto *button = child<QToolButton>(&view, "toolButtonPredelava");
    QVERIFY(!button->isVisible());
    view.onShowVeh(vehicle("LJ1", pod));
    QCOMPARE(button->text(), text);
    QCOMPARE(button->isVisible(), !text.isEmpty());
}

// 21 records go into a list of 20: V21 ends up on top and V1, the oldest, drops off, which leaves
// V2 at index 19.
void TestFormDocMrvl::treeKeepsTwentyForAdministrators()
{
    loginDialog()->setAdministrator();
    FormDocMrvl view;
    view.show();
    for (int i = 1; i <= 21; ++i)
        view.onShowVeh(vehicle(QStringLiteral("V%1").arg(i), "{}"));
    auto *tree = child<QTreeWidget>(&view, "treeWidget");
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Potek dogodkov"));
    QCOMPARE(tree->topLevelItemCount(), 20);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("V21"));
    QCOMPARE(tree->topLevelItem(19)->text(0), QStringLiteral("V2"));
    // The next login is an inspector's: the tree goes, and its records with it.
    view.setRights(false);
    QVERIFY(!tree->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void TestFormDocMrvl::treeIsNotForInspectors()
{
    FormDocMrvl view;
    view.show();
    view.onShowVeh(vehicle("LJ1", "{}"));
    view.onShowVehDodatno(vehicle("LJ1", "{}"));
    auto *tree = child<QTreeWidget>(&view, "treeWidget");
    QVERIFY(!tree->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void TestFormDocMrvl::layoutKept()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    QVERIFY(!settings.childGroups().contains(QStringLiteral("FormDocMrvl")));
    QByteArray header;
    {
        // The inner block destroys the view before the settings are read again, and sync() then
        // brings what was written meanwhile into this QSettings object.
        FormDocMrvl view;
        view.show();
        view.onShowVeh(vehicle("LJ1", R"({"Znamka":"ŠKODA"})"));
        auto *pod = child<QTableWidget>(&view, "tableWidgetPod");
        pod->horizontalHeader()->resizeSection(1, 333);
        header = pod->horizontalHeader()->saveState();
    }
    settings.sync();
    settings.beginGroup(QStringLiteral("FormDocMrvl"));
    for (const char *key : { "splitterSizesV", "hdrpod", "hdrdata" })
        QVERIFY2(settings.contains(QLatin1String(key)), key);
    QCOMPARE(settings.value(QStringLiteral("hdrpod")).toByteArray(), header);
    // Neither shown nor given a record: the stored header has to be in place as soon as the view
    // is built.
    FormDocMrvl again;
    QCOMPARE(child<QTableWidget>(&again, "tableWidgetPod")->horizontalHeader()->saveState(),
             header);
}

void TestFormDocMrvl::sectionResizedTitle()
{
    FormDocMrvl view;
    view.onSectionResized(2, 50, 80);
    QCOMPARE(child<QLabel>(&view, "label")->text(), QStringLiteral("0 eto.. 2 50 80"));
    view.onSectionResized(1, 2, 3);
    QCOMPARE(child<QLabel>(&view, "label")->text(), QStringLiteral("1 eto.. 1 2 3"));
}

QTEST_MAIN(TestFormDocMrvl)
#include "tst_formdocmrvl.moc"
