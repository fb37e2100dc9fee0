#pragma once

#include "platform/AudioBackend.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <optional>

class PulseConnection;
class PulseSourceWatch;
struct pa_stream;

// A record stream of one source of the sound server, straight on the
// server's protocol: starting it is one request on a connection already
// made, so that on a busy computer the microphone hears from the moment the
// talk key went down, not from when a heavier audio stack got round to it.
// Buffers come every 20 ms, on the connection's thread.
class PulseCaptureStream final : public AudioInputStream
{
public:
    PulseCaptureStream(PulseConnection& connection, PulseSourceWatch& sourceWatch, QString source,
                       QAudioFormat format);
    ~PulseCaptureStream() override;

    QAudioFormat format() const override { return m_format; }
    bool start(BufferHandler onBuffer, QString* error) override;
    void stop(std::function<void()> stopped) override;
    bool isRunning() const override { return m_running && !*m_lost; }

private:
    friend struct PulseCaptureCallbacks; // the server's callbacks, on the connection's thread

    // With the connection locked.
    void read(pa_stream* stream);
    static std::optional<Timing> timingOf(pa_stream* stream);
    void stateChanged();
    void close();
    // Ends a stream that no callback may reach any more.
    static void release(pa_stream* stream);
    void unwatch();
    // Runs the handler on the main thread, unless the stream is gone by then.
    void tell(std::function<void()> AudioInputStream::*handler);

    PulseConnection& m_connection;
    PulseSourceWatch& m_sourceWatch;
    const QString m_source; // the server's name of the device
    const QAudioFormat m_format;
    pa_stream* m_stream = nullptr;  // guarded by the connection's lock
    BufferHandler m_onBuffer;       // guarded by the connection's lock
    bool m_resumed = false;         // the source resumed since the last read; the same lock
    std::atomic<bool> m_running{false};
    std::shared_ptr<std::atomic<bool>> m_lost; // set on the watch's thread
    std::optional<quint64> m_watch;
    QObject* m_context; // gone with the stream, so late reports to the main thread are dropped
};
