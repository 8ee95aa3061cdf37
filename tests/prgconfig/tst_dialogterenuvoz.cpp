#include "db.h"
#include "globals.h"
#include "prgconfig/dialogterenuvoz.h"
#include "prompt.h"
#include "teststation.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Finished field inspections numbered 7-from .. 7-to, made today.
void addFieldRows(int from, int to)
{
    QVERIFY(localDb()->exec(
        QStringLiteral("with recursive n(i) as (select ? union all select i+1 from n where i<?) "
                       "insert into orxR.testres (REGNO, REPNO, TDATE, STIME, ETIME, REMARK) "
                       "select 'LJ '||i, '7-'||i, ?, '08:00:00', '08:30:00', 'it''s '||i from n"),
        { from, to, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) }));
}

qint64 serverCount(const QString &condition = QString())
{
    return dbAccess()
        ->query(QStringLiteral("select count(*) as N from orxR.testres ") + condition)
        .value(0)
        .value(QStringLiteral("N"))
        .toLongLong();
}

qint64 fieldCount()
{
    return localDb()
        ->query(QStringLiteral("select count(*) as N from orxR.testres"))
        .value(0)
        .value(QStringLiteral("N"))
        .toLongLong();
}

// Banner lines of the event log reach the server in the network edition.
bool logged(const QString &text)
{
    return dbAccess()
               ->query(QStringLiteral("select count(*) as N from orxL.logs where LTEXT=?"), { text })
               .value(0)
               .value(QStringLiteral("N"))
               .toLongLong()
        > 0;
}

void clickImport(DialogTerenUvoz &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonImport")),
                      Qt::LeftButton);
}

} // namespace

class TestDialogTerenUvoz : public QObject
{
    Q_OBJECT

private slots:
    void importsEachReportOnce();
    void cutRepliesThenRerun();
    void listsTheNewestThousand();
    void unansweredReadImportsNothing();
    void deleteKeepsUnimported();
    void vehicleFilterNarrowsTheImport();
};

void TestDialogTerenUvoz::importsEachReportOnce()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 25);
    DialogTerenUvoz dialog(nullptr);
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 25);
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(25));
    QVERIFY(logged(QStringLiteral("25 od 25 vozil uvoženih!")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select REMARK from orxR.testres where REPNO='7-3'"))
                 .value(0).value(QStringLiteral("REMARK")).toString(),
             QStringLiteral("it's 3"));
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(25));
    QVERIFY(logged(QStringLiteral("0 od 25 vozil uvoženih!")));
    // The copies stay in the field database until they are deleted.
    QCOMPARE(fieldCount(), qint64(25));
}

void TestDialogTerenUvoz::cutRepliesThenRerun()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addFieldRows(1, 30);
    DialogTerenUvoz dialog(nullptr);
    // Replies are cut in the middle of the copies; the lost answers are repeated or skipped.
    QVERIFY(station.setServerFault("cutReplyAfter", 12));
    clickImport(dialog);
    QVERIFY(station.setServerFault("cutReplyAfter", 25));
    clickImport(dialog);
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(30));
    QCOMPARE(dbAccess()->query(QStringLiteral("select count(distinct REPNO) as N from orxR.testres"))
                 .value(0).value(QStringLiteral("N")).toLongLong(),
             qint64(30));
}

void TestDialogTerenUvoz::listsTheNewestThousand()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 1005);
    DialogTerenUvoz dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelCount"))->text(),
             QStringLiteral("1000 od 1005"));
    QCOMPARE(dialog.findChild<QTableWidget *>()->item(0, 2)->text(), QStringLiteral("7-1005"));
}

void TestDialogTerenUvoz::unansweredReadImportsNothing()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addFieldRows(1, 5);
    DialogTerenUvoz dialog(nullptr);
    serverCount();
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(0));
    QVERIFY(logged(
        QStringLiteral("Številk zapisnikov na strežniku ni mogoče prebrati; uvoz ni izveden.")));
}

void TestDialogTerenUvoz::deleteKeepsUnimported()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 10);
    DialogTerenUvoz dialog(nullptr);
    clickImport(dialog);
    addFieldRows(11, 12);
    Prompt::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonDelete")),
                      Qt::LeftButton);
    QCOMPARE(Prompt::lastText(), QStringLiteral("Število vozil za brisanje iz terenske baze: 10. Nadaljujem?"));
    QCOMPARE(fieldCount(), qint64(2));
    QVERIFY(logged(QStringLiteral("Neuvožena vozila ostanejo v terenski bazi: 2.")));
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 2);
}

void TestDialogTerenUvoz::vehicleFilterNarrowsTheImport()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addFieldRows(1, 10);
    DialogTerenUvoz dialog(nullptr);
    dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxFilter"))->setChecked(true);
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditReg"))->setText(QStringLiteral("LJ 7"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonRef")),
                      Qt::LeftButton);
    QCOMPARE(dialog.findChild<QTableWidget *>()->rowCount(), 1);
    clickImport(dialog);
    QCOMPARE(serverCount(), qint64(1));
    QCOMPARE(serverCount(QStringLiteral("where REPNO='7-7'")), qint64(1));
}

QTEST_MAIN(TestDialogTerenUvoz)
#include "tst_dialogterenuvoz.moc"
