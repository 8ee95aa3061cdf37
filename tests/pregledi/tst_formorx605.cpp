/*
 * Drives the FormOrx605 inspection form the way an inspector would and checks what it shows, what
 * it refuses and what it hands over for saving. Panel holds the form alone and mostly emits its
 * widgets' signals directly, while OpenedInWindow reaches the form through the main window and the
 * lane, where its layout is measured under real mouse and key events. A record goes in through
 * onShowVeh, clicks on the tree, reasons, findings and groups change it, and Save sends it out
 * through updateVehicle together with a code that the tests read from a signal spy. Order matters:
 * the station and the login come before the form, an item is clicked before its reasons, and tests
 * with a lane stop its timer and poll by hand.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "otherworkstation.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formorx605.h"
#include "record/visrecord.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "testsupport.h"
#include "translations.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "visfixtures.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using namespace VisFixtures;

// Column 1 of the tree holds the item's ID. The walk takes hidden items too, so a test can find an
// item first and then ask whether a filter hid it. An item that stands under two groups appears
// twice, and the first copy in tree order is returned.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(1) == id)
            return *it;
    }
    // A null result is itself an answer: several tests use it to show that an item was left out of
    // the tree, not merely hidden.
    return nullptr;
}

// A missing item and an empty text look the same to the caller, an empty string. A row or column
// of -1 also ends here as an empty string, so a failed lookup shows up as a failed comparison
// instead of a crash.
QString cell(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The column of a catalogue key; the header shows its label.
int columnOf(QTableWidget *table, const QString &key)
{
    // Searching by key keeps the tests independent of the column order. A key without a column
    // gives -1, which cell() turns into an empty text.
    for (int c = 0; c < table->columnCount(); ++c) {
        if (headerKey(table, c) == key)
            return c;
    }
    return -1;
}

// A fresh station, the inspector logged in and the form over a record.
struct Panel
{
    // The station must exist before the form, because the form reads its catalogue from the
    // station's database while it is being built. The edition picks the kind of station and is the
    // field one unless a test asks for the network.
    explicit Panel(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        // The inspector is logged in before the form is built. Tests that need another person call
        // logIn again later with the form still open, which shows that the form looks at the login
        // of the moment and not at the one it started with.
        logIn(QString::fromUtf8(MainInspector));
        form = std::make_unique<FormOrx605>();
        form->resize(1280, 800);
        form->show();
        // The widgets are found by object name, so renaming one in the form's layout leaves a null
        // pointer here. No check follows, and the first test that uses the pointer would crash
        // instead of failing.
        tree = form->findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
        reasons = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetRaz"));
        findings = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetNap"));
        groups = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        save = form->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
        remark = form->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    }

    // Emits the tree's signal without a mouse press, so the form reacts but the tree's current
    // item does not change. A failed QVERIFY leaves this helper alone: the calling test is marked
    // as failed but runs on.
    void clickItem(const QString &id)
    {
        QTreeWidgetItem *item = findItem(tree, id);
        QVERIFY(item);
        emit tree->itemClicked(item, 0);
    }
    // Looks through the reasons on screen, with the reason's ID in column 0. They belong to the
    // item clicked last, so clickItem has to come first; otherwise the result is -1.
    int reasonRow(const QString &reasonId) const
    {
        for (int row = 0; row < reasons->rowCount(); ++row) {
            if (cell(reasons, row, 0) == reasonId)
                return row;
        }
        return -1;
    }
    // A grade cell of the reason row with this ID.
    void clickReason(const QString &reasonId, const char *grade)
    {
        // The grade is named by its catalogue key, such as NAPAKA, and not by the label in the
        // header. The same cell serves to add, regrade and remove, depending on the mark it holds
        // when clicked.
        const int row = reasonRow(reasonId);
        QVERIFY2(row >= 0, "reason not shown");
        emit reasons->cellClicked(row, columnOf(reasons, QLatin1String(grade)));
    }
    // The mark ("X" or "-") in a grade cell of the reason row with this ID.
    QString reasonMark(const QString &reasonId, const char *grade) const
    {
        // A reason that is not shown gives an empty text, which equals neither mark, so a
        // comparison with "X" or "-" fails as it should.
        return cell(reasons, reasonRow(reasonId), columnOf(reasons, QLatin1String(grade)));
    }
    // The record the form hands to the lane with its next save.
    QAny savedRecord()
    {
        // The spy has to be listening before the click, since the signal is expected during the
        // click itself and nothing waits for it afterwards. A disabled Save button ignores
        // click(), so the result is then an empty QAny.
        QSignalSpy spy(form.get(), &FormOrx605::updateVehicle);
        save->click();
        return spy.size() == 1 ? spy.at(0).at(0).value<QAny>() : QAny();
    }
    // The VIS the form hands to the lane with its next save.
    QAny saved(int expectedTip = 0)
    {
        // The signal's second argument is a code: 0 for a plain save, 9 when a second inspector is
        // stored with it. A save with another code than expected returns an empty QAny, so the
        // caller's comparison with a stored text fails. For example saved() after a save with code
        // 9 gives nothing.
        QSignalSpy spy(form.get(), &FormOrx605::updateVehicle);
        save->click();
        if (spy.size() != 1)
            return QAny();
        if (spy.at(0).at(1).toInt() != expectedTip)
            return QAny();
        return spy.at(0).at(0).value<QAny>().value(QStringLiteral("VIS"));
    }

    // Members are built from the top down and destroyed from the bottom up. With the station
    // first, it is ready before the form is made and still there while the form is torn down; the
    // order of these two must stay.
    TestStation station;
    std::unique_ptr<FormOrx605> form;
    QTreeWidget *tree = nullptr;
    QTableWidget *reasons = nullptr;
    QTableWidget *findings = nullptr;
    QTableWidget *groups = nullptr;
    QToolButton *save = nullptr;
    QPlainTextEdit *remark = nullptr;
};

// Findings are numbered from 1 in the record but from 0 in the list, so the finding in row 1 of
// the table is read with n = 2. A key that is not there gives an empty text.
QString key(const QAny &vis, const char *pattern, int n)
{
    return vis.value(QLatin1String(VisRecord::Findings)).value(visKey(pattern, n)).toString();
}

// Runs the statements in the order given and stops at the first that fails. Those already run stay
// in effect, so a false result leaves a half-changed catalogue and the caller should end its test.
bool replaceCatalogue(const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (!dbAccess()->exec(sql))
            return false;
    }
    return true;
}


// Whether the column's title lies within the header at either end of the view's sideways scroll.
bool titleInSight(QHeaderView *header, int column)
{
    // The header is shifted by itself to each end of the scroll range, without moving the view.
    // That suffices because only the title's place is asked for. A title wider than the header
    // fits at neither end.
    const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
    const int width = header->fontMetrics().horizontalAdvance(title);
    const auto atScroll = [&](int value) {
        header->setOffset(value);
        int left = header->sectionViewportPosition(column);
        // A centred title starts half the spare width into its section: in a section of 200 pixels
        // a title of 80 starts 60 pixels from the section's left edge. With another alignment the
        // title is taken to start at that edge.
        if (header->defaultAlignment() & Qt::AlignHCenter)
            left += (header->sectionSize(column) - width) / 2;
        return left >= 0 && left + width <= header->width();
    };
    auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
    const bool shown = atScroll(0) || atScroll(view->horizontalScrollBar()->maximum());
    // Puts the header back in line with the view's own scroll position; without this the titles
    // would stand beside the wrong columns in later checks and saved screens.
    header->setOffset(view->horizontalScrollBar()->value());
    return shown;
}

// VIS605 in the main window of a fresh station at 1280 x 800, opened over the car in slot 1 by
// an inspector with the demo inspector's name, or another.
struct OpenedInWindow
{
    explicit OpenedInWindow(TestStation::Edition edition,
                            const QString &firstName = QStringLiteral("Demo"),
                            const QString &lastName = QStringLiteral("Kontrolor"))
        : station(edition)
    {
        // If a step of the preparation fails, the constructor returns with form still null. A
        // constructor cannot report a failure to Qt Test, so each test that uses this struct
        // checks form before anything else.
        if (!station.isReady() || !VehFixtures::putIntoSlot(*dbAccess(), carInInspection())
            || !LoginFixtures::addInspector(lastName, firstName, QStringLiteral("geslo12")))
            return;
        MainWindow *window = station.window();
        window->resize(LayoutCheck::programWindowSize());
        window->show();
        // The answer to the login is arranged before showForm is called, because the login has to
        // be complete by the time showForm returns: the check that follows asks for it straight
        // away.
        LoginFixtures::logInWhenAsked(QStringLiteral("geslo12"));
        window->showForm();
        FormPregledi *preg = window->formPregledi();
        if (!preg || !loginDialog()->isLoggedIn())
            return;
        // With the timer stopped the lane reads the database when a test calls onTimer and not in
        // between, so a poll cannot change the screen in the middle of a measurement. The poll has
        // to run before a row can be selected.
        preg->lane()->stopTimer();
        preg->lane()->onTimer();
        preg->lane()->onVehSelected(0);
        // The size is set again because the window's content has changed since the first resize.
        // The layout tests measure at this size, so it must hold when the form opens.
        window->resize(LayoutCheck::programWindowSize());
        QTest::mouseClick(preg->workFormButton(FormPregledi::Form605), Qt::LeftButton);
        form = preg->workForm(FormPregledi::Form605);
        LayoutCheck::settle(window);
    }
    // Finds a widget of the form by object name and type. It goes through form without a check, so
    // it may be called only after the test has verified that the form opened.
    template <class View> View *view(const char *name) const
    {
        return form->findChild<View *>(QLatin1String(name));
    }

    // The station owns the main window in which the form lives; form is a plain pointer that this
    // struct does not delete and that must not be used once the station is gone.
    TestStation station;
    QWidget *form = nullptr;
};

// A view scrolls to a pressed item once the double-click interval is over (a coarse timer, late
// by up to a twentieth): a timer started after the press and twice as long times out later.
void waitPastDoubleClick()
{
    // With a double-click interval of 400 ms this timer runs for 1000 ms, far past a view's own
    // delayed scroll even if that comes late. The spy waits up to ten times as long, here 10
    // seconds, so a slow machine does not fail the test.
    QTimer past;
    past.setSingleShot(true);
    QSignalSpy over(&past, &QTimer::timeout);
    past.start(2 * (QApplication::doubleClickInterval() + 100));
    QVERIFY(over.wait(10 * past.interval()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. A slot whose
// name ends in _data fills the table of rows for the slot of the same name, which then runs once
// per row. The tests share no station or form, so one can be changed or run alone without the
// others; the installed translations and the style folder are what they have in common.
class TestFormOrx605 : public QObject
{
    Q_OBJECT

    // The program's own look, which the station's screens are laid out in.
    QTemporaryDir styleFolder;

private slots:
    void initTestCase();
    void catalogueColumnOfCategory_data();
    void catalogueColumnOfCategory();
    void treeFromCatalogue_data();
    void treeFromCatalogue();
    void catalogueReadOnceAndFiltersKept();
    void filterTakenOnReturn_data();
    void filterTakenOnReturn();
    void missingCatalogueIsReadAgain();
    void addFindingAndSave();
    void cellsSayWhatAClickDoes();
    void reminderStandsWhileTrue_data();
    void reminderStandsWhileTrue();
    void regradeKeepsOneFinding();
    void removeOwnNotAnothers();
    void regradeOnlyOwnFinding_data();
    void regradeOnlyOwnFinding();
    void saveAfterRemovingRenumbers();
    void unknownGradeRoundTrips();
    void remarkCutAt200();
    void remarkFromPickList();
    void remarkNeedsAFinding();
    void currentFindingShowsItsRemark_data();
    void currentFindingShowsItsRemark();
    void remarkLabelCountsItsCharacters();
    void closeAsksBeforeDroppingEdits_data();
    void closeAsksBeforeDroppingEdits();
    void administratorChangesNothing();
    void secondInspectorSavesWithCode9();
    void administratorsGroupIsTaken();
    void mainInspectorIsNotHisOwnSecond_data();
    void mainInspectorIsNotHisOwnSecond();
    void refreshKeepsUnsavedChanges();
    void ownSaveAfterACutReload_data();
    void ownSaveAfterACutReload();
    void settingsRoundTrip();
    void eventLogFollowsLogin();
    void grabWithRecord();
    void viewsShowRowsAndTitles_data();
    void viewsShowRowsAndTitles();
    void groupClickMovesNothing_data();
    void groupClickMovesNothing();
    // The rows carry the column "edition", which the test fetches as an int and casts back to
    // TestStation::Edition.
    void itemsInSightByKeysAndMouse_data() { addEditionRows(); }
    void itemsInSightByKeysAndMouse();
    void clickOnLastRowMovesNothing();
    void descriptionsWholeInTipAndStatusLine();
    void closedInspectionOffersNothing_data();
    void closedInspectionOffersNothing();
};

// The tests compare Slovenian texts and measure real widths, so the translations and the program's
// look must be in place before the first form is built. If a check fails here, Qt Test runs none
// of the test functions.
void TestFormOrx605::initTestCase()
{
    QVERIFY(installSlovenianTranslations(qApp));
    QVERIFY(TestSupport::setUpProgramLook(styleFolder));
}

void TestFormOrx605::catalogueColumnOfCategory_data()
{
    // A category of class M keeps its digit and has a column for it, while N, O and L share one
    // column for the whole class and R is looked up under T. The text after the code, as in "N1 -
    // tovorno", plays no part.
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("column");
    QTest::newRow("M2") << "M2 - avtobus"
                        << "M2";
    QTest::newRow("N1") << "N1 - tovorno"
                        << "N";
    QTest::newRow("R1") << "R1"
                        << "T";
    QTest::newRow("L3e") << "L3e - motorno kolo"
                         << "L";
    QTest::newRow("O2") << "O2"
                        << "O";
    // Small letters count as capitals. A letter with no column of its own, and an empty category,
    // fall back to M1.
    QTest::newRow("lower case") << "m1"
                                << "M1";
    QTest::newRow("other letter") << "X"
                                  << "M1";
    QTest::newRow("empty") << ""
                           << "M1";
    // With no digit to go by, a lone M stays M and does not take the M1 fallback.
    QTest::newRow("bare M") << "M"
                            << "M";
}

// The record holds nothing but the category, three levels down under DOC, which shows that
// catalogueColumn needs no other field.
void TestFormOrx605::catalogueColumnOfCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, column);
    QAny veh(QAny::Hash);
    veh[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("P_KATEGORIJA")]
        = QAny(category);
    QCOMPARE(catalogueColumn(veh), column);
}

void TestFormOrx605::treeFromCatalogue_data()
{
    addEditionRows();
}

// A parent listed after its child hides the child, "0" is a top level, an item with two groups
// shows twice; the field edition reads numbers, the network edition texts.
void TestFormOrx605::treeFromCatalogue()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The small catalogue must replace the station's own before the form is built. Item 3 is
    // listed before its parent 6 and is left out; 6 hangs under 1; 4 has no parent and is a top
    // level as well as 1, whose parent is 0. Item 5 has the groups A and B and so gets two copies
    // under 4.
    QVERIFY(replaceCatalogue(
        { QStringLiteral("delete from orxG.A14POSTAVKE"),
          QStringLiteral("delete from orxG.A15RAZLOGI"), QStringLiteral("drop table orxL.SLIST"),
          QStringLiteral("create table orxL.SLIST (ID INTEGER, SLED TEXT DEFAULT '')"),
          QStringLiteral("insert into orxG.A14POSTAVKE (ID,PREDHODNIK_ID,OZNAKA,OPIS) values "
                         "(1,0,'1','Zavore'),(3,6,'1.1.1','Otrok pred staršem'),"
                         "(6,1,'1.1','Stanje'),(4,NULL,'2','Krmilo'),(5,4,'2.1','Volan')"),
          QStringLiteral("update orxG.A14POSTAVKE set L=0 where ID=4"),
          QStringLiteral("insert into orxL.SLIST (ID,SLED) values (1,'A'),(6,'A'),(5,'A'),"
                         "(5,'B')"),
          QStringLiteral("insert into orxG.A15RAZLOGI values (10,5,'(a) Zračnost',1,0,1)") }));
    logIn(QString::fromUtf8(MainInspector));
    FormOrx605 form;
    auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
    auto *groups = form.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *reasons = form.findChild<QTableWidget *>(QStringLiteral("tableWidgetRaz"));
    // Two top levels remain, items 1 and 4, even though 1 names its parent as 0 and 4 as NULL.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QVERIFY(!findItem(tree, QStringLiteral("3")));
    QCOMPARE(findItem(tree, QStringLiteral("6"))->parent()->text(1), QStringLiteral("1"));
    // The second top level is item 4 and its two children are both item 5. Column 2 tells the
    // copies apart by their group, A first and then B.
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->child(1)->text(2), QStringLiteral("B"));
    // Two groups come from the catalogue and one row is added at the end that stands for all
    // groups together, which makes three.
    QCOMPARE(groups->rowCount(), 3);
    QCOMPARE(cell(groups, 2, 0), QStringLiteral("Vse skupine"));

    // Reason 10 was stored with the grade flags 1, 0, 1. The first and third grade can be given
    // and show "-", while the middle cell stays empty because that grade does not exist for the
    // reason.
    emit tree->itemClicked(findItem(tree, QStringLiteral("5")), 0);
    QCOMPARE(reasons->rowCount(), 1);
    QCOMPARE(cell(reasons, 0, 1), QStringLiteral("-"));
    QCOMPARE(cell(reasons, 0, 2), QString());
    QCOMPARE(cell(reasons, 0, 3), QStringLiteral("-"));
    // Item 1 has no reasons, so the table must be emptied; otherwise the reasons of item 5 would
    // stay on screen under the wrong item.
    emit tree->itemClicked(findItem(tree, QStringLiteral("1")), 0);
    QCOMPARE(reasons->rowCount(), 0);

    // Group B: only the B copy of item 5 and its parent are shown.
    emit groups->cellClicked(1, 0);
    // Item 4 has no group of its own and is shown only because a child matches. Item 1 goes, since
    // nothing beneath it belongs to group B.
    QVERIFY(!tree->topLevelItem(1)->isHidden());
    QVERIFY(tree->topLevelItem(1)->child(0)->isHidden());
    QVERIFY(!tree->topLevelItem(1)->child(1)->isHidden());
    QVERIFY(tree->topLevelItem(0)->isHidden());

    // A motorcycle is looked up in column L, where item 4 was set to 0. Item 4 disappears and
    // takes its child 5 with it, which leaves item 1 as the one top level.
    QAny bike = motorcycleOddGrade();
    form.onShowVeh(bike);
    QVERIFY(!findItem(tree, QStringLiteral("4")));
    QCOMPARE(tree->topLevelItemCount(), 1);
}

void TestFormOrx605::filterTakenOnReturn_data()
{
    // The key is stored as an int because the test data needs a plain type; the test casts it back
    // to Qt::Key. The column "said" holds the whole banner line, count included.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("tyresShown");
    QTest::newRow("Return") << int(Qt::Key_Return) << "pnevmatike"
                            << QString::fromUtf8("Postavke, ki vsebujejo »pnevmatike«: 6.") << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "pnevmatike"
                                  << QString::fromUtf8("Postavke, ki vsebujejo »pnevmatike«: 6.")
                                  << true;
    // A filter that matches nothing hides the whole tree. The banner therefore has to say so, or
    // the empty tree would look like a catalogue that failed to load.
    QTest::newRow("nothing matches")
        << int(Qt::Key_Return) << "zzz"
        << QString::fromUtf8("Nobena postavka ne vsebuje »zzz«: filter ne pokaže ničesar.")
        << false;
}

// The filter typed runs on Return as on its button, and the banner says what it took: the items
// it found or that it found none; the next run's words replace them.
void TestFormOrx605::filterTakenOnReturn()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QFETCH(bool, tyresShown);
    Panel panel;
    QVERIFY(panel.station.isReady());
    panel.form->onShowVeh(carInInspection());
    // The text is typed key by key and takes effect on the Return or Enter that follows. The
    // keypad's Enter is sent with its own modifier, as Qt reports it from a real keyboard.
    auto *filter = panel.form->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"));
    QTest::keyClicks(filter, typed);
    QTest::keyClick(filter, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Item 6023 is a tyre item and 101 is not, so 101 is hidden in every row, also in the one
    // where nothing matches. Both stay findable while hidden, because the filter hides items and
    // does not remove them.
    QCOMPARE(!findItem(panel.tree, QStringLiteral("6023"))->isHidden(), tyresShown);
    QVERIFY(findItem(panel.tree, QStringLiteral("101"))->isHidden());
    QVERIFY2(sysMsgStrip()->holdsMessage(said), qPrintable(sysMsgStrip()->currentMessage()));
    // Running an empty filter brings all items back, and the banner replaces the earlier filter
    // line instead of adding to it.
    filter->clear();
    QTest::keyClick(filter, Qt::Key_Return);
    QVERIFY(!findItem(panel.tree, QStringLiteral("101"))->isHidden());
    QVERIFY(!sysMsgStrip()->holdsMessage(said));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Filter je prazen: prikazane so vse postavke.")));
}

void TestFormOrx605::catalogueReadOnceAndFiltersKept()
{
    Panel panel;
    QVERIFY(panel.station.isReady());
    panel.form->onShowVeh(carInInspection());
    // The number of top levels for a car is kept for the comparison with the bus at the end.
    const int items = panel.tree->topLevelItemCount();
    QVERIFY(items > 5);
    // From here on the database has no catalogue items, so whatever the tree shows later can only
    // come from what the form keeps in memory.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxG.A14POSTAVKE")));

    auto *filter = panel.form->findChild<QLineEdit *>(QStringLiteral("lineEditFilter"));
    filter->setText(QStringLiteral("pnevmatike"));
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonFilter"))->click();
    QTreeWidgetItem *tyres = findItem(panel.tree, QStringLiteral("6023"));
    // Column 3 of an item holds "on" when the filter has matched it.
    QCOMPARE(tyres->text(3), QStringLiteral("on"));
    QVERIFY(findItem(panel.tree, QStringLiteral("101"))->isHidden());

    QAny other = carInInspection();
    other[QStringLiteral("REGNO")] = QAny(QStringLiteral("LJ ZZ-999"));
    panel.form->onShowVeh(other);
    // Compares the pointers, not the texts: a tree built anew would hold a different object for
    // the same item. The second car uses the same catalogue column, so the tree and its filter
    // marks stay as they were.
    QCOMPARE(findItem(panel.tree, QStringLiteral("6023")), tyres);
    QCOMPARE(tyres->text(3), QStringLiteral("on"));

    // Another column rebuilds from the catalogue in memory: the bus items come in.
    panel.form->onShowVeh(truckManyGroups());
    // Item 802 is not in the truck's column, so it is absent from the tree altogether. The bus
    // brings it in, with one top level more than the car had.
    QVERIFY(!findItem(panel.tree, QStringLiteral("802")));
    QAny bus = carInInspection();
    bus[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("P_KATEGORIJA")]
        = QAny(QStringLiteral("M3 - avtobus"));
    panel.form->onShowVeh(bus);
    QVERIFY(findItem(panel.tree, QStringLiteral("802")));
    QCOMPARE(panel.tree->topLevelItemCount(), items + 1);
}

void TestFormOrx605::missingCatalogueIsReadAgain()
{
    TestStation station(TestStation::Field);
    QVERIFY(station.isReady());
    // Only the table of reasons is taken away and the items are still there. Even so the tree
    // stays empty: a catalogue that is incomplete is not shown in part.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxG.A15RAZLOGI rename to A15OLD")));
    logIn(QString::fromUtf8(MainInspector));
    FormOrx605 form;
    auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Katalog napak ni na voljo!"));

    QVERIFY(dbAccess()->exec(QStringLiteral("alter table orxG.A15OLD rename to A15RAZLOGI")));
    // A failed read is not remembered as an empty catalogue. The next record shown makes the form
    // try again, so a station recovers without the form being opened anew.
    form.onShowVeh(carInInspection());
    QVERIFY(tree->topLevelItemCount() > 5);
}

void TestFormOrx605::addFindingAndSave()
{
    Panel panel;
    QVERIFY(panel.station.isReady());
    QAny veh = carInInspection();
    // The car fixture comes with findings of its own. An empty VIS takes them away, so the finding
    // added below is number 1.
    veh[QStringLiteral("VIS")] = QAny(QAny::Hash);
    panel.form->onShowVeh(veh);
    QCOMPARE(panel.findings->rowCount(), 0);
    // Item 602 is a heading without reasons of its own; its child 6023 has them.
    panel.clickItem(QStringLiteral("602"));
    QCOMPARE(panel.reasons->rowCount(), 0);
    panel.clickItem(QStringLiteral("6023"));
    panel.clickReason(QStringLiteral("60231"), "NAPAKA");
    QCOMPARE(panel.findings->rowCount(), 1);
    QVERIFY(panel.save->isEnabled());

    const QAny vis = panel.saved();
    QCOMPARE(vis.value(QStringLiteral("VISTEST605")).value(QStringLiteral("NUMERR")).toLongLong(),
             1);
    // The description is put together from the texts on the way down the tree, heading, item and
    // reason, joined with " - ". It begins at 5.2 and not at the top level 5, which is stored
    // separately as the finding's group.
    QCOMPARE(key(vis, VisRecord::Description, 1),
             QStringLiteral("5.2 Kolesa in pnevmatike - 5.2.3 Pnevmatike - "
                            "(a) Globina profila je premajhna"));
    // The record keeps the grade as one letter, N for NAPAKA, where the list on screen shows a
    // label. The other two grades are stored as P and K.
    QCOMPARE(key(vis, VisRecord::Grade, 1), QStringLiteral("N"));
    QCOMPARE(key(vis, VisRecord::ReasonId, 1), QStringLiteral("60231"));
    QCOMPARE(key(vis, VisRecord::ItemId, 1), QStringLiteral("6023"));
    QCOMPARE(key(vis, VisRecord::Inspector, 1), QString::fromUtf8(MainInspector));
    QCOMPARE(key(vis, VisRecord::Group, 1), QStringLiteral("5 Osi, kolesa, pnevmatike, vzmetenje"));
    // The finding's group goes to the inspector who recorded it.
    QCOMPARE(vis.value(QStringLiteral("SLED")).value(QStringLiteral("SLN6")).toString(),
             QString::fromUtf8(MainInspector));
    // Once the record has been handed over there is nothing left to save, so the button is
    // disabled until the next change.
    QVERIFY(!panel.save->isEnabled());
}

// The reason cells say which of them records a finding, the lists show labels, not catalogue
// keys, and the banner says that a finding was added and that Save stores it.
void TestFormOrx605::cellsSayWhatAClickDoes()
{
    Panel panel;
    QVERIFY(panel.station.isReady());
    panel.form->onShowVeh(carInInspection());
    panel.clickItem(QStringLiteral("6023"));
    const int row = panel.reasonRow(QStringLiteral("60231"));
    QVERIFY(row >= 0);
    QStringList headers;
    // The labels come from the translations installed in initTestCase; without them the comparison
    // would meet other texts.
    for (int c = 0; c < panel.reasons->columnCount(); ++c)
        headers << panel.reasons->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
             QStringList({ "Št.", "Pomanjkljivost", "Napaka", "Kritična napaka", "Opis" }));
    const QString howTo = QString::fromUtf8("Ugotovitev zapiše klik na polje »-« v stolpcu ocene");
    // The description's cell holds it whole above what a click does.
    const QTableWidgetItem *description = panel.reasons->item(row, 4);
    QCOMPARE(description->toolTip(), description->text() + QLatin1Char('\n') + howTo);
    QCOMPARE(panel.reasons->item(row, 0)->toolTip(), howTo);
    // The car's record has no finding for this reason yet, so a cell holds either "-", where a
    // click records a finding, or nothing, where the reason lacks that grade. In the second case
    // the tip also says where to click instead.
    for (const char *grade : { "POMANKLJIVOST", "NAPAKA", "KRITICNA_NAPAKA" }) {
        const QTableWidgetItem *item = panel.reasons->item(row, columnOf(panel.reasons, grade));
        const QString label = columnLabel(QLatin1String(grade));
        const QString expected = item->text() == QLatin1String("-")
            ? QString::fromUtf8("Klik zapiše ugotovitev: %1").arg(label)
            : QStringLiteral("Ta razlog nima ocene %1. %2").arg(label, howTo);
        QCOMPARE(item->toolTip(), expected);
    }

    // After the click the same cell does the opposite, and its tip has to change with it: another
    // click now takes the finding off.
    panel.clickReason(QStringLiteral("60231"), "NAPAKA");
    QCOMPARE(panel.reasons->item(row, columnOf(panel.reasons, "NAPAKA"))->toolTip(),
             QStringLiteral("Ugotovitev zapisana: Napaka; klik jo odstrani"));
    QVERIFY2(sysMsgStrip()->holdsMessage(
                 QString::fromUtf8("Ugotovitev dodana (Napaka): (a) Globina profila je premajhna. "
                                   "Shranite jo z gumbom »Shrani napake vozila«.")),
             qPrintable(sysMsgStrip()->currentMessage()));
    QCOMPARE(panel.findings->horizontalHeaderItem(2)->text(), QStringLiteral("Tip"));
    // The list shows the label "Napaka" while the saved record holds the letter N. Anything that
    // reads the grade from the table has to translate it back.
    QCOMPARE(cell(panel.findings, 0, 2), QStringLiteral("Napaka"));
    QCOMPARE(key(panel.saved(), VisRecord::Grade, 1), QStringLiteral("N"));
    // Saved, the finding needs no reminder.
    QVERIFY(!sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Ugotovitev dodana (Napaka): (a) Globina profila je premajhna. "
                          "Shranite jo z gumbom »Shrani napake vozila«.")));
}

void TestFormOrx605::reminderStandsWhileTrue_data()
{
    // The column "undo" names the branch the test takes, and "stands" says whether the reminder
    // for the first finding is still expected afterwards.
    QTest::addColumn<QString>("undo");
    QTest::addColumn<bool>("stands");
    QTest::newRow("X taken off") << "mark" << false;
    QTest::newRow("deleted from the findings") << "delete" << false;
    QTest::newRow("another vehicle") << "vehicle" << false;
    QTest::newRow("another finding added") << "another" << true;
}

// The banner's reminder to save a finding added stands while the finding waits to be saved:
// taken off, deleted or dropped, its line goes; regraded, the line names the new grade.
void TestFormOrx605::reminderStandsWhileTrue()
{
    QFETCH(QString, undo);
    QFETCH(bool, stands);
    Panel panel;
    QVERIFY(panel.station.isReady());
    panel.form->onShowVeh(carInInspection());
    panel.clickItem(QStringLiteral("6023"));
    // The reason's text is read from column 4 of the table and not written out, so the expected
    // reminder follows the catalogue.
    const QString reason = cell(panel.reasons, panel.reasonRow(QStringLiteral("60232")), 4);
    const auto reminder = [&reason](const char *grade) {
        return QString::fromUtf8("Ugotovitev dodana (%1): %2. "
                                 "Shranite jo z gumbom »Shrani napake vozila«.")
            .arg(QString::fromUtf8(grade), reason);
    };
    panel.clickReason(QStringLiteral("60232"), "POMANKLJIVOST");
    QVERIFY(sysMsgStrip()->holdsMessage(reminder("Pomanjkljivost")));
    // Regrading replaces the reminder and does not add a second one; two lines with different
    // grades for one finding would contradict each other.
    panel.clickReason(QStringLiteral("60232"), "KRITICNA_NAPAKA");
    QVERIFY(!sysMsgStrip()->holdsMessage(reminder("Pomanjkljivost")));
    QVERIFY(sysMsgStrip()->holdsMessage(reminder("Kritična napaka")));
    if (undo == QLatin1String("mark")) {
        // The cell holds "X" by now, so a click on it removes the finding and the mark goes back
        // to "-".
        panel.clickReason(QStringLiteral("60232"), "KRITICNA_NAPAKA");
        QCOMPARE(panel.reasonMark(QStringLiteral("60232"), "KRITICNA_NAPAKA"), QStringLiteral("-"));
    } else if (undo == QLatin1String("delete")) {
        int row = 0;
        // The new finding's row is looked up by its reason ID because the car brings other
        // findings with it. The row is then made current, since the delete button works on the
        // current finding.
        while (row < panel.findings->rowCount() && cell(panel.findings, row, 0) != "60232")
            ++row;
        QVERIFY(row < panel.findings->rowCount());
        panel.findings->setCurrentCell(row, 0);
        auto *del = panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"));
        QVERIFY(del->isEnabled());
        del->click();
        QCOMPARE(panel.reasonMark(QStringLiteral("60232"), "KRITICNA_NAPAKA"), QStringLiteral("-"));
    } else if (undo == QLatin1String("vehicle")) {
        // Another vehicle replaces the record and the unsaved finding is dropped with it, so a
        // reminder to save it would no longer be true.
        panel.form->onShowVeh(motorcycleOddGrade());
    } else {
        // A second finding gets its own line, and the first line must stay beside it because the
        // first finding still waits to be saved.
        panel.clickReason(QStringLiteral("60231"), "NAPAKA");
    }
    QCOMPARE(sysMsgStrip()->holdsMessage(reminder("Kritična napaka")), stands);
}

void TestFormOrx605::regradeKeepsOneFinding()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    panel.clickItem(QStringLiteral("6023"));
    // The car has three findings, so the new one is number 4. The second click gives the same
    // reason another grade, and the count must stay at 4 and not rise to 5.
    panel.clickReason(QStringLiteral("60232"), "POMANKLJIVOST");
    panel.clickReason(QStringLiteral("60232"), "KRITICNA_NAPAKA");
    QCOMPARE(panel.findings->rowCount(), 4);
    const QAny vis = panel.saved();
    QCOMPARE(key(vis, VisRecord::Grade, 4), QStringLiteral("K"));
    QCOMPARE(vis.value(QStringLiteral("VISTEST605")).value(QStringLiteral("NUMERR")).toLongLong(),
             4);
    // The regraded reason shows its one "X" under its new grade, now and when shown again from
    // the findings list; a click under another grade regrades, it never removes the finding.
    for (int shown = 0; shown < 2; ++shown) {
        QCOMPARE(panel.reasonMark(QStringLiteral("60232"), "KRITICNA_NAPAKA"), QStringLiteral("X"));
        QCOMPARE(panel.reasonMark(QStringLiteral("60232"), "POMANKLJIVOST"), QStringLiteral("-"));
        emit panel.findings->cellClicked(3, 0);
    }
    panel.clickReason(QStringLiteral("60232"), "POMANKLJIVOST");
    QCOMPARE(panel.findings->rowCount(), 4);
    QCOMPARE(key(panel.saved(), VisRecord::Grade, 4), QStringLiteral("P"));
}

void TestFormOrx605::removeOwnNotAnothers()
{
    Panel panel;
    panel.form->onShowVeh(motorcycleOddGrade());
    // The motorcycle's one finding belongs to another inspector. The delete button is pressed with
    // that finding current, and the row must still be there afterwards.
    panel.findings->setCurrentCell(0, 0);
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"))->click();
    QCOMPARE(panel.findings->rowCount(), 1);
    // Nor can the other inspector's finding be regraded.
    panel.clickItem(QStringLiteral("1107"));
    panel.clickReason(QStringLiteral("110712"), "X");
    panel.clickReason(QStringLiteral("110712"), "NAPAKA");
    QCOMPARE(cell(panel.findings, 0, 2), QStringLiteral("X"));
    QVERIFY(!panel.save->isEnabled());

    // The finding's own inspector logs in at the same open form, and now the same click takes the
    // finding off the list and leaves a change to save.
    logIn(QString::fromUtf8(OtherInspector));
    panel.clickReason(QStringLiteral("110712"), "NAPAKA");
    QCOMPARE(panel.findings->rowCount(), 0);
    QVERIFY(panel.save->isEnabled());
}

void TestFormOrx605::regradeOnlyOwnFinding_data()
{
    // Both rows make the same clicks and differ in who is logged in for the second one.
    QTest::addColumn<QString>("regrader");
    QTest::addColumn<bool>("regraded");
    QTest::newRow("own finding") << QString::fromUtf8(MainInspector) << true;
    QTest::newRow("another's finding") << QString::fromUtf8(OtherInspector) << false;
}

// The main inspector records a deficiency; then the regrader, logged in at the same panel,
// clicks the critical grade of the same reason.
void TestFormOrx605::regradeOnlyOwnFinding()
{
    QFETCH(QString, regrader);
    QFETCH(bool, regraded);
    Panel panel;
    QAny veh = carInInspection();
    // With no earlier findings the new one stands in row 0 and has number 1 in the saved record.
    veh[QStringLiteral("VIS")] = QAny(QAny::Hash);
    panel.form->onShowVeh(veh);
    panel.clickItem(QStringLiteral("6023"));
    panel.clickReason(QStringLiteral("60232"), "POMANKLJIVOST");
    QCOMPARE(panel.findings->rowCount(), 1);

    // The login changes while the form stays open, so the form has to compare the finding's
    // inspector with whoever is logged in at the time of the click.
    logIn(regrader);
    panel.clickReason(QStringLiteral("60232"), "KRITICNA_NAPAKA");
    QCOMPARE(panel.findings->rowCount(), 1);
    const int tip = columnOf(panel.findings, QStringLiteral("TIP"));
    QCOMPARE(cell(panel.findings, 0, tip),
             columnLabel(regraded ? "KRITICNA_NAPAKA" : "POMANKLJIVOST"));
    // The list and the reason cells are two views of one finding, and both have to agree: a
    // refused regrade must not leave an "X" under the critical grade.
    QCOMPARE(panel.reasonMark(QStringLiteral("60232"), "KRITICNA_NAPAKA"),
             QString(regraded ? "X" : "-"));

    // The first grade still waits to be saved, so Save works in both rows. The finding keeps the
    // main inspector as its author, whether or not it was regraded.
    const QAny vis = panel.saved();
    QCOMPARE(key(vis, VisRecord::Grade, 1), QString(regraded ? "K" : "P"));
    QCOMPARE(key(vis, VisRecord::Inspector, 1), QString::fromUtf8(MainInspector));
}

void TestFormOrx605::saveAfterRemovingRenumbers()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    // The first of the three findings goes. The second and third move up to the numbers 1 and 2,
    // so the numbering stays without a gap and NUMERR becomes 2.
    panel.findings->setCurrentCell(0, 0);
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"))->click();
    const QAny vis = panel.saved();
    const QAny section = vis.value(QStringLiteral("VISTEST605"));
    QCOMPARE(section.value(QStringLiteral("NUMERR")).toLongLong(), 2);
    QCOMPARE(key(vis, VisRecord::ReasonId, 1), QStringLiteral("50111"));
    QCOMPARE(key(vis, VisRecord::ReasonId, 2), QStringLiteral("20221"));
    // The keys of the old third finding must be gone from the record, not just uncounted. A set
    // left behind would be a stale copy of a finding that now has number 2.
    for (const char *pattern :
         { VisRecord::ReasonId, VisRecord::ItemId, VisRecord::Grade, VisRecord::Description,
           VisRecord::Remark, VisRecord::Group, VisRecord::Inspector })
        QVERIFY(!section.contains(visKey(pattern, 3)));
}

void TestFormOrx605::unknownGradeRoundTrips()
{
    // The record holds a grade letter that is none of P, N and K. Editing the remark gives the
    // form something to save, and the letter has to come back unchanged and not be replaced with a
    // known grade.
    Panel panel;
    panel.form->onShowVeh(motorcycleOddGrade());
    QCOMPARE(cell(panel.findings, 0, 2), QStringLiteral("X"));
    panel.findings->setCurrentCell(0, 0);
    panel.remark->setPlainText(QStringLiteral("preverjeno"));
    const QAny vis = panel.saved();
    QCOMPARE(key(vis, VisRecord::Grade, 1), QStringLiteral("X"));
    QCOMPARE(key(vis, VisRecord::Remark, 1), QStringLiteral("preverjeno"));
}

void TestFormOrx605::remarkCutAt200()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    // setCurrentCell moves the current cell but does not emit cellClicked, so the click is sent
    // separately. The two together are what a mouse click does.
    panel.findings->setCurrentCell(1, 0);
    emit panel.findings->cellClicked(1, 0);
    // Loading a stored remark into the box changes its text as typing does, but it must not count
    // as an edit.
    QVERIFY(!panel.save->isEnabled());
    const QString text(250, QLatin1Char('a'));
    // Of the 250 characters set here the first 200 stay. Cutting in the field itself means that
    // the inspector sees exactly what will be stored.
    panel.remark->setPlainText(text);
    // The field keeps what is stored, and says so.
    QCOMPARE(panel.remark->toPlainText(), text.left(200));
    QCOMPARE(panel.remark->toolTip(), QString::fromUtf8("Besedilo je skrajšano na 200 znakov"));
    const QAny vis = panel.saved();
    QCOMPARE(key(vis, VisRecord::Remark, 2), text.left(200));
}

void TestFormOrx605::remarkFromPickList()
{
    Panel panel;
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.vlist (VTEXT, VTYP) values ('Pripravljena opomba', 'REMARK')")));
    panel.form->onShowVeh(carInInspection());
    panel.findings->setCurrentCell(1, 0);
    emit panel.findings->cellClicked(1, 0);
    panel.remark->setPlainText(QStringLiteral("prva"));
    // The pick button opens a modal dialog and click() does not return until it is closed. The
    // code that answers the dialog therefore has to be scheduled before the click, and it runs
    // inside the dialog's own event loop.
    QTimer::singleShot(10, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *table = dialog->findChild<QTableWidget *>();
        QVERIFY(table);
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                if (table->item(row, column)
                    && table->item(row, column)->text() == QLatin1String("Pripravljena opomba")) {
                    emit table->cellClicked(row, column);
                    return;
                }
        // If the text is not in the list the dialog is closed all the same, so the test goes on to
        // fail at the comparison below instead of hanging.
        dialog->reject();
    });
    auto *pick = panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonRemList"));
    QVERIFY(pick->isEnabled());
    pick->click();
    // The picked text goes on a new line below what was already typed and does not replace it.
    QCOMPARE(panel.remark->toPlainText(), QStringLiteral("prva\nPripravljena opomba"));
    const QAny vis = panel.saved();
    QCOMPARE(key(vis, VisRecord::Remark, 2), QStringLiteral("prva\nPripravljena opomba"));
}

// Without a selected finding the remark has nowhere to go: the box takes no text and says why.
void TestFormOrx605::remarkNeedsAFinding()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    // A row and column of -1 leave the table without a current finding.
    panel.findings->setCurrentCell(-1, -1);
    QVERIFY(!panel.remark->isEnabled());
    QVERIFY(!panel.remark->placeholderText().isEmpty());
    panel.findings->setCurrentCell(0, 0);
    emit panel.findings->cellClicked(0, 0);
    QVERIFY(panel.remark->isEnabled());
    panel.remark->setFocus();
    // The finding already has a remark. Selecting it first makes the typed text replace it, so the
    // saved remark is the new word alone.
    panel.remark->selectAll();
    QTest::keyClicks(panel.remark, QStringLiteral("obrabljeno"));
    QVERIFY(panel.save->isEnabled());
    QVERIFY(panel.remark->placeholderText().isEmpty());
    QCOMPARE(key(panel.saved(), VisRecord::Remark, 1), QStringLiteral("obrabljeno"));
}

void TestFormOrx605::currentFindingShowsItsRemark_data()
{
    QTest::addColumn<bool>("byFocus");
    QTest::newRow("row made current") << false;
    QTest::newRow("list takes the focus") << true;
}

// A finding that is current without a click (the keys, the focus after a restart) has its own
// remark in the box, and nothing is changed by showing it.
void TestFormOrx605::currentFindingShowsItsRemark()
{
    QFETCH(bool, byFocus);
    Panel panel;
    // Keyboard focus is given only to widgets of the active window. Without the wait, the row in
    // which the list takes the focus could fail for reasons that lie outside the form.
    panel.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.form.get()));
    panel.form->onShowVeh(carInInspection());
    if (byFocus)
        panel.findings->setFocus();
    else
        panel.findings->setCurrentCell(0, 0);
    QTRY_COMPARE(panel.findings->currentRow(), 0);
    QCOMPARE(panel.remark->toPlainText(), QStringLiteral("levo spredaj"));
    QVERIFY(panel.remark->isEnabled());
    QVERIFY(!panel.save->isEnabled());
    // The second finding has no remark. The box must be emptied, or the text of the first would
    // seem to belong to the second and could be saved with it.
    panel.findings->setCurrentCell(1, 0);
    QCOMPARE(panel.remark->toPlainText(), QString());
}

// The label counts the characters of the remark shown, not the edits of the whole run.
void TestFormOrx605::remarkLabelCountsItsCharacters()
{
    Panel panel;
    auto *label = panel.form->findChild<QLabel *>(QStringLiteral("labelOpomba"));
    // The second round repeats the first at the same form. A counter of edits would by then show
    // more than 3, while the length of the text is 3 again.
    for (int round = 0; round < 2; ++round) {
        panel.form->onShowVeh(carInInspection());
        panel.findings->setCurrentCell(1, 0);
        emit panel.findings->cellClicked(1, 0);
        panel.remark->setFocus();
        QTest::keyClicks(panel.remark, QStringLiteral("abc"));
        QCOMPARE(label->text(), QStringLiteral("Opomba - 3"));
        panel.remark->clear();
    }
    panel.findings->setCurrentCell(0, 0);
    emit panel.findings->cellClicked(0, 0);
    // The first finding's stored remark "levo spredaj" has 12 characters, 4 and 7 with a space
    // between, and the label has to show that without anything being typed.
    QCOMPARE(label->text(), QStringLiteral("Opomba - 12"));
}

void TestFormOrx605::closeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<QString>("edit"); // "": none, "remark", or "second": the second inspector
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("saves");
    // With nothing edited no question is asked, so no answer is prepared and the form simply
    // closes.
    QTest::newRow("nothing edited") << "" << int(QMessageBox::NoButton) << true << 0;
    // Both kinds of edit meet the three answers. Cancel keeps the form open, Discard closes it
    // without a save, and Save closes it after exactly one.
    for (const char *edit : { "remark", "second" }) {
        const QByteArray name(edit);
        QTest::newRow(name + ", cancel") << edit << int(QMessageBox::Cancel) << false << 0;
        QTest::newRow(name + ", discard") << edit << int(QMessageBox::Discard) << true << 0;
        QTest::newRow(name + ", save") << edit << int(QMessageBox::Save) << true << 1;
    }
}

void TestFormOrx605::closeAsksBeforeDroppingEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, saves);
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    panel.findings->setCurrentCell(0, 0);
    emit panel.findings->cellClicked(0, 0);
    // Kept before the edit, to be compared with what the box shows after the edit has been
    // discarded.
    const QString stored = panel.remark->toPlainText();
    auto *second = panel.form->findChild<QPushButton *>(QStringLiteral("pushButton"));
    if (edit == QLatin1String("remark")) {
        panel.remark->setPlainText(QStringLiteral("natipkana opomba"));
    } else if (edit == QLatin1String("second")) {
        logIn(QString::fromUtf8(SecondInspector));
        // Pressing the button puts the logged-in inspector into the record as the second one. This
        // counts as an unsaved change even though no finding was touched.
        second->click();
        QCOMPARE(second->text(), QString::fromUtf8(SecondInspector));
        // What the screen shows is stored by Save.
        QVERIFY(panel.save->isEnabled());
        QVERIFY(panel.form->grab().save(
            QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formorx605-second.png"))));
    }
    const bool edited = !edit.isEmpty();
    QSignalSpy saved(panel.form.get(), &FormOrx605::updateVehicle);
    // The answer has to be set before close(), which asks the question and returns only when it is
    // settled. It is reset afterwards so that it cannot answer a later question by mistake.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    panel.form->close();
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QCOMPARE(panel.form->isVisible(), !closed);
    QCOMPARE(saved.size(), saves);
    if (saves && edit == QLatin1String("remark")) {
        const QAny vis = saved.at(0).at(0).value<QAny>().value(QStringLiteral("VIS"));
        QCOMPARE(key(vis, VisRecord::Remark, 1), QStringLiteral("natipkana opomba"));
    }
    if (saves && edit == QLatin1String("second")) {
        QCOMPARE(saved.at(0).at(1).toInt(), 9);
        QCOMPARE(docgValue(saved.at(0).at(0).value<QAny>(), DocgRecord::SecondInspector),
                 QString::fromUtf8(SecondInspector));
    }
    // Unsaved changes are left in one case, when there was an edit and the form stayed open. After
    // Save they are stored and after Discard they are gone.
    QCOMPARE(panel.form->hasUnsavedChanges(), edited && !closed);
    if (answer == QMessageBox::Discard && edit == QLatin1String("remark")) {
        // The form object outlives the closing, so the discarded text could still be in memory.
        // Clicking the finding again shows that it went back to the stored remark.
        emit panel.findings->cellClicked(0, 0);
        QCOMPARE(panel.remark->toPlainText(), stored);
    }
    if (answer == QMessageBox::Discard && edit == QLatin1String("second")) {
        QCOMPARE(second->text(), QStringLiteral("/"));
        // The next save stores the findings only, no second inspector.
        panel.form->show();
        panel.findings->setCurrentCell(0, 0);
        emit panel.findings->cellClicked(0, 0);
        panel.remark->setPlainText(QStringLiteral("druga opomba"));
        // This checks two things at once. With code 9 instead of 0 saved() would return an empty
        // QAny, whose type is not a hash, so a second inspector left over from the discarded edit
        // would be noticed.
        QCOMPARE(panel.saved(0).type(), QAny::Hash);
    }
}

void TestFormOrx605::administratorChangesNothing()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    // The administrator logs in after the record is shown, so the refusal has to come at the click
    // and cannot depend on how the form was opened. The car's three findings stay three.
    logIn(QStringLiteral("Administrator"));
    panel.clickItem(QStringLiteral("6023"));
    panel.clickReason(QStringLiteral("60231"), "NAPAKA");
    QCOMPARE(panel.findings->rowCount(), 3);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Administrator je prijavljen!"));
    panel.findings->setCurrentCell(0, 0);
    panel.remark->setPlainText(QStringLiteral("sprememba"));
    QVERIFY(!panel.save->isEnabled());
    emit panel.groups->cellClicked(3, 1);
    QCOMPARE(cell(panel.groups, 3, 1), QString());
    // The button is enabled by force to reach the code behind it. The save itself has to refuse
    // the administrator too, not just the disabled button.
    panel.save->setEnabled(true);
    QSignalSpy spy(panel.form.get(), &FormOrx605::updateVehicle);
    panel.save->click();
    QCOMPARE(spy.size(), 0);
}

void TestFormOrx605::secondInspectorSavesWithCode9()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    // The record's main inspector is another person, so whoever logs in here can become the second
    // one.
    logIn(QString::fromUtf8(SecondInspector));
    auto *second = panel.form->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QCOMPARE(second->text(), QStringLiteral("/"));
    // Taking group 4 makes the inspector the second one.
    emit panel.groups->cellClicked(3, 1);
    QCOMPARE(cell(panel.groups, 3, 1), QString::fromUtf8(SecondInspector));
    QCOMPARE(second->text(), QString::fromUtf8(SecondInspector));
    QSignalSpy spy(panel.form.get(), &FormOrx605::updateVehicle);
    panel.save->click();
    QCOMPARE(spy.size(), 1);
    // Code 9 tells the receiver that the second inspector is to be stored along with the findings.
    QCOMPARE(spy.at(0).at(1).toInt(), 9);
    const QAny veh = spy.at(0).at(0).value<QAny>();
    // The record holds the second inspector's surname and first name in fields of their own
    // besides the full name, so all of them must be set together.
    QCOMPARE(docgValue(veh, DocgRecord::SecondSurname), QStringLiteral("Kranjc"));
    QCOMPARE(docgValue(veh, DocgRecord::SecondFirstName), QStringLiteral("Marija"));
    second->click();
    // The inspector already holds this group, so another click on its cell gives the group back
    // and leaves the cell empty.
    emit panel.groups->cellClicked(3, 1);
    QCOMPARE(cell(panel.groups, 3, 1), QString());
    QCOMPARE(panel.saved(0).value(QStringLiteral("SLED")).value(QStringLiteral("SLN4")).toString(),
             QString());
}

// A group the record names the administrator in has no inspector: an inspector's click takes it.
void TestFormOrx605::administratorsGroupIsTaken()
{
    Panel panel;
    QAny car = carInInspection();
    // SLN4 belongs to row 3 of the groups table: the keys count from 1 and the rows from 0. The
    // name has to be there before the record is shown.
    car[QStringLiteral("VIS")][QStringLiteral("SLED")][QStringLiteral("SLN4")]
        = QAny(QStringLiteral("Administrator"));
    panel.form->onShowVeh(car);
    QCOMPARE(cell(panel.groups, 3, 1), QStringLiteral("Administrator"));
    emit panel.groups->cellClicked(3, 1);
    QCOMPARE(cell(panel.groups, 3, 1), QString::fromUtf8(MainInspector));
    // The group is taken by the main inspector, so the save carries the plain code 0.
    QCOMPARE(panel.saved(0).value(QStringLiteral("SLED")).value(QStringLiteral("SLN4")).toString(),
             QString::fromUtf8(MainInspector));
}

void TestFormOrx605::mainInspectorIsNotHisOwnSecond_data()
{
    // An empty "namedMain" means that the record names no main inspector and the lane's inspector,
    // under INSP, counts as the main one. In the second row both are given and the named one
    // decides.
    QTest::addColumn<QString>("laneInspector");
    QTest::addColumn<QString>("namedMain");
    QTest::newRow("lane's inspector") << QString::fromUtf8(MainInspector) << QString();
    // The inspectors' panel names the main inspector; the lane's is another.
    QTest::newRow("named main inspector")
        << QString::fromUtf8(OtherInspector) << QString::fromUtf8(MainInspector);
}

// The button names the second inspector, "/" while there is none; the main inspector pressing
// it is told why he cannot be his own second, and the record keeps no second inspector.
void TestFormOrx605::mainInspectorIsNotHisOwnSecond()
{
    QFETCH(QString, laneInspector);
    QFETCH(QString, namedMain);
    Panel panel;
    QAny car = carInInspection();
    car.insert(QStringLiteral("INSP"), QAny(laneInspector));
    if (!namedMain.isEmpty())
        setDocgValue(car, DocgRecord::MainInspector, namedMain);
    panel.form->onShowVeh(car);
    auto *second = panel.form->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QCOMPARE(second->text(), QStringLiteral("/"));
    second->click();
    QCOMPARE(second->text(), QStringLiteral("/"));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Glavni Preglednik in Preglednik 2 sta ista oseba"));
    // Taking a group gives the form a change to save. It must not make the main inspector the
    // second one, although the same click does that for another inspector.
    emit panel.groups->cellClicked(3, 1);
    const QAny veh = panel.savedRecord();
    QCOMPARE(docgValue(veh, DocgRecord::SecondInspector), QString());
}

void TestFormOrx605::ownSaveAfterACutReload_data()
{
    // With 0 the first reply after the save is cut, the poll's. With 1 the poll gets through and
    // the cut falls on the reload that follows it.
    QTest::addColumn<int>("passing"); // replies that pass before the cut
    QTest::addColumn<bool>("otherWrites");
    QTest::newRow("poll cut") << 0 << false;
    QTest::newRow("reload cut") << 1 << false;
    QTest::newRow("poll cut, another workstation writes") << 0 << true;
}

// The lane's read after a save is cut: the next save of the same panel is written over the
// version its own save made, and refused only for another workstation's change.
void TestFormOrx605::ownSaveAfterACutReload()
{
    QFETCH(int, passing);
    QFETCH(bool, otherWrites);
    // The replies that are cut come from a server, so this test needs the network edition.
    Panel panel(TestStation::Network);
    QVERIFY2(panel.station.isReady(), qPrintable(panel.station.errorText()));
    panel.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    const QAny car = carInInspection();
    // Slot 1 gets a car with an empty VIS and version 3. The first save therefore stores one
    // finding, and the count at the end shows whether the second save arrived.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("update orxR.vintest set REGNO=?, TDATE=?, STATUS=1, "
                       "VER=3, DOC=?, VIS='' where ID=1"),
        { "LJ AB-123", "2026-12-15 08:30:00", qanyToIniText(car.value(QStringLiteral("DOC"))) }));
    FormAllVeh lane;
    lane.stopTimer();
    // The connections close the circle: the lane gives the form the record, and the form's Save
    // goes back to the lane, which writes it. Both must be made before the lane selects the
    // vehicle.
    connect(&lane, &FormAllVeh::showVeh, panel.form.get(), &FormOrx605::onShowVeh);
    connect(panel.form.get(), &FormOrx605::updateVehicle, &lane, &FormAllVeh::onUpdateVehicle);
    lane.onTimer();
    lane.onVehSelected(0);
    panel.clickItem(QStringLiteral("6023"));
    panel.clickReason(QStringLiteral("60231"), "NAPAKA");
    panel.save->click();
    // The fault is set after the click, so the save itself gets through and the cut hits the read
    // that follows. The count of replies let through decides which part of that read is lost.
    QVERIFY(panel.station.setServerFault("cutReplyAfter", passing));
    // The lane's read after the save.
    QCoreApplication::processEvents();
    // The other workstation raises the version between the two saves, so the second save meets a
    // version that its own panel did not make.
    if (otherWrites)
        QVERIFY(OtherWorkstation(panel.station)
                    .exec(QStringLiteral("update orxR.vintest set MAKE='AUDI', VER=VER+1 where "
                                         "ID=1")));
    // The banner is cleared so that the check at the end concerns the second save alone.
    sysMsgStrip()->onClearMsg();
    panel.clickItem(QStringLiteral("6023"));
    panel.clickReason(QStringLiteral("60232"), "NAPAKA");
    panel.save->click();

    // The stored record is read over another workstation's access and not through the panel's
    // connection, so it shows what is really in the database.
    const QAny rows = OtherWorkstation(panel.station)
                          .access()
                          .query(QStringLiteral("select VIS from orxR.vintest where ID=1"));
    const QAny vis = iniTextToQAny(rows.value(0).value(QStringLiteral("VIS")).toString());
    // Two findings mean that both saves were written. One means that the second was refused, and
    // then the banner must say that the record has changed.
    QCOMPARE(vis.value(QStringLiteral("VISTEST605")).value(QStringLiteral("NUMERR")).toLongLong(),
             otherWrites ? 1 : 2);
    QCOMPARE(sysMsgStrip()->holdsMessage(recordChangedText()), otherWrites);
}

void TestFormOrx605::refreshKeepsUnsavedChanges()
{
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    panel.findings->setCurrentCell(0, 0);
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"))->click();
    QAny again = carInInspection();
    // It is the same vehicle in a newer version, as a poll would bring it. The removed finding
    // must not come back: two rows stay, not three.
    again[QStringLiteral("VER")] = QAny(9);
    panel.form->onShowVeh(again);
    QCOMPARE(panel.findings->rowCount(), 2);
    // A different vehicle is no refresh. The changes to the car are dropped and its findings must
    // not appear under the truck.
    panel.form->onShowVeh(truckManyGroups());
    QCOMPARE(panel.findings->rowCount(), 0);
    QVERIFY(!panel.save->isEnabled());
    // Eleven groups saved, twenty read back; the table shows the truck's own.
    QCOMPARE(panel.groups->rowCount(), 10);
}

void TestFormOrx605::settingsRoundTrip()
{
    TestStation station(TestStation::Field);
    logIn(QString::fromUtf8(MainInspector));
    QByteArray state;
    {
        FormOrx605 form;
        form.resize(1280, 800);
        form.show();
        auto *filterAll = form.findChild<QCheckBox *>(QStringLiteral("checkBoxFilterAll"));
        QVERIFY(filterAll->isChecked());
        filterAll->setChecked(false);
        auto *splitter = form.findChild<QSplitter *>(QStringLiteral("splitter_3"));
        splitter->setSizes({ 900, 300 });
        // The state is read back and not worked out from 900 and 300, because the splitter adjusts
        // the sizes asked for to the room it has.
        state = splitter->saveState();
    }
    // The inner block has ended and destroyed the first form, so its settings must be in the file
    // by now. Reading any earlier would find the old values.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("FormOrx605/FILTALL")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("FormOrx605/splitterSizes3")).toByteArray(), state);
    // A second form built on the same station has to start with the stored choices and without any
    // call from the test.
    FormOrx605 form;
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("checkBoxFilterAll"))->isChecked());
    QCOMPARE(form.findChild<QSplitter *>(QStringLiteral("splitter_3"))->saveState(), state);
}

void TestFormOrx605::eventLogFollowsLogin()
{
    Panel panel;
    auto *log = panel.form->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    panel.form->onShowVeh(carInInspection());
    QVERIFY(!log->isVisible());
    QCOMPARE(log->topLevelItemCount(), 0);

    // Decided for every record: a global administrator, then an inspector.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));
    DialogLogin *login = loginDialog();
    login->resetLogin();
    login->findChild<QLineEdit *>("lineEditUser")->setText("qupiv");
    QTest::keyClicks(login->findChild<QLineEdit *>("lineEditPass"), "globalno1");
    QTest::keyClick(login->findChild<QLineEdit *>("lineEditPass"), Qt::Key_Return);
    QTRY_VERIFY(login->isGlobalAdmin());
    // The event log is decided when a record is shown and not at the login, so a record has to be
    // shown after the change of user. It has another registration number, which makes it a
    // different vehicle.
    QAny other = carInInspection();
    other.insert(QStringLiteral("REGNO"), QAny(QStringLiteral("CE DRUGI-1")));
    panel.form->onShowVeh(other);
    QVERIFY(log->isVisible());
    const int entries = log->topLevelItemCount();
    QVERIFY(entries > 0);
    logIn(QString::fromUtf8(MainInspector));
    panel.form->onShowVeh(carInInspection());
    QVERIFY(!log->isVisible());
    // For an inspector the log is hidden but not read again, so the number of entries stays what
    // the administrator's view left.
    QCOMPARE(log->topLevelItemCount(), entries);
}

void TestFormOrx605::grabWithRecord()
{
    // Checks that the form can be drawn with a record and a chosen finding and that the picture
    // can be written. The picture is there to be looked at; nothing compares it.
    Panel panel;
    panel.form->onShowVeh(carInInspection());
    emit panel.findings->cellClicked(0, 0);
    const QString file = QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formorx605.png"));
    QVERIFY(panel.form->grab().save(file));
}

void TestFormOrx605::viewsShowRowsAndTitles_data()
{
    addEditionRows();
}

// The defect table shows rows as it opens, the items of every group fit their width, and the
// findings' columns are titled and whole.
void TestFormOrx605::viewsShowRowsAndTitles()
{
    QFETCH(int, edition);
    OpenedInWindow opened { TestStation::Edition(edition) };
    QVERIFY(opened.form && opened.form->isVisible());
    auto *reasons = opened.view<QTableWidget>("tableWidgetRaz");
    auto *tree = opened.view<QTreeWidget>("treeWidget605");
    auto *groups = opened.view<QTableWidget>("tableWidget");
    auto *findings = opened.view<QTableWidget>("tableWidgetNap");
    QStringList problems;
    // Problems are gathered in a list and not checked one by one, so a single run reports
    // everything that is wrong with the layout at this size.
    const auto wholeRows = [&](QAbstractItemView *view, int least) {
        const int whole = LayoutCheck::wholeRows(view);
        if (whole < least)
            problems << view->objectName() + QStringLiteral(" shows %1 rows").arg(whole);
    };
    emit groups->cellClicked(0, 0);
    LayoutCheck::settle(opened.form);
    if (tree->horizontalScrollBar()->isVisible())
        problems << QStringLiteral("the items of group 0 scroll sideways");
    QTreeWidgetItem *item = tree->topLevelItem(0);
    QVERIFY(item);
    // A heading may have no reasons, so its first child is clicked where there is one, to give the
    // reasons table rows to show.
    emit tree->itemClicked(item->childCount() ? item->child(0) : item, 0);
    LayoutCheck::settle(opened.form);
    // With no finding chosen the remark box shows its hint whole.
    auto *remark = opened.view<QPlainTextEdit>("plainTextEdit");
    // The hint is measured as the box wraps it, in the width left between the document's margins.
    // With a margin of 4 and a viewport 300 wide that is 292 pixels, and the height must have room
    // for another 8.
    const QRect hint = remark->fontMetrics().boundingRect(
        QRect(0, 0, remark->viewport()->width() - 2 * int(remark->document()->documentMargin()), 0),
        Qt::TextWordWrap, remark->placeholderText());
    if (hint.height() + 2 * remark->document()->documentMargin() > remark->viewport()->height())
        problems << QStringLiteral("the remark's hint needs %1 px of the box's %2")
                        .arg(hint.height())
                        .arg(remark->viewport()->height());
    // A finding is chosen only now, because the hint measured above is shown while none is.
    emit findings->cellClicked(0, 0);
    LayoutCheck::settle(opened.form);
    QVERIFY(LayoutCheck::saveScreen(opened.station.window(),
                                    QStringLiteral("vis605-") + QTest::currentDataTag()));
    // Enough of each step to pick a finding without scrolling a view of one row.
    wholeRows(reasons, 2);
    wholeRows(groups, 3);
    int itemsWhole = 0;
    // Items under a collapsed parent have no rectangle on screen and do not count, and an item cut
    // at an edge is not contained in the viewport. Each item wholly in sight adds one.
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it)
        itemsWhole += tree->viewport()->rect().contains(tree->visualItemRect(*it));
    if (itemsWhole < 2)
        problems << QStringLiteral("the items show %1 rows").arg(itemsWhole);
    QVERIFY(findings->rowCount() > 1);
    wholeRows(findings, 2);
    // The casts give both tables one common type, which the braced list needs.
    for (QAbstractItemView *view : { static_cast<QAbstractItemView *>(reasons),
                                     static_cast<QAbstractItemView *>(findings) })
        problems << LayoutCheck::cutTexts(view);
    if (!titleInSight(findings->horizontalHeader(), 3))
        problems << QStringLiteral("the description's title is out of sight");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The tree of group 0 opens with every column in sight and unscrolled, beside whole rows of
// groups; an item reached with the arrow keys shows its reasons as a click does, and every
// reason of an item is in sight.
void TestFormOrx605::itemsInSightByKeysAndMouse()
{
    QFETCH(int, edition);
    OpenedInWindow opened { TestStation::Edition(edition) };
    QVERIFY(opened.form && opened.form->isVisible());
    auto *tree = opened.view<QTreeWidget>("treeWidget605");
    auto *groups = opened.view<QTableWidget>("tableWidget");
    auto *reasons = opened.view<QTableWidget>("tableWidgetRaz");
    QStringList problems;
    // A real click at the middle of the first row, because the test is about what the mouse does
    // to the view and an emitted signal would not scroll anything.
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(groups->model()->index(0, 0)).center());
    LayoutCheck::settle(opened.form);
    if (tree->horizontalScrollBar()->value() != 0)
        problems << QStringLiteral("the items open scrolled sideways");
    problems << LayoutCheck::columnsOutOfSight(tree);
    for (int row : LayoutCheck::cutRows(groups))
        problems << QStringLiteral("group %1 is cut").arg(groups->item(row, 0)->text());

    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    // Right opens the first top level and Down goes to its first child. The check for a parent
    // below makes sure that the keys really reached a child.
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);
    QTreeWidgetItem *reached = tree->currentItem();
    QVERIFY(reached && reached->parent());
    if (reasons->rowCount() == 0)
        problems << QStringLiteral("%1 reached by the keys shows no reasons").arg(reached->text(0));

    // The last row stands for all groups. It is clicked to lift the filter of group 0, which could
    // hide the item looked for next.
    const QModelIndex allGroups = groups->model()->index(groups->rowCount() - 1, 0);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(allGroups).center());
    tree->expandAll();
    LayoutCheck::settle(opened.form);
    // Without the recursive flag findItems would look at the top levels alone. Exactly one match
    // is required, so that the click below cannot land on another item.
    const QList<QTreeWidgetItem *> found
        = tree->findItems(QStringLiteral("8.2.1.2"), Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    tree->scrollToItem(found.first());
    LayoutCheck::settle(opened.form);
    // On the item's text, whatever the columns' widths.
    const QRect row = tree->visualItemRect(found.first());
    // Ten pixels beyond the icon's width the click is clear of the icon and the branch arrow on
    // the left, so it selects the item and does not fold it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + tree->iconSize().width() + 10, row.center().y()));
    LayoutCheck::settle(opened.form);
    QCOMPARE(tree->currentItem(), found.first());
    QVERIFY2(reasons->rowCount() > 1, qPrintable(problems.join(QStringLiteral("; "))));
    // Each reason has to be wholly in sight; one hidden below the edge could be missed by the
    // inspector when grading.
    if (LayoutCheck::wholeRows(reasons) < reasons->rowCount())
        problems << QStringLiteral("8.2.1.2 shows %1 of its %2 reasons")
                        .arg(LayoutCheck::wholeRows(reasons))
                        .arg(reasons->rowCount());
    QVERIFY(LayoutCheck::saveScreen(opened.station.window(),
                                    QStringLiteral("vis605-items-") + QTest::currentDataTag()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The tree shows whole rows: a click on the last row in sight picks that row, and nothing moves
// under the pointer: the next click at the same place finds the same item.
void TestFormOrx605::clickOnLastRowMovesNothing()
{
    OpenedInWindow opened { TestStation::Field };
    QVERIFY(opened.form && opened.form->isVisible());
    auto *tree = opened.view<QTreeWidget>("treeWidget605");
    auto *groups = opened.view<QTableWidget>("tableWidget");
    const QModelIndex allGroups = groups->model()->index(groups->rowCount() - 1, 0);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualRect(allGroups).center());
    tree->expandAll();
    LayoutCheck::settle(opened.form);
    QTreeWidgetItem *last = nullptr;
    const int bottom = tree->viewport()->height();
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        const QRect place = tree->visualItemRect(*it);
        // An item must lie wholly below the viewport or end inside it. In a viewport 300 high a
        // row from 280 to 299 passes, since a rectangle's bottom is its last pixel, while one from
        // 290 to 309 is cut and fails.
        QVERIFY2(place.top() >= bottom || place.bottom() < bottom,
                 qPrintable(QStringLiteral("%1 lies at %2..%3 of %4")
                                .arg((*it)->text(0))
                                .arg(place.top())
                                .arg(place.bottom())
                                .arg(bottom)));
        if (place.top() >= 0 && place.bottom() < bottom)
            last = *it;
    }
    QVERIFY2(last && last != tree->topLevelItem(0), "the tree shows less than two rows");
    // The click goes near the lower edge of the row, where the slightest scroll would put another
    // item under the pointer.
    const QPoint at(tree->visualItemRect(last).left() + tree->iconSize().width() + 10,
                    tree->visualItemRect(last).bottom() - 2);
    const int scrolled = tree->verticalScrollBar()->value();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The scroll to a pressed item comes with a delay. Comparing straight after the click would
    // pass even if the tree moved a moment later.
    waitPastDoubleClick();
    LayoutCheck::settle(opened.form);
    QCOMPARE(tree->currentItem(), last);
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QCOMPARE(tree->itemAt(at), last);

    // The keys still bring the item they make current into sight.
    tree->setFocus();
    // The current item was the last one in sight, so the next one lies below the edge and the tree
    // has to scroll to show it.
    QTest::keyClick(tree, Qt::Key_Down);
    LayoutCheck::settle(opened.form);
    QVERIFY(tree->currentItem() != last);
    // Whole, or from its top where it is higher than the tree.
    const QRect reached = tree->visualItemRect(tree->currentItem());
    QVERIFY2(reached.top() == 0 || tree->viewport()->rect().contains(reached),
             qPrintable(QStringLiteral("the item reached lies at %1..%2 of %3")
                            .arg(reached.top())
                            .arg(reached.bottom())
                            .arg(tree->viewport()->height())));
}

// A reason's and a finding's description, which their columns may cut, stand whole in the cell's
// tip and, with the pointer on the cell, in the status line below the form.
void TestFormOrx605::descriptionsWholeInTipAndStatusLine()
{
    OpenedInWindow opened { TestStation::Field };
    QVERIFY(opened.form && opened.form->isVisible());
    auto *tree = opened.view<QTreeWidget>("treeWidget605");
    auto *reasons = opened.view<QTableWidget>("tableWidgetRaz");
    auto *findings = opened.view<QTableWidget>("tableWidgetNap");
    QStatusBar *statusLine = opened.station.window()->statusBar();
    const QList<QTreeWidgetItem *> found
        = tree->findItems(QStringLiteral("8.2.1.2"), Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    emit tree->itemClicked(found.first(), 0);
    LayoutCheck::settle(opened.form);
    QVERIFY(reasons->rowCount() > 0 && findings->rowCount() > 0);
    // What is wrong with the description's tip and the status line with the pointer on it.
    const auto pointAt = [&](QTableWidget *table, int row, int column) {
        const QTableWidgetItem *cell = table->item(row, column);
        const QString where = QStringLiteral("%1 row %2: ").arg(table->objectName()).arg(row);
        if (!cell || cell->text().isEmpty())
            return where + QStringLiteral("no description");
        if (!cell->toolTip().startsWith(cell->text()))
            return where + QStringLiteral("the tip says ") + cell->toolTip();
        // The cell is scrolled into view first, because the pointer can only rest on a cell that
        // is on screen.
        table->scrollToItem(cell);
        const QRect place = table->visualItemRect(cell);
        // In a column wider than the view the middle of the cell may be out of sight. With its
        // middle at 700 in a viewport 500 wide the pointer goes to 495 instead, still on the same
        // cell.
        QTest::mouseMove(
            table->viewport(),
            QPoint(qMin(place.center().x(), table->viewport()->width() - 5), place.center().y()));
        if (!QTest::qWaitFor([&] { return statusLine->currentMessage() == cell->text(); }))
            return where + QStringLiteral("the status line says ") + statusLine->currentMessage();
        return QString();
    };
    QStringList problems;
    for (int row = 0; row < reasons->rowCount(); ++row)
        problems << pointAt(reasons, row, 4);
    for (int row = 0; row < findings->rowCount(); ++row)
        problems << pointAt(findings, row, 3);
    // A row in order gives an empty text; taking those out leaves the real problems.
    problems.removeAll(QString());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    // So does the remark box's hint while no finding is chosen.
    auto *remark = opened.view<QPlainTextEdit>("plainTextEdit");
    // The clicks above went to the tree and the pointer only passed over the findings, so no
    // finding is current and the hint is still shown.
    QCOMPARE(findings->currentRow(), -1);
    QVERIFY(!remark->placeholderText().isEmpty());
    QCOMPARE(remark->toolTip(), remark->placeholderText());
    QTest::mouseMove(remark, remark->rect().center());
    QTRY_COMPARE(statusLine->currentMessage(), remark->placeholderText());
    QVERIFY(LayoutCheck::saveScreen(opened.station.window(), QStringLiteral("vis605-tips")));
}

// Assigning a group to the inspector and taking it back, each by a click at the same place:
// the table and its columns keep their places and the table does not scroll, so the second
// click finds the same group and no other.
void TestFormOrx605::groupClickMovesNothing_data()
{
    // The names make up the inspector who logs in. "narrowed" says whether the splitter is moved
    // before the clicks.
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<bool>("narrowed");
    QTest::newRow("demo inspector") << "Demo"
                                    << "Kontrolor" << false;
    // The group's inspector becomes the second one, with a name longer than the button's room.
    QTest::newRow("long name") << "Aleksandra" << QString::fromUtf8("Novak-Kovačič Zupančič")
                               << false;
    // The user has narrowed the groups below their columns: the table scrolls sideways.
    QTest::newRow("narrowed groups") << "Demo"
                                     << "Kontrolor" << true;
}

void TestFormOrx605::groupClickMovesNothing()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(bool, narrowed);
    OpenedInWindow opened { TestStation::Field, firstName, lastName };
    QVERIFY(opened.form && opened.form->isVisible());
    auto *groups = opened.view<QTableWidget>("tableWidget");
    if (narrowed) {
        auto *splitter = opened.form->findChild<QSplitter *>(QStringLiteral("splitter"));
        // The groups get half the width of their first column and the neighbour gets the rest.
        // With a column of 200 pixels and room for 1200 that makes 100 and 1100. The check below
        // confirms that the table now scrolls sideways.
        const int room = splitter->width() - splitter->handleWidth();
        const int narrow = groups->columnWidth(0) / 2;
        splitter->setSizes({ narrow, room - narrow });
        LayoutCheck::settle(opened.form);
        QVERIFY(groups->horizontalScrollBar()->maximum() > 0);
    }
    int free = 0;
    // Looks for the first group without an inspector. The last row stands for all groups and is
    // left out of the search, so free has to end above it.
    while (free < groups->rowCount() - 1 && !cell(groups, free, 1).isEmpty())
        ++free;
    QVERIFY(free < groups->rowCount() - 1);
    const QWidget *title = opened.form->findChild<QLabel *>(QStringLiteral("labelHeader"));
    // Writes the positions down as texts, so two states compare with one call and a failure shows
    // which column, scroll value or title has moved.
    const auto places = [groups, title] {
        const QPoint table = groups->mapTo(groups->window(), QPoint());
        QStringList columns { QStringLiteral("table at %1,%2").arg(table.x()).arg(table.y()) };
        for (int column = 0; column < groups->columnCount(); ++column)
            columns << QStringLiteral("%1+%2")
                           .arg(groups->columnViewportPosition(column))
                           .arg(groups->columnWidth(column));
        columns << QStringLiteral("scrolled %1,%2")
                       .arg(groups->horizontalScrollBar()->value())
                       .arg(groups->verticalScrollBar()->value());
        // The title above, beside the second inspector's button, stays where it stands.
        const QRect titlePlace(title->mapTo(title->window(), QPoint()), title->size());
        columns << QStringLiteral("title %1,%2 %3x%4")
                       .arg(titlePlace.x())
                       .arg(titlePlace.y())
                       .arg(titlePlace.width())
                       .arg(titlePlace.height());
        return columns;
    };
    const QStringList before = places();
    // The point is worked out once, before the first click, and used for both. Working it out
    // again would hide a table that has moved.
    const QPoint at = groups->visualRect(groups->model()->index(free, 1)).center();
    const QString inspector = firstName + QLatin1Char(' ') + lastName;
    auto *second = opened.form->findChild<QPushButton *>(QStringLiteral("pushButton"));
    // The first click must put the inspector's name in the cell and the second must leave it
    // empty.
    for (const QString &assigned : { inspector, QString() }) {
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, at);
        // A view scrolls to the cell clicked once the time of a double click is past, as late
        // as on a busy station.
        waitPastDoubleClick();
        LayoutCheck::settle(opened.form);
        QCOMPARE(cell(groups, free, 1), assigned);
        QCOMPARE(places(), before);
        // The second inspector's button keeps the name after the group has been given back, so
        // both passes expect the same text.
        QCOMPARE(second->text(), inspector);
        QCOMPARE(groups->indexAt(at), groups->model()->index(free, 1));
    }
    QVERIFY(LayoutCheck::saveScreen(opened.station.window(),
                                    QStringLiteral("vis605-group-") + QTest::currentDataTag()));
}

// The macro just defines main for the class declared above, so the members defined after it belong
// to the test run as well.
QTEST_MAIN(TestFormOrx605)
void TestFormOrx605::closedInspectionOffersNothing_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("whileOpen");
    // Each edition gets two rows, one for a form that opens after the closing and one for a form
    // that is open with an unsaved change when the closing arrives.
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s, closed before VIS605 opens", edition.name)
            << int(edition.edition) << false;
        QTest::addRow("%s, closed while a group is assigned", edition.name)
            << int(edition.edition) << true;
    }
}

// Another workstation closes the inspection: VIS605 says so in its title and on the banner, and
// offers no grade, no second inspector and no save, which would be refused.
void TestFormOrx605::closedInspectionOffersNothing()
{
    QFETCH(int, edition);
    QFETCH(bool, whileOpen);
    OpenedInWindow opened { TestStation::Edition(edition) };
    QVERIFY(opened.form && opened.form->isVisible());
    FormPregledi *preg = opened.station.window()->formPregledi();
    QCommandLinkButton *button = preg->workFormButton(FormPregledi::Form605);
    auto *save = opened.view<QToolButton>("toolButtonSave");
    auto *groups = opened.view<QTableWidget>("tableWidget");
    if (whileOpen) {
        // The click assigns a group and leaves something to save. After the closing the Save
        // button has to be disabled in spite of that change.
        emit groups->cellClicked(0, 1);
        QVERIFY(save->isEnabled());
    } else {
        // A second press of the work form's button hides the form again, so it is away while the
        // inspection is closed.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!opened.form->isVisible());
    }
    OtherWorkstation other(opened.station);
    // The status and the version change in one statement, as a single write by the other
    // workstation.
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set STATUS=2, VER=VER+1 where ID=1")));
    // The result is not used: the call takes the messages shown so far, so the next call returns
    // what came after this point.
    TestSupport::bannerMessages();
    // The lane's timer is stopped, so the closing becomes known here through this poll.
    preg->lane()->onTimer();
    if (!whileOpen)
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(opened.form->isVisible());

    const QString regno = VehFixtures::readSlot(*dbAccess(), 1).value("REGNO").toString();
    const QString said = QString::fromUtf8("Pregled vozila %1 je zaključen: ugotovitev in "
                                           "preglednikov ni mogoče spreminjati.")
                             .arg(regno);
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(shown.contains(said), qPrintable(shown.join('|')));
    QVERIFY2(opened.view<QLabel>("labelHeader")->text().endsWith(QString::fromUtf8(" - zaključen")),
             qPrintable(opened.view<QLabel>("labelHeader")->text()));
    QVERIFY(!opened.view<QTableWidget>("tableWidgetRaz")->isEnabled());
    QVERIFY(!opened.view<QPushButton>("pushButton")->isEnabled());
    QVERIFY(!opened.view<QToolButton>("toolButtonDel")->isEnabled());
    QVERIFY(!save->isEnabled());
    // A group click takes no inspector either, and the next poll says nothing again.
    const QString inspector = cell(groups, 1, 1);
    emit groups->cellClicked(1, 1);
    QCOMPARE(cell(groups, 1, 1), inspector);
    QVERIFY(!save->isEnabled());
    // The version rises again with the status unchanged. The lane gets a newer record, but the
    // inspection was closed already and the message must not be repeated.
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set VER=VER+1 where ID=1")));
    preg->lane()->onTimer();
    QVERIFY(!TestSupport::bannerMessages().contains(said));
}

#include "tst_formorx605.moc"
