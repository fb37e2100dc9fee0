/*
 * Mounts a tmpfs of the requested size over a temporary folder with the mount command, records why
 * when that fails, and lazily unmounts it on destruction only if the mount worked.
 */
#include "ScratchDisk.h"

#include <QProcess>

ScratchDisk::ScratchDisk(qint64 bytes)
{
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    // The size is rounded up to whole KiB, so 1500 bytes gives size=2k.
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1k,mode=0700").arg((bytes + 1023) / 1024),
                                          QStringLiteral("tmpfs"), m_dir.path()});
    // Merged channels put mount's error text where readAll finds it for why().
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        m_why = QStringLiteral("a tmpfs cannot be mounted (the test needs root): ")
                + QString::fromLocal8Bit(mount.readAll()).trimmed() + mount.errorString();
        return;
    }
    m_path = m_dir.path();
}

ScratchDisk::~ScratchDisk()
{
    // An empty path means nothing was mounted, so there is nothing to unmount.
    if (m_path.isEmpty())
        return;
    // Lazily: a process the test could not end may still hold a file there.
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
}
