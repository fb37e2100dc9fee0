#include "DiskFull.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace DiskFull {

namespace {

// Points every descriptor of the file with this identity at /dev/full,
// whatever name it now has.
bool strikeFile(dev_t device, ino_t inode)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        return false;
    bool struck = false;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            struct stat st;
            if (entry->d_name[0] == '.' || fd == full || ::fstat(fd, &st) != 0)
                continue;
            if (st.st_dev == device && st.st_ino == inode && S_ISREG(st.st_mode))
                struck = ::dup2(full, fd) >= 0 || struck;
        }
        ::closedir(fds);
    }
    ::close(full);
    return struck;
}

} // namespace

bool strike(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return strikeFile(st.st_dev, st.st_ino);
}

bool strikeFromNowOn(const QString& path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return false;
    // The name leads to the full disk before the descriptors are struck, so
    // that none opened in between is missed.
    const QByteArray link = name + ".full";
    ::unlink(link.constData());
    if (::symlink("/dev/full", link.constData()) != 0 || ::rename(link.constData(), name.constData()) != 0)
        return false;
    strikeFile(st.st_dev, st.st_ino);
    return true;
}

} // namespace DiskFull
