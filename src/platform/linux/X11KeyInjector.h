#pragma once

#include "platform/KeyInjector.h"
#include "platform/linux/X11InputWatch.h"
#include "platform/linux/X11KeyboardLayout.h"
#include "platform/linux/X11LockKeys.h"
#include "platform/linux/X11ModifierKeys.h"
#include "platform/linux/X11SpareKeyMap.h"
#include "platform/linux/X11TopLevelWindow.h"
#include "platform/linux/X11TypingText.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

struct _XDisplay;

// XTest key strokes on a connection of its own. Each key is chosen for the
// keyboard as it is at that key, read just before it is sent: its layout
// group (switched by the user or locked by another program) and the
// modifiers latched or locked there, read in the server grab that sends it
// (a few round trips on this connection, while no connection of the
// process's is opened or closed: see X11Display::ServerGrab). A character that no key of the
// layout types there, with Shift or without, is typed through a spare
// keycode (one without symbols), two characters per keycode (plain and with
// Shift), which types the same in every group; not where an input method
// reads the keys with a map of its own (see X11InputMethod): there the rest
// of the text goes by paste. Keys the injector sends for itself (a paste
// chord, an answer) are chosen by keysym in the group in force, or with the
// first group that has it locked around the key. Caps Lock and Shift Lock are let go for the
// typing and locked again after it (unless the user tapped them meanwhile),
// so that they change no character. Modifiers of the injector's own keys
// (Shift for a capital, Ctrl+Shift for a terminal's paste) are locked around
// the key, never pressed as keys, so that no group switch bound to a
// modifier key (Ctrl+Shift, Alt+Shift) ever fires.
//
// Typing goes on only while the keys go where the user would type them: the
// typing's window has the focus, no other client holds the keyboard (an
// open menu takes the keys), the keyboard map was not replaced (the target
// would read keys with whichever map it has then) and no mouse button, nor
// any key but a modifier, nor Alt or Super alone, went down since typing
// began (a click into another field, a context menu opened by its key, a
// menu bar that takes Alt's release), unless those keys switched the
// layout group, which is followed.
//
// The spare keycodes change meaning only where the target reads the new
// one (see X11SpareKeyMap); without that proof within a few seconds, the
// map stays as it is.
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
    Press pressKey(Key key, KeySource::Modifiers modifiers) override;
    void prepareTyping(const QString& text, quint64 window) override;
    qsizetype typeText(const QString& text) override;
    bool typeKey(Key key, KeySource::Modifiers modifiers) override;
    bool finishTyping() override;
    bool userHoldsKeys() override;
    quint64 focusWindow() override;
    TypedLosses typedLosses() override;
    void setOwnWindows(const std::vector<quint64>& windows) override { m_watch.setOwnWindows(windows); }
    void setEscapeOwn(bool own) override { m_watch.setEscapeOwn(own); }

    // How many characters can be mapped at once (two per spare keycode).
    int spareSlots() const;

private:
    using Slot = X11SpareKeyMap::Slot;
    using Lock = std::unique_lock<std::mutex>;
    enum class Stroke { sent, userKeys, keyboardTaken, stopped, keyMoved };

    // The lock over the connection for a question of another thread's
    // (the interface's), which typing lets in between two keys.
    Lock ask();
    void letAskersIn(Lock& lock);
    bool ensureDisplay();
    // Sends one key event, and tells the talk key's watcher it is ours.
    void fakeKey(int keycode, bool press, unsigned long delayMs = 0);
    // Presses keycode with the modifiers mods locked around it, unless the
    // user holds a modifier key or, when window is not 0, typing may not go
    // on into window (the reason in stopped()), or, when window is 0,
    // another client holds the keyboard (keyboardTaken). When keysym is not 0, the key
    // must type it in the keyboard's state now; else nothing is sent
    // (keyMoved) and m_state is that state. A letter is sent as the
    // lower-case one, whatever the locks.
    // With ownKeysym (a key the injector sends for itself: a paste chord's,
    // an answer), keycode is chosen for it by look() (see X11OwnKeys).
    Stroke stroke(unsigned int mods, int keycode, quint64 window, unsigned long keysym, bool letter = false,
                  unsigned long ownKeysym = 0);
    // The looks of stroke(), inside its grab; mods becomes the
    // modifiers to lock for the key, locked those locked already; group the
    // group to lock around it (-1 for the one in force).
    Stroke look(unsigned int& mods, int& keycode, quint64 window, unsigned long keysym, unsigned long ownKeysym,
                unsigned int& locked, int& group);
    // The same into the typing's window, waiting (without the lock) while
    // the user holds keys.
    Stroke strokeIntoWindow(Lock& lock, unsigned int mods, int keycode, unsigned long keysym,
                            unsigned long ownKeysym = 0);
    bool holdsKeys();
    // Why typing into window stops when it lost the focus.
    Stop lostWindow(quint64 window);
    // The map changed under typing: its keys and the spare keys are read
    // again.
    void reloadMap();
    bool typedFromLayout(unsigned long keysym);
    // Where keysym is typed from now, giving the spare keycodes new
    // meanings when it needs one; false when typing may not go on.
    bool place(Lock& lock, unsigned long keysym, const std::vector<unsigned long>& piece, size_t at, Slot& slot,
               bool& spare);

    std::mutex m_mutex;
    std::atomic<int> m_askers{0}; // threads waiting for m_mutex in ask()
    std::atomic<bool> m_ready{false}; // the display is open
    _XDisplay* m_display = nullptr;
    QString m_error;
    X11KeyboardLayout m_layout;
    X11InputWatch m_watch;
    X11SpareKeyMap m_spareMap{m_watch, m_layout};
    X11ModifierKeys m_modifiers;
    X11LockKeys m_locks;
    X11TopLevelWindow m_topLevel;
    X11KeyboardLayout::State m_state; // the keyboard's state at the last look
    X11TypingText m_text;             // the text under way
    int m_lookGroup = 0;          // the layout group at the last look
    bool m_throughInputMethod = false; // the typing's window reads keys through an input method
    int m_lastKey = 0;             // the key pressed last, with no modifier around it
    std::set<int> m_pressed;       // keys this injector holds down now
};
