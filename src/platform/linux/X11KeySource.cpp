#include "platform/linux/X11KeySource.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11InjectedKeys.h"
#include "platform/linux/ThreadLatency.h"
#include "platform/linux/X11Keycodes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

X11KeySource::X11KeySource(Clock& clock)
    : m_clock(clock)
{
}

X11KeySource::~X11KeySource()
{
    stop();
}

bool X11KeySource::start(QString* error)
{
    stop();
    QString reason;
    Display* display = X11Display::open(&reason);
    if (!display) {
        if (error)
            *error = reason;
        return false;
    }
    int event = 0;
    int errorBase = 0;
    if (!XQueryExtension(display, "XInputExtension", &m_opcode, &event, &errorBase)
        || !X11Display::hasXInput2(display)) {
        X11Display::close(display);
        if (error)
            *error = QStringLiteral("the X server has no XInput2 extension");
        return false;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);

    // The application's own synthetic keys come from the XTest keyboards.
    m_testDevices.clear();
    int count = 0;
    if (XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count)) {
        for (int i = 0; i < count; ++i) {
            if (devices[i].use == XISlaveKeyboard && QByteArray(devices[i].name).contains("XTEST"))
                m_testDevices.insert(devices[i].deviceid);
        }
        XIFreeDeviceInfo(devices);
    }

    // Keys already held when watching begins still count, so that their
    // release is not mistaken for nothing.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    m_down.clear();
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            m_down.insert(code);
    }
    XSync(display, False);
    // Keys sent before watching began are never reported.
    X11InjectedKeys::instance().forget();

    m_display = display;
    // A key read late is still placed where it happened, but the microphone
    // opens only when it is read.
    ThreadLatency::wakePromptly();
    sampleServerTime();
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11KeySource::readEvents);
    // Xlib may already hold events read during the set-up.
    readEvents();
    return true;
}

void X11KeySource::stop()
{
    m_notifier.reset();
    if (m_display) {
        X11Display::close(m_display);
        m_display = nullptr;
    }
    m_down.clear();
}

// One round trip while the application is likely idle, so that even the
// first key, read late on a busy computer, is placed where it happened.
void X11KeySource::sampleServerTime()
{
    Display* display = m_display;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const unsigned char nothing = 0;
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    m_times.place(quint32(event.xproperty.time), m_clock.monotonicMs());
    m_systemTimes.place(quint32(event.xproperty.time), Clock::system().monotonicMs());
    XDestroyWindow(display, window);
    XFlush(display);
}

void X11KeySource::readEvents()
{
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int type = cookie->evtype;
        const int detail = raw->detail;
        const qint64 atMs = m_times.place(quint32(raw->time), m_clock.monotonicMs());
        const qint64 systemNowMs = Clock::system().monotonicMs();
        const qint64 systemMs = m_systemTimes.place(quint32(raw->time), systemNowMs);
        const bool own = (type == XI_RawKeyPress || type == XI_RawKeyRelease) && m_testDevices.count(raw->sourceid)
            && X11InjectedKeys::instance().claim(detail, type == XI_RawKeyPress, raw->time, systemMs, systemNowMs);
        XFreeEventData(m_display, cookie);
        // The application's own keys are not the user's.
        if (own)
            continue;
        // Signals may reach code that stops this source; m_display is
        // checked again at the top of the loop.
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease)
            keyEvent(detail, type == XI_RawKeyPress, atMs);
        else if (type == XI_RawButtonPress && (detail == 1 || detail == 3))
            Q_EMIT mouseDown();
    }
}

void X11KeySource::keyEvent(int keycode, bool press, qint64 atMs)
{
    const bool changed = press ? m_down.insert(keycode).second : m_down.erase(keycode) > 0;
    if (!changed)
        return;
    if (X11Keycodes::isModifier(keycode))
        Q_EMIT flagsChanged(flags(), keycode == X11Keycodes::RightAlt, atMs);
    else if (press)
        Q_EMIT keyDown(keycode == X11Keycodes::Escape);
}

KeySource::Modifiers X11KeySource::flags() const
{
    Modifiers result;
    for (int code : m_down)
        result |= X11Keycodes::modifierOf(code);
    return result;
}
