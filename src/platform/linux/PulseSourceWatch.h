#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

struct pa_context;
struct pa_source_info;
struct pa_threaded_mainloop;

// Hears the sound server remove a source (a headset unplugged, a module
// unloaded). The server carries a stream recording from it on from another
// source, a monitor of the speakers if need be, and says nothing to the
// stream itself; this is how a recording learns that its microphone is gone.
// One connection of its own, on its own thread; no server, no watch.
class PulseSourceWatch final
{
public:
    using Handler = std::function<void()>;

    PulseSourceWatch();
    ~PulseSourceWatch();
    PulseSourceWatch(const PulseSourceWatch&) = delete;
    PulseSourceWatch& operator=(const PulseSourceWatch&) = delete;

    // lost runs once, on the watch's own thread, when the source of this
    // name goes away; keep it short. Returns a token for unwatch().
    quint64 watch(const QString& source, Handler lost);
    // After it returns, the handler of that token never runs.
    void unwatch(quint64 token);

private:
    friend struct PulseSourceWatchCallbacks; // the server's callbacks, on the watch's thread

    void learned(uint32_t index, const char* name);
    void removed(uint32_t index);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;

    std::mutex m_mutex; // guards the maps; handlers run under it
    std::map<uint32_t, QString> m_sources; // index -> name
    struct Watch
    {
        QString source;
        Handler lost;
    };
    std::map<quint64, Watch> m_watches;
    quint64 m_lastToken = 0;
};
