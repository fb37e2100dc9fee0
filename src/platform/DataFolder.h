#pragma once

#include <QString>

#include <optional>

namespace DataFolder {

// The folder that holds every store file and the log: KESTO_DATA_DIR when it
// is set and not empty, else "Kesto Viruz" in the user's data location.
QString path();

// The folder with every symbolic link resolved, so that two names of one
// folder give one answer; parts that do not exist yet are kept as written.
QString realPath(const QString& folder);

// Creates the folder (and missing parents) private to the user: mode 0700 on
// every folder it creates. Returns false when it cannot be created.
bool ensure(const QString& folder);

// The first of base, base.1, base.2, ... that can hold the user's private
// files: one that does not exist yet (ensure() makes it 0700), or a real
// folder of the user's own with mode 0700 (one of the user's own with a wider
// mode is narrowed to it). A folder of another user, or a link, is passed by.
QString privateFolder(const QString& base);

// What a folder is, whatever its name: its device and inode; none when it
// does not exist. A folder put in the place of another has another identity.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};
std::optional<Identity> identity(const QString& folder);

// Whether two paths, or where they would be made (their nearest existing
// folders), lie on one file system: one filling up fills the other.
bool sameFileSystem(const QString& a, const QString& b);

// Whether the kernel's file watch hears of every change to the folder: true
// only for file systems of this computer's own disks and memory. A network
// file system (NFS, SMB), a FUSE mount (bindfs, sshfs, a cloud drive) or one
// not known here also changes without any word to the watch. A folder not
// there yet is judged by where it would be made.
bool watchable(const QString& folder);

} // namespace DataFolder
