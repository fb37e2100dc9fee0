#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct _XDisplay;
union _XEvent;

// What the desktop's keyboard and mouse did between two typed keys, seen on
// the typing's own connection: a mouse button or a key of the user's
// pressed, the keyboard map changed, another client holding the keyboard (an
// open menu, a drag, a screen locker). Asked inside the server grab that
// sends each key: after a round trip there, every event the server made
// before the grab has been read off the connection.
class X11InputWatch final
{
public:
    X11InputWatch() = default;
    X11InputWatch(const X11InputWatch&) = delete;
    X11InputWatch& operator=(const X11InputWatch&) = delete;

    // Selects the keyboard map's events on display; false when the server
    // cannot tell of mouse buttons (no XInput2).
    bool start(_XDisplay* display);
    // Takes the events read off the connection so far.
    void read();
    // Takes one event another reader got off the connection.
    void handle(_XEvent& event);
    // A new text is typed from now: earlier clicks are not its.
    void markStart();
    // Typing is over: clicks are no longer watched.
    void markEnd();
    // A mouse button (not the wheel) went down since markStart().
    bool clicked() const { return m_clicked; }
    // The typing pressed a key of its own (never a modifier).
    void ownKeyPressed() { ++m_ownPresses; }
    // The keys of the user's that went down since markStart() or the last
    // forgetUserKeys(): one that is no modifier (as isModifier tells) and
    // that the typing did not send, and a modifier that on its own may take
    // the focus to a menu bar (as isMenuModifier tells: Alt, Super, Meta).
    struct UserKeys
    {
        bool key = false;
        bool menuModifier = false;
    };
    UserKeys userKeys(const std::function<bool(int)>& isModifier, const std::function<bool(int)>& isMenuModifier);
    // The keys so far were followed (they switched the layout group); asked
    // once the raw event of every key the typing sent has been read.
    void forgetUserKeys();
    // Whether the keyboard map changed since the last call.
    bool takeMapChanged();

    // Whether a client holds the keyboard (its keys go there, not to the
    // focused window, as while a menu is open); focus is the focused window.
    bool keyboardTaken(unsigned long focus);

    // The application's own controls (see KeyInjector): a click on one of
    // these windows, and Escape while it cancels a recording, are not the
    // user's input into the text. Any thread.
    void setOwnWindows(const std::vector<quint64>& windows);
    void setEscapeOwn(bool own);

private:
    void watchButtons(bool watch);
    void sampleServerTime();
    // Whether the pointer is over one of the own windows now: read right
    // after the click, it is where the click went.
    bool pointerOnOwnWindow();
    bool escapeOwn() const;

    _XDisplay* m_display = nullptr;
    int m_xinput = -1; // XInput's major opcode; -1 without it
    int m_xkbEvents = -1;
    unsigned long m_clock = 0; // a window of its own, for the server's time
    unsigned long m_serverTime = 0;
    qint64 m_serverTimeAtMs = 0;
    bool m_clicked = false;
    std::vector<int> m_rawKeys; // keys pressed, as read and not yet counted
    // Presses of keys that are no modifiers, and the typing's own, since
    // markStart(): the raw event of every key sent is read by the time it
    // is asked.
    qint64 m_rawPresses = 0;
    qint64 m_ownPresses = 0;
    bool m_menuModifier = false;
    bool m_mapChanged = false;

    std::mutex m_ownMutex;
    std::vector<quint64> m_ownWindows;
    std::atomic<bool> m_escapeOwn{false};
    // Escape stops being the application's own only once every press made
    // before that has been read (see read()).
    std::atomic<quint64> m_escapeEnds{0}; // times it stopped
    quint64 m_endsJudged = 0;             // of those, the ones read past
};
