#pragma once

struct _XDisplay;

// The proof that the focused window's client has handled every key event
// sent so far: its answer to a _NET_WM_PING sent behind the keys (clients
// answer in the order of their events); for a client that answers no ping,
// its process going to sleep with nothing left to run; for a client on
// another computer, a fixed wait.
namespace X11TargetProof {

// Waits for that proof; after a new keyboard map (newMap), a moment longer
// for clients that apply it late. False when no proof came within a long
// bound, or no window has the focus (keys sent then were dropped, not read).
// token tells this ping's answer from earlier ones.
bool await(_XDisplay* display, bool newMap, unsigned long token);

} // namespace X11TargetProof
