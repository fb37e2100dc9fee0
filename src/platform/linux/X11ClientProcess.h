#pragma once

#include <QStringList>

#include <sys/types.h>

struct _XDisplay;

// The local process behind an X client, from the X-Resource extension.
namespace X11ClientProcess {

// The process of the client that made window; 0 when unknown (no
// extension, or a client on another computer).
pid_t of(_XDisplay* display, unsigned long window);
// Its command line; empty when it cannot be read.
QStringList arguments(pid_t pid);

} // namespace X11ClientProcess
