#include "db.h"
#include "globals.h"
#include "loginfixtures.h"
#include "prgconfig/dialogsifranti.h"
#include "teststation.h"
#include "util.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A radio button takes clicks on its indicator and text only.
void clickRadio(QDialog &dialog, const char *name)
{
    auto *button = dialog.findChild<QRadioButton *>(QLatin1String(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

template<class T>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Counts the loads of a table after the first.
class CountingSifranti : public DialogSifranti
{
public:
    CountingSifranti() : DialogSifranti(nullptr) { }
    int loads = 0;

protected:
    void tableReopened() override { ++loads; }
};

} // namespace

class TestDialogSifranti : public QObject
{
    Q_OBJECT

private slots:
    void tableNames_data();
    void tableNames();
    void codeListSwitchRebuildsColumns();
    void storedSecretsMaskedAndKept();
};

void TestDialogSifranti::tableNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("table");
    QTest::newRow("L-") << "L-CONFIG" << "orxL.CONFIG";
    QTest::newRow("R-") << "R-testres" << "orxR.testres";
    QTest::newRow("G-") << "G-A07BARVE" << "orxG.A07BARVE";
    QTest::newRow("none") << "CONFIG" << "orxG.CONFIG";
    QTest::newRow("lower case prefix") << "l-CONFIG" << "orxG.l-CONFIG";
}

void TestDialogSifranti::tableNames()
{
    QFETCH(QString, code);
    QFETCH(QString, table);
    QCOMPARE(DialogSifranti::tableName(code), table);
}

void TestDialogSifranti::codeListSwitchRebuildsColumns()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    CountingSifranti dialog;
    dialog.show();
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.CONFIG"));
    QCOMPARE(dialog.columns, QStringList({ "KEY", "VALUE" }));
    clickRadio(dialog, "radioButtonA07Bar");
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.A07BARVE"));
    // One choice reads the new table once.
    QCOMPARE(dialog.loads, 1);
    QVERIFY(dialog.columns.contains(QStringLiteral("OPIS")));
    QVERIFY(child<QLineEdit>(dialog, "LE-OPIS"));
    QVERIFY(!child<QLineEdit>(dialog, "LE-VALUE"));
    QVERIFY(child<QTableWidget>(dialog, "tableWidget")->rowCount() > 0);
    QVERIFY(dialog.currentKey.isEmpty());
}

void TestDialogSifranti::storedSecretsMaskedAndKept()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const char *const secrets[] = { "STATPASS", "VIDPASS", "MAILSETT" };
    for (const char *key : secrets)
        QVERIFY(dbAccess()->exec(QStringLiteral("insert or replace into orxL.config values (?, ?)"),
                                 { QLatin1String(key), QStringLiteral("secret-") + QLatin1String(key) }));
    LoginFixtures::setAdministrator(true);
    DialogSifranti dialog(nullptr);
    dialog.show();
    clickRadio(dialog, "radioButton_6");
    QCOMPARE(dialog.currentTable, QStringLiteral("orxL.CONFIG"));
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    for (int row = 0; row < table->rowCount(); ++row) {
        QVERIFY(!table->item(row, 1)->text().startsWith(QLatin1String("secret-")));
        if (!QString(table->item(row, 0)->text()).contains(QLatin1String("PASS"))
            && table->item(row, 0)->text() != QLatin1String("MAILSETT"))
            continue;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(row, 1)).center());
        QVERIFY(!child<QToolButton>(dialog, "toolButtonUPD")->isEnabled());
        QVERIFY(!child<QToolButton>(dialog, "toolButtonDEL")->isEnabled());
        QVERIFY(child<QLineEdit>(dialog, "LE-VALUE")->text().isEmpty());
        dialog.on_toolButtonUPD_clicked();
        dialog.on_toolButtonDEL_clicked();
    }
    auto *tree = child<QTreeWidget>(dialog, "treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 3);
    QVERIFY(tree->findItems(QStringLiteral("secret-"), Qt::MatchContains | Qt::MatchRecursive, 0)
                .isEmpty());
    for (const char *key : secrets)
        QCOMPARE(getLocalConfig(QLatin1String(key)), QStringLiteral("secret-") + QLatin1String(key));
}

QTEST_MAIN(TestDialogSifranti)
#include "tst_dialogsifranti.moc"
