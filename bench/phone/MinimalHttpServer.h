#pragma once

#include <QObject>
#include <QSslConfiguration>

#include <ctime>
#include <memory>
#include <optional>

class QThread;
class QTcpServer;

// The least a Qt server does to answer GET /status on a connection of its
// own, over TCP or TLS, on a thread of its own: read up to the end of the
// head, write a fixed answer and close. The phone server's CPU per answer is
// set beside this peer's, measured in the same run, so that what the
// machine's sockets and TLS cost is the peer's as much as the server's.
class MinimalHttpServer final : public QObject
{
    Q_OBJECT

public:
    // With ssl, TLS with that configuration; without it, plain HTTP.
    explicit MinimalHttpServer(std::optional<QSslConfiguration> ssl);
    ~MinimalHttpServer() override;

    // The loopback port it listens on; 0 when it could not listen.
    quint16 port() const { return m_port; }
    // The CPU time its thread has spent so far, in milliseconds.
    double cpuMs() const;

private:
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread
    QTcpServer* m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    clockid_t m_clock = 0;
};
