#include "platform/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString service = QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service");

// A back end's description lists what it implements, e.g.
// "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.Print;".
bool offersFileChooser(const QString& portalFile)
{
    QFile file(portalFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*Interfaces\s*=.*\borg\.freedesktop\.impl\.portal\.FileChooser\s*(;|$))"),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).hasMatch();
}

} // namespace

namespace FileChooser {

bool portalInstalled(const QByteArray& busAddress, const QStringList& dataFolders)
{
    if (busAddress.isEmpty())
        return false;
    bool hasService = false;
    bool hasBackEnd = false;
    for (const QString& folder : dataFolders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        hasService = hasService || QFileInfo::exists(dir.filePath(service));
        const QDir portals(dir.filePath(QStringLiteral("xdg-desktop-portal/portals")));
        for (const QString& name : portals.entryList({QStringLiteral("*.portal")}, QDir::Files))
            hasBackEnd = hasBackEnd || offersFileChooser(portals.filePath(name));
    }
    return hasService && hasBackEnd;
}

void preferPortal()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return;
    QString folders = qEnvironmentVariable("XDG_DATA_DIRS");
    if (folders.isEmpty())
        folders = QStringLiteral("/usr/local/share:/usr/share");
    // Without an address the bus is the user's one under the runtime folder.
    QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString userBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (bus.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && QFileInfo::exists(userBus))
        bus = "unix:path=" + QFile::encodeName(userBus);
    if (portalInstalled(bus, folders.split(QLatin1Char(':'))))
        qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
}

} // namespace FileChooser
