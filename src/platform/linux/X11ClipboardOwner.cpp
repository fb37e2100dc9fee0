#include "platform/linux/X11ClipboardOwner.h"

#include "platform/linux/RxvtPasteQuestion.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11Ping.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

// How long a reader may take to show it handled a read; one that does not
// answer by then is taken to have read the text.
constexpr int confirmMs = 2000;
// How long after the paste key a reader that gives its reads no time may
// read before that read is in doubt.
constexpr int lateReadMs = 2000;

// xfce4-terminal answers "Paste" in its question by taking the clipboard
// with the text (as the user may have edited it) and pasting from there;
// "Cancel" leaves the clipboard alone.
bool pastesFromItsOwnClipboard(Display* display, Window reader)
{
    const QStringList arguments = X11ClientProcess::arguments(X11ClientProcess::of(display, reader));
    return !arguments.isEmpty() && arguments.first().section(QLatin1Char('/'), -1) == QLatin1String("xfce4-terminal");
}

} // namespace

bool X11ClipboardOwner::open(QString* error)
{
    if (display)
        return true;
    display = X11Display::open(error);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    // The server's time comes from a property change on the root window,
    // which the application's own X connection sees as well: its clipboard
    // can then take the selection back with a time no older than this one.
    // New top-level windows show a question; ping answers come here too.
    XSelectInput(display, root, PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    targets = XInternAtom(display, "TARGETS", False);
    timestamp = XInternAtom(display, "TIMESTAMP", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    text = XInternAtom(display, "TEXT", False);
    plainUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
    plain = XInternAtom(display, "text/plain", False);
    incr = XInternAtom(display, "INCR", False);
    stamp = XInternAtom(display, "_KESTO_VIRUZ_TIME", False);
    int event = 0;
    int errorBase = 0;
    hasResources = XResQueryExtension(display, &event, &errorBase);
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode, &event, &errorBase))
        inputOpcode = 0;
    int xkbOpcode = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &xkbOpcode, &xkbEvent, &errorBase, &major, &minor))
        xkbEvent = 0;
    notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { drain(); });
    pingTimer = new QTimer;
    pingTimer->setSingleShot(true);
    // A reader too busy to answer did read the text: that read is taken.
    QObject::connect(pingTimer, &QTimer::timeout, pingTimer, [this] {
        if (stage == Stage::confirming)
            finishTaken();
        else if (stage == Stage::closing)
            finishQuestion();
    });
    return true;
}

void X11ClipboardOwner::close()
{
    delete notifier;
    notifier = nullptr;
    delete pingTimer;
    pingTimer = nullptr;
    if (display) {
        XDestroyWindow(display, window);
        X11Display::close(display);
    }
    display = nullptr;
}

Time X11ClipboardOwner::serverTime()
{
    const Window root = DefaultRootWindow(display);
    XChangeProperty(display, root, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XDeleteProperty(display, root, stamp);
    XEvent event;
    for (;;) {
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == stamp)
            break;
        handle(event);
    }
    return event.xproperty.time;
}

bool X11ClipboardOwner::start(const QString& content, bool primary, bool asksInPlace, quint64 id, QString* error)
{
    if (!open(error))
        return false;
    watchKeys(false);
    transfers.clear();
    stage = Stage::offered;
    created.clear();
    question = 0;
    pingTimer->stop();
    keyTime = 0;
    keyClock.invalidate();
    inDoubt = false;
    readerReads = 0;
    utf8Text = content.toUtf8();
    latin1Text = content.toLatin1();
    readerBase = 0;
    readerPid = 0;
    reader = 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XResClient* clients = nullptr;
    int count = 0;
    if (hasResources && XResQueryClients(display, &count, &clients) && count > 0) {
        idMask = clients[0].resource_mask;
        if (focus > PointerRoot) {
            readerBase = focus & ~idMask;
            readerPid = X11ClientProcess::of(display, focus);
            reader = focus;
        }
    }
    if (clients)
        XFree(clients);
    const bool control = std::any_of(content.begin(), content.end(), [](QChar c) { return c.unicode() < 0x20; });
    inPlace = asksInPlace && control && reader != 0 && inputOpcode != 0
        && RxvtPasteQuestion::enabled(display, X11ClientProcess::of(display, reader));
    answersByOwning = reader != 0 && pastesFromItsOwnClipboard(display, reader);
    readerOwned = false;
    since = serverTime();
    X11Display::takeLastError(display);
    XSetSelectionOwner(display, clipboard, window, since);
    if (primary)
        XSetSelectionOwner(display, XA_PRIMARY, window, since);
    ownsClipboard = XGetSelectionOwner(display, clipboard) == window;
    ownsPrimary = primary && XGetSelectionOwner(display, XA_PRIMARY) == window;
    // What came before this point was about the earlier offer.
    offerId = id;
    pending = ownsClipboard && (ownsPrimary || !primary);
    drain();
    if (!pending && error)
        *error = QStringLiteral("the X server did not give the clipboard");
    return pending;
}

void X11ClipboardOwner::drain()
{
    while (display && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
}

void X11ClipboardOwner::handle(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        answer(event.xselectionrequest);
        break;
    case SelectionClear:
        if (pending && stage != Stage::offered && event.xselectionclear.selection == clipboard
            && ofReader(XGetSelectionOwner(display, clipboard)))
            readerOwned = true;
        if (event.xselectionclear.selection == clipboard)
            ownsClipboard = false;
        else if (event.xselectionclear.selection == XA_PRIMARY)
            ownsPrimary = false;
        if (!ownsClipboard && !ownsPrimary) {
            transfers.clear();
            // The reader taking the clipboard while its question is open
            // puts there what it is about to paste: the question's end is
            // still awaited.
            const Window owner = XGetSelectionOwner(display, event.xselectionclear.selection);
            if (pending && stage != Stage::offered && owner != 0 && ofReader(owner))
                break;
            if (pending) {
                pending = false;
                report(&ClipboardOffer::lost);
            }
        }
        break;
    case PropertyNotify:
        if (event.xproperty.state == PropertyDelete)
            continueTransfer(event.xproperty);
        break;
    case CreateNotify:
        if (pending && ofReader(event.xcreatewindow.window))
            created.push_back(event.xcreatewindow.window);
        break;
    case UnmapNotify:
    case DestroyNotify:
        // The question was answered or dismissed: once the reader shows it
        // handled that, the text has gone where it was going.
        if (pending && stage == Stage::asking && event.xany.window == question) {
            stage = Stage::closing;
            if (event.type == DestroyNotify)
                question = 0;
            if (!ping())
                finishQuestion();
        }
        break;
    case ClientMessage:
        if (X11Ping::isAnswer(display, event, pingToken))
            answered();
        break;
    case GenericEvent:
        if (event.xcookie.extension == inputOpcode && XGetEventData(display, &event.xcookie)) {
            const int type = event.xcookie.evtype;
            const int keycode = static_cast<const XIRawEvent*>(event.xcookie.data)->detail;
            XFreeEventData(display, &event.xcookie);
            if (type == XI_RawKeyPress)
                keyPressed(keycode);
            else if (type == XI_RawKeyRelease)
                keyReleased(keycode);
        }
        break;
    default:
        if (xkbEvent != 0 && event.type == xkbEvent) {
            const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
            if (xkb.any.xkb_type == XkbStateNotify) {
                lookupMods = xkb.state.lookup_mods;
                group = xkb.state.group;
            }
        }
        break;
    }
}

void X11ClipboardOwner::answer(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;

    // Clients of old conventions name no property: the target then is one.
    const Atom property = request.property == None ? request.target : request.property;
    const bool owned = (request.selection == clipboard && ownsClipboard)
        || (request.selection == XA_PRIMARY && ownsPrimary);
    const bool current = request.time == CurrentTime || request.time >= since;
    // A read stamped before the paste key (a target reading the new
    // clipboard of its own accord) gets the text but is not the paste; an
    // unstamped one is judged by when it came, after the key's time or not.
    const bool afterKey = keyTime != 0 && (request.time == CurrentTime || request.time >= keyTime);
    // Unstamped and long after the key: the read of a target waking from a
    // stall, which may be one of its own accord, or the first of several its
    // paste makes, the last of which would get whatever the clipboard then
    // holds.
    const bool late = afterKey && request.time == CurrentTime && keyClock.isValid() && keyClock.elapsed() > lateReadMs;
    bool read = false;
    if (owned && current) {
        if (request.target == targets) {
            const Atom list[] = {targets, timestamp, utf8, plainUtf8, plain, text, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), int(std::size(list)));
            reply.xselection.property = property;
        } else if (request.target == timestamp) {
            const long time = long(since);
            XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            reply.xselection.property = property;
        } else if (request.target == utf8 || request.target == plainUtf8 || request.target == plain
                   || request.target == text || request.target == XA_STRING) {
            read = sendText(request.requestor, property, request.target, afterKey, late);
            reply.xselection.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
    if (read)
        textRead(request.requestor, afterKey, late);
}

bool X11ClipboardOwner::sendText(Window requestor, Atom property, Atom target, bool afterKey, bool late)
{
    const QByteArray& data = target == XA_STRING ? latin1Text : utf8Text;
    const Atom type = target == text ? utf8 : target;
    // Larger texts go in increments, each within one request.
    const qsizetype most = qsizetype(XMaxRequestSize(display)) * 4 - 100;
    if (data.size() <= most) {
        XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
        return true;
    }
    XSelectInput(display, requestor, PropertyChangeMask);
    const long size = long(data.size());
    XChangeProperty(display, requestor, property, incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers.push_back({requestor, property, type, data, 0, afterKey, late});
    return false;
}

void X11ClipboardOwner::continueTransfer(const XPropertyEvent& event)
{
    const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == event.window && transfer.property == event.atom;
    });
    if (it == transfers.end())
        return;
    const qsizetype most = qsizetype(XMaxRequestSize(display)) * 4 - 100;
    const qsizetype count = std::min(most, it->data.size() - it->sent);
    XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data.constData() + it->sent), int(count));
    it->sent += count;
    XFlush(display);
    // The empty piece ends the transfer.
    if (count == 0) {
        const Window requestor = it->requestor;
        const bool afterKey = it->afterKey;
        const bool late = it->late;
        transfers.erase(it);
        XSelectInput(display, requestor, NoEventMask);
        textRead(requestor, afterKey, late);
    }
}

void X11ClipboardOwner::textRead(Window requestor, bool afterKey, bool late)
{
    if (readerBase != 0 && !ofReader(requestor))
        return;
    ++readerReads;
    // A read before the key is its own; so is one of two that a single key
    // brought after a stall, which of them unknown.
    if (readerBase != 0 && (!afterKey || (inDoubt && pending)))
        readerReadsOfItsOwnAccord();
    if (!afterKey)
        return;
    // Under load its read of its own accord reaches us after the key: taken
    // for the paste, it would give the clipboard back before the real read.
    if (readerReads == 1 && readsOfItsOwnAccord())
        return;
    readBy(requestor, late);
}

bool X11ClipboardOwner::readsOfItsOwnAccord() const
{
    return std::any_of(ownAccordReaders.begin(), ownAccordReaders.end(), [this](const Reader& known) {
        return readerPid != 0 ? known.pid == readerPid : known.base == readerBase;
    });
}

void X11ClipboardOwner::readerReadsOfItsOwnAccord()
{
    if (readsOfItsOwnAccord())
        return;
    // A few programs are enough to remember: the user pastes into a handful.
    constexpr std::size_t remembered = 32;
    if (ownAccordReaders.size() == remembered)
        ownAccordReaders.erase(ownAccordReaders.begin());
    ownAccordReaders.push_back({readerPid, readerBase});
}

void X11ClipboardOwner::readBy(Window requestor, bool late)
{
    if (readerBase != 0 && !ofReader(requestor))
        return;
    // While a question is open, its reads are its own.
    if (!pending || stage != Stage::offered)
        return;
    inDoubt = late;
    if (inPlace) {
        stage = Stage::asking;
        report(&ClipboardOffer::asking);
        watchKeys(true);
        return;
    }
    stage = Stage::confirming;
    if (!ping())
        finishTaken();
}

bool X11ClipboardOwner::ofReader(Window window)
{
    if (readerBase == 0 || window == 0)
        return false;
    return (window & ~idMask) == readerBase || (readerPid != 0 && X11ClientProcess::of(display, window) == readerPid);
}

bool X11ClipboardOwner::ping()
{
    const Window target = reader ? X11Ping::target(display, reader) : 0;
    if (!target)
        return false;
    X11Ping::send(display, target, ++pingToken);
    pingTimer->start(confirmMs);
    return true;
}

void X11ClipboardOwner::answered()
{
    pingTimer->stop();
    if (stage == Stage::confirming) {
        question = openQuestion();
        if (!question) {
            finishTaken();
            return;
        }
        stage = Stage::asking;
        report(&ClipboardOffer::asking);
        // Its own end comes to this connection whoever its parent is; one
        // that came before this asked for it is seen at once.
        XSelectInput(display, question, StructureNotifyMask);
        XSync(display, False);
        X11Display::takeLastError(display);
        XWindowAttributes attributes{};
        const bool shown = XGetWindowAttributes(display, question, &attributes) && X11Display::takeLastError(display) == 0;
        if (!shown) {
            stage = Stage::closing;
            question = 0;
            if (!ping())
                finishQuestion();
        }
    } else if (stage == Stage::closing) {
        finishQuestion();
    }
}

Window X11ClipboardOwner::openQuestion()
{
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        X11Display::takeLastError(display);
        XWindowAttributes attributes{};
        Window parent = 0;
        const bool exists = XGetWindowAttributes(display, *it, &attributes) && X11Display::takeLastError(display) == 0;
        if (exists && !attributes.override_redirect && XGetTransientForHint(display, *it, &parent) && parent != 0)
            return *it;
    }
    return 0;
}

void X11ClipboardOwner::finishTaken()
{
    pingTimer->stop();
    if (question) {
        // It may be gone meanwhile: the error is this connection's own.
        XSelectInput(display, question, NoEventMask);
        XSync(display, False);
        X11Display::takeLastError(display);
    }
    question = 0;
    created.clear();
    stage = Stage::offered;
    if (pending) {
        // A read in doubt leaves the text offered: the paste's own read may
        // still come, and is reported too.
        pending = inDoubt;
        report(inDoubt ? &ClipboardOffer::takenInDoubt : &ClipboardOffer::taken);
    }
}

void X11ClipboardOwner::finishQuestion()
{
    if (answersByOwning && !readerOwned)
        finishDeclined();
    else
        finishTaken();
}

void X11ClipboardOwner::watchKeys(bool on)
{
    if (!display || inputOpcode == 0)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    unansweredKey = 0;
    if (xkbEvent != 0) {
        // Every change of the state comes after the key that made it and
        // before the next key: a key is read in the state of its press.
        const unsigned long details = on ? XkbAllStateComponentsMask : 0;
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask, details);
        XkbStateRec state{};
        if (on && XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
            lookupMods = state.lookup_mods;
            group = state.group;
        }
    }
    XFlush(display);
}

unsigned long X11ClipboardOwner::keysymOf(int keycode)
{
    // As the terminal reads its key event: Shift and the lock keys give
    // another keysym (Y is no y), and so does the group (a Cyrillic layout's
    // key in the place of y).
    XKeyEvent key{};
    key.type = KeyPress;
    key.display = display;
    key.keycode = unsigned(keycode);
    key.state = XkbBuildCoreState(lookupMods, group);
    KeySym keysym = NoSymbol;
    char text[16];
    XLookupString(&key, text, sizeof(text), &keysym, nullptr);
    return keysym;
}

void X11ClipboardOwner::keyPressed(int keycode)
{
    if (!pending || !inPlace || stage != Stage::asking)
        return;
    // Only a key the terminal gets answers it.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (!ofReader(focus))
        return;
    const KeySym keysym = keysymOf(keycode);
    // A modifier alone answers nothing; y pastes and n declines; the
    // terminal swallows any other key and keeps asking.
    if (IsModifierKey(keysym))
        return;
    if (keysym == XK_y || keysym == XK_n) {
        watchKeys(false);
        if (keysym == XK_y)
            finishTaken();
        else
            finishDeclined();
        return;
    }
    unansweredKey = keycode;
}

void X11ClipboardOwner::keyReleased(int keycode)
{
    // Told once the key is up: a key sent to close the question meanwhile
    // would come between its repeats.
    if (keycode == 0 || keycode != unansweredKey)
        return;
    unansweredKey = 0;
    if (pending && inPlace && stage == Stage::asking)
        report(&ClipboardOffer::unanswered);
}

void X11ClipboardOwner::finishDeclined()
{
    pingTimer->stop();
    question = 0;
    created.clear();
    stage = Stage::offered;
    if (pending) {
        pending = false;
        report(&ClipboardOffer::declined);
    }
}

void X11ClipboardOwner::report(void (ClipboardOffer::*signal)())
{
    X11ClipboardOffer* target = offer;
    const quint64 id = offerId;
    QMetaObject::invokeMethod(target, [target, id, signal] { target->report(id, signal); }, Qt::QueuedConnection);
}
