#pragma once

#include <QAudioFormat>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>

class PulseConnection;
struct pa_context;
struct pa_server_info;
struct pa_source_info;

// What the sound server says of its sources, heard on the application's one
// connection and kept current from its events: the sources, which of them
// is the server's default (what "System default" records from), and the
// removal of a source (a headset unplugged, a module unloaded). The server
// carries a stream recording from a removed source on from another source,
// a monitor of the speakers if need be, and says nothing to the stream
// itself; this is how a recording learns that its microphone is gone.
// Starts again on every new context of the connection, so it outlives a
// restart of the server.
class PulseSourceWatch final
{
public:
    using Handler = std::function<void()>;

    struct Source
    {
        QString name;        // the server's name; the id the settings store
        QString description; // for people
        QAudioFormat format; // what it runs in natively
        bool muted = false;      // muted in the sound settings
        bool volumeZero = false; // its volume turned all the way down
        bool operator==(const Source&) const = default;
    };

    struct Sources
    {
        QList<Source> microphones; // monitors of outputs left out, in the server's order
        QStringList monitors;      // the names of the monitors of outputs
        QHash<QString, QString> monitorDescriptions; // name -> description, for people
        QString defaultName;       // the server's default source, a monitor maybe
    };

    // changed runs on the connection's thread whenever the sources or the
    // default changed, or the server went away; keep it short.
    PulseSourceWatch(PulseConnection& connection, std::function<void()> changed);
    ~PulseSourceWatch();
    PulseSourceWatch(const PulseSourceWatch&) = delete;
    PulseSourceWatch& operator=(const PulseSourceWatch&) = delete;

    // The server's sources now; after a restart of the server asks it again,
    // waiting up to waitMs for its answer. Empty when it cannot be reached.
    Sources sources(int waitMs) const;

    // lost runs once, on the connection's thread with its loop locked, when
    // the source of this index goes away; keep it short. Returns a token for
    // unwatch(). Watches end with the connection's context.
    quint64 watch(uint32_t index, Handler lost);
    // After it returns, the handler of that token never runs.
    void unwatch(quint64 token);

private:
    friend struct PulseSourceWatchCallbacks; // the server's callbacks, on the connection's thread

    void connected(pa_context* context);
    void disconnected();
    void learned(const pa_source_info& info);
    void removed(uint32_t index);
    void serverInfo(const pa_server_info& info);
    void listed();

    PulseConnection& m_connection;
    const std::function<void()> m_changed;

    // Guarded by the connection's lock.
    bool m_live = false;         // the current context was ready
    bool m_listed = false;       // its sources were listed
    bool m_serverKnown = false;  // its server info arrived
    std::map<uint32_t, Source> m_sources; // index -> source, microphones only
    std::map<uint32_t, Source> m_monitors; // index -> monitor of an output
    QString m_defaultName;
    struct Watch
    {
        uint32_t index;
        Handler lost;
    };
    std::map<quint64, Watch> m_watches;
    quint64 m_lastToken = 0;
};
