#include "platform/linux/X11KeyInjector.h"

#include "platform/Clock.h"
#include "platform/linux/ProcessLibraries.h"
#include "platform/linux/X11ApplicationWindow.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11InjectedKeys.h"
#include "platform/linux/X11Keycodes.h"
#include "platform/linux/X11TargetProof.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <set>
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
    m_spare.find(display);
    m_modifierKeys.clear();
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            if (modifiers->modifiermap[i] != 0)
                m_modifierKeys.insert(modifiers->modifiermap[i]);
        }
        XFreeModifiermap(modifiers);
    }
    XSync(display, False);
    m_display = display;
    m_error.clear();
    m_ready = true;
    return true;
}

void X11KeyInjector::fakeKey(int keycode, bool press, unsigned long delayMs)
{
    // Told before it is sent: the talk key's watcher may read it at once.
    X11InjectedKeys::instance().sent(keycode, press, Clock::system().monotonicMs());
    if (press)
        m_pressed.insert(keycode);
    else
        m_pressed.erase(keycode);
    XTestFakeKeyEvent(m_display, unsigned(keycode), press ? True : False, delayMs);
}

bool X11KeyInjector::userHoldsKeys()
{
    Lock lock(m_mutex);
    return ensureDisplay() && holdsKeys();
}

bool X11KeyInjector::holdsKeys()
{
    char keys[32] = {};
    // Answered after every key this connection sent before.
    XQueryKeymap(m_display, keys);
    for (int code = 0; code < 256; ++code) {
        const bool down = keys[code / 8] & (1 << (code % 8));
        if (down && !m_pressed.count(code) && (X11Keycodes::isModifier(code) || m_modifierKeys.count(code)))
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
    Lock lock(m_mutex);
    if (!ensureDisplay())
        return 0;
    return focusedTopLevel();
}

KeyInjector::TypedLosses X11KeyInjector::typedLosses()
{
    pid_t pid = 0;
    {
        Lock lock(m_mutex);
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
    Lock lock(m_mutex);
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

std::vector<int> heldFor(KeySource::Modifiers modifiers)
{
    std::vector<int> held;
    if (modifiers & KeySource::Control)
        held.push_back(X11Keycodes::ControlLeft);
    if (modifiers & KeySource::Shift)
        held.push_back(X11Keycodes::ShiftLeft);
    if (modifiers & KeySource::Option)
        held.push_back(X11Keycodes::AltLeft);
    return held;
}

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

} // namespace

bool X11KeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    Lock lock(m_mutex);
    if (!ensureDisplay())
        return true;
    const int keycode = XKeysymToKeycode(m_display, keysymOf(key));
    if (keycode == 0)
        return true;
    return stroke(heldFor(modifiers), keycode, 0) == Stroke::sent;
}

bool X11KeyInjector::typeKey(Key key, KeySource::Modifiers modifiers)
{
    Lock lock(m_mutex);
    setFocusLeft(false);
    if (!ensureDisplay())
        return true;
    const int keycode = XKeysymToKeycode(m_display, keysymOf(key));
    if (keycode == 0)
        return true;
    const bool sent = strokeIntoWindow(lock, heldFor(modifiers), keycode);
    XFlush(m_display);
    return sent;
}

X11KeyInjector::Stroke X11KeyInjector::stroke(const std::vector<int>& held, int keycode, quint64 window)
{
    // The look at the user's keys, at the focus and at the lock keys, and
    // the key events are one step for the server: no other client's key (a
    // remote desktop's) or focus change comes between them.
    XGrabServer(m_display);
    Stroke end = Stroke::sent;
    if (holdsKeys())
        end = Stroke::userKeys;
    else if (window != 0 && focusedTopLevel() != window)
        end = Stroke::focusLeft;
    if (end != Stroke::sent) {
        XUngrabServer(m_display);
        XFlush(m_display);
        return end;
    }
    if (window != 0)
        unlockCaps();
    // The server itself waits before the press, so the gap holds however
    // late the requests reach it.
    const unsigned long gap = keycode == m_lastKey ? equalKeyGapMs : 0;
    bool first = true;
    for (int code : held)
        fakeKey(code, true, std::exchange(first, false) ? gap : 0);
    fakeKey(keycode, true, first ? gap : 0);
    fakeKey(keycode, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(*it, false);
    m_lastKey = keycode;
    XUngrabServer(m_display);
    XFlush(m_display);
    return end;
}

bool X11KeyInjector::strokeIntoWindow(Lock& lock, const std::vector<int>& held, int keycode)
{
    for (;;) {
        switch (stroke(held, keycode, typingWindow())) {
        case Stroke::sent:
            m_typedInto = m_knownFocus;
            return true;
        case Stroke::focusLeft:
            setFocusLeft(true);
            return false;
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

void X11KeyInjector::unlockCaps()
{
    XkbStateRec state;
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success || !(state.locked_mods & LockMask))
        return;
    XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, 0);
    m_capsUnlocked = true;
}

void X11KeyInjector::relock()
{
    if (!std::exchange(m_capsUnlocked, false))
        return;
    // Key events carry the state they were made in, so the lock may come
    // back at once, behind them.
    XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, LockMask);
    XFlush(m_display);
}

void X11KeyInjector::prepareTyping(const QString& text, quint64 window)
{
    KeyInjector::prepareTyping(text, window);
    // The layout's keys are judged without the user's modifiers.
    awaitUserKeys();
    Lock lock(m_mutex);
    m_upcoming.clear();
    m_position = 0;
    m_gaveUp = false;
    m_typedInto = 0;
    if (!ensureDisplay())
        return;
    XGrabServer(m_display);
    unlockCaps();
    // Keys of the current map serve only when nothing changes what they
    // produce: first group, no modifier held or locked (Num Lock aside).
    XkbStateRec state;
    m_plainState = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success && state.group == 0
        && (state.mods & ~(Mod2Mask | LockMask)) == 0;
    XUngrabServer(m_display);
    XFlush(m_display);
    for (char32_t codePoint : text.toUcs4()) {
        const unsigned long keysym = keysymFor(codePoint);
        if (keysym != NoSymbol && !typedFromLayout(keysym))
            m_upcoming.push_back(keysym);
    }
    m_position = 0;
}

bool X11KeyInjector::typedFromLayout(unsigned long keysym)
{
    if (!m_plainState)
        return false;
    const int code = XKeysymToKeycode(m_display, keysym);
    if (code == 0 || m_spare.isSpare(code))
        return false;
    for (int level = 0; level < 2; ++level) {
        if (XkbKeycodeToKeysym(m_display, KeyCode(code), 0, level) == keysym)
            return true;
    }
    return false;
}

qsizetype X11KeyInjector::typeText(const QString& text)
{
    Lock lock(m_mutex);
    setFocusLeft(false);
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
        const unsigned long keysym = keysyms[i];
        // A character with no key is not typed, nor what follows it.
        if (keysym == NoSymbol) {
            XFlush(m_display);
            return starts[i];
        }
        const int code = m_plainState ? XKeysymToKeycode(m_display, keysym) : 0;
        if (code != 0 && !m_spare.isSpare(code)) {
            int level = -1;
            for (int l = 0; l < 2 && level < 0; ++l) {
                if (XkbKeycodeToKeysym(m_display, KeyCode(code), 0, l) == keysym)
                    level = l;
            }
            if (level >= 0) {
                if (!typeFromSlot(lock, Slot{code, level}))
                    return starts[i];
                continue;
            }
        }

        // Where this character stands among the prepared ones.
        const auto next = std::find(m_upcoming.begin() + qsizetype(std::min(m_position, m_upcoming.size())),
                                    m_upcoming.end(), keysym);
        if (next != m_upcoming.end())
            m_position = size_t(next - m_upcoming.begin()) + 1;

        const Slot* slot = m_spare.slotOf(keysym);
        // A map the target never showed it read gives its keys no meaning yet.
        if (slot && m_mapUnread && (m_gaveUp || !awaitTarget(lock, true))) {
            m_gaveUp = true;
            XFlush(m_display);
            return starts[i];
        }
        if (slot)
            m_mapUnread = false;
        if (!slot && m_gaveUp) {
            XFlush(m_display);
            return starts[i];
        }
        if (!slot) {
            // The rest of this piece must fit in the new map; then as many
            // of the characters after it as there is room for.
            std::vector<unsigned long> must;
            for (size_t j = i; j < keysyms.size(); ++j) {
                if (keysyms[j] != NoSymbol && !typedFromLayout(keysyms[j]))
                    must.push_back(keysyms[j]);
            }
            if (!remap(lock, must, m_position))
                m_gaveUp = true;
            else
                slot = m_spare.slotOf(keysym);
            if (!slot) {
                XFlush(m_display);
                return starts[i];
            }
        }
        // The slot stays valid: the map changes only on this thread.
        const Slot mapped = *slot;
        if (!typeFromSlot(lock, mapped))
            return starts[i];
        m_spareKeysSent = true;
    }
    XFlush(m_display);
    return text.size();
}

bool X11KeyInjector::typeFromSlot(Lock& lock, const Slot& slot)
{
    std::vector<int> held;
    if (slot.level == 1)
        held.push_back(X11Keycodes::ShiftLeft);
    // The stroke looks at the user's keys and the focus itself: a look of
    // its own before it would cost every key a second round trip.
    const bool sent = strokeIntoWindow(lock, held, slot.keycode);
    XFlush(m_display);
    return sent;
}

bool X11KeyInjector::remap(Lock& lock, const std::vector<unsigned long>& must, size_t from)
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
    for (size_t i = from; i < m_upcoming.size() && wanted.size() < capacity; ++i)
        want(m_upcoming[i]);

    // Every key typed with the old meanings is read before they change.
    if (m_spareKeysSent && !awaitTarget(lock, false))
        return false;
    if (!m_spare.write(m_display, m_spare.plan(wanted)))
        return false;
    m_spareKeysSent = false;
    // And the new map is read before the first key that needs it.
    m_mapUnread = !awaitTarget(lock, true);
    return !m_mapUnread;
}

bool X11KeyInjector::awaitTarget(Lock& lock, bool newMap)
{
    return X11TargetProof::await(m_display, m_typedInto, newMap, ++m_pingToken, lock);
}

bool X11KeyInjector::finishTyping()
{
    Lock lock(m_mutex);
    m_upcoming.clear();
    m_position = 0;
    if (m_display)
        relock();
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
    m_mapUnread = false;
    m_spareKeysSent = false;
    return true;
}
