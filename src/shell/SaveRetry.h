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
    // The last try before quitting; what is still unsaved then waits in
    // this data folder's fallback folder ("unsaved"), with a log line.
    void lastAttempt();
    // At start, before anything is saved: what an earlier run kept in the
    // fallback folder because the data folder refused it goes back into the
    // stores, newer than what their files hold, and what it deleted stays
    // deleted. Returns how many files were put back.
    static int restoreKept(AppState& state);
    // Where the stores wait that could not be saved at quit.
    static QString keptFolder();

private:
    void schedule();

    AppState& m_state;
    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;
    qint64 m_delayMs = firstDelayMs;
    bool m_attempting = false;
};
