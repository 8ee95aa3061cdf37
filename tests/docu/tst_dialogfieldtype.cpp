/*
 * Drives the field definition dialog the way a user does: a definition goes in as JSON text
 * through setFieldJson, child widgets are clicked, and the definition is read back with
 * getFieldJson. Only Select builds a definition, and isType tells whether it did, so the cases
 * check it around the click. Each case makes its own dialog, so nothing carries over from one to
 * the next. Widgets are found by object name or type, which makes those names part of what the
 * tests rest on: findChild gives null for a renamed widget.
 */
#include "docu/dialogfieldtype.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

QAny json(const QString &text)
{
    return QAny::fromJson(text);
}

// The definition Select built; empty when Select built none.
QString selected(const QString &data)
{
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(data);
    // click() emits its signal before it returns, so the result can be read on the next line
    // without running an event loop.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSelect"))->click();
    return dialog.isType() ? dialog.getFieldJson() : QString();
}

// Members shared by the roundTrip rows. It has no braces: a row opens the object, writes its own
// keys with a comma after the last, and adds the closing brace. The blank at the end of COLOR
// counts, since roundTrip compares whole records and a trimmed value would fail.
const char Common[] = R"("XTRA": "ostane", "MUSTEDIT": true, "READONLY": false, "MINWID": "120",
                         "MAXWID": "300", "HEIGHT": "25", "COLOR": "background-color: #ff0000 ")";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name without that ending.
class TestDialogFieldType : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void lengthClamped();
    void cancelKeepsData_data();
    void cancelKeepsData();
    void refusedQueryEmptied();
    void listEditing();
    void groupItemsByTicks();
};

void TestDialogFieldType::roundTrip_data()
{
    QTest::addColumn<QString>("definition");
    const QString common = QString::fromLatin1(Common);
    QTest::newRow("0 line edit") << R"({"TYPE": 0, "LEN": 50, )" + common + "}";
    QTest::newRow("1 number") << R"({"TYPE": 1, "MIN": -5, "MAX": 500, )" + common + "}";
    QTest::newRow("2 check box") << R"({"TYPE": 2, "V0": "ne", "V1": "da", )" + common + "}";
    // SEL chooses between LIST and SQL, yet this row and the next carry both. The half that is not
    // chosen must come back too, so that switching the choice later loses nothing.
    QTest::newRow("3 list") << R"({"TYPE": 3, "SEL": 0, "LIST": ["a", "b"], "CANEDIT": false,
        "DEFIND": 1, "SQL": "select X from T", "SQLFLD": "X", )"
            + common + "}";
    QTest::newRow("3 query") << R"({"TYPE": 3, "SEL": 1, "SQL": "select NAME from T",
        "SQLFLD": "NAME", "CANEDIT": true, "DEFIND": -1, "LIST": ["z"], )"
            + common + "}";
    QTest::newRow("4 group box") << R"({"TYPE": 4, "DEF": 2, "ITEMS": [{"LAB": "Da", "SAVE": "D"},
        {"LAB": "Ne", "SAVE": "N"}, {"LAB": "Mogoče", "SAVE": "M"}], )"
            + common + "}";
    QTest::newRow("5 text edit") << R"({"TYPE": 5, "LEN": 300, "RSPAN": 4, "CSPAN": 3,
        "MINHEI": 200, )"
            + common + "}";
}

void TestDialogFieldType::roundTrip()
{
    QFETCH(QString, definition);
    const QAny expected = json(definition);
    QVERIFY(expected.type() == QAny::Hash);
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(definition);
    // TYPE doubles as the tab index, so the order of the tabs in the form cannot change without
    // changing the stored meaning.
    QCOMPARE(dialog.findChild<QTabWidget *>()->currentIndex(),
             int(expected.value("TYPE").toLongLong()));
    QVERIFY(!dialog.isType());
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSelect"))->click();
    QVERIFY(dialog.isType());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QAny stored = json(dialog.getFieldJson());
    QVERIFY2(stored == expected, qPrintable(dialog.getFieldJson()));
    // An extra key written by the dialog fails here as well, whatever the comparison above makes
    // of it.
    QCOMPARE(stored.keys().size(), expected.keys().size());
}

// A LEN of 500 comes back as 240 for TYPE 0. The limit belongs to the type: the TYPE 5 row of
// roundTrip keeps its 300.
void TestDialogFieldType::lengthClamped()
{
    const QAny stored = json(selected(R"({"TYPE": 0, "LEN": 500})"));
    QCOMPARE(stored.value("LEN").toLongLong(), 240);
}

void TestDialogFieldType::cancelKeepsData_data()
{
    QTest::addColumn<QString>("data");
    QTest::newRow("definition") << QString::fromUtf8(R"({"TYPE":3,"LEN":500,"SEL":0,"LIST":[]})");
    QTest::newRow("no JSON") << QStringLiteral("{\"TYPE\": 0,");
    QTest::newRow("empty") << QString();
}

void TestDialogFieldType::cancelKeepsData()
{
    QFETCH(QString, data);
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(data);
    // The dialog has to be visible first, or the check after Escape would pass without the key
    // having done anything.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // An opener stores DATA only after Select.
    QVERIFY(!dialog.isType());
}

// The word update stands inside a text literal here and still gets the query emptied. The
// definition itself is built all the same, which the SQLFLD check proves; an empty SQL alone could
// also mean that Select gave nothing.
void TestDialogFieldType::refusedQueryEmptied()
{
    const QAny stored = json(selected(QString::fromUtf8(
        R"({"TYPE": 3, "SEL": 1, "SQL": "select A from T where B like '%update%'", "SQLFLD": "A"})")));
    QCOMPARE(stored.value("SQL").toString(), QString());
    QCOMPARE(stored.value("SQLFLD").toString(), QStringLiteral("A"));
}

void TestDialogFieldType::listEditing()
{
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(QStringLiteral(R"({"TYPE": 3, "SEL": 0, "LIST": []})"));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetComboItems"));
    auto *add = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonComboListAdd"));
    auto *remove = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonComboListDelete"));
    for (int i = 0; i < 3; ++i)
        add->click();
    list->setCurrentRow(1);
    remove->click();
    add->click();
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    // Three adds give Item 1 to Item 3, and removing row 1 leaves two rows. The next name is the
    // row count plus one, 2 + 1, not the highest number used plus one, so Item 3 appears twice and
    // both are stored.
    QCOMPARE(texts, QStringList({ "Item 1", "Item 3", "Item 3" }));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSelect"))->click();
    QCOMPARE(json(dialog.getFieldJson()).value("LIST").size(), 3);
}

void TestDialogFieldType::groupItemsByTicks()
{
    DialogFieldType dialog(nullptr);
    dialog.setFieldJson(QStringLiteral(R"({"TYPE": 4, "DEF": 0, "ITEMS": [{"LAB": "a", "SAVE": "1"},
        {"LAB": "b", "SAVE": "2"}, {"LAB": "c", "SAVE": "3"}, {"LAB": "d", "SAVE": "4"}]})"));
    // The four loaded items start ticked, so a click unticks. Items 3 and 4 drop out of the stored
    // ITEMS, leaving 2, and their edits are disabled.
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxGB3"))->click();
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxGB4"))->click();
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("lineEditGBDisLab3"))->isEnabled());
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSelect"))->click();
    QCOMPARE(json(dialog.getFieldJson()).value("ITEMS").size(), 2);
    // The picture is for looking at; the result of save is not read, so the test does not depend
    // on it.
    dialog.grab().save(QStringLiteral("/tmp/tst_dialogfieldtype.png"));
}

QTEST_MAIN(TestDialogFieldType)
#include "tst_dialogfieldtype.moc"
