#pragma once

#include "platform/linux/X11KeyboardLayout.h"

struct _XDisplay;

// The keyboard's state as the next key will find it, and Caps Lock and
// Shift Lock, which typing lets go of so that they change no character and
// locks again after it (unless the user tapped them meanwhile).
class X11LockKeys final
{
public:
    // Read inside a server grab; with letGo, once Caps Lock and Shift Lock
    // are let go (which it does). locked: the modifiers still locked.
    bool read(_XDisplay* display, bool letGo, X11KeyboardLayout::State& state, unsigned int& locked);
    // Locks again what read() let go of.
    void relock(_XDisplay* display);
    // The locked group at the last read().
    int lockedGroup() const { return m_lockedGroup; }

private:
    unsigned int m_userLocks = 0; // Caps Lock and Shift Lock the user has on, let go of while typing
    int m_lockedGroup = 0;
};
