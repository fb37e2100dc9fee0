#pragma once

#include "platform/KeySource.h"

#include <QString>

#include <functional>
#include <vector>

// Synthetic input for the focused window of the desktop: key strokes with
// modifiers and Unicode text. Safe to call from any thread; typing runs on
// a worker thread, and no call the interface thread makes waits for it.
class KeyInjector
{
public:
    enum class Key { V, Return, Insert, Y, N };
    // What became of a key stroke.
    enum class Press {
        sent,
        userKeys,      // nothing sent: the user holds a modifier key
        keyboardTaken, // nothing sent: another client holds the keyboard (an open menu)
    };

    virtual ~KeyInjector() = default;

    // False, with a lower-case sentence for the log, when nothing can be sent.
    virtual bool isAvailable(QString* error) = 0;
    // Presses and releases key with the modifiers held around it
    // (Shift, Control and Option only). Sends nothing while the user holds
    // a modifier key (see userHoldsKeys()) or another client holds the
    // keyboard. Y and N are the lower-case letters whatever the locks.
    virtual Press pressKey(Key key, KeySource::Modifiers modifiers) = 0;
    // Whether the user holds a modifier key now (the keyboard's state less
    // the keys this injector holds itself): a key sent meanwhile would reach
    // the application with the user's modifiers, so none is sent.
    virtual bool userHoldsKeys() { return false; }
    // Blocks while the user holds a modifier key; the observer hears true
    // when the wait begins and false when it ends. typeText() waits so
    // before each key. Typing thread only.
    void awaitUserKeys();
    // Set before typing starts; called on the typing thread.
    void setUserKeysObserver(std::function<void(bool waiting)> observer) { m_userKeysObserver = std::move(observer); }
    // The application window that has the keyboard focus (the top-level
    // window around the focused one); 0 when none has.
    virtual quint64 focusWindow() { return 1; }
    // The whole text about to be typed in pieces by typeText(), so that the
    // characters the keyboard lacks can be given keys ahead, in few changes;
    // and the window (as focusWindow() gave it) the text is for: typing goes
    // into no other.
    virtual void prepareTyping(const QString& text, quint64 window);
    // Why typing may not go on into its window.
    enum class Stop {
        none,
        focusLeft,     // another window has the focus
        windowClosed,  // the typing's window is gone
        keyboardTaken, // another client holds the keyboard (an open menu)
        clicked,       // the user pressed a mouse button since typing began
        keyPressed,    // the user pressed a key other than a modifier, or tapped Alt or Super, since typing began
        layoutChanged, // the keyboard map was replaced, or no key types the next character
    };
    // Sends the characters of text as key strokes, whatever the layout, its
    // group and the lock keys (as they are at each key), and returns how
    // much of text (in UTF-16 units) went out (waiting, before each key,
    // while the user holds a modifier key): less than all when typing may
    // not go on into its window (see stopped()), when a character has no
    // key, or when the focused application stopped reading keys and nothing
    // more may be typed without giving it a key a new meaning first.
    virtual qsizetype typeText(const QString& text) = 0;
    // Presses key with modifiers into the typing's window, waiting while the
    // user holds a modifier key; false, with nothing sent, when typing may
    // not go on into it.
    virtual bool typeKey(Key key, KeySource::Modifiers modifiers);
    // Why the last typeText() or typeKey() stopped short (none when it did
    // not, or for a character with no key or a target that did not keep up).
    virtual Stop stopped() const { return m_stopped; }
    // What the application with the keyboard focus loses of a text typed
    // into it, though it takes the same text pasted.
    struct TypedLosses
    {
        bool beyondFirstPlane = false; // every character beyond the Basic Multilingual Plane (emoji)
        bool joinedSequences = false;  // the order within sequences joined by U+200D (emoji)
        bool modifiedReturn = false;   // a line break typed as Shift+Return or Alt+Return

        bool operator==(const TypedLosses&) const = default;
    };
    virtual TypedLosses typedLosses() { return {}; }
    // Typing is over: once the target has read the keys, the keyboard is
    // put back as it was. False when the application did not show that it
    // read them all (the keyboard then stays as it is).
    virtual bool finishTyping() { return true; }

    // The application's own controls never stop typing: they act on a
    // recording, not on the text being typed. Any thread.
    // Clicks on these windows are its own (the pill, which takes no focus
    // and moves no text cursor).
    virtual void setOwnWindows(const std::vector<quint64>& windows) { Q_UNUSED(windows) }
    // While on, Escape cancels a recording. Turned off, it still covers the
    // presses made before, however late typing reads them.
    virtual void setEscapeOwn(bool own) { Q_UNUSED(own) }

    // The desktop's injector (XTest on X11).
    static KeyInjector& system();
    // The modifiers of the talk key: the user's tap of one of them starts or
    // stops a dictation, and stops no typing. Any thread.
    static void setTalkKeys(KeySource::Modifiers chord);
    static KeySource::Modifiers talkKeys();

protected:
    quint64 typingWindow() const { return m_typingWindow; }
    void setStopped(Stop stop) { m_stopped = stop; }

private:
    std::function<void(bool)> m_userKeysObserver;
    quint64 m_typingWindow = 0;
    Stop m_stopped = Stop::none;
};
