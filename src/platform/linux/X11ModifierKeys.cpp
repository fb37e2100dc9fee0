/*
 * Reads the server's modifier map into a set of keycodes and finds which modifier bit the left Alt
 * key sets. It then turns the shared modifier flags into X modifier bits using that Alt bit. Until
 * load() runs, only the built-in modifier keycodes count and Alt stands for Mod1.
 */
#include "platform/linux/X11ModifierKeys.h"

#include "platform/KeyInjector.h"
#include "platform/linux/X11KeyboardLayout.h"
#include "platform/linux/X11Keycodes.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

void X11ModifierKeys::load(Display* display)
{
    m_keys.clear();
    m_altMask = Mod1Mask;
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        // The map has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of max_keypermod keycodes each,
        // and the row gives the bit; e.g. with 4 per row, entry 13 lies in row 3, bit 1 << 3,
        // Mod1.
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const int code = modifiers->modifiermap[i];
            // Zero fills the unused places of a row.
            if (code == 0)
                continue;
            m_keys.insert(code);
            if (code == X11Keycodes::AltLeft)
                m_altMask = 1u << (i / modifiers->max_keypermod);
        }
        XFreeModifiermap(modifiers);
    }
}

bool X11ModifierKeys::isModifierKey(int code) const
{
    return X11Keycodes::isModifier(code) || m_keys.count(code) > 0;
}

bool X11ModifierKeys::isMenuModifier(int code, const X11KeyboardLayout& layout) const
{
    // The talk key's own taps start and stop dictations.
    if ((X11Keycodes::modifierOf(code) & KeyInjector::talkKeys()) != 0)
        return false;
    // The key is judged by what it types in group 0 with no modifiers.
    const unsigned long keysym = layout.keysymOf(code, false, {});
    switch (keysym) {
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R:
    case XK_Super_L: case XK_Super_R: case XK_Hyper_L: case XK_Hyper_R:
        return true;
    default:
        return false;
    }
}

unsigned int X11ModifierKeys::maskOf(KeySource::Modifiers modifiers) const
{
    unsigned int mask = 0;
    if (modifiers & KeySource::Control)
        mask |= ControlMask;
    if (modifiers & KeySource::Shift)
        mask |= ShiftMask;
    if (modifiers & KeySource::Option)
        mask |= m_altMask;
    return mask;
}
