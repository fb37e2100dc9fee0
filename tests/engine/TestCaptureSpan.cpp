// The span of a recording from a real sound server's pipe microphone whose
// writer delivers late or in bursts. Marker tones say where each part of a
// recording was captured: a tone before the key, another for what was said
// between the key's moments, and a third after them; the recorded WAV is
// searched for each.
#include "CaptureRig.h"
#include "MarkerTones.h"
#include "PrivateSoundServer.h"
#include "TempDataDir.h"
#include "TestMicrophone.h"

#include "engine/AudioRecorder.h"
#include "engine/AudioTimeline.h"
#include "engine/WavFile.h"
#include "platform/Clock.h"

#include <QFile>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr int rate = MarkerTones::rate;
constexpr int beforeHz = MarkerTones::beforeHz;
constexpr int saidHz = MarkerTones::saidHz;
constexpr int afterHz = MarkerTones::afterHz;
constexpr qint64 guardMs = CaptureRig::guardMs;
constexpr qint64 slackMs = CaptureRig::slackMs;
using Tones = MarkerTones;
using Key = CaptureRig::Key;
using Take = CaptureRig::Take;

// What the recorder's stream got from the sound server, and when: the
// samples of 16 kHz mono s16 streams, and each read's end and moment.
struct Arrivals
{
    struct Read
    {
        qint64 end;  // the stream's frames up to it
        qint64 atMs; // when it came
    };
    std::mutex lock;
    QByteArray pcm; // of the last stream opened
    std::vector<Read> reads;
    bool plain = false; // samples as the microphone wrote them
};

// The system's capture streams, each read noted in arrivals on its way to
// the recorder.
class WatchedStream final : public AudioInputStream
{
public:
    WatchedStream(std::unique_ptr<AudioInputStream> inner, std::shared_ptr<Arrivals> arrivals)
        : m_inner(std::move(inner))
        , m_arrivals(std::move(arrivals))
    {
        m_inner->onInterrupted = [this] {
            if (onInterrupted)
                onInterrupted();
        };
        m_inner->onLost = [this] {
            if (onLost)
                onLost();
        };
    }
    QAudioFormat format() const override { return m_inner->format(); }
    bool start(BufferHandler onBuffer, QString* error) override
    {
        const QAudioFormat format = m_inner->format();
        {
            std::lock_guard guard(m_arrivals->lock);
            m_arrivals->pcm.clear();
            m_arrivals->reads.clear();
            m_arrivals->plain = format.sampleFormat() == QAudioFormat::Int16 && format.sampleRate() == rate
                                && format.channelCount() == 1;
        }
        return m_inner->start(
            [arrivals = m_arrivals, onBuffer](const QAudioBuffer& buffer, const std::optional<Timing>& timing) {
                {
                    std::lock_guard guard(arrivals->lock);
                    arrivals->pcm.append(buffer.constData<char>(), buffer.byteCount());
                    arrivals->reads.push_back(
                        {arrivals->pcm.size() / buffer.format().bytesPerFrame(), Clock::system().monotonicMs()});
                }
                onBuffer(buffer, timing);
            },
            error);
    }
    void stop(std::function<void()> stopped) override { m_inner->stop(std::move(stopped)); }
    bool isRunning() const override { return m_inner->isRunning(); }

private:
    std::unique_ptr<AudioInputStream> m_inner;
    std::shared_ptr<Arrivals> m_arrivals;
};

class WatchedBackend final : public AudioBackend
{
public:
    WatchedBackend()
    {
        connect(&m_system, &AudioBackend::inputsChanged, this, &AudioBackend::inputsChanged);
    }
    QList<Input> inputs() const override { return m_system.inputs(); }
    QString defaultInputId() const override { return m_system.defaultInputId(); }
    QAudioFormat preferredFormat(const QString& id) const override { return m_system.preferredFormat(id); }
    bool isFormatSupported(const QString& id, const QAudioFormat& format) const override
    {
        return m_system.isFormatSupported(id, format);
    }
    std::unique_ptr<AudioInputStream> openInput(const QString& id, const QAudioFormat& format, QString* error) override
    {
        std::unique_ptr<AudioInputStream> inner = m_system.openInput(id, format, error);
        if (!inner)
            return nullptr;
        return std::make_unique<WatchedStream>(std::move(inner), arrivals);
    }
    Sources allSources() const override { return m_system.allSources(); }
    void probeCapture(std::function<void(bool)> answer) override { m_system.probeCapture(std::move(answer)); }

    const std::shared_ptr<Arrivals> arrivals = std::make_shared<Arrivals>();

private:
    AudioBackend& m_system = AudioBackend::system();
};

// How late, at the least, the reads that held the first sample of a tone of
// hz after silence, captured at sampleMs, or later ones, came after their
// last sample was captured, among those that came by untilMs; none when the
// stream did not hold the audio as written or no such tone came. Found by
// its sound, not its bytes: a server may resample on the way.
std::optional<qint64> leastLateMs(Arrivals& arrivals, int hz, qint64 sampleMs, qint64 untilMs)
{
    std::lock_guard guard(arrivals.lock);
    if (!arrivals.plain)
        return std::nullopt;
    const auto* samples = reinterpret_cast<const qint16*>(arrivals.pcm.constData());
    const qsizetype frames = arrivals.pcm.size() / 2;
    constexpr int n = rate / 100;
    constexpr int step = rate / 1000;
    constexpr double threshold = 0.05;
    // A window that holds the tone for a part of its length sounds that
    // much of it: past the threshold once the tone filled its last part.
    constexpr qint64 heardAfter = qint64(n * (1 - threshold / 0.3));
    auto amplitude = [&](qsizetype at, int of) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            const double x = samples[at + i] / 32768.0;
            re += x * std::cos(2 * M_PI * of * i / rate);
            im += x * std::sin(2 * M_PI * of * i / rate);
        }
        return 2 * std::hypot(re, im) / n;
    };
    auto quiet = [&](qsizetype at) {
        double energy = 0;
        for (int i = 0; i < n; ++i)
            energy += double(samples[at + i]) * samples[at + i];
        return std::sqrt(energy / n) / 32768.0 < threshold / 10;
    };
    // The first window after a run of silence in which the tone sounds,
    // louder than the other marker tones (the edges of those splash over).
    std::optional<qint64> first;
    qint64 quietFrames = 0;
    for (qsizetype at = 0; at + n <= frames && !first; at += step) {
        if (quiet(at)) {
            quietFrames += step;
            continue;
        }
        const double heard = amplitude(at, hz);
        if (quietFrames >= rate / 50 && heard > threshold && heard > amplitude(at, beforeHz)
            && heard > amplitude(at, afterHz))
            first = at + heardAfter;
        else if (heard > threshold || amplitude(at, beforeHz) > threshold || amplitude(at, afterHz) > threshold)
            quietFrames = 0;
    }
    if (!first)
        return std::nullopt;
    std::optional<qint64> least;
    for (const Arrivals::Read& read : arrivals.reads) {
        if (read.end <= *first || read.atMs > untilMs)
            continue;
        const qint64 late = read.atMs - (sampleMs + (read.end - *first) * 1000 / rate);
        least = std::min(least.value_or(late), late);
    }
    return least;
}

// PipeWire's pipe source hands its audio on at its own clock's pace: a pause
// of the writer is silence there, and what the writer then sends at once
// follows behind a buffer the server does not report (a stream's latency
// says 5 ms where it holds 0.35 s or more), or is dropped.
constexpr const char* pipeWirePace =
    "PipeWire's pipe source hands its audio on at its own clock's pace: what the writer sent late or at once "
    "comes evenly, behind a buffer the server does not report";

} // namespace

class TestCaptureSpan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void holdsWhatWasSaidAndNothingBefore_data();
    void holdsWhatWasSaidAndNothingBefore();
    // The source suspended when the key goes down and resumed after: the
    // time it held nothing is silence, not the audio it held from before.
    void aResumedSourceStartsWithSilence();
    // A source that delivers every 3 s, released 0.4 s after one delivery:
    // the stop waits the 2.6 s for the next, which holds the last words.
    void aLongGapAcrossTheReleaseKeepsTheLastWords();

private:
    // Made first: everything after talks to its sound server.
    CaptureRig m_rig;
    std::unique_ptr<TempDataDir> m_data;
};

void TestCaptureSpan::initTestCase()
{
    QString why;
    QVERIFY2(m_rig.setUp(&why), qPrintable(why));
}

void TestCaptureSpan::init()
{
    m_data = std::make_unique<TempDataDir>();
}

void TestCaptureSpan::cleanup()
{
    m_data.reset();
}

void TestCaptureSpan::holdsWhatWasSaidAndNothingBefore_data()
{
    QTest::addColumn<int>("chunkMs");
    QTest::addColumn<int>("stallEveryMs");
    QTest::addColumn<qint64>("heldMs"); // after the hold threshold; 0 for a toggle
    QTest::addColumn<bool>("fresh");    // each take on a recorder of its own, as at the application's start
    const struct
    {
        const char* name;
        int chunkMs;
        int stallEveryMs;
    } writers[] = {{"steady", 20, 0}, {"every 1.5 s", 1500, 0}, {"stalls 2 s every 5 s", 20, 5000}};
    for (const auto& writer : writers) {
        for (const qint64 held : {700, 1000, 3000})
            QTest::addRow("%s, held %lld ms", writer.name, held) << writer.chunkMs << writer.stallEveryMs << held << false;
        QTest::addRow("%s, toggled", writer.name) << writer.chunkMs << writer.stallEveryMs << qint64(0) << false;
        QTest::addRow("%s, first toggle", writer.name) << writer.chunkMs << writer.stallEveryMs << qint64(0) << true;
    }
}

void TestCaptureSpan::holdsWhatWasSaidAndNothingBefore()
{
    QFETCH(int, chunkMs);
    QFETCH(int, stallEveryMs);
    QFETCH(qint64, heldMs);
    QFETCH(bool, fresh);
    if (PrivateSoundServer::pipeWire() && (chunkMs > 20 || stallEveryMs > 0))
        QSKIP(pipeWirePace);
    TestMicrophone mic(m_rig.fifo(), chunkMs, {stallEveryMs, stallEveryMs > 0 ? 2000 : 0});
    mic.start();
    QTest::qWait(300);
    WatchedBackend backend;
    std::unique_ptr<AudioRecorder> recorder;
    QStringList faults;
    constexpr int takes = 10;
    for (int take = 0; take < takes; ++take) {
        if (!recorder || fresh)
            recorder = std::make_unique<AudioRecorder>(backend);
        // A hold starts at its threshold, 0.3 s after the key; a tap is read
        // when it comes up, and its dictation begins at its press; the next
        // tap's press ends it 1.5 s later.
        const qint64 down = Clock::system().monotonicMs() + 1200 + take * 37;
        const Key key = heldMs > 0 ? Key{down, down + 300, down + 300, down + 300 + heldMs}
                                   : Key{down, down + 200, down, down + 1500};
        m_rig.playAround(mic, key);
        const Take recorded = CaptureRig::record(*recorder, key);
        const QString& path = recorded.path;
        WavFile::Audio audio;
        const bool any = !path.isEmpty() && WavFile::read(path, &audio, nullptr) && audio.frames() > 0;
        // What the microphone could hear of the span: from the key, or from
        // when it was open if that came later. The recording begins there,
        // with silence until its first audio; earlier only by audio from
        // before this test saw the microphone open.
        const qint64 heardFrom = std::max(key.fromMs, recorded.openedMs);
        if (heardFrom >= key.untilMs) {
            // The test, held still, opened the microphone once the key was
            // up: it heard nothing of the span, and no tone may be there.
            const Tones tones = any ? Tones::of(audio.channels.front()) : Tones();
            if (Tones::count(tones.before) + Tones::count(tones.said) + Tones::count(tones.after) > 0)
                faults << QStringLiteral("take %1: the microphone opened %2 ms after the key came up, and the "
                                         "recording holds tones")
                              .arg(take)
                              .arg(heardFrom - key.untilMs);
            if (any)
                QFile::remove(path);
            continue;
        }
        if (!any) {
            faults << QStringLiteral("take %1: nothing recorded").arg(take);
            continue;
        }
        const Tones tones = Tones::of(audio.channels.front());
        const qint64 spanMs = key.untilMs - heardFrom;
        const qint64 origin = std::min<qint64>(recorded.audioMs.value_or(heardFrom) - heardFrom, 0);
        const qint64 saidMs = Tones::count(tones.said) * 10;
        // A delivery that was waiting when the stream opened is left out
        // whole: the first moments of a toggle may go with it.
        const qint64 startSlackMs = heldMs > 0 ? slackMs : std::max(slackMs, AudioTimeline::waitingMs);
        // A pipe's audio says nothing of when it was captured: the sound
        // server and the recorder know it only by when it came. Held up
        // on its way (a server starved of the CPU), it came late every
        // time, and the span's audio may come from that much earlier: by
        // the least lateness of the reads that held what was said, among
        // those the recorder had before it handed over.
        const qint64 lateMs = std::max<qint64>(
            0, leastLateMs(*backend.arrivals, saidHz, key.fromMs + guardMs, recorded.doneMs).value_or(0));
        // What came from before the key then lies that much, less the
        // tone's guard, from the beginning at the most.
        const bool before = Tones::count(tones.before) > 0
                            && (lateMs <= guardMs || origin + Tones::lastMs(tones.before) > lateMs - guardMs + 10);
        const bool saidWhole = origin + Tones::firstMs(tones.said) <= guardMs + startSlackMs + lateMs
                               && origin + Tones::lastMs(tones.said) >= spanMs - guardMs - slackMs
                               && saidMs >= spanMs - 2 * guardMs - 2 * slackMs - lateMs;
        if (before || !saidWhole) {
            faults << QStringLiteral("take %1: %2 ms recorded of %3, placed from %8 ms; before the key %4 ms, "
                                     "from %9 ms; said %5 ms, from %6 to %7 ms; it came %10 ms late at the least")
                          .arg(take)
                          .arg(audio.frames() / 16)
                          .arg(spanMs)
                          .arg(Tones::count(tones.before) * 10)
                          .arg(saidMs)
                          .arg(Tones::firstMs(tones.said))
                          .arg(Tones::lastMs(tones.said))
                          .arg(origin)
                          .arg(Tones::firstMs(tones.before))
                          .arg(lateMs);
        }
        QFile::remove(path);
    }
    QVERIFY2(faults.isEmpty(),
             qPrintable(faults.join('\n') + QStringLiteral("\nthe log ends:\n") + CaptureRig::logEnd()));
}

void TestCaptureSpan::aResumedSourceStartsWithSilence()
{
    if (PrivateSoundServer::pipeWire())
        QSKIP(pipeWirePace);
    TestMicrophone mic(m_rig.fifo(), 20, {0, 1500});
    mic.start();
    QTest::qWait(300);
    AudioRecorder recorder;
    const qint64 down = Clock::system().monotonicMs() + 2500;
    const qint64 resumeAt = down + 800;
    // The tone before the key until the source is back, what is said once
    // it is: what the pipe held while the source was suspended is the tone.
    // The source really hears the moments around the resume, so they are
    // quiet, as near the key in the takes above.
    mic.playAt(Tones::tone(beforeHz, resumeAt - guardMs - down + 2500) + Tones::quiet(2 * guardMs)
                   + Tones::tone(saidHz, 1500),
               m_rig.steady(down - 2500));
    QTest::qWait(500);
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("suspend-source"), QStringLiteral("spanmic"), QStringLiteral("1")}));
    const Key key{down, down + 200, down, resumeAt + 1000};
    CaptureRig::waitUntil(key.downMs);
    recorder.prepare(QString(), false);
    CaptureRig::waitUntil(key.startAtMs);
    QCOMPARE(recorder.start(QString(), false, std::nullopt, key.fromMs), std::nullopt);
    CaptureRig::waitUntil(resumeAt);
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("suspend-source"), QStringLiteral("spanmic"), QStringLiteral("0")}));
    CaptureRig::waitUntil(key.untilMs);
    std::optional<std::optional<AudioRecorder::Recording>> result;
    recorder.stop([&result](std::optional<AudioRecorder::Recording> recording) { result = recording; }, key.untilMs);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 15000);
    QVERIFY2(result->has_value(), qPrintable(CaptureRig::logEnd()));
    WavFile::Audio audio;
    QVERIFY(WavFile::read((*result)->path, &audio, nullptr));
    const Tones tones = Tones::of(audio.channels.front());
    QVERIFY2(Tones::count(tones.before) == 0,
             qPrintable(QStringLiteral("%1 ms of audio from before the key, from %2 ms on; the log ends:\n%3")
                            .arg(Tones::count(tones.before) * 10)
                            .arg(Tones::firstMs(tones.before))
                            .arg(CaptureRig::logEnd())));
    QVERIFY2(Tones::count(tones.said) > 0, qPrintable(CaptureRig::logEnd()));
    // What was said after the resume comes where it was said; silence before.
    QVERIFY2(std::abs(Tones::firstMs(tones.said) - (resumeAt + guardMs - down)) <= 300,
             qPrintable(QStringLiteral("said from %1 ms on; the log ends:\n%2")
                            .arg(Tones::firstMs(tones.said))
                            .arg(CaptureRig::logEnd())));
}

void TestCaptureSpan::aLongGapAcrossTheReleaseKeepsTheLastWords()
{
    if (PrivateSoundServer::pipeWire())
        QSKIP(pipeWirePace);
    TestMicrophone mic(m_rig.fifo(), 3000);
    mic.start();
    QTest::qWait(300);
    AudioRecorder recorder;
    // The key goes down just after a delivery and comes up 0.4 s after the
    // next one: the last 0.4 s of the span come 2.6 s after the release.
    const qint64 started = m_rig.monotonic(mic.started());
    qint64 delivery = started + 3000;
    while (delivery < Clock::system().monotonicMs() + 1500)
        delivery += 3000;
    const Key key{delivery + 100, delivery + 400, delivery + 400, delivery + 3400};
    m_rig.playAround(mic, key);
    const QString path = CaptureRig::record(recorder, key).path;
    QVERIFY2(!path.isEmpty(), qPrintable(CaptureRig::logEnd()));
    WavFile::Audio audio;
    QVERIFY(WavFile::read(path, &audio, nullptr));
    const Tones tones = Tones::of(audio.channels.front());
    const qint64 spanMs = key.untilMs - key.fromMs;
    QVERIFY2(Tones::count(tones.before) == 0, qPrintable(CaptureRig::logEnd()));
    QVERIFY2(Tones::lastMs(tones.said) >= spanMs - guardMs - slackMs,
             qPrintable(QStringLiteral("%1 ms recorded of %2, said up to %3 ms; the log ends:\n%4")
                            .arg(audio.frames() / 16)
                            .arg(spanMs)
                            .arg(Tones::lastMs(tones.said))
                            .arg(CaptureRig::logEnd())));
}

QTEST_GUILESS_MAIN(TestCaptureSpan)
#include "TestCaptureSpan.moc"
