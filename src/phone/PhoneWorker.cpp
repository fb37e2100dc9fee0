/*
 * Runs the server's side on its own thread. Each listener hands a raw accepted descriptor to
 * accept(), which applies the pending and total caps and wraps it in a PhoneConnection keyed by an
 * increasing id. Connections call back into pendingChanged, closed, authorisedBy,
 * reserveBody/releaseBody and route. route either answers at once or queues the upload to
 * PhoneServer on the main thread, whose AudioReply finds its way back through the Gate to
 * answer(id). A sweep timer runs only while the map holds connections, and listen()/close()
 * advance a generation so that failures of earlier listeners can be told apart.
 */
#include "phone/PhoneWorker.h"

#include "core/Log.h"
#include "core/LoggedError.h"
#include "phone/PhoneConnection.h"
#include "phone/PhoneRoutes.h"

#include <QSslCipher>
#include <QTcpServer>

#include <unistd.h>

// Overrides incomingConnection so the worker gets the bare descriptor rather than a queued
// QTcpSocket, and can build a TLS or plain connection around it itself; onAccept must be set
// before listen().
class PhoneWorker::Listener final : public QTcpServer
{
public:
    std::function<void(qintptr)> onAccept;

protected:
    void incomingConnection(qintptr descriptor) override { onAccept(descriptor); }
};

namespace {

// TLS 1.3, and TLS 1.2 with an ephemeral key exchange and an AEAD cipher:
// no static RSA key exchange, no CBC.
QList<QSslCipher> forwardSecretAead()
{
    // All TLS 1.3 suites are kept; older suites are kept only with an ECDHE- prefix and a GCM or
    // CHACHA20 part, so "ECDHE-RSA-AES128-GCM-SHA256" stays while "AES128-GCM-SHA256" and
    // "ECDHE-RSA-AES128-SHA" go.
    QList<QSslCipher> kept;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers()) {
        if (cipher.protocol() == QSsl::TlsV1_3) {
            kept.append(cipher);
            continue;
        }
        const QString name = cipher.name();
        const bool aead = name.contains(QLatin1String("-GCM-")) || name.contains(QLatin1String("-CHACHA20-"));
        if (name.startsWith(QLatin1String("ECDHE-")) && aead)
            kept.append(cipher);
    }
    return kept;
}

} // namespace

// Lets answers from any thread reach the worker only while it exists.
struct PhoneWorker::Gate
{
    // Held both while a reply reads worker and posts to it and while the destructor clears it, so
    // no post can target a worker that is being destroyed.
    std::mutex mutex;
    PhoneWorker* worker = nullptr;
};

PhoneWorker::PhoneWorker(PhoneServer* server, std::shared_ptr<PhoneServer::Shared> shared)
    : m_server(server)
    , m_shared(std::move(shared))
    , m_gate(std::make_shared<Gate>())
{
    m_gate->worker = this;
    m_elapsed.start();
    // Intervals come from the default Limits in m_settings until setLimits() or listen() replaces
    // them.
    m_refusals.setInterval(m_settings.limits.logIntervalMs);
    m_sweep.setInterval(m_settings.limits.sweepMs);
    connect(&m_sweep, &QTimer::timeout, this, &PhoneWorker::sweep);
}

void PhoneWorker::setLimits(const PhoneServer::Limits& limits)
{
    m_settings.limits = limits;
    m_refusals.setInterval(limits.logIntervalMs);
    m_sweep.setInterval(limits.sweepMs);
}

PhoneWorker::~PhoneWorker()
{
    // Once this is cleared, a reply that comes later finds null and drops its answer.
    std::lock_guard lock(m_gate->mutex);
    m_gate->worker = nullptr;
}

std::unique_ptr<PhoneWorker::Listener> PhoneWorker::makeListener(quint16 port, bool secure, QString* error,
                                                                 quint16* bound)
{
    const QString label = secure ? QStringLiteral("https") : QStringLiteral("http");
    auto listener = std::make_unique<Listener>();
    // The listener is owned by this worker, so the captured this outlives every call of onAccept.
    listener->onAccept = [this, secure](qintptr descriptor) { accept(descriptor, secure); };
    if (!listener->listen(QHostAddress::Any, port)) {
        const QString description = LoggedError::of(listener->serverError());
        const bool inUse = listener->serverError() == QAbstractSocket::AddressInUseError;
        Log::write(QStringLiteral("phone server (") + label + QStringLiteral("): port ") + QString::number(port)
                   + (inUse ? QStringLiteral(" is already in use") : QStringLiteral(" failed: ") + description));
        *error = PhoneServer::listenFailureText(port, listener->serverError());
        return nullptr;
    }
    *bound = listener->serverPort();
    Log::write(QStringLiteral("phone server (") + label + QStringLiteral(") listening on ") + QString::number(*bound));
    // Captured so that the main thread can ignore a failure from a listener of an earlier
    // listen(); close() moves the generation on.
    const quint64 generation = m_generation;
    QObject::connect(listener.get(), &QTcpServer::acceptError, this, [this, label, secure, generation, raw = listener.get()] {
        const QString description = LoggedError::of(raw->serverError());
        Log::write(QStringLiteral("phone server (") + label + QStringLiteral(") failed: ") + description);
        // m_server lives on the main thread, so this call is queued there rather than run on the
        // server's thread.
        QMetaObject::invokeMethod(m_server, [server = m_server, secure, generation] {
            server->listenerFailed(secure, generation);
        });
    });
    return listener;
}

PhoneWorker::Listening PhoneWorker::listen(quint16 port, std::optional<quint16> plainPort,
                                           const ServerIdentity::Identity& identity, const Settings& settings)
{
    // Closing first destroys the old listeners and frees their ports before the new ones bind.
    close();
    // A new code takes the old one's trust away.
    if (settings.token != m_settings.token)
        m_trusted.clear();
    m_settings = settings;
    // The first listen() is where m_ssl is made, and so where the TLS library is first loaded.
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl->setLocalCertificate(identity.certificate);
    m_ssl->setPrivateKey(identity.key);
    // Clients are not asked for certificates; the token in the request is what authorises them.
    m_ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_ssl->setProtocol(QSsl::TlsV1_2OrLater);
    m_ssl->setCiphers(forwardSecretAead());

    Listening result;
    // Read after close() has moved the generation on, so it matches the one the new listeners
    // capture.
    result.generation = m_generation;
    // A failed TLS port does not stop the plain listener from being tried; plainOk stays false
    // when no plain port was asked for.
    m_secure = makeListener(port, true, &result.secureError, &result.securePort);
    result.secureOk = m_secure != nullptr;
    if (plainPort) {
        m_plain = makeListener(*plainPort, false, &result.plainError, &result.plainPort);
        result.plainOk = m_plain != nullptr;
    }
    return result;
}

void PhoneWorker::close()
{
    // Accepted connections finish on their own.
    ++m_generation;
    // Only the listeners go; accepted connections are children of the worker and keep running.
    m_secure.reset();
    m_plain.reset();
    m_refusals.flush();
}

void PhoneWorker::accept(qintptr descriptor, bool secure)
{
    const PhoneServer::Limits& limits = m_settings.limits;
    // A newcomer is never refused for the sake of connections that have not
    // shown the token: the oldest of those makes room instead.
    if (m_pending >= limits.pendingBudget && dropOldestPending())
        m_refusals.note(QStringLiteral("dropped the oldest connection still without a request"));
    if (m_open >= limits.maxConnections && !dropOldestPending()) {
        // Every slot holds a client with the token: nothing to answer yet.
        m_refusals.note(QStringLiteral("too many connections; closed a new one"));
        ::close(int(descriptor));
        return;
    }
    // Ids only grow, so the id-ordered map is also the accept order that dropOldestPending relies
    // on.
    const quint64 id = m_nextId++;
    ++m_open;
    // A secure listener can only exist after listen() has made m_ssl; a null configuration makes
    // the connection plain.
    auto* connection = new PhoneConnection(id, descriptor, secure && m_ssl ? &*m_ssl : nullptr, this);
    m_connections.emplace(id, connection);
    // Entries are erased on destruction rather than on closed(), so the map stays valid while
    // sweep() iterates over it, and the timer stops once the map is empty.
    QObject::connect(connection, &QObject::destroyed, this, [this, id] {
        m_connections.erase(id);
        if (m_connections.empty())
            m_sweep.stop();
    });
    if (!m_sweep.isActive())
        m_sweep.start();
}

void PhoneWorker::pendingChanged(int delta)
{
    m_pending += delta;
}

void PhoneWorker::closed(const PhoneConnection& connection)
{
    // A connection that closes while still pending also leaves the pending pool, so both counters
    // stay balanced.
    --m_open;
    if (connection.isPending())
        pendingChanged(-1);
}

void PhoneWorker::authorisedBy(const QHostAddress& peer)
{
    // With an empty token, no device is recorded as trusted.
    if (m_settings.token.isEmpty())
        return;
    // Only token holders get here; the bound keeps a long run's table small.
    constexpr qsizetype maxTrusted = 64;
    // At 64 entries, a new device evicts the one seen least recently; a device already in the
    // table just has its time refreshed by the insert.
    if (m_trusted.size() >= maxTrusted && !m_trusted.contains(peer)) {
        auto oldest = m_trusted.begin();
        for (auto it = m_trusted.begin(); it != m_trusted.end(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        m_trusted.erase(oldest);
    }
    m_trusted.insert(peer, now());
}

bool PhoneWorker::isTrusted(const QHostAddress& peer, qint64 time) const
{
    const auto found = m_trusted.constFind(peer);
    // With trustedPeerMs 900000 and a last showing at 1000, the device is trusted up to 900999 and
    // is no longer trusted at 901000.
    return found != m_trusted.constEnd() && time - found.value() < m_settings.limits.trustedPeerMs;
}

bool PhoneWorker::reserveBody(qint64 bytes)
{
    // A request that does not fit reserves nothing: with a 128 MiB budget and 100 MiB reserved, a
    // 40 MiB body is refused.
    if (m_bodies + bytes > m_settings.limits.bodyBudget)
        return false;
    m_bodies += bytes;
    return true;
}

void PhoneWorker::releaseBody(qint64 bytes)
{
    // The caller must release exactly the amount it reserved.
    m_bodies -= bytes;
}

bool PhoneWorker::dropOldestPending()
{
    // Devices that showed the token give up a connection last. Among the
    // others, the device holding the most waiting connections gives one up,
    // so a neighbour's flood never pushes out the phone's own connection;
    // when every device holds as many (a flood from many addresses), the
    // oldest goes, never the newest handshake.
    const qint64 time = now();
    struct Candidate
    {
        int count = 0;
        PhoneConnection* oldest = nullptr; // m_connections is in accept order
    };
    // The pass over trusted devices runs only when no untrusted pending connection exists.
    for (const bool trusted : {false, true}) {
        QHash<QHostAddress, Candidate> peers;
        for (const auto& [id, connection] : m_connections) {
            if (!connection->isPending() || isTrusted(connection->peer(), time) != trusted)
                continue;
            // Connections are grouped by address, and the first one seen for an address is its
            // oldest because the map iterates in accept order.
            Candidate& candidate = peers[connection->peer()];
            ++candidate.count;
            if (!candidate.oldest)
                candidate.oldest = connection;
        }
        PhoneConnection* victim = nullptr;
        int most = 0;
        for (const Candidate& candidate : std::as_const(peers)) {
            // The largest count wins, and a tie goes to the older id. If A has 3 pending and B has
            // 1, A's oldest is dropped. victim is never read while null, because the first
            // candidate always wins on count > 0.
            if (candidate.count > most || (candidate.count == most && candidate.oldest->id() < victim->id())) {
                most = candidate.count;
                victim = candidate.oldest;
            }
        }
        if (victim) {
            victim->drop();
            return true;
        }
    }
    return false;
}

void PhoneWorker::sweep()
{
    // Connections close by deleteLater(), so none leaves the map meanwhile.
    const qint64 time = now();
    // checkDeadlines() may close a connection, but it only leaves the map after deleteLater has
    // run.
    for (const auto& [id, connection] : m_connections)
        connection->checkDeadlines(time);
}

void PhoneWorker::route(PhoneConnection* connection, const PhoneHttp::Request& request)
{
    // The status text is fetched lazily, on this thread, under Shared's mutex.
    PhoneRoutes::Decision decision = PhoneRoutes::route(request, m_settings.token, [this] { return m_shared->status(); });
    if (decision.seen)
        QMetaObject::invokeMethod(m_server, &PhoneServer::seen, Qt::QueuedConnection);
    if (!decision.upload) {
        connection->answer(decision.answer);
        return;
    }
    const quint64 id = connection->id();
    // The reply may be called from any thread. It builds the bytes before taking the lock and
    // carries the connection's id rather than a pointer, so a connection that closed in the
    // meantime is simply not found.
    AudioReply reply([gate = m_gate, id](const AudioOutcome& outcome) {
        const QByteArray bytes = outcome.ok
            ? PhoneHttp::jsonResponse({{QStringLiteral("text"), outcome.text}}, QStringLiteral("200 OK"))
            : PhoneHttp::jsonResponse({{QStringLiteral("error"), outcome.error}},
                                      QStringLiteral("500 Internal Server Error"));
        std::lock_guard lock(gate->mutex);
        if (PhoneWorker* worker = gate->worker)
            QMetaObject::invokeMethod(worker, [worker, id, bytes] { worker->answer(id, bytes); }, Qt::QueuedConnection);
    });
    // The audio is moved into the queued call, and deliverUpload runs on the main thread.
    QMetaObject::invokeMethod(
        m_server,
        [server = m_server, audio = std::move(decision.audio), type = decision.contentType, reply] {
            server->deliverUpload(audio, type, reply);
        },
        Qt::QueuedConnection);
}

void PhoneWorker::answer(quint64 id, const QByteArray& bytes)
{
    // An unknown id means the connection is gone, and the answer is dropped.
    if (const auto found = m_connections.find(id); found != m_connections.end())
        found->second->answer(bytes);
}
