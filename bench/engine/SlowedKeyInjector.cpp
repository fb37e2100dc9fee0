#include "SlowedKeyInjector.h"

#include "BenchReport.h"
#include "platform/linux/X11Ping.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <iterator>

namespace {

const char* const ways[] = {"typing pauses", "typing CPU", "typing sends"};

} // namespace

SlowedKeyInjector::SlowedKeyInjector(KeyInjector& inner) : m_inner(inner)
{
    if (std::any_of(std::begin(ways), std::end(ways), BenchReport::slowsPath)) {
        m_typingX = XOpenDisplay(nullptr);
        m_x = XOpenDisplay(nullptr);
    }
}

SlowedKeyInjector::~SlowedKeyInjector()
{
    for (Display* x : {m_typingX, m_x}) {
        if (x)
            XCloseDisplay(x);
    }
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
    // The keys sent after the last of the text may not be read yet.
    if (m_x && BenchReport::slowed("typing sends"))
        awaitTarget(m_x);
}

void SlowedKeyInjector::awaitTarget(Display* x)
{
    // The target answers a ping once it has handled every key sent before
    // it; one that answers none is given no more time.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    const Window target = focus > PointerRoot ? X11Ping::target(x, focus) : 0;
    if (!target)
        return;
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, StructureNotifyMask | SubstructureNotifyMask);
    const unsigned long token = ++m_pingToken;
    X11Ping::send(x, target, token);
    QElapsedTimer waited;
    waited.start();
    bool answered = false;
    while (!answered && waited.elapsed() < 10000) {
        while (!answered && XPending(x)) {
            XEvent reply;
            XNextEvent(x, &reply);
            answered = X11Ping::isAnswer(x, reply, token);
        }
        pollfd fd{ConnectionNumber(x), POLLIN, 0};
        if (!answered)
            poll(&fd, 1, 20);
    }
    XSelectInput(x, root, NoEventMask);
    XSync(x, True);
}

void SlowedKeyInjector::slowStep(bool sentKeys)
{
    // A target slower to read the keys than they go out would read them
    // while the slowdown waits, which would then delay nothing: a slowed
    // step ends once the target has read its keys.
    const bool slowing = std::any_of(std::begin(ways), std::end(ways), BenchReport::slowed);
    if (slowing && sentKeys && m_typingX)
        awaitTarget(m_typingX);
    // The step since the last one ended: the typing's pause before it, its
    // own keys, its waits and the target reading them.
    const double ms = double(m_step.nsecsElapsed()) / 1e6;
    BenchReport::slowDownByWaiting("typing pauses", ms);
    BenchReport::slowDownFor("typing CPU", ms);
    // A step that sent no key (the end, waiting for the target) is not
    // slowed by sending: the keys would come after the text, for the target
    // to read after it has shown.
    if (!sentKeys)
        BenchReport::slowDownByWaiting("typing sends", ms);
    if (m_typingX && sentKeys && BenchReport::slowed("typing sends")) {
        const KeyCode shift = XKeysymToKeycode(m_typingX, XK_Shift_L);
        QElapsedTimer sending;
        sending.start();
        do {
            XTestFakeKeyEvent(m_typingX, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_typingX, shift, False, CurrentTime);
            XSync(m_typingX, False);
        } while (double(sending.nsecsElapsed()) / 1e6 < ms);
        // Read before the next step begins, not counted in it.
        awaitTarget(m_typingX);
    }
    m_step.start();
}
