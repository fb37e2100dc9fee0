#pragma once

#include "core/AppState.h"
#include "engine/AudioFailure.h"
#include "engine/AudioRecorder.h"
#include "platform/Clock.h"
#include "shell/DictationParts.h"
#include "shell/RecordingApp.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DictationStatus;
class TranscriptionPipeline;

// One dictation up to the moment its recording is handed on: starting and
// stopping the recorder, cancelling, the recorder stopping on its own, the
// level the pill shows, and pausing and resuming other applications' media.
// Main thread only.
class RecordingControl final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 levelPollMs = 50;
    static constexpr qint64 mediaResumeDelayMs = 300;
    // A cancelled recording at least this long is kept to be transcribed later.
    static constexpr double keepCancelledSeconds = 1.0;
    // How long quitting waits for a running recording's file.
    static constexpr qint64 shutDownWaitMs = 5000;
    // A recording whose audio begins this much after the moment asked for
    // is said to have started late.
    static constexpr qint64 lateStartMs = 100;
    // A toggled recording that ended on its own takes the user's next tap as
    // the stop they had meant while it is processed, and this long after.
    static constexpr qint64 stopTapOwedMs = 4000;

    RecordingControl(const DictationParts& parts, DictationStatus& status, TranscriptionPipeline& pipeline,
                     QObject* parent = nullptr);
    ~RecordingControl() override;

    // Whether the main window is the active window of the active application.
    void setMainWindowIsKey(std::function<bool()> isKey) { m_mainWindowIsKey = std::move(isKey); }
    // Whether the main window is on screen: elsewhere a failure is also a notification.
    void setMainWindowOnScreen(std::function<bool()> onScreen) { m_mainWindowOnScreen = std::move(onScreen); }
    // Where the user is, what to do when another program uses the talk key
    // too (the wizard points to its own select, and shows it, so no
    // notification does); none: the settings' place.
    using KeysTakenAdvice = std::function<std::optional<QString>(HotkeyKind)>;
    void setKeysTakenAdvice(KeysTakenAdvice advice) { m_keysTakenAdvice = std::move(advice); }

    // While the last dictation is still being transcribed nothing new
    // starts: the pill says so (until the key is let go or tapped again) and
    // the error sound plays.
    // Moments are the clock's monotonic milliseconds, from the talk key:
    // a toggle starts at fromMs or finishes at untilMs, a start records from
    // fromMs, a finish up to untilMs. Without one: now.
    void toggleRecording(const Target& target, std::optional<qint64> fromMs = std::nullopt,
                         std::optional<qint64> untilMs = std::nullopt);
    void startRecording(const QString& source, const Target& target, std::optional<qint64> fromMs = std::nullopt);
    void finishRecording(std::optional<qint64> untilMs = std::nullopt);
    // The talk key went down: the microphone opens, so that the recording
    // can begin at the key's moment however long the opening takes.
    void prepareRecording();
    // The talk key will start nothing: the microphone closes, keeping nothing.
    void abandonRecording();
    // The talk key went down: the microphone opens; or, when a dictation
    // could start and refuses() finds the keys are another program's too,
    // the press starts nothing and the pill says so while they are held
    // and after.
    void talkKeyDown(const std::function<bool()>& refuses);
    bool pressRefused() const { return m_pressRefused; }
    // The talk key came up, or its press can start nothing more: true when
    // the press was refused, whose message now runs its time.
    bool endRefusedPress();
    // Cancels a recording; nothing else (a transcript on its way goes on).
    void cancelRecording();
    void recordingFailed(const AudioFailure& failure);
    // The microphone went away mid-recording: the recording ends there and
    // what it heard is transcribed; the pill and a notification say why.
    void microphoneLost();
    void resumeMedia();
    // Quitting: media paused for a recording plays again, a running
    // recording is kept as a cancelled one is, the microphone test stops.
    void shutDown();

    RecordingApp recordingApp() const { return m_recordingApp; }
    bool pausedMedia() const { return m_pausedMedia; }

private:
    // A toggled recording the application ended (its microphone went, the
    // sound server ended it) leaves the user's stop tap still to come, for
    // a few seconds after they are told and until they do something else.
    void endedOnItsOwn();
    bool owesStopTap() const;
    // That tap came: it starts nothing, and the user is told.
    void takeStopTap();
    // The dictation ends without a transcript: the pill, the error sound
    // and, with the main window away, a notification say why.
    void tellNotTranscribed(const QString& message);
    // Why the microphone about to record, or just recorded, gives only
    // silence: muted or turned down in the sound settings; none otherwise.
    std::optional<QString> silencedMicrophone() const;
    void sayStillTranscribing();
    void refuseTakenKey();
    // The start sound once the recording's audio has begun; the pill told
    // when that is later than the key asked for.
    void followStart();
    // Keeps a cancelled recording in History when the user held it long
    // enough, whatever length of audio came; sets handedOver (quitting) once
    // the recorder has handed the file over.
    AudioRecorder::Completion keepCancelled(std::shared_ptr<bool> handedOver);
    void startLevelUpdates();
    void stopLevelUpdates();
    void pollLevel(quint64 run);
    void cancelTimer(std::optional<Clock::TimerId>& timer);

    AppState& m_state;
    AudioRecorder& m_recorder;
    HotkeyMonitor& m_hotkey;
    MicLevelMeter& m_micMeter;
    FrontApplication& m_frontApp;
    DictationDesktop& m_desktop;
    Clock& m_clock;
    DictationStatus& m_status;
    TranscriptionPipeline& m_pipeline;
    std::function<bool()> m_mainWindowIsKey = [] { return false; };
    std::function<bool()> m_mainWindowOnScreen = [] { return true; };
    KeysTakenAdvice m_keysTakenAdvice = [](HotkeyKind) { return std::nullopt; };

    RecordingApp m_recordingApp;
    bool m_pausedMedia = false;
    std::optional<Clock::TimerId> m_levelTimer;
    quint64 m_levelRun = 0; // a tick of an earlier poll finds another run and stops
    std::optional<Clock::TimerId> m_resumeTimer;
    std::optional<qint64> m_askedFrom; // the moment the running recording was asked to begin at
    qint64 m_startedMs = 0;            // the moment it begins at, asked for or not
    bool m_startHeard = false;         // its start sound played
    bool m_pressRefused = false;       // the talk key's press, held now, was refused
    std::optional<qint64> m_stopTapOwedSince; // see endedOnItsOwn()
    Phase m_phase = Phase::idle;              // as it was at its last change
};
