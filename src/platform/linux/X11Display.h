#pragma once

#include <QString>

// Xlib's display type, named here without pulling in Xlib's macros.
struct _XDisplay;

// Opening private X connections for the desktop services. Protocol errors on
// them are recorded instead of ending the process, as Xlib would by default.
namespace X11Display {

// Opens a new connection to $DISPLAY; on failure returns null and fills error.
// Never while a grab of this process's (below) holds the server: a server
// grabbed by another client answers no new one, and Xlib keeps its global
// lock for the whole opening, which the grabbing thread may need next.
_XDisplay* open(QString* error);
void close(_XDisplay* display);

// Holds the server for the requests made on display while it lives: only
// requests of that connection, whose answers come at once, never a wait for
// anything else (a lock another thread of the process may hold while it
// waits on the server). No connection of the process's is opened or closed
// meanwhile: Xlib opens one under a lock of its own, waiting on a server
// that answers no new client while it is grabbed. Let go (and the requests
// flushed) when it is destroyed.
class ServerGrab final
{
public:
    explicit ServerGrab(_XDisplay* display);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    _XDisplay* m_display;
};

// Whether the server offers an extension, by its protocol name.
bool hasExtension(_XDisplay* display, const char* name);

// Whether the server offers XInput 2.2 or later.
bool hasXInput2(_XDisplay* display);

// Whether a connection opened here broke (the server went away). Such a
// connection no longer ends the process, as Xlib would by default.
bool connectionLost();
// The same for a connection opened elsewhere (Qt's).
void keepProcessOnLoss(_XDisplay* display);

// Clears and reads the last protocol error code recorded on display's
// connection (0 for none). Another connection's errors are its own.
int takeLastError(_XDisplay* display);

} // namespace X11Display
