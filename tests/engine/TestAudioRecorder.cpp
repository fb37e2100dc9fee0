/*
 * Exercises AudioRecorder over a FakeAudioBackend and a FakeClock, so the test drives streams,
 * device changes, start failures and time. Before each test, init builds a fresh data directory,
 * temporary directory, backend, clock and recorder. After each test, cleanup tears them down,
 * recorder first. Audio goes in through capture, which feeds a stream in 20 ms pieces while moving
 * the clock. Results come out through stop's completion, caught by into in a nested optional. The
 * log file and the recordings folder are read back to check what the recorder wrote, logged and
 * deleted.
 */
#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "TempDataDir.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/RecordingsFolder.h"
#include "engine/AudioRecorder.h"
#include "engine/WavFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

// Flushes pending log output first so the file holds every line written so far, then returns its
// whole text, or an empty string if the file cannot be opened.
QString logText()
{
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using Result = std::optional<std::optional<AudioRecorder::Recording>>; // outer: called at all

// Builds a completion that stores stop's answer in result. The outer optional turns engaged once
// stop answers, and the inner one tells a kept recording from a dropped one. result is captured by
// reference, so it must outlive any call of the completion.
AudioRecorder::Completion into(Result& result)
{
    return [&result](std::optional<AudioRecorder::Recording> recording) { result = std::move(recording); };
}

// The 16 kHz mono 16-bit format that the capture path opens the device in; tests compare stream
// formats with it to tell the capture path from the noise-reduction engine.
const QAudioFormat plain16 = FakeAudio::format(16000, 1, QAudioFormat::Int16);

} // namespace

// Test fixture; Qt runs the private slots in declaration order, calling init before and cleanup
// after each one.
class TestAudioRecorder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void stopWhenIdleAnswersAtOnce();
    void capturePathRecordsAndHandsOver();
    void captureWithoutAudioIsDropped();
    void lateReportOfACancelledRecordingTouchesOnlyItsOwnRun();
    void startWhileRecordingIsRefused();
    void missingMicrophone_data();
    void missingMicrophone();
    void enginePathRecordsThroughNoiseSuppression();
    void engineThatCannotStartFallsBackToCapture();
    void engineRestartsIntoTheSameFileAfterADeviceChange();
    void engineThatCannotRestartFallsBack();
    void engineRecordingWithoutAudioIsDropped();
    void liveUploadIsHandedOverWithTheRecording();
    void restartMidwayLeavesTheUploadToTheFile();
    void deviceChangeKeepsEveryCapturedFrame_data();
    void deviceChangeKeepsEveryCapturedFrame();
    void lateLevelsOfAnOldRunAreIgnored();
    void preparedEngineIsUsedByTheNextRecording();
    void inputNames();

private:
    // Lists the file names in the recordings directory joined by commas; an empty string means the
    // folder holds no files.
    QString tempFiles() const;
    // Waits for a stop's result while the clock runs: the audio of a stream
    // that just began is placed once its moments have settled.
    bool settle(const Result& result);
    // Hands the stream a buffer as a microphone does: in pieces, each once
    // its last frame was captured.
    void capture(FakeInputStream* stream, const QAudioBuffer& buffer);

    std::unique_ptr<TempDataDir> m_data;
    // Temporary directory that TMPDIR points at for the length of one test.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<FakeAudioBackend> m_backend;
    std::unique_ptr<FakeClock> m_clock;
    // Built over references to m_backend and m_clock, so it must be destroyed before them.
    std::unique_ptr<AudioRecorder> m_recorder;
};

void TestAudioRecorder::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    // Points the system temporary path at m_tmp, so anything placed there during a test lands in a
    // directory removed at cleanup.
    qputenv("TMPDIR", m_tmp->path().toUtf8());
    m_backend = std::make_unique<FakeAudioBackend>();
    m_clock = std::make_unique<FakeClock>();
    m_recorder = std::make_unique<AudioRecorder>(*m_backend, *m_clock);
}

void TestAudioRecorder::cleanup()
{
    // The recorder goes first because it holds references to the backend and the clock.
    m_recorder.reset();
    m_backend.reset();
    m_tmp.reset();
    m_data.reset();
}

QString TestAudioRecorder::tempFiles() const
{
    return QDir(Config::recordingsDirectory()).entryList(QDir::Files).join(',');
}

bool TestAudioRecorder::settle(const Result& result)
{
    // Up to 100 steps of 10 ms, so at most 1 s of fake time, with events processed after each step
    // so queued deliveries and timers get to run.
    for (int step = 0; step < 100 && !result.has_value(); ++step) {
        m_clock->advance(10);
        QCoreApplication::processEvents();
    }
    // False when stop never answered within that second.
    return result.has_value();
}

void TestAudioRecorder::capture(FakeInputStream* stream, const QAudioBuffer& buffer)
{
    // 20 ms at a time, each once it was captured.
    const QAudioFormat format = buffer.format();
    // sampleRate / 50 frames is 20 ms: 320 frames at 16 kHz, 960 at 48 kHz.
    const qint64 piece = format.sampleRate() / 50;
    for (qint64 at = 0; at < buffer.frameCount(); at += piece) {
        // The last piece may be short: 1570 frames at 16 kHz give four pieces of 320 and one of
        // 290.
        const qint64 frames = std::min(piece, buffer.frameCount() - at);
        const QByteArray bytes(buffer.constData<char>() + at * format.bytesPerFrame(),
                               qsizetype(frames * format.bytesPerFrame()));
        const QAudioBuffer part(bytes, format);
        // duration() is in microseconds, and adding 999 before dividing rounds up to whole
        // milliseconds. For example, 320 frames at 16 kHz are 20000 us, so 20 ms, and 290 frames
        // are 18125 us, so 19 ms. The clock moves before the feed, so each piece arrives after its
        // last frame's time.
        m_clock->advance((part.duration() + 999) / 1000);
        stream->feed(part);
    }
}

void TestAudioRecorder::stopWhenIdleAnswersAtOnce()
{
    Result result;
    // With nothing recording, the completion runs before stop returns and carries no recording.
    m_recorder->stop(into(result));
    QVERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);
}

void TestAudioRecorder::capturePathRecordsAndHandsOver()
{
    // An empty device id records from the default input, which the fake backend reports as mic-a.
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    QVERIFY(m_recorder->isRecording());
    FakeInputStream* stream = m_backend->lastStream();
    QCOMPARE(stream->deviceId(), QString("mic-a"));
    QCOMPARE(stream->format(), plain16); // the device records the file's own format
    // No level is reported until audio has arrived.
    QCOMPARE(m_recorder->level(), std::nullopt);
    const QDateTime started = m_clock->now();
    // Clock time passed before the audio does not lengthen the recording. Duration comes out as
    // 1.0 from the 16000 captured frames, and startedAt stays at the start.
    m_clock->advance(1500);
    capture(stream, FakeAudio::sine(plain16, 16000, 440, 0.5));
    QVERIFY(m_recorder->level());
    // The RMS of a sine is its amplitude over sqrt 2, so 0.5 gives 0.3536, and 20 log10 0.3536 is
    // about -9.03 dB.
    QVERIFY(qAbs(*m_recorder->level() - (-9.03f)) < 0.1f); // a 0.5 sine is -9 dB

    Result result;
    m_recorder->stop(into(result));
    // stop ends recording and clears the level at once, while the result itself may arrive later.
    QVERIFY(!m_recorder->isRecording());
    QCOMPARE(m_recorder->level(), std::nullopt);
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->has_value());
    const AudioRecorder::Recording recording = **result;
    QCOMPARE(recording.duration, 1.0);
    QCOMPARE(recording.startedAt, started);
    QVERIFY(QFileInfo(recording.path).fileName().startsWith("kesto-"));
    QCOMPARE(QFileInfo(recording.path).dir().path(), Config::recordingsDirectory());
    // Its name says when it began, whatever a crash does to the file's times.
    const QUuid id = QUuid::fromString(QFileInfo(recording.path).completeBaseName().mid(6));
    // The id after "kesto-" (six characters, hence mid(6)) gives back the start time in UTC.
    QCOMPARE(RecordingsFolder::startedAt(id), std::optional<QDateTime>(started.toUTC()));
    WavFile::Audio audio;
    QVERIFY(WavFile::read(recording.path, &audio, nullptr));
    QCOMPARE(audio.frames(), 16000);

    // The same device keeps its stream for the next recording.
    QCOMPARE(m_recorder->start("mic-a", false), std::nullopt);
    // opened() counts the streams the backend created, and it stays at 1.
    QCOMPARE(m_backend->opened(), 1);
    // stop accepts a null completion when the result is not wanted.
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::captureWithoutAudioIsDropped()
{
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    // Two seconds pass with no audio fed.
    m_clock->advance(2000);
    Result result;
    m_recorder->stop(into(result));
    // The stop waits a while for audio that may still come.
    m_clock->advance(AudioRecorder::tailWaitMs);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(tempFiles(), QString()); // the header-only file is gone
}

void TestAudioRecorder::lateReportOfACancelledRecordingTouchesOnlyItsOwnRun()
{
    // holdStops makes the fake backend hold back the end-of-stream report until releaseStop, so
    // the first run's result stays pending across the second start.
    m_backend->holdStops = true;
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    const QDateTime firstStart = m_clock->now();
    capture(m_backend->lastStream(), FakeAudio::sine(plain16, 8000, 440, 0.5));
    Result cancelled;
    m_recorder->stop(into(cancelled)); // a cancel: its end-of-file report is slow

    // Much later, a new recording starts while the first one's result is still pending.
    m_clock->advance(10000);
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    const QDateTime secondStart = m_clock->now();
    FakeInputStream* stream = m_backend->lastStream();

    m_backend->holdStops = false;
    m_backend->releaseStop(); // the first recording's report arrives late
    QTRY_VERIFY(cancelled.has_value());
    QVERIFY(cancelled->has_value());
    // 8000 frames at 16 kHz make 0.5 s.
    QCOMPARE((*cancelled)->duration, 0.5);
    QCOMPARE((*cancelled)->startedAt, firstStart);

    // The running recording was left alone.
    QVERIFY(m_recorder->isRecording());
    QVERIFY(stream->isRunning());
    // 24000 frames at 16 kHz make the 1.5 s checked below.
    capture(stream, FakeAudio::sine(plain16, 24000, 440, 0.5));
    Result finished;
    m_recorder->stop(into(finished));
    QTRY_VERIFY(finished.has_value());
    QVERIFY(finished->has_value());
    QCOMPARE((*finished)->duration, 1.5);
    QCOMPARE((*finished)->startedAt, secondStart);
    QVERIFY((*finished)->path != (*cancelled)->path);
    QVERIFY(!m_recorder->isRecording());
}

void TestAudioRecorder::startWhileRecordingIsRefused()
{
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    // A second start is refused even when it asks for noise reduction, and the running recording
    // goes on.
    QCOMPARE(m_recorder->start("", true), AudioFailure::alreadyRecording());
    QCOMPARE(AudioFailure::alreadyRecording().description(), QString("A recording is already running."));
    QVERIFY(m_recorder->isRecording());
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::missingMicrophone_data()
{
    // Runs missingMicrophone once for each path.
    QTest::addColumn<bool>("noiseReduction");
    QTest::newRow("capture path") << false;
    QTest::newRow("noise reduction") << true;
}

void TestAudioRecorder::missingMicrophone()
{
    QFETCH(bool, noiseReduction);
    // A chosen microphone that is gone: the default one records instead.
    QCOMPARE(m_recorder->start("unplugged", noiseReduction), std::nullopt);
    // Both paths land on mic-a in the plain 16 kHz format; with noise reduction asked, the
    // engine's failure is only logged.
    QCOMPARE(m_backend->lastStream()->deviceId(), QString("mic-a"));
    QCOMPARE(m_backend->lastStream()->format(), plain16);
    if (noiseReduction)
        QVERIFY(logText().contains("noise reduction did not start, recording without it: The chosen microphone is "
                                   "not available. Pick another one in Settings."));
    m_recorder->stop(nullptr);

    // No microphone at all.
    m_backend->setInputs({});
    // With an empty input list, start returns a failure instead of recording.
    const std::optional<AudioFailure> none = m_recorder->start("", noiseReduction);
    QVERIFY(none);
    QCOMPARE(none->description(), QString("No microphone found. Plug one in or turn one on."));
    QVERIFY(!m_recorder->isRecording());
}

void TestAudioRecorder::enginePathRecordsThroughNoiseSuppression()
{
    // mic-b with noise reduction opens the engine's 48 kHz mono stream.
    QCOMPARE(m_recorder->start("mic-b", true), std::nullopt);
    FakeInputStream* stream = m_backend->lastStream();
    QCOMPARE(stream->deviceId(), QString("mic-b"));
    QCOMPARE(stream->format(), FakeAudio::format(48000, 1, QAudioFormat::Int16));
    QVERIFY(logText().contains("recording with noise reduction, 48000 Hz, 1 ch"));

    const QAudioFormat format = stream->format();
    // Ten buffers of 4800 frames at 48 kHz are 1 s of audio.
    for (int i = 0; i < 10; ++i)
        capture(stream, FakeAudio::sine(format, 4800, 300, 0.5));
    // Levels reach the recorder through the event loop, so events are processed before one is
    // read.
    QCoreApplication::processEvents();
    QVERIFY(m_recorder->level()); // the first window's level arrived

    Result result;
    m_recorder->stop(into(result));
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->has_value());
    QCOMPARE((*result)->duration, 1.0);
    WavFile::Audio audio;
    QVERIFY(WavFile::read((*result)->path, &audio, nullptr));
    // The file comes out in the recording format: 1 s of 48 kHz input is stored as 16000 frames.
    QCOMPARE(audio.format, WavFile::recording);
    QCOMPARE(audio.frames(), 16000);

    // The engine is kept for the next noise-reduction recording on that device.
    const int opened = m_backend->opened();
    // An unchanged opened() after this start shows that no new stream was created.
    QCOMPARE(m_recorder->start("mic-b", true), std::nullopt);
    QCOMPARE(m_backend->opened(), opened);
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::engineThatCannotStartFallsBackToCapture()
{
    // Any 48 kHz start fails, so the engine cannot open while the plain 16 kHz capture still can.
    m_backend->failStart = [](const QAudioFormat& f) { return f.sampleRate() == 48000; };
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    QVERIFY(m_recorder->isRecording());
    QCOMPARE(m_backend->lastStream()->format(), plain16);
    QVERIFY(logText().contains("noise reduction did not start, recording without it: Could not start the "
                               "microphone. The sound system could not open it. (The device did not start.)"));
    QCOMPARE(tempFiles().count(".wav"), 1); // the engine's file is gone
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::engineRestartsIntoTheSameFileAfterADeviceChange()
{
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    FakeInputStream* first = m_backend->lastStream();
    const QAudioFormat format = first->format();
    // Half a second at 48 kHz before the device change.
    for (int i = 0; i < 5; ++i)
        capture(first, FakeAudio::sine(format, 4800, 300, 0.5));

    // A change that leaves the engine running changes nothing.
    m_backend->setInputs(m_backend->inputs());
    // Announcing the same inputs again opens no new stream.
    QCOMPARE(m_backend->lastStream(), first);

    const int opened = m_backend->opened();
    first->interrupt(); // the old stream is not touched again after this
    // The interrupt alone makes the recorder open a new stream, which shows up in opened().
    QTRY_COMPARE(m_backend->opened(), opened + 1);
    FakeInputStream* second = m_backend->lastStream();
    QVERIFY(second->isRunning());
    QVERIFY(logText().contains("audio devices changed during a noise reduction recording, starting it again"));
    for (int i = 0; i < 5; ++i)
        capture(second, FakeAudio::sine(format, 4800, 300, 0.5));

    Result result;
    m_recorder->stop(into(result));
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->has_value());
    QCOMPARE((*result)->duration, 1.0); // both halves in one file
}

void TestAudioRecorder::engineThatCannotRestartFallsBack()
{
    // failed is emitted only when no path can record, as the two halves of this test check.
    QSignalSpy failed(m_recorder.get(), &AudioRecorder::failed);
    QCOMPARE(m_recorder->start("mic-b", true), std::nullopt);
    FakeInputStream* stream = m_backend->lastStream();
    // Five buffers of 4800 frames at 48 kHz: the 0.5 s the log later reports as dropped.
    for (int i = 0; i < 5; ++i)
        capture(stream, FakeAudio::sine(stream->format(), 4800, 300, 0.5));

    // Only mic-b is left and it refuses the engine's format: the plain path takes over.
    m_backend->failStart = [](const QAudioFormat& f) { return f.sampleRate() == 48000; };
    // The only input left is mic-b, so the fallback must use it.
    m_backend->setInputs({{"mic-b", "Headset"}});
    stream->interrupt();
    QVERIFY(m_recorder->isRecording());
    QTRY_COMPARE(m_backend->lastStream()->format(), plain16);
    const QString log = logText();
    QVERIFY(log.contains("noise reduction did not start again: "));
    QVERIFY(log.contains("dropping the first 0.5s of the recording"));
    // The fallback covers the failure, so the owner is not told.
    QCOMPARE(failed.count(), 0);
    m_recorder->stop(nullptr);

    // And when nothing can record, the owner hears of it.
    m_backend->failStart = nullptr;
    QCOMPARE(m_recorder->start("mic-b", true), std::nullopt);
    // Now every format fails, so neither the engine nor the capture path can restart.
    m_backend->failStart = [](const QAudioFormat&) { return true; };
    m_backend->lastStream()->interrupt();
    QTRY_COMPARE(failed.count(), 1);
    // The signal's argument is the AudioFailure, whose kind says the device could not start.
    QCOMPARE(failed.first().first().value<AudioFailure>().kind, AudioFailure::Kind::couldNotStart);
    QVERIFY(!m_recorder->isRecording());
    QVERIFY(logText().contains("recording did not start: Could not start the microphone. "));
}

void TestAudioRecorder::liveUploadIsHandedOverWithTheRecording()
{
    // These settings go through start unchanged, and the recording hands them back on its upload.
    const LiveUpload::Settings live{true, 0.25};
    QCOMPARE(m_recorder->start("", false, live), std::nullopt);
    capture(m_backend->lastStream(), FakeAudio::sine(plain16, 16000, 440, 0.5));
    Result result;
    m_recorder->stop(into(result));
    QTRY_VERIFY(result.has_value() && result->has_value());
    std::shared_ptr<LiveUpload> upload = (*result)->live;
    QVERIFY(upload);
    QCOMPARE(upload->settings(), live);
    // finish is given the frame count, duration times 16000 rounded, which is 16000 for this 1 s
    // recording. The m4a it returns shares the WAV's base name.
    const std::optional<Upload> m4a = upload->finish(qRound64((*result)->duration * 16000.0));
    QVERIFY(m4a);
    QCOMPARE(QFileInfo(m4a->path).completeBaseName(), QFileInfo((*result)->path).completeBaseName());
    // Both files are removed so the check below sees only what the next recording makes.
    QFile::remove(m4a->path);
    QFile::remove((*result)->path);

    // A recording started without asking has none.
    QCOMPARE(m_recorder->start("", false), std::nullopt);
    // No .m4a appears in the recordings folder for a recording started without live settings.
    QCOMPARE(tempFiles().count(".m4a"), 0);
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::restartMidwayLeavesTheUploadToTheFile()
{
    QCOMPARE(m_recorder->start("", true, LiveUpload::Settings{true, 0.25}), std::nullopt);
    FakeInputStream* first = m_backend->lastStream();
    const QAudioFormat format = first->format();
    capture(first, FakeAudio::sine(format, 4800, 300, 0.5));
    // The live upload's .m4a appears once audio flows, which may take some turns of the event
    // loop.
    QTRY_COMPARE(tempFiles().count(".m4a"), 1);
    const int opened = m_backend->opened();
    first->interrupt(); // the old stream is not touched again after this
    // The interrupt has already removed the partial .m4a by the time it returns.
    QCOMPARE(tempFiles().count(".m4a"), 0);
    QTRY_COMPARE(m_backend->opened(), opened + 1);
    capture(m_backend->lastStream(), FakeAudio::sine(format, 4800, 300, 0.5));
    Result result;
    m_recorder->stop(into(result));
    // Waited for with settle, which moves the clock, since the second stream has only just begun.
    QVERIFY(settle(result) && result->has_value());
    // After a restart the recording carries no live upload; 2 x 4800 frames at 48 kHz give the 0.2
    // s below.
    QCOMPARE((*result)->live, nullptr);
    QCOMPARE((*result)->duration, 0.2); // both halves in the one file
}

void TestAudioRecorder::deviceChangeKeepsEveryCapturedFrame_data()
{
    // Whether stop comes before or after the replacement stream opens.
    QTest::addColumn<bool>("stopBeforeTheDrain");
    QTest::newRow("recording goes on") << false;
    QTest::newRow("stopped at once") << true;
}

// Blocks are 0.1 s and noise suppression works on 10 ms frames: the odd sizes
// leave a partial block and a partial frame in the old engine.
void TestAudioRecorder::deviceChangeKeepsEveryCapturedFrame()
{
    QFETCH(bool, stopBeforeTheDrain);
    // The device prefers 16 kHz, so the engine runs at 16 kHz and captured frames map one to one
    // onto the file.
    m_backend->setPreferredFormat(plain16);
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    FakeInputStream* first = m_backend->lastStream();
    QCOMPARE(first->format(), plain16);
    capture(first, FakeAudio::sine(plain16, 1570, 300, 0.5));
    capture(first, FakeAudio::sine(plain16, 1600, 300, 0.5));
    // 1570 + 1600 = 3170 frames. That is one 0.1 s block of 1600 plus 1570, and 19 frames of 160
    // plus 130, so both leftovers are partial.
    qint64 frames = 3170;
    const int opened = m_backend->opened();
    first->interrupt();

    Result result;
    // Stopping before the replacement stream opens must still keep all 3170 frames of the old
    // engine.
    if (stopBeforeTheDrain) {
        m_recorder->stop(into(result));
    } else {
        QTRY_COMPARE(m_backend->opened(), opened + 1);
        capture(m_backend->lastStream(), FakeAudio::sine(plain16, 1555, 300, 0.5));
        // 4725 frames in all once the second stream adds 1555.
        frames += 1555;
        m_recorder->stop(into(result));
    }
    QVERIFY(settle(result));
    QVERIFY(result->has_value());
    WavFile::Audio audio;
    QVERIFY(WavFile::read((*result)->path, &audio, nullptr));
    QCOMPARE(audio.frames(), frames);
    // Duration is frames over 16000, so 4725 frames give 0.2953125 s.
    QCOMPARE((*result)->duration, frames / 16000.0);
}

void TestAudioRecorder::engineRecordingWithoutAudioIsDropped()
{
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    Result result;
    m_recorder->stop(into(result));
    // The tail wait runs out with no audio.
    m_clock->advance(AudioRecorder::tailWaitMs);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);
    QVERIFY(logText().contains("noise reduction recording captured no audio"));
    QCOMPARE(tempFiles(), QString());
}

void TestAudioRecorder::lateLevelsOfAnOldRunAreIgnored()
{
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    FakeInputStream* stream = m_backend->lastStream();
    capture(stream, FakeAudio::sine(stream->format(), 4800, 300, 0.5));
    QCoreApplication::processEvents(); // the first window is delivered, the second is due in 50 ms
    m_recorder->stop(nullptr);
    QCOMPARE(m_recorder->start("", true), std::nullopt);
    // 100 ms is past the time the old run's second window was due, and that window must not show
    // up as the new run's level.
    m_clock->advance(100);
    QCOMPARE(m_recorder->level(), std::nullopt);
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::preparedEngineIsUsedByTheNextRecording()
{
    m_recorder->prepareNoiseReduction("unplugged"); // nothing to prepare for
    QCOMPARE(m_backend->opened(), 0);
    m_recorder->prepareNoiseReduction("mic-b");
    // Preparing mic-b opens its stream ahead of time, and the start below reuses it.
    QCOMPARE(m_backend->opened(), 1);
    QCOMPARE(m_recorder->start("mic-b", true), std::nullopt);
    QCOMPARE(m_backend->opened(), 1);
    m_recorder->prepareNoiseReduction("mic-a"); // the running engine stays
    QCOMPARE(m_backend->opened(), 1);
    QVERIFY(m_backend->lastStream()->isRunning());
    m_recorder->stop(nullptr);
}

void TestAudioRecorder::inputNames()
{
    // The fake backend offers two inputs.
    QCOMPARE(m_recorder->inputs().size(), 2);
    // The empty id, an offered device and an unknown one each map to their own display name.
    QCOMPARE(m_recorder->name(""), QString("System default"));
    QCOMPARE(m_recorder->name("mic-b"), QString("Headset"));
    QCOMPARE(m_recorder->name("unplugged"), QString("Not connected"));
    bool answer = false;
    // The answer may come later, so it is waited for.
    m_recorder->requestPermission([&](bool granted) { answer = granted; });
    QTRY_VERIFY(answer);
}

QTEST_GUILESS_MAIN(TestAudioRecorder)
#include "TestAudioRecorder.moc"
