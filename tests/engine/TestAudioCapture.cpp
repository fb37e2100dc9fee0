// Records the real test microphone of scripts/test-env: what is written into
// its FIFO (raw s16le, 16 kHz, mono) is what the microphone hears.
#include "TempDataDir.h"

#include "core/Log.h"
#include "engine/AudioRecorder.h"
#include "engine/MicLevelMeter.h"
#include "engine/WavFile.h"
#include "platform/AudioBackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Flushes so lines just logged are in the file before it is read.
QString logText()
{
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where the sound is: the first and last sample above a threshold, and the
// level in dB between them.
struct Sound
{
    qint64 first = -1;
    qint64 last = -1;
    double decibels = -160;
    // Measured at 16 kHz: first 8000 and last 40000 give 2.0 s.
    double seconds() const { return double(last - first) / 16000.0; }
};

// A sample counts as sound above 0.02 of full scale. The level is the mean power between the first
// and last such samples, in dB. Silent input keeps first and last at -1 and the level at -160.
Sound findSound(const std::vector<float>& x)
{
    Sound sound;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) > 0.02f) {
            if (sound.first < 0)
                sound.first = qint64(i);
            sound.last = qint64(i);
        }
    }
    if (sound.first < 0)
        return sound;
    double sum = 0;
    for (qint64 i = sound.first; i <= sound.last; ++i)
        sum += double(x[std::size_t(i)]) * x[std::size_t(i)];
    sound.decibels = 10.0 * std::log10(sum / double(sound.last - sound.first + 1));
    return sound;
}

std::vector<float> fromRaw(const QByteArray& raw)
{
    // A trailing odd byte is dropped. Dividing by 32768 maps samples into [-1, 1).
    std::vector<float> x(std::size_t(raw.size() / 2));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(reinterpret_cast<const qint16*>(raw.constData())[i]) / 32768.0f;
    return x;
}

// Keeps the event loop running so queued callbacks are delivered during the wait.
void waitFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

class TestAudioCapture final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheTestMicrophone();
    void recordsSpeech_data();
    void recordsSpeech();
    void meterReportsAKnownTone();
    void meterRunsWithNoiseReduction();
    void aReadHeldBackKeepsItsCaptureTime();

private:
    // Plays raw 16 kHz mono s16le into the test microphone, in the background.
    void play(const QByteArray& raw);
    void finishPlaying();

    QString m_fifo;
    QTemporaryDir m_work;
    QByteArray m_speech;
    Sound m_speechSound;
    std::unique_ptr<TempDataDir> m_data;
    std::thread m_player;
};

void TestAudioCapture::initTestCase()
{
    m_fifo = qEnvironmentVariable("KESTO_TEST_MIC_FIFO");
    QVERIFY2(!m_fifo.isEmpty() && QFileInfo(m_fifo).exists(),
             "no test microphone: run the suite inside scripts/test-env (KESTO_TEST_MIC_FIFO)");
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "no sound server: PULSE_SERVER is not set");

    const QString wav = m_work.filePath("speech.wav");
    const QString raw = m_work.filePath("speech.raw");
    // Speech is synthesised, then converted to the microphone's raw 16 kHz mono s16 format. It
    // must hold over 1.5 s of sound so the duration checks mean something.
    QCOMPARE(QProcess::execute("espeak-ng", {"-w", wav, "Please send the quarterly report to the team by Friday."}), 0);
    QCOMPARE(QProcess::execute("sox", {wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "raw", raw}), 0);
    QFile file(raw);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_speech = file.readAll();
    m_speechSound = findSound(fromRaw(m_speech));
    QVERIFY(m_speechSound.seconds() > 1.5);
    // Temporary files made through Qt's temp path land in the work folder, removed with it.
    qputenv("TMPDIR", m_work.path().toUtf8());
}

void TestAudioCapture::init()
{
    // A fresh data folder per test function, dropped in cleanup.
    m_data = std::make_unique<TempDataDir>();
}

void TestAudioCapture::cleanup()
{
    finishPlaying();
    m_data.reset();
}

void TestAudioCapture::play(const QByteArray& raw)
{
    finishPlaying();
    const QByteArray path = QFile::encodeName(m_fifo);
    // The thread gets its own copies of path and audio. Opening the FIFO for writing blocks until
    // the sound server has it open for reading.
    m_player = std::thread([path, raw] {
        const int fd = ::open(path.constData(), O_WRONLY);
        if (fd < 0)
            return;
        // Paced like a real microphone: 20 ms of audio every 20 ms.
        constexpr qsizetype chunk = 640;
        auto due = std::chrono::steady_clock::now();
        for (qsizetype at = 0; at < raw.size();) {
            const ssize_t n = ::write(fd, raw.constData() + at, size_t(std::min(chunk, raw.size() - at)));
            if (n <= 0)
                break;
            at += n;
            // Pacing follows what was actually written: 640 bytes move the deadline 20000 µs.
            // sleep_until against a running deadline does not drift.
            due += std::chrono::microseconds(n * 1000000 / 32000);
            std::this_thread::sleep_until(due);
        }
        ::close(fd);
    });
}

void TestAudioCapture::finishPlaying()
{
    // Every play and each cleanup joins first, so at most one writer feeds the FIFO.
    if (m_player.joinable())
        m_player.join();
}

void TestAudioCapture::listsTheTestMicrophone()
{
    AudioRecorder recorder;
    QStringList ids;
    for (const AudioRecorder::Input& input : recorder.inputs())
        ids << input.id;
    // The test microphone must be listed, and no source whose id ends in ".monitor" may appear.
    QVERIFY2(ids.contains("testmic"), qPrintable(ids.join(',')));
    for (const QString& id : ids)
        QVERIFY2(!id.endsWith(".monitor"), qPrintable(id));
    QVERIFY(recorder.name("testmic") != "Not connected");

    std::optional<bool> granted;
    recorder.requestPermission([&](bool answer) { granted = answer; });
    QTRY_VERIFY(granted.has_value());
    QVERIFY(*granted);
}

void TestAudioCapture::recordsSpeech_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("noiseReduction");
    QTest::addColumn<double>("levelTolerance"); // dB
    // Noise reduction alters the level, hence 6 dB of tolerance. The missing-microphone rows still
    // expect start to succeed and the speech to be recorded.
    QTest::newRow("plain") << "" << false << 1.0;
    QTest::newRow("noise reduction") << "" << true << 6.0;
    QTest::newRow("chosen microphone") << "testmic" << false << 1.0;
    QTest::newRow("missing microphone, plain") << "no-such-microphone" << false << 1.0;
    QTest::newRow("missing microphone, noise reduction") << "no-such-microphone" << true << 1.0;
}

void TestAudioCapture::recordsSpeech()
{
    QFETCH(QString, device);
    QFETCH(bool, noiseReduction);
    QFETCH(double, levelTolerance);

    AudioRecorder recorder;
    const std::optional<AudioFailure> failure = recorder.start(device, noiseReduction);
    QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
    QVERIFY(recorder.isRecording());
    // The 300 ms before playback gives the recorder time to open, so the speech's start is not
    // lost.
    waitFor(300);
    play(m_speech);
    std::optional<float> loudest;
    QElapsedTimer timer;
    timer.start();
    // The speech plus a margin of silence; the level is polled as the controller does.
    while (timer.elapsed() < qint64(m_speech.size() / 32) + 800) {
        waitFor(50);
        if (const auto level = recorder.level(); level && (!loudest || *level > *loudest))
            loudest = level;
    }
    finishPlaying();

    std::optional<std::optional<AudioRecorder::Recording>> result;
    recorder.stop([&](std::optional<AudioRecorder::Recording> recording) { result = recording; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QVERIFY(result->has_value());
    const AudioRecorder::Recording recording = **result;

    WavFile::Audio audio;
    QString error;
    QVERIFY2(WavFile::read(recording.path, &audio, &error), qPrintable(error));
    QCOMPARE(audio.format, WavFile::recording);
    // A 44-byte header plus 2 bytes per mono 16-bit frame.
    QCOMPARE(QFileInfo(recording.path).size(), 44 + audio.frames() * 2);
    QCOMPARE(recording.duration, audio.frames() / 16000.0);
    QVERIFY(recording.duration >= m_speechSound.seconds());

    const Sound sound = findSound(audio.channels[0]);
    // The recorded sound span must match the played one within 0.1 s.
    QVERIFY2(std::abs(sound.seconds() - m_speechSound.seconds()) < 0.1,
             qPrintable(QString("%1 s recorded, %2 s played").arg(sound.seconds()).arg(m_speechSound.seconds())));
    QVERIFY2(std::abs(sound.decibels - m_speechSound.decibels) < levelTolerance,
             qPrintable(QString("%1 dB recorded, %2 dB played").arg(sound.decibels).arg(m_speechSound.decibels)));
    QVERIFY2(loudest && *loudest > -30.0f, loudest ? qPrintable(QString::number(*loudest)) : "no level");

    const QString log = logText();
    // With a chosen device that is missing, noise reduction logs that it fell back; with the
    // default device it logs that it ran.
    if (noiseReduction && device.isEmpty())
        QVERIFY2(log.contains("recording with noise reduction, "), qPrintable(log));
    if (noiseReduction && !device.isEmpty())
        QVERIFY2(log.contains("noise reduction did not start, recording without it: The chosen microphone is not "
                              "available. Pick another one in Settings."),
                 qPrintable(log));
    QFile::remove(recording.path);
}

void TestAudioCapture::meterReportsAKnownTone()
{
    // Two seconds of a 440 Hz sine at half scale: -9 dB, a level of 0.82.
    QByteArray tone(2 * 16000 * 2, '\0');
    // 32000 samples are two seconds at 16 kHz.
    for (int i = 0; i < 32000; ++i)
        reinterpret_cast<qint16*>(tone.data())[i] = qint16(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 440 * i / 16000.0)));

    MicLevelMeter meter;
    QList<double> levels;
    meter.onLevel = [&](double level) { levels << level; };
    const std::optional<AudioFailure> failure = meter.start("", false);
    QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
    waitFor(300);
    play(tone);
    waitFor(2500);
    finishPlaying();
    meter.stop();
    // The count at stop is kept so a later delivery would show as growth.
    const qsizetype delivered = levels.size();
    waitFor(200);
    QCOMPARE(levels.size(), delivered); // nothing after stop

    // Twenty levels a second, and the tone's windows at its level.
    QVERIFY2(delivered >= 40, qPrintable(QString::number(delivered)));
    // Windows within 0.02 of 0.819 count as the tone's; at least 30 of them amount to 1.5 s.
    const qsizetype atTone = std::count_if(levels.begin(), levels.end(), [](double l) { return std::abs(l - 0.819) < 0.02; });
    QVERIFY2(atTone >= 30, qPrintable(QString("%1 of %2").arg(atTone).arg(delivered)));
    QVERIFY(*std::max_element(levels.begin(), levels.end()) < 0.84);
}

void TestAudioCapture::meterRunsWithNoiseReduction()
{
    MicLevelMeter meter;
    QList<double> levels;
    meter.onLevel = [&](double level) { levels << level; };
    QCOMPARE(meter.start("testmic", true), std::nullopt);
    QVERIFY(logText().contains("mic test started, noise reduction on"));
    play(m_speech);
    waitFor(1000);
    finishPlaying();
    meter.stop();
    QVERIFY(levels.size() >= 15);
    QVERIFY(*std::max_element(levels.begin(), levels.end()) > 0.3);
}

void TestAudioCapture::aReadHeldBackKeepsItsCaptureTime()
{
    // The thread that reads the microphone is held for 300 ms, as a busy
    // computer holds it: what it reads then comes late, and the sound
    // server's timing says when it was captured all the same.
    struct Read
    {
        double arrivedMs;
        qint64 frames;
        std::optional<AudioInputStream::Timing> timing;
    };
    // Made before the stream, which ends before them however the test does.
    std::mutex lock;
    std::vector<Read> reads;
    QElapsedTimer clock;
    clock.start();
    AudioBackend& backend = AudioBackend::system();
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QString error;
    std::unique_ptr<AudioInputStream> stream = backend.openInput(backend.defaultInputId(), format, &error);
    QVERIFY2(stream, qPrintable(error));
    QVERIFY(stream->start(
        [&](const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing) {
            std::unique_lock guard(lock);
            reads.push_back({double(clock.nsecsElapsed()) / 1e6, buffer.frameCount(), timing});
            // The lock is released before the 300 ms sleep, so count() is not blocked. Only the
            // stream's callback is held, once, on the 20th read.
            if (reads.size() == 20) {
                guard.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        },
        &error));
    // 64000 bytes are 2 s of silence. Only the pacing matters here, to keep the source fed.
    play(QByteArray(2 * 32000, '\0'));
    const auto count = [&] {
        std::lock_guard guard(lock);
        return reads.size();
    };
    // 60 reads leave room well past the held 20th.
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 60, 10000);
    // The microphone is read to the end of what it was given.
    finishPlaying();
    // The microphone stops here, before the lock below; the callback never runs again once it
    // holds.
    stream->stop(nullptr);

    std::lock_guard guard(lock);
    double heldMs = 0;
    double worstMs = 0;
    qsizetype timed = 0;
    for (std::size_t i = 1; i < reads.size(); ++i) {
        const Read& before = reads[i - 1];
        const Read& read = reads[i];
        // The largest gap between arrivals shows whether the hold happened.
        heldMs = std::max(heldMs, read.arrivedMs - before.arrivedMs);
        if (!before.timing || !read.timing)
            continue;
        ++timed;
        // Where the server places this read against the one before it.
        const double capturedMs = read.arrivedMs - double(read.timing->ageUs) / 1000.0;
        const double expectedMs = before.arrivedMs - double(before.timing->ageUs) / 1000.0
            + double(before.frames) * 1000.0 / 16000.0;
        worstMs = std::max(worstMs, std::abs(capturedMs - expectedMs));
    }
    // 290 allows for sleep granularity on the 300 ms hold.
    QVERIFY2(heldMs >= 290, qPrintable(QString::number(heldMs)));
    // At least half the adjacent pairs must carry the server's timing.
    QVERIFY2(timed >= qsizetype(reads.size()) / 2, qPrintable(QStringLiteral("%1 of %2 reads timed").arg(timed).arg(reads.size())));
    // A read placed by its arrival would be off by the whole hold; a busy
    // machine may hold this test's own thread between the server's timing
    // and the arrival by tens of milliseconds, which is not the fault.
    QVERIFY2(worstMs < 100, qPrintable(QStringLiteral("a read placed %1 ms off").arg(worstMs)));
}

QTEST_GUILESS_MAIN(TestAudioCapture)
#include "TestAudioCapture.moc"
