#pragma once

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One open capture stream of a microphone. Buffers arrive on the audio thread;
// everything else is called, and calls back, on the main thread.
class AudioInputStream
{
public:
    // What the sound server says of a read's audio, on its own clock: how
    // long before the read its first frame was captured (negative for the
    // monitor of an output that renders ahead), and the latency the source
    // itself states; and whether the source was suspended before this
    // read, so that its audio follows a gap. The age is extrapolated when
    // the read's audio came after the server's last report of its timing:
    // right while the source delivered all along, too old after it dropped
    // out.
    struct Timing
    {
        qint64 ageUs = 0;
        qint64 sourceLatencyUs = 0;
        bool resumed = false;
        bool extrapolated = false;
        bool operator==(const Timing&) const = default;
    };
    // The timing is none when the server gave none for the read.
    using BufferHandler = std::function<void(const QAudioBuffer&, const std::optional<Timing>&)>;

    virtual ~AudioInputStream() = default;

    // The format the buffers come in.
    virtual QAudioFormat format() const = 0;
    // Starts delivering buffers to onBuffer (audio thread). False with a
    // description in error when the stream could not start.
    virtual bool start(BufferHandler onBuffer, QString* error) = 0;
    // Stops delivering; stopped() runs on the main thread once no buffer can
    // arrive any more, even when the stream object is gone by then. Safe to
    // call on a stream that never started.
    virtual void stop(std::function<void()> stopped) = 0;
    // False once the stream stopped, by stop() or because the device failed.
    virtual bool isRunning() const = 0;
    // Told (main thread) when the device stops delivering on its own.
    std::function<void()> onInterrupted;
    // Told (main thread) when the device went away while the stream ran.
    // The server may carry the stream on from another source (the speakers'
    // monitor); none of that reaches onBuffer.
    std::function<void()> onLost;
};

// The capture devices of the sound server. A small seam so that the recorder
// and the level meter run against a fake in unit tests.
class AudioBackend : public QObject
{
    Q_OBJECT

public:
    struct Input
    {
        QString id;   // stable across runs; what the settings store
        QString name; // for people
        bool operator==(const Input&) const = default;
    };

    using QObject::QObject;

    // The microphones, never the monitors of outputs, in the server's order.
    virtual QList<Input> inputs() const = 0;
    // The id of the server's default microphone; empty when there is none.
    virtual QString defaultInputId() const = 0;
    // The format a device runs in natively; invalid when the id is unknown.
    virtual QAudioFormat preferredFormat(const QString& id) const = 0;
    virtual bool isFormatSupported(const QString& id, const QAudioFormat& format) const = 0;
    // A stream on the device in the given format, not yet started; null with a
    // description in error when the device is unknown.
    virtual std::unique_ptr<AudioInputStream> openInput(const QString& id, const QAudioFormat& format,
                                                        QString* error) = 0;
    // Every source the server has, for saying why nothing can be recorded.
    struct Sources
    {
        QStringList microphones; // ids
        QStringList monitors;    // monitors of outputs: they hear what the computer plays
        QString defaultName;     // the server's default source, a monitor maybe; empty when none
        QHash<QString, QString> descriptions; // id -> the name people know it by, as the server gives it

        // The name people know a source by; its id when the server gave none.
        QString describe(const QString& id) const;
    };
    virtual Sources allSources() const;

    // What the sound server does to a microphone's sound before anyone
    // records it: nothing, or silences it all.
    enum class Silenced { no, muted, volumeZero };
    virtual Silenced silenced(const QString& id) const
    {
        Q_UNUSED(id);
        return Silenced::no;
    }

    // Whether a capture device can actually be opened; answered on the main thread.
    virtual void probeCapture(std::function<void(bool)> answer) = 0;

    // The sound server of this machine, created on first use.
    static AudioBackend& system();

Q_SIGNALS:
    void inputsChanged();
};
