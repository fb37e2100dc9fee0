/*
 * Helpers for the data folder. path() chooses it: an environment override, or the standard data
 * location. realPath() resolves the part that exists and re-appends the missing rest. ensure()
 * creates missing folders as owner-only. privateFolder() finds a name that is free or is the
 * user's own 0700 directory. identity() and sameFileSystem() compare by device and inode, and
 * watchable() checks the file-system type against a list of local ones.
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace DataFolder {

QString path()
{
    // Any non-empty value replaces the standard location.
    const QString overridden = qEnvironmentVariable("KESTO_DATA_DIR");
    // Taken exactly as given: no trimming, no tilde expansion.
    if (!overridden.isEmpty())
        return overridden;
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Kesto Viruz"));
}

QString realPath(const QString& folder)
{
    // For /a/b/c where only /a exists, missing becomes [b, c], /a is canonicalised, and b and c
    // are appended back.
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        // At the root, path() returns itself, which ends the walk even when nothing exists.
        if (parent == existing)
            break;
        missing.prepend(QFileInfo(existing).fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    QString real = canonical.isEmpty() ? existing : canonical;
    for (const QString& part : std::as_const(missing))
        real = QDir(real).filePath(part);
    return real;
}

bool ensure(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // The recursion creates parents first, each with owner-only permissions.
    if (parent != clean && !ensure(parent))
        return false;
    // mkdir then chmod would leave a moment where the folder is readable by others.
    if (!QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QFileInfo(clean).isDir();
    return true;
}

namespace {

bool isPrivateOrAbsent(const QString& folder)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(folder);
    // lstat does not follow links, so a symlink is not a directory and is rejected; ENOENT means
    // free to use, and any other error rejects the name.
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // The mode must be exactly 0700, setuid, setgid and sticky bits included, or a chmod to 0700
    // must succeed.
    return (info.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0;
}

} // namespace

QString privateFolder(const QString& base)
{
    // Enough names that only a deliberate squatter takes them all.
    constexpr int tries = 100;
    for (int i = 0; i < tries; ++i) {
        // The names tried are base, base.1 up to base.99; if none fits, base.100 is returned.
        const QString candidate = i == 0 ? base : base + QStringLiteral(".%1").arg(i);
        if (isPrivateOrAbsent(candidate))
            return candidate;
    }
    return base + QStringLiteral(".%1").arg(tries);
}

std::optional<Identity> identity(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Two paths name the same folder exactly when both device and inode match.
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool sameFileSystem(const QString& a, const QString& b)
{
    // Uses the nearest existing ancestor, so a path not yet created compares by where it would be
    // made.
    auto device = [](const QString& path) -> std::optional<dev_t> {
        QString existing = QDir::cleanPath(QDir(path).absolutePath());
        struct stat info {};
        while (::stat(QFile::encodeName(existing).constData(), &info) != 0) {
            const QString parent = QFileInfo(existing).path();
            if (parent == existing)
                return std::nullopt;
            existing = parent;
        }
        return info.st_dev;
    };
    const std::optional<dev_t> first = device(a);
    // If either path cannot be resolved, the answer is false.
    return first && first == device(b);
}

bool watchable(const QString& folder)
{
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    struct statfs info {};
    while (::statfs(QFile::encodeName(existing).constData(), &info) != 0) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        existing = parent;
    }
    // Local file systems whose every change passes through this kernel.
    static const unsigned long local[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0xF2F52010, // f2fs
        0x52654973, // reiserfs
        0x3153464A, // jfs
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x794C7630, // overlayfs
        0x4D44,     // vfat
        0x2011BAB0, // exfat
        0x7366746E, // ntfs3
        0x5346544E, // ntfs
        0x482B,     // hfsplus
        0xE0F5E1E2, // erofs
        0x73717368, // squashfs
        0x9660,     // iso9660
        0x15013346, // udf
    };
    // The value is masked to 32 bits, because the width and sign of f_type vary while the table's
    // values are 32-bit.
    const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(local), std::end(local), type) != std::end(local);
}

} // namespace DataFolder
