#include "core/RecordingsFolder.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Left free for the stores' own saves after a recording is moved in.
constexpr qint64 margin = 64 * 1024;

// Where the machine has no id of its own (some containers): one made here
// once, kept in the user's state folder, never in the data folder that other
// computers share.
QByteArray storedComputerId()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    const QString folder = QDir(state).filePath(QStringLiteral("kesto-viruz"));
    const QString path = QDir(folder).filePath(QStringLiteral("computer-id"));
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        const QByteArray id = stored.readAll().trimmed();
        if (!id.isEmpty())
            return id;
        stored.close();
    }
    if (!DataFolder::ensure(folder))
        return {};
    QByteArray id(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), id.size() / 4);
    id = id.toHex();
    // Made by one start only: a second one reads what the first wrote.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return stored.open(QIODevice::ReadOnly) ? stored.readAll().trimmed() : QByteArray();
    const bool written = ::write(fd, id.constData(), std::size_t(id.size())) == id.size();
    ::close(fd);
    return written ? id : QByteArray();
}

} // namespace

namespace RecordingsFolder {

QString computerMark()
{
    static const QString mark = [] {
        QByteArray machine = QSysInfo::machineUniqueId();
        if (machine.isEmpty())
            machine = storedComputerId();
        if (machine.isEmpty())
            machine = QSysInfo::machineHostName().toUtf8();
        const QByteArray key = "kesto-viruz recordings\n" + machine + '\n' + QByteArray::number(::getuid());
        return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12));
    }();
    return mark;
}

QString newName(const QUuid& id, const QString& extension, bool phone)
{
    return QStringLiteral("kesto-") + (phone ? QStringLiteral("phone-") : QString())
           + id.toString(QUuid::WithoutBraces).toUpper() + u'.' + computerMark() + u'.' + extension;
}

bool hasRoom(const QString& folder, qint64 bytes)
{
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.isValid() && storage.bytesAvailable() >= bytes + margin;
}

QString forNew()
{
    const QString primary = Config::recordingsDirectory();
    if (DataFolder::ensure(primary) && QFileInfo(primary).isWritable() && hasRoom(primary, roomForNew))
        return primary;
    const QString fallback = Config::fallbackRecordingsDirectory();
    if (!DataFolder::ensure(fallback))
        return primary;
    Log::write(QStringLiteral("the data folder cannot take a recording now; it waits in ") + fallback);
    return fallback;
}

QStringList all()
{
    return {Config::recordingsDirectory(), Config::fallbackRecordingsDirectory()};
}

QString locate(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    for (const QString& folder : all()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool holds(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& candidate : all()) {
        if (QFileInfo(candidate).absoluteFilePath() == folder)
            return true;
    }
    return false;
}

QString moveIn(const QString& name)
{
    const QString path = locate(name);
    const QString primary = Config::recordingsDirectory();
    if (path.isEmpty() || QFileInfo(path).absolutePath() == QFileInfo(primary).absoluteFilePath())
        return path;
    if (!DataFolder::ensure(primary) || !hasRoom(primary, QFileInfo(path).size()))
        return path;
    const QString target = QDir(primary).filePath(name);
    if (!StoreFile::move(path, target))
        return path;
    Log::write(QStringLiteral("a recording that waited outside the data folder moved into it: ") + name);
    return target;
}

QUuid newId(const QDateTime& startedAt)
{
    // 48 bits of Unix milliseconds, the version, 74 random bits, the variant.
    const quint64 ms = quint64(startedAt.toMSecsSinceEpoch()) & 0xFFFFFFFFFFFFull;
    QRandomGenerator* random = QRandomGenerator::system();
    uchar tail[8];
    const quint64 bits = random->generate64();
    for (int i = 0; i < 8; ++i)
        tail[i] = uchar(bits >> (8 * i));
    tail[0] = uchar(0x80 | (tail[0] & 0x3F));
    return QUuid(uint(ms >> 16), ushort(ms & 0xFFFF), ushort(0x7000 | (random->generate() & 0x0FFF)), tail[0], tail[1],
                 tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
}

std::optional<QDateTime> startedAt(const QUuid& id)
{
    if (id.isNull() || (id.data3 >> 12) != 7 || (id.data4[0] & 0xC0) != 0x80)
        return std::nullopt;
    const qint64 ms = (qint64(id.data1) << 16) | id.data2;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace RecordingsFolder
