#include "platform/linux/X11KeyInjector.h"

#include "platform/Clock.h"
#include "platform/linux/ProcessTypedLosses.h"
#include "platform/linux/X11ApplicationWindow.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11InjectedKeys.h"
#include "platform/linux/X11InputMethod.h"
#include "platform/linux/X11OwnKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <thread>
#include <utility>

namespace {

// Between two strokes of the same key: released and pressed again in the
// same millisecond, it looks like the key's own repeat, which some
// applications (LibreOffice) drop.
constexpr unsigned long equalKeyGapMs = 2;

// How many times a character's key is chosen again for a keyboard that
// changed under it before typing gives up on it.
constexpr int keyChoices = 3;

} // namespace

X11KeyInjector::X11KeyInjector() = default;

X11KeyInjector::~X11KeyInjector()
{
    Lock lock(m_mutex);
    // Keys a target never showed it read keep their meaning; quitting does
    // not wait for it.
    if (!m_spareMap.spareKeysSent())
        m_spareMap.restore(m_display, lock);
    X11Display::close(m_display);
}

bool X11KeyInjector::ensureDisplay()
{
    if (m_display)
        return true;
    Display* display = X11Display::open(&m_error);
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        m_error = QStringLiteral("the X server has no XTEST extension");
        X11Display::close(display);
        return false;
    }
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    int opcode = 0;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
        m_error = QStringLiteral("the X server has no XKB extension");
        X11Display::close(display);
        return false;
    }
    m_display = display;
    m_watch.start(display);
    reloadMap();
    XSync(display, False);
    m_error.clear();
    m_ready = true;
    return true;
}

void X11KeyInjector::fakeKey(int keycode, bool press, unsigned long delayMs)
{
    // Told before it is sent: the talk key's watcher may read it at once.
    X11InjectedKeys::instance().sent(keycode, press, Clock::system().monotonicMs());
    if (press) {
        m_pressed.insert(keycode);
        m_watch.ownKeyPressed();
    } else {
        m_pressed.erase(keycode);
    }
    XTestFakeKeyEvent(m_display, unsigned(keycode), press ? True : False, delayMs);
}

X11KeyInjector::Lock X11KeyInjector::ask()
{
    ++m_askers;
    Lock lock(m_mutex);
    --m_askers;
    return lock;
}

void X11KeyInjector::letAskersIn(Lock& lock)
{
    if (m_askers.load() == 0)
        return;
    XFlush(m_display);
    lock.unlock();
    while (m_askers.load() > 0)
        std::this_thread::yield();
    lock.lock();
}

bool X11KeyInjector::userHoldsKeys()
{
    Lock lock = ask();
    return ensureDisplay() && holdsKeys();
}

bool X11KeyInjector::holdsKeys()
{
    char keys[32] = {};
    // Answered after every key this connection sent before.
    XQueryKeymap(m_display, keys);
    for (int code = 0; code < 256; ++code) {
        const bool down = keys[code / 8] & (1 << (code % 8));
        if (down && !m_pressed.count(code) && m_modifiers.isModifierKey(code))
            return true;
    }
    return false;
}

quint64 X11KeyInjector::focusWindow()
{
    Lock lock = ask();
    if (!ensureDisplay())
        return 0;
    return m_topLevel.focused(m_display);
}

KeyInjector::TypedLosses X11KeyInjector::typedLosses()
{
    pid_t pid = 0;
    {
        Lock lock = ask();
        if (!ensureDisplay())
            return {};
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        if (focus <= PointerRoot)
            return {};
        pid = X11ClientProcess::of(m_display, focus);
    }
    return ProcessTypedLosses::of(pid);
}

bool X11KeyInjector::isAvailable(QString* error)
{
    if (m_ready)
        return true;
    Lock lock = ask();
    const bool ok = ensureDisplay();
    if (!ok && error)
        *error = m_error;
    return ok;
}

int X11KeyInjector::spareSlots() const
{
    return m_spareMap.capacity();
}

void X11KeyInjector::reloadMap()
{
    m_spareMap.reload(m_display);
    m_modifiers.load(m_display);
}

KeyInjector::Press X11KeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    Lock lock = ask();
    if (!ensureDisplay())
        return Press::sent;
    const bool letter = key == Key::Y || key == Key::N;
    switch (stroke(m_modifiers.maskOf(modifiers), 0, 0, 0, letter, X11OwnKeys::keysymOf(key))) {
    case Stroke::userKeys:
        return Press::userKeys;
    case Stroke::keyboardTaken:
        return Press::keyboardTaken;
    default:
        return Press::sent;
    }
}

bool X11KeyInjector::typeKey(Key key, KeySource::Modifiers modifiers)
{
    Lock lock(m_mutex);
    setStopped(Stop::none);
    if (!ensureDisplay())
        return true;
    const Stroke end = strokeIntoWindow(lock, m_modifiers.maskOf(modifiers), 0, 0, X11OwnKeys::keysymOf(key));
    XFlush(m_display);
    // A key no group has is left out, as before.
    return end == Stroke::sent || end == Stroke::keyMoved;
}

X11KeyInjector::Stroke X11KeyInjector::stroke(unsigned int mods, int keycode, quint64 window, unsigned long keysym,
                                               bool letter, unsigned long ownKeysym)
{
    // The looks at the user's keys, at the focus, at the keyboard and its
    // state, and the key events are one step for the server: no other
    // client's key (a remote desktop's), focus change, grab or group lock
    // comes between them. The grab holds only a few round trips on this
    // connection, never a wait for anything else (see ServerGrab).
    X11Display::ServerGrab grab(m_display);
    unsigned int locked = 0;
    int group = -1;
    const Stroke end = look(mods, keycode, window, keysym, ownKeysym, locked, group);
    if (end != Stroke::sent)
        return end;
    // A letter that answers a question is the lower-case one it takes,
    // whatever Caps Lock or Shift Lock say: they are let go around it.
    const unsigned int lifted = letter ? locked & (LockMask | ShiftMask) : 0;
    // The server itself waits before the press, so the gap holds however
    // late the requests reach it.
    const unsigned long gap = keycode == m_lastKey ? equalKeyGapMs : 0;
    if (group >= 0)
        XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(group));
    if (lifted != 0)
        XkbLockModifiers(m_display, XkbUseCoreKbd, lifted, 0);
    if (mods != 0)
        XkbLockModifiers(m_display, XkbUseCoreKbd, mods, mods);
    fakeKey(keycode, true, gap);
    fakeKey(keycode, false);
    if (mods != 0)
        XkbLockModifiers(m_display, XkbUseCoreKbd, mods, 0);
    if (lifted != 0)
        XkbLockModifiers(m_display, XkbUseCoreKbd, lifted, lifted);
    if (group >= 0)
        XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(m_locks.lockedGroup()));
    m_lastKey = keycode;
    return end;
}

X11KeyInjector::Stroke X11KeyInjector::look(unsigned int& mods, int& keycode, quint64 window, unsigned long keysym,
                                             unsigned long ownKeysym, unsigned int& locked, int& group)
{
    if (holdsKeys())
        return Stroke::userKeys;
    // After that round trip, every event made before the grab is read.
    m_watch.read();
    if (window != 0 && m_watch.clicked()) {
        setStopped(Stop::clicked);
        return Stroke::stopped;
    }
    if (m_watch.takeMapChanged()) {
        reloadMap();
        // The target reads the new map when it gets to it, maybe after keys
        // chosen for it: the text stops here rather than change on the way.
        if (window != 0) {
            setStopped(Stop::layoutChanged);
            return Stroke::stopped;
        }
    }
    // Only typing lets go of the locks: a chord keeps the user's.
    X11KeyboardLayout::State now;
    const bool known = m_locks.read(m_display, window != 0, now, locked);
    const int lastGroup = std::exchange(m_lookGroup, known ? now.group : m_lookGroup);
    // A key of the user's may open a menu (the menu key, Shift+F10) whose
    // grab comes only after the target has asked other programs (whether
    // there is something to paste), and an Alt or Super tap may take the
    // focus to a menu bar: the keys that follow would reach the menu. Keys
    // that switched the layout group are followed; the talk key and the
    // other modifiers only hold typing.
    if (window != 0) {
        const auto keys = m_watch.userKeys([this](int code) { return m_modifiers.isModifierKey(code); },
                                           [this](int code) { return m_modifiers.isMenuModifier(code, m_layout); });
        if ((keys.key || keys.menuModifier) && known && now.group != lastGroup) {
            m_watch.forgetUserKeys();
        } else if (keys.key || keys.menuModifier) {
            setStopped(Stop::keyPressed);
            return Stroke::stopped;
        }
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (window != 0 && m_topLevel.of(m_display, focus) != window) {
        setStopped(lostWindow(window));
        return Stroke::stopped;
    }
    if (m_watch.keyboardTaken(focus)) {
        if (window == 0)
            return Stroke::keyboardTaken;
        setStopped(Stop::keyboardTaken);
        return Stroke::stopped;
    }
    if (!known)
        return Stroke::sent;
    if (ownKeysym != 0) {
        // A key the injector sends for itself means the keysym in the group
        // in force, or else in the first group that has it (a Latin letter
        // in a Cyrillic layout), locked around the key. The map is read
        // afresh for it: its notice may not have come yet.
        m_layout.load(m_display, m_spareMap.keycodes());
        keycode = X11OwnKeys::keycodeFor(m_display, m_layout, ownKeysym, now.group, m_locks.lockedGroup(), group);
        if (keycode == 0)
            return Stroke::keyMoved;
    }
    if (keysym != 0 && m_layout.keysymOf(keycode, (mods & ShiftMask) != 0, now) != keysym) {
        m_state = now;
        return Stroke::keyMoved;
    }
    // What is locked already stays as it is, before and after.
    mods &= ~locked;
    return Stroke::sent;
}

X11KeyInjector::Stroke X11KeyInjector::strokeIntoWindow(Lock& lock, unsigned int mods, int keycode,
                                                         unsigned long keysym, unsigned long ownKeysym)
{
    for (;;) {
        const Stroke end = stroke(mods, keycode, typingWindow(), keysym, false, ownKeysym);
        switch (end) {
        case Stroke::sent:
            m_spareMap.typedInto(m_topLevel.knownWindow());
            return end;
        case Stroke::stopped:
        case Stroke::keyMoved:
        case Stroke::keyboardTaken:
            return end;
        case Stroke::userKeys:
            // The rest waits while the user holds keys, wherever the focus
            // is; once they are up, it goes on only into its own window.
            lock.unlock();
            awaitUserKeys();
            lock.lock();
            break;
        }
    }
}

KeyInjector::Stop X11KeyInjector::lostWindow(quint64 window)
{
    // Its frame can outlive the application's window for a moment.
    return X11ApplicationWindow::holdsApplication(m_display, window) ? Stop::focusLeft : Stop::windowClosed;
}

void X11KeyInjector::prepareTyping(const QString& text, quint64 window)
{
    KeyInjector::prepareTyping(text, window);
    // The layout's keys are judged without the user's modifiers.
    awaitUserKeys();
    Lock lock(m_mutex);
    m_text.clear();
    m_spareMap.start();
    if (!ensureDisplay())
        return;
    // Clicks from now on are the ones that stop this text.
    m_watch.markStart();
    if (m_watch.takeMapChanged())
        reloadMap();
    unsigned int locked = 0;
    m_locks.read(m_display, true, m_state, locked);
    m_lookGroup = m_state.group;
    m_throughInputMethod = X11InputMethod::between(m_display, window);
    XFlush(m_display);
    m_text.set(text);
}

bool X11KeyInjector::typedFromLayout(unsigned long keysym)
{
    return m_layout.keyFor(keysym, m_state).has_value();
}

qsizetype X11KeyInjector::typeText(const QString& text)
{
    Lock lock(m_mutex);
    setStopped(Stop::none);
    if (text.isEmpty() || !ensureDisplay())
        return 0;

    std::vector<unsigned long> keysyms;
    std::vector<qsizetype> starts; // where each one's character begins in text
    X11TypingText::split(text, keysyms, starts);
    for (size_t i = 0; i < keysyms.size(); ++i) {
        // A question of another thread's waits for one key, not the text.
        letAskersIn(lock);
        const unsigned long keysym = keysyms[i];
        // A character with no key is not typed, nor what follows it.
        if (keysym == NoSymbol) {
            XFlush(m_display);
            return starts[i];
        }
        m_text.advance(keysym);
        bool sent = false;
        for (int choice = 0; !sent; ++choice) {
            if (choice == keyChoices) {
                setStopped(Stop::layoutChanged);
                XFlush(m_display);
                return starts[i];
            }
            Slot slot;
            bool spare = false;
            if (!place(lock, keysym, keysyms, i, slot, spare)) {
                XFlush(m_display);
                return starts[i];
            }
            switch (strokeIntoWindow(lock, slot.level == 1 ? ShiftMask : 0, slot.keycode, keysym)) {
            case Stroke::sent:
                sent = true;
                if (spare)
                    m_spareMap.spareKeySent();
                break;
            case Stroke::keyMoved:
                // The keyboard changed under it: its key is chosen again.
                break;
            case Stroke::stopped:
            case Stroke::userKeys:
            case Stroke::keyboardTaken:
                XFlush(m_display);
                return starts[i];
            }
        }
    }
    XFlush(m_display);
    return text.size();
}

bool X11KeyInjector::place(Lock& lock, unsigned long keysym, const std::vector<unsigned long>& piece, size_t at,
                           Slot& slot, bool& spare)
{
    if (const auto key = m_layout.keyFor(keysym, m_state)) {
        slot = {key->keycode, key->shift ? 1 : 0};
        spare = false;
        return true;
    }
    // An input method reads keys with the map it took at its start: a spare
    // key means nothing there. The rest goes by paste.
    if (m_throughInputMethod)
        return false;
    spare = true;
    return m_spareMap.place(m_display, lock, keysym, [&](size_t capacity) {
        // The rest of this piece must fit in the new map; then as many of
        // the characters after it as there is room for.
        std::vector<unsigned long> must;
        for (size_t j = at; j < piece.size(); ++j) {
            if (piece[j] != NoSymbol && !typedFromLayout(piece[j]))
                must.push_back(piece[j]);
        }
        return m_text.wanted(must, capacity, [this](unsigned long keysym) { return typedFromLayout(keysym); });
    }, slot);
}

bool X11KeyInjector::finishTyping()
{
    Lock lock(m_mutex);
    m_text.clear();
    if (m_display) {
        m_watch.markEnd();
        m_locks.relock(m_display);
    }
    return m_spareMap.finish(m_display, lock);
}
