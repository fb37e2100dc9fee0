#include "platform/linux/X11KeyInjector.h"

#include "platform/Clock.h"
#include "platform/linux/ProcessActivity.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11InjectedKeys.h"
#include "platform/linux/X11Keycodes.h"
#include "platform/linux/X11Ping.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <set>
#include <utility>

#include <poll.h>

namespace {

// Longest wait for the proof that a target read the keys; without it by
// then, nothing more that needs a new key meaning is typed into it (the rest
// goes by paste). Long enough for a target on a busy computer to answer,
// short enough that one that never goes quiet gets its text within seconds.
constexpr int proofTimeoutMs = 2500;
// Some clients (browsers) apply a new keyboard map from their own queue a
// moment after handling its notice.
constexpr int settleMs = 8;
// A target that answers no ping has read its keys once its process has
// slept this long without running.
constexpr int quietMs = 15;
// A client on another computer gives neither proof; this long is taken as
// enough for it to catch up.
constexpr int remoteWaitMs = 500;

unsigned long keysymFor(char32_t codePoint)
{
    if ((codePoint >= 0x20 && codePoint < 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff))
        return codePoint;
    if (codePoint < 0xa0)
        return NoSymbol;
    return 0x01000000 | codePoint;
}


} // namespace

X11KeyInjector::X11KeyInjector() = default;

X11KeyInjector::~X11KeyInjector()
{
    // Keys a target never showed it read keep their meaning; quitting does
    // not wait for it.
    if (!m_spareKeysSent)
        restoreMap();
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
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    // Spare keys an earlier run left with characters (keys a target never
    // showed it read keep theirs at exit) are still spare: the display
    // remembers which keys were.
    const Window root = DefaultRootWindow(display);
    const Atom spareAtom = XInternAtom(display, "_KESTO_VIRUZ_SPARE_KEYS", False);
    std::set<int> remembered;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, spareAtom, 0, 256, False, XA_INTEGER, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        const long* codes = reinterpret_cast<const long*>(data);
        remembered.insert(codes, codes + count);
    }
    if (data)
        XFree(data);
    m_spare.clear();
    for (int code = minCode; map && code <= maxCode; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i)
            empty = map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty || remembered.count(code))
            m_spare.push_back(code);
    }
    if (map)
        XFree(map);
    const std::vector<long> spare(m_spare.begin(), m_spare.end());
    XChangeProperty(display, root, spareAtom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spare.data()), int(spare.size()));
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

void X11KeyInjector::fakeKey(int keycode, bool press)
{
    // Told before it is sent: the talk key's watcher may read it at once.
    X11InjectedKeys::instance().sent(keycode, press, Clock::system().monotonicMs());
    if (press)
        m_pressed.insert(keycode);
    else
        m_pressed.erase(keycode);
    XTestFakeKeyEvent(m_display, unsigned(keycode), press ? True : False, CurrentTime);
}

bool X11KeyInjector::userHoldsKeys()
{
    std::lock_guard lock(m_mutex);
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

quint64 X11KeyInjector::focusWindow()
{
    std::lock_guard lock(m_mutex);
    if (!ensureDisplay())
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus > PointerRoot ? quint64(focus) : 0;
}

bool X11KeyInjector::isAvailable(QString* error)
{
    // Asked on the interface thread, maybe while a typing holds the lock.
    if (m_ready)
        return true;
    std::lock_guard lock(m_mutex);
    const bool ok = ensureDisplay();
    if (!ok && error)
        *error = m_error;
    return ok;
}

int X11KeyInjector::spareSlots() const
{
    return int(m_spare.size()) * 2;
}

bool X11KeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    std::lock_guard lock(m_mutex);
    if (!ensureDisplay())
        return true;
    const unsigned long keysym = key == Key::V ? XK_v : key == Key::Insert ? XK_Insert : XK_Return;
    const int keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0)
        return true;
    std::vector<int> held;
    if (modifiers & KeySource::Control)
        held.push_back(X11Keycodes::ControlLeft);
    if (modifiers & KeySource::Shift)
        held.push_back(X11Keycodes::ShiftLeft);
    if (modifiers & KeySource::Option)
        held.push_back(X11Keycodes::AltLeft);
    return stroke(held, keycode);
}

bool X11KeyInjector::stroke(const std::vector<int>& held, int keycode)
{
    // The look at the user's keys and the key events are one step for the
    // server: no other client's key (a remote desktop's, the user's) comes
    // between them.
    XGrabServer(m_display);
    if (holdsKeys()) {
        XUngrabServer(m_display);
        XFlush(m_display);
        return false;
    }
    for (int code : held)
        fakeKey(code, true);
    fakeKey(keycode, true);
    fakeKey(keycode, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(*it, false);
    XUngrabServer(m_display);
    XFlush(m_display);
    return true;
}

void X11KeyInjector::prepareTyping(const QString& text)
{
    // The layout's keys are judged without the user's modifiers.
    awaitUserKeys();
    std::lock_guard lock(m_mutex);
    m_upcoming.clear();
    m_position = 0;
    m_gaveUp = false;
    if (!ensureDisplay())
        return;
    // Keys of the current map serve only when nothing changes what they
    // produce: first group, no modifier held or locked (Num Lock aside).
    XkbStateRec state;
    m_plainState = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success && state.group == 0
        && (state.mods & ~Mod2Mask) == 0;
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
    if (code == 0 || std::find(m_spare.begin(), m_spare.end(), code) != m_spare.end())
        return false;
    for (int level = 0; level < 2; ++level) {
        if (XkbKeycodeToKeysym(m_display, KeyCode(code), 0, level) == keysym)
            return true;
    }
    return false;
}

bool X11KeyInjector::hasFocusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return focus != None;
}

qsizetype X11KeyInjector::typeText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    if (text.isEmpty() || !ensureDisplay())
        return 0;
    // With no window focused the server drops every key: nothing is typed,
    // and the text goes by the clipboard instead.
    if (!hasFocusWindow())
        return 0;
    if (m_upcoming.empty() && m_position == 0) {
        XkbStateRec state;
        m_plainState = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success && state.group == 0
            && (state.mods & ~Mod2Mask) == 0;
    }

    std::vector<unsigned long> keysyms;
    std::vector<qsizetype> starts; // where each one's character begins in text
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype start = at;
        char32_t codePoint = text.at(at++).unicode();
        if (QChar::isHighSurrogate(codePoint) && at < text.size() && text.at(at).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), text.at(at++).unicode());
        const unsigned long keysym = keysymFor(codePoint);
        if (keysym != NoSymbol) {
            keysyms.push_back(keysym);
            starts.push_back(start);
        }
    }
    for (size_t i = 0; i < keysyms.size(); ++i) {
        const unsigned long keysym = keysyms[i];
        const int code = m_plainState ? XKeysymToKeycode(m_display, keysym) : 0;
        if (code != 0 && std::find(m_spare.begin(), m_spare.end(), code) == m_spare.end()) {
            int level = -1;
            for (int l = 0; l < 2 && level < 0; ++l) {
                if (XkbKeycodeToKeysym(m_display, KeyCode(code), 0, l) == keysym)
                    level = l;
            }
            if (level >= 0) {
                typeFromSlot(Slot{code, level});
                continue;
            }
        }

        // Where this character stands among the prepared ones.
        const auto next = std::find(m_upcoming.begin() + qsizetype(std::min(m_position, m_upcoming.size())),
                                    m_upcoming.end(), keysym);
        if (next != m_upcoming.end())
            m_position = size_t(next - m_upcoming.begin()) + 1;

        auto slot = m_slots.find(keysym);
        // A map the target never showed it read gives its keys no meaning yet.
        if (slot != m_slots.end() && m_mapUnread && (m_gaveUp || !awaitTarget(true))) {
            m_gaveUp = true;
            XFlush(m_display);
            return starts[i];
        }
        if (slot != m_slots.end())
            m_mapUnread = false;
        if (slot == m_slots.end() && m_gaveUp) {
            XFlush(m_display);
            return starts[i];
        }
        if (slot == m_slots.end()) {
            // The rest of this piece must fit in the new map; then as many
            // of the characters after it as there is room for.
            std::vector<unsigned long> must;
            for (size_t j = i; j < keysyms.size(); ++j) {
                if (!typedFromLayout(keysyms[j]))
                    must.push_back(keysyms[j]);
            }
            if (!remap(must, m_position)) {
                m_gaveUp = true;
                slot = m_slots.end();
            }
            else
                slot = m_slots.find(keysym);
            if (slot == m_slots.end()) {
                XFlush(m_display);
                return starts[i];
            }
        }
        typeFromSlot(slot->second);
        m_spareKeysSent = true;
    }
    XFlush(m_display);
    return text.size();
}

void X11KeyInjector::typeFromSlot(const Slot& slot)
{
    std::vector<int> held;
    if (slot.level == 1)
        held.push_back(X11Keycodes::ShiftLeft);
    // The stroke looks at the user's keys itself: a look of its own before
    // it would cost every key a second round trip.
    while (!stroke(held, slot.keycode))
        awaitUserKeys();
}

bool X11KeyInjector::remap(const std::vector<unsigned long>& must, size_t from)
{
    const size_t capacity = m_spare.size() * 2;
    if (capacity == 0) {
        return false;
    }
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

    // Characters that stay keep their key; the others take the free places.
    std::map<unsigned long, Slot> slots;
    std::set<std::pair<int, int>> taken;
    for (unsigned long keysym : wanted) {
        const auto kept = m_slots.find(keysym);
        if (kept != m_slots.end()) {
            slots[keysym] = kept->second;
            taken.insert({kept->second.keycode, kept->second.level});
        }
    }
    size_t place = 0;
    for (unsigned long keysym : wanted) {
        if (slots.count(keysym))
            continue;
        while (taken.count({m_spare[place / 2], int(place % 2)}))
            ++place;
        const Slot slot{m_spare[place / 2], int(place % 2)};
        taken.insert({slot.keycode, slot.level});
        slots[keysym] = slot;
    }

    // Every key typed with the old meanings is read before they change.
    if (m_spareKeysSent && !awaitTarget(false)) {
        return false;
    }
    if (!writeSpares(slots)) {
        return false;
    }
    m_slots = std::move(slots);
    m_spareKeysSent = false;
    // And the new map is read before the first key that needs it.
    m_mapUnread = !awaitTarget(true);
    return !m_mapUnread;
}

bool X11KeyInjector::writeSpares(const std::map<unsigned long, Slot>& slots)
{
    XkbDescPtr xkb = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb)
        return false;
    std::map<int, std::pair<KeySym, KeySym>> byKey;
    for (int code : m_spare)
        byKey[code] = {NoSymbol, NoSymbol};
    for (const auto& [keysym, slot] : slots)
        (slot.level == 0 ? byKey[slot.keycode].first : byKey[slot.keycode].second) = keysym;

    XkbMapChangesRec changes{};
    int types[XkbNumKbdGroups] = {XkbTwoLevelIndex, XkbTwoLevelIndex, XkbTwoLevelIndex, XkbTwoLevelIndex};
    for (const auto& [code, pair] : byKey) {
        const bool used = pair.first != NoSymbol || pair.second != NoSymbol;
        if (XkbChangeTypesOfKey(xkb, code, used ? 1 : 0, XkbGroup1Mask, types, &changes) != Success)
            continue;
        if (used) {
            KeySym* syms = XkbKeySymsPtr(xkb, code);
            // A lone character also sits on the Shift level, so a held
            // Shift changes nothing.
            syms[0] = pair.first != NoSymbol ? pair.first : pair.second;
            syms[1] = pair.second != NoSymbol ? pair.second : pair.first;
        }
    }
    // One request for the whole span of spare keys: the keys between them
    // go back exactly as the server described them.
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = KeyCode(m_spare.front());
    changes.num_key_syms = (unsigned char)(m_spare.back() - m_spare.front() + 1);
    X11Display::takeLastError();
    const bool sent = XkbChangeMap(m_display, xkb, &changes);
    XkbFreeKeyboard(xkb, 0, True);
    XSync(m_display, False);
    return sent && X11Display::takeLastError() == 0;
}

bool X11KeyInjector::awaitTarget(bool newMap)
{
    // The second round trip comes back only after the server has written
    // out the events that the first one followed, to every client.
    XSync(m_display, False);
    XSync(m_display, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // Keys sent while no window had the focus were dropped, not read.
    if (focus == None)
        return false;
    const Window target = X11Ping::target(m_display, focus);
    if (!target) {
        const pid_t pid = X11ClientProcess::of(m_display, focus);
        if (pid != 0) {
            // Quiet twice, with a round trip between: the server may still
            // have held events for it (a full socket), and writes them out
            // before it answers.
            QElapsedTimer waited;
            waited.start();
            for (int pass = 0; pass < 2; ++pass) {
                if (pass > 0)
                    XSync(m_display, False);
                const int left = int(std::max<qint64>(1, proofTimeoutMs - waited.elapsed()));
                if (!ProcessActivity::waitUntilQuiet(pid, quietMs, left))
                    return false;
            }
            return true;
        }
        QThread::msleep(remoteWaitMs);
        return true;
    }
    const Window root = DefaultRootWindow(m_display);
    XSelectInput(m_display, root, StructureNotifyMask | SubstructureNotifyMask);
    X11Ping::send(m_display, target, ++m_pingToken);

    bool answered = false;
    const int timeoutMs = proofTimeoutMs;
    QElapsedTimer waited;
    waited.start();
    while (!answered && waited.elapsed() < timeoutMs) {
        while (!answered && XPending(m_display)) {
            XEvent reply;
            XNextEvent(m_display, &reply);
            answered = X11Ping::isAnswer(m_display, reply, m_pingToken);
        }
        if (!answered) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(std::max<qint64>(1, timeoutMs - waited.elapsed())));
        }
    }
    XSelectInput(m_display, root, NoEventMask);
    XSync(m_display, True);
    if (answered && newMap)
        QThread::msleep(settleMs);
    return answered;
}

bool X11KeyInjector::finishTyping()
{
    std::lock_guard lock(m_mutex);
    m_upcoming.clear();
    m_position = 0;
    // A target that gave no proof just now is not waited for again: the
    // keys keep their meaning until a later typing sees it read them.
    if (std::exchange(m_gaveUp, false))
        return false;
    return restoreMap();
}

bool X11KeyInjector::restoreMap()
{
    if (!m_display || m_slots.empty())
        return true;
    // Keys the target has not shown it read keep their meaning.
    if (m_spareKeysSent && !awaitTarget(false))
        return false;
    writeSpares({});
    m_slots.clear();
    m_mapUnread = false;
    m_spareKeysSent = false;
    return true;
}
