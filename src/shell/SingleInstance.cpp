#include "shell/SingleInstance.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/LoggedError.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace {

const QByteArray activateMessage = "activate\n";

// Longest path a local socket takes (sun_path), with room to spare.
constexpr qsizetype longestSocketPath = 100;

// Where the lock and the socket live: the data folder itself, whatever the
// environment says of temporary folders, so that every start on it meets
// them; this data folder's fallback folder when it cannot be written.
QString meetingFolder(const QString& dataFolder)
{
    const QString real = DataFolder::realPath(dataFolder);
    if (DataFolder::ensure(real) && QFileInfo(real).isWritable())
        return real;
    const QString fallback = Config::fallbackDirectory();
    DataFolder::ensure(fallback);
    return fallback;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_name(serverName(dataFolder))
{
    m_lockPath = lockPath(dataFolder);
    m_socketPath = QDir(QFileInfo(m_lockPath).path()).filePath(QStringLiteral(".kesto-viruz.socket"));
    if (QFile::encodeName(m_socketPath).size() > longestSocketPath) {
        // A deep data folder: the socket goes where a short path is sure,
        // still named after the data folder's real path.
        const QString sockets = QStringLiteral("/tmp/kesto-viruz-%1").arg(::getuid());
        DataFolder::ensure(sockets);
        m_socketPath = QDir(sockets).filePath(m_name);
    }
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath(const QString& dataFolder)
{
    return QDir(meetingFolder(dataFolder)).filePath(QStringLiteral(".kesto-viruz.lock"));
}

QString SingleInstance::serverName(const QString& dataFolder)
{
    const QByteArray key = QByteArray::number(uint(getuid())) + '\n'
        + DataFolder::realPath(dataFolder).toUtf8();
    return QStringLiteral("kesto-viruz-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(20));
}

bool SingleInstance::claim()
{
    // The lock decides who runs, so two starts at the same moment cannot both
    // listen; the socket only carries the request to come forward. A lock
    // left by a process that died is taken over.
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    while (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            Log::write(QStringLiteral("single-instance lock unavailable; running anyway"));
            break;
        }
        if (notifyRunning())
            return false;
        // The running one may still be starting its server.
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(100);
    }
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        Log::write(QStringLiteral("single-instance server failed: ") + LoggedError::of(m_server->serverError()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == activateMessage)
                    Q_EMIT activated();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

void SingleInstance::release()
{
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(activateMessage);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return true;
}
