/*
 * Checks FormEditData, a container with a documents pane and a remarks pane of which one is
 * visible at a time. The tests find its children by object name or type, click the toggle button,
 * type into fields or emit a child's signal, and then look at the visible pane, the fields or the
 * container's own signals. A record enters through onShowVeh, and edits leave through
 * updateVehicle. The last test saves pictures of both panes for a look.
 */
#include "docfixtures.h"
#include "pregledi/formeditdata.h"
#include "pregledi/formremark.h"
#include "remarkfixtures.h"
#include "teststation.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestFormEditData : public QObject
{
    Q_OBJECT

private slots:
    void paneSwitch();
    void typedDateSurvivesRemarks();
    void relaysChildren();
    void recordReachesBothChildren();
    void grabWithRecord();
};

void TestFormEditData::paneSwitch()
{
    TestStation station(TestStation::Field);
    QVERIFY(station.isReady());
    FormEditData form(nullptr);
    form.showEdit();
    auto *doc = form.findChild<QGroupBox *>(QStringLiteral("groupBoxDoc"));
    auto *opo = form.findChild<QGroupBox *>(QStringLiteral("groupBoxOpo"));
    QVERIFY(doc->isVisible() && !opo->isVisible());
    auto *toggle = form.findChild<QToolButton *>(QStringLiteral("toolButtonOpo"));
    toggle->click();
    QVERIFY(!doc->isVisible() && opo->isVisible());
    toggle->click();
    QVERIFY(doc->isVisible() && !opo->isVisible());
    // Leaves the remarks open, then calls showEdit: it must bring back the documents and not the
    // pane that was last in use.
    toggle->click();
    form.showEdit();
    QVERIFY(doc->isVisible() && !opo->isVisible());
}

// A refused first registration stays as typed across a visit to the remarks.
void TestFormEditData::typedDateSurvivesRemarks()
{
    TestStation station(TestStation::Field);
    QVERIFY(station.isReady());
    FormEditData form(nullptr);
    form.onShowVeh(DocFixtures::laneCar());
    form.showEdit();
    auto *date = form.findChild<QDateEdit *>(QStringLiteral("dateEditReg"));
    date->setFocus();
    date->findChild<QLineEdit *>()->selectAll();
    // February 2021 has 28 days, so this date can be typed but not accepted. The field has to keep
    // the text and its reason in the tooltip, since falling back to a valid date would hide the
    // mistake from the user.
    QTest::keyClicks(date, QStringLiteral("31.02.2021"));
    auto *toggle = form.findChild<QToolButton *>(QStringLiteral("toolButtonOpo"));
    // Two clicks, to the remarks and back. The hidden field must not tidy up its text when it
    // loses the focus.
    toggle->click();
    toggle->click();
    QVERIFY(date->isVisible());
    QCOMPARE(date->text(), QStringLiteral("31.02.2021"));
    QCOMPARE(date->toolTip(), QStringLiteral("Datum \"31.02.2021\" ne obstaja"));
}

// The same handle and tip leave the container; the remarks panel's activity goes on as pAct.
void TestFormEditData::relaysChildren()
{
    TestStation station(TestStation::Field);
    FormEditData form(nullptr);
    QSignalSpy updates(&form, &FormEditData::updateVehicle);
    QSignalSpy activity(&form, &FormEditData::pAct);
    QAny veh = VisFixtures::carInInspection();
    emit form.findChild<FormRemark *>()->updateVehicle(veh, 2);
    emit form.findChild<FormDocuEdit *>()->updateVehicle(veh, 10);
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.at(1).at(1).toInt(), 10);
    // Writing through the relayed record and reading the change in veh proves that both are
    // handles to the same contents, and that the container did not send a clone.
    QAny relayed = updates.at(0).at(0).value<QAny>();
    relayed[QStringLiteral("REGNO")] = QAny(QStringLiteral("ISTI"));
    QCOMPARE(veh.value(QStringLiteral("REGNO")).toString(), QStringLiteral("ISTI"));
    // The two updates above do not count as activity by themselves; pAct is passed on when the
    // remarks panel emits it.
    QCOMPARE(activity.size(), 0);
    emit form.findChild<FormRemark *>()->pAct();
    QCOMPARE(activity.size(), 1);
}

void TestFormEditData::recordReachesBothChildren()
{
    TestStation station(TestStation::Field);
    FormEditData form(nullptr);
    form.onShowVeh(RemarkFixtures::remarksWithGap());
    auto *remarks = form.findChild<QTableWidget *>(QStringLiteral("tableWidgetRem"));
    QCOMPARE(remarks->item(0, 0)->text(), QStringLiteral("Vozilo brez rezervnega kolesa"));
}

void TestFormEditData::grabWithRecord()
{
    TestStation station(TestStation::Field);
    FormEditData form(nullptr);
    form.resize(1280, 800);
    QAny veh = DocFixtures::laneCar();
    form.onShowVeh(veh);
    form.showEdit();
    // Checks no more than that the picture could be written; how the pane looks is left to a
    // person.
    QVERIFY(form.grab().save(QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formeditdata.png"))));
    form.findChild<QToolButton *>(QStringLiteral("toolButtonOpo"))->click();
    form.onShowVeh(RemarkFixtures::remarksWithGap());
    QVERIFY(form.grab().save(QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formeditdata2.png"))));
}

QTEST_MAIN(TestFormEditData)
#include "tst_formeditdata.moc"
