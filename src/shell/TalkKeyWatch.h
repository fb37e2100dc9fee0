#pragma once

#include "core/AppState.h"
#include "core/Config.h"
#include "platform/Clock.h"

#include <QObject>

#include <optional>

// Whether another program holds the talk key for itself (a passive grab of
// the desktop's shortcut daemon or shell), asked when the key is set, every
// checkMs after, and at each press, so that a grab made at any time is
// found. AppState says so for the settings and the wizard, the log when it
// changes. Main thread only.
class TalkKeyWatch final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 checkMs = 10000;

    TalkKeyWatch(AppState& state, Clock& clock, QObject* parent = nullptr);
    ~TalkKeyWatch() override;

    // The talk key is now kind: asked at once, then again and again.
    void watch(HotkeyKind kind);
    // The talk key went down. Asked again now, when the keys are down and a
    // grab tried for the question cannot take a press from the user. True
    // the first time in a run the key is found held: that press starts
    // nothing, so that the user is told before both programs act on it.
    bool refusesPress();
    // How often it is asked from the next time on (checkMs unless a test
    // asks more often).
    void setPeriodMs(qint64 ms) { m_periodMs = ms; }

private:
    void check();
    void schedule();

    AppState& m_state;
    Clock& m_clock;
    std::optional<HotkeyKind> m_kind;
    std::optional<Clock::TimerId> m_timer;
    qint64 m_periodMs = checkMs;
    // What the log last said of the key being watched.
    enum class Said { nothing, unknown, free, taken };
    Said m_said = Said::nothing;
    bool m_told = false;          // a press was refused for it in this run
};
