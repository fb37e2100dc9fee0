#pragma once

#include <map>
#include <vector>

struct _XDisplay;

// The keycodes without symbols that typing lends characters the keyboard map
// lacks, two per keycode (plain and with Shift), and what they hold now.
// The display remembers which keys were spare, so keys an earlier run left
// with characters are still known as spare.
class X11SpareKeys final
{
public:
    struct Slot
    {
        int keycode = 0;
        int level = 0;
    };
    using Slots = std::map<unsigned long, Slot>; // keysym -> where it is mapped

    void find(_XDisplay* display);
    // The keycodes lent to characters.
    const std::vector<int>& keycodes() const { return m_spare; }
    // Forgets what the spare keys hold (the map was replaced under them).
    void forget() { m_slots.clear(); }
    // How many characters can be mapped at once.
    int capacity() const { return int(m_spare.size()) * 2; }
    bool isSpare(int keycode) const;
    // Where keysym is mapped now; nullptr when it is not.
    const Slot* slotOf(unsigned long keysym) const;
    bool holdsCharacters() const { return !m_slots.empty(); }
    // Places for wanted (at most capacity() of them): those mapped now keep
    // their key, the others take the free places.
    Slots plan(const std::vector<unsigned long>& wanted) const;
    // Writes slots to the server's map in one change (empty slots clear the
    // spares); false when the server refused it.
    bool write(_XDisplay* display, const Slots& slots);

private:
    std::vector<int> m_spare;
    Slots m_slots;
};
