/*
 * Holds one copy of the server's XKB key types and symbols and answers both ways: what a keycode
 * types in a given group and modifier state, and which keycode types a keysym there. load()
 * replaces the copy and drops the reverse table. keyFor() rebuilds that table through keysymOf()
 * over the map's keycodes only when the state or the map changed, so a run of keys in one state
 * costs one scan.
 */
#include "platform/linux/X11KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (m_map)
        XkbFreeKeyboard(m_map, 0, True);
}

bool X11KeyboardLayout::load(Display* display, const std::vector<int>& lent)
{
    // The new map is fetched before the old one is freed; if the fetch fails, m_map becomes null
    // and every query answers nothing until the next load().
    XkbDescPtr map = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (m_map)
        XkbFreeKeyboard(m_map, 0, True);
    m_map = map;
    m_lent = lent;
    m_keysValid = false;
    return m_map != nullptr;
}

unsigned long X11KeyboardLayout::keysymOf(int keycode, bool shift, State state) const
{
    // A keycode outside the map's range has no entry in its per-key tables.
    if (!m_map || keycode < m_map->min_key_code || keycode > m_map->max_key_code)
        return NoSymbol;
    // The server's own rule: the group wrapped, clamped or redirected into
    // the key's groups, then the level its type gives the modifiers.
    const unsigned int core = XkbBuildCoreState(state.mods | (shift ? ShiftMask : 0), state.group);
    unsigned int consumed = 0;
    KeySym keysym = NoSymbol;
    if (!XkbTranslateKeyCode(m_map, KeyCode(keycode), core, &consumed, &keysym))
        return NoSymbol;
    return keysym;
}

std::optional<X11KeyboardLayout::Key> X11KeyboardLayout::keyFor(unsigned long keysym, State state)
{
    if (!m_map)
        return std::nullopt;
    // State compares both mods and group, so a Shift latched or a group switched rebuilds the
    // table.
    if (!m_keysValid || !(m_keysState == state)) {
        m_keys.clear();
        // Plain keys first, then the lowest keycode: as the keyboard's own
        // keys would type it.
        for (const bool shift : {false, true}) {
            for (int code = m_map->min_key_code; code <= m_map->max_key_code; ++code) {
                // A spare keycode's temporary meaning must never pass for a key of the layout.
                if (std::find(m_lent.begin(), m_lent.end(), code) != m_lent.end())
                    continue;
                const unsigned long typed = keysymOf(code, shift, state);
                // try_emplace keeps the first key found, so a keysym typed plain on keycode 60 and
                // with Shift on 40 maps to {60, false}.
                if (typed != NoSymbol)
                    m_keys.try_emplace(typed, Key{code, shift});
            }
        }
        m_keysState = state;
        m_keysValid = true;
    }
    const auto key = m_keys.find(keysym);
    if (key == m_keys.end())
        return std::nullopt;
    return key->second;
}

int X11KeyboardLayout::groupCount() const
{
    if (!m_map)
        return 0;
    int groups = 0;
    // Keys may have different group counts; a layout whose letters have two groups reports 2 even
    // when other keys have one.
    for (int code = m_map->min_key_code; code <= m_map->max_key_code; ++code)
        groups = std::max(groups, int(XkbKeyNumGroups(m_map, code)));
    return groups;
}
