#pragma once

#include <QtGlobal>

#include <deque>
#include <mutex>

// The key events this process itself sent through XTest, in the order sent,
// so that the talk key's watcher can tell them from the user's. The XTest
// device is not the sign: a remote desktop's keys come through it too. Each
// sent event is claimed by the raw event from that device that comes next
// with the same key and direction, unless that event happened before the
// key was sent; a raw event that repeats the one claimed last (the server
// reports some twice) is claimed with it. Any thread.
class X11InjectedKeys final
{
public:
    static X11InjectedKeys& instance();

    // The injector is about to send this key event; atMs on the system's
    // monotonic clock.
    void sent(int keycode, bool press, qint64 atMs);
    // Whether the raw XTest event is one this process sent (and takes it off
    // the list); serverTime is the event's own time, eventMs the same moment
    // placed on the system's monotonic clock (never earlier than it was).
    bool claim(int keycode, bool press, unsigned long serverTime, qint64 eventMs, qint64 nowMs);
    // A watcher starts: what was sent before it can never be claimed.
    void forget();

private:
    struct Sent
    {
        int keycode = 0;
        bool press = false;
        qint64 atMs = 0;
    };
    struct Claimed
    {
        int keycode = -1;
        bool press = false;
        unsigned long time = 0;
    };

    void dropStale(qint64 nowMs);

    std::mutex m_mutex;
    std::deque<Sent> m_sent;
    Claimed m_last;
};
