#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "prgconfig/dialoggaragedata.h"
#include "teststation.h"
#include "util.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

QLineEdit *edit(QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QAny storedGarage()
{
    QAny record = iniTextToQAny(getLocalConfig(QStringLiteral("GARAGE")));
    return record[QStringLiteral("GARAGE")];
}

} // namespace

class TestDialogGarageData : public QObject
{
    Q_OBJECT

private slots:
    void takesStationFromList_data() { addEditionRows(); }
    void takesStationFromList();
    void failedListReadKeepsStored();
    void fieldLengths();
};

void TestDialogGarageData::takesStationFromList()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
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
    QVERIFY(station.setServerFault("cutReplyAfter", 1));
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditGarage")->text(), QStringLiteral("Stored"));
    QCOMPARE(edit(dialog, "lineEditCity")->text(), QStringLiteral("Maribor"));
    QCOMPARE(edit(dialog, "lineEditAdr")->text(), QStringLiteral("Glavna 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sysMsgStrip()->currentMessage(),
                              QStringLiteral("Seznama postaj ni mogoče prebrati."), 10000);
}

void TestDialogGarageData::fieldLengths()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("STATION/CODE"), 1234567);
    DialogGarageData dialog(nullptr);
    QCOMPARE(edit(dialog, "lineEditCode")->text(), QStringLiteral("12345"));
    QTest::keyClicks(edit(dialog, "lineEditPhone"), QString(30, QLatin1Char('1')));
    QCOMPARE(edit(dialog, "lineEditPhone")->text().size(), 20);
    QCOMPARE(edit(dialog, "lineEditEmail")->maxLength(), 64);
    QCOMPARE(edit(dialog, "lineEditGarage")->text(), QString());
}

QTEST_MAIN(TestDialogGarageData)
#include "tst_dialoggaragedata.moc"
