#include "shell/SingleInstance.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/LoggedError.h"
#include "platform/DataFolder.h"
#include "platform/FolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray activateMessage = "activate\n";
const QByteArray versionRequest = "version\n";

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
    // The data folder itself whenever it is there, writable or not.
    const QString real = DataFolder::realPath(dataFolder);
    m_lockFolder = QFileInfo(real).isDir() ? real : QFileInfo(m_lockPath).path();
    m_socketPath = socketPath(dataFolder);
}

QString SingleInstance::socketPath(const QString& dataFolder)
{
    const QString path = QDir(QFileInfo(lockPath(dataFolder)).path()).filePath(QStringLiteral(".kesto-viruz.socket"));
    if (QFile::encodeName(path).size() <= longestSocketPath)
        return path;
    // A deep data folder: the socket goes where a short path is sure, still
    // named after the data folder's real path.
    const QString sockets = QStringLiteral("/tmp/kesto-viruz-%1").arg(::getuid());
    DataFolder::ensure(sockets);
    return QDir(sockets).filePath(serverName(dataFolder));
}

QByteArray SingleInstance::askVersion(const QString& dataFolder, int waitMs)
{
    const QByteArray& request = versionRequest;
    // Plain sockets: this runs before the application object exists.
    const QByteArray path = QFile::encodeName(socketPath(dataFolder));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path)) {
        if (fd >= 0)
            ::close(fd);
        return QByteArray();
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        QDeadlineTimer deadline(waitMs);
        while (!answer.contains('\n') && !deadline.hasExpired()) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
                break;
            char piece[256];
            const ssize_t got = ::read(fd, piece, sizeof piece);
            if (got <= 0)
                break;
            answer.append(piece, got);
        }
    }
    ::close(fd);
    return answer.contains('\n') ? answer.left(answer.indexOf('\n') + 1) : QByteArray();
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
    // The folder lock decides who runs, so two starts at the same moment
    // cannot both listen, and it needs no room on the disk: a full or
    // read-only data folder still has one instance. The socket only carries
    // the request to come forward.
    m_folderLock = std::make_unique<FolderLock>(m_lockFolder);
    QString why;
    QElapsedTimer waited;
    waited.start();
    FolderLock::Result folder = m_folderLock->tryLock(&why);
    while (folder == FolderLock::Result::held) {
        if (notifyRunning())
            return false;
        // The running one may still be starting its server, or be ending.
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(100);
        folder = m_folderLock->tryLock(&why);
    }
    if (folder == FolderLock::Result::unsupported) {
        Log::write(QStringLiteral("single-instance folder lock unavailable (%1); the lock file decides").arg(why));
        if (!claimLockFile())
            return false;
    } else {
        // Only says which process runs: the folder lock has decided.
        m_lock = std::make_unique<QLockFile>(m_lockPath);
        m_lock->setStaleLockTime(0);
        m_lock->tryLock(0);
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
                const QByteArray line = socket->readLine();
                if (line == activateMessage)
                    Q_EMIT activated();
                else if (line == versionRequest && !m_versionAnswer.isEmpty())
                    socket->write(m_versionAnswer);
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::claimLockFile()
{
    // A lock left by a process that died is taken over. One that cannot be
    // written (a full disk) is taken in the fallback folder instead, where
    // every other start on this data folder looks next.
    QElapsedTimer waited;
    waited.start();
    for (const QString& path : {m_lockPath, QDir(Config::fallbackDirectory()).filePath(QFileInfo(m_lockPath).fileName())}) {
        if (path != m_lockPath && !DataFolder::ensure(QFileInfo(path).path()))
            continue;
        m_lock = std::make_unique<QLockFile>(path);
        m_lock->setStaleLockTime(0);
        while (!m_lock->tryLock(0)) {
            if (m_lock->error() != QLockFile::LockFailedError)
                break;
            if (notifyRunning())
                return false;
            if (waited.elapsed() > 5000)
                return false;
            QThread::msleep(100);
        }
        if (m_lock->error() == QLockFile::NoError)
            return true;
    }
    Log::write(QStringLiteral("single-instance lock unavailable; running anyway"));
    return true;
}

void SingleInstance::release()
{
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
    m_folderLock.reset();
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
