/*
 * Serves a loopback HTTP answer that never ends and measures what reading it costs this process in
 * memory. accept() takes each connection and waits for a complete request head. It then sends the
 * fixed response head and either lets feed() refill the socket on every bytesWritten, or adds the
 * socket to the list that the 20 ms timer writes one byte to. m_sent counts body bytes and
 * m_requests counts answered requests. awaitEnd() polls residentBytes() while it waits for the
 * caller's finished signal.
 */
#include "EndlessServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

} // namespace

EndlessServer::EndlessServer(Pace pace, QObject* parent)
    : QObject(parent)
    , m_pace(pace)
    , m_server(new QTcpServer(this))
    , m_timer(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &EndlessServer::accept);
    // Each tick gives every trickle client one byte, so each client gets about 50 bytes a second.
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Once a client hangs up its socket is deleted and its QPointer goes null, so entries are
        // checked before use; they are never removed from the list.
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_clients)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("<");
                ++m_sent;
            }
        }
    });
}

EndlessServer::~EndlessServer() = default;

bool EndlessServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost);
}

QString EndlessServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void EndlessServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Answered once the request's head is in.
            if (socket->property("answered").toBool() || !socket->readAll().contains("\r\n\r\n"))
                return;
            // The flag keeps any later data on the socket from writing the head and counting the
            // request a second time.
            socket->setProperty("answered", true);
            ++m_requests;
            socket->write(head);
            if (m_pace == Pace::trickle) {
                m_clients.append(socket);
                m_timer->start();
                return;
            }
            // In flood mode each finished write refills the queue, so the body goes out only as
            // fast as the client drains it; the direct call primes the queue.
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
            feed(socket);
        });
    }
}

void EndlessServer::feed(QTcpSocket* socket)
{
    // From an empty queue the loop writes four 64 KiB chunks, stopping at 256 KiB queued, and
    // writes again only once the queue falls below that.
    static const QByteArray chunk(64 * 1024, 'x');
    // Keep a little ahead of the client, never more.
    while (socket->bytesToWrite() < 4 * chunk.size()) {
        socket->write(chunk);
        m_sent += chunk.size();
    }
}

QString EndlessServer::awaitEnd(QSignalSpy& finished, qint64 memoryBound, int timeoutMs) const
{
    // Only growth from the size at this call counts, not what the process already held.
    const qint64 start = residentBytes();
    qint64 peak = start;
    const QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    while (finished.isEmpty() && !deadline.hasExpired() && peak - start < memoryBound) {
        // Waiting runs the event loop, which keeps the server's sockets fed while memory is
        // sampled every 20 ms.
        finished.wait(20);
        peak = std::max(peak, residentBytes());
    }
    qInfo("sent %lld bytes; memory grew by %lld KiB", m_sent, (peak - start) / 1024);
    // Held in memory, the answer fails here, long before it could fill it.
    if (peak - start >= memoryBound)
        return QStringLiteral("memory grew by %1 bytes after %2 bytes were sent").arg(peak - start).arg(m_sent);
    if (finished.isEmpty())
        return QStringLiteral("no end in %1 s; %2 bytes were sent").arg(TestTime::ms(timeoutMs) / 1000).arg(m_sent);
    return QString();
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without /proc the size reads as 0, so growth always reads as zero.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The VmRSS value is in kB, so "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
