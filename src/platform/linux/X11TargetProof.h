#pragma once

#include <functional>
#include <mutex>

struct _XDisplay;
union _XEvent;

// The proof that a window's client has handled every key event sent so far:
// its answer to a _NET_WM_PING sent behind the keys (clients answer in the
// order of their events); for a client that answers no ping, its process
// going to sleep with nothing left to run; for a client on another computer,
// a fixed wait.
namespace X11TargetProof {

// Waits for that proof from window (the focused window when 0); after a new
// keyboard map (newMap), a moment longer for clients that apply it late.
// False when no proof came within a long bound, or no window has the focus
// (keys sent then were dropped, not read). token tells this ping's answer
// from earlier ones. lock guards display: it is let go while the wait
// sleeps, so that others may use the display meanwhile. Every other event
// read off the display meanwhile goes to other.
bool await(_XDisplay* display, unsigned long window, bool newMap, unsigned long token,
           std::unique_lock<std::mutex>& lock, const std::function<void(_XEvent&)>& other);

} // namespace X11TargetProof
