#pragma once

#include <QtGlobal>

struct _XDisplay;

// Whether an input method (IBus, Fcitx, any XIM server) sits between the
// keys and a window: it reads each key with the keyboard map it took itself,
// so a key given a new meaning for a moment types nothing there, or
// something else.
namespace X11InputMethod {

// window: a top-level window of the desktop's; 0 tells by the desktop alone.
bool between(_XDisplay* display, quint64 window);

} // namespace X11InputMethod
