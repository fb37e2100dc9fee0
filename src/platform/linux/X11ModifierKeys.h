#pragma once

#include "platform/KeySource.h"

#include <set>

struct _XDisplay;
class X11KeyboardLayout;

// The keys of the server's modifier map, which typing waits on while the
// user holds them, and the modifier bit Alt stands for there.
class X11ModifierKeys final
{
public:
    // Reads the server's modifier map again.
    void load(_XDisplay* display);
    // A key of the server's modifier map, or one of the talk keys.
    bool isModifierKey(int code) const;
    // Alt, Super or Meta (as layout types it), which alone may take the
    // focus to a menu bar; never a key of the talk key's.
    bool isMenuModifier(int code, const X11KeyboardLayout& layout) const;
    // The X modifier bits for modifiers (Shift, Control and Option).
    unsigned int maskOf(KeySource::Modifiers modifiers) const;

private:
    std::set<int> m_keys;
    unsigned int m_altMask = 0x8; // Mod1, where Alt is on nearly every map
};
