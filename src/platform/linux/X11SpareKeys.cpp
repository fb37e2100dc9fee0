/*
 * Manages the keycodes that typing lends to characters. find collects keycodes with no keysyms,
 * plus those listed in a root-window property, and writes the list back to that property. plan
 * assigns wanted keysyms to (keycode, level) slots. write sends the slots to the server in one XKB
 * change and records them only if the server accepts. find must run first, because plan and write
 * index its list.
 */
#include "platform/linux/X11SpareKeys.h"

#include "platform/linux/X11Display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <set>
#include <utility>

void X11SpareKeys::find(Display* display)
{
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    // The map holds perCode keysyms per keycode, one row after another, starting at minCode.
    KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    // Spare keys an earlier run left with characters (keys a target never
    // showed it read keep theirs at exit) are still spare.
    const Window root = DefaultRootWindow(display);
    const Atom spareAtom = XInternAtom(display, "_KESTO_VIRUZ_SPARE_KEYS", False);
    std::set<int> remembered;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Up to 256 remembered keycodes are read. Xlib hands format-32 items over as longs.
    if (XGetWindowProperty(display, root, spareAtom, 0, 256, False, XA_INTEGER, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        const long* codes = reinterpret_cast<const long*>(data);
        remembered.insert(codes, codes + count);
    }
    if (data)
        XFree(data);
    m_spare.clear();
    // A keycode is spare when every keysym in its row is NoSymbol, or when the property lists it.
    // Codes are pushed in ascending order.
    for (int code = minCode; map && code <= maxCode; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i)
            empty = map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty || remembered.count(code))
            m_spare.push_back(code);
    }
    if (map)
        XFree(map);
    // The property is replaced with the current list each time, as longs, because Xlib expects
    // format-32 data that way.
    const std::vector<long> spare(m_spare.begin(), m_spare.end());
    XChangeProperty(display, root, spareAtom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spare.data()), int(spare.size()));
}

bool X11SpareKeys::isSpare(int keycode) const
{
    return std::find(m_spare.begin(), m_spare.end(), keycode) != m_spare.end();
}

const X11SpareKeys::Slot* X11SpareKeys::slotOf(unsigned long keysym) const
{
    const auto slot = m_slots.find(keysym);
    return slot == m_slots.end() ? nullptr : &slot->second;
}

// Keysyms already mapped keep their slot, so their keys do not change meaning. The rest fill free
// places in order: place/2 picks the keycode and place%2 the level. Example: spares {200, 201},
// and a already sits at (200,0). b skips place 0 and takes (200,1), then c takes (201,0).
X11SpareKeys::Slots X11SpareKeys::plan(const std::vector<unsigned long>& wanted) const
{
    Slots slots;
    std::set<std::pair<int, int>> taken;
    for (unsigned long keysym : wanted) {
        const auto kept = m_slots.find(keysym);
        if (kept != m_slots.end()) {
            slots[keysym] = kept->second;
            taken.insert({kept->second.keycode, kept->second.level});
        }
    }
    size_t place = 0;
    for (unsigned long keysym : wanted) {
        if (slots.count(keysym))
            continue;
        while (taken.count({m_spare[place / 2], int(place % 2)}))
            ++place;
        const Slot slot{m_spare[place / 2], int(place % 2)};
        taken.insert({slot.keycode, slot.level});
        slots[keysym] = slot;
    }
    return slots;
}

bool X11SpareKeys::write(Display* display, const Slots& slots)
{
    // With no spare keys, only an empty plan counts as written.
    if (m_spare.empty())
        return slots.empty();
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb)
        return false;
    // Every spare starts empty, so a spare absent from slots is cleared.
    std::map<int, std::pair<KeySym, KeySym>> byKey;
    for (int code : m_spare)
        byKey[code] = {NoSymbol, NoSymbol};
    for (const auto& [keysym, slot] : slots)
        (slot.level == 0 ? byKey[slot.keycode].first : byKey[slot.keycode].second) = keysym;

    XkbMapChangesRec changes{};
    int types[XkbNumKbdGroups] = {XkbTwoLevelIndex, XkbTwoLevelIndex, XkbTwoLevelIndex, XkbTwoLevelIndex};
    for (const auto& [code, pair] : byKey) {
        const bool used = pair.first != NoSymbol || pair.second != NoSymbol;
        // A used key gets one group of the two-level type; an unused one gets no groups and so no
        // symbols. A key whose type change fails is left as it was.
        if (XkbChangeTypesOfKey(xkb, code, used ? 1 : 0, XkbGroup1Mask, types, &changes) != Success)
            continue;
        if (used) {
            KeySym* syms = XkbKeySymsPtr(xkb, code);
            // A lone character also sits on the Shift level, so a held
            // Shift changes nothing.
            syms[0] = pair.first != NoSymbol ? pair.first : pair.second;
            syms[1] = pair.second != NoSymbol ? pair.second : pair.first;
        }
    }
    // One request for the whole span of spare keys: the keys between them
    // go back exactly as the server described them.
    changes.changed = XkbKeySymsMask;
    // m_spare is ascending, as find builds it, so its front and back bound the span.
    changes.first_key_sym = KeyCode(m_spare.front());
    changes.num_key_syms = (unsigned char)(m_spare.back() - m_spare.front() + 1);
    // This clears any earlier error, so the error read after XSync belongs to this change.
    X11Display::takeLastError(display);
    const bool sent = XkbChangeMap(display, xkb, &changes);
    XkbFreeKeyboard(xkb, 0, True);
    // XSync makes the server's reply, including any error, arrive before the check below.
    XSync(display, False);
    if (!sent || X11Display::takeLastError(display) != 0)
        return false;
    // Slots are recorded only after the server accepted them, so slotOf reports what the server
    // holds.
    m_slots = slots;
    return true;
}
