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
#include <QUuid>

#include <cerrno>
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

    bool operator==(const Stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};
QHash<QString, Stamp> knownFiles;
QHash<QString, QByteArray> knownBytes;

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

void remember(const QString& path, const Stamp& stamp)
{
    QMutexLocker lock(&heldMutex);
    knownFiles.insert(key(path), stamp);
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

// Copies from into a new file at to, whole and on disk, or leaves nothing there.
bool copyWhole(const QString& from, const QString& to, QString* why)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        *why = out.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (in.error() != QFileDevice::NoError) {
            *why = in.errorString();
            ok = false;
        } else if (out.write(chunk) != chunk.size()) {
            *why = out.errorString();
            ok = false;
        }
    }
    if (ok && ::fsync(out.handle()) != 0) {
        *why = errnoText();
        ok = false;
    }
    out.close();
    if (ok && QFileInfo(to).size() != in.size()) {
        *why = QStringLiteral("the copy is incomplete");
        ok = false;
    }
    if (!ok)
        QFile::remove(to);
    return ok;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss")).remove(QLatin1Char(':'));
}

} // namespace

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, StoreFile::Access access, QString* error, bool report)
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
    return writeFile(path, bytes, access, error, true);
}

bool writeCopy(const QString& path, const QByteArray& bytes, Access access, QString* error)
{
    return writeFile(path, bytes, access, error, false);
}

QString writeBeside(const QString& path, const QByteArray& bytes, const QString& tag, const QString& elsewhere)
{
    const QString name = QFileInfo(path).fileName() + u'.' + tag + u'-' + stamp();
    for (const QDir& folder : {QFileInfo(path).dir(), QDir(elsewhere)}) {
        for (int n = 1; n < 100; ++n) {
            const QString candidate = folder.filePath(n == 1 ? name : name + u'-' + QString::number(n));
            if (QFileInfo::exists(candidate))
                continue;
            if (writeFile(candidate, bytes, Access::owner, nullptr, false))
                return candidate;
            break;
        }
    }
    return {};
}

bool move(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0) {
        noteResult(to, QString());
        return true;
    }
    QString why = errnoText();
    if (errno == EXDEV) {
        // Another file system: a copy beside the target, renamed into place once whole.
        const QString partial = to + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (copyWhole(from, partial, &why)) {
            if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) == 0) {
                QFile::remove(from);
                noteResult(to, QString());
                return true;
            }
            why = errnoText();
            QFile::remove(partial);
        }
    }
    if (error)
        *error = why;
    noteResult(to, why);
    return false;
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
    Stamp known;
    {
        QMutexLocker lock(&heldMutex);
        const auto it = knownFiles.constFind(key(path));
        if (it == knownFiles.cend())
            return false;
        known = *it;
    }
    return !(currentStamp(path) == known);
}

bool setAside(const QString& path, int lost)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false; // nothing there to protect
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
        QMutexLocker lock(&heldMutex);
        setAsideFiles.append({name, target, lost});
        knownFiles.insert(key(path), {});
        knownBytes.remove(key(path));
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
    return false;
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
}

} // namespace StoreFile
