#pragma once

struct _XDisplay;
union _XEvent;

// _NET_WM_PING, asked of a client's window: the client answers once it has
// handled every event it was sent before, so the answer proves it has.
namespace X11Ping {

// From window up, the first window that answers pings; 0 when none does.
unsigned long target(_XDisplay* display, unsigned long window);
// Sends a ping with token to window. The answer goes to the root window,
// to connections that listen for its own or its children's structure
// changes (toolkits differ in which): select both to see it.
void send(_XDisplay* display, unsigned long window, unsigned long token);
// Whether event is the answer to the ping with token.
bool isAnswer(_XDisplay* display, const _XEvent& event, unsigned long token);

} // namespace X11Ping
