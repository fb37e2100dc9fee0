/*
 * Writes two portal description files under a test folder and makes that folder the only XDG data
 * folder, so lookups find these files alone.
 */
#include "PortalDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Missing parent folders are created first; a short write counts as failure.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

namespace PortalDesktop {

bool install(const QString& dataDir)
{
    const QDir dir(dataDir);
    const bool written
        = write(dir.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")),
                "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n")
          && write(dir.filePath(QStringLiteral("xdg-desktop-portal/portals/gtk.portal")),
                   "[portal]\nInterfaces=org.freedesktop.impl.portal.FileChooser;\n");
    // Set even when a write failed, replacing any earlier value of the variable.
    qputenv("XDG_DATA_DIRS", dataDir.toUtf8());
    return written;
}

} // namespace PortalDesktop
