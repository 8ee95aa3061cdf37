/*
 * Checks the dialog that shows a vehicle's conversions and other register texts behind radio
 * buttons. The helpers build a vehicle record in memory, with the texts nested under the register
 * section, and read back the buttons, their grid cells and the text shown. Checking a button
 * replaces the text, and one test makes sure that this leaves the record as it was. No database is
 * needed.
 */
#include "docfixtures.h"
#include "vozutil/dialogpredelava.h"
#include "record/docrecord.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using namespace DocRecord;

namespace {

// The dialog looks for its texts two levels down, so they are wrapped the way a full vehicle
// record holds them.
QAny vehicleWith(const QAny &pod)
{
    QAny veh(QAny::Hash);
    veh[Column][SectionRegister] = pod;
    return veh;
}

// Takes key, value, key, value. A last key without a value is dropped, and an empty list gives an
// empty hash, the case of a vehicle with no register data.
QAny texts(const QStringList &keysAndValues)
{
    QAny pod(QAny::Hash);
    for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
        pod.insert(keysAndValues.at(i), QAny(keysAndValues.at(i + 1)));
    return pod;
}

// The buttons by text with their grid cells, "Predelava1@0,0".
QStringList buttonCells(DialogPredelava &dialog)
{
    // The cells are listed in the order the buttons were added to the layout, so comparing the
    // lists checks that order as well. The grid is expected to hold radio buttons and nothing
    // else, as the cast's result is used directly.
    QStringList cells;
    auto *grid = dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        auto *button = qobject_cast<QRadioButton *>(grid->itemAt(i)->widget());
        cells << QStringLiteral("%1@%2,%3").arg(button->text()).arg(row).arg(column);
    }
    return cells;
}

QString shownText(DialogPredelava &dialog)
{
    return dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
}

// Gives null when no button has that text. The callers use the result at once, so they ask for
// buttons their record must produce.
QRadioButton *button(DialogPredelava &dialog, const QString &text)
{
    for (QRadioButton *candidate : dialog.findChildren<QRadioButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

class TestDialogPredelava : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
    void tyreLines();
    void recordUnchanged();
    void grab();
};

void TestDialogPredelava::buttons_data()
{
    QTest::addColumn<QStringList>("pod");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("shown");
    // A button's cell depends on the conversion's number and not on how many there are: conversion
    // 3 sits in 1,0 with conversion 2 missing. The text shown at the start is that of conversion
    // 1.
    QTest::newRow("conversions 1 and 3")
        << QStringList { "Predelava1", "Kljuka", "Predelava3", "Plin" }
        << QStringList { "Predelava1@0,0", "Predelava3@1,0" } << "Kljuka";
    // The two kinds differ when empty: a conversion keeps its button, a remark gets none.
    QTest::newRow("empty conversion text keeps its button")
        << QStringList { "Predelava1", "", "Opomba", "" } << QStringList { "Predelava1@0,0" } << "";
    // With conversion 2 alone the button stays in 0,1, leaving 0,0 free, and nothing is chosen at
    // the start.
    QTest::newRow("only conversion 2")
        << QStringList { "Predelava2", "Spojler" } << QStringList { "Predelava2@0,1" } << "";
    // The remark's text is shown first here although conversion 6 has a button too.
    QTest::newRow("remark first") << QStringList { "Predelava6", "x", "Opomba", "Brez opomb" }
                                  << QStringList { "Predelava6@1,3", "Opomba@2,0" } << "Brez opomb";
    QTest::newRow("no register data") << QStringList() << QStringList() << "";
}

void TestDialogPredelava::buttons()
{
    QFETCH(QStringList, pod);
    QFETCH(QStringList, cells);
    QFETCH(QString, shown);
    DialogPredelava dialog(nullptr, vehicleWith(texts(pod)));
    QCOMPARE(buttonCells(dialog), cells);
    QCOMPARE(shownText(dialog), shown);
    // An empty text box could also come from a chosen button with an empty text, so this row
    // checks that the button itself is off. For an empty list value(0) gives an empty string and
    // the check is skipped.
    if (pod.value(0) == QLatin1String("Predelava2"))
        QVERIFY(!button(dialog, QStringLiteral("Predelava2"))->isChecked());
}

void TestDialogPredelava::tyreLines()
{
    DialogPredelava dialog(nullptr, vehicleWith(DocFixtures::carRegisterData()));
    QVERIFY(button(dialog, QStringLiteral("Predelava1"))->isChecked());
    // Checking a button by code emits the same toggled signal as a click, and the text follows
    // from that.
    button(dialog, QStringLiteral("Pnevm./Plat."))->setChecked(true);
    // Each tyre size gets a line of its own, the last one closed by a line break too, while a
    // plain text such as the remark has none.
    QCOMPARE(shownText(dialog), QStringLiteral("195/65 R15\n205/55 R16\n"));
    button(dialog, QStringLiteral("Opomba"))->setChecked(true);
    QCOMPARE(shownText(dialog), QStringLiteral("Brez opomb"));
}

void TestDialogPredelava::recordUnchanged()
{
    const QAny veh = vehicleWith(DocFixtures::carRegisterData());
    // The comparison needs a copy that does not follow changes made to the record through the
    // dialog, hence a clone.
    const QAny before = veh.clone();
    DialogPredelava dialog(nullptr, veh);
    // The tyre text is put together from several values, so the record is compared after that
    // button has been used.
    button(dialog, QStringLiteral("Pnevm./Plat."))->setChecked(true);
    QCOMPARE(veh, before);
}

void TestDialogPredelava::grab()
{
    // Two more conversions are added to the fixture so that the picture shows a fuller grid.
    QAny pod = DocFixtures::carRegisterData();
    pod.insert(regConversion(2), QAny(QStringLiteral("Zatemnjena stekla")));
    pod.insert(regConversion(3), QAny(QStringLiteral("Predelava na plin")));
    DialogPredelava dialog(nullptr, vehicleWith(pod));
    dialog.resize(800, 600);
    dialog.show();
    QVERIFY(dialog.grab().save(QStringLiteral(ORX_BINARY_DIR "/dialogpredelava.png")));
}

QTEST_MAIN(TestDialogPredelava)
#include "tst_dialogpredelava.moc"
