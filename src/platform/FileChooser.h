#pragma once

#include <QByteArray>
#include <QStringList>

// Which file chooser the desktop offers. Where xdg-desktop-portal has a file
// chooser, Qt's portal platform theme opens the desktop's own; elsewhere the
// application shows Qt's dialog in its own look.
namespace FileChooser {

// Whether the portal can answer: a session bus to reach it on, the portal
// service, and a portal back end with a file chooser, in one of the data
// folders (XDG_DATA_DIRS). Read from files: it runs before any connection.
bool portalInstalled(const QByteArray& busAddress, const QStringList& dataFolders);

// Asks Qt for the portal's file chooser when the portal is installed, unless
// the user chose a platform theme. Call before the application object exists.
void preferPortal();

} // namespace FileChooser
