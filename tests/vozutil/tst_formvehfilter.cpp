/*
 * Sets the vehicle filter's controls case by case and checks the SQL condition and the HTML
 * description it makes of them. initTestCase stores three finished records once and the later
 * tests just read, so the expected match counts rest on exactly those three. apply builds a new
 * form for each case and fills it from a FilterCase. getWhere then compares the clause letter by
 * letter, blanks included, and runs it through count, so a clause that reads right but fails in
 * the database is caught too.
 */
#include "db.h"
#include "recordfixtures.h"
#include "teststation.h"
#include "vozutil/formvehfilter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The filter's controls for one case; a field left empty is not touched.
struct FilterCase
{
    // State of the group box around the filter; with false, getWhere is expected to hand back
    // `where` unchanged.
    bool on = true;
    QString where;
    QString reg, column, second, zap, make, model, cat, insp;
    // Object names of radio buttons. apply uses what it finds by them unchecked, so a misspelt
    // name crashes the test.
    QString inspChoice = QStringLiteral("radioButtonPregOba");
    QString result = QStringLiteral("radioButtonAll");
    QString yearOp;
    // 0 unticks the lane group; 1 and 2 pick a lane button, which the clause gives as line=0 and
    // line=1.
    int lane = 0;
    // Ending of a radio button's name: "Prvi" ticks radioButtonTPPrvi. Empty unticks the group.
    QString kind;
    QString freeSql;
};

} // namespace

// Lets QVariant carry a FilterCase, which addColumn and QFETCH need; the macro has to stand
// outside the namespace.
Q_DECLARE_METATYPE(FilterCase)

class TestFormVehFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getWhere_data();
    void getWhere();
    void description();
    void clearKeepsFilterTicked();
    void registrationInCapitals();

private:
    // Finds a control of the current form by name and type, null when there is none. The pointer
    // dies with the form at the next apply.
    template<class T> T *child(const char *name)
    {
        return filter->findChild<T *>(QLatin1String(name));
    }
    void apply(const FilterCase &c);
    int count(const QString &where);

    std::unique_ptr<TestStation> station;
    // Owns the form through the Qt parent link; `filter` is a plain pointer to it and dangles once
    // host is replaced.
    std::unique_ptr<QWidget> host;
    FormVehFilter *filter = nullptr;
};

void TestFormVehFilter::initTestCase()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    DbAccess &db = *station->access();
    QVERIFY(RecordFixtures::store(db, "orxR.testres", RecordFixtures::finishedCar(1)) > 0);

    QAny repeated = RecordFixtures::finishedCar(2);
    repeated.insert("REGNO", QAny(QStringLiteral("NM 22-222")));
    repeated.insert("STATUS", QAny(4));
    repeated.insert("CATTEGORY", QAny(QStringLiteral("L3e")));
    repeated.insert("MAKE", QAny(QString::fromUtf8("ŠKODA")));
    repeated.insert("VIN", QAny(QStringLiteral("TMBZZZ0000001")));
    repeated.insert("INSP", QAny(QString::fromUtf8("Čeh Žan")));
    repeated.insert("PYEAR", QAny(QStringLiteral("2019-05-01")));
    repeated.insert("LINE", QAny(1));
    // As stored by a closed repeated inspection: the same inspector twice, the register's
    // previous status.
    repeated.insert("DOC",
                    QAny(QString::fromUtf8("[DOCG]\nPG_INSP=Čeh Žan\nPG_INSP2=Čeh Žan\n"
                                           "[XMLPOD]\nStatusPrejsnjegaPregleda=v "
                                           "izvajanju\n")));
    QVERIFY(RecordFixtures::store(db, "orxR.testres", repeated) > 0);

    QAny other = RecordFixtures::finishedCar(3);
    // The apostrophes in plate and make let the quote-doubling cases match a real row instead of
    // just comparing text.
    other.insert("REGNO", QAny(QStringLiteral("O'BRIEN 1")));
    other.insert("STATUS", QAny(5));
    other.insert("MAKE", QAny(QStringLiteral("O'Neil")));
    other.insert("MODEL", QAny(QStringLiteral("POLO")));
    other.insert("INSP", QAny(QStringLiteral("Kos Ana")));
    other.insert("PYEAR", QAny(QStringLiteral("2018-01-01")));
    // Two different inspectors: Novak Janez is found here by PG_INSP2, but not by the pattern that
    // wants him under both keys.
    other.insert("DOC", QAny(QStringLiteral("[DOCG]\nPG_INSP=Kos Ana\nPG_INSP2=Novak Janez\n")));
    QVERIFY(RecordFixtures::store(db, "orxR.testres", other) > 0);
    QCOMPARE(count(QString()), 3);
}

void TestFormVehFilter::apply(const FilterCase &c)
{
    // The old host, and with it the old form, is deleted here, so no control keeps a value from
    // the case before.
    host = std::make_unique<QWidget>();
    filter = new FormVehFilter(host.get());
    host->show();
    child<QGroupBox>("groupBoxFilter")->setChecked(c.on);
    child<QLineEdit>("lineEditReg")->setText(c.reg);
    if (!c.column.isEmpty())
        filter->onNewField(c.column);
    child<QLineEdit>("lineEditVin")->setText(c.second);
    child<QLineEdit>("lineEditZap")->setText(c.zap);
    child<QLineEdit>("lineEditModel")->setText(c.model);
    filter->getComboMake()->setEditText(c.make);
    filter->getComboCat()->setEditText(c.cat);
    filter->getComboInsp()->setEditText(c.insp);
    child<QRadioButton>(qPrintable(c.inspChoice))->setChecked(true);
    child<QRadioButton>(qPrintable(c.result))->setChecked(true);
    child<QComboBox>("comboBoxYearF")->setCurrentText(c.yearOp);
    child<QGroupBox>("groupBoxSteza")->setChecked(c.lane != 0);
    // Lane 0 ticks button 1 as well; the group box unticked above keeps it out of the clause.
    child<QRadioButton>(c.lane == 2 ? "radioButtonSteza2" : "radioButtonSteza1")->setChecked(true);
    child<QGroupBox>("groupBoxTP")->setChecked(!c.kind.isEmpty());
    if (!c.kind.isEmpty())
        child<QRadioButton>(qPrintable("radioButtonTP" + c.kind))->setChecked(true);
    child<QPlainTextEdit>("plainTextEditAdminSql")->setPlainText(c.freeSql);
}

int TestFormVehFilter::count(const QString &where)
{
    const QAny rows = station->access()->query("select count(*) as N from orxR.testres " + where);
    // A refused statement or an odd reply gives -1, which no data row expects, so it can't pass
    // for 0 matches.
    return rows.type() == QAny::List && rows.size() == 1
        ? int(rows.value(0).value("N").toLongLong())
        : -1;
}

void TestFormVehFilter::getWhere_data()
{
    QTest::addColumn<FilterCase>("filterCase");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("matches");

    const QString period = QStringLiteral(" where tdate>='2000-01-01 00:00:00' ");
    FilterCase c;
    c.on = false;
    c.reg = "LJ AB-123";
    QTest::newRow("unticked") << c << QString() << 3;
    c.where = period;
    QTest::newRow("unticked keeps its argument") << c << period << 3;

    c = FilterCase();
    QTest::newRow("ticked, nothing chosen") << c << QString() << 3;
    c.reg = "lj ab-123";
    QTest::newRow("registration in capitals") << c << " where regno='LJ AB-123' " << 1;
    c.reg = "LJ%";
    QTest::newRow("percent gives like") << c << " where regno like 'LJ%' " << 1;

    c = FilterCase();
    c.where = period;
    c.result = "radioButtonFls";
    c.make = "VOLKSWAGEN";
    // The argument already holds a where, so the conditions follow with "and". Each brings its own
    // leading and trailing blank, hence the two blanks between them.
    QTest::newRow("where, then and") << c << period + " and status=2  and make='VOLKSWAGEN' " << 1;

    c = FilterCase();
    c.cat = "L3e";
    QTest::newRow("category always like") << c << " where cattegory like 'L3e' " << 1;
    c.cat = "M1%";
    QTest::newRow("category with percent") << c << " where cattegory like 'M1%' " << 2;

    c = FilterCase();
    c.insp = QString::fromUtf8("Čeh Žan");
    c.inspChoice = "radioButtonPreg1";
    // In like, _ matches any one character, so Čeh Žan is looked for as _eh _an.
    QTest::newRow("č and Ž as _") << c << " where insp like '_eh _an'  " << 1;
    c.inspChoice = "radioButtonSam";
    QTest::newRow("inspector S") << c << " where doc like '%%PG_INSP=_eh _an%%PG_INSP2=_eh _an%%'  "
                                 << 1;
    c.insp = "Novak Janez";
    // Two records name Novak Janez in DOC, but neither under both keys, so none matches;
    // "inspector N" below finds both.
    QTest::newRow("inspector S, two people")
        << c << " where doc like '%%PG_INSP=Novak Janez%%PG_INSP2=Novak Janez%%'  " << 0;
    c.inspChoice = "radioButtonPreg1";
    QTest::newRow("inspector 1") << c << " where insp like 'Novak Janez'  " << 1;
    c.inspChoice = "radioButtonPreg2";
    QTest::newRow("inspector 2") << c << " where doc like '%%PG_INSP2=Novak Janez%%'  " << 1;
    c.inspChoice = "radioButtonPregOba";
    QTest::newRow("inspector N") << c << " where doc like '%%Novak Janez%%'  " << 2;

    c = FilterCase();
    c.make = "O'Neil";
    QTest::newRow("quote doubled") << c << " where make='O''Neil' " << 1;
    c = FilterCase();
    c.reg = "O'BRIEN%";
    QTest::newRow("quote doubled in like") << c << " where regno like 'O''BRIEN%' " << 1;

    c = FilterCase();
    c.yearOp = ">=";
    // apply sets no date, so this is the one the form starts with. The stored 2019-05-01 and
    // 2018-01-01 satisfy >=, just the latter satisfies =.
    QTest::newRow("pyear at 2018-01-01") << c << " where pyear >= '2018-01-01' " << 2;
    c.yearOp = "=";
    QTest::newRow("pyear equal") << c << " where pyear = '2018-01-01' " << 1;

    c = FilterCase();
    c.lane = 2;
    QTest::newRow("Steza 2") << c << " where line=1 " << 1;
    c.lane = 1;
    QTest::newRow("Steza 1") << c << " where line=0 " << 2;

    c = FilterCase();
    c.kind = "Prvi";
    // Prvi negates the pattern that Ponovni looks for, so their counts, 2 and 1, add up to the
    // three records.
    QTest::newRow("Prvi") << c << "where doc  not like '%%StatusPrejsnjegaPregleda=v izvajanju%%' "
                          << 2;
    c.kind = "Ponovni";
    QTest::newRow("Ponovni") << c << "where doc  like '%%StatusPrejsnjegaPregleda=v izvajanju%%' "
                             << 1;
    c.kind = "Vsi";
    QTest::newRow("Vsi") << c << QString() << 3;

    c = FilterCase();
    c.column = "model";
    c.second = "POLO";
    QTest::newRow("clicked column") << c << " where model='POLO' " << 1;
    c.column = QString::fromUtf8("Zašč.");
    // POLO is still in the second field, but without a known column it must not become a
    // condition.
    QTest::newRow("unknown column adds nothing") << c << QString() << 3;
    c.column = "VIN";
    c.second = "TMB%";
    QTest::newRow("VIN") << c << " where VIN like 'TMB%' " << 1;

    c = FilterCase();
    c.freeSql = "1=0";
    // 1=0 would match nothing, so three matches show that the text was left out.
    QTest::newRow("free SQL without the right") << c << QString() << 3;
}

void TestFormVehFilter::getWhere()
{
    QFETCH(FilterCase, filterCase);
    QFETCH(QString, expected);
    QFETCH(int, matches);
    apply(filterCase);
    const QString where = filter->getWhere(filterCase.where);
    QCOMPARE(where, expected);
    QCOMPARE(count(where), matches);
}

void TestFormVehFilter::description()
{
    FilterCase c;
    apply(c);
    QCOMPARE(filter->getDescription(), QStringLiteral("<br>"));

    c.result = "radioButtonCrit";
    c.cat = QString::fromUtf8("Čž");
    c.insp = "Kos Ana";
    // The markup characters <, > and & have to come out as entities, while % stays as typed.
    c.reg = "LJ%<B>&";
    c.column = "MODEL";
    c.second = "POLO";
    c.yearOp = "<=";
    c.lane = 2;
    c.kind = "Vsi";
    apply(c);
    // Lines of HTML: the typed texts escaped, the markup not.
    QCOMPARE(
        filter->getDescription(),
        QString::fromUtf8("<br>Vozila s Kritično napako<br>Kategorija : Čž<br>Preglednik: Kos "
                          "Ana<br>Reg.Oznaka: LJ%&lt;B&gt;&amp;<br>VIN: POLO<br>Datum 1. reg.: "
                          "&lt;= 01.01.2018<br>Steza: 2<br>Prvi in ponovni pregled<br>"));
    // An unticked filter describes itself with nothing at all, a ticked but empty one with a lone
    // <br>.
    child<QGroupBox>("groupBoxFilter")->setChecked(false);
    QCOMPARE(filter->getDescription(), QString());
    filter->grab().save(QStringLiteral("/tmp/tst_formvehfilter.png"));
}

void TestFormVehFilter::clearKeepsFilterTicked()
{
    FilterCase c;
    c.reg = "LJ";
    c.result = "radioButtonRef";
    c.lane = 2;
    c.kind = "Prvi";
    c.yearOp = "=";
    apply(c);
    // Made after apply, so that it counts the signals of the clearing and not those of filling the
    // controls.
    QSignalSpy activity(filter, &FormVehFilter::pAct);
    child<QToolButton>("toolButtonDel")->click();
    QVERIFY(activity.count() >= 2);
    QVERIFY(filter->isFilterOn());
    QCOMPARE(filter->getWhere(QString()), QString());
    QCOMPARE(filter->getDescription(), QStringLiteral("<br>"));
    // Clearing unticks the lane group, as the empty clause shows, but leaves the button picked
    // inside it.
    QVERIFY(child<QRadioButton>("radioButtonSteza2")->isChecked());
}

void TestFormVehFilter::registrationInCapitals()
{
    apply(FilterCase());
    QTest::keyClicks(child<QLineEdit>("lineEditReg"), "kp ab");
    QCOMPARE(child<QLineEdit>("lineEditReg")->text(), QStringLiteral("KP AB"));
    filter->setRegNo("ce 1");
    QCOMPARE(child<QLineEdit>("lineEditReg")->text(), QStringLiteral("CE 1"));
    // Letters typed into the middle stay where they were typed.
    auto *plate = child<QLineEdit>("lineEditReg");
    plate->setText(QStringLiteral("lj123"));
    plate->setCursorPosition(2);
    // Each key changes the text in turn: were the cursor sent to the end when "a" is turned into
    // "A", "b" would land last and give LJA123B.
    QTest::keyClicks(plate, "ab");
    QCOMPARE(plate->text(), QStringLiteral("LJAB123"));
}

QTEST_MAIN(TestFormVehFilter)
#include "tst_formvehfilter.moc"
