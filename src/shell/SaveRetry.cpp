#include "shell/SaveRetry.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "shell/StaleRecordings.h"

#include <algorithm>

SaveRetry::SaveRetry(AppState& state, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(clock)
{
    connect(&m_state, &AppState::saveFailed, this, [this] {
        if (!m_attempting)
            schedule();
    });
    // A later change may find room again: what waits goes with it.
    for (auto changed : {&AppState::historyChanged, &AppState::notesChanged, &AppState::configChanged}) {
        connect(&m_state, changed, this, [this] {
            if (m_state.hasUnsaved() && !m_attempting)
                attempt();
        });
    }
}

SaveRetry::~SaveRetry()
{
    if (m_timer)
        m_clock.cancel(*m_timer);
}

bool SaveRetry::attempt()
{
    m_attempting = true;
    bool saved = m_state.saveUnsaved();
    // A recording moves to its entry only once History on disk has that entry.
    if (!m_state.historyUnsaved() && !StaleRecordings::keepLinked(m_state).isEmpty())
        saved = m_state.saveUnsaved();
    m_attempting = false;
    if (saved) {
        if (m_timer)
            m_clock.cancel(*m_timer);
        m_timer.reset();
        m_delayMs = firstDelayMs;
        Log::write(QStringLiteral("what could not be saved is saved now"));
    } else if (!m_timer) {
        schedule();
    }
    return saved;
}

void SaveRetry::lastAttempt()
{
    if (!m_state.hasUnsaved())
        return;
    if (attempt()) {
        Log::write(QStringLiteral("quitting: the last attempt saved what was only in memory"));
        return;
    }
    Log::write(QStringLiteral("quitting: still not saved, what it held since the last save is lost: ")
               + m_state.unsavedReport().join(QStringLiteral("; ")));
}

void SaveRetry::schedule()
{
    if (m_timer)
        return;
    m_timer = m_clock.schedule(m_delayMs, this, [this] {
        m_timer.reset();
        m_delayMs = std::min(m_delayMs * 2, longestDelayMs);
        attempt();
    });
}
