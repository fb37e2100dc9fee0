#include "platform/linux/X11ClipboardOffer.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Ping.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace {

// How long a reader may take to show it handled a read; one that does not
// answer by then is taken to have read the text.
constexpr int confirmMs = 2000;

} // namespace

// Everything here runs on the offer's own thread.
struct X11ClipboardOffer::Owner
{
    struct Transfer
    {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        QByteArray data;
        qsizetype sent = 0;
    };

    X11ClipboardOffer* offer = nullptr;
    Display* display = nullptr;
    Window window = 0;
    QSocketNotifier* notifier = nullptr;
    Atom clipboard = 0, targets = 0, timestamp = 0, utf8 = 0, text = 0, plainUtf8 = 0, plain = 0, incr = 0, stamp = 0;
    QByteArray utf8Text;
    QByteArray latin1Text;
    Time since = 0;
    bool ownsClipboard = false;
    bool ownsPrimary = false;
    bool pending = false; // offered, neither taken nor lost yet
    bool hasResources = false; // the X-Resource extension
    // Only the client of the window that had the focus when the text was
    // offered counts as its reader: a clipboard manager copying every new
    // clipboard does not. Zero base: anyone.
    unsigned long readerBase = 0;
    unsigned long idMask = 0;
    std::vector<Transfer> transfers;
    // A read by the reader is the end only once the reader shows it opened
    // no question over it (a paste confirmation, a new transient window of
    // its own): until the question is gone the text stays offered.
    enum class Stage { offered, confirming, asking, closing };
    Stage stage = Stage::offered;
    Window reader = 0;   // the window that had the focus when the text was offered
    std::vector<Window> created; // top-level windows the reader's client made since the offer
    Window question = 0;
    unsigned long pingToken = 0x4b560000;
    QTimer* pingTimer = nullptr;

    bool open(QString* error);
    void close();
    bool start(const QString& content, bool primary, QString* error);
    Time serverTime();
    void drain();
    void handle(XEvent& event);
    void answer(const XSelectionRequestEvent& request);
    bool sendText(Window requestor, Atom property, Atom target);
    void continueTransfer(const XPropertyEvent& event);
    void readBy(Window requestor);
    bool ofReader(Window window) const;
    // Asks the reader for the proof that it handled everything so far; false
    // when it answers no pings.
    bool ping();
    void answered();
    Window openQuestion();
    void finishTaken();
    void report(void (ClipboardOffer::*signal)());
};

bool X11ClipboardOffer::Owner::open(QString* error)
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
    notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { drain(); });
    pingTimer = new QTimer;
    pingTimer->setSingleShot(true);
    // A reader too busy to answer did read the text: that read is taken.
    QObject::connect(pingTimer, &QTimer::timeout, pingTimer, [this] {
        if (stage == Stage::confirming || stage == Stage::closing)
            finishTaken();
    });
    return true;
}

void X11ClipboardOffer::Owner::close()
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

Time X11ClipboardOffer::Owner::serverTime()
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

bool X11ClipboardOffer::Owner::start(const QString& content, bool primary, QString* error)
{
    if (!open(error))
        return false;
    transfers.clear();
    stage = Stage::offered;
    created.clear();
    question = 0;
    pingTimer->stop();
    utf8Text = content.toUtf8();
    latin1Text = content.toLatin1();
    readerBase = 0;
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
            reader = focus;
        }
    }
    if (clients)
        XFree(clients);
    since = serverTime();
    X11Display::takeLastError();
    XSetSelectionOwner(display, clipboard, window, since);
    if (primary)
        XSetSelectionOwner(display, XA_PRIMARY, window, since);
    ownsClipboard = XGetSelectionOwner(display, clipboard) == window;
    ownsPrimary = primary && XGetSelectionOwner(display, XA_PRIMARY) == window;
    pending = ownsClipboard && (ownsPrimary || !primary);
    drain();
    if (!pending && error)
        *error = QStringLiteral("the X server did not give the clipboard");
    return pending;
}

void X11ClipboardOffer::Owner::drain()
{
    while (display && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
}

void X11ClipboardOffer::Owner::handle(XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        answer(event.xselectionrequest);
        break;
    case SelectionClear:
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
                finishTaken();
        }
        break;
    case ClientMessage:
        if (X11Ping::isAnswer(display, event, pingToken))
            answered();
        break;
    default:
        break;
    }
}

void X11ClipboardOffer::Owner::answer(const XSelectionRequestEvent& request)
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
            read = sendText(request.requestor, property, request.target);
            reply.xselection.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
    if (read)
        readBy(request.requestor);
}

bool X11ClipboardOffer::Owner::sendText(Window requestor, Atom property, Atom target)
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
    transfers.push_back({requestor, property, type, data, 0});
    return false;
}

void X11ClipboardOffer::Owner::continueTransfer(const XPropertyEvent& event)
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
        transfers.erase(it);
        XSelectInput(display, requestor, NoEventMask);
        readBy(requestor);
    }
}

void X11ClipboardOffer::Owner::readBy(Window requestor)
{
    if (readerBase != 0 && (requestor & ~idMask) != readerBase)
        return;
    // While a question is open, its reads are its own.
    if (!pending || stage != Stage::offered)
        return;
    stage = Stage::confirming;
    if (!ping())
        finishTaken();
}

bool X11ClipboardOffer::Owner::ofReader(Window window) const
{
    return readerBase != 0 && (window & ~idMask) == readerBase;
}

bool X11ClipboardOffer::Owner::ping()
{
    const Window target = reader ? X11Ping::target(display, reader) : 0;
    if (!target)
        return false;
    X11Ping::send(display, target, ++pingToken);
    pingTimer->start(confirmMs);
    return true;
}

void X11ClipboardOffer::Owner::answered()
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
        X11Display::takeLastError();
        XWindowAttributes attributes{};
        const bool shown = XGetWindowAttributes(display, question, &attributes) && X11Display::takeLastError() == 0;
        if (!shown) {
            stage = Stage::closing;
            question = 0;
            if (!ping())
                finishTaken();
        }
    } else if (stage == Stage::closing) {
        finishTaken();
    }
}

Window X11ClipboardOffer::Owner::openQuestion()
{
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        X11Display::takeLastError();
        XWindowAttributes attributes{};
        Window parent = 0;
        const bool exists = XGetWindowAttributes(display, *it, &attributes) && X11Display::takeLastError() == 0;
        if (exists && !attributes.override_redirect && XGetTransientForHint(display, *it, &parent) && parent != 0)
            return *it;
    }
    return 0;
}

void X11ClipboardOffer::Owner::finishTaken()
{
    pingTimer->stop();
    if (question) {
        // It may be gone meanwhile: the error is this connection's own.
        XSelectInput(display, question, NoEventMask);
        XSync(display, False);
        X11Display::takeLastError();
    }
    question = 0;
    created.clear();
    stage = Stage::offered;
    if (pending) {
        pending = false;
        report(&ClipboardOffer::taken);
    }
}

void X11ClipboardOffer::Owner::report(void (ClipboardOffer::*signal)())
{
    ClipboardOffer* target = offer;
    QMetaObject::invokeMethod(target, [target, signal] { Q_EMIT(target->*signal)(); }, Qt::QueuedConnection);
}

X11ClipboardOffer::X11ClipboardOffer()
    : m_owner(std::make_unique<Owner>())
{
    m_owner->offer = this;
    m_thread.setObjectName(QStringLiteral("kesto.clipboard"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

X11ClipboardOffer::~X11ClipboardOffer()
{
    Owner* owner = m_owner.get();
    QMetaObject::invokeMethod(m_context, [owner] { owner->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool X11ClipboardOffer::offer(const QString& text, bool primary, QString* error)
{
    bool started = false;
    QString failure;
    Owner* owner = m_owner.get();
    QMetaObject::invokeMethod(
        m_context, [&] { started = owner->start(text, primary, &failure); }, Qt::BlockingQueuedConnection);
    if (!started && error)
        *error = failure;
    return started;
}

void X11ClipboardOffer::announceTime()
{
    Owner* owner = m_owner.get();
    QMetaObject::invokeMethod(
        m_context,
        [owner] {
            if (owner->display) {
                owner->serverTime();
                owner->drain();
            }
        },
        Qt::BlockingQueuedConnection);
}

bool X11ClipboardOffer::givenBack(bool clipboard, bool primary)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return true;
    const unsigned long ownBase = xcb_get_setup(x11->connection())->resource_id_base;
    Owner* owner = m_owner.get();
    bool held = true;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            // Without the client ids the owner cannot be told apart.
            if (!owner->display || owner->idMask == 0)
                return;
            auto ours = [&](Atom selection) {
                return (XGetSelectionOwner(owner->display, selection) & ~owner->idMask) == ownBase;
            };
            held = (!clipboard || ours(owner->clipboard)) && (!primary || ours(XA_PRIMARY));
            owner->drain();
        },
        Qt::BlockingQueuedConnection);
    return held;
}
