/*
 * Test key source. start() fails while failure is set. press() and release() edit the set of held
 * modifiers and emit flagsChanged stamped with the clock's monotonic time. A change made while
 * unread is set waits in m_unread until poll().
 */
#include "FakeKeySource.h"

FakeKeySource::FakeKeySource(Clock& clock)
    : m_clock(clock)
{
}

bool FakeKeySource::start(QString* error)
{
    ++starts;
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    m_running = true;
    return true;
}

void FakeKeySource::stop()
{
    ++stops;
    m_running = false;
    // Stopping forgets held modifiers and pending events, so a restart begins with none held.
    m_flags = {};
    m_unread.clear();
}

void FakeKeySource::poll()
{
    for (const std::function<void()>& event : std::exchange(m_unread, {}))
        event();
}

void FakeKeySource::press(Modifier modifier, bool rightCommandKey)
{
    m_flags |= modifier;
    change(m_flags, rightCommandKey);
}

void FakeKeySource::release(Modifier modifier, bool rightCommandKey)
{
    m_flags &= ~Modifiers(modifier);
    change(m_flags, rightCommandKey);
}

void FakeKeySource::change(Modifiers flags, bool rightCommandKey)
{
    const qint64 at = m_clock.monotonicMs();
    auto event = [this, flags, rightCommandKey, at] { Q_EMIT flagsChanged(flags, rightCommandKey, at); };
    // unread covers one change only, since exchange resets it. The time stamp is taken now, so a
    // deferred event keeps its original time when poll() delivers it.
    if (std::exchange(unread, false))
        m_unread.push_back(event);
    else
        event();
}
