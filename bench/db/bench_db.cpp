// The lane poll's two queries ("select regno,ver from orxR.vintest" and the whole row of one
// slot) repeated through DbAccess in each edition, beside the same queries through a raw
// QSqlQuery (field edition) and as a raw JSON-RPC request and reply over loopback to orxdbserver
// (network edition), and the lane's own poll (FormAllVeh) after the slot's version moved,
// which reads the versions and the slot's row but its pictures. The slot holds a realistic
// record: INI texts and two pictures in PICT. The two sides take turns; prints each side's
// median, the median ratio of the pairs with its spread, and each target (1.2 times the raw
// peer) with "met" or "missed".

#include "benchserver.h"
#include "db.h"
#include "mainwindow.h"
#include "pregledi/formallveh.h"
#include "servercon.h"
#include "stationschema.h"
#include "util.h"
#include "zufsadminclient.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sched.h>

namespace {

const int Polls = 2000;
const int WarmUpPolls = 50;
const int SlotId = 3;

QString laneQuery()
{
    return QStringLiteral("select regno,ver from orxR.vintest");
}

QString slotQuery()
{
    return QStringLiteral("select * from orxR.vintest where id=%1").arg(SlotId);
}

// A camera-sized JPEG with enough detail that it does not compress to nothing.
QString pictureBase64(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random { quint32(seed) };
    QPainter painter(&image);
    image.fill(Qt::darkGray);
    for (int i = 0; i < 400; ++i) {
        painter.fillRect(int(random.bounded(640)), int(random.bounded(480)), 30, 20,
                         QColor::fromRgb(random.generate()));
    }
    painter.end();
    QString text;
    imageToBase64(image, text);
    return text;
}

QAny section(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QAny result(QAny::Hash);
    for (const auto &entry : entries)
        result.insert(QString::fromLatin1(entry.first), QAny(QString::fromUtf8(entry.second)));
    return result;
}

QAny slotRecord()
{
    QAny doc(QAny::Hash);
    doc.insert("DOC",
               section({ { "P_KATEGORIJA", "M1 - osebni avtomobil" },
                         { "P_GORIVO", "D - dizel" },
                         { "KM", "154321" },
                         { "TTYPE", "PASSENGER" },
                         { "VIN", "WVWZZZ1JZXW000001" },
                         { "PRVAREG", "2012-05-14" },
                         { "TSTCFG", "BRK,EXH,LIGHTS" } }));
    doc.insert("DOCG", section({ { "INSP1", "Novak Janez" }, { "INSP2", "Kovač Ana" } }));
    doc.insert("DOCL",
               section({ { "NAME", "Marko Horvat" }, { "ADDRESS", "Celovška 12, Ljubljana" } }));
    QAny vis(QAny::Hash);
    QAny findings(QAny::Hash);
    for (int i = 1; i <= 40; ++i)
        findings.insert(QStringLiteral("1.%1.1").arg(i), QAny(QStringLiteral("OK")));
    vis.insert("VIS", findings);
    QAny brk(QAny::Hash);
    QAny axles(QAny::Hash);
    for (int i = 1; i <= 24; ++i)
        axles.insert(QStringLiteral("F%1").arg(i), QAny(QStringLiteral("%1,5").arg(i * 37)));
    brk.insert("BRK", axles);

    QAny pictures(QAny::Hash);
    pictures.insert("IMG1", QAny(pictureBase64(1)));
    pictures.insert("IMG2", QAny(pictureBase64(2)));

    QAny row(QAny::Hash);
    row.insert("ID", QAny(qint64(SlotId)));
    row.insert("REGNO", QAny(QStringLiteral("LJ AB-123")));
    row.insert("STATUS", QAny(qint64(1)));
    row.insert("MAKE", QAny(QStringLiteral("Volkswagen")));
    row.insert("MODEL", QAny(QStringLiteral("Golf")));
    row.insert("DOC", QAny(qanyToIniText(doc)));
    row.insert("VIS", QAny(qanyToIniText(vis)));
    row.insert("BRK", QAny(qanyToIniText(brk)));
    row.insert("REMARK", QAny(qanyToIniText(section({ { "R1", "Brez pripomb" } }))));
    row.insert("PICT", QAny(pictures.toJson()));
    return row;
}

// The figures of one side, and the ratios of the pairs, each pair run back to back.
struct PairedTimes
{
    double ours = 0; // median microseconds of one poll
    double peer = 0;
    double ratio = 0; // median of the pairs' ratios
    double lowRatio = 0; // the ratios' tenth and ninetieth percentiles
    double highRatio = 0;
    bool failed = false;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// The two sides take turns (ours, peer, ours, peer ...): a machine that speeds up or slows
// down during the run moves both alike, and the ratio of each pair keeps what is left.
// A step before each pair (the version move, not timed) waits on the disk, and the side that
// runs right after it starts on cold caches: the sides take that place in turn.
PairedTimes timePairs(const std::function<bool()> &ours, const std::function<bool()> &peer,
                      const std::function<bool()> &beforePair = {})
{
    PairedTimes times;
    for (int i = 0; i < WarmUpPolls; ++i) {
        if (beforePair)
            beforePair();
        ours();
        peer();
    }
    std::vector<double> oursUs;
    std::vector<double> peerUs;
    std::vector<double> ratios;
    QElapsedTimer timer;
    const auto timed = [&timer, &times](const std::function<bool()> &side) {
        timer.start();
        times.failed = !side() || times.failed;
        return timer.nsecsElapsed() / 1000.0;
    };
    for (int i = 0; i < Polls && !times.failed; ++i) {
        times.failed = beforePair && !beforePair();
        double a = 0;
        double b = 0;
        if (beforePair && i % 2 == 1) {
            b = timed(peer);
            a = timed(ours);
        } else {
            a = timed(ours);
            b = timed(peer);
        }
        oursUs.push_back(a);
        peerUs.push_back(b);
        ratios.push_back(a / b);
    }
    if (times.failed) {
        std::fprintf(stderr, "bench_db: a poll failed\n");
        return times;
    }
    times.ours = percentile(oursUs, 0.5);
    times.peer = percentile(peerUs, 0.5);
    times.ratio = percentile(ratios, 0.5);
    times.lowRatio = percentile(ratios, 0.1);
    times.highRatio = percentile(ratios, 0.9);
    return times;
}

bool pollThroughDbAccess()
{
    const QAny lane = dbAccess()->query(laneQuery());
    const QAny slot = dbAccess()->query(slotQuery());
    return lane.size() == 8 && slot.value(0).value(QStringLiteral("PICT")).toString().size() > 1000;
}

// Another station program moves the slot's version, as each of its writes does; not timed.
bool moveSlotVersion()
{
    return dbAccess()->exec(
        QStringLiteral("update orxR.vintest set VER=VER+1 where id=%1").arg(SlotId));
}

// The lane's own poll after the slot's version moved: the versions, then the slot's row read
// (without its pictures, which the lane does not keep) and unpacked, the tiles set.
class LanePoll
{
public:
    LanePoll()
    {
        m_lane.stopTimer();
        QObject::connect(&m_lane, &FormAllVeh::allVehData, [this]() { ++m_reloads; });
    }
    bool poll()
    {
        const int before = m_reloads;
        m_lane.onTimer();
        return m_reloads == before + 1;
    }

private:
    FormAllVeh m_lane;
    int m_reloads = 0;
};

// ---- Raw local ------------------------------------------------------------------------------

bool openRawLocal(QSqlDatabase &db)
{
    db.setDatabaseName(programFile(QStringLiteral("teren/orx3Terminal.db")));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    return query.exec(QStringLiteral("attach database '%1' as orxR")
                          .arg(programFile(QStringLiteral("teren/ORXnetRES.s3db"))));
}

int readAllValues(QSqlQuery &query)
{
    int rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}

bool pollRawLocal(QSqlDatabase &db)
{
    QSqlQuery lane(db);
    lane.setForwardOnly(true);
    QSqlQuery slot(db);
    slot.setForwardOnly(true);
    return lane.exec(laneQuery()) && readAllValues(lane) == 8 && slot.exec(slotQuery())
        && readAllValues(slot) == 1;
}

// ---- Raw JSON-RPC ---------------------------------------------------------------------------

class RawRpc
{
public:
    bool open(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(5000))
            return false;
        if (!call("IsProtocolSupported", "[2050]").contains("true")
            || !call("AdminLogin", QStringLiteral("[\"%1\"]").arg(BenchServerLogin).toUtf8())
                    .contains("true"))
            return false;
        for (const char *attach : { "attach database 'ORXnetRES.s3db' as 'orxR'" })
            call("ExecClientDB", QByteArray("[\"") + attach + "\"]");
        return true;
    }

    bool query(const QString &sql)
    {
        return call("QueryClientDB", "[" + quoteJsonString(sql).toUtf8() + "]").size() > 20;
    }

private:
    // One request, then the reply's bytes up to its closing brace.
    QByteArray call(const char *method, const QByteArray &params)
    {
        m_socket.write("{\"method\":\"" + QByteArray(method) + "\",\"params\":" + params
                       + ",\"id\":" + QByteArray::number(++m_id) + "}");
        QByteArray reply;
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        for (;;) {
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(5000))
                return QByteArray();
            const QByteArray chunk = m_socket.readAll();
            for (int i = 0; i < chunk.size(); ++i) {
                const char c = chunk.at(i);
                if (escaped) {
                    escaped = false;
                } else if (inString) {
                    escaped = c == '\\';
                    inString = c != '"';
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{') {
                    ++depth;
                } else if (c == '}' && --depth == 0) {
                    reply += chunk.left(i + 1);
                    return reply;
                }
            }
            reply += chunk;
        }
    }

    QTcpSocket m_socket;
    int m_id = 0;
};

// The protocol client alone, without ServerCon's rows: where the time of the network edition goes.
class ClientOnly
{
public:
    bool open(quint16 port)
    {
        try {
            m_client.connect("127.0.0.1", port);
            return m_client.AdminLogin(BenchServerLogin)
                && m_client.ExecClientDB("attach database 'ORXnetRES.s3db' as 'orxR'");
        } catch (const Zuf::ZufsAdminClientException &) {
            return false;
        }
    }

    bool query(const QString &sql)
    {
        const std::unique_ptr<Zuf::DBResult> result(m_client.QueryClientDB(sql.toStdString()));
        return result->rowCount() > 0;
    }

private:
    Zuf::ZufsAdminClient m_client;
};

const double TargetRatio = 1.2;

// The bench and the server it starts (a child keeps the mask) run on the processor the bench
// started on. Left to the scheduler, where the server's thread for a connection woke decided
// a whole run's figure for that side: on the same machine and code the network ratio came out
// anywhere from 0.7 to 1.6. Returns the processor, or -1 when the bench was not pinned.
int runOnOneProcessor()
{
    const int processor = sched_getcpu();
    if (processor < 0)
        return -1;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    return sched_setaffinity(0, sizeof only, &only) == 0 ? processor : -1;
}

// Returns whether the target is met.
bool report(const char *edition, const char *through, const char *against, const PairedTimes &t)
{
    const bool met = !t.failed && t.ratio <= TargetRatio;
    std::printf("%-8s %-26s %8.1f us  %-24s %8.1f us  ratio %.2f (pairs %.2f-%.2f) "
                "target <= %.1f: %s\n",
                edition, through, t.ours, against, t.peer, t.ratio, t.lowRatio, t.highRatio,
                TargetRatio, met ? "met" : "missed");
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    const int processor = runOnOneProcessor();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("ORX3_HOME", QFile::encodeName(folder.path()));
    StationSchema station(folder.path());
    if (!station.create()) {
        std::fprintf(stderr, "bench_db: %s\n", qPrintable(station.errorText()));
        return 1;
    }
    const quint16 port = freePort();
    {
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue("SERVER/PORT", port);
        settings.setValue("SERVER/LOGIN", BenchServerLogin);
    }
    setServerName(readServerName());
    const QAny row = slotRecord();
    std::printf("bench_db: %d polls, slot row of %d bytes (PICT %d), %s %d\n", Polls,
                int(row.toJson().toUtf8().size()), row.value("PICT").toString().size(),
                processor < 0 ? "not pinned to one processor" : "server and bench on processor",
                processor);

    MainWindow window;
    setMainWindow(&window);
    // The field edition's DbAccess and the raw connection read the same files side by side.
    PairedTimes field;
    PairedTimes fieldLane;
    {
        DbAccess access(true);
        setDbAccess(&access);
        if (!dbAccess()->update("orxR.vintest", "ID", row))
            return 1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            if (!openRawLocal(db))
                return 1;
            const auto rawPoll = [&db]() { return pollRawLocal(db); };
            field = timePairs(&pollThroughDbAccess, rawPoll);
            LanePoll lane;
            fieldLane = timePairs([&lane]() { return lane.poll(); }, rawPoll, &moveSlotVersion);
        }
        QSqlDatabase::removeDatabase("raw");
        setDbAccess(nullptr);
    }

    QProcess server;
    if (!startServer(server, port, QDir(folder.path()).filePath("server"))) {
        std::fprintf(stderr, "bench_db: orxdbserver did not start\n");
        return 1;
    }
    PairedTimes network;
    PairedTimes networkLane;
    PairedTimes clientAlone;
    {
        DbAccess access(false);
        setDbAccess(&access);
        if (!dbAccess()->update("orxR.vintest", "ID", row))
            return 1;
        RawRpc rpc;
        ClientOnly client;
        if (!rpc.open(port) || !client.open(port))
            return 1;
        const auto rawPoll = [&rpc]() { return rpc.query(laneQuery()) && rpc.query(slotQuery()); };
        network = timePairs(&pollThroughDbAccess, rawPoll);
        LanePoll lane;
        networkLane = timePairs([&lane]() { return lane.poll(); }, rawPoll, &moveSlotVersion);
        clientAlone = timePairs(
            [&client]() { return client.query(laneQuery()) && client.query(slotQuery()); },
            rawPoll);
        setDbAccess(nullptr);
    }
    server.terminate();
    server.waitForFinished();
    setMainWindow(nullptr);

    std::printf("one poll (both queries), median of %d pairs, the pairs' ratios from the tenth to "
                "the ninetieth percentile:\n",
                Polls);
    const bool fieldMet = report("field", "DbAccess -> DataBase", "raw QSqlQuery", field);
    const bool networkMet
        = report("network", "DbAccess -> DataBaseSer", "raw JSON-RPC round trip", network);
    const bool fieldLaneMet = report("field", "lane poll, VER moved", "raw QSqlQuery", fieldLane);
    const bool networkLaneMet
        = report("network", "lane poll, VER moved", "raw JSON-RPC round trip", networkLane);
    std::printf("network  protocol client alone     %8.1f us  ratio %.2f (pairs %.2f-%.2f)\n",
                clientAlone.ours, clientAlone.ratio, clientAlone.lowRatio, clientAlone.highRatio);
    return fieldMet && networkMet && fieldLaneMet && networkLaneMet ? 0 : 1;
}
