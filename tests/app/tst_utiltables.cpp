/*
 * Checks the helpers that put QAny values and query results into table, tree and combo widgets,
 * and those that restyle or search such widgets afterwards. A test makes its own local widget,
 * calls a helper on it and reads the widget back, so nothing carries over from one test to the
 * next. Many inputs are JSON texts parsed by rowsOf or QAny::fromJson. Qt Test runs a slot that
 * has a partner ending in _data once for each row the partner adds. The combo test also needs a
 * ready TestStation, because it runs real queries.
 */
#include "teststation.h"
#include "util.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

QAny rowsOf(const char *json)
{
    return QAny::fromJson(QString::fromUtf8(json));
}

QString cell(QTableWidget &t, int col, int row)
{
    const QTableWidgetItem *item = t.item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList headers(QTableWidget &t)
{
    QStringList labels;
    // A column without a header item adds an empty string, which keeps list positions equal to
    // column numbers.
    for (int col = 0; col < t.columnCount(); ++col)
        labels << (t.horizontalHeaderItem(col) ? t.horizontalHeaderItem(col)->text() : QString());
    return labels;
}

// Three rows: codes A, B, A in column 0, with an empty cell in column 1 of row 1.
void fillCodes(QTableWidget &t)
{
    // Row 1 has no D, yet its cell gets an item with empty text. columnColours depends on that,
    // since it reads the background of that item without a null check.
    qanyToTable(rowsOf(R"([{"C": "A", "D": "x"}, {"C": "B"}, {"C": "A", "D": "y"}])"), &t,
                { "C", "D" });
}

QStringList topLevelTitles(QTreeWidget &tree)
{
    QStringList titles;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        titles << tree.topLevelItem(i)->text(0);
    return titles;
}

} // namespace

class TestUtilTables : public QObject
{
    Q_OBJECT

private slots:
    void qanyToTableMatchesKeysExactly();
    void qanyToTableShowsLabelsAndDates_data();
    void qanyToTableShowsLabelsAndDates();
    void qanyToTableKeysIgnoresCase_data();
    void qanyToTableKeysIgnoresCase();
    void columnColours();
    void boldAndAlignmentOutsideTheColumns_data();
    void boldAndAlignmentOutsideTheColumns();
    void colorRowsByHeader();
    void columnIcon();
    void errorStyle();
    void treeShowsValue();
    void treeKeepsNewestItems();
    void hiddenTreeAddsNothing();
    void namesByCid_data();
    void namesByCid();
    void fillComboFromSqlAppends();
};

void TestUtilTables::qanyToTableMatchesKeysExactly()
{
    QTableWidget t;
    // The keys of the third row differ in case only, so they match no column and its cells stay
    // empty. The row still counts, which gives three rows.
    qanyToTable(rowsOf(R"([{"ID": 1, "REGNO": "x"}, {"ID": 2}, {"id": 3, "regno": "y"}])"), &t,
                { "ID", "REGNO" });
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(headers(t), QStringList({ "Št.", "Reg. oznaka" }));
    QCOMPARE(cell(t, 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(t, 1, 0), QStringLiteral("x"));
    QCOMPARE(cell(t, 1, 1), QString());
    QCOMPARE(cell(t, 0, 2), QString());

    // A null value leaves the filled table as it was, old headers included. qanyToTableKeys
    // differs here: it empties the table on null.
    qanyToTable(QAny(QAny::Null), &t, { "X" });
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(headers(t), QStringList({ "Št.", "Reg. oznaka" }));
}

void TestUtilTables::qanyToTableShowsLabelsAndDates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time stamp") << "TDATE"
                                << "2026-12-16 00:33:48"
                                << "Datum"
                                << "16.12.2026 00:33";
    QTest::newRow("time stamp with T") << "TDATE"
                                       << "2026-12-16T08:05"
                                       << "Datum"
                                       << "16.12.2026 08:05";
    QTest::newRow("date") << "PYEAR"
                          << "2018-01-01"
                          << "Prva registracija"
                          << "01.01.2018";
    // There is no 31 February, so the text can't be read as a date and is shown unchanged.
    QTest::newRow("no such day") << "PYEAR"
                                 << "2026-02-31"
                                 << "Prva registracija"
                                 << "2026-02-31";
    QTest::newRow("shown date stays") << "DatumPregleda"
                                      << "16.12.2026"
                                      << "Datum pregleda"
                                      << "16.12.2026";
    QTest::newRow("catalogue grade") << "KRITICNA_NAPAKA"
                                     << "1"
                                     << "Kritična napaka"
                                     << "1";
    QTest::newRow("register id") << "IDMRVL"
                                 << "7"
                                 << "Šifra MRVL"
                                 << "7";
    QTest::newRow("measurement unit") << "UNIT"
                                      << "daN"
                                      << "Enota"
                                      << "daN";
    QTest::newRow("register key") << "ZapisnikStevilka"
                                  << "123-7"
                                  << "Številka zapisnika"
                                  << "123-7";
    // A key that has no label serves as its own header.
    QTest::newRow("key without a label") << "XCOL"
                                         << "LJ AB-123"
                                         << "XCOL"
                                         << "LJ AB-123";
}

void TestUtilTables::qanyToTableShowsLabelsAndDates()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, header);
    QFETCH(QString, shown);
    // The value goes in as a string, so "1" and "7" are tested as text and not as numbers.
    QAny row(QAny::Hash);
    row.insert(key, QAny(value));
    QAny rows(QAny::List);
    rows.append(row);
    // Both fill functions must show the same result. qanyToTable finds the labels itself, while
    // qanyToTableKeys is given them from columnLabels.
    for (bool byKeys : { false, true }) {
        QTableWidget t;
        if (byKeys)
            qanyToTableKeys(rows, &t, { key }, columnLabels({ key }));
        else
            qanyToTable(rows, &t, { key });
        QCOMPARE(headers(t), QStringList(header));
        // The shown text can hold less than the value: 2026-12-16 00:33:48 becomes 16.12.2026
        // 00:33, and the seconds can't be recovered from it.
        QCOMPARE(cell(t, 0, 0), shown);
        // Code that takes a cell's value back (a key for a query) reads it as stored.
        QCOMPARE(storedCellText(t.item(0, 0)), value);
        // The header keeps the key, so code that finds a column by its key still does.
        QCOMPARE(headerKey(&t, 0), key);
        QCOMPARE(findColumnByHeader(&t, key), 0);
    }
}

void TestUtilTables::qanyToTableKeysIgnoresCase_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("firstRow"); // empty: the table stays empty
    // Columns follow the order of the requested keys, not that of the row, so regno comes first
    // and the result is x, 1.
    QTest::newRow("lower-case keys") << R"([{"ID": 1, "REGNO": "x"}])"
                                     << QStringList({ "regno", "id" }) << QStringList({ "x", "1" });
    // The row has no regno, so the values found fill the columns from the left: 1 lands in column
    // 0, m in column 1, and column 2 gets no item. The headers don't move with them.
    QTest::newRow("missing key shifts left")
        << R"([{"ID": 1, "MAKE": "m"}])" << QStringList({ "regno", "id", "make" })
        << QStringList({ "1", "m", "<none>" });
    QTest::newRow("empty list") << "[]" << QStringList({ "id" }) << QStringList();
    QTest::newRow("failed query") << "" << QStringList({ "id" }) << QStringList();
}

void TestUtilTables::qanyToTableKeysIgnoresCase()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, firstRow);
    // The table starts with two rows, two columns and old headers, so the empty cases prove that
    // earlier content is removed.
    QTableWidget t(2, 2);
    t.setHorizontalHeaderLabels({ "old", "old" });
    // Cuts the labels to the number of keys: two keys give Reg and Id.
    const QStringList labels = QStringList({ "Reg", "Id", "Make" }).mid(0, keys.size());
    qanyToTableKeys(rows.isEmpty() ? QAny(QAny::Null) : QAny::fromJson(rows), &t, keys, labels);
    if (firstRow.isEmpty()) {
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(t.columnCount(), 0);
        QCOMPARE(t.horizontalHeaderItem(0), nullptr);
        return;
    }
    QCOMPARE(headers(t), labels);
    QStringList shown;
    for (int col = 0; col < t.columnCount(); ++col)
        shown << cell(t, col, 0);
    QCOMPARE(shown, firstRow);
}

void TestUtilTables::columnColours()
{
    QTableWidget t;
    fillCodes(t);
    // takeItem passes ownership to the caller, hence the delete. The position now has no item, and
    // the colour calls below must not create one.
    delete t.takeItem(2, 1);
    colorCellsMatching(&t, 0, QStringLiteral("A"), Qt::red);
    QCOMPARE(t.item(0, 0)->background().color(), QColor(Qt::red));
    // Row 1 holds B and doesn't match. Reading the role directly shows that no background was ever
    // set, which background() would hide behind a default brush.
    QCOMPARE(t.item(1, 0)->data(Qt::BackgroundRole), QVariant());
    // Row 0 holds x and gets the first colour; row 1 has empty text and gets the second.
    colorColumnIf(&t, 1, Qt::green, Qt::gray);
    QCOMPARE(t.item(0, 1)->background().color(), QColor(Qt::green));
    QCOMPARE(t.item(1, 1)->background().color(), QColor(Qt::gray));
    QCOMPARE(t.item(2, 1), nullptr);
    setColumnColor(&t, 0, Qt::blue);
    QCOMPARE(t.item(1, 0)->background().color(), QColor(Qt::blue));
    setCellColor(&t, Qt::yellow, 1, 2);
    QCOMPARE(t.item(2, 1), nullptr);
    QCOMPARE(findColumnByHeader(&t, QStringLiteral("D")), 1);
    // The header search is case-sensitive and returns -1 when nothing matches.
    QCOMPARE(findColumnByHeader(&t, QStringLiteral("d")), -1);
}

void TestUtilTables::boldAndAlignmentOutsideTheColumns_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("changed");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 1 << true;
    QTest::newRow("column count") << 2 << false;
    // findColumnByHeader returns -1 for an unknown header, so this value can reach the column
    // helpers and must change nothing.
    QTest::newRow("negative") << -1 << false;
}

void TestUtilTables::boldAndAlignmentOutsideTheColumns()
{
    QFETCH(int, col);
    QFETCH(bool, changed);
    QTableWidget t;
    fillCodes(t);
    setColumnBold(&t, col);
    setColumnAlignment(&t, col, Qt::AlignRight);
    for (int c = 0; c < t.columnCount(); ++c) {
        const QTableWidgetItem *item = t.item(0, c);
        // For columns 2 and -1 no c equals col, so every existing column is expected to keep its
        // normal font and alignment.
        const bool touched = changed && c == col;
        QCOMPARE(item->font().bold(), touched);
        QCOMPARE(item->textAlignment() == Qt::AlignRight, touched);
    }
}

// The calls need the leading :: because this slot has the same name as the free function and would
// hide it.
void TestUtilTables::colorRowsByHeader()
{
    QTableWidget t;
    fillCodes(t);
    ::colorRowsByHeader(&t, QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("Odprt"),
                        Qt::red);
    // A matching cell gets the new text as well as the colour: A becomes Odprt in rows 0 and 2,
    // and B stays.
    QCOMPARE(cell(t, 0, 0), QStringLiteral("Odprt"));
    QCOMPARE(cell(t, 0, 1), QStringLiteral("B"));
    QCOMPARE(t.item(2, 0)->background().color(), QColor(Qt::red));
    ::colorRowsByHeader(&t, QStringLiteral("X"), QStringLiteral("B"), QStringLiteral("?"), Qt::red);
    // B does occur in column C, so its unchanged text shows that an unknown header X doesn't fall
    // back to another column.
    QCOMPARE(cell(t, 0, 1), QStringLiteral("B"));
}

void TestUtilTables::columnIcon()
{
    QTableWidget t;
    fillCodes(t);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    // In the matching row the icon replaces the text, so the cell that held B becomes empty. Rows
    // holding A get no icon.
    setColumnIcon(&t, 0, QStringLiteral("B"), QIcon(pixmap));
    QCOMPARE(cell(t, 0, 1), QString());
    QVERIFY(!t.item(1, 0)->icon().isNull());
    QVERIFY(t.item(0, 0)->icon().isNull());
}

void TestUtilTables::errorStyle()
{
    QWidget w;
    // The return value is the opposite of the flag passed in: true gives false, and false gives
    // true. The font rule stays in both states and only the background comes and goes.
    QVERIFY(!setErrorStyle(&w, true));
    QCOMPARE(w.styleSheet(),
             QStringLiteral("background-color: rgb(255, 0, 0);font: 11pt \"MS Shell Dlg 2\";"));
    QVERIFY(setErrorStyle(&w, false));
    QCOMPARE(w.styleSheet(), QStringLiteral("font: 11pt \"MS Shell Dlg 2\";"));
}

void TestUtilTables::treeShowsValue()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // addQAnyToTree adds nothing to a hidden tree, so without this call topLevelItem(0) would be
    // null.
    tree.show();
    // Expected tree: T (Hash) holds A (Integer) with child 1, and L (List) with children 0 and 1.
    // List entries are titled by index, and each value sits one level below its title, so null
    // appears as <NULL> under 0.
    addQAnyToTree(rowsOf(R"({"A": 1, "L": [null, "s"]})"), &tree, QStringLiteral("T"), 5);
    QTreeWidgetItem *top = tree.topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("T"));
    QCOMPARE(top->text(1), QStringLiteral("Hash"));
    QTreeWidgetItem *a = nullptr;
    QTreeWidgetItem *list = nullptr;
    // Finds the children by title, so the test doesn't depend on the order of the hash keys. Any
    // child not titled A is taken as the list.
    for (int i = 0; i < top->childCount(); ++i)
        (top->child(i)->text(0) == QLatin1String("A") ? a : list) = top->child(i);
    QVERIFY(a && list);
    QCOMPARE(a->text(1), QStringLiteral("Integer"));
    QCOMPARE(a->child(0)->text(0), QStringLiteral("1"));
    QCOMPARE(list->text(1), QStringLiteral("List"));
    QCOMPARE(list->child(0)->text(0), QStringLiteral("0"));
    QCOMPARE(list->child(0)->text(1), QStringLiteral("NULL"));
    QCOMPARE(list->child(0)->child(0)->text(0), QStringLiteral("<NULL>"));
    QCOMPARE(list->child(1)->child(0)->text(0), QStringLiteral("s"));
}

void TestUtilTables::treeKeepsNewestItems()
{
    QTreeWidget tree;
    tree.show();
    // New items go on top and the limit is 3, so adding the fourth drops the oldest, 1, and leaves
    // 4, 3, 2.
    for (const char *title : { "1", "2", "3", "4" })
        addQAnyToTree(QAny(1), &tree, QLatin1String(title), 3);
    QCOMPARE(topLevelTitles(tree), QStringList({ "4", "3", "2" }));
    // With a limit of 0 nothing is added, and the items already there stay.
    addQAnyToTree(QAny(1), &tree, QStringLiteral("5"), 0);
    QCOMPARE(topLevelTitles(tree), QStringList({ "4", "3", "2" }));
}

void TestUtilTables::hiddenTreeAddsNothing()
{
    QTreeWidget tree;
    addQAnyToTree(QAny(1), &tree, QStringLiteral("T"), 3);
    QCOMPARE(tree.topLevelItemCount(), 0);
}

void TestUtilTables::namesByCid_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("names");
    // Names are ordered by CID, not by row, and a CID given as the string "2" counts as the number
    // 2.
    QTest::newRow("unsorted")
        << R"([{"CID": 1, "NAME": "b"}, {"CID": 0, "NAME": "a"}, {"CID": "2", "NAME": "c"}])"
        << QStringList({ "a", "b", "c" });
    // The list stops at the first missing CID: 1 is absent, so c at CID 2 is left out and each
    // name's index still equals its CID.
    QTest::newRow("gap") << R"([{"CID": 0, "NAME": "a"}, {"CID": 2, "NAME": "c"}])"
                         << QStringList({ "a" });
    QTest::newRow("not a list") << R"({"CID": 0})" << QStringList();
}

void TestUtilTables::namesByCid()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, names);
    QCOMPARE(::namesByCid(QAny::fromJson(rows)), names);
}

void TestUtilTables::fillComboFromSqlAppends()
{
    TestStation station(TestStation::Field);
    // Checked before any query runs, so a station that isn't ready fails here with its own error
    // text and not later as a wrong item list.
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QComboBox combo;
    combo.addItem(QStringLiteral("kept"));
    const QString sql = QStringLiteral("select ID from orxR.vintest where ID<=2 order by ID");
    fillComboFromSql(&combo, sql);
    // The second run appends again: existing items are kept and duplicates aren't filtered.
    fillComboFromSql(&combo, sql);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    QCOMPARE(texts, QStringList({ "kept", "1", "2", "1", "2" }));
    QCOMPARE(combo.itemData(1).toInt(), 0);
    // The text 2 stands at positions 2 and 4, and the first one is returned. The search is
    // case-sensitive, so KEPT isn't found.
    QCOMPARE(findComboText(&combo, QStringLiteral("2")), 2);
    QCOMPARE(findComboText(&combo, QStringLiteral("KEPT")), -1);
    // A failing query leaves the five existing items in place.
    fillComboFromSql(&combo, QStringLiteral("select nothing from nowhere"));
    QCOMPARE(combo.count(), 5);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below,
// after the class definition.
QTEST_MAIN(TestUtilTables)
#include "tst_utiltables.moc"
