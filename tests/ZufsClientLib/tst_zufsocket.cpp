/*
 * Runs Socket against real loopback connections and checks its return values and whether its
 * handle stays valid. A fresh QTcpServer is listening before each test; a Socket connects to it,
 * acceptedPeer() hands over the server's end, and the test then writes, closes or stays silent
 * there while it looks at the Socket. No event loop turns between most steps, so the peer's side
 * moves only through explicit waitFor calls. The last test uses Socket for both ends and leaves
 * the server alone.
 */
#include "testsupport.h"
#include "zufsocket.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>

#include <memory>

using Zuf::Socket;

class TestZufSocket : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshSocket();
    void connectToNobodyLeavesItClosed();
    void connectTwiceFailsAndCloses();
    void sendAll();
    void recvAvailableTakesAtMostTheCapacity();
    void waitReadableTimesOut();
    void negativeWaitFails();
    void unresolvableHostFailsFast();
    void peerCloseShowsAsReadableWithNothingToRead();
    void sendToClosedPeerFailsWithoutSignal();
    void destroyingClosesTheConnection();
    void listenAndAccept();

private:
    // The server's side of a connection that the socket has just made.
    std::unique_ptr<QTcpSocket> acceptedPeer();

    // Replaced before every test, so a connection left pending by one test cannot be handed to the
    // next.
    std::unique_ptr<QTcpServer> m_server;
};

void TestZufSocket::init()
{
    m_server = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free one; tests ask serverPort() for it.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

std::unique_ptr<QTcpSocket> TestZufSocket::acceptedPeer()
{
    // A connect can succeed while the connection is still queued in the system. With no event loop
    // running, this wait is what makes the server take it.
    if (!m_server->hasPendingConnections())
        m_server->waitForNewConnection(EventWaitMs);
    std::unique_ptr<QTcpSocket> peer(m_server->nextPendingConnection());
    // The server is the parent of the sockets it hands out. Without this both it and the
    // unique_ptr would own the peer. After a time-out the result is null, so callers verify it
    // before use.
    if (peer)
        peer->setParent(nullptr);
    return peer;
}

void TestZufSocket::freshSocket()
{
    Socket socket;
    QVERIFY(!socket.isValid());
    QCOMPARE(socket.peerAddress(), 0u);
    // Without a handle the calls answer -1, which keeps this failure apart from the 0 of a
    // time-out.
    QCOMPARE(socket.close(), -1);
    QCOMPARE(socket.waitReadable(10), -1);
}

void TestZufSocket::connectToNobodyLeavesItClosed()
{
    const quint16 port = TestSupport::freeTcpPort();
    Socket socket;
    QVERIFY(!socket.connect("127.0.0.1", port));
    QVERIFY(!socket.isValid());
    // A later connect makes a new handle.
    QVERIFY(socket.connect("localhost", m_server->serverPort()));
    QVERIFY(socket.isValid());
    // The address is kept in network byte order, hence htonl on the host-order constant.
    QCOMPARE(socket.peerAddress(), uint32_t(htonl(INADDR_LOOPBACK)));
}

void TestZufSocket::connectTwiceFailsAndCloses()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    // The second connect fails although the server is listening, and it takes the first connection
    // down too.
    QVERIFY(!socket.connect("127.0.0.1", m_server->serverPort()));
    QVERIFY(!socket.isValid());
}

void TestZufSocket::sendAll()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    std::unique_ptr<QTcpSocket> peer = acceptedPeer();
    QVERIFY(peer);
    // An empty send gives 0, the same count as a failed one; only the comparison with the
    // requested size tells them apart.
    QCOMPARE(socket.sendAll("ignored", 0), 0);
    const QByteArray payload(200000, 'x');
    // The peer reads nothing until this returns, since both ends share one thread. The system's
    // buffers have to take the payload, so a much larger one might not go through here.
    QCOMPARE(socket.sendAll(payload.constData(), payload.size()), payload.size());
    QByteArray arrived;
    // The bytes may come in several pieces; the loop ends when all 200000 are there or a wait
    // gives nothing more.
    while (arrived.size() < payload.size() && peer->waitForReadyRead(EventWaitMs))
        arrived += peer->readAll();
    QCOMPARE(arrived, payload);

    peer.reset();
    Socket closed;
    QCOMPARE(closed.sendAll("x", 1), 0);
}

void TestZufSocket::recvAvailableTakesAtMostTheCapacity()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    std::unique_ptr<QTcpSocket> peer = acceptedPeer();
    QVERIFY(peer);
    const QByteArray payload(300, 'a');
    peer->write(payload);
    // Pushes the bytes out now, as no event loop runs to do it.
    QVERIFY(peer->waitForBytesWritten(EventWaitMs));

    char buffer[300];
    QVERIFY(socket.waitReadable(5000) > 0);
    // Everything written in one piece on the loopback is there at once.
    QCOMPARE(socket.recvAvailable(buffer, 128), 128);
    // 300 bytes written less the 128 already taken leaves 172. The call after that finds nothing,
    // gives 0 and leaves the connection open.
    QCOMPARE(socket.recvAvailable(buffer, 300), 172);
    QCOMPARE(socket.recvAvailable(buffer, 300), 0);
    QVERIFY(socket.isValid());
}

void TestZufSocket::waitReadableTimesOut()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(socket.waitReadable(100), 0);
    // The 5 ms below the asked 100 allow for clock rounding.
    QVERIFY(timer.elapsed() >= 95);
    QVERIFY(socket.isValid());
}

// A negative time-out is a failure, as select gives for it, never a wait without end.
void TestZufSocket::negativeWaitFails()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    QCOMPARE(socket.waitReadable(-5), -1);
    QVERIFY(!socket.isValid());
}

void TestZufSocket::unresolvableHostFailsFast()
{
    Socket socket;
    QElapsedTimer timer;
    timer.start();
    // The top-level name "invalid" is reserved never to resolve, so the result does not hang on
    // the network's name service.
    QVERIFY(!socket.connect("host.invalid", m_server->serverPort(), 1000));
    // The failed look-up ends the try; it is not waited on without end (a far bound).
    QVERIFY(timer.elapsed() < EventWaitMs);
    QVERIFY(!socket.isValid());
}

void TestZufSocket::peerCloseShowsAsReadableWithNothingToRead()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    std::unique_ptr<QTcpSocket> peer = acceptedPeer();
    QVERIFY(peer);
    peer->close();
    char buffer[16];
    // Readable followed by 0 bytes is how a caller tells a closed peer from a quiet one, for which
    // waitReadable gives 0.
    QVERIFY(socket.waitReadable(5000) > 0);
    QCOMPARE(socket.recvAvailable(buffer, sizeof buffer), 0);
}

// Sending to a peer that has gone gives a short count; the process gets no SIGPIPE.
void TestZufSocket::sendToClosedPeerFailsWithoutSignal()
{
    Socket socket;
    QVERIFY(socket.connect("127.0.0.1", m_server->serverPort()));
    std::unique_ptr<QTcpSocket> peer = acceptedPeer();
    QVERIFY(peer);
    peer->close();
    // Makes sure the peer's close has arrived before the first send.
    QVERIFY(socket.waitReadable(5000) > 0);
    // The first send after the close may still be taken; the peer's reset fails a later one.
    const QByteArray payload(1024, 'x');
    // The macro evaluates the expression again until it holds, so each round sends another 1024
    // bytes.
    QTRY_VERIFY(socket.sendAll(payload.constData(), payload.size()) < payload.size());
    QVERIFY(socket.isValid()); // the caller decides whether to close
}

void TestZufSocket::destroyingClosesTheConnection()
{
    auto socket = std::make_unique<Socket>();
    QVERIFY(socket->connect("127.0.0.1", m_server->serverPort()));
    std::unique_ptr<QTcpSocket> peer = acceptedPeer();
    QVERIFY(peer);
    // No close() is called: the destructor alone has to end the connection, and the peer has to
    // notice.
    socket.reset();
    QVERIFY(peer->waitForDisconnected(EventWaitMs));
}

void TestZufSocket::listenAndAccept()
{
    const quint16 port = TestSupport::freeTcpPort();
    Socket listener;
    QVERIFY(listener.listen(port, 1));
    Socket client;
    // The system completes a connection to a listening socket before accept() is called, so one
    // thread can play both ends.
    QVERIFY(client.connect("127.0.0.1", port));
    // The caller owns the returned Socket.
    std::unique_ptr<Socket> accepted(listener.accept());
    QVERIFY(accepted);
    QVERIFY(accepted->isValid());
    QCOMPARE(accepted->peerAddress(), uint32_t(htonl(INADDR_LOOPBACK)));
    QCOMPARE(client.sendAll("hi", 2), 2);
    char buffer[4];
    QVERIFY(accepted->waitReadable(5000) > 0);
    QCOMPARE(accepted->recvAvailable(buffer, 4), 2);

    Socket second;
    QVERIFY(!second.listen(port, 1)); // the port is taken
    QVERIFY(!second.isValid());
}

// Sockets need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestZufSocket)
#include "tst_zufsocket.moc"
