#include "platform/EventTimeMap.h"

#include <algorithm>

qint64 EventTimeMap::unwrap(quint32 eventMs)
{
    if (!m_last) {
        m_last = qint64(eventMs);
        return *m_last;
    }
    // The step from the last time, read as signed: a wrap goes forward and an
    // event stamped a little earlier than the last one stays earlier.
    const qint32 step = qint32(eventMs - quint32(quint64(*m_last) & 0xFFFFFFFFu));
    m_last = *m_last + step;
    return *m_last;
}

qint64 EventTimeMap::place(quint32 eventMs, qint64 localMs)
{
    const qint64 event = unwrap(eventMs);
    const qint64 offset = localMs - event;
    m_offset = m_offset ? std::min(*m_offset, offset) : offset;
    return event + *m_offset;
}
