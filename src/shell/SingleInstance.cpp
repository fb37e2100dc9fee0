#include "shell/SingleInstance.h"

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
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray activateMessage = "activate\n";
const QByteArray versionRequest = "version\n";

// Longest path a local socket takes (sun_path), with room to spare.
constexpr qsizetype longestSocketPath = 100;

// A runtime folder the user alone writes to.
bool usableRuntime(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isAbsolute() && info.isDir() && info.ownerId() == ::getuid() && info.isWritable();
}

// A short private folder of the user's in /tmp, where the runtime folder
// lies too deep for a socket or there is none.
QString shortFolder()
{
    const QString folder = DataFolder::privateFolder(QStringLiteral("/tmp/kesto-viruz-%1").arg(::getuid()));
    DataFolder::ensure(folder);
    return folder;
}

// Where the lock and the socket live: the user's runtime folder, which no
// sync client copies (a data folder shared with another computer is) and
// which every session of the user on this computer shares:
// $XDG_RUNTIME_DIR, else the system's one for the user.
QString runtimeFolder()
{
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (usableRuntime(given))
        return given;
    const QString system = QStringLiteral("/run/user/%1").arg(::getuid());
    if (usableRuntime(system))
        return system;
    return shortFolder();
}

// Files of the runtime folder that are not touched for a while may be
// cleaned away, unless they carry the sticky bit.
void keepFromCleaning(const QString& path)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0)
        ::chmod(name.constData(), (st.st_mode & 07777) | S_ISVTX);
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent)
    , m_name(serverName(dataFolder))
{
    m_lockPath = lockPath(dataFolder);
    // The data folder itself, writable or not: every start on it meets its
    // lock, whatever its environment says of runtime folders.
    m_lockFolder = DataFolder::realPath(dataFolder);
    DataFolder::ensure(m_lockFolder);
    m_socketPath = socketPath(dataFolder);
    m_legacySocketPath = legacySocketPath(dataFolder);
}

QString SingleInstance::socketPath(const QString& dataFolder)
{
    const QString name = serverName(dataFolder) + QStringLiteral(".socket");
    const QString path = QDir(runtimeFolder()).filePath(name);
    if (QFile::encodeName(path).size() <= longestSocketPath)
        return path;
    // A deep runtime folder: the socket goes where a short path is sure.
    return QDir(shortFolder()).filePath(name);
}

QString SingleInstance::legacySocketPath(const QString& dataFolder)
{
    return QDir(DataFolder::realPath(dataFolder)).filePath(QStringLiteral(".kesto-viruz.socket"));
}

QByteArray SingleInstance::askVersion(const QString& dataFolder, int waitMs)
{
    QByteArray answer = askVersionAt(socketPath(dataFolder), waitMs);
    // An earlier version that is running listens in the data folder.
    if (answer.isEmpty())
        answer = askVersionAt(legacySocketPath(dataFolder), waitMs);
    return answer;
}

QByteArray SingleInstance::askVersionAt(const QString& socket, int waitMs)
{
    const QByteArray& request = versionRequest;
    // Plain sockets: this runs before the application object exists.
    const QByteArray path = QFile::encodeName(socket);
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
    return QDir(runtimeFolder()).filePath(serverName(dataFolder) + QStringLiteral(".lock"));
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
        if (m_lock->tryLock(0))
            keepFromCleaning(m_lockPath);
    }
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_socketPath))
        keepFromCleaning(m_socketPath);
    else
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
    // A lock left by a process that died is taken over.
    QElapsedTimer waited;
    waited.start();
    m_lock = std::make_unique<QLockFile>(m_lockPath);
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
    if (m_lock->error() == QLockFile::NoError) {
        keepFromCleaning(m_lockPath);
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
    // An earlier version that is running listens in the data folder.
    return notifyAt(m_socketPath) || notifyAt(m_legacySocketPath);
}

bool SingleInstance::notifyAt(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(activateMessage);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return true;
}
