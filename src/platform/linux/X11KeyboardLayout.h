#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

struct _XDisplay;
struct _XkbDesc;

// The server's keyboard map, and which key types a keysym in a given state
// of the keyboard: its layout group and the modifiers latched or locked
// there. Typing asks before every key, so the keys of one state are kept
// until the state or the map changes.
class X11KeyboardLayout final
{
public:
    struct State
    {
        unsigned int mods = 0; // the effective modifiers
        int group = 0;         // the effective group

        bool operator==(const State&) const = default;
    };
    struct Key
    {
        int keycode = 0;
        bool shift = false; // typed with Shift added to the state
    };

    X11KeyboardLayout() = default;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;
    ~X11KeyboardLayout();

    // Reads the map again, as it is now; the keycodes in lent (the spare
    // ones, whose meaning typing changes) are never offered as keys of the
    // layout. False when the server gave no map.
    bool load(_XDisplay* display, const std::vector<int>& lent);
    // What keycode types in state, Shift added or not; 0 (NoSymbol) for
    // nothing or a keycode the map does not know.
    unsigned long keysymOf(int keycode, bool shift, State state) const;
    // A key of the layout that types keysym in state; none when no key does.
    std::optional<Key> keyFor(unsigned long keysym, State state);
    // How many groups the layout has (the most any key has).
    int groupCount() const;

private:
    _XkbDesc* m_map = nullptr;
    std::vector<int> m_lent;
    std::unordered_map<unsigned long, Key> m_keys; // for m_keysState
    State m_keysState;
    bool m_keysValid = false;
};
