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
// group and with no modifier locked, is typed through a spare keycode (one
// without symbols), two characters per keycode (plain and with Shift).
//
// A client reads a keycode's meaning when it handles the key event, with the
// keyboard map it last fetched. So the spare keycodes change meaning only in
// one keyboard-map change per batch of characters, and only once the target
// has handled every key typed with the old meanings; and the first key of a
// batch waits until the target has read the new map. "Handled" is known from
// the target's answer to a _NET_WM_PING sent behind the keys (clients answer
// in the order of their events), with a short wait on top for clients that
// apply a new map a moment later; for a client that answers no ping, from
// its process going to sleep with nothing left to run. Without that proof
// within a few seconds, nothing more is typed that needs a key of a new
// meaning, and the map stays as it is.
class X11KeyInjector final : public KeyInjector
{
public:
    X11KeyInjector();
    ~X11KeyInjector() override;

    bool isAvailable(QString* error) override;
    bool pressKey(Key key, KeySource::Modifiers modifiers) override;
    void prepareTyping(const QString& text) override;
    qsizetype typeText(const QString& text) override;
    bool finishTyping() override;
    bool userHoldsKeys() override;
    quint64 focusWindow() override;

    // How many characters can be mapped at once (two per spare keycode).
    int spareSlots() const;

private:
    using Slot = X11SpareKeys::Slot;

    bool ensureDisplay();
    // Sends one key event, and tells the talk key's watcher it is ours.
    void fakeKey(int keycode, bool press);
    // Presses keycode with held around it, unless the user holds a modifier
    // key (false then: nothing was sent).
    bool stroke(const std::vector<int>& held, int keycode);
    bool holdsKeys();
    // Whether any window has the keyboard focus (the server drops keys
    // while none has).
    bool hasFocusWindow();
    bool typedFromLayout(unsigned long keysym);
    void typeFromSlot(const Slot& slot);
    // Gives the spare keycodes the keysyms from m_upcoming[from] on, the
    // ones in must first, in one keyboard-map change.
    bool remap(const std::vector<unsigned long>& must, size_t from);
    // Waits until the focused window's client has handled every event sent
    // so far (see X11TargetProof).
    bool awaitTarget(bool newMap);
    bool restoreMap();

    std::recursive_mutex m_mutex;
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
    unsigned long m_pingToken = 0;
    std::set<int> m_pressed;      // keys this injector holds down now
    std::set<int> m_modifierKeys; // the keys of the server's modifier map
};
