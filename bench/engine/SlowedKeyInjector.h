#pragma once

#include "platform/KeyInjector.h"

#include <QElapsedTimer>

typedef struct _XDisplay Display;

// The desktop's key injector, which the typing benchmark's teeth check makes
// twice as slow in one of three ways (KESTO_BENCH_SLOWDOWN): "typing pauses"
// waits again as long as each step of the typing took (the pause before it
// and its keys), "typing sends" spends that long again sending keys that
// type nothing (Shift pressed and released) to the target, and "typing CPU"
// spins for that long. Unslowed, it only passes each call on.
class SlowedKeyInjector final : public KeyInjector
{
public:
    explicit SlowedKeyInjector(KeyInjector& inner);
    ~SlowedKeyInjector() override;

    bool isAvailable(QString* error) override { return m_inner.isAvailable(error); }
    bool pressKey(Key key, KeySource::Modifiers modifiers) override;
    bool userHoldsKeys() override { return m_inner.userHoldsKeys(); }
    quint64 focusWindow() override { return m_inner.focusWindow(); }
    void prepareTyping(const QString& text) override;
    qsizetype typeText(const QString& text) override;
    bool finishTyping() override;

private:
    void slowStep();

    KeyInjector& m_inner;
    Display* m_x = nullptr; // for the keys that type nothing
    QElapsedTimer m_step;
};
