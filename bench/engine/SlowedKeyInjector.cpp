#include "SlowedKeyInjector.h"

#include "BenchReport.h"
#include "platform/linux/X11Ping.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

SlowedKeyInjector::SlowedKeyInjector(KeyInjector& inner) : m_inner(inner)
{
    if (BenchReport::slowsPath("typing sends"))
        m_x = XOpenDisplay(nullptr);
}

SlowedKeyInjector::~SlowedKeyInjector()
{
    if (m_x)
        XCloseDisplay(m_x);
}

KeyInjector::Press SlowedKeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    const Press sent = m_inner.pressKey(key, modifiers);
    slowStep(true);
    return sent;
}

bool SlowedKeyInjector::typeKey(Key key, KeySource::Modifiers modifiers)
{
    const bool sent = m_inner.typeKey(key, modifiers);
    slowStep(true);
    return sent;
}

qsizetype SlowedKeyInjector::typeText(const QString& text)
{
    const qsizetype typed = m_inner.typeText(text);
    slowStep(true);
    return typed;
}

bool SlowedKeyInjector::finishTyping()
{
    const bool read = m_inner.finishTyping();
    slowStep(false);
    return read;
}

void SlowedKeyInjector::arrived()
{
    slowStep(false);
    if (!m_x)
        return;
    // The keys sent after the last of the text may not be read yet. The
    // target answers a ping once it has handled every key sent before it;
    // one that answers none is given no more time.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_x, &focus, &revert);
    const Window target = focus > PointerRoot ? X11Ping::target(m_x, focus) : 0;
    if (!target)
        return;
    const Window root = DefaultRootWindow(m_x);
    XSelectInput(m_x, root, StructureNotifyMask | SubstructureNotifyMask);
    X11Ping::send(m_x, target, ++m_pingToken);
    QElapsedTimer waited;
    waited.start();
    bool answered = false;
    while (!answered && waited.elapsed() < 10000) {
        while (!answered && XPending(m_x)) {
            XEvent reply;
            XNextEvent(m_x, &reply);
            answered = X11Ping::isAnswer(m_x, reply, m_pingToken);
        }
        pollfd fd{ConnectionNumber(m_x), POLLIN, 0};
        if (!answered)
            poll(&fd, 1, 20);
    }
    XSelectInput(m_x, root, NoEventMask);
    XSync(m_x, True);
}

void SlowedKeyInjector::slowStep(bool sentKeys)
{
    // The step since the last one ended: the typing's pause before it, its
    // own keys and its waits.
    const double ms = double(m_step.nsecsElapsed()) / 1e6;
    BenchReport::slowDownByWaiting("typing pauses", ms);
    BenchReport::slowDownFor("typing CPU", ms);
    // A step that sent no key (the end, waiting for the target) is not
    // slowed by sending: the keys would come after the text, for the target
    // to read after it has shown.
    if (!sentKeys)
        BenchReport::slowDownByWaiting("typing sends", ms);
    if (m_x && sentKeys && BenchReport::slowed("typing sends")) {
        const KeyCode shift = XKeysymToKeycode(m_x, XK_Shift_L);
        QElapsedTimer sending;
        sending.start();
        do {
            XTestFakeKeyEvent(m_x, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_x, shift, False, CurrentTime);
            XSync(m_x, False);
        } while (double(sending.nsecsElapsed()) / 1e6 < ms);
    }
    m_step.start();
}
