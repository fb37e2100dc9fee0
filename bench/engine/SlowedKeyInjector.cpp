#include "SlowedKeyInjector.h"

#include "BenchReport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

SlowedKeyInjector::SlowedKeyInjector(KeyInjector& inner) : m_inner(inner)
{
    if (BenchReport::slowed("typing sends"))
        m_x = XOpenDisplay(nullptr);
}

SlowedKeyInjector::~SlowedKeyInjector()
{
    if (m_x)
        XCloseDisplay(m_x);
}

bool SlowedKeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    const bool sent = m_inner.pressKey(key, modifiers);
    slowStep();
    return sent;
}

void SlowedKeyInjector::prepareTyping(const QString& text)
{
    m_step.start();
    m_inner.prepareTyping(text);
}

qsizetype SlowedKeyInjector::typeText(const QString& text)
{
    const qsizetype typed = m_inner.typeText(text);
    slowStep();
    return typed;
}

bool SlowedKeyInjector::finishTyping()
{
    const bool read = m_inner.finishTyping();
    slowStep();
    return read;
}

void SlowedKeyInjector::slowStep()
{
    // The step since the last one ended: the typing's pause before it, and
    // its own keys.
    const double ms = double(m_step.nsecsElapsed()) / 1e6;
    BenchReport::slowDownByWaiting("typing pauses", ms);
    BenchReport::slowDownFor("typing CPU", ms);
    if (m_x) {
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
