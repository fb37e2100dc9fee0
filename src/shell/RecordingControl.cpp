#include "shell/RecordingControl.h"

#include "core/L10n.h"
#include "core/Log.h"
#include "engine/AudioRecorder.h"
#include "engine/GeminiClient.h"
#include "engine/HotkeyMonitor.h"
#include "core/Background.h"
#include "engine/AudioTrimmer.h"
#include "engine/LiveUpload.h"
#include "engine/MicEngine.h"
#include "engine/MicLevelMeter.h"
#include "platform/FrontApplication.h"
#include "shell/DictationDesktop.h"
#include "shell/DictationStatus.h"
#include "shell/TranscriptionPipeline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QThread>

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

RecordingControl::RecordingControl(const DictationParts& parts, DictationStatus& status,
                                   TranscriptionPipeline& pipeline, QObject* parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_recorder(parts.recorder)
    , m_hotkey(parts.hotkey)
    , m_micMeter(parts.micMeter)
    , m_frontApp(parts.frontApp)
    , m_desktop(parts.desktop)
    , m_clock(parts.clock)
    , m_status(status)
    , m_pipeline(pipeline)
{
    // Escape cancels a recording only: other applications use it too, and
    // a transcript already on its way is what the user wants.
    connect(&m_state, &AppState::phaseChanged, this, [this] {
        if (m_state.phase() != Phase::recording)
            m_hotkey.setExternalRecording(false);
        // The user sees how the recording that ended on its own came out
        // once it is processed: the few seconds count from then.
        const Phase before = std::exchange(m_phase, m_state.phase());
        if (m_stopTapOwedSince && before == Phase::working && m_phase != Phase::working)
            m_stopTapOwedSince = m_clock.monotonicMs();
        // Pressed for the recording, it is no key of the text being typed.
        m_desktop.setEscapeCancels(m_state.phase() == Phase::recording);
    });
    connect(&m_recorder, &AudioRecorder::microphoneLost, this, &RecordingControl::microphoneLost);
    // Whoever types or clicks meanwhile has moved on: their next tap starts.
    m_hotkey.setOnOtherInput([this] { m_stopTapOwedSince.reset(); });
}

RecordingControl::~RecordingControl()
{
    m_hotkey.setOnOtherInput(nullptr);
    cancelTimer(m_levelTimer);
    cancelTimer(m_resumeTimer);
}

void RecordingControl::toggleRecording(const Target& target, std::optional<qint64> fromMs,
                                       std::optional<qint64> untilMs)
{
    // The talk key's tap after a recording that ended on its own is the
    // stop the user meant: it starts nothing.
    if (fromMs && owesStopTap()) {
        takeStopTap();
        return;
    }
    switch (m_state.phase()) {
    case Phase::idle:
        startRecording(QStringLiteral("mac"), target, fromMs);
        break;
    case Phase::failed:
        m_state.setMessage(QString());
        startRecording(QStringLiteral("mac"), target, fromMs);
        break;
    case Phase::recording:
        finishRecording(untilMs);
        break;
    case Phase::working:
        // The tap that asked is answered; the next one takes the answer back.
        if (m_state.stillTranscribingNotice())
            m_state.setStillTranscribingNotice(false);
        else
            sayStillTranscribing();
        break;
    }
}

bool RecordingControl::owesStopTap() const
{
    if (!m_stopTapOwedSince || m_state.config().hotkeyMode != HotkeyMode::toggle)
        return false;
    return m_state.phase() == Phase::working || m_clock.monotonicMs() - *m_stopTapOwedSince < stopTapOwedMs;
}

void RecordingControl::takeStopTap()
{
    m_stopTapOwedSince.reset();
    m_recorder.close();
    Log::write(QStringLiteral("tap taken as the end of the recording that had already ended"));
    // While its audio is transcribed the pill shows that.
    if (m_state.phase() != Phase::working)
        m_status.showNotice(L10n::tr("The recording had already ended."));
}

void RecordingControl::endedOnItsOwn()
{
    if (m_state.config().hotkeyMode == HotkeyMode::toggle)
        m_stopTapOwedSince = m_clock.monotonicMs();
    else
        m_stopTapOwedSince.reset();
}

void RecordingControl::tellNotTranscribed(const QString& message)
{
    m_status.fail(message);
    m_status.play(QStringLiteral("Basso"));
    if (!m_mainWindowOnScreen() && !m_state.config().notificationsOff)
        m_desktop.notify(L10n::tr("Not transcribed"), message);
}

std::optional<QString> RecordingControl::silencedMicrophone() const
{
    AudioBackend& backend = m_recorder.backend();
    // The one the recorder takes: the chosen one, or the default when it is gone.
    QString id = m_state.config().inputDeviceID;
    if (id.isEmpty() || !MicEngine::inputDevice(backend, id))
        id = backend.defaultInputId();
    if (id.isEmpty())
        return std::nullopt;
    switch (backend.silenced(id)) {
    case AudioBackend::Silenced::muted:
        return L10n::tr("The microphone is muted in the sound settings.");
    case AudioBackend::Silenced::volumeZero:
        return L10n::tr("The microphone's volume is at zero in the sound settings.");
    case AudioBackend::Silenced::no:
        break;
    }
    return std::nullopt;
}

void RecordingControl::sayStillTranscribing()
{
    Log::write(QStringLiteral("recording refused: the last dictation is still being transcribed"));
    m_state.setStillTranscribingNotice(true);
    m_status.play(QStringLiteral("Basso"));
}

void RecordingControl::prepareRecording()
{
    if ((m_state.phase() != Phase::idle && m_state.phase() != Phase::failed) || m_recorder.isRecording()
        || m_micMeter.isRunning() || owesStopTap())
        return;
    const Config config = m_state.config();
    m_recorder.prepare(config.inputDeviceID, config.noiseReduction);
}

void RecordingControl::abandonRecording()
{
    m_recorder.close();
}

void RecordingControl::talkKeyDown(const std::function<bool()>& refuses)
{
    endRefusedPress(); // a press before this one is over, however it ended
    const bool couldStart = m_state.phase() == Phase::idle || m_state.phase() == Phase::failed;
    if (couldStart && refuses())
        refuseTakenKey();
    else
        prepareRecording();
}

void RecordingControl::refuseTakenKey()
{
    m_pressRefused = true;
    const HotkeyKind kind = m_state.config().hotkey;
    const std::optional<QString> here = m_keysTakenAdvice(kind);
    const QString message = here.value_or(
        L10n::tr("Another program uses %1 too. Choose other keys in Settings → Shortcuts.")
            .arg(keycaps(kind).join(QStringLiteral(" + "))));
    Log::write(QStringLiteral("the talk key started nothing: another program uses it too"));
    m_status.play(QStringLiteral("Basso"));
    m_status.failWhileHeld(message);
    // The window the user is in says it already.
    if (!here && !m_mainWindowOnScreen() && !m_state.config().notificationsOff)
        m_desktop.notify(L10n::tr("Recording did not start"), message);
}

bool RecordingControl::endRefusedPress()
{
    if (!std::exchange(m_pressRefused, false))
        return false;
    m_status.keyReleased();
    return true;
}

void RecordingControl::startRecording(const QString& source, const Target& requested, std::optional<qint64> fromMs)
{
    // Nothing new starts while the last dictation is transcribed, but the
    // user who goes on speaking hears and sees why.
    if (m_state.phase() == Phase::working) {
        sayStillTranscribing();
        return;
    }
    if (m_state.phase() == Phase::recording)
        return;
    if (m_recorder.isRecording()) {
        Log::write(QStringLiteral("the recorder was still running; stopping it instead of starting"));
        m_recorder.stop([](std::optional<AudioRecorder::Recording> stray) {
            if (stray)
                QFile::remove(stray->path);
        });
        return;
    }
    if (m_micMeter.isRunning()) {
        m_micMeter.stop();
        m_state.setMicTestLevel(std::nullopt);
    }

    Target target = requested;
    const std::optional<QUuid> openNote = m_state.openNoteID();
    if (target.kind == Target::Kind::frontApp && m_mainWindowIsKey() && m_state.screen() == Screen::notes
        && !m_state.settingsOpen() && openNote)
        target = Target::note(*openNote);

    FrontApp front = m_frontApp.current();
    // Our own window names no installed desktop file, only its class.
    if (front.id == QStringLiteral("kesto-viruz") && front.name == front.id)
        front.name = QStringLiteral("Kesto Viruz");
    m_recordingApp = front.isEmpty() ? RecordingApp{} : RecordingApp{nonEmpty(front.name), nonEmpty(front.id)};

    const Config config = m_state.config();
    if (config.pauseMedia) {
        QPointer<RecordingControl> self(this);
        m_pausedMedia = m_desktop.pauseMedia([self] {
            if (self)
                self->m_pausedMedia = false;
        });
    } else {
        m_pausedMedia = false;
    }

    // A microphone the sound settings silence would record nothing: said
    // before anything is recorded.
    if (const std::optional<QString> silenced = silencedMicrophone()) {
        resumeMedia();
        Log::write(QStringLiteral("recording did not start: the microphone is muted or at zero volume"));
        if (fromMs && config.hotkeyMode == HotkeyMode::hold && source == QLatin1String("mac"))
            m_status.failWhileHeld(*silenced);
        else
            m_status.fail(*silenced);
        m_status.play(QStringLiteral("Basso"));
        if (!m_mainWindowOnScreen() && !config.notificationsOff)
            m_desktop.notify(L10n::tr("Recording did not start"), *silenced);
        return;
    }
    const LiveUpload::Settings live{config.trimSilence, config.keepSilenceSeconds};
    if (const std::optional<AudioFailure> failure =
            m_recorder.start(config.inputDeviceID, config.noiseReduction, live, fromMs)) {
        resumeMedia();
        Log::write(QStringLiteral("recording did not start: ") + failure->logText());
        // Refused while the talk key is held: the message waits for the release.
        if (fromMs && config.hotkeyMode == HotkeyMode::hold && source == QLatin1String("mac"))
            m_status.failWhileHeld(failure->description());
        else
            m_status.fail(failure->description());
        if (!m_mainWindowOnScreen() && !config.notificationsOff)
            m_desktop.notify(L10n::tr("Recording did not start"), failure->description());
        return;
    }
    Log::write(QStringLiteral("recording started (") + source + QStringLiteral(") on ")
               + m_recorder.name(config.inputDeviceID));
    m_stopTapOwedSince.reset();
    GeminiClient(config).warmUp();

    m_state.setMicrophoneLost(false);
    m_state.setSource(source);
    m_state.setTarget(target);
    m_state.setRecordingStarted(m_clock.now());
    m_state.setDoneText(std::nullopt);
    m_status.setPhase(Phase::recording);
    m_hotkey.setExternalRecording(true);
    m_askedFrom = fromMs;
    m_startedMs = fromMs.value_or(m_clock.monotonicMs());
    m_startHeard = false;
    followStart();
    startLevelUpdates();
}

void RecordingControl::followStart()
{
    if (m_startHeard)
        return;
    // Without a moment from the key the recording begins when asked.
    if (m_askedFrom) {
        const std::optional<qint64> began = m_recorder.audioStartMs();
        if (began.value_or(m_clock.monotonicMs()) - *m_askedFrom > lateStartMs)
            m_state.setRecordingLate(true);
        if (!began)
            return; // the sound waits for the audio
    }
    m_startHeard = true;
    m_status.play(QStringLiteral("Tink"));
}

void RecordingControl::finishRecording(std::optional<qint64> untilMs)
{
    if (m_state.phase() != Phase::recording) {
        // The talk key held while the last dictation was transcribed, or
        // while a refusal showed, is let go.
        m_state.setStillTranscribingNotice(false);
        m_status.keyReleased();
        return;
    }
    const qint64 stoppedMs = m_clock.monotonicMs();
    stopLevelUpdates();
    m_hotkey.setExternalRecording(false);
    m_status.setPhase(Phase::working);
    m_state.setRecordingStarted(std::nullopt);
    resumeMedia();

    QPointer<RecordingControl> self(this);
    m_recorder.stop([self, stoppedMs](std::optional<AudioRecorder::Recording> recording) {
        if (!self)
            return;
        // Nothing worth sending: the pill says why, and when the recording
        // was cut short by a lost microphone, that.
        auto end = [self](const QString& why) {
            if (self->m_state.microphoneLost())
                self->m_status.fail(L10n::tr("The microphone was disconnected"));
            else
                self->tellNotTranscribed(why);
        };
        if (!recording) {
            Log::write(QStringLiteral("nothing recorded"));
            end(L10n::tr("The microphone sent no sound during the recording."));
            return;
        }
        Log::write(QStringLiteral("recorded ") + QString::asprintf("%.2f", recording->duration) + QStringLiteral("s -> ")
                   + recording->path.section(QLatin1Char('/'), -1));
        if (recording->duration * 1000.0 < double(self->m_state.config().minRecordingMs)) {
            Log::write(QStringLiteral("too short to transcribe; dropped"));
            QFile::remove(recording->path);
            end(L10n::tr("The recording was too short to transcribe."));
            return;
        }
        // Only silence is not sent: nothing to transcribe, and the user
        // learns why, a microphone muted meanwhile named.
        const QString path = recording->path;
        Background::run(self.data(), [path] { return AudioTrimmer::heardNothing(path); },
                        [self, stoppedMs, recording = *recording, end](bool silent) {
                            if (!self)
                                return;
                            if (silent) {
                                Log::write(QStringLiteral("the recording held only silence; dropped"));
                                QFile::remove(recording.path);
                                end(self->silencedMicrophone().value_or(
                                    L10n::tr("The microphone sent no sound during the recording.")));
                                return;
                            }
                            self->m_status.play(QStringLiteral("Pop"));
                            self->m_pipeline.transcribe(recording.path, recording.duration, self->m_state.source(),
                                                        self->m_state.target(), self->m_recordingApp, stoppedMs,
                                                        recording.live, recording.missing);
                        });
    }, untilMs);
}

void RecordingControl::cancelRecording()
{
    if (m_state.phase() != Phase::recording)
        return;
    stopLevelUpdates();
    m_hotkey.setExternalRecording(false);
    m_recorder.stop(keepCancelled(nullptr));
    Log::write(QStringLiteral("recording cancelled"));
    resumeMedia();
    m_status.play(QStringLiteral("Funk"));
    m_state.setRecordingStarted(std::nullopt);
    m_status.setPhase(Phase::idle);
}

AudioRecorder::Completion RecordingControl::keepCancelled(std::shared_ptr<bool> handedOver)
{
    const RecordingApp app = m_recordingApp;
    const QString source = m_state.source();
    const bool quitting = handedOver != nullptr;
    // How long the user held it, from the key's moments: the audio of a
    // source that hands it over in blocks may not all have come.
    const double held = double(m_clock.monotonicMs() - m_startedMs) / 1000.0;
    QPointer<RecordingControl> self(this);
    return [self, app, source, quitting, handedOver, held](std::optional<AudioRecorder::Recording> recording) {
        if (handedOver)
            *handedOver = true;
        const QString ended = quitting ? QStringLiteral("quit while recording; ") : QStringLiteral("recording cancelled; ");
        if (!recording) {
            Log::write(ended + QStringLiteral("nothing was recorded"));
            return;
        }
        if (!self || held < keepCancelledSeconds) {
            Log::write(ended + QStringLiteral("too short to keep"));
            QFile::remove(recording->path);
            return;
        }
        HistoryEntry entry;
        entry.date = self->m_clock.now();
        entry.duration = recording->duration;
        entry.model = self->m_state.config().model;
        entry.source = source;
        entry.appName = app.name;
        entry.appBundleID = app.bundleID;
        entry.status = HistoryEntry::Status::discarded;
        entry.audioFile = History::keepOrLink(recording->path, entry.id);
        self->m_status.addToHistory(entry);
        Log::write(ended + QStringLiteral("the recording is kept in History (") + QString::asprintf("%.2f", held)
                   + QStringLiteral("s held, ") + QString::asprintf("%.2f", recording->duration)
                   + QStringLiteral("s recorded)"));
    };
}

void RecordingControl::recordingFailed(const AudioFailure& failure)
{
    if (m_state.phase() != Phase::recording)
        return;
    Log::write(QStringLiteral("recording stopped on its own: ") + failure.logText());
    endedOnItsOwn();
    stopLevelUpdates();
    m_hotkey.setExternalRecording(false);
    m_state.setRecordingStarted(std::nullopt);
    resumeMedia();
    m_status.fail(failure.description());
}

void RecordingControl::microphoneLost()
{
    if (m_state.phase() != Phase::recording)
        return;
    m_state.setMicrophoneLost(true);
    endedOnItsOwn();
    if (!m_state.config().notificationsOff)
        m_desktop.notify(L10n::tr("The microphone was disconnected"),
                         L10n::tr("The recording ended there."));
    finishRecording();
}

void RecordingControl::shutDown()
{
    stopLevelUpdates();
    // Media waiting to be resumed plays again now: the delay would outlive us.
    if (m_pausedMedia || m_resumeTimer) {
        cancelTimer(m_resumeTimer);
        m_pausedMedia = false;
        m_desktop.resumeMedia();
    }
    if (m_state.phase() == Phase::recording) {
        // Kept as Escape keeps it. The file is complete only once the
        // recorder hands it over, so the quit waits for that, briefly.
        m_hotkey.setExternalRecording(false);
        auto handedOver = std::make_shared<bool>(false);
        m_recorder.stop(keepCancelled(handedOver));
        // Only posted events run meanwhile, never the window system's: with
        // the display gone, Qt would end the process on reading it.
        const QDeadlineTimer deadline(shutDownWaitMs);
        // Timers do not run here: the recorder's own wait for the last audio
        // is ended from this loop.
        const QDeadlineTimer tail(AudioRecorder::tailWaitMs);
        while (!*handedOver && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents();
            if (tail.hasExpired())
                m_recorder.stopWaiting();
            if (!*handedOver)
                QThread::msleep(5);
        }
        if (!*handedOver)
            Log::write(QStringLiteral("quit while recording; the recording did not end in time"));
    } else {
        m_recorder.stop([](std::optional<AudioRecorder::Recording> abandoned) {
            if (abandoned)
                QFile::remove(abandoned->path);
        });
    }
    m_recorder.release();
    m_micMeter.stop();
}

void RecordingControl::resumeMedia()
{
    if (!m_pausedMedia)
        return;
    m_pausedMedia = false;
    m_resumeTimer = m_clock.schedule(mediaResumeDelayMs, this, [this] {
        m_resumeTimer.reset();
        m_desktop.resumeMedia();
    });
}

void RecordingControl::startLevelUpdates()
{
    stopLevelUpdates();
    const quint64 run = ++m_levelRun;
    m_levelTimer = m_clock.schedule(levelPollMs, this, [this, run] { pollLevel(run); });
}

void RecordingControl::stopLevelUpdates()
{
    cancelTimer(m_levelTimer);
    ++m_levelRun;
    m_state.setLevel(0);
}

void RecordingControl::pollLevel(quint64 run)
{
    if (run != m_levelRun)
        return;
    followStart();
    if (const std::optional<float> decibels = m_recorder.level())
        m_state.setLevel(MicLevelMeter::levelFor(*decibels));
    m_levelTimer = m_clock.schedule(levelPollMs, this, [this, run] { pollLevel(run); });
}

void RecordingControl::cancelTimer(std::optional<Clock::TimerId>& timer)
{
    if (timer)
        m_clock.cancel(*timer);
    timer.reset();
}
