#pragma once

#include "engine/AudioFailure.h"
#include "engine/AudioTimeline.h"
#include "engine/CaptureEngine.h"
#include "engine/LiveUpload.h"
#include "engine/WavWriter.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The one microphone recorder. Records the chosen microphone into a new
// temporary WAV (16 kHz, mono, 16-bit) and hands it over on stop. Two paths:
// the plain capture path, and the noise-reduction path through a capture
// engine, which falls back to the plain path whenever it cannot run.
// Every method is called on the main thread; completions and signals come
// on the main thread too.
class AudioRecorder final : public QObject
{
    Q_OBJECT

public:
    using Failure = AudioFailure;
    using Input = AudioBackend::Input;

    struct Recording
    {
        QString path;       // the caller owns the file from now on
        double duration = 0; // seconds
        QDateTime startedAt;
        // Its upload made while recording; null when none was asked for or
        // the stream could not be kept (the recorder restarted mid-way).
        std::shared_ptr<LiveUpload> live;
        // Seconds of what was said that the source never delivered (it
        // dropped out, or stopped before the end): silence in the file.
        double missing = 0;
        bool operator==(const Recording&) const = default;
    };
    using Completion = std::function<void(std::optional<Recording>)>;

    explicit AudioRecorder(AudioBackend& backend = AudioBackend::system(), Clock& clock = Clock::system(),
                           QObject* parent = nullptr);
    ~AudioRecorder() override;

    // How far back a prepared microphone keeps its audio.
    static constexpr qint64 keepMs = 10000;
    // How long a stop at a given moment waits, at most, for the audio up to
    // it, beyond the longest gap between deliveries its source had.
    static constexpr qint64 tailWaitMs = AudioTimeline::tailMarginMs;

    // Opens the microphone ahead of a recording that may follow, keeping
    // what it hears, so that the recording can begin at a moment already
    // past. Does nothing while a recording runs or a microphone is prepared.
    void prepare(const QString& deviceId, bool noiseReduction);
    // Closes a prepared microphone that no recording took; what it heard is
    // gone.
    void close();
    // Starts recording from the device with this id (empty: the default
    // microphone), with its upload made while recording when live is given.
    // The recording begins at fromMs (the clock's monotonic milliseconds)
    // when the prepared microphone heard that moment, else with its first
    // audio. Nothing when a recording runs afterwards, else the failure.
    std::optional<Failure> start(const QString& deviceId, bool noiseReduction,
                                 const std::optional<LiveUpload::Settings>& live = std::nullopt,
                                 std::optional<qint64> fromMs = std::nullopt);
    // Ends the recording at untilMs (none: now); the completion gets the
    // file, or nothing when nothing was recorded. Called at once when
    // nothing runs.
    void stop(Completion completion, std::optional<qint64> untilMs = std::nullopt);
    // Frees what is kept between recordings and not in use (termination).
    void release();
    // A stop still waiting for the audio up to its moment goes on with what
    // came (quitting, when timers no longer run).
    void stopWaiting() { runPendingStop(); }
    // Builds the noise-reduction engine ahead of the next recording.
    void prepareNoiseReduction(const QString& deviceId);

    bool isRecording() const { return m_isRecording; }
    bool isPrepared() const { return m_prepared.has_value(); }
    // When the running recording's first sample was captured; none before
    // its audio arrived.
    std::optional<qint64> audioStartMs() const;
    // The input level in dB full scale while recording.
    std::optional<float> level() const;

    QList<Input> inputs() const;
    // "System default", the device's name, or "Not connected".
    QString name(const QString& id) const;
    AudioBackend& backend() const { return m_backend; }
    // Whether a capture device can be opened; answered on the main thread.
    void requestPermission(std::function<void(bool)> answer);

Q_SIGNALS:
    // A recording reported as started could not be kept going on any path.
    void failed(const AudioFailure& failure);
    // The running recording's microphone went away. What it heard until then
    // is in the file and nothing after it is: the owner stops the recording.
    void microphoneLost();

private:
    static constexpr double recordingRate = 16000.0;
    // The noise-reduction engine's blocks.
    static constexpr qint64 tapMs = 20;
    // How often a stop waiting for its end looks whether the moments settled.
    static constexpr qint64 tailCheckMs = 50;

    struct CaptureRecording
    {
        quint64 run = 0;
        QString path;
        QDateTime startedAt;
        std::shared_ptr<WavWriter> writer;
        std::shared_ptr<LiveUpload> live;
        std::shared_ptr<AudioTimeline> timeline;
    };
    struct EngineRecording
    {
        std::shared_ptr<WavWriter> writer;
        QString path;
        QString deviceId; // as asked for, possibly empty
        QDateTime startedAt;
        std::shared_ptr<LiveUpload> live;
        std::shared_ptr<AudioTimeline> timeline;
    };
    // A microphone opened ahead of a recording.
    struct Prepared
    {
        QString deviceId;
        bool noiseReduction = false;
        bool engine = false; // else the plain capture stream
        std::shared_ptr<AudioTimeline> timeline;
    };

    // A new recording file and its writer, feeding a live upload when asked.
    std::shared_ptr<WavWriter> newWriter(const std::optional<LiveUpload::Settings>& live, QString* path,
                                         std::shared_ptr<LiveUpload>* upload, QString* error) const;
    std::shared_ptr<AudioTimeline> newTimeline() const;
    // Opens a stream (the noise-reduction engine's, or the plain one) and
    // records from it.
    std::optional<Failure> startStream(bool engine, const QString& deviceId,
                                       const std::optional<LiveUpload::Settings>& live, std::optional<qint64> fromMs);
    // A new recording file taking the open stream's audio from fromMs on;
    // when the file cannot be made the stream closes.
    std::optional<Failure> begin(bool engine, const QString& deviceId, const std::shared_ptr<AudioTimeline>& timeline,
                                 const std::optional<LiveUpload::Settings>& live, std::optional<qint64> fromMs);
    std::optional<Failure> openCapture(const QString& deviceId, const std::shared_ptr<AudioTimeline>& timeline);
    void stopCapture(Completion completion, std::optional<qint64> untilMs);
    void endOfFile(quint64 run, const CaptureRecording& recording, qint64 frames);
    void captureLost(quint64 run, const QString& logLine);
    void handOver(quint64 run, std::optional<Recording> recording);

    std::optional<Failure> openEngine(const QString& deviceId, const std::shared_ptr<AudioTimeline>& timeline);
    bool runEngine(const QString& device, const std::shared_ptr<AudioTimeline>& timeline, quint64 run,
                   Failure* failure);
    void stopEngineStream();
    void closePrepared(const Prepared& prepared);
    // Runs then once the timeline knows the span up to untilMs, or once the
    // stream stops delivering (running says whether it does), or when the
    // timeline's wait for the end is over; a start in between runs it first.
    void whenHeard(const std::shared_ptr<AudioTimeline>& timeline, qint64 untilMs, bool running,
                   std::function<void()> then);
    void checkTail(quint64 tail, const std::shared_ptr<AudioTimeline>& timeline, qint64 untilMs);
    void tailCame(quint64 tail);
    void runPendingStop();
    CaptureEngine* engineFor(const QString& device, Failure* failure);
    void watch(quint64 run);
    void stopWatching();
    void devicesChanged(quint64 run);
    void engineLost(quint64 run);
    void drained(quint64 run);
    void fallBack(quint64 run, const QString& deviceId);
    void stopEngine(Completion completion, std::optional<qint64> untilMs);

    QString newRecordingPath() const;

    AudioBackend& m_backend;
    Clock& m_clock;

    // Plain capture path: the stream is kept between recordings on one device.
    std::unique_ptr<AudioInputStream> m_session;
    QString m_sessionDeviceId;
    std::optional<CaptureRecording> m_capture;
    quint64 m_captureRun = 0;
    std::map<quint64, Completion> m_finished; // stops waiting for their file, by run
    std::shared_ptr<std::atomic<float>> m_captureLevel;

    // Noise-reduction path.
    std::unique_ptr<CaptureEngine> m_engine;
    int m_engineStops = 0; // engine stops still flushing
    QMetaObject::Connection m_engineObserver;
    std::optional<EngineRecording> m_engineRecording;
    std::optional<float> m_engineLevel;
    quint64 m_engineRun = 0;
    quint64 m_engineLostRun = 0; // the run whose loss was told
    // Runs whose old engine is still draining after a device change, with
    // what to do once it has (empty: start the new engine).
    std::map<quint64, std::function<void()>> m_drains;

    std::optional<Prepared> m_prepared;
    // A stop waiting for the last audio of its recording, by its number.
    quint64 m_tails = 0;
    std::optional<std::pair<quint64, std::function<void()>>> m_pendingStop;

    bool m_isRecording = false;
};
