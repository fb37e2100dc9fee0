#pragma once

#include <QString>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the sound server (PulseAudio, or PipeWire's PulseAudio
// service) on a thread of its own, made when the application starts, so that
// a microphone stream opened when the talk key goes down costs one request
// and nothing else. Holds no stream by itself: nothing is recorded until a
// stream asks. Never starts a server.
class PulseConnection final
{
public:
    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The context once it is ready, waiting up to waitMs for a connection
    // still being made, and trying once more when the server went away.
    // Called with the loop locked; null, with error filled, when the server
    // cannot be reached.
    pa_context* ready(int waitMs, QString* error);

    void lock();
    void unlock();
    // Wakes every thread waiting in wait(); called on the loop's thread.
    void signal();
    // Releases the lock until signal(); with the loop locked.
    void wait();

private:
    friend struct PulseConnectionCallbacks;

    void connect();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};
