#pragma once

#include <Qt>

// What the display has sent the application, taken in on demand: a key the
// user pressed before a decision is heard before it is made, however late
// the event loop would have got to it.
namespace DisplayEvents {

// Waits until every event the display had sent before now is read, up to
// 5 s, and dispatches them all. Main thread only; without a display
// connection it only dispatches what is pending.
void takeInPending();

// From now on, counts the presses of Ctrl and letter (Qt::Key_A to
// Qt::Key_Z) the display sends any window of this application, as it reads
// them: one pressed in a window that closed or went before it was read is
// counted too. Main thread only.
void watchCtrlKey(Qt::Key letter);
// Whether such a press was read since watchCtrlKey().
bool watchedKeyPressed();

} // namespace DisplayEvents
