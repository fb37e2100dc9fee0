#pragma once

#include "platform/KeyInjector.h"

#include <QElapsedTimer>

typedef struct _XDisplay Display;

// The desktop's key injector, which the typing benchmark's teeth check makes
// twice as slow as a whole in one of three ways (KESTO_BENCH_SLOWDOWN):
// after each step of the typing, from begin() to arrived() (the pause before
// it, its keys, its waits for the target, and at the end the wait for the
// text to show), "typing pauses" waits as long again, "typing sends" spends
// as long again sending the target keys that type nothing (Shift pressed and
// released; the steps that send no key wait) and "typing CPU" spins for as
// long. Unslowed, it only passes each call on.
class SlowedKeyInjector final : public KeyInjector
{
public:
    explicit SlowedKeyInjector(KeyInjector& inner);
    ~SlowedKeyInjector() override;

    // A typing starts: its first step begins.
    void begin() { m_step.start(); }
    // Its text has reached the target: the wait for it is the last step.
    // Keys sent to slow it down are read by the target before this returns,
    // so that none is left for what the benchmark measures next.
    void arrived();

    bool isAvailable(QString* error) override { return m_inner.isAvailable(error); }
    Press pressKey(Key key, KeySource::Modifiers modifiers) override;
    bool userHoldsKeys() override { return m_inner.userHoldsKeys(); }
    quint64 focusWindow() override { return m_inner.focusWindow(); }
    void prepareTyping(const QString& text, quint64 window) override { m_inner.prepareTyping(text, window); }
    qsizetype typeText(const QString& text) override;
    bool typeKey(Key key, KeySource::Modifiers modifiers) override;
    Stop stopped() const override { return m_inner.stopped(); }
    bool finishTyping() override;

private:
    void slowStep(bool sentKeys);
    // Waits until the focused window has read every key sent so far.
    void awaitTarget(Display* x);

    KeyInjector& m_inner;
    // The typing's steps run on the typing thread and arrived() on the
    // caller's: a connection each, as Xlib wants.
    Display* m_typingX = nullptr;
    Display* m_x = nullptr;
    QElapsedTimer m_step;
    // Far from the injector's own tokens: its proofs see these answers too.
    unsigned long m_pingToken = 0x5a000000;
};
