#include "core/StoreFile.h"

#include "core/Log.h"
#include "platform/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString key(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QMutex heldMutex;
QSet<QString> heldPaths;
QList<StoreFile::SetAside> setAsideFiles;
QSet<QString> failingPaths;
StoreFile::FailureHandler failureHandler;

// What a store file was when this process last read or wrote it; a file
// that was missing then has no inode.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool sameBytes(const Stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
    bool operator==(const Stamp& o) const
    {
        return sameBytes(o) && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};
QHash<QString, Stamp> knownFiles;
QHash<QString, QByteArray> knownBytes;

// What was known of a file before its last read: a read that turns out to
// be of a file still being written is no version of it, and this stays the
// one a change is merged against.
struct Base
{
    std::optional<Stamp> stamp;
    std::optional<QByteArray> bytes;
};
QHash<QString, Base> beforeLastRead;
// Files to read again whatever their stamp: they stopped changing.
QSet<QString> readAgain;

// A file changed less than this long ago may still be being written; one
// unchanged for this long has stopped.
constexpr qint64 quietMs = 2000;
// How long a file that keeps changing is waited for.
constexpr qint64 longestWaitMs = 60000;

// A store file found unreadable while it was changing: what it was at the
// last look, and since when it has looked so.
struct Settling
{
    Stamp seen;
    qint64 steadySinceMs = 0;
    qint64 sinceMs = 0;
};
QHash<QString, Settling> settlingFiles;
// Files that waited, as they were when they stopped waiting (none: waited
// too long): unreadable like that, they are set aside at once.
QHash<QString, std::optional<Stamp>> waitedFor;
StoreFile::EventHandler eventHandler;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 msOf(const timespec& t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

Stamp stampOf(const struct stat& st)
{
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The file as it is now at path; a missing one is the empty stamp.
Stamp currentStamp(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

// A copy in place empties the file first, however long its first bytes take.
bool emptied(const Stamp& stamp)
{
    return stamp.inode != 0 && stamp.size == 0;
}

// Whether the file may still be being written: its content or entry changed
// a moment ago, by its own times (a time ahead of the clock counts as now),
// or it was emptied.
bool mayBeWritten(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const qint64 latest = std::max(msOf(st.st_mtim), msOf(st.st_ctim));
    return emptied(stampOf(st)) || QDateTime::currentMSecsSinceEpoch() - latest < quietMs;
}

void tell(StoreFile::Event event)
{
    StoreFile::EventHandler handler;
    {
        QMutexLocker lock(&heldMutex);
        handler = eventHandler;
    }
    if (handler)
        handler(event);
}

void remember(const QString& path, const Stamp& stamp)
{
    QMutexLocker lock(&heldMutex);
    knownFiles.insert(key(path), stamp);
    readAgain.remove(key(path));
}

void rememberBytes(const QString& path, const QByteArray& bytes)
{
    QMutexLocker lock(&heldMutex);
    knownBytes.insert(key(path), bytes);
}

void noteResult(const QString& path, const QString& error)
{
    StoreFile::FailureHandler handler;
    {
        QMutexLocker lock(&heldMutex);
        if (error.isEmpty()) {
            if (!failingPaths.remove(key(path)))
                return;
        } else if (failingPaths.contains(key(path))) {
            return;
        } else {
            failingPaths.insert(key(path));
        }
        handler = failureHandler;
    }
    if (handler)
        handler(path, error);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss")).remove(QLatin1Char(':'));
}

} // namespace

namespace {

// Whether the file at path is not the one this process last read or wrote
// there (or is to be read again). otherBytes: only when it may hold other
// bytes, another file or another size or modification time; a mode or owner
// changed alone is not one, and neither is a file gone.
bool changedSinceKnown(const QString& path, bool otherBytes)
{
    Stamp known;
    {
        QMutexLocker lock(&heldMutex);
        if (readAgain.contains(key(path)))
            return true;
        const auto it = knownFiles.constFind(key(path));
        if (it == knownFiles.cend())
            return false;
        known = *it;
    }
    const Stamp now = currentStamp(path);
    return otherBytes ? now.inode != 0 && !now.sameBytes(known) : !(now == known);
}

// keepOthers: a file put at path since this process last read or wrote it
// is not written over (StoreFile::write); returns true without writing.
bool writeFile(const QString& path, const QByteArray& bytes, StoreFile::Access access, QString* error, bool report,
               bool keepOthers)
{
    using StoreFile::Access;
    using StoreFile::isHeld;
    auto fail = [&path, error, report](const QString& why) {
        if (error)
            *error = why;
        if (report)
            noteResult(path, why);
        return false;
    };
    if (isHeld(path))
        return fail(QStringLiteral("the unreadable file there could not be set aside"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!DataFolder::ensure(folder))
        return fail(QStringLiteral("could not create the folder %1").arg(folder));

    // Unbuffered: a buffered QSaveFile commits even when its last flush fails
    // on a full disk, leaving an empty file where the store was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    // The key-holding file must never be readable by others, not even for a moment.
    if (access == Access::owner && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return fail(file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // A file system that reserves space late reports a full disk here.
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        const QString why = errnoText();
        file.cancelWriting();
        return fail(why);
    }
    // Looked at last, right before the file takes its place: a sync client or
    // a folder swapped in may have put another there while this was written.
    if (keepOthers && changedSinceKnown(path, true)) {
        file.cancelWriting();
        Log::write(QStringLiteral("%1 changed on disk while it was being saved; it is read again and merged first")
                       .arg(QFileInfo(path).fileName()));
        return true;
    }
    if (!file.commit())
        return fail(file.errorString());
    remember(path, currentStamp(path));
    rememberBytes(path, bytes);
    if (report)
        noteResult(path, QString());
    return true;
}

} // namespace

namespace StoreFile {

bool write(const QString& path, const QByteArray& bytes, Access access, QString* error)
{
    {
        // Written over now, a file still being written in place would go on
        // into a file no longer there: memory is written once it has been
        // read again whole, and merged with it.
        QMutexLocker lock(&heldMutex);
        if (settlingFiles.contains(key(path)))
            return true;
    }
    return writeFile(path, bytes, access, error, true, true);
}

bool writeCopy(const QString& path, const QByteArray& bytes, Access access, QString* error)
{
    return writeFile(path, bytes, access, error, false, false);
}

QString writeBeside(const QString& path, const QByteArray& bytes, const QString& tag, const QString& elsewhere)
{
    const QString name = QFileInfo(path).fileName() + u'.' + tag + u'-' + stamp();
    for (const QDir& folder : {QFileInfo(path).dir(), QDir(elsewhere)}) {
        for (int n = 1; n < 100; ++n) {
            const QString candidate = folder.filePath(n == 1 ? name : name + u'-' + QString::number(n));
            if (QFileInfo::exists(candidate))
                continue;
            if (writeFile(candidate, bytes, Access::owner, nullptr, false, false))
                return candidate;
            break;
        }
    }
    return {};
}

void noteWrite(const QString& path, const QString& error)
{
    noteResult(path, error);
}

FailureHandler setFailureHandler(FailureHandler handler)
{
    QMutexLocker lock(&heldMutex);
    failingPaths.clear();
    return std::exchange(failureHandler, std::move(handler));
}

QStringList removeStaleTemporaries(const QString& folder)
{
    // The name QSaveFile gives its file just before it replaces the store.
    static const QRegularExpression pattern(QStringLiteral("^(config|history|notes)\\.json\\.[A-Za-z0-9]{6}$"));
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json.*")}, QDir::Files | QDir::Hidden)) {
        if (pattern.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            removed << name;
    }
    return removed;
}

bool read(const QString& path, QByteArray* bytes)
{
    {
        QMutexLocker lock(&heldMutex);
        const QString at = key(path);
        const auto stamp = knownFiles.constFind(at);
        const auto known = knownBytes.constFind(at);
        beforeLastRead.insert(at, Base{stamp == knownFiles.cend() ? std::nullopt : std::optional<Stamp>(*stamp),
                                       known == knownBytes.cend() ? std::nullopt : std::optional<QByteArray>(*known)});
        readAgain.remove(at);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path)) {
            remember(path, {});
            rememberBytes(path, {});
        }
        return false;
    }
    // Of the file opened, so that one replaced meanwhile counts as changed.
    struct stat st;
    if (::fstat(file.handle(), &st) == 0)
        remember(path, stampOf(st));
    *bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return false;
    rememberBytes(path, *bytes);
    return true;
}

void acknowledge(const QString& path)
{
    remember(path, currentStamp(path));
}

Known lastKnown(const QString& path)
{
    QMutexLocker lock(&heldMutex);
    const Stamp stamp = knownFiles.value(key(path));
    Known known{knownBytes.value(key(path)), {}};
    if (stamp.inode != 0)
        known.written = QDateTime::fromMSecsSinceEpoch(qint64(stamp.modified.tv_sec) * 1000 + stamp.modified.tv_nsec / 1000000, Qt::UTC);
    return known;
}

bool changedOnDisk(const QString& path)
{
    return changedSinceKnown(path, false);
}

bool setAside(const QString& path, int lost)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false; // nothing there to protect
    bool settling = false;
    bool first = false;
    {
        QMutexLocker lock(&heldMutex);
        const QString at = key(path);
        const auto waited = waitedFor.constFind(at);
        const bool waitedEnough
            = waited != waitedFor.cend() && (!waited->has_value() || **waited == currentStamp(path));
        if (eventHandler && !waitedEnough && (settlingFiles.contains(at) || mayBeWritten(path))) {
            settling = true;
            // What was read is no version of the file: the one before stays known.
            const Base base = beforeLastRead.value(at);
            if (base.stamp)
                knownFiles.insert(at, *base.stamp);
            else
                knownFiles.remove(at);
            if (base.bytes)
                knownBytes.insert(at, *base.bytes);
            else
                knownBytes.remove(at);
            if (!settlingFiles.contains(at)) {
                first = true;
                const qint64 now = steadyMs();
                settlingFiles.insert(at, Settling{currentStamp(path), now, now});
            }
        }
        waitedFor.remove(at);
    }
    if (settling) {
        if (first) {
            Log::write(QStringLiteral("could not read %1 yet; it changed a moment ago, so it is read again once it "
                                      "stops changing")
                           .arg(info.fileName()));
            tell(Event::settling);
        }
        return false;
    }
    const QString name = info.fileName();
    const QString base = name + QStringLiteral(".broken-") + stamp();
    QString target;
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(info.dir().filePath(candidate))) {
            target = candidate;
            break;
        }
    }
    QFile file(path);
    // QFile::rename never replaces an existing file, so a name taken meanwhile fails safely.
    if (!target.isEmpty() && file.rename(info.dir().filePath(target))) {
        if (lost > 0)
            Log::write(QStringLiteral("could not read %1 of the records in %2; left them out and kept the file as %3")
                           .arg(lost)
                           .arg(name, target));
        else
            Log::write(QStringLiteral("could not read %1; kept it as %2").arg(name, target));
        {
            QMutexLocker lock(&heldMutex);
            setAsideFiles.append({name, target, lost});
            knownFiles.insert(key(path), {});
            knownBytes.remove(key(path));
            readAgain.remove(key(path));
        }
        tell(Event::setAside);
        return true;
    }
    {
        QMutexLocker lock(&heldMutex);
        heldPaths.insert(key(path));
        setAsideFiles.append({name, QString(), lost});
    }
    Log::write(QStringLiteral("could not read %1; could not set it aside (%2), so it is left as it is and not "
                              "written this run")
                   .arg(name, target.isEmpty() ? QStringLiteral("no free name") : file.errorString()));
    tell(Event::setAside);
    return false;
}

EventHandler setEventHandler(EventHandler handler)
{
    QMutexLocker lock(&heldMutex);
    return std::exchange(eventHandler, std::move(handler));
}

bool isSettling(const QString& path)
{
    QMutexLocker lock(&heldMutex);
    return settlingFiles.contains(key(path));
}

bool anySettling()
{
    QMutexLocker lock(&heldMutex);
    return !settlingFiles.isEmpty();
}

bool settle()
{
    QMutexLocker lock(&heldMutex);
    const qint64 now = steadyMs();
    bool released = false;
    for (auto it = settlingFiles.begin(); it != settlingFiles.end();) {
        const Stamp current = currentStamp(it.key());
        if (!(current == it->seen)) {
            it->seen = current;
            it->steadySinceMs = now;
        }
        const bool steady = !emptied(current) && now - it->steadySinceMs >= quietMs;
        const bool tooLong = now - it->sinceMs >= longestWaitMs;
        if (!steady && !tooLong) {
            ++it;
            continue;
        }
        if (!steady) {
            Log::write(QStringLiteral("%1 is still changing after %2 s; reading it as it is")
                           .arg(QFileInfo(it.key()).fileName())
                           .arg(longestWaitMs / 1000));
        }
        waitedFor.insert(it.key(), steady ? std::optional<Stamp>(current) : std::nullopt);
        // Read again whatever it looks like now: what memory holds then
        // merges with it and is written.
        readAgain.insert(it.key());
        it = settlingFiles.erase(it);
        released = true;
    }
    return released;
}

QStringList stopSettling()
{
    QMutexLocker lock(&heldMutex);
    QStringList paths;
    for (auto it = settlingFiles.cbegin(); it != settlingFiles.cend(); ++it) {
        paths << it.key();
        waitedFor.insert(it.key(), std::nullopt);
    }
    settlingFiles.clear();
    return paths;
}

QList<SetAside> takeSetAside()
{
    QMutexLocker lock(&heldMutex);
    return std::exchange(setAsideFiles, {});
}

bool isHeld(const QString& path)
{
    QMutexLocker lock(&heldMutex);
    return heldPaths.contains(key(path));
}

void releaseAll()
{
    QMutexLocker lock(&heldMutex);
    heldPaths.clear();
    setAsideFiles.clear();
    knownFiles.clear();
    knownBytes.clear();
    settlingFiles.clear();
    waitedFor.clear();
    beforeLastRead.clear();
    readAgain.clear();
}

} // namespace StoreFile
