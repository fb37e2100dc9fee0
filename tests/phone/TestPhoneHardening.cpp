/*
 * Tests PhoneServer against clients that do not show the token, on both its TLS and its plain
 * listener, while requests that carry the token keep getting answers. init starts the server on
 * system-chosen ports with a handler that counts uploads and answers with the body's size, so a
 * correct upload of N bytes ends in {"text":"N"}. Helpers open sockets bound to chosen loopback
 * source addresses, run one request until the server closes, and read resident memory from /proc;
 * BodySender pushes a large body from a thread of its own. The tests cover memory under token-free
 * bodies, a crowd of connections from many addresses against the connection caps, refusal of
 * chunked uploads, 100-continue handling and the accepted TLS cipher suites.
 */
#include "phone/PhoneServer.h"

#include "TempDataDir.h"
#include "Wait.h"

#include <QRegularExpression>
#include <QSslCipher>
#include <QSslSocket>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The token the server is started with. The request strings below repeat it literally, so changing
// it means changing them too.
const QString token = QStringLiteral("abcd2345efgh6789");

QSslConfiguration trusting()
{
    // The default configuration with the server identity's certificate as the CA list, so
    // verifying clients accept the server under the name localhost.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({ServerIdentity::load()->certificate});
    return config;
}

// A client socket from the given source address, towards the server on the
// loopback of the same family.
std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& source, quint16 port, bool secure, bool verify = true)
{
    // The destination follows the source's family: an IPv6 source connects to ::1, and any other
    // to 127.0.0.1.
    const QString host = source.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("::1")
                                                                            : QStringLiteral("127.0.0.1");
    std::unique_ptr<QTcpSocket> socket;
    if (secure) {
        auto* ssl = new QSslSocket;
        QSslConfiguration config = trusting();
        if (!verify)
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        ssl->bind(source);
        // localhost is the name the certificate is checked against when verify is on.
        ssl->connectToHostEncrypted(host, port, QStringLiteral("localhost"));
        socket.reset(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->bind(source);
        socket->connectToHost(host, port);
    }
    return socket;
}

bool ready(QTcpSocket& socket, int ms = 5000)
{
    // Returns at once if the socket is already encrypted; otherwise waits for the handshake, which
    // is false on error or timeout.
    if (auto* ssl = qobject_cast<QSslSocket*>(&socket))
        return ssl->isEncrypted() || ssl->waitForEncrypted(ms);
    return socket.waitForConnected(ms);
}

// Sends a request and reads until the server closes.
QByteArray exchange(QTcpSocket& socket, const QByteArray& request)
{
    // A failed connection comes back as text starting "no connection: ", which no status check
    // accepts.
    if (!ready(socket))
        return "no connection: " + socket.errorString().toUtf8();
    socket.write(request);
    QByteArray received;
    // Collects data for up to 10 seconds, polling until the server closes the connection.
    const bool closed = TestTime::waitFor([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 10000);
    received += socket.readAll();
    // If the server never closed, the text is prefixed "still open: ", so callers' prefix checks
    // fail.
    return closed ? received : "still open: " + received;
}

QByteArray upload(const QByteArray& audio)
{
    // Example: 200000 bytes of audio give "Content-Length: 200000", and the test handler answers
    // {"text":"200000"}.
    return "POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Type: audio/wav\r\nContent-Length: "
           + QByteArray::number(audio.size()) + "\r\n\r\n" + audio;
}

QByteArray statusOf(const QByteArray& answer)
{
    // The status line without its CRLF. When there is no CRLF, indexOf gives -1 and left returns
    // the whole answer.
    return answer.left(answer.indexOf("\r\n"));
}

qint64 residentKb()
{
    // Linux only; 0 is returned when the file cannot be opened.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    // VmRSS, the resident set size, in kB.
    return match.captured(1).toLongLong();
}

// A client that declares a 50 MB body on a request without the token and
// then sends part of it as fast as the server takes it, on a thread of its
// own with blocking sockets, then holds its connection until told to stop.
class BodySender final
{
public:
    // The thread starts in the member initializer and runs run with copies of the arguments.
    // m_thread is declared last, so the atomics it uses already exist.
    BodySender(quint16 port, bool secure, const QByteArray& head, qint64 bytes)
        : m_thread([=, this] { run(port, secure, head, bytes); })
    {
    }
    // Each loop in run checks the stop flag, so the join returns soon. The socket is local to run,
    // which means the connection closes when run returns.
    ~BodySender()
    {
        m_stop = true;
        m_thread.join();
    }
    // Sent all it meant to, or the server closed it.
    bool done() const { return m_done; }
    qint64 sent() const { return m_sent; }

private:
    void run(quint16 port, bool secure, const QByteArray& head, qint64 bytes)
    {
        std::unique_ptr<QTcpSocket> socket = connectFrom(QHostAddress(QStringLiteral("127.0.0.3")), port, secure, false);
        if (ready(*socket)) {
            socket->write(head);
            const QByteArray chunk(64 * 1024, 'f');
            // Writes 64 KiB at a time and waits until each chunk has left the socket, checking
            // stop every 100 ms, so sent grows only as fast as the server reads. Sending 16 MiB
            // takes 256 chunks.
            while (m_sent < bytes && !m_stop && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(chunk);
                while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState && !m_stop)
                    socket->waitForBytesWritten(100);
                m_sent += chunk.size();
            }
        }
        // Set however the loop ended: all bytes sent, the server closed the connection, or no
        // connection was made.
        m_done = true;
        // Holds the connection open and throws away anything the server sends, until the
        // destructor sets stop or the server closes.
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(50) ? void(socket->readAll()) : void();
    }

    // Written by the test thread and read by the sender thread, and the reverse for done and sent.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

} // namespace

// What a device on the network without the token can do to the server: a
// small, bounded answer and no more, whatever it sends and from however many
// addresses, while the phone that holds the token is served.
class TestPhoneHardening final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tokenFreeBodiesAreNotKept_data();
    void tokenFreeBodiesAreNotKept();
    void phoneServedThroughAFloodFromManyAddresses_data();
    void phoneServedThroughAFloodFromManyAddresses();
    void chunkedUploadIsRefusedWithLengthRequired();
    void expectContinueIsAnsweredBeforeTheBody_data();
    void expectContinueIsAnsweredBeforeTheBody();
    void onlyForwardSecretAeadSuites();

private:
    bool uploads(bool secure, const QHostAddress& source = QHostAddress(QStringLiteral("127.0.0.1")));
    bool getsStatus(bool secure, const QHostAddress& source = QHostAddress(QStringLiteral("127.0.0.1")));

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<PhoneServer> m_server;
    // Reset in init, so each test row counts from zero.
    int m_uploads = 0;
};

void TestPhoneHardening::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_server = std::make_unique<PhoneServer>();
    PhoneServer::Limits limits;
    // Short linger and sweep times, in milliseconds, keep the waits in these tests short.
    limits.lingerMs = 300;
    limits.sweepMs = 50;
    m_server->setLimits(limits);
    m_server->setStatusText([] { return QStringLiteral("Ready"); });
    m_uploads = 0;
    // Counts every upload that reaches the handler and answers with the body's size as the
    // transcript text.
    m_server->setAudioHandler([this](const QByteArray& audio, const QString&, AudioReply reply) {
        ++m_uploads;
        reply(AudioOutcome::transcript(QString::number(audio.size())));
    });
    // Both ports are 0, so the system chooses free ports, read back through port and plainPort.
    m_server->start(0, quint16(0), token);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->lastError()));
    QVERIFY(m_server->plainIsRunning());
}

void TestPhoneHardening::cleanup()
{
    // The server goes before the data directory it may use.
    m_server.reset();
    m_data.reset();
}

bool TestPhoneHardening::uploads(bool secure, const QHostAddress& source)
{
    // Sends 200000 bytes from the given source. True only for a 200 answer that ends with the
    // echoed size; anything else is logged with its first 300 bytes.
    const auto socket = connectFrom(source, secure ? m_server->port() : m_server->plainPort(), secure);
    const QByteArray answer = exchange(*socket, upload(QByteArray(200000, 'u')));
    if (!answer.startsWith("HTTP/1.1 200 OK\r\n") || !answer.endsWith("{\"text\":\"200000\"}")) {
        qWarning("upload: %s", answer.left(300).constData());
        return false;
    }
    return true;
}

bool TestPhoneHardening::getsStatus(bool secure, const QHostAddress& source)
{
    const auto socket = connectFrom(source, secure ? m_server->port() : m_server->plainPort(), secure);
    const QByteArray answer = exchange(*socket, "GET /status?t=abcd2345efgh6789 HTTP/1.1\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200 OK\r\n") || !answer.endsWith("{\"status\":\"Ready\"}")) {
        qWarning("status: %s", answer.left(300).constData());
        return false;
    }
    return true;
}

void TestPhoneHardening::tokenFreeBodiesAreNotKept_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QByteArray>("head");

    // Declares 50 MiB, more than any sender sends.
    const QByteArray length = "Content-Length: 52428800\r\n\r\n";
    const QList<std::pair<const char*, QByteArray>> routes{
        {"font", "GET /font/Onest-Bold.ttf HTTP/1.1\r\nHost: x\r\n" + length},
        {"missing font", "GET /font/Onest-Light.ttf HTTP/1.1\r\nHost: x\r\n" + length},
        {"upload with a wrong token", "POST /audio?t=abcd2345efgh678x HTTP/1.1\r\n" + length},
        {"page without a token", "GET / HTTP/1.1\r\n" + length},
    };
    // 4 routes on 2 listeners make 8 rows.
    for (const bool secure : {true, false}) {
        for (const auto& [name, head] : routes)
            QTest::addRow("%s, %s", secure ? "https" : "http", name) << secure << head;
    }
}

void TestPhoneHardening::tokenFreeBodiesAreNotKept()
{
    QFETCH(bool, secure);
    QFETCH(QByteArray, head);

    // Six clients each send 16 MB of a body the server must not keep.
    QVERIFY(uploads(secure)); // warms up the TLS library and the allocator
    // Measured after the warm-up, so the TLS library's first allocations do not count against the
    // limit.
    const qint64 before = residentKb();
    const quint16 port = secure ? m_server->port() : m_server->plainPort();
    std::vector<std::unique_ptr<BodySender>> senders;
    for (int i = 0; i < 6; ++i)
        senders.push_back(std::make_unique<BodySender>(port, secure, head, 16 * 1024 * 1024));
    QVERIFY(uploads(secure)); // during
    // Waits up to 60 seconds for every sender to finish or be closed.
    QVERIFY(TestTime::waitFor([&] {
        return std::all_of(senders.begin(), senders.end(), [](const auto& s) { return s->done(); });
    }, 60000));
    qint64 sent = 0;
    for (const auto& sender : senders)
        sent += sender->sent();
    const qint64 during = residentKb();
    qInfo("%lld MB sent without the token; resident memory %lld kB before, %lld kB after", sent >> 20, before, during);
    // Resident memory must grow by less than 24 MiB, although up to 96 MiB were offered.
    QVERIFY2(during - before < 24 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(before).arg(during)));
    // Stops and joins every sender, closing their connections before the last upload.
    senders.clear();
    QVERIFY(m_server->isRunning());
    QVERIFY(uploads(secure)); // after
    // Only the three uploads that carried the token reached the handler.
    QCOMPARE(m_uploads, 3);
}

void TestPhoneHardening::phoneServedThroughAFloodFromManyAddresses_data()
{
    QTest::addColumn<QList<int>>("kinds"); // 0 idle, 1 head sent a byte at a time, 2 font with an endless body
    // Every flood member sends a font request with an endless body.
    QTest::newRow("font bodies, more than the cap") << QList<int>{2};
    // Members alternate between idle and dribbling.
    QTest::newRow("idle and dribbling, one each") << QList<int>{0, 1};
}

void TestPhoneHardening::phoneServedThroughAFloodFromManyAddresses()
{
    QFETCH(QList<int>, kinds);

    // A cap of 20 connections, 8 of them for what has not shown the token.
    // 36 devices (127.0.0.x, 127.0.1.x and ::1), each with one connection
    // without the token on one of the listeners; whatever the server closes
    // is opened again. The phone, which opened the page before, gets
    // its status and its upload every time, and a connection it opened
    // before the flood and left waiting, the oldest of all, stays.
    PhoneServer::Limits limits;
    // The head timeout is 60 seconds while the flood phase waits at most 10, so no connection
    // closes there by head timeout alone; closures come from the caps.
    limits.headTimeoutMs = 60000;
    limits.pendingBudget = 8;
    limits.maxConnections = 20;
    limits.lingerMs = 5000;
    limits.lingerTotalMs = 60000;
    limits.sweepMs = 50;
    m_server->setLimits(limits);
    QVERIFY(getsStatus(true)); // the page's first request
    // Opened and handshaken before any flood member, which makes it the oldest connection.
    const auto waiting = connectFrom(QHostAddress(QStringLiteral("127.0.0.1")), m_server->port(), true);
    QVERIFY(ready(*waiting));

    struct Member
    {
        QHostAddress source;
        bool secure = false;
        int kind = 0; // 0 idle, 1 dribbling head, 2 font with an endless body
        std::unique_ptr<QTcpSocket> socket;
        int sent = 0;
        // -1 while no close of this member has been seen.
        qint64 closedAt = -1;
    };
    std::vector<Member> flood;
    for (int i = 0; i < 36; ++i) {
        const QString source = i < 33 ? QStringLiteral("127.0.%1.%2").arg(i % 2).arg(2 + i / 2) : QStringLiteral("::1");
        // Even members use the TLS port, and kind cycles through the row's list: with {0, 1}, even
        // members are idle and odd ones dribble.
        flood.push_back({QHostAddress(source), i % 2 == 0, kinds[i % kinds.size()], nullptr, 0, -1});
    }
    // A head with no blank line, sent one byte per 20 ms tick. Its roughly 2040 bytes would take
    // about 40 seconds, longer than the wait below.
    const QByteArray dribbled = "GET /status HTTP/1.1\r\nX-Padding: " + QByteArray(2000, 'p');
    // The body is declared at 50 MiB and is never finished.
    const QByteArray font = "GET /font/Onest-Bold.ttf HTTP/1.1\r\nContent-Length: 52428800\r\n\r\n";
    qint64 reopened = 0;
    QElapsedTimer clock;
    clock.start();
    const auto tick = [&] {
        for (Member& member : flood) {
            if (!member.socket || member.socket->state() == QAbstractSocket::UnconnectedState) {
                // A device that held a body comes back after a while, the others at once.
                if (member.socket && member.kind == 2 && member.closedAt < 0)
                    member.closedAt = clock.elapsed();
                if (member.socket && member.kind == 2 && clock.elapsed() - member.closedAt < 500)
                    continue;
                member.closedAt = -1;
                // First openings do not count, only reopenings.
                reopened += member.socket ? 1 : 0;
                member.socket = connectFrom(member.source, member.secure ? m_server->port() : m_server->plainPort(),
                                            member.secure && member.kind != 0, false);
                member.sent = 0;
                continue;
            }
            auto* ssl = qobject_cast<QSslSocket*>(member.socket.get());
            // Skips members that are still connecting or handshaking.
            if (ssl ? !ssl->isEncrypted() : member.socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // Reads and drops whatever the server sent.
            member.socket->readAll();
            if (member.kind == 1 && member.sent < dribbled.size())
                member.socket->write(dribbled.mid(member.sent++, 1));
            if (member.kind == 2)
                member.socket->write(member.sent++ == 0 ? font : QByteArray(4096, 'b'));
        }
    };
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, tick);
    timer.start(20);
    // In place once the server has turned each device away more than once.
    KESTO_WAIT_FOR(reopened > 2 * qint64(flood.size()), 10000,
                   QStringLiteral("the server to turn each of %1 devices away twice").arg(flood.size()));
    QVERIFY2(waiting->state() == QAbstractSocket::ConnectedState,
             "the phone's connection from before the flood was dropped to make room for the flood's");
    // After the flood phase, the same old connection must still get a status answer.
    const QByteArray answer = exchange(*waiting, "GET /status?t=abcd2345efgh6789 HTTP/1.1\r\n\r\n");
    QVERIFY2(answer.endsWith("{\"status\":\"Ready\"}"), answer.left(300).constData());

    // Six rounds while the flood goes on: a status request on each listener, and an upload that
    // alternates between TLS and plain.
    for (int round = 0; round < 6; ++round) {
        QVERIFY2(getsStatus(true), "https");
        QVERIFY2(getsStatus(false), "http");
        QVERIFY2(uploads(round % 2 == 0), "upload");
    }
    timer.stop();
    qInfo("%lld flood connections reopened after the server closed them", reopened);
    QVERIFY(reopened > 0);
}

void TestPhoneHardening::chunkedUploadIsRefusedWithLengthRequired()
{
    const QByteArray sentence = "The recording was sent in chunks; send it whole, with a Content-Length.";
    for (const bool secure : {true, false}) {
        const auto socket = connectFrom(QHostAddress(QStringLiteral("127.0.0.1")),
                                        secure ? m_server->port() : m_server->plainPort(), secure);
        // One 1024-byte chunk (hex 400), then the terminating zero-length chunk.
        const QByteArray answer = exchange(*socket, "POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Type: audio/wav\r\n"
                                                    "Transfer-Encoding: chunked\r\n\r\n400\r\n"
                                                    + QByteArray(1024, 'c') + "\r\n0\r\n\r\n");
        QCOMPARE(statusOf(answer), QByteArray("HTTP/1.1 411 Length Required"));
        QVERIFY2(answer.endsWith(QByteArray("{\"error\":\"" + sentence + "\"}")), answer.constData());
    }
    // Neither chunked upload reached the handler.
    QCOMPARE(m_uploads, 0);
}

void TestPhoneHardening::expectContinueIsAnsweredBeforeTheBody_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("first"); // what comes before any body byte is sent
    QTest::addColumn<QByteArray>("final");

    for (const bool secure : {true, false}) {
        const char* listener = secure ? "https" : "http";
        // 3000 bytes with the right token: 100 Continue before the body, then 200 after it.
        QTest::addRow("%s, accepted", listener) << secure << QByteArray("/audio?t=abcd2345efgh6789") << qint64(3000)
                                                << QByteArray("HTTP/1.1 100 Continue\r\n\r\n")
                                                << QByteArray("HTTP/1.1 200 OK");
        // A wrong token is refused with 403 before any body byte, so there is no final status to
        // check.
        QTest::addRow("%s, wrong token", listener) << secure << QByteArray("/audio?t=wrong") << qint64(3000)
                                                   << QByteArray("HTTP/1.1 403 Forbidden") << QByteArray();
        // A declared length of 60000000 is refused with 413 before the body.
        QTest::addRow("%s, too large", listener) << secure << QByteArray("/audio?t=abcd2345efgh6789")
                                                 << qint64(60000000) << QByteArray("HTTP/1.1 413 Content Too Large")
                                                 << QByteArray();
    }
}

void TestPhoneHardening::expectContinueIsAnsweredBeforeTheBody()
{
    QFETCH(bool, secure);
    QFETCH(QByteArray, target);
    QFETCH(qint64, length);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, final);

    const auto socket = connectFrom(QHostAddress(QStringLiteral("127.0.0.1")),
                                    secure ? m_server->port() : m_server->plainPort(), secure);
    QVERIFY(ready(*socket));
    // Only the head is sent; the body waits for the first reply.
    socket->write("POST " + target + " HTTP/1.1\r\nContent-Type: audio/wav\r\nExpect: 100-continue\r\nContent-Length: "
                  + QByteArray::number(length) + "\r\n\r\n");
    QByteArray received;
    QVERIFY2(TestTime::waitFor([&] {
        received += socket->readAll();
        return received.startsWith(first);
    }, 10000), received.constData());
    // Refused rows end after the first answer, without sending a body.
    if (final.isEmpty())
        return;
    received.clear();
    // The whole body goes in one write, after 100 Continue has arrived.
    socket->write(QByteArray(length, 'e'));
    QVERIFY(TestTime::waitFor([&] {
        received += socket->readAll();
        return socket->state() == QAbstractSocket::UnconnectedState;
    }, 10000));
    received += socket->readAll();
    QCOMPARE(statusOf(received), final);
    // Each row starts from a fresh server, so the accepted upload is the only one counted.
    QCOMPARE(m_uploads, 1);
}

void TestPhoneHardening::onlyForwardSecretAeadSuites()
{
    // Each suite offered alone: the server takes only the forward-secret AEAD ones.
    const QList<std::pair<QString, bool>> suites{
        {QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256"), true},
        {QStringLiteral("ECDHE-RSA-CHACHA20-POLY1305"), true},
        {QStringLiteral("AES128-GCM-SHA256"), false},   // static RSA key exchange
        {QStringLiteral("AES128-SHA"), false},          // static RSA, CBC
        {QStringLiteral("ECDHE-RSA-AES128-SHA"), false}, // CBC
    };
    // Each suite is offered alone over TLS 1.2, so the handshake succeeds only if the server
    // accepts that suite.
    for (const auto& [name, accepted] : suites) {
        const QSslCipher cipher(name);
        QVERIFY2(!cipher.isNull(), qPrintable(name));
        auto* ssl = new QSslSocket;
        std::unique_ptr<QTcpSocket> owner(ssl);
        QSslConfiguration config = trusting();
        config.setProtocol(QSsl::TlsV1_2);
        config.setCiphers({cipher});
        ssl->setSslConfiguration(config);
        ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server->port(), QStringLiteral("localhost"));
        const bool encrypted = ssl->waitForEncrypted(TestTime::ms(5000));
        QVERIFY2(encrypted == accepted, qPrintable(name));
    }
    // TLS 1.3 stays.
    QSslSocket modern;
    QSslConfiguration config = trusting();
    config.setProtocol(QSsl::TlsV1_3OrLater);
    modern.setSslConfiguration(config);
    modern.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server->port(), QStringLiteral("localhost"));
    QVERIFY(modern.waitForEncrypted(TestTime::ms(5000)));
    QCOMPARE(modern.sessionProtocol(), QSsl::TlsV1_3);
}

QTEST_GUILESS_MAIN(TestPhoneHardening)
#include "TestPhoneHardening.moc"
