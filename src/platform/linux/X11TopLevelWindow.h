#pragma once

#include <QtGlobal>

struct _XDisplay;

// The top-level window around a window (the child of the root). Typing asks
// before every key, so the answer for the same window is kept.
class X11TopLevelWindow final
{
public:
    // The one around window; 0 when it holds no application (see
    // X11ApplicationWindow).
    quint64 of(_XDisplay* display, unsigned long window);
    // The one around the focused window.
    quint64 focused(_XDisplay* display);
    // The window last asked about with an answer of its own.
    unsigned long knownWindow() const { return m_knownFocus; }

private:
    unsigned long m_knownFocus = 0; // a window and its top-level window
    quint64 m_knownTop = 0;
};
