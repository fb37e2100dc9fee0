#pragma once

#include <QStringList>

#include <sys/types.h>

// The shared libraries a local process has loaded, from /proc.
namespace ProcessLibraries {

// Whether pid has loaded a library whose file name begins with one of
// names ("libQt5Core.so"); false when that cannot be read.
bool loadedAny(pid_t pid, const QStringList& names);

} // namespace ProcessLibraries
