#include "WatchedClock.h"

#include <memory>

Clock::TimerId WatchedClock::schedule(qint64 delayMs, QObject* context, std::function<void()> fn)
{
    // A shared cell holds the id, because the callback is made before schedule() returns the id it
    // must remove.
    auto id = std::make_shared<TimerId>(0);
    *id = Clock::system().schedule(delayMs, context, [this, id, fn = std::move(fn)] {
        m_pending.remove(*id);
        fn();
    });
    m_pending.insert(*id);
    return *id;
}

void WatchedClock::cancel(TimerId id)
{
    m_pending.remove(id);
    Clock::system().cancel(id);
}
