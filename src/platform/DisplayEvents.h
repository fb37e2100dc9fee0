#pragma once

// What the display has sent the application, taken in on demand: a key the
// user pressed before a decision is heard before it is made, however late
// the event loop would have got to it.
namespace DisplayEvents {

// Waits until every event the display had sent before now is read, up to
// 5 s, and dispatches them all. Main thread only; without a display
// connection it only dispatches what is pending.
void takeInPending();

} // namespace DisplayEvents
