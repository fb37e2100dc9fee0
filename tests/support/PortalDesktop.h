#pragma once

#include <QString>

// The desktop portal as a desktop installs it, in a folder of the test's
// own: the bus service that would start it and a back end that offers the
// file chooser. The service starts nothing (/bin/false): the test's fake
// takes the portal's name on the bus itself.
namespace PortalDesktop {

// Writes both files under dataDir and makes it the only data folder
// (XDG_DATA_DIRS); false when a file cannot be written.
bool install(const QString& dataDir);

} // namespace PortalDesktop
