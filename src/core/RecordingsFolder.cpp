/*
 * Keeps recordings in the data folder's recordings folder or its fallback, names them, and tells
 * which were begun on this computer. newName builds a name from a time-ordered id and the mark and
 * appends it to a list kept outside the data folder. isOwn checks a name against that list, claim
 * adds to it, and forgetGone rewrites it without the names no longer found in either folder.
 * forNew picks a folder by free space, and moveIn later brings what waited in the fallback into
 * the primary folder.
 */
#include "core/RecordingsFolder.h"

#include "core/Config.h"
#include "core/Instance.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Left free for the stores' own saves after a recording is moved in.
constexpr qint64 margin = 64 * 1024;

// Serializes the appends, the reads and the rewrite of the begun list, so a rewrite by forgetGone
// cannot lose a line that this process appends at the same time.
QMutex beganMutex;

// The names of the recordings begun here, one a line, beside the instance id.
QString beganPath()
{
    return QDir(Config::fallbackDirectory()).filePath(QStringLiteral("recordings-begun"));
}

// The mark names carried before they were made from the instance id: the
// machine's id and the user. Recordings that an earlier version left are
// recognised by it until a list of them is kept.
QString machineMark()
{
    // Computed once per process; it uses the host name when Qt reports no machine id, and adds the
    // user id so that two users of one machine get different marks.
    static const QString mark = [] {
        QByteArray machine = QSysInfo::machineUniqueId();
        if (machine.isEmpty())
            machine = QSysInfo::machineHostName().toUtf8();
        const QByteArray key = "kesto-viruz recordings\n" + machine + '\n' + QByteArray::number(::getuid());
        return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12));
    }();
    return mark;
}

QString markOf(const QString& name)
{
    // The id in a name is upper case, dash-separated and not between dots, so the match is the
    // mark; a name without a mark yields an empty string.
    static const QRegularExpression mark(QStringLiteral("\\.([0-9a-f]{12})\\."));
    return mark.match(name).captured(1);
}

void writeBegun(const QString& name)
{
    QMutexLocker lock(&beganMutex);
    if (!DataFolder::ensure(Config::fallbackDirectory()))
        return;
    const QByteArray path = QFile::encodeName(beganPath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::write(QStringLiteral("could not write down the recording begun: ") + name);
        return;
    }
    const QByteArray line = name.toUtf8() + '\n';
    if (::write(fd, line.constData(), std::size_t(line.size())) != line.size())
        Log::write(QStringLiteral("could not write down the recording begun: ") + name);
    ::close(fd);
}

} // namespace

namespace RecordingsFolder {

QString ownMark()
{
    const QByteArray key = "kesto-viruz recordings\n" + Instance::id().toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12));
}

QString newName(const QUuid& id, const QString& extension, bool phone)
{
    const QString name = QStringLiteral("kesto-") + (phone ? QStringLiteral("phone-") : QString())
                         + id.toString(QUuid::WithoutBraces).toUpper() + u'.' + ownMark() + u'.' + extension;
    writeBegun(name);
    return name;
}

bool isOwn(const QString& name)
{
    // A recording's copies (".trimmed.wav", the encoded one) are of the recording begun.
    static const QRegularExpression copy(QStringLiteral("(\\.trimmed)?\\.[a-z0-9]+$"));
    // Strips ".trimmed" and one extension: "kesto-X.m.trimmed.wav" and "kesto-X.m.wav" both become
    // "kesto-X.m", and so does every line of the list compared below.
    QString begun = name;
    begun.remove(copy);
    QMutexLocker lock(&beganMutex);
    QFile file(beganPath());
    if (!file.open(QIODevice::ReadOnly)) {
        // Nothing written down yet: recordings of an earlier version, named by the machine.
        const QString mark = markOf(name);
        // Only a list that does not exist falls back to the mark; a list that exists but cannot be
        // opened owns nothing.
        return !file.exists() && (mark == machineMark() || mark == ownMark());
    }
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.remove(copy) == begun)
            return true;
    }
    return false;
}

void claim(const QString& name)
{
    writeBegun(name);
}

void forgetGone()
{
    QMutexLocker lock(&beganMutex);
    QFile file(beganPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression extension(QStringLiteral("\\.[a-z0-9]+$"));
    QByteArray kept;
    bool dropped = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QString name = QString::fromUtf8(line).trimmed();
        const QString stem = QString(name).remove(extension);
        bool there = false;
        // A name is kept while any file named by its stem, a dot and more lies in either folder,
        // so a recording whose trimmed or encoded copy remains keeps its line.
        for (const QString& folder : all()) {
            const QStringList found = QDir(folder).entryList({stem + QStringLiteral(".*")}, QDir::Files);
            there = there || !found.isEmpty();
        }
        if (there && !name.isEmpty())
            kept += name.toUtf8() + '\n';
        else
            dropped = true;
    }
    file.close();
    if (dropped)
        StoreFile::writeCopy(beganPath(), kept, StoreFile::Access::owner);
}

bool hasRoom(const QString& folder, qint64 bytes)
{
    QStorageInfo storage(folder);
    storage.refresh();
    // With roomForNew this asks for 256 KiB plus the 64 KiB margin, 327680 bytes free; storage
    // that is not valid has no room.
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
    // A name with a slash could reach outside the two folders, so it is refused.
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
    // Sets the top two bits to 10, the RFC 4122 variant; the other 62 bits of tail and the 12
    // random bits in data3 make the 74 random bits.
    tail[0] = uchar(0x80 | (tail[0] & 0x3F));
    // For example, ms 0x0123456789AB gives data1 0x01234567 and data2 0x89AB, which startedAt
    // joins back.
    return QUuid(uint(ms >> 16), ushort(ms & 0xFFFF), ushort(0x7000 | (random->generate() & 0x0FFF)), tail[0], tail[1],
                 tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
}

std::optional<QDateTime> startedAt(const QUuid& id)
{
    // Checks the version nibble and the variant that newId sets; any other UUID, the null one
    // included, holds no time.
    if (id.isNull() || (id.data3 >> 12) != 7 || (id.data4[0] & 0xC0) != 0x80)
        return std::nullopt;
    const qint64 ms = (qint64(id.data1) << 16) | id.data2;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace RecordingsFolder
