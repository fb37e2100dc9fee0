#include "platform/linux/X11InjectedKeys.h"

namespace {

// A sent event nobody claimed by then never reached a watcher (none ran):
// it must not take a later event of the user's for its own.
constexpr qint64 staleMs = 15000;

// Both clocks count whole milliseconds: an event of the key sent is placed
// at most this much before the moment it was told.
constexpr qint64 roundingMs = 5;

} // namespace

X11InjectedKeys& X11InjectedKeys::instance()
{
    static X11InjectedKeys keys;
    return keys;
}

void X11InjectedKeys::sent(int keycode, bool press, qint64 atMs)
{
    std::lock_guard lock(m_mutex);
    dropStale(atMs);
    m_sent.push_back({keycode, press, atMs});
}

bool X11InjectedKeys::claim(int keycode, bool press, unsigned long serverTime, qint64 eventMs, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    if (m_last.keycode == keycode && m_last.press == press && m_last.time == serverTime)
        return true;
    dropStale(nowMs);
    // The server reports them in the order sent: an event that is not the
    // next one expected is the user's.
    if (m_sent.empty() || m_sent.front().keycode != keycode || m_sent.front().press != press)
        return false;
    // So is one that happened before the key was sent: a busy interface
    // thread reads the user's tap only after its own paste chord went out.
    if (eventMs < m_sent.front().atMs - roundingMs)
        return false;
    m_sent.pop_front();
    m_last = {keycode, press, serverTime};
    return true;
}

void X11InjectedKeys::forget()
{
    std::lock_guard lock(m_mutex);
    m_sent.clear();
    m_last = {};
}

void X11InjectedKeys::dropStale(qint64 nowMs)
{
    while (!m_sent.empty() && nowMs - m_sent.front().atMs > staleMs)
        m_sent.pop_front();
}
