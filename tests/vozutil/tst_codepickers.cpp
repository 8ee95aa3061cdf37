/*
 * Checks the dialogs that pick a code from a list: the filter they build from a button or typed
 * text, the rows it leaves, the choice a click returns and the words looked up by id. The tests
 * name a picker by a string and hold it by its common base class, so one body serves all the kinds
 * in a table. Each test makes its station before its picker, which reads its list from there and
 * is destroyed first. Failed reads are provoked too, to see that old rows do not stay on the
 * screen.
 */
#include "codelists.h"
#include "docfixtures.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "vozutil/dialogbarva.h"
#include "vozutil/dialogdodnadgradnja.h"
#include "vozutil/dialogdrzava.h"
#include "vozutil/dialoggorivo.h"
#include "vozutil/dialogkategorija.h"
#include "vozutil/dialognadgradnja.h"
#include "writeoutcome.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Any kind not compared here ends as the country picker, so a misspelt kind in a table shows up as
// a wrong list and not as an error.
std::unique_ptr<DialogCodeList> makePicker(const QString &kind)
{
    if (kind == QLatin1String("kategorija"))
        return std::make_unique<DialogKategorija>(nullptr);
    if (kind == QLatin1String("nadgradnja"))
        return std::make_unique<DialogNadgradnja>(nullptr);
    if (kind == QLatin1String("dodnadgradnja"))
        return std::make_unique<DialogDodNadgradnja>(nullptr);
    if (kind == QLatin1String("barva"))
        return std::make_unique<DialogBarva>(nullptr);
    if (kind == QLatin1String("gorivo"))
        return std::make_unique<DialogGorivo>(nullptr);
    return std::make_unique<DialogDrzava>(nullptr);
}

QTableWidget *table(QDialog *dialog)
{
    // Every picker must keep this object name for its table; the callers use the pointer without a
    // check for null.
    return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

QStringList column(QDialog *dialog, int col)
{
    QStringList texts;
    QTableWidget *t = table(dialog);
    // Each cell of the column must hold an item, since its text is read without a check.
    for (int row = 0; row < t->rowCount(); ++row)
        texts << t->item(row, col)->text();
    return texts;
}

// "radio:<name>" checks a button, "type:<text>" types into the dialog's line edit.
void applyFilter(QDialog *dialog, const QString &action)
{
    // Takes all that follows the first colon: "type:1'%" gives "1'%". An empty action matches
    // neither branch and leaves the picker as it opened.
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("radio:"))) {
        QTest::mouseClick(dialog->findChild<QRadioButton *>(argument), Qt::LeftButton);
    } else if (action.startsWith(QLatin1String("type:"))) {
        // The line edit is found by its type alone, so this works whatever a picker calls it.
        QLineEdit *line = dialog->findChild<QLineEdit *>();
        line->setFocus();
        // The keys arrive one by one and add to the text already there: "Slo" passes through S and
        // Sl, and the filter follows each step.
        QTest::keyClicks(line, argument);
    }
}

} // namespace

class TestCodePickers : public QObject
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void clearButtonListsAll();
    void choice_data();
    void choice();
    void rejectLeavesNoChoice();
    void lookups_data();
    void lookups();
    void unreadListSaysSo_data();
    void unreadListSaysSo();
    void grabPickers();
};

void TestCodePickers::filters_data()
{
    // The values of a row are streamed in the order of these columns; the edition comes first
    // because the row helper below supplies it.
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("listed"); // column 1, in order; empty: only count rows
    QTest::addColumn<int>("rows");
    for (const EditionRow &edition : StationEditions) {
        // Starts a row under the edition's name, streams the edition and returns the row, so that
        // each entry below goes on with its own values. Every entry thus runs once for each
        // edition.
        const auto row = [&edition](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(edition.name),
                                                                        QLatin1String(name))))
                << int(edition.edition);
        };
        // An empty action checks the filter the picker opens with. The letter stands in the
        // condition itself, so there are no values to bind.
        row("category opens on M") << "kategorija"
                                   << ""
                                   << " where sifra1 like 'M%'" << QVariantList()
                                   << QStringList { DocFixtures::CarCategoryText,
                                                    "M2 - Avtobus do 5 t", "M3 - Avtobus nad 5 t" }
                                   << 3;
        row("category all") << "kategorija"
                            << "radio:radioButtonALL"
                            << " where opis <> ''" << QVariantList() << QStringList() << 18;
        row("category L") << "kategorija"
                          << "radio:radioButtonL"
                          << " where sifra1 like 'L%'" << QVariantList() << QStringList() << 7;
        // A filter that matches nothing must empty the table: the rows for M listed at the opening
        // have to go.
        row("category C, none stored")
            << "kategorija"
            << "radio:radioButtonC"
            << " where sifra1 like 'C%'" << QVariantList() << QStringList() << 0;
        row("body opens on A") << "nadgradnja"
                               << ""
                               << " where oznaka like 'A%'" << QVariantList() << QStringList() << 6;
        // The two pickers with an "all" button do not share its condition: this one leaves out a
        // description of '-1', the category picker an empty one.
        row("body all") << "nadgradnja"
                        << "radio:radioButtonALL"
                        << " where opis <> '-1'" << QVariantList() << QStringList() << 15;
        row("extra body") << "dodnadgradnja"
                          << ""
                          << "" << QVariantList() << QStringList() << 5;
        // Typed text is bound with a percent sign on both sides, so it matches anywhere in the
        // code: "%1%" finds both 1 and 10.
        row("colour containing 1") << "barva"
                                   << "type:1"
                                   << " where oznaka like ?" << QVariantList { "%1%" }
                                   << QStringList { "1 - Bela", "10 - Črna" } << 2;
        // The quote reaches the query inside a bound value and does not end the SQL text. The
        // typed "1'%" becomes "%1'%%", which no colour matches, so the list is empty without an
        // error.
        row("colour quote and percent")
            << "barva"
            << "type:1'%"
            << " where oznaka like ?" << QVariantList { "%1'%%" } << QStringList() << 0;
        row("fuel D") << "gorivo"
                      << "type:D"
                      << " where oznaka like ?" << QVariantList { "%D%" }
                      << QStringList { DocFixtures::DieselText, "DE - Dizel in elektrika" } << 2;
        // A typed percent sign is not escaped: "%%%" matches every code, and all six fuels are
        // listed.
        row("fuel percent is a wildcard")
            << "gorivo"
            << "type:%"
            << " where oznaka like ?" << QVariantList { "%%%" } << QStringList() << 6;
        // Countries are searched by the start of the name, so the percent sign stands only after
        // the typed text.
        row("country Slo") << "drzava"
                           << "type:Slo"
                           << " where IMESLO like ?" << QVariantList { "Slo%" }
                           << QStringList { "SI - Slovenija" } << 1;
        row("country quote") << "drzava"
                             << "type:Slo'"
                             << " where IMESLO like ?" << QVariantList { "Slo'%" } << QStringList()
                             << 0;
        // The order is that of the names and not of the codes shown before them: HU for Madžarska
        // comes after IT for Italija.
        row("countries by name") << "drzava"
                                 << ""
                                 << "" << QVariantList()
                                 << QStringList { "AT - Avstrija",  "BA - Bosna in Hercegovina",
                                                  "HR - Hrvaška",   "IT - Italija",
                                                  "HU - Madžarska", "DE - Nemčija",
                                                  "SI - Slovenija", "RS - Srbija" }
                                 << 8;
    }
}

void TestCodePickers::filters()
{
    QFETCH(int, edition);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, listed);
    QFETCH(int, rows);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    // Declared after the station, so the picker is gone before the station is.
    const auto picker = makePicker(kind);
    picker->show();
    applyFilter(picker.get(), action);
    QCOMPARE(picker->filterWhere(), condition);
    QCOMPARE(picker->filterValues(), values);
    // Rows that do not match the filter are never left standing.
    QCOMPARE(table(picker.get())->rowCount(), rows);
    // Rows of the table that give no texts are checked by their count alone.
    if (!listed.isEmpty())
        QCOMPARE(column(picker.get(), 1), listed);
}

void TestCodePickers::clearButtonListsAll()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogBarva picker(nullptr);
    picker.show();
    applyFilter(&picker, QStringLiteral("type:7"));
    // One row is left before the button is pressed, so the ten at the end can come only from
    // clearing the filter.
    QCOMPARE(table(&picker)->rowCount(), 1);
    QTest::mouseClick(picker.findChild<QToolButton *>(QStringLiteral("toolButtonClr")),
                      Qt::LeftButton);
    QVERIFY(picker.findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text().isEmpty());
    QCOMPARE(table(&picker)->rowCount(), 10);
}

void TestCodePickers::choice_data()
{
    // The row is the position in the list as the picker opens, from 0. A picker fills either the
    // id or the code: countries answer with a code and leave id at -1, the others give an id and
    // an empty code.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("clickedColumn");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("category, text column")
        << "kategorija" << 0 << 1 << 11 << "" << DocFixtures::CarCategoryText;
    // A click on the id column must choose the same record as one on its text.
    QTest::newRow("category, id column")
        << "kategorija" << 0 << 0 << 11 << "" << DocFixtures::CarCategoryText;
    QTest::newRow("fuel") << "gorivo" << 2 << 1 << 3 << "" << DocFixtures::DieselText;
    // SI is the seventh country in the order by name, so it stands in row 6.
    QTest::newRow("country") << "drzava" << 6 << 0 << -1 << "SI"
                             << "SI - Slovenija";
}

void TestCodePickers::choice()
{
    QFETCH(QString, kind);
    QFETCH(int, row);
    QFETCH(int, clickedColumn);
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(QString, text);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const auto picker = makePicker(kind);
    // The cell must lie in the visible part of the table for the click to reach it, so the dialog
    // is made large enough before it is shown.
    picker->resize(800, 600);
    picker->show();
    QTableWidget *t = table(picker.get());
    // visualRect() answers in the coordinates of the viewport, so the click below goes to the
    // viewport and not to the table.
    const QRect cell = t->visualRect(t->model()->index(row, clickedColumn));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // A single click both chooses and closes. The dialog was opened with show(), so its answer is
    // read from result().
    QCOMPARE(picker->result(), int(QDialog::Accepted));
    QCOMPARE(picker->id, id);
    QCOMPARE(picker->code, code);
    QCOMPARE(picker->text, text);
}

void TestCodePickers::rejectLeavesNoChoice()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogKategorija picker(nullptr);
    // exec() blocks until the dialog closes, so Escape is queued beforehand and is delivered from
    // the dialog's own event loop.
    QTimer::singleShot(0, &picker, [&picker] { QTest::keyClick(&picker, Qt::Key_Escape); });
    QCOMPARE(picker.exec(), int(QDialog::Rejected));
    // After a rejection a caller finds -1 and empty texts, the values that mean no choice.
    QCOMPARE(picker.id, -1);
    QVERIFY(picker.text.isEmpty());
    QVERIFY(picker.code.isEmpty());
}

void TestCodePickers::lookups_data()
{
    addEditionRows();
}

void TestCodePickers::lookups()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QCOMPARE(DialogKategorija::getKategorija(11), QString::fromUtf8(DocFixtures::CarCategoryText));
    // An id that is not in the list gives an empty text and no substitute word; the same holds for
    // fuel 0 below.
    QCOMPARE(DialogKategorija::getKategorija(999), QString());
    QCOMPARE(DialogNadgradnja::getNadgradnja(2), QString::fromUtf8(DocFixtures::HatchbackText));
    QCOMPARE(DialogDodNadgradnja::getDodNadgradnja(1),
             QString::fromUtf8(DocFixtures::NoExtraBodyText));
    QCOMPARE(DialogBarva::getBarva(6), QString::fromUtf8(DocFixtures::BlueText));
    QCOMPARE(DialogGorivo::getGorivo(2), QString::fromUtf8(DocFixtures::PetrolText));
    QCOMPARE(DialogGorivo::getGorivo(0), QString());
    // Countries are looked up by number here, though the picker returns their letters: 705 gives
    // the text of SI.
    QCOMPARE(CodeLists::countryText(705), QStringLiteral("SI - Slovenija"));
}

void TestCodePickers::unreadListSaysSo_data()
{
    addEditionRows();
}

// A list or a word that could not be read shows no row of before and no word, and says why.
void TestCodePickers::unreadListSaysSo()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const auto picker = makePicker("barva");
    picker->show();
    // The filter typed next matches two colours, so a longer list now makes leftover rows easy to
    // tell from filtered ones.
    QVERIFY(table(picker.get())->rowCount() > 2);
    TestSupport::bannerMessages();
    // Makes the next read fail in the way the edition allows. In the Field edition the list's file
    // stays away as long as the returned object lives; otherwise the server cuts its reply and
    // there is no object to hold.
    const auto away = [&]() -> std::unique_ptr<StationFileAway> {
        if (edition == TestStation::Field)
            return std::make_unique<StationFileAway>("orxG");
        station.setServerFault("cutQueryReplyAfter", 0);
        return nullptr;
    };
    std::unique_ptr<StationFileAway> file = away();
    applyFilter(picker.get(), "type:1");
    QCOMPARE(table(picker.get())->rowCount(), 0);
    QVERIFY(TestSupport::bannerMessages().contains(readFailedText("seznam ni osvežen.")));
    // Puts the file back in the Field edition and does nothing on a null pointer. The server fault
    // is not cleared here, so the test counts on it being spent by the failed read.
    file.reset();
    // The 0 is added to the 1 typed before, so the filter is now "10" and one colour remains. The
    // list recovers without being opened again.
    applyFilter(picker.get(), "type:0");
    QCOMPARE(column(picker.get(), 1), QStringList("10 - Črna"));

    // The single word is read by a path of its own, with its own message, so the failure is set up
    // a second time.
    file = away();
    QCOMPARE(DialogBarva::getBarva(6), QString());
    QVERIFY(TestSupport::bannerMessages().contains(
        readFailedText("besedilo šifranta ni prikazano.")));
    file.reset();
    // The same id gives its word once reading works again: the empty answer from the failed read
    // was not kept.
    QCOMPARE(DialogBarva::getBarva(6), QString::fromUtf8(DocFixtures::BlueText));
}

void TestCodePickers::grabPickers()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Saves a picture of three pickers at one size into the build folder. Only the saving is
    // checked; how they look is left to the eye.
    for (const char *kind : { "kategorija", "barva", "drzava" }) {
        const auto picker = makePicker(QLatin1String(kind));
        picker->resize(800, 600);
        picker->show();
        QVERIFY(picker->grab().save(
            QStringLiteral(ORX_BINARY_DIR "/picker-%1.png").arg(QLatin1String(kind))));
    }
}

QTEST_MAIN(TestCodePickers)
#include "tst_codepickers.moc"
