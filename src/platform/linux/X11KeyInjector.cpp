#include "platform/linux/X11KeyInjector.h"

#include "platform/Clock.h"
#include "platform/linux/ProcessLibraries.h"
#include "platform/linux/X11ApplicationWindow.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11InjectedKeys.h"
#include "platform/linux/X11InputMethod.h"
#include "platform/linux/X11Keycodes.h"
#include "platform/linux/X11TargetProof.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <utility>

namespace {

// Between two strokes of the same key: released and pressed again in the
// same millisecond, it looks like the key's own repeat, which some
// applications (LibreOffice) drop.
constexpr unsigned long equalKeyGapMs = 2;

unsigned long keysymFor(char32_t codePoint)
{
    if ((codePoint >= 0x20 && codePoint < 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff))
        return codePoint;
    // A tab is the Tab key (where it is text, as in an editor).
    if (codePoint == '\t')
        return XK_Tab;
    if (codePoint < 0xa0)
        return NoSymbol;
    return 0x01000000 | codePoint;
}

} // namespace

X11KeyInjector::X11KeyInjector() = default;

X11KeyInjector::~X11KeyInjector()
{
    Lock lock(m_mutex);
    // Keys a target never showed it read keep their meaning; quitting does
    // not wait for it.
    if (!m_spareKeysSent)
        restoreMap(lock);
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

bool X11KeyInjector::isModifierKey(int code) const
{
    return X11Keycodes::isModifier(code) || m_modifierKeys.count(code) > 0;
}

bool X11KeyInjector::holdsKeys()
{
    char keys[32] = {};
    // Answered after every key this connection sent before.
    XQueryKeymap(m_display, keys);
    for (int code = 0; code < 256; ++code) {
        const bool down = keys[code / 8] & (1 << (code % 8));
        if (down && !m_pressed.count(code) && isModifierKey(code))
            return true;
    }
    return false;
}

quint64 X11KeyInjector::topLevel(unsigned long window)
{
    if (window <= PointerRoot)
        return 0;
    // Asked before every key: the answer for the same focused window is kept.
    if (window == m_knownFocus)
        return m_knownTop;
    const Window root = DefaultRootWindow(m_display);
    Window top = window;
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, top, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    if (!X11ApplicationWindow::holdsApplication(m_display, top))
        top = 0;
    m_knownFocus = window;
    m_knownTop = top;
    return top;
}

quint64 X11KeyInjector::focusedTopLevel()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return topLevel(focus);
}

quint64 X11KeyInjector::focusWindow()
{
    Lock lock = ask();
    if (!ensureDisplay())
        return 0;
    return focusedTopLevel();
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
    TypedLosses losses;
    // Qt 5 takes a key's text only within the first plane.
    // Java's AWT cuts a key's character to 16 bits (U+1F44D arrives as
    // U+F44D) and its text areas take no Shift+Return as a line break.
    const bool java = ProcessLibraries::loadedAny(pid, {QStringLiteral("libawt_xawt.so")});
    losses.beyondFirstPlane = java || ProcessLibraries::loadedAny(pid, {QStringLiteral("libQt5Core.so")});
    losses.modifiedReturn = java;
    // LibreOffice reorders a joined emoji typed code point by code point.
    losses.joinedSequences = ProcessLibraries::loadedAny(pid, {QStringLiteral("libmergedlo.so"),
                                                              QStringLiteral("libvcllo.so")});
    return losses;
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
    return m_spare.capacity();
}

namespace {

unsigned long keysymOf(KeyInjector::Key key)
{
    switch (key) {
    case KeyInjector::Key::V:
        return XK_v;
    case KeyInjector::Key::Insert:
        return XK_Insert;
    case KeyInjector::Key::Y:
        return XK_y;
    case KeyInjector::Key::N:
        return XK_n;
    case KeyInjector::Key::Return:
        break;
    }
    return XK_Return;
}

// How many times a character's key is chosen again for a keyboard that
// changed under it before typing gives up on it.
constexpr int keyChoices = 3;

} // namespace

unsigned int X11KeyInjector::maskOf(KeySource::Modifiers modifiers) const
{
    unsigned int mask = 0;
    if (modifiers & KeySource::Control)
        mask |= ControlMask;
    if (modifiers & KeySource::Shift)
        mask |= ShiftMask;
    if (modifiers & KeySource::Option)
        mask |= m_altMask;
    return mask;
}

void X11KeyInjector::reloadMap()
{
    // Another program's map leaves the spare keys as it made them.
    m_spare.find(m_display);
    m_spare.forget();
    m_layout.load(m_display, m_spare.keycodes());
    m_modifierKeys.clear();
    m_altMask = Mod1Mask;
    if (XModifierKeymap* modifiers = XGetModifierMapping(m_display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const int code = modifiers->modifiermap[i];
            if (code == 0)
                continue;
            m_modifierKeys.insert(code);
            if (code == X11Keycodes::AltLeft)
                m_altMask = 1u << (i / modifiers->max_keypermod);
        }
        XFreeModifiermap(modifiers);
    }
}

KeyInjector::Press X11KeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    Lock lock = ask();
    if (!ensureDisplay())
        return Press::sent;
    const bool letter = key == Key::Y || key == Key::N;
    switch (stroke(maskOf(modifiers), 0, 0, 0, letter, keysymOf(key))) {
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
    const Stroke end = strokeIntoWindow(lock, maskOf(modifiers), 0, 0, keysymOf(key));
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
        XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(m_lockedGroup));
    m_lastKey = keycode;
    return end;
}

bool X11KeyInjector::isMenuModifier(int code) const
{
    // The talk key's own taps start and stop dictations.
    if ((X11Keycodes::modifierOf(code) & KeyInjector::talkKeys()) != 0)
        return false;
    const unsigned long keysym = m_layout.keysymOf(code, false, {});
    switch (keysym) {
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R:
    case XK_Super_L: case XK_Super_R: case XK_Hyper_L: case XK_Hyper_R:
        return true;
    default:
        return false;
    }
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
    const bool known = keyboardState(window != 0, now, locked);
    const int lastGroup = std::exchange(m_lookGroup, known ? now.group : m_lookGroup);
    // A key of the user's may open a menu (the menu key, Shift+F10) whose
    // grab comes only after the target has asked other programs (whether
    // there is something to paste), and an Alt or Super tap may take the
    // focus to a menu bar: the keys that follow would reach the menu. Keys
    // that switched the layout group are followed; the talk key and the
    // other modifiers only hold typing.
    if (window != 0) {
        const auto keys = m_watch.userKeys([this](int code) { return isModifierKey(code); },
                                           [this](int code) { return isMenuModifier(code); });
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
    if (window != 0 && topLevel(focus) != window) {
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
        m_layout.load(m_display, m_spare.keycodes());
        auto key = m_layout.keyFor(ownKeysym, {0, now.group});
        for (int other = 0; (!key || key->shift) && other < m_layout.groupCount(); ++other) {
            key = m_layout.keyFor(ownKeysym, {0, other});
            if (key && !key->shift && other != now.group) {
                const int groups = m_layout.groupCount();
                group = ((m_lockedGroup + other - now.group) % groups + groups) % groups;
            }
        }
        if (!key || key->shift) {
            group = -1;
            keycode = XKeysymToKeycode(m_display, ownKeysym);
        } else {
            keycode = key->keycode;
        }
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
            m_typedInto = m_knownFocus;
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

bool X11KeyInjector::keyboardState(bool letGo, X11KeyboardLayout::State& state, unsigned int& locked)
{
    XkbStateRec now;
    if (XkbGetState(m_display, XkbUseCoreKbd, &now) != Success)
        return false;
    const unsigned int lockKeys = letGo ? now.locked_mods & (LockMask | ShiftMask) : 0;
    if (lockKeys != 0) {
        // A lock on again after typing let go of it was tapped by the user
        // meanwhile: they turned it off, and it stays off after typing.
        m_userLocks ^= lockKeys;
        XkbLockModifiers(m_display, XkbUseCoreKbd, lockKeys, 0);
    }
    locked = now.locked_mods & ~lockKeys;
    state = {unsigned(now.base_mods | now.latched_mods | locked), now.group};
    m_lockedGroup = now.locked_group;
    return true;
}

void X11KeyInjector::relock()
{
    const unsigned int locks = std::exchange(m_userLocks, 0);
    if (locks == 0)
        return;
    // Key events carry the state they were made in, so the locks may come
    // back at once, behind them.
    XkbLockModifiers(m_display, XkbUseCoreKbd, locks, locks);
    XFlush(m_display);
}

void X11KeyInjector::prepareTyping(const QString& text, quint64 window)
{
    KeyInjector::prepareTyping(text, window);
    // The layout's keys are judged without the user's modifiers.
    awaitUserKeys();
    Lock lock(m_mutex);
    m_text.clear();
    m_position = 0;
    m_gaveUp = false;
    m_typedInto = 0;
    if (!ensureDisplay())
        return;
    // Clicks from now on are the ones that stop this text.
    m_watch.markStart();
    if (m_watch.takeMapChanged())
        reloadMap();
    unsigned int locked = 0;
    keyboardState(true, m_state, locked);
    m_lookGroup = m_state.group;
    m_throughInputMethod = X11InputMethod::between(m_display, window);
    XFlush(m_display);
    for (char32_t codePoint : text.toUcs4()) {
        const unsigned long keysym = keysymFor(codePoint);
        if (keysym != NoSymbol)
            m_text.push_back(keysym);
    }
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
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype start = at;
        char32_t codePoint = text.at(at++).unicode();
        if (QChar::isHighSurrogate(codePoint) && at < text.size() && text.at(at).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), text.at(at++).unicode());
        keysyms.push_back(keysymFor(codePoint));
        starts.push_back(start);
    }
    for (size_t i = 0; i < keysyms.size(); ++i) {
        // A question of another thread's waits for one key, not the text.
        letAskersIn(lock);
        const unsigned long keysym = keysyms[i];
        // A character with no key is not typed, nor what follows it.
        if (keysym == NoSymbol) {
            XFlush(m_display);
            return starts[i];
        }
        // Where this character stands in the text (a line break typed as a
        // space is none of it).
        for (size_t j = m_position; j < std::min(m_text.size(), m_position + 2); ++j) {
            if (m_text[j] == keysym) {
                m_position = j + 1;
                break;
            }
        }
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
                m_spareKeysSent = m_spareKeysSent || spare;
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
    const Slot* mapped = m_spare.slotOf(keysym);
    // A map the target never showed it read gives its keys no meaning yet.
    if (mapped && m_mapUnread && (m_gaveUp || !awaitTarget(lock, true))) {
        m_gaveUp = true;
        return false;
    }
    if (mapped)
        m_mapUnread = false;
    if (!mapped && m_gaveUp)
        return false;
    if (!mapped) {
        // The rest of this piece must fit in the new map; then as many of
        // the characters after it as there is room for.
        std::vector<unsigned long> must;
        for (size_t j = at; j < piece.size(); ++j) {
            if (piece[j] != NoSymbol && !typedFromLayout(piece[j]))
                must.push_back(piece[j]);
        }
        if (!remap(lock, must))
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

bool X11KeyInjector::remap(Lock& lock, const std::vector<unsigned long>& must)
{
    const size_t capacity = size_t(m_spare.capacity());
    if (capacity == 0)
        return false;
    std::vector<unsigned long> wanted;
    std::set<unsigned long> seen;
    auto want = [&](unsigned long keysym) {
        if (wanted.size() < capacity && seen.insert(keysym).second)
            wanted.push_back(keysym);
    };
    for (unsigned long keysym : must)
        want(keysym);
    for (size_t i = m_position; i < m_text.size() && wanted.size() < capacity; ++i) {
        if (!typedFromLayout(m_text[i]))
            want(m_text[i]);
    }

    // Every key typed with the old meanings is read before they change.
    if (m_spareKeysSent && !awaitTarget(lock, false))
        return false;
    if (!m_spare.write(m_display, m_spare.plan(wanted)))
        return false;
    m_spareKeysSent = false;
    // The keys now mean what was written: their own notice is no change of
    // the user's.
    m_watch.read();
    m_watch.takeMapChanged();
    m_layout.load(m_display, m_spare.keycodes());
    // And the new map is read before the first key that needs it.
    m_mapUnread = !awaitTarget(lock, true);
    return !m_mapUnread;
}

bool X11KeyInjector::awaitTarget(Lock& lock, bool newMap)
{
    return X11TargetProof::await(m_display, m_typedInto, newMap, ++m_pingToken, lock,
                                 [this](XEvent& event) { m_watch.handle(event); });
}

bool X11KeyInjector::finishTyping()
{
    Lock lock(m_mutex);
    m_text.clear();
    m_position = 0;
    if (m_display) {
        m_watch.markEnd();
        relock();
    }
    // A target that gave no proof just now is not waited for again: the
    // keys keep their meaning until a later typing sees it read them.
    if (std::exchange(m_gaveUp, false))
        return false;
    return restoreMap(lock);
}

bool X11KeyInjector::restoreMap(Lock& lock)
{
    if (!m_display || !m_spare.holdsCharacters())
        return true;
    // Keys the target has not shown it read keep their meaning.
    if (m_spareKeysSent && !awaitTarget(lock, false))
        return false;
    m_spare.write(m_display, {});
    m_watch.read();
    m_watch.takeMapChanged();
    m_layout.load(m_display, m_spare.keycodes());
    m_mapUnread = false;
    m_spareKeysSent = false;
    return true;
}
