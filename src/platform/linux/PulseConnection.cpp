/*
 * Runs one threaded client loop of the sound server on its own thread and keeps one context on it,
 * making a new context when asked after the old one failed. The constructor starts the loop thread
 * and begins connecting under the loop's lock. State changes arrive on the loop thread through
 * stateChanged, which tells the listener and signals waiters. Other threads lock, call ready() or
 * waitFor(), which sleep in wait() until signal() or a timer on the loop wakes them, and then
 * unlock.
 */
#include "platform/linux/PulseConnection.h"

#include "platform/linux/ThreadLatency.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <utility>

struct PulseConnectionCallbacks
{
    static void stateChanged(pa_context* context, void* self)
    {
        static_cast<PulseConnection*>(self)->stateChanged(context);
    }

    // Lives on the waiting caller's stack in waitFor; the timer writes passed and wakes the
    // waiter, so waitFor frees the timer before this goes out of scope.
    struct Deadline
    {
        PulseConnection* connection;
        bool passed = false;
    };

    static void timedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* deadline)
    {
        auto* it = static_cast<Deadline*>(deadline);
        it->passed = true;
        it->connection->signal();
    }
};

namespace {

// The callbacks are cleared before disconnecting, so a dropped context can no longer call into
// this object or into the watch that subscribed on it.
void drop(pa_context* context)
{
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

} // namespace

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    pa_threaded_mainloop_set_name(m_loop, "kesto.pulse");
    // The callback runs once on the loop's own thread as it starts, so the latency setting applies
    // to that thread and not to the constructor's.
    pa_threaded_mainloop_once_unlocked(
        m_loop, [](pa_threaded_mainloop*, void*) { ThreadLatency::wakePromptly(); }, nullptr);
    // On failure m_loop stays null: lock, unlock and close then do nothing, and ready() reports
    // the server unreachable.
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    // connect() touches the context, which the now-running loop thread also uses, so it needs the
    // lock.
    lock();
    connect();
    unlock();
}

PulseConnection::~PulseConnection()
{
    close();
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::close()
{
    // The exchange means that only the first call does anything; the destructor's own call after
    // the owner's close() returns at once.
    if (!m_loop || std::exchange(m_closed, true))
        return;
    // Stopping the loop waits for its thread to end, so dropping the context afterwards races with
    // no callback.
    pa_threaded_mainloop_stop(m_loop);
    if (m_context)
        drop(std::exchange(m_context, nullptr));
}

void PulseConnection::setListener(Listener listener)
{
    m_listener = std::move(listener);
    // stateChanged fires only on changes, so a listener set after the context became ready would
    // otherwise never hear of it.
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY && m_listener.connected)
        m_listener.connected(m_context);
}

void PulseConnection::connect()
{
    if (m_context)
        drop(std::exchange(m_context, nullptr));
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Kesto Viruz");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, PulseConnectionCallbacks::stateChanged, this);
    // On an immediate failure the context is released and m_context stays null, which ready()
    // reports as unreachable.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_unref(std::exchange(m_context, nullptr));
    }
}

void PulseConnection::stateChanged(pa_context* context)
{
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY && m_listener.connected)
        m_listener.connected(context);
    else if (!PA_CONTEXT_IS_GOOD(state) && m_listener.disconnected)
        m_listener.disconnected();
    // signal() comes on every state, so a waitFor sleeping on this context checks again both on
    // success and on failure.
    signal();
}

pa_context* PulseConnection::ready(int waitMs, QString* error)
{
    if (!m_loop || m_closed) {
        if (error)
            *error = QStringLiteral("The sound server could not be reached.");
        return nullptr;
    }
    // The server may have restarted since: one fresh attempt.
    if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        connect();
    if (!m_context) {
        if (error)
            *error = QStringLiteral("The sound server could not be reached.");
        return nullptr;
    }
    const bool answered = waitFor([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }, waitMs);
    if (answered)
        return m_context;
    // A context still in a good state was still connecting when the deadline passed; any other
    // state means the attempt failed.
    if (error)
        *error = PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))
            ? QStringLiteral("The sound server did not answer in time.")
            : QStringLiteral("The sound server could not be reached.");
    return nullptr;
}

bool PulseConnection::waitFor(const std::function<bool()>& done, int waitMs)
{
    if (done())
        return true;
    if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return false;
    PulseConnectionCallbacks::Deadline deadline{this};
    pa_context* context = m_context;
    // The timer fires timedOut on the loop thread; for example, waitMs 500 sets it 500 × 1000 =
    // 500000 µs after now.
    pa_time_event* timer = pa_context_rttime_new(context, pa_rtclock_now() + pa_usec_t(waitMs) * PA_USEC_PER_MSEC,
                                                 PulseConnectionCallbacks::timedOut, &deadline);
    // The wait also ends when another caller replaced the context while the lock was released, or
    // when the context failed.
    while (!done() && context == m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && !deadline.passed)
        wait();
    if (timer)
        pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
    return done();
}

void PulseConnection::lock()
{
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

void PulseConnection::unlock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

void PulseConnection::signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::wait()
{
    pa_threaded_mainloop_wait(m_loop);
}
