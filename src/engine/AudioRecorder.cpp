/*
 * Records microphone audio into a WAV file along one of two paths: a MicEngine with noise
 * reduction, or a plain capture session from the backend, which serves as the fallback when the
 * engine does not start. prepare() can open a stream ahead of time, and start() reuses it if the
 * device and mode still match. begin() then creates the writer, an optional live upload and the
 * timeline that carries buffers to them. stop() ends the timeline at a moment, waits in
 * whenHeard() for audio up to that moment or a timeout, stops the stream and hands the finished
 * Recording, or nothing, to the completion. Run numbers tie late callbacks to their own recording.
 */
#include "engine/AudioRecorder.h"

#include "core/Config.h"
#include "core/L10n.h"
#include "core/RecordingsFolder.h"
#include "core/Log.h"
#include "engine/MicEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// NaN marks that no level has been measured yet, and level() turns it into nullopt.
constexpr float noLevel = std::numeric_limits<float>::quiet_NaN();

// Average power of the first channel of a buffer, in dB full scale.
std::optional<float> averagePower(const QAudioBuffer& buffer)
{
    const QAudioFormat format = buffer.format();
    const qsizetype frames = buffer.frameCount();
    if (frames <= 0)
        return std::nullopt;
    // Only the first channel is read: the first sample of frame i sits at i * channelCount.
    const int stride = format.channelCount();
    double sum = 0.0;
    for (qsizetype i = 0; i < frames; ++i) {
        double x = 0.0;
        // Any sample format other than Int16 or Float yields no level instead of a wrong one.
        if (format.sampleFormat() == QAudioFormat::Int16)
            x = buffer.constData<qint16>()[i * stride] / 32768.0;
        else if (format.sampleFormat() == QAudioFormat::Float)
            x = buffer.constData<float>()[i * stride];
        else
            return std::nullopt;
        sum += x * x;
    }
    const double rms = std::sqrt(sum / double(frames));
    // Example: a constant 0.5 signal gives rms 0.5, about -6 dB. Pure silence would need log10(0),
    // so it is reported as -160 dB.
    return rms > 0.0 ? float(20.0 * std::log10(rms)) : -160.0f;
}

} // namespace

// The level is written by the capture callback and read by level(), so it is an atomic shared with
// that callback.
AudioRecorder::AudioRecorder(AudioBackend& backend, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_clock(clock)
    , m_captureLevel(std::make_shared<std::atomic<float>>(noLevel))
{
}

AudioRecorder::~AudioRecorder()
{
    stopWatching();
    // Streams stop delivering before the writers they feed are finished.
    m_engine.reset();
    m_session.reset();
    // A recording still running at destruction keeps whatever its writer received; no completion
    // is called for it.
    if (m_capture)
        m_capture->writer->finish();
    if (m_engineRecording)
        m_engineRecording->writer->finish();
}

QString AudioRecorder::newRecordingPath() const
{
    // The name carries when the recording began, which a crash cannot take,
    // and which computer records it.
    return QDir(RecordingsFolder::forNew())
        .filePath(RecordingsFolder::newName(RecordingsFolder::newId(m_clock.now()), QStringLiteral("wav")));
}

std::shared_ptr<WavWriter> AudioRecorder::newWriter(const std::optional<LiveUpload::Settings>& live, QString* path,
                                                     std::shared_ptr<LiveUpload>* upload, QString* error) const
{
    *path = newRecordingPath();
    std::shared_ptr<WavWriter> writer = WavWriter::create(*path, error);
    if (writer)
        *path = writer->path(); // the fallback folder when the data folder cannot take it
    if (writer && live) {
        *upload = std::make_shared<LiveUpload>(*path, *live);
        writer->setSink((*upload)->input());
    }
    return writer;
}

std::shared_ptr<AudioTimeline> AudioRecorder::newTimeline() const
{
    return std::make_shared<AudioTimeline>(m_clock, keepMs);
}

void AudioRecorder::prepare(const QString& deviceId, bool noiseReduction)
{
    runPendingStop();
    if (m_isRecording || m_prepared)
        return;
    const std::shared_ptr<AudioTimeline> timeline = newTimeline();
    // What fails here is tried again, and reported, by start().
    if (noiseReduction && !openEngine(deviceId, timeline)) {
        m_prepared = Prepared{deviceId, noiseReduction, true, timeline};
        return;
    }
    if (!openCapture(deviceId, timeline))
        m_prepared = Prepared{deviceId, noiseReduction, false, timeline};
}

void AudioRecorder::close()
{
    // m_prepared is cleared before closing, so the closing calls never see a stale prepared
    // stream.
    if (m_prepared)
        closePrepared(*std::exchange(m_prepared, std::nullopt));
}

void AudioRecorder::closePrepared(const Prepared& prepared)
{
    // A prepared engine is stopped through stopEngineStream(); a prepared capture stops its
    // session without a callback.
    if (prepared.engine)
        stopEngineStream();
    else if (m_session)
        m_session->stop(nullptr);
}

std::optional<AudioRecorder::Failure> AudioRecorder::startStream(bool engine, const QString& deviceId,
                                                                 const std::optional<LiveUpload::Settings>& live,
                                                                 std::optional<qint64> fromMs)
{
    const std::shared_ptr<AudioTimeline> timeline = newTimeline();
    // Opening yields either a Failure or nothing, and only a successfully opened stream goes on to
    // begin().
    if (std::optional<Failure> failure = engine ? openEngine(deviceId, timeline) : openCapture(deviceId, timeline))
        return failure;
    return begin(engine, deviceId, timeline, live, fromMs);
}

std::optional<AudioRecorder::Failure> AudioRecorder::begin(bool engine, const QString& deviceId,
                                                           const std::shared_ptr<AudioTimeline>& timeline,
                                                           const std::optional<LiveUpload::Settings>& live,
                                                           std::optional<qint64> fromMs)
{
    QString path;
    QString error;
    std::shared_ptr<LiveUpload> upload;
    std::shared_ptr<WavWriter> writer = newWriter(live, &path, &upload, &error);
    // Without a writer, the stream that was just opened is stopped again and the failure is
    // reported as a recording-file cause.
    if (!writer) {
        if (engine)
            stopEngineStream();
        else
            m_session->stop(nullptr);
        return Failure::couldNotStart(Failure::Cause::recordingFile, error);
    }
    timeline->begin(writer, fromMs);
    if (engine)
        m_engineRecording = EngineRecording{writer, path, deviceId, m_clock.now(), upload, timeline};
    else {
        // Each capture recording gets a new run number. The session callbacks capture it, so a
        // loss reported for an older run is ignored once a later recording has started.
        m_capture = CaptureRecording{++m_captureRun, path, m_clock.now(), writer, upload, timeline};
        m_session->onLost = [this, run = m_captureRun] {
            captureLost(run, QStringLiteral("the microphone went away during the recording"));
        };
        // A stream the server ended (its output killed, a device error) hears
        // nothing more: the recording ends there as for a lost microphone.
        m_session->onInterrupted = [this, run = m_captureRun] {
            captureLost(run, QStringLiteral("the microphone stopped delivering during the recording"));
        };
    }
    m_isRecording = true;
    return std::nullopt;
}

void AudioRecorder::captureLost(quint64 run, const QString& logLine)
{
    // A stop already waiting for the rest of the audio has all there is.
    if (!m_capture && m_pendingStop && m_session && !m_session->isRunning())
        runPendingStop();
    // Only a loss during the current capture recording is logged and signalled; older runs and
    // stopped recordings end silently.
    if (!m_isRecording || !m_capture || m_capture->run != run)
        return;
    Log::write(logLine);
    Q_EMIT microphoneLost();
}

std::optional<AudioRecorder::Failure> AudioRecorder::start(const QString& deviceId, bool noiseReduction,
                                                           const std::optional<LiveUpload::Settings>& live,
                                                           std::optional<qint64> fromMs)
{
    runPendingStop();
    if (m_isRecording)
        return Failure::alreadyRecording();
    if (m_prepared) {
        // The prepared stream is taken in every case: it is reused when still running with the
        // same device and mode, and closed otherwise before a new stream opens.
        const Prepared prepared = *std::exchange(m_prepared, std::nullopt);
        const bool running = prepared.engine ? m_engine && m_engine->isRunning() : m_session && m_session->isRunning();
        if (running && prepared.deviceId == deviceId && prepared.noiseReduction == noiseReduction) {
            return begin(prepared.engine, deviceId, prepared.timeline, live, fromMs);
        }
        closePrepared(prepared);
    }
    if (noiseReduction) {
        // A failed noise-reduction start is only logged before the plain path is tried, so only
        // the plain path's failure reaches the caller.
        const std::optional<Failure> failure = startStream(true, deviceId, live, fromMs);
        if (!failure)
            return std::nullopt;
        Log::write(QStringLiteral("noise reduction did not start, recording without it: ") + failure->logText());
    }
    const std::optional<Failure> failure = startStream(false, deviceId, live, fromMs);
    // The user reads the sentence; the sound server's own words stay here.
    if (failure && !failure->detail.isEmpty())
        Log::write(QStringLiteral("microphone did not start: ") + failure->logText());
    return failure;
}

void AudioRecorder::stop(Completion completion, std::optional<qint64> untilMs)
{
    // With nothing recording, the completion is called at once with no recording.
    if (m_isRecording && m_engineRecording)
        stopEngine(std::move(completion), untilMs);
    else if (m_isRecording && m_capture)
        stopCapture(std::move(completion), untilMs);
    else if (completion)
        completion(std::nullopt);
}

std::optional<qint64> AudioRecorder::audioStartMs() const
{
    if (m_engineRecording)
        return m_engineRecording->timeline->startMs();
    if (m_capture)
        return m_capture->timeline->startMs();
    return std::nullopt;
}

void AudioRecorder::whenHeard(const std::shared_ptr<AudioTimeline>& timeline, qint64 untilMs, bool running,
                              std::function<void()> then)
{
    runPendingStop();
    // A stopped stream cannot deliver any more audio, and audio already known needs no wait, so
    // then runs immediately in both cases.
    if (!running || timeline->known(untilMs)) {
        then();
        return;
    }
    // Each wait gets a tail number. The callbacks below act only while m_pendingStop still holds
    // that number, so a wait that already ran or was replaced does nothing.
    const quint64 tail = ++m_tails;
    m_pendingStop.emplace(tail, std::move(then));
    // The stop goes on the moment the audio comes, not at a polling step.
    // The stream, and so the timeline's calls, end before this recorder does.
    timeline->whenKnown(untilMs, [this, tail] {
        QMetaObject::invokeMethod(this, [this, tail] { tailCame(tail); }, Qt::QueuedConnection);
    });
    // The moments settle with time as well as with audio.
    checkTail(tail, timeline, untilMs);
    // As long as the source needs: its own latency, or its longest gap
    // between deliveries, and a margin.
    const qint64 waitMs = timeline->tailWaitMs();
    m_clock.schedule(waitMs, this, [this, tail, timeline, waitMs] {
        if (!m_pendingStop || m_pendingStop->first != tail)
            return;
        Log::write(QStringLiteral("stopped waiting for the audio up to the end after %1 s; the recording ends with "
                                  "what came")
                       .arg(double(waitMs) / 1000.0, 0, 'f', 1));
        timeline->whenKnown(0, nullptr);
        runPendingStop();
    });
}

void AudioRecorder::checkTail(quint64 tail, const std::shared_ptr<AudioTimeline>& timeline, qint64 untilMs)
{
    // Polls every tailCheckMs, rescheduling itself until the audio is known or this wait is no
    // longer the pending one.
    m_clock.schedule(tailCheckMs, this, [this, tail, timeline, untilMs] {
        if (!m_pendingStop || m_pendingStop->first != tail)
            return;
        if (timeline->known(untilMs))
            tailCame(tail);
        else
            checkTail(tail, timeline, untilMs);
    });
}

void AudioRecorder::tailCame(quint64 tail)
{
    if (m_pendingStop && m_pendingStop->first == tail)
        runPendingStop();
}

void AudioRecorder::runPendingStop()
{
    // The wait is cleared before its callback runs, so a callback that calls this again, or starts
    // a new wait, does not rerun it.
    if (m_pendingStop)
        std::exchange(m_pendingStop, std::nullopt)->second();
}

void AudioRecorder::release()
{
    runPendingStop();
    close();
    // The session stays open while a capture recording still uses it. The engine is dropped only
    // when it is idle, not recording and has no stops in progress.
    if (m_session && !m_capture)
        m_session->stop(nullptr);
    if (m_engine && !m_engine->isRunning() && !m_engineRecording && m_engineStops == 0) {
        stopWatching();
        m_engine.reset();
    }
}

void AudioRecorder::prepareNoiseReduction(const QString& deviceId)
{
    const std::optional<QString> device = MicEngine::inputDevice(m_backend, deviceId);
    // Nothing is prepared for an unknown device, or while the engine is recording or already
    // running.
    if (!device || m_engineRecording || (m_engine && m_engine->isRunning()))
        return;
    Failure failure;
    if (!engineFor(*device, &failure))
        Log::write(QStringLiteral("noise reduction could not be prepared: ") + failure.logText());
}

std::optional<float> AudioRecorder::level() const
{
    if (!m_isRecording)
        return std::nullopt;
    if (m_engineRecording)
        return m_engineLevel;
    const float level = m_captureLevel->load();
    if (std::isnan(level))
        return std::nullopt;
    return level;
}

QList<AudioRecorder::Input> AudioRecorder::inputs() const
{
    return m_backend.inputs();
}

QString AudioRecorder::name(const QString& id) const
{
    // An empty id stands for the system default; an id that is not among the current inputs is
    // shown as not connected.
    if (id.isEmpty())
        return L10n::tr("System default");
    for (const Input& input : m_backend.inputs()) {
        if (input.id == id)
            return input.name;
    }
    return L10n::tr("Not connected");
}

void AudioRecorder::requestPermission(std::function<void(bool)> answer)
{
    m_backend.probeCapture(std::move(answer));
}

// Plain capture path ---------------------------------------------------------

std::optional<AudioRecorder::Failure> AudioRecorder::openCapture(const QString& deviceId,
                                                                 const std::shared_ptr<AudioTimeline>& timeline)
{
    // A chosen microphone that is gone records from the default one here.
    QString device;
    // The chosen device is used only if it still exists; otherwise the default is used. If there
    // is no default either, the failure describes which microphone is missing.
    if (!deviceId.isEmpty() && MicEngine::inputDevice(m_backend, deviceId))
        device = deviceId;
    else
        device = m_backend.defaultInputId();
    if (device.isEmpty())
        return MicEngine::missingInput(m_backend, deviceId);

    // The session is reopened only when the device changes, so repeated starts on one device reuse
    // it.
    if (!m_session || m_sessionDeviceId != device) {
        QAudioFormat format;
        format.setSampleRate(int(recordingRate));
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // 16 kHz mono 16-bit is tried first; if the device cannot supply that, its preferred
        // format is taken instead.
        if (!m_backend.isFormatSupported(device, format))
            format = m_backend.preferredFormat(device);
        if (!format.isValid())
            return Failure::noMicrophone();
        QString error;
        auto session = m_backend.openInput(device, format, &error);
        if (!session)
            return Failure::couldNotStart(error.isEmpty() ? Failure::Cause::notAdded : Failure::Cause::soundServer, error);
        m_session = std::move(session);
        m_sessionDeviceId = device;
    }

    // Resetting the level keeps a value from an earlier stream from showing before the first
    // buffer arrives.
    m_captureLevel->store(noLevel);
    std::shared_ptr<std::atomic<float>> level = m_captureLevel;
    QString error;
    const bool started = m_session->start(
        [timeline, level](const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing) {
            timeline->push(buffer, timing);
            if (const auto power = averagePower(buffer))
                level->store(*power);
        },
        &error);
    if (!started)
        return Failure::couldNotStart(error.isEmpty() ? Failure::Cause::notAdded : Failure::Cause::soundServer, error);
    return std::nullopt;
}

void AudioRecorder::stopCapture(Completion completion, std::optional<qint64> untilMs)
{
    // The recording is copied out and the recorder marked idle at once, so a new start can proceed
    // while this one drains.
    CaptureRecording recording = *m_capture;
    m_capture.reset();
    m_isRecording = false;
    // The completion waits under the run number until handOver() collects it.
    m_finished[recording.run] = std::move(completion);
    // When no end time is given, the stop moment is now on the monotonic clock.
    const qint64 until = untilMs.value_or(m_clock.monotonicMs());
    recording.timeline->end(until);
    QPointer<AudioRecorder> self = this;
    // The recording travels with its own run and start time: a late report
    // can only ever finish the recording it belongs to.
    whenHeard(recording.timeline, until, m_session->isRunning(), [self, recording] {
        if (!self)
            return;
        // self guards each callback against the recorder having been destroyed before it runs.
        self->m_session->stop([self, recording]() mutable {
            const qint64 frames = recording.timeline->finish();
            // What the upload was fed went past the end: it is made from the file.
            if (recording.timeline->overshot())
                recording.live.reset();
            if (self)
                self->endOfFile(recording.run, recording, frames);
        });
    });
}

void AudioRecorder::endOfFile(quint64 run, const CaptureRecording& recording, qint64 frames)
{
    double duration = frames / recordingRate;
    // When the frames give no positive duration, the wall time since the start is used instead.
    if (!(duration > 0) && recording.startedAt.isValid())
        duration = recording.startedAt.msecsTo(m_clock.now()) / 1000.0;
    // Written anew elsewhere when its folder went or its disk filled.
    const QString path = recording.writer->path();
    const qint64 size = QFileInfo(path).size();
    // Silence for time the source left empty is no recording.
    if (duration > 0 && size >= 45 && !recording.timeline->heardAnything()) {
        Log::write(QStringLiteral("the microphone sent no audio from the recording's beginning on"));
        duration = 0;
    }
    if (duration > 0 && size >= 45) {
        // missingMs is converted into seconds of audio the source left out.
        handOver(run, Recording{path, duration, recording.startedAt, recording.live,
                                double(recording.timeline->missingMs()) / 1000.0});
        return;
    }
    QFile::remove(path);
    handOver(run, std::nullopt);
}

void AudioRecorder::handOver(quint64 run, std::optional<Recording> recording)
{
    Completion completion;
    // The completion is removed from m_finished before it runs, so a second report for the same
    // run finds nothing to call.
    if (auto it = m_finished.find(run); it != m_finished.end()) {
        completion = std::move(it->second);
        m_finished.erase(it);
    }
    // Never stop what a newer recording is using.
    if (!m_isRecording)
        release();
    if (completion)
        completion(std::move(recording));
}
