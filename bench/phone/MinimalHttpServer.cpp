#include "MinimalHttpServer.h"

#include "phone/PhoneHttp.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <pthread.h>

namespace {

// The phone server's own answer to /status, made once.
const QByteArray& answer()
{
    static const QByteArray bytes =
        PhoneHttp::jsonResponse({{QStringLiteral("status"), QStringLiteral("Ready")}}, QStringLiteral("200 OK"));
    return bytes;
}

class Listener final : public QTcpServer
{
public:
    explicit Listener(std::optional<QSslConfiguration> ssl)
        : m_ssl(std::move(ssl))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Parented to the listener, so sockets still open go when the listener is deleted.
        QTcpSocket* socket = m_ssl ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Shared by the lambda across reads: bytes pile up until the blank line ends the head, and
        // the body is ignored.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
            head->append(socket->readAll());
            if (head->contains("\r\n\r\n")) {
                socket->write(answer());
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (m_ssl) {
            auto* secure = static_cast<QSslSocket*>(socket);
            secure->setSslConfiguration(*m_ssl);
            secure->startServerEncryption();
        }
    }

private:
    std::optional<QSslConfiguration> m_ssl;
};

} // namespace

MinimalHttpServer::MinimalHttpServer(std::optional<QSslConfiguration> ssl)
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    m_context->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, &ssl] {
            // The id of the server thread's clock, so cpuMs counts that thread alone.
            pthread_getcpuclockid(pthread_self(), &m_clock);
            m_server = new Listener(ssl);
            if (m_server->listen(QHostAddress::LocalHost))
                m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

MinimalHttpServer::~MinimalHttpServer()
{
    // Deleted on its own thread, before the loop stops.
    QMetaObject::invokeMethod(m_context.get(), [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_context.reset();
}

double MinimalHttpServer::cpuMs() const
{
    timespec now{};
    clock_gettime(m_clock, &now);
    // For example, 2 s and 500,000,000 ns give 2500 ms.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
