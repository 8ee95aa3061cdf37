/*
 * Builds the document form from DOC rows in orxG.PARAMS and checks where its fields land in the
 * grid, how a vehicle's values go in and come back, and when the save button is enabled. Each test
 * makes a Form, adds its rows, calls build, and then finds the widgets by the row's MNEMONIC,
 * which is their object name. Values travel as JSON under DOC.DOC of the vehicle record:
 * setDocGridData puts them into the widgets and getDocGridData reads them back into a record.
 */
#include "db.h"
#include "docu/daxdocu.h"
#include "docu/daxfields.h"
#include "teststation.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Place of an item in the grid. The -1 defaults stay when nothing was found, so a missing widget
// cannot pass for one in row 0.
struct Cell
{
    int row = -1;
    int col = -1;
    int rowSpan = 0;
};

// The document form over the DOC rows the test writes into orxG.PARAMS.
struct Form
{
    Form() : station(TestStation::Field)
    {
        // Removes the DOC rows the station comes with, so the form shows only what the test adds.
        station.access()->exec(QStringLiteral("delete from orxG.PARAMS where TYPE='DOC'"));
    }
    // Without an ind the rows are numbered 1, 2, 3 in the order of the calls; a given ind leaves
    // that counter alone. A failed QVERIFY leaves only this helper, and the test itself goes on.
    void addField(const QString &mnemonic, const QString &data, int ind = -1,
                  const QString &note = QString())
    {
        QVERIFY(station.access()->exec(
            QStringLiteral("insert into orxG.PARAMS (TYPE, MNEMONIC, NOTE, ACTIVE, IND, DATA) "
                           "values ('DOC', ?, ?, 1, ?, ?)"),
            { mnemonic, note, ind < 0 ? ++fields : ind, data }));
    }
    // Comes after the addField calls, as the tests' rows have to be in the table when the grid is
    // set up.
    void build()
    {
        host = std::make_unique<QWidget>();
        grid = new QGridLayout(host.get());
        docu.setDocGrid(grid);
        host->show();
    }
    // Looks for a widget or a nested layout, as a field may be placed as either. The column span
    // is fetched only because getItemPosition asks for it.
    Cell cellOf(QObject *object)
    {
        Cell cell;
        int cs = 0;
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem *item = grid->itemAt(i);
            if (item->widget() == object || item->layout() == object)
                grid->getItemPosition(i, &cell.row, &cell.col, &cell.rowSpan, &cs);
        }
        return cell;
    }
    Cell cellOf(const QString &name) { return cellOf(host->findChild<QWidget *>(name)); }
    // Labels are found by their shown text; the first match counts, so a test needs distinct
    // texts.
    Cell labelCell(const QString &text)
    {
        for (QLabel *label : host->findChildren<QLabel *>()) {
            if (label->text() == text)
                return cellOf(label);
        }
        return Cell();
    }
    template<class T> T *field(const QString &name) { return host->findChild<T *>(name); }

    // The order matters: station is made before docu and outlives it, and host, declared later,
    // takes its widgets down first.
    TestStation station;
    DaxDocu docu;
    std::unique_ptr<QWidget> host;
    QGridLayout *grid = nullptr;
    int fields = 0;
};

// The plainest field, used where a test cares about place or order and not about the type.
const char LineEdit[] = R"({"TYPE": 0, "LEN": 20})";

// Makes a record with an ID and the given field values, keyed by mnemonic, under DOC.DOC.
QAny vehicleWith(const QString &docJson)
{
    QAny veh(QAny::Hash);
    veh["ID"] = QAny(qint64(1));
    veh["DOC"]["DOC"] = QAny::fromJson(docJson);
    return veh;
}

} // namespace

class TestDaxDocu : public QObject
{
    Q_OBJECT

private slots:
    void noRows();
    void threePerLine();
    void textEditLine_data();
    void textEditLine();
    void firstThirtyByInd();
    void fillAndReadBack();
    void checkBoxValues();
    void mandatoryField();
    void queriedItems();
    void groupBoxWithoutMatch();
    void spinBoxMinAboveMax();
};

// With no rows at all the form still has its save button, at row 2 and disabled, and one other
// item in the grid.
void TestDaxDocu::noRows()
{
    Form form;
    form.build();
    QCOMPARE(form.cellOf(form.docu.saveButton()).row, 2);
    QCOMPARE(form.cellOf(form.docu.saveButton()).col, 0);
    QVERIFY(!form.docu.saveButton()->isEnabled());
    QCOMPARE(form.grid->count(), 2);
}

// Each line has its labels in one row and the fields in the row below. A, B and C fill columns 0
// to 2 of rows 0 and 1; D starts the next line with its label in row 4 and its field in row 5.
void TestDaxDocu::threePerLine()
{
    Form form;
    for (const char *name : { "A", "B", "C", "D" })
        form.addField(name, LineEdit);
    form.build();
    for (int i = 0; i < 3; ++i) {
        const QString name = QString(QChar('A' + i));
        QCOMPARE(form.labelCell(name).row, 0);
        QCOMPARE(form.cellOf(name).row, 1);
        QCOMPARE(form.cellOf(name).col, i);
    }
    QCOMPARE(form.labelCell("D").row, 4);
    QCOMPARE(form.cellOf("D").row, 5);
    QCOMPARE(form.cellOf("D").col, 0);
    form.host->grab().save(QStringLiteral("/tmp/tst_daxdocu.png"));
}

// The text field T starts a line of its own, and so does N after it. When T is first, its label is
// in row 0, it covers rows 1 to 3, and N's label is in row 5. After A, T's label is in row 2, it
// covers rows 3 to 5, and N's label is in row 9.
void TestDaxDocu::textEditLine_data()
{
    QTest::addColumn<bool>("afterOne");
    QTest::addColumn<int>("labelRow");
    QTest::addColumn<int>("nextRow");
    QTest::newRow("after one field") << true << 2 << 9;
    QTest::newRow("first") << false << 0 << 5;
}

void TestDaxDocu::textEditLine()
{
    QFETCH(bool, afterOne);
    QFETCH(int, labelRow);
    QFETCH(int, nextRow);
    Form form;
    if (afterOne)
        form.addField("A", LineEdit);
    form.addField("T", R"({"TYPE": 5, "LEN": 100, "RSPAN": 3, "CSPAN": 2, "MINHEI": 100})");
    form.addField("N", LineEdit);
    form.build();
    QCOMPARE(form.labelCell("T").row, labelRow);
    QCOMPARE(form.labelCell("T").col, 0);
    QCOMPARE(form.cellOf("T").row, labelRow + 1);
    QCOMPARE(form.cellOf("T").rowSpan, 3);
    QCOMPARE(form.labelCell("N").row, nextRow);
    QCOMPARE(form.labelCell("N").col, 0);
}

void TestDaxDocu::firstThirtyByInd()
{
    Form form;
    // Added from 31 down to 1, so the right thirty appear only if the form sorts by IND; in order
    // of insertion F1 would be the one left out.
    for (int i = 31; i >= 1; --i)
        form.addField(QStringLiteral("F%1").arg(i), LineEdit, i);
    // Written directly because addField sets ACTIVE to 1. With IND 0 this row would come first and
    // push F30 out if inactive rows were counted.
    form.station.access()->exec(
        QStringLiteral("insert into orxG.PARAMS (TYPE, MNEMONIC, ACTIVE, IND, DATA) values "
                       "('DOC', 'OFF', 0, 0, '')"));
    form.build();
    QCOMPARE(form.host->findChildren<DaxLineEdit *>().size(), 30);
    QVERIFY(form.field<DaxLineEdit>("F30"));
    QVERIFY(!form.field<DaxLineEdit>("F31"));
    QVERIFY(!form.field<DaxLineEdit>("OFF"));
}

// One field of each type from 0 to 5, with variants, is filled from a record and read back into an
// empty one, so nothing in the result can be left over from the input.
void TestDaxDocu::fillAndReadBack()
{
    Form form;
    // The row's note becomes the label; fields without one show their mnemonic, as CB does below.
    form.addField("LE", LineEdit, -1, "Telefon");
    form.addField("NUM", R"({"TYPE": 1, "MIN": 0, "MAX": 100})");
    form.addField("CB", R"({"TYPE": 2, "V0": "ne", "V1": "da"})");
    form.addField("CO", R"({"TYPE": 3, "SEL": 0, "LIST": ["a", "b", "c"], "CANEDIT": false})");
    form.addField("CE", R"({"TYPE": 3, "SEL": 0, "LIST": ["a"], "CANEDIT": true})");
    form.addField("GB", R"({"TYPE": 4, "ITEMS": [{"LAB": "Da", "SAVE": "D"},
                          {"LAB": "Ne", "SAVE": "N"}]})");
    form.addField("TE", R"({"TYPE": 5, "LEN": 5, "RSPAN": 2, "CSPAN": 1, "MINHEI": 100})");
    form.addField("TN", R"({"TYPE": 5})");
    // A row with empty DATA still gets a field, a line edit that cannot be typed into.
    form.addField("EMPTY", QString());
    form.build();
    QCOMPARE(form.labelCell("Telefon").row, 0);
    QCOMPARE(form.field<DaxCheckBox>("CB")->text(), QStringLiteral("CB"));
    QVERIFY(form.field<DaxLineEdit>("EMPTY")->isReadOnly());

    const QAny values = QAny::fromJson(R"({"LE": "O'Neil", "NUM": "42", "CB": "da",
        "CO": "b", "CE": "prosto", "GB": "N", "TE": "dolgo besedilo", "TN": "brez meje",
        "EMPTY": "x", "OTHER": "1"})");
    QAny veh = vehicleWith(values.toJson());
    form.docu.setDocGridData(form.host.get(), veh);
    // Filling the form is not an edit by the user, so there is nothing to save yet.
    QVERIFY(!form.docu.saveButton()->isEnabled());
    QCOMPARE(form.field<DaxSpinBox>("NUM")->value(), 42);
    // The value da leaves the box unchecked, and so the read-back below gives V0, which is ne.
    QVERIFY(!form.field<DaxCheckBox>("CB")->isChecked());

    QAny back(QAny::Hash);
    QVERIFY(form.docu.getDocGridData(form.host.get(), back));
    const QAny doc = back.value("DOC").value("DOC");
    QCOMPARE(doc.value("LE").toString(), QStringLiteral("O'Neil"));
    QCOMPARE(doc.value("NUM").toLongLong(), 42);
    QCOMPARE(doc.value("CB").toString(), QStringLiteral("ne"));
    QCOMPARE(doc.value("CO").toString(), QStringLiteral("b"));
    QCOMPARE(doc.value("CE").toString(), QStringLiteral("prosto"));
    QCOMPARE(doc.value("GB").toString(), QStringLiteral("N"));
    // LEN 5 cuts "dolgo besedilo" to its first five characters, "dolgo".
    QCOMPARE(doc.value("TE").toString(), QStringLiteral("dolgo"));
    // Without a LEN the text is kept whole.
    QCOMPARE(doc.value("TN").toString(), QStringLiteral("brez meje"));
    // A read-only field still takes part in both directions, so its value is kept on saving.
    QCOMPARE(doc.value("EMPTY").toString(), QStringLiteral("x"));
    // OTHER has no row in the form and therefore does not appear in what is read back.
    QVERIFY(!doc.contains("OTHER"));
    // The values are read from a copy: filling added nothing to the record.
    QCOMPARE(veh.value("DOC").value("DOC").keys().size(), values.keys().size());
}

void TestDaxDocu::checkBoxValues()
{
    Form form;
    form.addField("CB", R"({"TYPE": 2, "V0": "0", "V1": "1"})");
    form.build();
    QAny veh = vehicleWith("{}");
    form.docu.setDocGridData(form.host.get(), veh);
    form.field<DaxCheckBox>("CB")->setChecked(true);
    QVERIFY(form.docu.getDocGridData(form.host.get(), veh));
    QCOMPARE(veh.value("DOC").value("DOC").value("CB").toString(), QStringLiteral("1"));
    // The record holds 1 from the read-back above. Unchecking the box by hand first shows that the
    // next fill really sets it from the record.
    form.field<DaxCheckBox>("CB")->setChecked(false);
    form.docu.setDocGridData(form.host.get(), veh);
    QVERIFY(form.field<DaxCheckBox>("CB")->isChecked());
}

// An empty MUSTEDIT field turns red and blocks saving; once it has text it gets its own COLOR back
// and the button is enabled.
void TestDaxDocu::mandatoryField()
{
    Form form;
    form.addField("MUST", R"({"TYPE": 0, "LEN": 20, "MUSTEDIT": true,
                            "COLOR": "background-color: #00ff00 "})");
    form.addField("FREE", LineEdit);
    form.build();
    QSignalSpy activity(&form.docu, &DaxDocu::pAct);
    form.docu.setDocGridData(form.host.get(), vehicleWith("{}"));
    // The typing goes into the other field: an edit anywhere makes the form check its mandatory
    // fields, and MUST is still empty.
    QTest::keyClicks(form.field<DaxLineEdit>("FREE"), QStringLiteral("x"));
    QVERIFY(activity.size() > 0);
    QCOMPARE(form.field<DaxLineEdit>("MUST")->styleSheet(),
             QStringLiteral("background-color: rgb(255, 0, 0)"));
    QVERIFY(!form.docu.saveButton()->isEnabled());
    QTest::keyClicks(form.field<DaxLineEdit>("MUST"), QStringLiteral("y"));
    QCOMPARE(form.field<DaxLineEdit>("MUST")->styleSheet(),
             QStringLiteral("background-color: #00ff00 "));
    QVERIFY(form.docu.saveButton()->isEnabled());

    QSignalSpy save(&form.docu, &DaxDocu::docSave);
    // A click emits docSave once and disables the button again, so a second save needs a new edit.
    form.docu.saveButton()->click();
    QCOMPARE(save.size(), 1);
    QVERIFY(!form.docu.saveButton()->isEnabled());
}

void TestDaxDocu::queriedItems()
{
    Form form;
    // The statement matches the rows of both Q and U, hence two items, the first being Q's own
    // note. The double quotes around the names are escaped for the JSON.
    form.addField("Q", R"({"TYPE": 3, "SEL": 1, "SQLFLD": "NOTE", "DEFIND": -1,
        "SQL": "select NOTE from orxG.PARAMS where MNEMONIC=\"Q\" or MNEMONIC=\"U\""})",
                  -1, "vrstica");
    // The row of Q, with the note vrstica, would match this condition, yet the list is expected to
    // stay empty: a statement with update in it, in mixed case and even inside a literal, gives no
    // items.
    form.addField("U", R"({"TYPE": 3, "SEL": 1, "SQLFLD": "NOTE",
        "SQL": "select NOTE from orxG.PARAMS where NOTE not like '%UpDaTe%'"})");
    form.build();
    QCOMPARE(form.field<DaxComboBox>("Q")->count(), 2);
    QCOMPARE(form.field<DaxComboBox>("Q")->itemText(0), QStringLiteral("vrstica"));
    QCOMPARE(form.field<DaxComboBox>("U")->count(), 0);
}

void TestDaxDocu::groupBoxWithoutMatch()
{
    Form form;
    form.addField("GB", R"({"TYPE": 4, "ITEMS": [{"LAB": "Da", "SAVE": "D"},
                          {"LAB": "Ne", "SAVE": "N"}]})");
    form.build();
    // D is filled in first so that a button is checked; the unknown value after it then has to
    // clear that choice.
    QAny veh = vehicleWith(R"({"GB": "D"})");
    form.docu.setDocGridData(form.host.get(), veh);
    veh = vehicleWith(R"({"GB": "?"})");
    form.docu.setDocGridData(form.host.get(), veh);
    for (QRadioButton *radio : form.field<DaxGroupBox>("GB")->findChildren<QRadioButton *>())
        QVERIFY(!radio->isChecked());
    QVERIFY(form.docu.getDocGridData(form.host.get(), veh));
    // With no button checked the read-back replaces the ? in the record by an empty text.
    QCOMPARE(veh.value("DOC").value("DOC").value("GB").toString(), QString());
}

// When MIN is above MAX, the minimum wins and the maximum is raised to it: 50 and 10 give a range
// of 50 to 50, with 50 the single value allowed.
void TestDaxDocu::spinBoxMinAboveMax()
{
    Form form;
    form.addField("NUM", R"({"TYPE": 1, "MIN": 50, "MAX": 10})");
    form.build();
    auto *spin = form.field<DaxSpinBox>("NUM");
    QCOMPARE(spin->minimum(), 50);
    QCOMPARE(spin->maximum(), 50);
}

QTEST_MAIN(TestDaxDocu)
#include "tst_daxdocu.moc"
