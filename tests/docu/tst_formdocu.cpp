/*
 * Takes the document page through showing, editing and saving one vehicle. Page keeps the station
 * and the form together: putOnLane writes row 1 of orxR.vintest, open makes the form, onShowVeh
 * hands it a record, and saved clicks Save and returns what updateVehicle carried. Writing the row
 * again between showing and saving stands for work done on the lane meanwhile. The cases then
 * check whether the form keeps those changes or, when the slot no longer holds the same
 * inspection, refuses to send.
 */
#include "db.h"
#include "dialoglogin.h"
#include "docu/daxfields.h"
#include "docu/formdocu.h"
#include "globals.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Both the object name of the edit and the key of its value in DOC, so one constant finds the
// widget and checks what was sent.
const char Phone[] = "DEMO_TELEFON";

// The document page over the station's demo fields, with one vehicle in lane slot 1.
struct Page
{
    Page() : station(TestStation::Field) { }
    // DOC is stored as text, so the JSON is converted on the way in. VER goes up with every call,
    // so even two calls with equal contents leave different rows.
    void putOnLane(const QString &regno, const QString &docJson, int status = 1)
    {
        QVERIFY(station.access()->exec(
            QStringLiteral(
                "update orxR.vintest set REGNO=?, STATUS=?, DOC=?, VER=VER+1 where ID=1"),
            { regno, status, qanyToIniText(QAny::fromJson(docJson)) }));
    }
    // Reads the slot anew on each call, so the record shows the latest putOnLane.
    // unpackVehicleRows works on the whole result, of which the single row is taken.
    QAny laneRecord()
    {
        return unpackVehicleRows(
                   station.access()->query(QStringLiteral("select * from orxR.vintest where ID=1")))
            .value(0)
            .clone();
    }
    void open()
    {
        // A second call builds the new form before the old one is destroyed. treeForAdministrator
        // calls it twice to get a form made under another login.
        page = std::make_unique<FormDocu>(nullptr);
        page->show();
    }
    QPushButton *save()
    {
        // The button is found by its label, so a changed or translated label gives nullptr, which
        // the callers do not check.
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Save"))
                return button;
        }
        return nullptr;
    }
    DaxLineEdit *phone() { return page->findChild<DaxLineEdit *>(QLatin1String(Phone)); }
    // The record Save sends, or Null when it sends none.
    QAny saved()
    {
        // The spy has to listen before the click, since the signal may be sent while click() is
        // still running.
        QSignalSpy spy(page.get(), &FormDocu::updateVehicle);
        save()->click();
        // Exactly one signal for slot 1 counts as a save. Two signals, or one for another slot,
        // give Null just as no signal does.
        if (spy.size() != 1 || spy.at(0).at(1).toInt() != 1)
            return QAny();
        return spy.at(0).at(0).value<QAny>();
    }

    // Members are destroyed in reverse order, so the form goes while the station it works on is
    // still there. Swapping these two would turn that round.
    TestStation station;
    std::unique_ptr<FormDocu> page;
};

// The starting document. The tests edit just the telephone; P_OWNER and TSTCFG are there to show
// whether the parts left alone survive a save.
const char LaneDoc[] = R"({"DOC": {"DEMO_TELEFON": "01 111", "P_OWNER": "Ana"},
                          "TSTCFG": {"NOBRK": "false"}})";

} // namespace

class TestFormDocu : public QObject
{
    Q_OBJECT

private slots:
    void saveSendsTheFields();
    void laterLaneChangesSurvive();
    void otherVehicleInSlotRefused_data();
    void otherVehicleInSlotRefused();
    void unreadSlotIsNoSave();
    void notInInspection_data();
    void notInInspection();
    void treeForAdministrator();
};

void TestFormDocu::saveSendsTheFields()
{
    Page page;
    page.putOnLane("LJ 12-345", LaneDoc);
    page.open();
    // Save is off while no vehicle is shown, comes on with a change, and goes off again once the
    // change has been sent.
    QVERIFY(!page.save()->isEnabled());
    page.page->onShowVeh(page.laneRecord());
    QCOMPARE(page.phone()->text(), QStringLiteral("01 111"));
    QVERIFY(page.page->findChild<QScrollArea *>()->isEnabled());
    page.phone()->setText(QStringLiteral("041 222 333"));
    QVERIFY(page.save()->isEnabled());
    const QAny sent = page.saved();
    const QAny doc = sent.value("DOC").value("DOC");
    QCOMPARE(doc.value(Phone).toString(), QStringLiteral("041 222 333"));
    // LaneDoc has neither key. The form sends its untouched fields as well, the second of them as
    // "0" and not as an absent value.
    for (const char *key : { "DEMO_TAHOGRAF", "DEMO_PLOMBA" })
        QVERIFY(doc.contains(key));
    QCOMPARE(doc.value("DEMO_PLOMBA").toString(), QStringLiteral("0"));
    QCOMPARE(doc.value("P_OWNER").toString(), QStringLiteral("Ana"));
    QCOMPARE(sent.value("REGNO").toString(), QStringLiteral("LJ 12-345"));
    QVERIFY(!page.save()->isEnabled());
    page.page->grab().save(QStringLiteral("/tmp/tst_formdocu.png"));
}

// A save must write the edit over the row as it is now, not over the copy the form was filled
// from. NOBRK changes from false to true while the form is hidden, and DOCG arrives without the
// form being told at all. The record sent has to hold both next to the new telephone.
void TestFormDocu::laterLaneChangesSurvive()
{
    Page page;
    page.putOnLane("LJ 12-345", LaneDoc);
    page.open();
    page.page->onShowVeh(page.laneRecord());
    page.page->hide();
    // Shown while the page is hidden: the page fills from it once it is shown again.
    page.putOnLane("LJ 12-345", R"({"DOC": {"DEMO_TELEFON": "02 222", "P_OWNER": "Ana"},
                                    "TSTCFG": {"NOBRK": "true"}})");
    page.page->onShowVeh(page.laneRecord());
    page.page->show();
    QCOMPARE(page.phone()->text(), QStringLiteral("02 222"));
    // Changed on the lane after the last refresh.
    page.putOnLane("LJ 12-345", R"({"DOC": {"DEMO_TELEFON": "02 222", "P_OWNER": "Ana"},
        "TSTCFG": {"NOBRK": "true"}, "DOCG": {"INSP1": "Novak"}})");
    page.phone()->setText(QStringLiteral("03 333"));
    const QAny sent = page.saved();
    QCOMPARE(sent.value("DOC").value("DOC").value(Phone).toString(), QStringLiteral("03 333"));
    QCOMPARE(sent.value("DOC").value("TSTCFG").value("NOBRK").toString(), QStringLiteral("true"));
    QCOMPARE(sent.value("DOC").value("DOCG").value("INSP1").toString(), QStringLiteral("Novak"));
}

void TestFormDocu::otherVehicleInSlotRefused_data()
{
    QTest::addColumn<QString>("regno");
    QTest::addColumn<QString>("tdate");
    QTest::newRow("another plate") << "MB 99-999"
                                   << "";
    // The same vehicle back on the lane later is another inspection.
    QTest::newRow("same plate, later start") << "LJ 12-345"
                                             << "11:42:00";
}

// The form still shows the first vehicle when the slot is rewritten, as no onShowVeh follows. An
// inspection is recognised by its plate together with TDATE: changing either one makes the save
// stop with the banner and send nothing.
void TestFormDocu::otherVehicleInSlotRefused()
{
    QFETCH(QString, regno);
    QFETCH(QString, tdate);
    Page page;
    BannerProbe banner;
    page.putOnLane("LJ 12-345", LaneDoc);
    page.open();
    page.page->onShowVeh(page.laneRecord());
    page.putOnLane(regno, LaneDoc);
    // The row named "another plate" leaves TDATE alone, so each of the two parts is tested by
    // itself.
    if (!tdate.isEmpty())
        QVERIFY(page.station.access()->exec(
            QStringLiteral("update orxR.vintest set TDATE=? where ID=1"), { tdate }));
    page.phone()->setText(QStringLiteral("041 222 333"));
    QVERIFY(page.saved().type() == QAny::Null);
    QCOMPARE(banner.message(), vehicleNotThereText());
}

// A slot that could not be read is said as a failed save, not as another vehicle there.
void TestFormDocu::unreadSlotIsNoSave()
{
    Page page;
    BannerProbe banner;
    page.putOnLane("LJ 12-345", LaneDoc);
    page.open();
    page.page->onShowVeh(page.laneRecord());
    // With the table renamed the read itself fails, which differs from a read that finds another
    // vehicle and must give another message.
    QVERIFY(page.station.access()->exec(QStringLiteral("alter table orxR.vintest rename to unread")));
    page.phone()->setText(QStringLiteral("041 222 333"));
    QVERIFY(page.saved().type() == QAny::Null);
    QCOMPARE(banner.message(), QStringLiteral("Zapis vozila LJ 12-345 ni uspel!"));
}

void TestFormDocu::notInInspection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withDoc");
    QTest::newRow("closed") << 2 << true;
    QTest::newRow("without DOC") << 1 << false;
}

void TestFormDocu::notInInspection()
{
    QFETCH(int, status);
    QFETCH(bool, withDoc);
    Page page;
    page.open();
    // Built by hand and not read from the lane, so that STATUS and a missing DOC can be set
    // freely.
    QAny veh = QAny::fromJson(R"({"ID": 1, "REGNO": "LJ 1"})");
    veh["STATUS"] = QAny(qint64(status));
    if (withDoc)
        veh["DOC"] = QAny::fromJson(LaneDoc);
    page.page->onShowVeh(veh);
    // In both cases the fields are locked, but a closed inspection still shows its values, while a
    // record without DOC leaves the telephone blank.
    QVERIFY(!page.page->findChild<QScrollArea *>()->isEnabled());
    QCOMPARE(page.phone()->text(), withDoc ? QStringLiteral("01 111") : QString());
}

void TestFormDocu::treeForAdministrator()
{
    Page page;
    loginDialog()->setInspector(QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Ana"})"));
    page.open();
    // isHidden asks whether the widget itself was hidden. isVisible would also be false because of
    // a hidden parent.
    QVERIFY(page.page->findChild<QTreeWidget *>()->isHidden());
    loginDialog()->setAdministrator();
    page.putOnLane("LJ 12-345", LaneDoc);
    // Opened again because the first form was made while an inspector was logged in.
    page.open();
    auto *tree = page.page->findChild<QTreeWidget *>();
    QVERIFY(!tree->isHidden());
    page.page->onShowVeh(page.laneRecord());
    page.phone()->setText(QStringLiteral("1"));
    QVERIFY(page.saved().type() == QAny::Hash);
    // Looked at after a save has gone out; the tree then has one top entry.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("NEWDOCINI"));
}

QTEST_MAIN(TestFormDocu)
#include "tst_formdocu.moc"
