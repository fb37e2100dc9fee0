/*
 * Exercises the dictation controller through a DictationRig of fakes, covering recording,
 * finishing, cancelling, quitting, media pause and the microphone test. Each test function, and
 * each data row, gets a fresh rig from init that cleanup drops, so config, history, clock, log and
 * played sounds never carry over between cases. A test drives the controller through calls such as
 * toggleRecording, startRecording, finishRecording, cancelRecording, shutDown or toggleMicTest. It
 * feeds audio into the fake input stream and moves the rig's clock by hand, so timed work runs
 * only when the clock advances. It then reads phase, message, sounds, log, notifications and
 * history back from the rig.
 */
#include "DictationRig.h"

#include "core/L10n.h"
#include "engine/AudioTimeline.h"

#include <QSignalSpy>

// Lets Target be a QTest column in noteTargetRule_data and be read back with QFETCH.
Q_DECLARE_METATYPE(Target)

// Starting, finishing and cancelling a dictation, the states that show its
// outcome, media pause and the microphone test, on fakes.

class TestDictationControl final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so each case starts from a new rig.
    void init();
    // Drops the rig, with its fakes and temporary files, before the next case builds its own.
    void cleanup();

    // One recording carried from start through working to failed, checking which starts are
    // ignored in each phase.
    void togglesFollowThePhase();
    void noteTargetRule_data();
    void noteTargetRule();
    void shortRecordingsAreDroppedAndTold_data();
    void shortRecordingsAreDroppedAndTold();
    // A stop that waits for audio which never arrives must end in failed with its own message.
    void aRecordingWithoutSoundIsTold();
    // A toggled recording the microphone's loss ended: the user's next tap
    // is the stop they meant, unless they waited or did something else.
    void theTapAfterARecordingEndedOnItsOwnStartsNothing();
    void aTapLaterThanTheEndStartsARecording_data();
    void aTapLaterThanTheEndStartsARecording();
    void cancelKeepsOnlyALongRecording_data();
    void cancelKeepsOnlyALongRecording();
    // The front application's raw name is stored in History as a readable one.
    void ownWindowIsNamedForPeople();
    void recorderFailures();
    void levelFollowsTheRecorder();
    void startSoundFollowsTheAudio();
    void mediaIsResumedAfterTheRecording();
    // Media the key press had set playing instead of pausing is not resumed afterwards.
    void mediaPauseTakenBackIsNotResumed();
    void doneAndFailedStatesEndByThemselves();
    void soundsOff();
    void talkKeyWhileWorkingIsAnswered_data();
    void talkKeyWhileWorkingIsAnswered();
    void microphoneTest();
    void microphoneFailuresReadInTheInterfaceLanguage_data();
    void microphoneFailuresReadInTheInterfaceLanguage();
    void startStopsTheMicrophoneTest();

private:
    // Owned per case so that init and cleanup can replace the whole rig instead of resetting its
    // parts.
    std::unique_ptr<DictationRig> m_rig;
};

void TestDictationControl::init()
{
    m_rig = std::make_unique<DictationRig>();
}

void TestDictationControl::cleanup()
{
    m_rig.reset();
}

void TestDictationControl::togglesFollowThePhase()
{
    DictationRig& rig = *m_rig;
    QSignalSpy status(rig.controller.get(), &DictationController::statusChanged);
    // The rig's front application becomes recordingApp, and the start sound "Tink" plays once.
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::recording);
    QCOMPARE(rig.state.source(), QString("mac"));
    QCOMPARE(rig.state.recordingStarted(), rig.clock.now());
    QVERIFY(rig.hotkey.externalRecording());
    QCOMPARE(rig.sounds.played, QStringList{"Tink"});
    QCOMPARE(rig.controller->recordingApp(), (DictationController::App{"Editor", "org.example.editor"}));
    // Only at least one statusChanged is required, not an exact count.
    QVERIFY(status.count() >= 1);
    QVERIFY(rig.log().contains("recording started (mac) on System default"));

    // A second start while recording changes nothing.
    rig.controller->startRecording("mac", Target::historyOnly());
    QCOMPARE(rig.sounds.played.size(), 1);
    QCOMPARE(rig.state.target(), Target::frontApp());

    // 0.2 s of audio is less than the 0.4 s that shortRecordingsAreDroppedAndTold keeps, so this
    // recording is later dropped as too short.
    rig.feed(0.2);
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::working);
    QVERIFY(!rig.hotkey.externalRecording()); // Escape cancels a recording only
    // recordingStarted is set only while in the recording phase.
    QCOMPARE(rig.state.recordingStarted(), std::nullopt);

    // Nothing starts while working, not even by a toggle.
    rig.controller->toggleRecording(Target::frontApp());
    rig.controller->startRecording("mac", Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::working);
    // The verdict waits until the rig's clock passes settleMs; QTRY lets the controller's queued
    // work run after that.
    rig.clock.advance(AudioTimeline::settleMs); // its audio's moments settle
    QTRY_COMPARE(rig.state.phase(), Phase::failed); // too short: dropped, and said
    QVERIFY(!rig.hotkey.externalRecording());

    // From the failed state a toggle clears the message and records.
    rig.controller->fail("Gemini returned 500: boom");
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::recording);
    QCOMPARE(rig.state.message(), QString());
}

void TestDictationControl::noteTargetRule_data()
{
    QTest::addColumn<bool>("mainWindowKey");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("settingsOpen");
    QTest::addColumn<bool>("noteOpen");
    QTest::addColumn<Target>("requested");
    QTest::addColumn<bool>("intoNote");

    // Screen travels as an int column, because only Target is declared a metatype.
    const auto notes = int(Screen::notes);
    // The first row is the only one where the recording goes into the note; each later row changes
    // one condition from it.
    QTest::newRow("notes screen with a note open") << true << notes << false << true << Target::frontApp() << true;
    QTest::newRow("settings open") << true << notes << true << true << Target::frontApp() << false;
    QTest::newRow("another screen") << true << int(Screen::history) << false << true << Target::frontApp() << false;
    QTest::newRow("no note open") << true << notes << false << false << Target::frontApp() << false;
    QTest::newRow("another application in front") << false << notes << false << true << Target::frontApp() << false;
    QTest::newRow("history only is kept") << true << notes << false << true << Target::historyOnly() << false;
}

void TestDictationControl::noteTargetRule()
{
    QFETCH(bool, mainWindowKey);
    QFETCH(int, screen);
    QFETCH(bool, settingsOpen);
    QFETCH(bool, noteOpen);
    QFETCH(Target, requested);
    QFETCH(bool, intoNote);

    DictationRig& rig = *m_rig;
    const QUuid note = QUuid::createUuid();
    // The controller asks through a function; the lambda copies this row's value.
    rig.controller->setMainWindowIsKey([mainWindowKey] { return mainWindowKey; });
    rig.state.setScreen(Screen(screen));
    rig.state.setSettingsOpen(settingsOpen);
    // A fresh uuid per row, so the expected Target::note(note) can match only the note opened
    // here.
    rig.state.setOpenNoteID(noteOpen ? std::optional(note) : std::nullopt);
    rig.controller->toggleRecording(requested);
    // When the note rule does not apply, the requested target stands unchanged.
    QCOMPARE(rig.state.target(), intoNote ? Target::note(note) : requested);
}

void TestDictationControl::shortRecordingsAreDroppedAndTold_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("kept");
    // 0.39 s and 0.4 s bracket the shortest recording that is kept: 0.4 s passes, anything below
    // it is dropped.
    QTest::newRow("0.39 s") << 0.39 << false;
    QTest::newRow("0.4 s") << 0.4 << true;
}

void TestDictationControl::shortRecordingsAreDroppedAndTold()
{
    QFETCH(double, seconds);
    QFETCH(bool, kept);
    DictationRig& rig = *m_rig;
    rig.record(seconds);
    rig.controller->finishRecording();
    // Both outcomes write a line with "recorded ", so once it shows, the controller has judged the
    // length.
    QTRY_VERIFY(rig.log().contains("recorded "));
    if (kept) {
        // Sent once the recording is known to hold sound; the failure
        // without a key may follow at once.
        QTRY_VERIFY(rig.sounds.played.size() >= 2);
        QCOMPARE(rig.sounds.played.mid(0, 2), (QStringList{"Tink", "Pop"}));
        QTRY_COMPARE(rig.state.phase(), Phase::failed); // no key in this rig
    } else {
        // "Basso" replaces the send sound, and the state shows the too-short message at once.
        QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Basso"}));
        QCOMPARE(rig.state.phase(), Phase::failed);
        QCOMPARE(rig.state.message(), QString("The recording was too short to transcribe."));
        // A dropped recording leaves no temporary audio file and no History entry.
        QVERIFY(rig.tempFiles().isEmpty());
        QVERIFY(rig.state.history().entries.isEmpty());
    }
}

void TestDictationControl::aRecordingWithoutSoundIsTold()
{
    DictationRig& rig = *m_rig;
    // With the main window reported off screen, the failure is also expected as a desktop
    // notification.
    rig.controller->setMainWindowOnScreen([] { return false; });
    rig.controller->toggleRecording(Target::frontApp());
    // A full second passes, but no audio is fed into the stream.
    rig.clock.advance(1000);
    rig.controller->toggleRecording(Target::frontApp());
    // The stop waits for audio that never comes, then says so.
    rig.clock.advance(AudioRecorder::tailWaitMs);
    QTRY_COMPARE(rig.state.phase(), Phase::failed);
    const QString said = "The microphone sent no sound during the recording.";
    QCOMPARE(rig.state.message(), said);
    QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Basso"}));
    // The notification's body is the same sentence as the state's message.
    QCOMPARE(rig.desktop.notifications, (QList<std::pair<QString, QString>>{{"Not transcribed", said}}));
    QVERIFY(rig.desktop.inserts.isEmpty());
    QVERIFY(rig.state.history().entries.isEmpty());
    QVERIFY(rig.tempFiles().isEmpty());
}

void TestDictationControl::theTapAfterARecordingEndedOnItsOwnStartsNothing()
{
    DictationRig& rig = *m_rig;
    // The rule under test holds only in toggle mode; the hold-mode part below shows a press still
    // starts there.
    rig.state.updateConfig([](Config& config) { config.hotkeyMode = HotkeyMode::toggle; });
    // A tap opens the microphone with prepareRecording, then toggles with the current monotonic
    // time passed as both moments.
    auto tap = [&rig] {
        const qint64 now = rig.clock.monotonicMs();
        rig.controller->prepareRecording();
        rig.controller->toggleRecording(Target::frontApp(), now, now);
    };
    tap();
    QCOMPARE(rig.state.phase(), Phase::recording);
    rig.feed(1.0);
    // The stream's loss ends the recording without any tap from the user.
    rig.backend.lastStream()->lose();
    QTRY_VERIFY(rig.state.phase() != Phase::recording);
    QTRY_VERIFY(rig.state.phase() != Phase::working);

    // This tap meets a recording that already ended by itself, so it counts as the stop the user
    // meant.
    tap();
    QVERIFY(rig.state.phase() != Phase::recording);
    // The swallowed tap must not open the microphone either, not just refrain from recording.
    QVERIFY(!rig.backend.lastStream()->isRunning()); // the microphone was not even opened
    QCOMPARE(rig.state.doneText(), std::optional<QString>("The recording had already ended."));
    // Still one start in the log, so this tap left no trace of a recording.
    QCOMPARE(rig.log().count("recording started"), 1);

    // Only the one tap after the lost recording is swallowed; the next one records again.
    tap();
    QCOMPARE(rig.state.phase(), Phase::recording);
    QCOMPARE(rig.log().count("recording started"), 2);
    rig.controller->cancelRecording();

    // In hold mode a press means what it always did.
    rig.state.updateConfig([](Config& config) { config.hotkeyMode = HotkeyMode::hold; });
    // In hold mode the press right after a lost recording starts a new one at once.
    rig.controller->startRecording("mac", Target::frontApp(), rig.clock.monotonicMs());
    rig.feed(1.0);
    rig.backend.lastStream()->lose();
    QTRY_VERIFY(rig.state.phase() != Phase::recording && rig.state.phase() != Phase::working);
    rig.controller->startRecording("mac", Target::frontApp(), rig.clock.monotonicMs());
    QCOMPARE(rig.state.phase(), Phase::recording);
}

void TestDictationControl::aTapLaterThanTheEndStartsARecording_data()
{
    QTest::addColumn<qint64>("waitMs");   // after the user was told
    QTest::addColumn<bool>("otherInput"); // a key typed meanwhile
    // 6000 ms waited, or a key typed 500 ms later: either way the tap is taken as a new start.
    QTest::newRow("6 s later") << qint64(6000) << false;
    QTest::newRow("a key typed") << qint64(500) << true;
}

void TestDictationControl::aTapLaterThanTheEndStartsARecording()
{
    QFETCH(qint64, waitMs);
    QFETCH(bool, otherInput);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.hotkeyMode = HotkeyMode::toggle; });
    auto tap = [&rig] {
        const qint64 now = rig.clock.monotonicMs();
        rig.controller->prepareRecording();
        rig.controller->toggleRecording(Target::frontApp(), now, now);
    };
    tap();
    rig.feed(1.0);
    rig.backend.lastStream()->lose();
    QTRY_VERIFY(rig.state.phase() != Phase::recording && rig.state.phase() != Phase::working);
    rig.clock.advance(waitMs);
    if (otherInput)
        rig.hotkey.handleKeyDown(false);

    // The tap meant to start starts, and the one after it ends that
    // dictation with what was said between them, nothing of the wait.
    tap();
    QVERIFY2(rig.state.phase() == Phase::recording, "a tap long after the recording ended by itself was swallowed");
    QCOMPARE(rig.log().count("recording started"), 2);
    // 3 s fed between the two taps; the entry's duration must be exactly 3.0, with none of the
    // wait before.
    rig.feed(3.0);
    const qsizetype before = rig.state.history().entries.size();
    tap();
    QTRY_COMPARE(rig.state.history().entries.size(), before + 1);
    QCOMPARE(rig.state.history().entries.first().duration, 3.0);
}

void TestDictationControl::cancelKeepsOnlyALongRecording_data()
{
    QTest::addColumn<double>("seconds"); // how long it was held
    QTest::addColumn<double>("heard");   // how much of its audio had come
    QTest::addColumn<bool>("quitting");
    QTest::addColumn<bool>("kept");
    // The line is 1.0 s held: 0.9 s is dropped and 1.0 s is kept, whether by cancelling or by
    // quitting.
    QTest::newRow("0.9 s") << 0.9 << 0.9 << false << false;
    QTest::newRow("1.0 s") << 1.0 << 1.0 << false << true;
    QTest::newRow("0.9 s, quitting") << 0.9 << 0.9 << true << false;
    QTest::newRow("1.0 s, quitting") << 1.0 << 1.0 << true << true;
    // A source that hands its audio over in long blocks.
    QTest::newRow("1.5 s, 0.5 s heard") << 1.5 << 0.5 << false << true;
    QTest::newRow("1.5 s, 0.5 s heard, quitting") << 1.5 << 0.5 << true << true;
}

void TestDictationControl::cancelKeepsOnlyALongRecording()
{
    QFETCH(double, seconds);
    QFETCH(double, heard);
    QFETCH(bool, quitting);
    QFETCH(bool, kept);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.model = "gemini-test"; });
    rig.controller->toggleRecording(Target::frontApp());
    // The audio that came is the last of what it was held for.
    rig.clock.advance(qint64((seconds - heard) * 1000.0));
    rig.feed(heard);
    // The log's wording names the outcome for either path.
    const QString outcome = kept ? "the recording is kept in History" : "too short to keep";
    if (quitting) {
        // Quitting waits for the file: the entry is there when it returns.
        rig.controller->shutDown();
        // Checked with no wait, because shutDown itself waits for the file.
        QCOMPARE(rig.state.history().entries.size(), kept ? 1 : 0);
        QVERIFY(rig.log().contains("quit while recording; " + outcome));
    } else {
        rig.controller->cancelRecording();
        QCOMPARE(rig.state.phase(), Phase::idle);
        // "Funk" is the cancel sound, after the start's "Tink".
        QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Funk"}));
        QVERIFY(rig.log().contains("recording cancelled"));
        // Two lines: the cancel at once, then the verdict on keeping it once the file is done.
        QTRY_VERIFY(rig.log().contains("recording cancelled; " + outcome));
    }
    QVERIFY(!rig.hotkey.externalRecording());
    // No temporary file is left either way; a kept recording's audio is kept as the entry's file
    // instead.
    QTRY_VERIFY(rig.tempFiles().isEmpty());
    if (!kept) {
        // The recording's end removed its file, where a kept one becomes an
        // entry: nothing comes after.
        QVERIFY(rig.state.history().entries.isEmpty());
        return;
    }
    QTRY_COMPARE(rig.state.history().entries.size(), 1);
    const HistoryEntry entry = rig.state.history().entries.first();
    // A kept cancelled recording has status discarded and no text, but carries the model and front
    // app of its start.
    QCOMPARE(entry.status, HistoryEntry::Status::discarded);
    QCOMPARE(entry.text, QString());
    QCOMPARE(entry.model, QString("gemini-test"));
    QCOMPARE(entry.appName, std::optional<QString>("Editor"));
    // The duration is what was heard, not how long it was held: 0.5 in the long-block rows, not
    // 1.5.
    QCOMPARE(entry.duration, heard);
    QVERIFY(entry.audioFile); // kept although keepAudio is off
    QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
}

void TestDictationControl::ownWindowIsNamedForPeople()
{
    DictationRig& rig = *m_rig;
    // Name and id both in lower-case hyphenated form; the entry is expected to store "Kesto
    // Viruz".
    rig.front.app = {QStringLiteral("kesto-viruz"), QStringLiteral("kesto-viruz")};
    rig.record(2.0);
    rig.controller->cancelRecording();
    QTRY_COMPARE(rig.state.history().entries.size(), 1);
    QCOMPARE(rig.state.history().entries.first().appName, std::optional<QString>("Kesto Viruz"));
}

void TestDictationControl::recorderFailures()
{
    DictationRig& rig = *m_rig;
    const QList<AudioBackend::Input> inputs = rig.backend.inputs();
    // Saved and then emptied, so there is no input to record from; restored for the second half.
    rig.backend.setInputs({});
    rig.state.updateConfig([](Config& config) { config.pauseMedia = true; });
    rig.desktop.playing = true;
    rig.controller->toggleRecording(Target::frontApp());
    // Failed at the start itself, before any sound plays.
    QCOMPARE(rig.state.phase(), Phase::failed);
    QCOMPARE(rig.state.message(), AudioFailure::noMicrophone().description());
    QVERIFY(rig.sounds.played.isEmpty());
    // The media paused for the attempt is still resumed, after the usual delay, although no
    // recording began.
    rig.clock.advance(DictationController::mediaResumeDelayMs);
    QCOMPARE(rig.desktop.resumes, 1);

    // The recorder giving up during a recording: the failed state, nothing kept.
    rig.backend.setInputs(inputs);
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::recording);
    // A recorder failure while recording goes straight to failed, with the failure's description
    // as the message.
    rig.controller->recordingFailed(AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, "the device vanished"));
    QCOMPARE(rig.state.phase(), Phase::failed);
    QCOMPARE(rig.state.message(), AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, "the device vanished").description());
    QVERIFY(!rig.hotkey.externalRecording());
    QVERIFY(rig.log().contains("recording stopped on its own: "));
    QVERIFY(rig.state.history().entries.isEmpty());

    // Ignored unless recording.
    rig.controller->recordingFailed(AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, "late"));
    QCOMPARE(rig.state.message(), AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, "the device vanished").description());
}

void TestDictationControl::levelFollowsTheRecorder()
{
    DictationRig& rig = *m_rig;
    rig.controller->toggleRecording(Target::frontApp());
    FakeInputStream* stream = rig.backend.lastStream();
    // 1600 samples of a 440 Hz tone per poll, read after each levelPollMs.
    stream->feed(FakeAudio::sine(stream->format(), 1600, 440, 0.0795)); // -25 dB
    rig.clock.advance(DictationController::levelPollMs);
    // -25 dB is expected to read as 0.5, and anything below -50 dB as 0.0.
    QVERIFY(qAbs(rig.state.level() - 0.5) < 0.01);
    stream->feed(FakeAudio::sine(stream->format(), 1600, 440, 0.002)); // below -50 dB
    rig.clock.advance(DictationController::levelPollMs);
    QCOMPARE(rig.state.level(), 0.0);
    stream->feed(FakeAudio::sine(stream->format(), 1600, 440, 0.0795));
    rig.clock.advance(DictationController::levelPollMs);
    QVERIFY(rig.state.level() > 0.4);
    rig.controller->cancelRecording();
    // Cancelling resets the level to 0 at once.
    QCOMPARE(rig.state.level(), 0.0);
    // Nothing polls any more once the recorder's wait for the last audio is
    // over: beyond the longest gap its source had.
    rig.clock.advance(AudioRecorder::tailWaitMs + DictationController::levelPollMs);
    // A stray polling timer would still show up in the fake clock's pending count.
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

// The start sound plays once the audio from the key's moment is there; a
// recording that could only begin later than that moment says so.
void TestDictationControl::startSoundFollowsTheAudio()
{
    DictationRig& rig = *m_rig;
    // Opened when the key went down: at the threshold the audio is there.
    rig.controller->prepareRecording();
    rig.clock.advance(300);
    rig.feed(0.3);
    // The key's moment lies 100 ms back, inside the 0.3 s already fed, so the start sound plays at
    // once and the recording is not late.
    rig.controller->startRecording("mac", Target::frontApp(), rig.clock.monotonicMs() - 100);
    QCOMPARE(rig.sounds.played, QStringList{"Tink"});
    QVERIFY(!rig.state.recordingLate());
    rig.controller->cancelRecording();
    QTRY_VERIFY(!rig.recorder.isRecording() && !rig.backend.lastStream()->isRunning());

    // Opened only at the start, 400 ms after the key's moment.
    rig.sounds.played.clear();
    rig.clock.advance(1000);
    // Here the stream opens only now, 400 ms after the key's moment, so no sound yet and the
    // recording is marked late.
    rig.controller->startRecording("mac", Target::frontApp(), rig.clock.monotonicMs() - 400);
    QCOMPARE(rig.state.phase(), Phase::recording);
    QCOMPARE(rig.sounds.played, QStringList());
    QVERIFY(rig.state.recordingLate());
    rig.feed(0.1);
    rig.clock.advance(DictationController::levelPollMs);
    // The sound waits for the first audio, 0.1 s here, and a poll; the late mark stays until the
    // recording ends.
    QCOMPARE(rig.sounds.played, QStringList{"Tink"});
    QVERIFY(rig.state.recordingLate());
    rig.controller->cancelRecording();
    QVERIFY(!rig.state.recordingLate());
}

void TestDictationControl::mediaIsResumedAfterTheRecording()
{
    DictationRig& rig = *m_rig;
    rig.record(0.2);
    rig.controller->finishRecording();
    // With pauseMedia off, nothing is paused.
    QCOMPARE(rig.desktop.pauses, 0); // pauseMedia is off
    rig.clock.advance(AudioTimeline::settleMs);
    QTRY_COMPARE(rig.state.phase(), Phase::failed); // too short

    rig.state.updateConfig([](Config& config) { config.pauseMedia = true; });
    rig.desktop.playing = true;
    rig.record(0.2);
    QCOMPARE(rig.desktop.pauses, 1);
    QVERIFY(rig.controller->pausedMedia());
    rig.controller->finishRecording();
    QVERIFY(!rig.controller->pausedMedia());
    // The resume comes exactly mediaResumeDelayMs after the finish: not at one millisecond before
    // it.
    rig.clock.advance(DictationController::mediaResumeDelayMs - 1);
    QCOMPARE(rig.desktop.resumes, 0);
    rig.clock.advance(1);
    QCOMPARE(rig.desktop.resumes, 1);
    QTRY_COMPARE(rig.state.phase(), Phase::failed);
    rig.clock.advance(5000);
    // 5000 ms more gives no second resume.
    QCOMPARE(rig.desktop.resumes, 1);

    // Quitting during a recording resumes what it paused, at once.
    rig.record(0.5);
    // Checked with no clock advance, so the resume comes inside shutDown itself.
    rig.controller->shutDown();
    QCOMPARE(rig.desktop.resumes, 2);
    QVERIFY(!rig.recorder.isRecording());
}

void TestDictationControl::mediaPauseTakenBackIsNotResumed()
{
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.pauseMedia = true; });
    rig.desktop.playing = true;
    rig.record(1.2);
    // The rig's undo stands for a pause the key press reversed; the controller then no longer
    // counts the media as paused.
    rig.desktop.undo(); // the key press started players instead of pausing them
    QVERIFY(!rig.controller->pausedMedia());
    rig.controller->cancelRecording();
    rig.clock.advance(1000);
    QCOMPARE(rig.desktop.resumes, 0);

    // Quitting just after a recording resumes at once, not after the delay.
    rig.record(0.5);
    rig.controller->finishRecording();
    // shutDown during the resume delay resumes at once, and the pending resume does not fire again
    // later.
    rig.controller->shutDown();
    QCOMPARE(rig.desktop.resumes, 1);
    rig.clock.advance(DictationController::mediaResumeDelayMs);
    QCOMPARE(rig.desktop.resumes, 1);
}

void TestDictationControl::doneAndFailedStatesEndByThemselves()
{
    DictationRig& rig = *m_rig;
    // Called with false, the word count is appended: "History · 12 words". Called with true, the
    // text below stands alone.
    rig.controller->showDone("History", 12, false);
    QCOMPARE(rig.state.doneText(), std::optional<QString>(QString::fromUtf8("History · 12 words")));
    QCOMPARE(rig.state.phase(), Phase::idle);
    rig.clock.advance(1000);
    rig.controller->showDone("Added to the note", 3, true);
    QCOMPARE(rig.state.doneText(), std::optional<QString>("Added to the note"));
    rig.clock.advance(1000); // the first timer would have fired here
    QVERIFY(rig.state.doneText());
    // The second call restarted the timer: cleared at 1000 + (doneMs - 1000) ms after it, not
    // doneMs after the first call.
    rig.clock.advance(DictationController::doneMs - 1000);
    QCOMPARE(rig.state.doneText(), std::nullopt);

    rig.controller->fail("first");
    rig.clock.advance(3000);
    // The second fail restarts the timer. Sent at 3000 ms, still failed at 6000 and idle at 7000,
    // so failedMs lies between 3000 and 4000 ms.
    rig.controller->fail("second");
    rig.clock.advance(3000);
    QCOMPARE(rig.state.phase(), Phase::failed);
    rig.clock.advance(1000);
    QCOMPARE(rig.state.phase(), Phase::idle);
    QCOMPARE(rig.state.message(), QString("second")); // kept until the next start

    // A recording started from the failed state outlives the old timer.
    rig.controller->fail("third");
    rig.controller->toggleRecording(Target::frontApp());
    // The failed timer ran out here but must not touch the recording that replaced its state.
    rig.clock.advance(DictationController::failedMs);
    QCOMPARE(rig.state.phase(), Phase::recording);
}

void TestDictationControl::soundsOff()
{
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.sounds = false; });
    rig.record(1.0);
    rig.controller->cancelRecording();
    rig.record(0.5);
    rig.controller->finishRecording();
    // Both the cancel and the failing finish play nothing when sounds are off.
    QTRY_COMPARE(rig.state.phase(), Phase::failed);
    QVERIFY(rig.sounds.played.isEmpty());
}

void TestDictationControl::talkKeyWhileWorkingIsAnswered_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("sounds");
    QTest::newRow("held") << false << true;
    QTest::newRow("tapped") << true << true;
    QTest::newRow("held, sounds off") << false << false;
}

void TestDictationControl::talkKeyWhileWorkingIsAnswered()
{
    QFETCH(bool, toggle);
    QFETCH(bool, sounds);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([&](Config& config) { config.sounds = sounds; });
    // The phase is set directly, so a press meets a dictation still being transcribed.
    rig.controller->setPhase(Phase::working);
    auto press = [&] {
        if (toggle)
            rig.controller->toggleRecording(Target::frontApp());
        else
            rig.controller->startRecording("mac", Target::frontApp());
    };
    // The press, then its end: the release of a held key, or the second tap.
    press();
    QVERIFY(rig.state.stillTranscribingNotice());
    // The press is answered with "Basso" and a notice; nothing records and the phase stays
    // working.
    QCOMPARE(rig.sounds.played, sounds ? QStringList{"Basso"} : QStringList());
    QCOMPARE(rig.state.phase(), Phase::working);
    QVERIFY(!rig.recorder.isRecording());
    if (toggle)
        rig.controller->toggleRecording(Target::frontApp());
    else
        rig.controller->finishRecording();
    QVERIFY(!rig.state.stillTranscribingNotice());
    // The end of the press clears the notice without another sound.
    QCOMPARE(rig.sounds.played.size(), sounds ? 1 : 0);
    QCOMPARE(rig.state.phase(), Phase::working);

    // The transcript arriving ends the notice as well.
    press();
    QVERIFY(rig.state.stillTranscribingNotice());
    // A done message also clears the notice.
    rig.controller->showDone("Editor", 3, false);
    QVERIFY(!rig.state.stillTranscribingNotice());
}

void TestDictationControl::microphoneTest()
{
    DictationRig& rig = *m_rig;
    rig.controller->toggleMicTest();
    QVERIFY(rig.meter.isRunning());
    // A running test starts at level 0.0, and stopping it clears the level to nullopt.
    QCOMPARE(rig.state.micTestLevel(), std::optional<double>(0.0));
    rig.controller->toggleMicTest();
    QVERIFY(!rig.meter.isRunning());
    QCOMPARE(rig.state.micTestLevel(), std::nullopt);

    // Not during a recording.
    rig.controller->toggleRecording(Target::frontApp());
    // While recording, toggleMicTest does not start the meter.
    rig.controller->toggleMicTest();
    QVERIFY(!rig.meter.isRunning());
    rig.controller->cancelRecording();

    // A microphone that cannot start says so in a toast.
    rig.backend.setInputs({});
    rig.controller->toggleMicTest();
    QVERIFY(!rig.meter.isRunning());
    QCOMPARE(rig.state.micTestLevel(), std::nullopt);
    // With no inputs the test fails in a danger toast, leaving the level at nullopt.
    QCOMPARE(rig.state.toast()->title, QString("The microphone did not start"));
    QCOMPARE(rig.state.toast()->tone, ToastTone::danger);
}

void TestDictationControl::microphoneFailuresReadInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("letters"); // any letter outside the language's script
    // Russian must show no Latin letters; Uzbek must show none from the Cyrillic block.
    QTest::newRow("Russian") << "ru" << "[A-Za-z]";
    QTest::newRow("Uzbek") << "uz" << "[\\x{0400}-\\x{04FF}]";
}

void TestDictationControl::microphoneFailuresReadInTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, letters);
    L10n::install(language);
    // Restores English however the test ends, including an early return from a failed QVERIFY.
    const auto english = qScopeGuard([] { L10n::install(QStringLiteral("en")); });
    const QRegularExpression foreign(letters);
    DictationRig& rig = *m_rig;
    // Every stream start fails, whatever its format.
    rig.backend.failStart = [](const QAudioFormat&) { return true; };

    // Noise reduction on: the suppressor and then the plain capture fail.
    rig.state.updateConfig([](Config& config) { config.noiseReduction = true; });
    rig.controller->toggleMicTest();
    QVERIFY(rig.state.toast());
    const QString toast = rig.state.toast()->title + u'\n' + rig.state.toast()->detail;
    // Nor may the toast carry the raw English words "device" or "Could not".
    QVERIFY2(!toast.contains(foreign) && !toast.contains("device") && !toast.contains("Could not"), qPrintable(toast));
    QVERIFY(!rig.state.toast()->detail.isEmpty());

    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::failed);
    QVERIFY2(!rig.state.message().contains(foreign), qPrintable(rig.state.message()));
    // The failed state's message is the same text as the toast's detail.
    QCOMPARE(rig.state.message(), rig.state.toast()->detail);
    for (const auto& [title, body] : rig.desktop.notifications)
        QVERIFY2(!QString(title + body).contains(foreign), qPrintable(title + body));
    // The sound server's own words are in the log.
    QVERIFY(rig.log().contains("(The device did not start.)"));
}

void TestDictationControl::startStopsTheMicrophoneTest()
{
    DictationRig& rig = *m_rig;
    // The test is running before the recording starts, so the start must stop it.
    rig.controller->toggleMicTest();
    QVERIFY(rig.meter.isRunning());
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::recording);
    QVERIFY(!rig.meter.isRunning());
    // The level is cleared along with the meter.
    QCOMPARE(rig.state.micTestLevel(), std::nullopt);
}

QTEST_MAIN(TestDictationControl)
#include "TestDictationControl.moc"
