// The noise-reduction path of AudioRecorder: a capture engine with noise
// suppression, restarted into the same file when the devices change, and
// falling back to the plain capture path when it cannot go on.
#include "engine/AudioRecorder.h"

#include "core/Log.h"
#include "engine/MicEngine.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>

std::optional<AudioRecorder::Failure> AudioRecorder::openEngine(const QString& deviceId,
                                                                const std::shared_ptr<AudioTimeline>& timeline)
{
    const std::optional<QString> device = MicEngine::inputDevice(m_backend, deviceId);
    if (!device)
        return MicEngine::missingInput(m_backend, deviceId);
    const quint64 run = ++m_engineRun;
    m_engineLevel.reset();
    Failure failure;
    if (!runEngine(*device, timeline, run, &failure))
        return failure;
    return std::nullopt;
}

void AudioRecorder::stopEngineStream()
{
    ++m_engineRun; // its late levels are ignored
    m_engineLevel.reset();
    stopWatching();
    if (!m_engine)
        return;
    m_engine->removeTap();
    ++m_engineStops;
    QPointer<AudioRecorder> self = this;
    m_engine->stop([self] {
        if (self)
            --self->m_engineStops;
    });
}

CaptureEngine* AudioRecorder::engineFor(const QString& device, Failure* failure)
{
    // An engine still flushing an earlier recording is not reused.
    if (m_engine && m_engine->deviceId() == device && m_engineStops == 0 && !m_engine->isRunning())
        return m_engine.get();
    stopWatching();
    m_engine.reset();
    m_engine = MicEngine::make(m_backend, device, true, failure);
    return m_engine.get();
}

bool AudioRecorder::runEngine(const QString& device, const std::shared_ptr<AudioTimeline>& timeline, quint64 run,
                              Failure* failure)
{
    CaptureEngine* engine = engineFor(device, failure);
    if (!engine)
        return false;
    QPointer<AudioRecorder> self = this;
    Clock* clock = &m_clock;
    // Short blocks: a stop waits for the audio up to its moment, and what
    // the engine holds back is at most one of them.
    const quint32 frames = quint32(std::max(1, engine->outputFormat().sampleRate() * int(tapMs) / 1000));
    engine->installTap(frames, [timeline, self, run, clock](const QAudioBuffer& buffer,
                                                            const std::optional<AudioInputStream::Timing>& timing) {
        timeline->push(buffer, timing);
        const QList<float> levels = MicEngine::windowDecibels(buffer, 0.05);
        MicEngine::deliverSpaced(levels, buffer, self.data(), [self, run](float level) {
                if (self && self->m_engineRun == run)
                self->m_engineLevel = level;
        }, *clock);
    });
    QString error;
    if (!engine->start(&error)) {
        engine->removeTap();
        stopWatching();
        m_engine.reset();
        *failure = Failure::couldNotStart(Failure::Cause::soundServer, error);
        return false;
    }
    watch(run);
    const QAudioFormat format = engine->outputFormat();
    Log::write(QStringLiteral("recording with noise reduction, %1 Hz, %2 ch").arg(format.sampleRate()).arg(format.channelCount()));
    return true;
}

void AudioRecorder::watch(quint64 run)
{
    stopWatching();
    m_engineObserver = connect(&m_backend, &AudioBackend::inputsChanged, this, [this, run] { devicesChanged(run); });
    if (m_engine) {
        QPointer<AudioRecorder> self = this;
        m_engine->onInterrupted = [self, run] {
            if (self)
                self->devicesChanged(run);
        };
        m_engine->onLost = [self, run] {
            if (self)
                self->engineLost(run);
        };
    }
}

void AudioRecorder::stopWatching()
{
    if (m_engineObserver)
        disconnect(m_engineObserver);
    m_engineObserver = {};
    if (m_engine) {
        m_engine->onInterrupted = nullptr;
        m_engine->onLost = nullptr;
    }
}

void AudioRecorder::devicesChanged(quint64 run)
{
    if (!m_isRecording || run != m_engineRun || !m_engineRecording || !m_engine)
        return;
    // Still capturing from a device that is still there: nothing to do.
    const bool present = MicEngine::inputDevice(m_backend, m_engine->deviceId()).has_value();
    if (m_engine->isRunning() && present)
        return;
    // The microphone itself went away: the recording ends there, it does not
    // go on from another device.
    if (!present) {
        engineLost(run);
        return;
    }
    Log::write(QStringLiteral("audio devices changed during a noise reduction recording, starting it again"));
    stopWatching();
    m_engineRecording->timeline->end(m_clock.monotonicMs());
    // The file goes on; its upload is made from the file after all.
    m_engineRecording->writer->setSink({});
    m_engineRecording->live.reset();
    // What the old engine still holds reaches the file before the new one
    // writes to it: the restart waits for the old engine's last block.
    std::shared_ptr<CaptureEngine> old(std::move(m_engine));
    m_drains[run] = nullptr;
    QPointer<AudioRecorder> self = this;
    old->stop([self, run, old, timeline = m_engineRecording->timeline]() mutable {
        timeline->complete();
        old.reset();
        if (self)
            self->drained(run);
    });
}

void AudioRecorder::engineLost(quint64 run)
{
    if (!m_isRecording || run != m_engineRun || !m_engineRecording || m_engineLostRun == run)
        return;
    m_engineLostRun = run;
    Log::write(QStringLiteral("the microphone went away during the recording"));
    Q_EMIT microphoneLost();
}

void AudioRecorder::drained(quint64 run)
{
    const auto it = m_drains.find(run);
    if (it == m_drains.end())
        return;
    const std::function<void()> stopped = std::move(it->second);
    m_drains.erase(it);
    if (stopped) {
        stopped();
        return;
    }
    if (!m_isRecording || run != m_engineRun || !m_engineRecording)
        return;
    // The new stream counts its own frames: its audio follows in the same file.
    const std::shared_ptr<AudioTimeline> timeline = newTimeline();
    timeline->begin(m_engineRecording->writer, std::nullopt);
    m_engineRecording->timeline = timeline;
    const EngineRecording recording = *m_engineRecording;
    Failure failure = Failure::noMicrophone();
    std::optional<QString> device = MicEngine::inputDevice(m_backend, recording.deviceId);
    if (!device)
        device = MicEngine::inputDevice(m_backend, QString());
    if (device && runEngine(*device, timeline, run, &failure))
        return; // the recording goes on in the same file
    Log::write(QStringLiteral("noise reduction did not start again: ") + failure.logText());
    fallBack(run, recording.deviceId);
}

void AudioRecorder::fallBack(quint64 run, const QString& deviceId)
{
    if (!m_isRecording || run != m_engineRun || !m_engineRecording)
        return;
    const EngineRecording recording = *m_engineRecording;
    m_engineRecording.reset();
    m_engineLevel.reset();
    const qint64 frames = recording.writer->finish();
    if (frames > 0)
        Log::write(QStringLiteral("dropping the first %1s of the recording").arg(frames / recordingRate, 0, 'f', 1));
    QFile::remove(recording.writer->path());
    m_isRecording = false;
    if (const std::optional<Failure> failure = startStream(false, deviceId, std::nullopt, std::nullopt)) {
        Log::write(QStringLiteral("recording did not start: ") + failure->logText());
        Q_EMIT failed(*failure);
    }
}

void AudioRecorder::stopEngine(Completion completion, std::optional<qint64> untilMs)
{
    const EngineRecording recording = *m_engineRecording;
    const quint64 run = m_engineRun;
    m_engineRecording.reset();
    m_engineLevel.reset();
    ++m_engineRun; // late levels, device changes and fallbacks of this run are ignored
    m_isRecording = false;
    stopWatching();
    const qint64 until = untilMs.value_or(m_clock.monotonicMs());
    recording.timeline->end(until);

    QPointer<AudioRecorder> self = this;
    auto finish = [self, recording, completion = std::move(completion)] {
        const qint64 frames = recording.timeline->finish();
        if (!self)
            return;
        // What the upload was fed went past the end: it is made from the file.
        const std::shared_ptr<LiveUpload> live = recording.timeline->overshot() ? nullptr : recording.live;
        // Silence for time the source left empty is no recording.
        const bool heard = recording.timeline->heardAnything();
        if (frames > 0 && heard) {
            if (completion)
                completion(Recording{recording.writer->path(), frames / recordingRate, recording.startedAt, live,
                                     double(recording.timeline->missingMs()) / 1000.0});
            return;
        }
        Log::write(frames > 0 ? QStringLiteral("the microphone sent no audio from the recording's beginning on")
                              : QStringLiteral("noise reduction recording captured no audio"));
        QFile::remove(recording.writer->path());
        if (completion)
            completion(std::nullopt);
    };
    if (const auto drain = m_drains.find(run); drain != m_drains.end()) {
        drain->second = finish; // the file is complete once the old engine is drained
        return;
    }
    if (!m_engine) {
        QTimer::singleShot(0, this, finish);
        return;
    }
    whenHeard(recording.timeline, until - tapMs, m_engine->isRunning(), [self, finish] {
        if (!self || !self->m_engine) {
            finish();
            return;
        }
        ++self->m_engineStops;
        // The last partial block still reaches the tap, and so the file, first.
        self->m_engine->stop([self, finish] {
            if (self)
                --self->m_engineStops;
            finish();
        });
    });
}
