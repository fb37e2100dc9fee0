/*
 * Polls whether another program holds the current talk key. watch() checks at once and starts a
 * clock chain in which each firing checks again and reschedules. check() logs only when the answer
 * changes and mirrors it into AppState.
 */
#include "shell/TalkKeyWatch.h"

#include "core/Log.h"
#include "engine/HotkeyMonitor.h"
#include "platform/KeyGrabs.h"

TalkKeyWatch::TalkKeyWatch(AppState& state, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(clock)
{
}

TalkKeyWatch::~TalkKeyWatch()
{
    if (m_timer)
        m_clock.cancel(*m_timer);
}

void TalkKeyWatch::watch(HotkeyKind kind)
{
    m_kind = kind;
    // From nothing, an unknown or taken answer is logged at once; free stays silent unless it
    // follows taken.
    m_said = Said::nothing;
    check();
    schedule();
}

bool TalkKeyWatch::refusesPress()
{
    if (!m_kind)
        return false;
    check();
    // m_told is never cleared, so only the first held press in a run is refused.
    if (!m_state.talkKeyTaken() || m_told)
        return false;
    m_told = true;
    return true;
}

void TalkKeyWatch::schedule()
{
    if (m_timer)
        m_clock.cancel(*m_timer);
    m_timer = m_clock.schedule(m_periodMs, this, [this] {
        // Cleared first so that schedule() does not cancel the timer that just fired.
        m_timer.reset();
        check();
        schedule();
    });
}

void TalkKeyWatch::check()
{
    if (!m_kind)
        return;
    QString error;
    const std::optional<bool> taken = KeyGrabs::takenByAnother(HotkeyMonitor::chord(*m_kind), &error);
    const Said now = !taken ? Said::unknown : *taken ? Said::taken : Said::free;
    if (now != m_said) {
        const QString keys = keycaps(*m_kind).join(QStringLiteral(" + "));
        if (now == Said::unknown)
            Log::write(QStringLiteral("whether another program holds the talk key is unknown: ") + error);
        else if (now == Said::taken)
            Log::write(QStringLiteral("another program has grabbed the talk key (") + keys
                       + QStringLiteral("); both act on it"));
        else if (m_said == Said::taken)
            Log::write(QStringLiteral("another program no longer holds the talk key (") + keys + u')');
        m_said = now;
    }
    // An unknown answer is stored as not taken.
    m_state.setTalkKeyTaken(taken.value_or(false));
}
