#include "platform/linux/X11SpareKeyMap.h"

#include "platform/linux/X11InputWatch.h"
#include "platform/linux/X11KeyboardLayout.h"
#include "platform/linux/X11TargetProof.h"

#include <X11/Xlib.h>

#include <utility>

X11SpareKeyMap::X11SpareKeyMap(X11InputWatch& watch, X11KeyboardLayout& layout)
    : m_watch(watch)
    , m_layout(layout)
{
}

void X11SpareKeyMap::reload(Display* display)
{
    // Another program's map leaves the spare keys as it made them.
    m_spare.find(display);
    m_spare.forget();
    m_layout.load(display, m_spare.keycodes());
}

void X11SpareKeyMap::start()
{
    m_gaveUp = false;
    m_typedInto = 0;
}

bool X11SpareKeyMap::place(Display* display, Lock& lock, unsigned long keysym, const Wanted& wanted, Slot& slot)
{
    const Slot* mapped = m_spare.slotOf(keysym);
    // A map the target never showed it read gives its keys no meaning yet.
    if (mapped && m_mapUnread && (m_gaveUp || !awaitTarget(display, lock, true))) {
        m_gaveUp = true;
        return false;
    }
    if (mapped)
        m_mapUnread = false;
    if (!mapped && m_gaveUp)
        return false;
    if (!mapped) {
        if (!remap(display, lock, wanted))
            m_gaveUp = true;
        else
            mapped = m_spare.slotOf(keysym);
        if (!mapped)
            return false;
    }
    // The slot stays valid: the map changes only on this thread.
    slot = *mapped;
    return true;
}

bool X11SpareKeyMap::remap(Display* display, Lock& lock, const Wanted& wanted)
{
    const size_t capacity = size_t(m_spare.capacity());
    if (capacity == 0)
        return false;
    const std::vector<unsigned long> keysyms = wanted(capacity);

    // Every key typed with the old meanings is read before they change.
    if (m_spareKeysSent && !awaitTarget(display, lock, false))
        return false;
    if (!m_spare.write(display, m_spare.plan(keysyms)))
        return false;
    m_spareKeysSent = false;
    written(display);
    // And the new map is read before the first key that needs it.
    m_mapUnread = !awaitTarget(display, lock, true);
    return !m_mapUnread;
}

bool X11SpareKeyMap::finish(Display* display, Lock& lock)
{
    // A target that gave no proof just now is not waited for again: the
    // keys keep their meaning until a later typing sees it read them.
    if (std::exchange(m_gaveUp, false))
        return false;
    return restore(display, lock);
}

bool X11SpareKeyMap::restore(Display* display, Lock& lock)
{
    if (!display || !m_spare.holdsCharacters())
        return true;
    // Keys the target has not shown it read keep their meaning.
    if (m_spareKeysSent && !awaitTarget(display, lock, false))
        return false;
    m_spare.write(display, {});
    written(display);
    m_mapUnread = false;
    m_spareKeysSent = false;
    return true;
}

void X11SpareKeyMap::written(Display* display)
{
    m_watch.read();
    m_watch.takeMapChanged();
    m_layout.load(display, m_spare.keycodes());
}

bool X11SpareKeyMap::awaitTarget(Display* display, Lock& lock, bool newMap)
{
    return X11TargetProof::await(display, m_typedInto, newMap, ++m_pingToken, lock,
                                 [this](XEvent& event) { m_watch.handle(event); });
}
