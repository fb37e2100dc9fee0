#pragma once

#include "platform/KeyInjector.h"
#include "platform/linux/X11SpareKeys.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

struct _XDisplay;

// XTest key strokes on a connection of its own. A character that the current
// keyboard map cannot produce at its first two shift levels, in the first
// group and with no modifier held, is typed through a spare keycode (one
// without symbols), two characters per keycode (plain and with Shift).
// Caps Lock (or Shift Lock) is let go for the typing and locked again after
// it, so that it changes no character.
//
// A client reads a keycode's meaning when it handles the key event, with the
// keyboard map it last fetched. So the spare keycodes change meaning only in
// one keyboard-map change per batch of characters, and only once the target
// has handled every key typed with the old meanings; and the first key of a
// batch waits until the target has read the new map (see X11TargetProof).
// Without that proof within a few seconds, nothing more is typed that needs
// a key of a new meaning, and the map stays as it is.
//
// The lock over the connection is held only while requests go out, never
// while typing waits (for the user's keys, for the target): the interface
// thread's questions are answered at once.
class X11KeyInjector final : public KeyInjector
{
public:
    X11KeyInjector();
    ~X11KeyInjector() override;

    bool isAvailable(QString* error) override;
    bool pressKey(Key key, KeySource::Modifiers modifiers) override;
    void prepareTyping(const QString& text, quint64 window) override;
    qsizetype typeText(const QString& text) override;
    bool typeKey(Key key, KeySource::Modifiers modifiers) override;
    bool finishTyping() override;
    bool userHoldsKeys() override;
    quint64 focusWindow() override;
    TypedLosses typedLosses() override;

    // How many characters can be mapped at once (two per spare keycode).
    int spareSlots() const;

private:
    using Slot = X11SpareKeys::Slot;
    using Lock = std::unique_lock<std::mutex>;
    enum class Stroke { sent, userKeys, focusLeft };

    bool ensureDisplay();
    // Sends one key event, and tells the talk key's watcher it is ours.
    void fakeKey(int keycode, bool press, unsigned long delayMs = 0);
    // Presses keycode with held around it, unless the user holds a modifier
    // key or, when window is not 0, window does not have the focus.
    Stroke stroke(const std::vector<int>& held, int keycode, quint64 window);
    // The same into the typing's window, waiting (without the lock) while
    // the user holds keys; false when the window lost the focus.
    bool strokeIntoWindow(Lock& lock, const std::vector<int>& held, int keycode);
    bool holdsKeys();
    // The top-level window around window (the child of the root); 0 when it
    // holds no application (see X11ApplicationWindow).
    quint64 topLevel(unsigned long window);
    quint64 focusedTopLevel();
    // Lets go of Caps Lock and Shift Lock, to be locked again by
    // relock().
    void unlockCaps();
    void relock();
    bool typedFromLayout(unsigned long keysym);
    bool typeFromSlot(Lock& lock, const Slot& slot);
    // Gives the spare keycodes the keysyms from m_upcoming[from] on, the
    // ones in must first, in one keyboard-map change.
    bool remap(Lock& lock, const std::vector<unsigned long>& must, size_t from);
    // Waits until the typing's client has handled every event sent so far
    // (see X11TargetProof).
    bool awaitTarget(Lock& lock, bool newMap);
    bool restoreMap(Lock& lock);

    std::mutex m_mutex;
    std::atomic<bool> m_ready{false}; // the display is open
    _XDisplay* m_display = nullptr;
    QString m_error;
    X11SpareKeys m_spare;
    std::vector<unsigned long> m_upcoming; // keysyms needing a slot, in typing order
    size_t m_position = 0;                 // next entry of m_upcoming
    bool m_plainState = true;
    bool m_spareKeysSent = false; // a spare key was typed since the last map change
    bool m_mapUnread = false;     // the target gave no proof it read the last map change
    bool m_gaveUp = false;        // this typing waited in vain: nothing more needs a proof
    bool m_capsUnlocked = false;  // typing let go of the lock, to lock it again after
    unsigned long m_pingToken = 0;
    unsigned long m_typedInto = 0; // the focused window the last keys went to
    int m_lastKey = 0;              // the key pressed last, with no modifier around it
    unsigned long m_knownFocus = 0; // a focused window and its top-level window
    quint64 m_knownTop = 0;
    std::set<int> m_pressed;      // keys this injector holds down now
    std::set<int> m_modifierKeys; // the keys of the server's modifier map
};
