#pragma once

#include "platform/Clock.h"

#include <QSet>

// The real clock, knowing which of the callbacks scheduled on it are still to
// come: "nothing more happens" is then a state to wait for, not a time.
class WatchedClock final : public Clock
{
public:
    QDateTime now() const override { return Clock::system().now(); }
    qint64 monotonicMs() const override { return Clock::system().monotonicMs(); }
    TimerId schedule(qint64 delayMs, QObject* context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Callbacks scheduled and neither run nor cancelled yet.
    qsizetype pending() const { return m_pending.size(); }

private:
    QSet<TimerId> m_pending;
};
