#include "admin/dialogsuperadmin.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "prompt.h"
#include "teststation.h"
#include "util.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

template<class T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

void run(DialogSuperAdmin &dialog, const QString &sql)
{
    child<QLineEdit>(dialog, "lineEditSql")->setText(sql);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSql"), Qt::LeftButton);
}

QByteArray saved(DialogSuperAdmin &dialog, const QString &path)
{
    Prompt::setNextFileName(path);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSave"), Qt::LeftButton);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void open(DialogSuperAdmin &dialog, const QString &path)
{
    Prompt::setNextFileName(path);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOpen"), Qt::LeftButton);
}

QStringList topTitles(DialogSuperAdmin &dialog)
{
    QTreeWidget *tree = child<QTreeWidget>(dialog, "treeWidget");
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    return titles;
}

// A station with a global administrator logged in and the console shown.
struct ConsoleFixture
{
    explicit ConsoleFixture(TestStation::Edition edition) : station(edition)
    {
        LoginFixtures::setAdministrator(true);
        dialog = std::make_unique<DialogSuperAdmin>(nullptr);
        dialog->show();
    }
    QString path(const QString &name) const { return QDir(files.path()).filePath(name); }

    TestStation station;
    QTemporaryDir files;
    std::unique_ptr<DialogSuperAdmin> dialog;
};

} // namespace

class TestDialogSuperAdmin : public QObject
{
    Q_OBJECT

private slots:
    void resultFileBytes_data() { addEditionRows(); }
    void resultFileBytes();
    void noRowsSaveAs_data();
    void noRowsSaveAs();
    void saveAndOpenAgain();
    void openEmptyOrBrokenFile_data();
    void openEmptyOrBrokenFile();
    void refusedWithoutGlobalRights();
    void grab();
};

void TestDialogSuperAdmin::resultFileBytes()
{
    QFETCH(int, edition);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("Čep šiv žir \"q\"\\\n\tend")));
    run(*console.dialog, QStringLiteral("select VALUE from orxL.config where KEY='MARK'"));
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("VALUE"));
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("r.pck"))),
             QByteArray(u8"[{\"VALUE\":\"Čep šiv žir \\\"q\\\"\\\\\\n\\tend\"}]"));
}

void TestDialogSuperAdmin::noRowsSaveAs_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("bytes");
    const QString none = QStringLiteral("select * from orxL.config where KEY='NONE'");
    QTest::newRow("before any statement")
        << int(TestStation::Field) << QString() << QByteArray("null");
    QTest::newRow("no rows, local") << int(TestStation::Field) << none << QByteArray("[]");
    QTest::newRow("no rows, server") << int(TestStation::Network) << none << QByteArray("null");
    QTest::newRow("failed, local")
        << int(TestStation::Field) << "select * from orxL.nosuch" << QByteArray("null");
}

void TestDialogSuperAdmin::noRowsSaveAs()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QByteArray, bytes);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    run(*console.dialog, QStringLiteral("select KEY from orxL.config where KEY='CURZAP'"));
    const int rowsBefore = child<QTableWidget>(*console.dialog, "tableWidget")->rowCount();
    if (sql.isEmpty())
        console.dialog = std::make_unique<DialogSuperAdmin>(nullptr);
    else
        run(*console.dialog, sql);
    if (!sql.isEmpty()) {
        // The display keeps the rows of the statement before.
        QCOMPARE(child<QTableWidget>(*console.dialog, "tableWidget")->rowCount(), rowsBefore);
        QCOMPARE(topTitles(*console.dialog), QStringList { QStringLiteral("Sql") });
    }
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("n.pck"))), bytes);
}

void TestDialogSuperAdmin::saveAndOpenAgain()
{
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("A1"), QStringLiteral("čšž")));
    QVERIFY(setLocalConfig(QStringLiteral("A2"), QStringLiteral("o'k")));
    run(*console.dialog,
        QStringLiteral("select KEY, VALUE from orxL.config where KEY like 'A_' order by KEY"));
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    const auto cells = [table]() {
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c)
            texts << table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                texts << table->item(r, c)->text();
        return texts;
    };
    const QStringList shown = cells();
    QVERIFY(shown.contains(QStringLiteral("čšž")));
    const QString path = console.path(QStringLiteral("rt.pck"));
    const QByteArray bytes = saved(*console.dialog, path);
    QVERIFY(!bytes.endsWith('\n'));

    table->clear();
    open(*console.dialog, path);
    QCOMPARE(cells(), shown);
    QCOMPARE(console.dialog->currentResult().toJson().toUtf8(), bytes);
    QCOMPARE(topTitles(*console.dialog), (QStringList { "File", "Sql" }));
}

void TestDialogSuperAdmin::openEmptyOrBrokenFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("no JSON") << QByteArray("{broken");
}

void TestDialogSuperAdmin::openEmptyOrBrokenFile()
{
    QFETCH(QByteArray, content);
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    const QString path = console.path(QStringLiteral("in.pck"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    open(*console.dialog, path);
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), 0);
    QCOMPARE(topTitles(*console.dialog), QStringList { QStringLiteral("File") });
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("out.pck"))), QByteArray("[null]"));
}

void TestDialogSuperAdmin::refusedWithoutGlobalRights()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    DialogSuperAdmin dialog(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(!dialog.isEnabled());
    run(dialog, QStringLiteral("select * from orxL.config"));
    QCOMPARE(dialog.currentResult().type(), QAny::Null);
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestDialogSuperAdmin::grab()
{
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    run(*console.dialog, QStringLiteral("select KEY, VALUE from orxL.config"));
    console.dialog->resize(500, 400);
    QVERIFY(
        console.dialog->grab().save(QDir::temp().filePath(QStringLiteral("dialogsuperadmin.png"))));
}

QTEST_MAIN(TestDialogSuperAdmin)
#include "tst_dialogsuperadmin.moc"
