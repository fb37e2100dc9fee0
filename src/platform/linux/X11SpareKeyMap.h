#pragma once

#include "platform/linux/X11SpareKeys.h"

#include <functional>
#include <mutex>
#include <vector>

struct _XDisplay;
class X11InputWatch;
class X11KeyboardLayout;

// The meanings typing gives the spare keycodes, and when they may change. A
// client reads a keycode's meaning when it handles the key event, with the
// keyboard map it last fetched: so the meanings change in one keyboard-map
// change per batch of characters, only once the target has handled every
// key typed with the old ones, and the first key of a batch waits until the
// target has read the new map (see X11TargetProof). Without that proof,
// nothing more is typed that needs a key of a new meaning.
class X11SpareKeyMap final
{
public:
    using Slot = X11SpareKeys::Slot;
    using Lock = std::unique_lock<std::mutex>;
    // The keysyms to map at once, at most capacity of them.
    using Wanted = std::function<std::vector<unsigned long>(size_t capacity)>;

    // layout is read again whenever the map changes; events read off the
    // display while the target is waited for go to watch.
    X11SpareKeyMap(X11InputWatch& watch, X11KeyboardLayout& layout);

    // Another program replaced the map: the spare keys are found again and
    // the layout read.
    void reload(_XDisplay* display);
    const std::vector<int>& keycodes() const { return m_spare.keycodes(); }
    int capacity() const { return m_spare.capacity(); }

    // A new typing starts, into no window yet.
    void start();
    // The focused window the last keys went to.
    void typedInto(unsigned long window) { m_typedInto = window; }
    // A key of a spare keycode was typed.
    void spareKeySent() { m_spareKeysSent = true; }
    bool spareKeysSent() const { return m_spareKeysSent; }
    // Where keysym is typed from, giving the spare keycodes the keysyms
    // wanted names first when it has none; false when typing may not go on.
    // lock guards display: it is let go while the target is waited for.
    bool place(_XDisplay* display, Lock& lock, unsigned long keysym, const Wanted& wanted, Slot& slot);
    // Typing is over: the spare keys are cleared once the target read them,
    // unless this typing waited in vain.
    bool finish(_XDisplay* display, Lock& lock);
    // Clears the spare keys once the target read them.
    bool restore(_XDisplay* display, Lock& lock);

private:
    bool remap(_XDisplay* display, Lock& lock, const Wanted& wanted);
    // The spare keys mean what was written: their own notice is no change
    // of the user's.
    void written(_XDisplay* display);
    // Waits until the typing's client has handled every event sent so far.
    bool awaitTarget(_XDisplay* display, Lock& lock, bool newMap);

    X11InputWatch& m_watch;
    X11KeyboardLayout& m_layout;
    X11SpareKeys m_spare;
    bool m_spareKeysSent = false; // a spare key was typed since the last map change
    bool m_mapUnread = false;     // the target gave no proof it read the last map change
    bool m_gaveUp = false;        // this typing waited in vain: nothing more needs a proof
    unsigned long m_pingToken = 0;
    unsigned long m_typedInto = 0;
};
