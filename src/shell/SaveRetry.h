#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <optional>

class AppState;

// What could not be written (a store file, a recording to keep) is written
// again as soon as there may be room: on a timer that waits longer after each
// failed try, at every later change, and one last time at quit. Main thread.
class SaveRetry final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 firstDelayMs = 2000;
    static constexpr qint64 longestDelayMs = 60000;

    SaveRetry(AppState& state, Clock& clock, QObject* parent = nullptr);
    ~SaveRetry() override;

    // Tries everything that waits; true when nothing is left unsaved.
    bool attempt();
    // The last try before quitting, with a log line of what is lost when
    // something is still unsaved.
    void lastAttempt();

private:
    void schedule();

    AppState& m_state;
    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;
    qint64 m_delayMs = firstDelayMs;
    bool m_attempting = false;
};
