/*
 * Tests the helpers for record texts, SQL text, settings, configuration, event log, pictures and
 * restarting. Data slots feed the test of the same name, and the configuration, query and log rows
 * repeat for each station edition. Tests that need a database or settings build their own
 * TestStation and check that it is ready before going on, so rows don't see each other's data.
 * Some tests change state of the whole process, such as the message handler, ORX3_HOME, the
 * logged-in user and the restart handler, and the order of setting and resetting it matters.
 */
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "mainwindow.h"
#include "platform/processstart.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QRandomGenerator>
#include <QtTest>

#include <initializer_list>
#include <utility>

namespace {

using Entries = std::initializer_list<std::pair<const char *, const char *>>;

// A Hash of sections of String values, as iniTextToQAny gives them.
QAny sections(std::initializer_list<std::pair<const char *, Entries>> content)
{
    QAny result(QAny::Hash);
    for (const auto &section : content) {
        // The entries are inserted even when there are none, so { "A", {} } gives a section
        // holding an empty Hash, just as the reader gives for a header without keys.
        QAny entries(QAny::Hash);
        for (const auto &entry : section.second)
            entries.insert(QString::fromUtf8(entry.first), QAny(QString::fromUtf8(entry.second)));
        result.insert(QString::fromUtf8(section.first), entries);
    }
    return result;
}

// Collects the debug and warning lines while it lives.
class MessageCapture
{
public:
    // Only one capture may live at a time. The handler is a plain function, so its lines and the
    // previous handler are static; a second capture would save keep() as its own predecessor, and
    // keep() would then call itself without end.
    MessageCapture()
    {
        // The list is static and outlives each capture, so lines of an earlier test would
        // otherwise be counted in this one.
        s_lines.clear();
        s_previous = qInstallMessageHandler(&MessageCapture::keep);
        QLoggingCategory::setFilterRules(QStringLiteral("orx.*.debug=true"));
    }
    ~MessageCapture()
    {
        // Takes back the debug rule first, then hands messages to the handler that was there
        // before, so later tests log as usual.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(s_previous);
    }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Passes each line on after storing it, so the captured messages still appear in the test's
    // own output.
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &line)
    {
        s_lines << line;
        s_previous(type, context, line);
    }
    static QStringList s_lines;
    static QtMessageHandler s_previous;
};
QStringList MessageCapture::s_lines;
QtMessageHandler MessageCapture::s_previous = nullptr;

// Names the log function a data row calls. The rows carry it as an int, and logWriters() casts it
// back for its switch.
enum Writer { WriteTest, WriteVeh, WriteVid, WriteLog, WriteVidMsg, WriteVehVid };

// A null registration leaves REGNO out of the Hash altogether, which is not the same as a record
// with an empty one.
QAny vehicle(const char *registration)
{
    QAny veh(QAny::Hash);
    if (registration)
        veh.insert(QStringLiteral("REGNO"), QAny(QString::fromUtf8(registration)));
    return veh;
}

} // namespace

class TestUtil : public QObject
{
    Q_OBJECT

private slots:
    void restartBeforeMainLoopEndsProcess();
    void restartGoesThroughTheHandler();
    void iniTextReads_data();
    void iniTextReads();
    void iniTextWrites_data();
    void iniTextWrites();
    void iniTextAwkwardValuesRoundTrip_data();
    void iniTextAwkwardValuesRoundTrip();
    void iniTextNamesRoundTrip_data();
    void iniTextNamesRoundTrip();
    void iniTextLeavesOutUnreadableNames();
    void iniTextRoundTripOfWhatIsRead();
    void iniTextRoundTrip();

    void sqlWithLiterals_data();
    void sqlWithLiterals();
    void sqlStatementSummary_data();
    void sqlStatementSummary();

    void programFolderFollowsOrx3Home();
    void programSettingReadsTheSettingsFile();
    void waitMsZeroProcessesNothing();
    void waitMsProcessesEvents();

    void localConfigRoundTrips_data();
    void localConfigRoundTrips();
    // The test needs no column but the edition, so the shared edition rows are enough.
    void settingTwiceKeepsOneRow_data() { addEditionRows(); }
    void settingTwiceKeepsOneRow();
    void getDbField_data();
    void getDbField();
    void secretsStayOutOfDebugOutput();
    void hasTableVersion();

    void logTypeWords();
    void logWriters_data();
    void logWriters();

    void imageBase64RoundTrip();
    void widgetGeometryRoundTrip();
    void settingsFileIsItsUsersOnly();
};

// ---- Record text columns --------------------------------------------------------------------

void TestUtil::iniTextReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAny>("expected");

    QTest::newRow("line feeds") << "[S]\nk=v\nq=2\n"
                                << sections({ { "S", { { "k", "v" }, { "q", "2" } } } });
    QTest::newRow("crlf") << "[S]\r\nk=v\r\nq=2\r\n"
                          << sections({ { "S", { { "k", "v" }, { "q", "2" } } } });
    // One outer pair of quotes is taken off and the rest is kept: "word" gives word, while ""x""
    // gives "x" with its inner quotes.
    QTest::newRow("quotes") << "[S]\nq=\"word\"\nr=\"\"x\"\"\n"
                            << sections({ { "S", { { "q", "word" }, { "r", "\"x\"" } } } });
    QTest::newRow("equals in value") << "[S]\ne=a=b\n" << sections({ { "S", { { "e", "a=b" } } } });
    // Blanks are cut at the ends of the whole line, not around "=": "k = v" gives the key "k " and
    // the value " v". A key before the first header goes into the section with the empty name.
    QTest::newRow("blanks") << "  first=1  \n[S]\nk = v\n"
                            << sections(
                                   { { "", { { "first", "1" } } }, { "S", { { "k ", " v" } } } });
    // "[T" without its closing bracket opens no section and is passed over. The line k=2 therefore
    // still belongs to S and replaces k=1.
    QTest::newRow("unclosed section") << "[S]\nk=1\n\n[T\nk=2\n"
                                      << sections({ { "S", { { "k", "2" } } } });
    // A header that comes again continues the earlier section, so S ends up with both k and j.
    QTest::newRow("section again")
        << "[S]\nk=1\n[T]\nx=1\n[S]\nj=2\n"
        << sections({ { "S", { { "k", "1" }, { "j", "2" } } }, { "T", { { "x", "1" } } } });
    QTest::newRow("section without keys") << "[A]\n[B]\nk=1\n"
                                          << sections({ { "A", {} }, { "B", { { "k", "1" } } } });
    // An empty text gives Null and not an empty Hash; the next row shows that headers alone are
    // enough for a Hash.
    QTest::newRow("empty") << QString() << QAny(QAny::Null);
    QTest::newRow("no key line") << "[A]\n[B]\n" << sections({ { "A", {} }, { "B", {} } });
    // Escapes count only inside quotes. There \n becomes a line break, a doubled backslash becomes
    // one, and the unknown \t stays as two characters. Without quotes, a\nb keeps its backslash.
    QTest::newRow("escapes in quotes")
        << "[S]\nq=\"a\\nb\\\\n\\t\"\nu=a\\nb\n"
        << sections({ { "S", { { "q", "a\nb\\n\\t" }, { "u", "a\\nb" } } } });
}

void TestUtil::iniTextReads()
{
    QFETCH(QString, text);
    QFETCH(QAny, expected);
    const QAny read = iniTextToQAny(text);
    // The type is compared on its own, so that Null and an empty Hash are told apart however ==
    // treats them.
    QCOMPARE(read.type(), expected.type());
    QVERIFY2(read == expected, qPrintable(read.toJson()));
}

void TestUtil::iniTextWrites_data()
{
    QTest::addColumn<QAny>("data");
    QTest::addColumn<QString>("expected");

    QAny typed(QAny::Hash);
    typed[QStringLiteral("A")][QStringLiteral("x")] = QAny(qint64(5));
    QTest::newRow("integer") << typed << "[A]\nx=5\n";
    QAny flags(QAny::Hash);
    flags[QStringLiteral("B")][QStringLiteral("z")] = QAny(true);
    QTest::newRow("bool") << flags << "[B]\nz=true\n";
    QAny nested(QAny::Hash);
    // A List has no form in this text, so the key is written with an empty value instead of being
    // dropped.
    nested[QStringLiteral("B")][QStringLiteral("l")] = QAny(QAny::List);
    QTest::newRow("nested value") << nested << "[B]\nl=\n";
    QAny bare(QAny::Hash);
    // A section whose value is no Hash keeps its header but gets no key lines.
    bare.insert(QStringLiteral("D"), QAny(QStringLiteral("d")));
    QTest::newRow("section not a hash") << bare << "[D]\n";
    QTest::newRow("null") << QAny(QAny::Null) << QString();
    // A String is not taken for finished text, even when it looks like it: data that is no Hash
    // writes nothing.
    QTest::newRow("string") << QAny(QStringLiteral("[A]\nx=1\n")) << QString();
    QTest::newRow("empty hash") << QAny(QAny::Hash) << QString();
}

void TestUtil::iniTextWrites()
{
    QFETCH(QAny, data);
    QFETCH(QString, expected);
    QCOMPARE(qanyToIniText(data), expected);
}

void TestUtil::iniTextAwkwardValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("leading quote") << "\"quoted start";
    QTest::newRow("trailing quote") << "end quoted\"";
    QTest::newRow("both quotes") << "\"both\"";
    QTest::newRow("only a quote") << "\"";
    QTest::newRow("leading blank") << "  indented";
    QTest::newRow("trailing blank") << "trailing  ";
    QTest::newRow("only blanks") << "   ";
    // Holds brackets, an equals sign and a closing quote at once, so it tries the header, key and
    // quote rules together.
    QTest::newRow("section-like") << "[k=\"v]\"";
    QTest::newRow("line break") << "first line\nsecond line";
    // Written as it is, this value would read back as a new section VIS with the key SLN1. The
    // line breaks must be escaped to keep it a value.
    QTest::newRow("injected section") << "x\n[VIS]\nSLN1=A";
    QTest::newRow("carriage return") << "a\r\nb";
    // The path contains a backslash followed by n, which must not come back as a line break.
    QTest::newRow("backslashes") << "C:\\new\\table";
    // Mixes a backslash before n, a real line break and a backslash at the very end, where it
    // would stand right before a closing quote.
    QTest::newRow("backslash and break") << "C:\\n\nx\\";
    QTest::newRow("equals") << "a=b=c";
}

void TestUtil::iniTextAwkwardValuesRoundTrip()
{
    QFETCH(QString, value);
    // The second key and the section T are there to be damaged: a value that spills over its line
    // would change one of them or add to the record.
    QAny record = sections({ { "S", { { "after", "1" } } }, { "T", {} } });
    record[QStringLiteral("S")][QStringLiteral("k")] = QAny(value);
    const QString text = qanyToIniText(record);
    const QAny read = iniTextToQAny(text);
    QVERIFY2(read == record, qPrintable(read.toJson()));
    // Four breaks are one each for [S], after, k and [T]. A fifth would mean that the value took
    // more than one line.
    QVERIFY(text.count(QLatin1Char('\n')) == 4);
}

void TestUtil::iniTextNamesRoundTrip_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("bracket in a section") << "bad]" << "k" << "6";
    QTest::newRow("brackets around a section") << "[x]" << "k" << "1";
    QTest::newRow("equals in a section") << "a=b" << "k" << "1";
    QTest::newRow("blanks around a section") << " a " << "k" << "1";
    QTest::newRow("empty section") << "" << "k" << "1";
    QTest::newRow("tab in a section") << "a\tb" << "k" << "1";
    QTest::newRow("key opening a bracket") << "S" << "[x" << "3";
    // Joined plainly, key and value give the line "[x=y]", which has both brackets of a section
    // header. The writer must keep the reader from taking it for one.
    QTest::newRow("key line like a section") << "S" << "[x" << "y]";
    QTest::newRow("key line like a section, empty key part") << "S" << "[" << "]";
    QTest::newRow("key closing a bracket") << "S" << "y]" << "4";
    QTest::newRow("empty key") << "S" << "" << "v";
    // The blank and the tab stand before "=", not at the end of the line, so they belong to the
    // key and must survive the cutting of blanks.
    QTest::newRow("key with trailing blank") << "S" << "a \t" << "v";
    // A carriage return by itself does not end a line for the reader, so it may stand in a key.
    QTest::newRow("carriage return in a key") << "S" << "a\rb" << "v";
}

// Every name the reader can give back is written so that it reads back.
void TestUtil::iniTextNamesRoundTrip()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The section T must come back unchanged beside the awkward name, which shows that the name
    // neither hides nor absorbs its neighbour.
    QAny record = sections({ { "T", { { "k", "1" } } } });
    record[section][key] = QAny(value);
    const QAny read = iniTextToQAny(qanyToIniText(record));
    QVERIFY2(read == record, qPrintable(qanyToIniText(record)));
}

// Names no text reads as: "=" or a line break in a key, a line break in a section, a key
// starting with a blank.
void TestUtil::iniTextLeavesOutUnreadableNames()
{
    MessageCapture capture;
    // Each of these names would read back as something else: "a=b" with the value 2 would become
    // the key a with the value "b=2", and " lead" would lose its blank.
    QAny record = sections({ { "S",
                               { { "k", "1" },
                                 { "a=b", "2" },
                                 { "line\nbreak", "5" },
                                 { " lead", "7" } } },
                             { "line\nbreak", { { "k", "6" } } } });
    QCOMPARE(qanyToIniText(record), QStringLiteral("[S]\nk=1\n"));
    // One message for each name left out: the keys "a=b", "line\nbreak" and " lead", and the
    // section "line\nbreak". Nothing is dropped silently.
    QCOMPARE(capture.text().count(QLatin1String("qanyToIniText() leaves out")), 4);
}

// The fuzz target's property on texts built from the characters that matter, seeded.
void TestUtil::iniTextRoundTripOfWhatIsRead()
{
    const QString alphabet = QStringLiteral("[]=\"\\ \t\r\nnab");
    // The fixed seed gives the same 20000 texts on each run, so a failure can be repeated.
    QRandomGenerator random(29);
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // The upper bound is exclusive: texts have 0 to 23 characters, the empty one included.
        const int length = int(random.bounded(24));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        const QAny read = iniTextToQAny(text);
        const QString written = qanyToIniText(read);
        // The text itself need not come back, since the reader skips lines it can't use. What was
        // read must survive being written and read again. The message shows both texts
        // percent-encoded because blanks and line breaks would be invisible in it.
        QVERIFY2(iniTextToQAny(written) == read,
                 qPrintable(QStringLiteral("%1 -> %2").arg(text.toUtf8().toPercentEncoding(),
                                                           written.toUtf8().toPercentEncoding())));
    }
}

void TestUtil::iniTextRoundTrip()
{
    QAny record(QAny::Hash);
    record[QStringLiteral("DOC")][QStringLiteral("TTYPE")] = QAny(QStringLiteral("PASSENGER"));
    record[QStringLiteral("DOC")][QStringLiteral("KM")] = QAny(qint64(125000));
    record[QStringLiteral("DOC")][QStringLiteral("NOTE")] = QAny(QStringLiteral("a=b, \"c\" d"));
    record[QStringLiteral("DOCG")][QStringLiteral("INSP1")] = QAny(QStringLiteral("Novak Janez"));
    record[QStringLiteral("DOCG")][QStringLiteral("EMPTY")] = QAny(QAny::Null);
    record[QStringLiteral("VIS")] = QAny(QAny::Hash);

    const QAny read = iniTextToQAny(qanyToIniText(record));
    // Types are lost on the way: the integer 125000 comes back as a String and the Null as an
    // empty one. The section VIS is kept although it has no keys.
    const QAny expected
        = sections({ { "VIS", {} },
                     { "DOC",
                       { { "TTYPE", "PASSENGER" }, { "KM", "125000" }, { "NOTE", "a=b, \"c\" d" } } },
                     { "DOCG", { { "INSP1", "Novak Janez" }, { "EMPTY", "" } } } });
    // Keys follow hash order, so the values are compared, not their texts.
    QVERIFY2(read == expected, qPrintable(read.toJson()));
}

// ---- SQL text -------------------------------------------------------------------------------

void TestUtil::sqlWithLiterals_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");

    // Apostrophes inside a text are doubled, while numbers are written without quotes.
    QTest::newRow("quote doubled")
        << "select ?, ?" << QVariantList { "O'Brien", 5 } << "select 'O''Brien', 5";
    // The doubled apostrophe after x keeps the rest, "drop table" included, inside one literal.
    QTest::newRow("statement in a value")
        << "insert into t values (?)" << QVariantList { "x'); drop table t; --" }
        << "insert into t values ('x''); drop table t; --')";
    // A question mark inside a literal is no placeholder, so the single value goes to the second
    // one. The next rows ask the same of quoted names and of both kinds of comment.
    QTest::newRow("inside a literal")
        << "select '?', ?" << QVariantList { "x" } << "select '?', 'x'";
    QTest::newRow("inside a quoted name") << "select \"a?\" from t where b=?" << QVariantList { 1 }
                                          << "select \"a?\" from t where b=1";
    QTest::newRow("inside comments") << "select ? -- why?\n/* ? */ from t" << QVariantList { 1 }
                                     << "select 1 -- why?\n/* ? */ from t";
    // A bool is written as the number 1 and an invalid QVariant as NULL.
    QTest::newRow("null, bool, double")
        << "values (?,?,?)" << QVariantList { QVariant(), true, 2.5 } << "values (NULL,1,2.5)";
    // A null QString becomes NULL, but an empty one that is not null becomes '' in the next row,
    // so the two stay apart in the statement.
    QTest::newRow("null text is NULL")
        << "values (?)" << QVariantList { QString() } << "values (NULL)";
    QTest::newRow("empty text") << "values (?)" << QVariantList { QString("") } << "values ('')";
    // When the number of values does not match the placeholders, the result is a null string and
    // no half-filled statement.
    QTest::newRow("too few values") << "select ?, ?" << QVariantList { 1 } << QString();
    QTest::newRow("too many values") << "select ?" << QVariantList { 1, 2 } << QString();
}

void TestUtil::sqlWithLiterals()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    // The slot hides the function of the same name, so the global one has to be called with "::".
    const QString written = ::sqlWithLiterals(sql, values);
    QCOMPARE(written, expected);
    // QCOMPARE takes a null and an empty QString as equal, so whether the result is null needs its
    // own check.
    QCOMPARE(written.isNull(), expected.isNull());
}

void TestUtil::sqlStatementSummary_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // The summary is the first word in capitals and the table's name. "or replace into" is
    // skipped, and neither columns nor values appear in it.
    QTest::newRow("insert or replace")
        << "insert or replace into orxL.config (KEY,VALUE) values ('VIDPASS','secret')"
        << "INSERT orxL.config";
    QTest::newRow("update") << "update orxR.vintest set REGNO='x' where ID='1'"
                            << "UPDATE orxR.vintest";
    // The word "from" inside the value must not be taken for the start of a table name.
    QTest::newRow("words in values") << "delete from orxR.tmpres where REPNO='from x'"
                                     << "DELETE orxR.tmpres";
    QTest::newRow("select") << "select value from orxL.config where key='A'"
                            << "SELECT orxL.config";
    QTest::newRow("create") << "create table if not exists orxL.t (a)"
                            << "CREATE orxL.t";
    // A literal that is never closed must not let its text slip into the summary.
    QTest::newRow("unterminated value") << "insert into t values ('secret"
                                        << "INSERT t";
    // Without a table the verb stands alone; the file name and the alias are not used in its
    // place.
    QTest::newRow("no table") << "attach database 'x.db' as 'orxL'"
                              << "ATTACH";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUtil::sqlStatementSummary()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(::sqlStatementSummary(sql), expected);
}

// ---- Files and waiting ----------------------------------------------------------------------

void TestUtil::programFolderFollowsOrx3Home()
{
    const QByteArray previous = qgetenv("ORX3_HOME");
    qputenv("ORX3_HOME", "/tmp/orx3 home");
    QCOMPARE(programFolder(), QStringLiteral("/tmp/orx3 home"));
    QCOMPARE(programFile(QStringLiteral("teren/x.db")),
             QStringLiteral("/tmp/orx3 home/teren/x.db"));
    QCOMPARE(settingsFileName(), QStringLiteral("/tmp/orx3 home/ORX3PadDesk.ini"));
    qunsetenv("ORX3_HOME");
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
    // The variable is already unset here, so there is something to put back only if it had a value
    // before.
    if (!previous.isEmpty())
        qputenv("ORX3_HOME", previous);
}

void TestUtil::programSettingReadsTheSettingsFile()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("STATION/CODE"), 57);
    QCOMPARE(programSetting(QStringLiteral("STATION/CODE"), 0).toInt(), 57);
    // A missing key gives the caller's default, or an invalid QVariant when no default is passed.
    QCOMPARE(programSetting(QStringLiteral("STATION/NONE"), 3).toInt(), 3);
    QVERIFY(!programSetting(QStringLiteral("STATION/NONE")).isValid());
}

void TestUtil::waitMsZeroProcessesNothing()
{
    bool ran = false;
    // A timer of 0 ms is due as soon as events are processed, so it would show even the shortest
    // run of the event loop.
    QTimer::singleShot(0, this, [&ran]() { ran = true; });
    waitMs(0);
    QVERIFY(!ran);
    // Shows that the timer was really waiting. It also lets it fire while "ran" still exists,
    // since the lambda refers to this local variable.
    QTRY_VERIFY(ran);
}

void TestUtil::waitMsProcessesEvents()
{
    bool ran = false;
    QTimer::singleShot(10, this, [&ran]() { ran = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    // The timer is due after 10 ms, well inside the wait, so it has to run before the call
    // returns. The wait must still last its full 60 ms.
    waitMs(60);
    QVERIFY(elapsed.elapsed() >= 60);
    QVERIFY(ran);
}

// ---- Configuration and query helpers --------------------------------------------------------

void TestUtil::localConfigRoundTrips_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s apostrophes", row.name) << int(row.edition) << "KEY'S"
                                                  << "it's 'quoted'";
        // The value ends in a backslash, which must not affect the quote that closes it in SQL,
        // and it has an apostrophe as well.
        QTest::addRow("%s folder", row.name) << int(row.edition) << "STATDIR"
                                             << "C:\\O'Brien\\stat\\";
        QTest::addRow("%s statement in value", row.name) << int(row.edition) << "MAILREC"
                                                         << "x'); delete from orxL.config; --";
        // A whole record text with line breaks and Slovenian letters must fit into one
        // configuration value unchanged.
        QTest::addRow("%s letters", row.name) << int(row.edition) << "GARAGE"
                                              << "[GARAGE]\nNAME=Tehnični pregledi Črnuče\n";
    }
}

void TestUtil::localConfigRoundTrips()
{
    QFETCH(int, edition);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(setLocalConfig(key, value));
    QCOMPARE(getLocalConfig(key), value);
    // An unknown key gives an empty text, so a caller can't tell it from a key stored with an
    // empty value.
    QCOMPARE(getLocalConfig(QStringLiteral("NO SUCH KEY")), QString());
}

void TestUtil::settingTwiceKeepsOneRow()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), QStringLiteral("1")));
    QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), QStringLiteral("2")));
    // Setting a key again must replace its row. A second row would leave it open which of the two
    // values is read.
    QCOMPARE(GetDbField(QStringLiteral("select count(*) from orxL.config where key='CURZAP'")),
             QStringLiteral("1"));
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("2"));

    // The global and the local configuration are separate stores: the same key holds 9 in one and
    // still 2 in the other.
    QVERIFY(setGlobalConfig(QStringLiteral("CURZAP"), QStringLiteral("9")));
    QCOMPARE(getGlobalConfig(QStringLiteral("CURZAP")), QStringLiteral("9"));
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("2"));
}

void TestUtil::getDbField_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s one value", row.name)
            << int(row.edition) << "select VNUM from orxR.vintest where ID=4"
            << "3";
        QTest::addRow("%s no rows", row.name)
            << int(row.edition) << "select VNUM from orxR.vintest where ID=99"
            << "";
        // A query that fails gives the same empty text as one without rows, so the result alone
        // doesn't show the error.
        QTest::addRow("%s failing query", row.name)
            << int(row.edition) << "select nothing from nowhere"
            << "";
    }
}

void TestUtil::getDbField()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QCOMPARE(GetDbField(sql), expected);
}

void TestUtil::secretsStayOutOfDebugOutput()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString secret = QStringLiteral("pbkdf2-sha256$4000$c2FsdA==$U0VDUkVU");

    MessageCapture capture;
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), secret));
    QCOMPARE(getLocalConfig(QStringLiteral("VIDPASS")), secret);
    // The password goes in as a bound value and not as part of the statement's text.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (LNAME, PASS) values ('Novak', ?)"),
        { secret }));
    QCOMPARE(GetDbField(QStringLiteral("select PASS from orxL.inspector where LNAME='Novak'")),
             secret);

    // Makes sure that debug lines were captured at all. Without this, the next check would also
    // pass with the debug output switched off.
    QVERIFY(capture.text().contains(QLatin1String("GetDbField(")));
    // Looks only for the last part of the stored text, so a line that shows a shortened form
    // ending in it is caught too.
    QVERIFY2(!capture.text().contains(QLatin1String("U0VDUkVU")), qPrintable(capture.text()));
}

void TestUtil::hasTableVersion()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Asked before the table tableversion is created: a missing table must give false.
    QVERIFY(!::hasTableVersion(QStringLiteral("vintest")));
    QVERIFY(
        dbAccess()->exec(QStringLiteral("create table tableversion (tbl_name text, ver text)")));
    // SQL writes the apostrophe twice, so the stored name is vin'test. The lookup must find it by
    // that name and must not match vintest.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into tableversion values ('vin''test', '3')")));
    QVERIFY(::hasTableVersion(QStringLiteral("vin'test")));
    QVERIFY(!::hasTableVersion(QStringLiteral("vintest")));
}

// ---- Event log ------------------------------------------------------------------------------

void TestUtil::logTypeWords()
{
    // The place in this list is the log type's code, from 0 for EVENT to 12 for the empty word.
    // Moving an entry would give the codes after it other words.
    const QStringList words
        = { "EVENT",  "TEST",    "WARNING", "ERROR", "RESULT", "SYSTEM", "SRV.ERROR",
            "APPMSG", "APPEVAL", "LOGS",    "PICT",  "PASS",   "" };
    for (int code = 0; code < words.size(); ++code) {
        QCOMPARE(QString::fromLatin1(LogTypeWords[code]), words.at(code));
        QCOMPARE(logTypeWord(code), words.at(code));
    }
    // The array has a null pointer after its 13 words, at index 13, so code that walks through it
    // can stop there.
    QCOMPARE(LogTypeWords[words.size()], nullptr);
    // Codes below or above the range give an empty text instead of reading outside the array.
    QCOMPARE(logTypeWord(-1), QString());
    QCOMPARE(logTypeWord(99), QString());
}

void TestUtil::logWriters_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<QString>("text");
    // Only addLogVid() and addLog() are given this code; in the rows of the other writers it is 0
    // and not used.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    for (const EditionRow &row : StationEditions) {
        const int e = int(row.edition);
        QTest::addRow("%s addLogTest", row.name)
            << e << int(WriteTest) << false << vehicle("LJ O'12-345") << QString() << 0
            << "orxL.logs"
            << "TEST"
            << "LJ O'12-345 - Novak Janez";
        // Without a registration the separator stays, so the text starts with " - ".
        QTest::addRow("%s addLogTest no registration", row.name)
            << e << int(WriteTest) << false << vehicle(nullptr) << QString() << 0 << "orxL.logs"
            << "TEST"
            << " - Novak Janez";
        QTest::addRow("%s addLogVeh", row.name)
            << e << int(WriteVeh) << false << vehicle("KR 1") << "Tiskanje 'A'" << 0 << "orxL.logs"
            << "TEST"
            << "KR 1 - Novak Janez : Tiskanje 'A'";
        QTest::addRow("%s addLogVid pictures", row.name)
            << e << int(WriteVid) << false << vehicle(nullptr) << "Ogled slik" << 10
            << "orxL.vidlogs"
            << "PICT"
            << "Ogled slik - Novak Janez";
        QTest::addRow("%s addLogVid password", row.name)
            << e << int(WriteVid) << false << vehicle(nullptr) << "Geslo" << 11 << "orxL.vidlogs"
            << "PASS"
            << "Geslo - Novak Janez";
        // For the administrator the text ends in that word instead of an inspector's surname and
        // first name. Code 9 gives the word LOGS.
        QTest::addRow("%s addLogVid administrator", row.name)
            << e << int(WriteVid) << true << vehicle(nullptr) << "X" << 9 << "orxL.vidlogs"
            << "LOGS"
            << "X - Administrator";
        // addLog() stores the text as it is and, unlike the other writers, adds no name.
        QTest::addRow("%s addLog", row.name)
            << e << int(WriteLog) << false << vehicle(nullptr) << "it's done" << 1 << "orxL.logs"
            << "TEST"
            << "it's done";
        QTest::addRow("%s addLogVidMsg", row.name)
            << e << int(WriteVidMsg) << false << vehicle(nullptr) << "m" << 0 << "orxL.vidlogs"
            << "APPMSG"
            << "m - Novak Janez";
        QTest::addRow("%s addLogVehVid", row.name)
            << e << int(WriteVehVid) << false << vehicle("R") << "t" << 0 << "orxL.vidlogs"
            << "APPMSG"
            << "R - Novak Janez : t";
    }
}

void TestUtil::logWriters()
{
    QFETCH(int, edition);
    QFETCH(int, writer);
    QFETCH(bool, administrator);
    QFETCH(QAny, veh);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, table);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("Novak")));
    inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Janez")));
    // The login dialog is shared by all rows, so each row sets its user anew and doesn't depend on
    // the one before.
    if (administrator)
        loginDialog()->setAdministrator();
    else
        loginDialog()->setInspector(inspector);

    // LTIME holds whole seconds. An entry made at 12:00:05.700 reads back as 12:00:05.000, which
    // would lie before a start taken at 12:00:05.600; one second of slack allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    switch (Writer(writer)) {
    case WriteTest:
        addLogTest(veh);
        break;
    case WriteVeh:
        addLogVeh(veh, text);
        break;
    case WriteVid:
        addLogVid(text, LogType(type));
        break;
    case WriteLog:
        addLog(LogType(type), text);
        break;
    case WriteVidMsg:
        addLogVidMsg(text);
        break;
    case WriteVehVid:
        addLogVehVid(veh, text);
        break;
    }

    const QAny rows
        = dbAccess()->query(QStringLiteral("select LTIME, LTYPE, LTEXT from %1").arg(table));
    // The station is new for this row, so a single entry means that the writer wrote once and to
    // the expected table.
    QCOMPARE(rows.size(), 1);
    const QAny row = rows.value(0);
    QCOMPARE(row.value(QStringLiteral("LTYPE")).toString(), word);
    QCOMPARE(row.value(QStringLiteral("LTEXT")).toString(), expected);
    const QDateTime written = QDateTime::fromString(row.value(QStringLiteral("LTIME")).toString(),
                                                    QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(written.isValid());
    QVERIFY(written >= before && written <= QDateTime::currentDateTime());
}

// ---- Pictures and widgets -------------------------------------------------------------------

void TestUtil::imageBase64RoundTrip()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QString text;
    QVERIFY(imageToBase64(image, text));
    QVERIFY(!text.isEmpty());
    QImage read;
    QVERIFY(imageFromBase64(read, text));
    QCOMPARE(read.size(), image.size());
    // The limits are wide so that small colour changes from storing the picture don't fail the
    // test; the pixel only has to be clearly red.
    QVERIFY(qRed(read.pixel(8, 4)) > 200 && qGreen(read.pixel(8, 4)) < 60);
    // A text that gives no picture must be reported with false.
    QVERIFY(!imageFromBase64(read, QStringLiteral("bm90IGFuIGltYWdl")));
}

void TestUtil::widgetGeometryRoundTrip()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QWidget stored;
    stored.setGeometry(40, 30, 320, 200);
    storeWidgetGeometry(&stored, QStringLiteral("formtest"));
    // A second widget is used so that the size can only come from what was stored under the name,
    // not from the first widget.
    QWidget restored;
    restoreWidgetGeometry(&restored, QStringLiteral("formtest"));
    QCOMPARE(restored.size(), QSize(320, 200));
    QCOMPARE(restored.pos(), stored.pos());
}

// The settings file holds the sealed camera and mail passwords: the program makes it its user's
// alone.
void TestUtil::settingsFileIsItsUsersOnly()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Removing the file makes the program create it again. The mode checked below is then the one
    // the program gives, not one left by the test station.
    QVERIFY(QFile::remove(settingsFileName()));
    QWidget stored;
    storeWidgetGeometry(&stored, QStringLiteral("formtest"));
    // The leading 0 makes the number octal: the owner may read and write, and group and others may
    // do nothing.
    QCOMPARE(TestSupport::fileMode(settingsFileName()), 0600);
}

// Run in a child copy of this test: a restart before the main loop runs ends the process at
// once, so the check after the call is never reached.
void TestUtil::restartBeforeMainLoopEndsProcess()
{
    // Only the child started below has this variable. Without the check each copy would start
    // another one.
    if (qEnvironmentVariableIsSet("ORX_RESTART_CHILD")) {
        // Reports a successful start without starting anything, so the child leaves no further
        // process behind.
        Platform::setDetachedStarter([](const QString &, const QStringList &) { return true; });
        setRestartHandler(quitAndStartAgain);
        restartApplication();
        // Reached only when the restart returns. It prints "FAIL!", which the parent looks for in
        // the output.
        QFAIL("the old process goes on after the restart");
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX_RESTART_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Runs this same program with the slot's name as its argument, so the child runs no other
    // test.
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("restartBeforeMainLoopEndsProcess") });
    QVERIFY(child.waitForFinished(EventWaitMs));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The exit code alone is not enough: a process that printed a failure could still end with 0,
    // so the output is searched too.
    QVERIFY2(child.exitCode() == 0 && !output.contains("FAIL!"), output.constData());
}

// Only the handler the program's entry sets restarts: without one a test program goes on to
// its next case instead of ending with the code of a passed run.
void TestUtil::restartGoesThroughTheHandler()
{
    int started = 0;
    Platform::setDetachedStarter([&started](const QString &, const QStringList &) {
        ++started;
        return true;
    });
    // With an empty handler the call must do nothing; the counting starter shows that no new
    // process was asked for.
    setRestartHandler({});
    restartApplication();
    QCOMPARE(started, 0);
    int asked = 0;
    setRestartHandler([&asked]() { ++asked; });
    restartApplication();
    // Both are reset before the last comparisons because a failing QCOMPARE leaves the slot at
    // once, and the lambdas refer to counters that end with it.
    setRestartHandler({});
    Platform::setDetachedStarter({});
    QCOMPARE(asked, 1);
    // Starting the new process is left to the handler. This one only counts, so the starter must
    // stay unused.
    QCOMPARE(started, 0);
}

// The class is declared in a .cpp file, so moc's output for it has to be included after it.
QTEST_MAIN(TestUtil)
#include "tst_util.moc"
