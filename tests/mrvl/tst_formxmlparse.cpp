/*
 * Clicks the buttons of FormXmlParse, each of which parses the text in the edit field and puts an
 * item named after its parser at the top of the tree. Keys and values are nested items, a value
 * being the child of its key.
 */
#include "mrvl/formxmlparse.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

class TestFormXmlParse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyTextIsNoXml();
    void keepsThirtyNewestItems();
    void showsFixtureRecord();

private:
    QTemporaryDir home;
};

// Runs once before all tests, so they share this home directory; it must be set before the first
// form is made.
void TestFormXmlParse::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("ORX3_HOME", QFile::encodeName(home.path()));
}

// Empty text still adds an item, and the failure shows inside it as an ERRMSG with its text one
// level below.
void TestFormXmlParse::emptyTextIsNoXml()
{
    FormXmlParse form;
    form.show();
    QTest::mouseClick(form.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *item = tree->topLevelItem(0);
    QCOMPARE(item->text(0), QStringLiteral("getXmlZapisnik"));
    QCOMPARE(item->childCount(), 1);
    QCOMPARE(item->child(0)->text(0), QStringLiteral("ERRMSG"));
    QCOMPARE(item->child(0)->child(0)->text(0), QStringLiteral("Napaka v XML datoteki!"));
}

// Thirty clicks fill the tree, and the click on another button makes one more. The new item stands
// on top and the oldest is removed, so the last is still a getXmlPodatki.
void TestFormXmlParse::keepsThirtyNewestItems()
{
    FormXmlParse form;
    form.show();
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(form.findChild<QPushButton *>("pushButtonPod"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton *>("pushButtonLog"), Qt::LeftButton);
    QCOMPARE(tree->topLevelItemCount(), 30);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("getXmlLoginInfo"));
    QCOMPARE(tree->topLevelItem(29)->text(0), QStringLiteral("getXmlPodatki"));
}

void TestFormXmlParse::showsFixtureRecord()
{
    QFile file(QStringLiteral(ORX_TEST_DATA_DIR "/mrvl/data/dodatno-1001.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    FormXmlParse form;
    form.resize(1280, 800);
    form.show();
    // The text must be in the field before the click, because the button parses what it finds
    // there.
    form.findChild<QTextEdit *>("textEdit")->setPlainText(QString::fromUtf8(file.readAll()));
    QTest::mouseClick(form.findChild<QPushButton *>("pushButtonDod"), Qt::LeftButton);
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("getXmlDodatno"));
    // CO2 sits at some depth in the record, so the search covers all levels. Exactly one match is
    // required before its value is read.
    const QList<QTreeWidgetItem *> found
        = tree->findItems(QStringLiteral("CO2"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0)->child(0)->text(0), QStringLiteral("106"));
    tree->expandAll();
    QVERIFY(form.grab().save(QStringLiteral(ORX_BINARY_DIR "/formxmlparse.png")));
}

QTEST_MAIN(TestFormXmlParse)
#include "tst_formxmlparse.moc"
