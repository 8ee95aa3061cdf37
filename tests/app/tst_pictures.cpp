/*
 * Tests storing, emptying and reading the pictures a vehicle slot keeps as one JSON text, keyed by
 * picture name. A test starts a station of some edition, fills a slot with putVehicle, calls
 * Pictures with an in-memory copy of the vehicle, and then compares the outcome with the slot's
 * text and, where it matters, its version, log lines and message to the user. Several tests
 * disturb the call on purpose: a stale copy, a second writer, refused statements or a lost reply.
 * Faults are set after the slot is filled, so that they strike the call under test and not its
 * preparation.
 */
#include "db.h"
#include "globals.h"
#include "otherworkstation.h"
#include "pictfixtures.h"
#include "pictures.h"
#include "servercon.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace PictFixtures;

namespace {

// The copy of a slot that a caller holds. ID finds the slot, while REGNO and TDATE say which
// inspection is meant; the tests change these two to get a copy that is out of date.
QAny vehicle(int id, const QString &regno, const QString &tdate = QLatin1String(EntryTime))
{
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("ID"), QAny(id));
    veh.insert(QStringLiteral("REGNO"), regno);
    veh.insert(QStringLiteral("TDATE"), tdate);
    return veh;
}

// Gives the base64 text that Pictures::store takes, in a format the caller picks, so that a sound
// image in the wrong format can be offered as well.
QString encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each data row, also when the row failed, so every row starts without
    // a station left from the one before.
    void cleanup() { station.reset(); }
    void store_data();
    void store();
    void staleCopyWritesNothing_data();
    void staleCopyWritesNothing();
    void freeSlotTakesNoPicture_data();
    void freeSlotTakesNoPicture();
    void closedElsewhereTakesNoPicture_data();
    void closedElsewhereTakesNoPicture();
    void interleavedWritersKeepBoth();
    void retries_data();
    void retries();
    void serverRefusals_data();
    void serverRefusals();
    void lostAnswerSaidAsItIs_data();
    void lostAnswerSaidAsItIs();
    void refused_data();
    void refused();
    void clear_data();
    void clear();
    void clearTakesTheLastMatchingName();
    void read_data();
    void read();

private:
    void startStation(int edition);
    std::unique_ptr<TestStation> station;
};

void TestPictures::startStation(int edition)
{
    // make_unique builds the new station before the assignment would destroy an old one; because
    // cleanup has emptied the pointer, two never exist together here.
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestPictures::store_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    // The names that must still be there, with unchanged values, besides the one stored.
    QTest::addColumn<QStringList>("kept");
    const QString first = jpegBase64(32, 24, 0x102030);
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s empty", row.name) << int(row.edition) << ""
                                            << "IMG1" << QStringList();
        QTest::addRow("%s IMG1 only, IMG2 added", row.name)
            << int(row.edition) << QString(R"({"IMG1":"%1"})").arg(first) << "IMG2"
            << QStringList { "IMG1" };
        // The value "x" is no picture, yet it must come through unchanged: a store leaves the
        // other names alone whatever they hold.
        QTest::addRow("%s IMG1 replaced, CAMX kept", row.name)
            << int(row.edition) << QString(R"({"IMG1":"%1","CAMX":"x"})").arg(first) << "IMG1"
            << QStringList { "CAMX" };
        // A text that cannot be parsed does not block a store; it is replaced by an object holding
        // only the new picture.
        QTest::addRow("%s cut off", row.name)
            << int(row.edition) << invalidJson() << "IMG2" << QStringList();
        // Valid JSON that is no object is treated the same way, as it has no names to keep.
        QTest::addRow("%s a JSON list", row.name) << int(row.edition) << "[1,2]"
                                                  << "IMG1" << QStringList();
    }
}

void TestPictures::store()
{
    QFETCH(int, edition);
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QStringList, kept);
    startStation(edition);
    QVERIFY(putVehicle(3, "LJ 12-ABC", before));
    // A second filled slot shows that the write touches only the slot of its own vehicle.
    QVERIFY(putVehicle(4, "KR 1-B", twoPictures()));
    const QAny beforeHash = QAny::fromJson(before);

    const QString picture = jpegBase64(40, 30, 0xc0ffee);
    const Pictures::Result result = Pictures::store(vehicle(3, "LJ 12-ABC"), name, picture);
    // Compared as int so that a mismatch prints both numbers.
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Stored));
    QCOMPARE(result.repetitions, 0);

    const QAny after = QAny::fromJson(slotPict(3));
    QStringList expectedKeys = kept;
    expectedKeys << name;
    // Both lists are sorted because the order of the names is not part of what is promised.
    expectedKeys.sort();
    QStringList keys = after.keys();
    keys.sort();
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(after.value(name).toString(), picture);
    for (const QString &key : kept)
        QCOMPARE(after.value(key).toString(), beforeHash.value(key).toString());
    // The pictures raise the version, so that every workstation's poll sees them.
    QCOMPARE(slotVer(3), qint64(6));
    QCOMPARE(slotPict(4), twoPictures());
    // The number after "R-" is the count of repetitions, 0 when the first attempt succeeded.
    QCOMPARE(logTexts("slika shranjena%"), QStringList("slika shranjena: LJ 12-ABC R-0"));
}

void TestPictures::staleCopyWritesNothing_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("emptying");
    QTest::addColumn<QString>("staleRegno");
    QTest::addColumn<QString>("staleTdate");
    // An entry time other than EntryTime, the one the slot gets, so that the copy differs in TDATE
    // alone.
    const QString otherTime = QStringLiteral("2026-03-02 07:40:00");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s store, other vehicle", row.name)
            << int(row.edition) << false << "NM 11-OLD" << EntryTime;
        QTest::addRow("%s empty, other vehicle", row.name)
            << int(row.edition) << true << "NM 11-OLD" << EntryTime;
        // The same registration put there again later is another inspection.
        QTest::addRow("%s store, earlier entry", row.name)
            << int(row.edition) << false << "NM 77-NEW" << otherTime;
        QTest::addRow("%s empty, earlier entry", row.name)
            << int(row.edition) << true << "NM 77-NEW" << otherTime;
    }
}

// The slot was emptied and filled with another vehicle after the copy was taken.
void TestPictures::staleCopyWritesNothing()
{
    QFETCH(int, edition);
    QFETCH(bool, emptying);
    QFETCH(QString, staleRegno);
    QFETCH(QString, staleTdate);
    startStation(edition);
    QVERIFY(putVehicle(2, "NM 77-NEW", twoPictures()));
    const QAny stale = vehicle(2, staleRegno, staleTdate);
    // Both ways of changing the pictures must check the copy against the slot, so one test covers
    // the two.
    const Pictures::Result result = emptying
        ? Pictures::clear(stale, 0)
        : Pictures::store(stale, "IMG1", jpegBase64(8, 8, 0xff0000));
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::NotHeld));
    QCOMPARE(slotPict(2), twoPictures());
    // The user is told the cause, not merely that saving failed, and the text is the same for both
    // operations.
    QCOMPARE(Pictures::failureText(result, emptying), QString("Vozilo ni več na tem mestu!"));
    // R-0: repeating could not make a stale copy valid again, so the attempt is given up at once,
    // but it is logged.
    QCOMPARE(logTexts(emptying ? "Napaka brisanja slike%" : "Napaka shranjevanja slike%"),
             QStringList((emptying ? "Napaka brisanja slike: " : "Napaka shranjevanja slike: ")
                         + staleRegno + " R-0"));
}

// A free slot's registration is empty: a copy without one names no vehicle.
void TestPictures::freeSlotTakesNoPicture_data()
{
    QTest::addColumn<bool>("emptying");
    QTest::newRow("store") << false;
    QTest::newRow("empty") << true;
}

void TestPictures::freeSlotTakesNoPicture()
{
    QFETCH(bool, emptying);
    startStation(TestStation::Field);
    // For emptying, the slot does hold pictures; otherwise the call would have nothing to remove
    // and the test would prove nothing.
    QVERIFY(putVehicle(3, "", emptying ? twoPictures() : QString()));
    // Read back instead of reusing the input, so that a NULL and an empty text cannot cause a
    // false difference.
    const QString before = slotPict(3);
    const QAny nobody = vehicle(3, "");
    const Pictures::Result result = emptying
        ? Pictures::clear(nobody, 0)
        : Pictures::store(nobody, "IMG1", jpegBase64(8, 8, 0xff0000));
    // Comparing registrations would succeed here, "" with "", so an empty one has to be turned
    // away on its own account.
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Skipped));
    QCOMPARE(slotPict(3), before);
    // The pattern fits the success and the failure lines of both operations: a skipped call logs
    // nothing.
    QCOMPARE(logTexts("%slik%").size(), 0);
}

void TestPictures::closedElsewhereTakesNoPicture_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("emptying");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s store", row.name) << int(row.edition) << false;
        QTest::addRow("%s empty", row.name) << int(row.edition) << true;
    }
}

// Another workstation closed the inspection: its record takes no picture, and the banner says why.
void TestPictures::closedElsewhereTakesNoPicture()
{
    QFETCH(int, edition);
    QFETCH(bool, emptying);
    startStation(edition);
    QVERIFY(putVehicle(3, "LJ 12-ABC", twoPictures()));
    OtherWorkstation other(*station);
    // Registration and entry time still match the copy afterwards, so only the changed status can
    // stop the write.
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set STATUS=4, VER=VER+1 where ID=3")));
    const QString before = slotPict(3);
    const QAny veh = vehicle(3, "LJ 12-ABC");
    const Pictures::Result result = emptying
        ? Pictures::clear(veh, 0)
        : Pictures::store(veh, "IMG1", jpegBase64(8, 8, 0xff0000));
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Closed));
    QCOMPARE(Pictures::failureText(result, emptying), inspectionClosedText());
    QCOMPARE(slotPict(3), before);
    // The slot starts at version 5, as a single store elsewhere brings it to 6. Here the other
    // workstation's statement accounts for the one step, so the refused call added none.
    QCOMPARE(slotVer(3), qint64(6));
}

// A second writer stores while the first waits to repeat its refused statement.
void TestPictures::interleavedWritersKeepBoth()
{
    startStation(TestStation::Field);
    QVERIFY(putVehicle(1, "CE 5-XY", ""));
    // Refuses the first write only, which makes the first store wait and opens the gap for the
    // second.
    QVERIFY(failPictureWrites(1));
    const QString first = jpegBase64(16, 16, 0x00ff00);
    const QString second = jpegBase64(16, 16, 0x0000ff);
    Pictures::Result other;
    // The timer fires only while events are processed, that is, inside the first store's wait
    // before its repetition. The second store therefore runs from start to end nested in the
    // first, and its result is ready when the outer call returns.
    QTimer::singleShot(20, [&] { other = Pictures::store(vehicle(1, "CE 5-XY"), "IMG2", second); });
    const Pictures::Result result = Pictures::store(vehicle(1, "CE 5-XY"), "IMG1", first);
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Stored));
    // The repetition must work from the slot as it is after the wait. Sending the text merged for
    // the first attempt again would drop IMG2, which was stored in between.
    QCOMPARE(result.repetitions, 1);
    QCOMPARE(int(other.outcome), int(Pictures::Outcome::Stored));
    const QAny after = QAny::fromJson(slotPict(1));
    QCOMPARE(after.value("IMG1").toString(), first);
    QCOMPARE(after.value("IMG2").toString(), second);
}

void TestPictures::retries_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("stored");
    QTest::newRow("0") << 0 << "slika shranjena: MB 1-AA R-0" << true;
    QTest::newRow("2") << 2 << "slika shranjena: MB 1-AA R-2" << true;
    // One attempt and at most three repetitions: three refusals still leave the fourth attempt to
    // succeed.
    QTest::newRow("3") << 3 << "slika shranjena: MB 1-AA R-3" << true;
    // The fourth refusal uses up the last attempt, so the log line shows R-3 and not R-4.
    QTest::newRow("4") << 4 << "Napaka shranjevanja slike: MB 1-AA R-3" << false;
}

void TestPictures::retries()
{
    QFETCH(int, refusals);
    QFETCH(QString, logLine);
    QFETCH(bool, stored);
    startStation(TestStation::Field);
    QVERIFY(putVehicle(5, "MB 1-AA", ""));
    QVERIFY(failPictureWrites(refusals));
    const QString picture = jpegBase64(16, 16, 0x123456);
    const Pictures::Result result = Pictures::store(vehicle(5, "MB 1-AA"), "IMG1", picture);
    QCOMPARE(result.outcome == Pictures::Outcome::Stored, stored);
    // The underscore stands for one character, so this finds success and failure lines alike and
    // proves that there is exactly one for the whole call, not one per attempt.
    QCOMPARE(logTexts("%R-_"), QStringList(logLine));
    QCOMPARE(slotPict(5).contains(picture), stored);
    if (!stored)
        QCOMPARE(Pictures::failureText(result, false), QString("Slika ni shranjena!"));
    const QList<double> times = attemptTimes();
    // 0 refusals give 1 attempt, 2 give 3, 3 give 4, and 4 also give 4, where the limit holds.
    QCOMPARE(times.size(), qMin(refusals + 1, 4));
    // Repetitions must be spaced out, not sent in a burst; the wait is also what lets another
    // writer in between.
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] - times[i - 1] >= 99.0,
                 qPrintable(QString::number(times[i] - times[i - 1])));
}

void TestPictures::serverRefusals_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("logLine");
    // The server connection repeats a refused statement three times itself.
    QTest::newRow("2") << 2 << "slika shranjena: MB 1-AA R-0";
    // One attempt of the store is up to four sendings by the connection. Four refusals use up the
    // first attempt, and the second goes through at once: R-1. Two refusals are absorbed below the
    // store, hence R-0 above.
    QTest::newRow("4") << 4 << "slika shranjena: MB 1-AA R-1";
}

void TestPictures::serverRefusals()
{
    QFETCH(int, refusals);
    QFETCH(QString, logLine);
    startStation(TestStation::Network);
    QVERIFY(putVehicle(5, "MB 1-AA", ""));
    QVERIFY(station->setServerFault("refuseStatements", refusals));
    const QString picture = jpegBase64(16, 16, 0x123456);
    const Pictures::Result result = Pictures::store(vehicle(5, "MB 1-AA"), "IMG1", picture);
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Stored));
    QCOMPARE(logTexts("%R-_"), QStringList(logLine));
    // Raised once, from 5 to 6, however often the statement was sent.
    QCOMPARE(slotVer(5), qint64(6));
}

// The replies of one store in the network edition: the write, the read-back on a connection of
// its own (its login and the statement, repeated by the connection), the log row.
const int StoreReplies = 9;

void TestPictures::lostAnswerSaidAsItIs_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter");
    // The value is the number of replies let through: 0 cuts the first reply, 8 the ninth, so each
    // step of the store loses its answer once.
    for (int cut = 0; cut < StoreReplies; ++cut)
        QTest::addRow("network, reply %d cut", cut + 1) << int(TestStation::Network) << cut;
    // The value -1 means no cut; the test takes the station's file away instead.
    QTest::newRow("field, file away") << int(TestStation::Field) << -1;
}

// What a store whose answer was lost says is what the row holds: stored (nothing said), not
// stored, or not known; a second store then holds the picture once.
void TestPictures::lostAnswerSaidAsItIs()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    startStation(edition);
    QVERIFY(putVehicle(5, "MB 1-AA", ""));
    const QString picture = jpegBase64(16, 16, 0x123456);
    // Declared outside the branch, so that the file stays away during the store and until back()
    // is called.
    std::unique_ptr<StationFileAway> away;
    if (cutAfter < 0)
        away = std::make_unique<StationFileAway>("orxR");
    else
        QVERIFY(station->setServerFault("cutReplyAfter", cutAfter));
    const Pictures::Result result = Pictures::store(vehicle(5, "MB 1-AA"), "IMG1", picture);
    const QString said = Pictures::failureText(result, false);
    // The file must be back before slotPict can read the slot. Without it nothing could be
    // written, so the answer has to be a plain refusal, never a doubtful one.
    if (away) {
        QVERIFY(away->back());
        QCOMPARE(said, QString("Slika ni shranjena!"));
    } else {
        // A cut connection keeps the program from the server until its probe finds it again.
        QTRY_VERIFY(!station->access()->server->isServerAway());
        // Ends the cutting before the slot is read and the second store runs; both need whole
        // replies.
        QVERIFY(station->setServerFault("cutReplyAfter", -1));
    }
    // The slot itself decides which message is right, not the position of the cut: a reply can be
    // lost before or after the picture was written.
    const bool held = slotPict(5).contains(picture);
    if (result.outcome == Pictures::Outcome::NotKnown)
        QCOMPARE(said, writeOutcomeText(WriteOutcome::NotKnown, "Slika", QString()));
    else
        QCOMPARE(said, held ? QString() : QString("Slika ni shranjena!"));
    // Failed may be said only when the picture is not there. The check binds NotKnown too: it is
    // not Failed, so it passes only if the slot does hold the picture.
    QCOMPARE(result.outcome == Pictures::Outcome::Failed, !held);

    // Trying again after a doubtful answer must do no harm: the same name is replaced, so one
    // entry remains.
    QCOMPARE(int(Pictures::store(vehicle(5, "MB 1-AA"), "IMG1", picture).outcome),
             int(Pictures::Outcome::Stored));
    const QAny after = QAny::fromJson(slotPict(5));
    QCOMPARE(after.keys(), QStringList("IMG1"));
    QCOMPARE(after.value("IMG1").toString(), picture);
}

void TestPictures::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    // 0 leaves the station's setting as it is.
    QTest::addColumn<int>("maxBytes");
    const QString jpeg = jpegBase64(16, 16, 0x808080);
    QTest::newRow("PNG") << "IMG1" << encoded(filled(16, 16), "PNG") << 0;
    // This image and the next have few pixels, 80000 and 32772, so it is the length of one side
    // that gets them refused.
    QTest::newRow("20000 px wide") << "IMG1" << encoded(filled(20000, 4), "JPG") << 0;
    QTest::newRow("8193 px high") << "IMG1" << encoded(filled(4, 8193), "JPG") << 0;
    // The limit is one less than the length of the base64 text. The decoded bytes would fit under
    // it, so it is the encoded text that is measured.
    QTest::newRow("longer than the limit") << "IMG1" << jpeg << jpeg.size() - 1;
    QTest::newRow("empty") << "IMG1"
                           << "" << 0;
    QTest::newRow("not base64 JPEG") << "IMG1"
                                     << "aGVsbG8=" << 0;
    // The picture is good in these last three rows, so the refusal rests on the name alone.
    QTest::newRow("name with a quote") << "IMG1'" << jpeg << 0;
    QTest::newRow("name with a path") << "IMG1.x" << jpeg << 0;
    QTest::newRow("empty name") << "" << jpeg << 0;
}

void TestPictures::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QFETCH(int, maxBytes);
    startStation(TestStation::Field);
    if (maxBytes > 0)
        station->setSetting("PICT/MAXBYTES", maxBytes);
    QVERIFY(putVehicle(6, "GO 3-C", twoPictures()));
    const Pictures::Result result = Pictures::store(vehicle(6, "GO 3-C"), name, picture);
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Refused));
    QCOMPARE(slotPict(6), twoPictures());
    // Refused input leaves no line with a repetition count, neither of success nor of failure.
    QCOMPARE(logTexts("%slik%R-_").size(), 0);
}

void TestPictures::clear_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("emptied"); // "" when nothing is written
    for (const EditionRow &row : StationEditions) {
        // The index counts from 0 and the names from 1: 0 empties IMG1 and 1 empties IMG2.
        QTest::addRow("%s first", row.name) << int(row.edition) << 0 << R"({"IMG1":"a","IMG2":"b"})"
                                            << "IMG1";
        QTest::addRow("%s second", row.name)
            << int(row.edition) << 1 << R"({"IMG1":"a","IMG2":"b"})"
            << "IMG2";
        // The other picture must not be taken in place of the missing one.
        QTest::addRow("%s no first", row.name) << int(row.edition) << 0 << R"({"IMG2":"b"})"
                                               << "";
        // Unlike a store, emptying leaves an unreadable text as it is, since no name can be found
        // in it.
        QTest::addRow("%s cut off", row.name) << int(row.edition) << 0 << invalidJson() << "";
    }
}

void TestPictures::clear()
{
    QFETCH(int, edition);
    QFETCH(int, which);
    QFETCH(QString, before);
    QFETCH(QString, emptied);
    startStation(edition);
    QVERIFY(putVehicle(7, "PO 9-Z", before));
    const Pictures::Result result = Pictures::clear(vehicle(7, "PO 9-Z"), which);
    // Nothing to empty means no write at all: the text stays the same to the letter and no line is
    // logged.
    if (emptied.isEmpty()) {
        QCOMPARE(int(result.outcome), int(Pictures::Outcome::Skipped));
        QCOMPARE(slotPict(7), before);
        QCOMPARE(logTexts("%slik%").size(), 0);
        return;
    }
    QCOMPARE(int(result.outcome), int(Pictures::Outcome::Stored));
    QAny expected = QAny::fromJson(before);
    // Emptying keeps the name and blanks its value: index 0 turns IMG1 "a", IMG2 "b" into IMG1 "",
    // IMG2 "b".
    expected.insert(emptied, QString(""));
    // Compared after parsing, so that spacing in the stored text does not matter.
    QVERIFY2(QAny::fromJson(slotPict(7)) == expected, qPrintable(slotPict(7)));
    QCOMPARE(slotVer(7), qint64(6));
    QCOMPARE(logTexts("slika izbrisana%"), QStringList("slika izbrisana: PO 9-Z R-0"));
}

// Several names hold the digit: the last of them in key order is emptied, the others stay.
void TestPictures::clearTakesTheLastMatchingName()
{
    startStation(TestStation::Field);
    // CAM1, IMG1 and X1 hold the digit 1, and IMG2 does not.
    const QString before = R"({"CAM1":"a","IMG1":"b","X1":"c","IMG2":"d"})";
    QVERIFY(putVehicle(7, "PO 9-Z", before));
    QString last;
    // The expected name is taken from the order keys() gives, not from the order in the text, so
    // the test follows the container that the pictures are parsed into.
    for (const QString &key : QAny::fromJson(before).keys())
        if (key.contains('1'))
            last = key;
    QCOMPARE(int(Pictures::clear(vehicle(7, "PO 9-Z"), 0).outcome),
             int(Pictures::Outcome::Stored));
    QAny expected = QAny::fromJson(before);
    expected.insert(last, QString(""));
    QVERIFY2(QAny::fromJson(slotPict(7)) == expected, qPrintable(slotPict(7)));
}

void TestPictures::read_data()
{
    QTest::addColumn<QString>("pict");
    QTest::addColumn<bool>("both");
    QTest::newRow("both") << twoPictures() << true;
    // A name whose value is empty, as clear leaves it, does not count as a picture.
    QTest::newRow("second empty") << onePictureAndEmpty() << false;
    // The digits are looked for anywhere in a name, so a single name holding both 1 and 2
    // satisfies both searches.
    QTest::newRow("IMG12 counts twice") << combinedKey() << true;
    QTest::newRow("cut off") << invalidJson() << false;
    QTest::newRow("empty") << "" << false;
}

void TestPictures::read()
{
    QFETCH(QString, pict);
    QFETCH(bool, both);
    startStation(TestStation::Field);
    QVERIFY(putVehicle(8, "NG 4-D", pict));
    const QAny pictures = Pictures::read(8);
    QCOMPARE(Pictures::haveBoth(pictures), both);
    // ID 0 yields an invalid value, which a caller can tell from a slot that was read.
    QCOMPARE(Pictures::read(0).type(), QAny::Invalid);
    // Only these rows are sure to hold a picture, and decoding the first one shows that the text
    // came back whole.
    if (both)
        QVERIFY(!Pictures::decode(pictures.value(pictures.keys().value(0)).toString()).isNull());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
