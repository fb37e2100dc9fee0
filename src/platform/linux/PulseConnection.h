#pragma once

#include <QString>

#include <functional>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the sound server (PulseAudio, or PipeWire's PulseAudio
// service) on a thread of its own, made when the application starts, so that
// a microphone stream opened when the talk key goes down costs one request
// and nothing else. Holds no stream by itself: nothing is recorded until a
// stream asks. Never starts a server. A context that saw the server go is
// dead for good: the next one asking for the connection makes a new one.
class PulseConnection final
{
public:
    // Told on the loop's thread, with the loop locked: connected each time a
    // context became ready (the first, and the one after every restart of the
    // server), disconnected when the server went away from it.
    struct Listener
    {
        std::function<void(pa_context*)> connected;
        std::function<void()> disconnected;
    };

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // With the loop locked; told at once when the context is ready already.
    void setListener(Listener listener);
    // Ends the loop's thread and the connection: no callback runs after it,
    // and nothing connects again. For the owner's destructor, before the
    // listener goes.
    void close();

    // The context once it is ready, waiting up to waitMs for a connection
    // still being made, and trying once more when the server went away.
    // Called with the loop locked; null, with error filled, when the server
    // cannot be reached.
    pa_context* ready(int waitMs, QString* error);
    // With the loop locked: waits until done() holds or waitMs passed, or
    // the connection is lost; whether done() holds.
    bool waitFor(const std::function<bool()>& done, int waitMs);

    void lock();
    void unlock();
    // Wakes every thread waiting in wait(); called on the loop's thread.
    void signal();
    // Releases the lock until signal(); with the loop locked.
    void wait();

private:
    friend struct PulseConnectionCallbacks;

    void connect();
    void stateChanged(pa_context* context);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_closed = false;
    Listener m_listener;
};
