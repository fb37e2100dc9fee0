#include "platform/linux/PulseConnection.h"

#include "platform/linux/ThreadLatency.h"

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

struct PulseConnectionCallbacks
{
    static void stateChanged(pa_context*, void* self)
    {
        static_cast<PulseConnection*>(self)->signal();
    }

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

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    pa_threaded_mainloop_set_name(m_loop, "kesto.pulse");
    pa_threaded_mainloop_once_unlocked(
        m_loop, [](pa_threaded_mainloop*, void*) { ThreadLatency::wakePromptly(); }, nullptr);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return;
    }
    lock();
    connect();
    unlock();
}

PulseConnection::~PulseConnection()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::connect()
{
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Kesto Viruz");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, PulseConnectionCallbacks::stateChanged, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

pa_context* PulseConnection::ready(int waitMs, QString* error)
{
    if (!m_loop) {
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
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    PulseConnectionCallbacks::Deadline deadline{this};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    pa_time_event* timer = pa_context_rttime_new(m_context, pa_rtclock_now() + pa_usec_t(waitMs) * PA_USEC_PER_MSEC,
                                                 PulseConnectionCallbacks::timedOut, &deadline);
    while (pa_context_get_state(m_context) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))
           && !deadline.passed)
        wait();
    if (timer)
        api->time_free(timer);
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return m_context;
    if (error)
        *error = deadline.passed ? QStringLiteral("The sound server did not answer in time.")
                      : QStringLiteral("The sound server could not be reached.");
    return nullptr;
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
