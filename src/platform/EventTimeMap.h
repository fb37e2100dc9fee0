#pragma once

#include <QtGlobal>

#include <optional>

// Places the times another clock gives its events (the X server's
// milliseconds: 32 bits, wrapping every 49.7 days) on the application's
// monotonic clock. The offset between the clocks is the smallest seen
// between an event's own time and the moment it was read: an event read late,
// by a busy application, then still keeps the moment it happened.
class EventTimeMap
{
public:
    // An event of time eventMs, read at localMs; returns its local moment,
    // never later than localMs.
    qint64 place(quint32 eventMs, qint64 localMs);

private:
    qint64 unwrap(quint32 eventMs);

    std::optional<qint64> m_last;   // the last event time, unwrapped
    std::optional<qint64> m_offset; // local minus event time, the smallest seen
};
