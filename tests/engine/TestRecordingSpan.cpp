#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "TempDataDir.h"

#include "core/Config.h"
#include "core/Log.h"
#include "engine/AudioRecorder.h"
#include "engine/AudioTimeline.h"
#include "engine/WavFile.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// A part of what the microphone captured, fromMs to toMs, read at readAtMs.
struct Part
{
    qint64 fromMs;
    qint64 toMs;
    qint64 readAtMs;
};

} // namespace

// What a recording keeps when its moments come from the talk key, however
// late the application gets round to them: the audio between the moment it
// was asked to begin at and the moment it was asked to end at. The fake
// microphone says the time: every sample of the 10 ms block captured at t ms
// holds the value t.
class TestRecordingSpan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keepsTheSpanBetweenTheKeys_data();
    void keepsTheSpanBetweenTheKeys();
    void aBacklogReadInPartsStartsAtItsMoment();
    // Sources whose audio does not come as it is captured.
    void blocksOfSecondsKeepTheSpan();
    void aLongPeriodReadLateKeepsTheSpan();
    void aSourceThatStartsLateIsPaddedToTheSpan();
    void anEndThatNeverComesKeepsWhatCame();
    void anAbandonedPressLeavesNothing();
    // Reads late, with the sound server's timing of them or without.
    void readsHeldBackKeepTheFirstWords();
    void smallMovesCountFromTheLastBigMove();
    void burstsKeepTheKeysMoments_data();
    void burstsKeepTheKeysMoments();
    void aBacklogIsNotRecorded_data();
    void aBacklogIsNotRecorded();
    void aRecordingNeverOutlastsItsKeys();
    // The end is known before the first audio comes: the span still waits
    // for the moments to settle, not for the first read past the end.
    void anEndKnownBeforeTheAudioWaitsForTheMoments();
    // Suspended when the key went down, resumed after it with what it held;
    // a read after the recording began may place its audio a little earlier.
    void aResumedSourceFillsTheGapWithSilence_data();
    void aResumedSourceFillsTheGapWithSilence();
    // All the source sent was placed before the key: nothing is handed over.
    void audioOnlyFromBeforeTheKeyIsNoRecording();
    // Nothing came until after the release: the silence padded for the
    // span is no recording either.
    void audioOnlyFromAfterTheReleaseIsNoRecording();
    // The source's first delivery, right after its stream opened, held what
    // it had from before: none of it goes in, however late the key.
    void aFirstDeliveryHoldingABacklogIsLeftOutWhole();
    // A read after the end's delivery moves the moments: the end is where
    // the settled moments put it.
    void theEndWaitsForTheMomentsToSettle();
    // A source that drops out: what it sends after the gap sits at its own
    // moments, the gap is silence, nothing from after the release comes in,
    // and the recording says how much is missing.
    void aDropoutIsSilenceInItsPlace_data();
    void aDropoutIsSilenceInItsPlace();
    // A source that delivers 1.5 s at a time, one of its bursts read late
    // whole by a busy computer and the next on time: no audio was missing,
    // and every sample stays at its moment.
    void aBurstReadLateIsNoDropout_data();
    void aBurstReadLateIsNoDropout();

private:
    // The microphone delivers these parts, in the order given, each when its
    // moment comes; timed: with the server's timing of each.
    void play(const QList<Part>& parts, bool timed);
    // Runs the clock to ms, reading what is due.
    void runTo(qint64 ms);
    std::optional<AudioRecorder::Recording> stopPlaying(qint64 untilMs);

    // The microphone delivers its audio up to toMs, a block every 10 ms.
    void hear(qint64 toMs);
    std::optional<AudioRecorder::Recording> stop(qint64 untilMs);
    // Stops at untilMs with no audio coming by itself; between calls to
    // waiting, which may feed the microphone, the completion may come.
    std::optional<AudioRecorder::Recording> stopAndWait(qint64 untilMs, const std::function<void(int)>& waiting);

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeAudioBackend> m_backend;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AudioRecorder> m_recorder;
    QList<Part> m_parts;
    bool m_timed = false;
};

namespace {

const QAudioFormat plain16 = FakeAudio::format(16000, 1, QAudioFormat::Int16);

QAudioBuffer block(qint64 atMs)
{
    const QList<qint16> samples(160, qint16(atMs));
    return QAudioBuffer(QByteArray(reinterpret_cast<const char*>(samples.data()), samples.size() * 2), plain16);
}

// The capture moments of a recording's first and last samples.
std::pair<qint64, qint64> span(const QString& path)
{
    WavFile::Audio audio;
    if (!WavFile::read(path, &audio, nullptr) || audio.frames() == 0)
        return {-1, -1};
    const std::vector<float>& samples = audio.channels.front();
    return {std::lround(samples.front() * 32768.0f), std::lround(samples.back() * 32768.0f)};
}


// The 10 ms moments of the span [from, until) whose sample is not the one
// captured then (silence inside [gapFrom, gapTo), where the source sent
// none), each as "N ms holds M".
QStringList misplaced(const std::vector<float>& samples, qint64 from, qint64 until, qint64 gapFrom = 0,
                      qint64 gapTo = 0)
{
    QStringList found;
    for (qint64 at = from; at < until; at += 10) {
        const qsizetype index = qsizetype((at - from) * 16 + 8);
        const qint64 expected = at >= gapFrom && at < gapTo ? 0 : at;
        const qint64 held = index < qsizetype(samples.size()) ? std::lround(samples[index] * 32768.0f) : -1;
        if (held != expected)
            found << QStringLiteral("%1 ms holds %2").arg(at).arg(held);
    }
    return found;
}

} // namespace

void TestRecordingSpan::init()
{
    m_parts.clear();
    m_data = std::make_unique<TempDataDir>();
    m_backend = std::make_unique<FakeAudioBackend>();
    m_clock = std::make_unique<FakeClock>();
    m_recorder = std::make_unique<AudioRecorder>(*m_backend, *m_clock);
}

void TestRecordingSpan::cleanup()
{
    m_recorder.reset();
    m_backend.reset();
    m_data.reset();
}

void TestRecordingSpan::hear(qint64 toMs)
{
    while (m_clock->monotonicMs() < toMs) {
        const qint64 at = m_clock->monotonicMs();
        m_clock->advance(10);
        if (FakeInputStream* stream = m_backend->lastStream())
            stream->feed(block(at));
    }
}

std::optional<AudioRecorder::Recording> TestRecordingSpan::stop(qint64 untilMs)
{
    std::optional<std::optional<AudioRecorder::Recording>> result;
    m_recorder->stop([&result](std::optional<AudioRecorder::Recording> recording) { result = recording; }, untilMs);
    // A stop at a moment whose audio has not come yet waits for it, briefly.
    for (int step = 0; step < 100 && !result; ++step) {
        hear(m_clock->monotonicMs() + 10);
        QCoreApplication::processEvents();
    }
    return result ? *result : std::nullopt;
}

void TestRecordingSpan::keepsTheSpanBetweenTheKeys_data()
{
    QTest::addColumn<bool>("prepared");  // the microphone opened when the key went down, at 0
    QTest::addColumn<qint64>("startAt"); // when the start was read
    QTest::addColumn<qint64>("fromMs");  // the hold threshold's moment
    QTest::addColumn<qint64>("stopAt");  // when the release was read
    QTest::addColumn<qint64>("untilMs"); // the release's moment
    QTest::addColumn<qint64>("first");   // the moments of the first and last samples kept
    QTest::addColumn<qint64>("last");

    QTest::newRow("read at once") << true << 300ll << 300ll << 2000ll << 2000ll << 300ll << 1990ll;
    QTest::newRow("start read late") << true << 1000ll << 300ll << 2000ll << 2000ll << 300ll << 1990ll;
    QTest::newRow("release read late") << true << 300ll << 300ll << 2500ll << 1500ll << 300ll << 1490ll;
    QTest::newRow("0.45 s hold read after the release") << true << 600ll << 300ll << 600ll << 450ll << 300ll << 440ll;
    QTest::newRow("release read before its audio came") << true << 300ll << 300ll << 1000ll << 1040ll << 300ll << 1030ll;
    // Opened only when asked: it records from its first audio.
    QTest::newRow("not prepared") << false << 500ll << 300ll << 1500ll << 1500ll << 500ll << 1490ll;
}

void TestRecordingSpan::keepsTheSpanBetweenTheKeys()
{
    QFETCH(bool, prepared);
    QFETCH(qint64, startAt);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, stopAt);
    QFETCH(qint64, untilMs);
    QFETCH(qint64, first);
    QFETCH(qint64, last);

    if (prepared) {
        m_recorder->prepare(QString(), false);
        QVERIFY(m_recorder->isPrepared());
    }
    hear(startAt);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, fromMs), std::nullopt);
    QCOMPARE(m_backend->opened(), 1);
    hear(stopAt);
    QCOMPARE(m_recorder->audioStartMs(), std::optional<qint64>(first));
    const std::optional<AudioRecorder::Recording> recording = stop(untilMs);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(first, last));
    QCOMPARE(recording->duration, double(last + 10 - first) / 1000.0);
}

void TestRecordingSpan::aBacklogReadInPartsStartsAtItsMoment()
{
    m_recorder->prepare(QString(), false);
    FakeInputStream* stream = m_backend->lastStream();
    // The application was held still: the first 200 ms come at 500, with the
    // start, and the rest of the backlog only after it.
    m_clock->advance(500);
    for (qint64 at = 0; at < 200; at += 10)
        stream->feed(block(at));
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    for (qint64 at = 200; at < 500; at += 10)
        stream->feed(block(at));
    hear(2000);
    const std::optional<AudioRecorder::Recording> recording = stop(2000);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(300), qint64(1990)));
}

std::optional<AudioRecorder::Recording>
TestRecordingSpan::stopAndWait(qint64 untilMs, const std::function<void(int)>& waiting)
{
    std::optional<std::optional<AudioRecorder::Recording>> result;
    m_recorder->stop([&result](std::optional<AudioRecorder::Recording> recording) { result = recording; }, untilMs);
    for (int step = 0; step < 400 && !result; ++step) {
        waiting(step);
        QCoreApplication::processEvents();
    }
    return result ? *result : std::nullopt;
}

void TestRecordingSpan::blocksOfSecondsKeepTheSpan()
{
    // As the server's sine source does: two seconds at a time, handed over
    // when they begin.
    m_recorder->prepare(QString(), false);
    FakeInputStream* stream = m_backend->lastStream();
    auto twoSeconds = [stream](qint64 fromMs) {
        for (qint64 at = fromMs; at < fromMs + 2000; at += 10)
            stream->feed(block(at));
    };
    twoSeconds(0);
    m_clock->advance(100);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    m_clock->advance(1400);
    // The end's audio comes with the next block, half a second on.
    const std::optional<AudioRecorder::Recording> recording = stopAndWait(1500, [this, &twoSeconds](int step) {
        m_clock->advance(10);
        if (step == 49)
            twoSeconds(2000);
    });
    QVERIFY(recording);
    QCOMPARE(recording->duration, 1.5);
}

void TestRecordingSpan::aLongPeriodReadLateKeepsTheSpan()
{
    // A source that hands its audio over 400 ms at a time, as each period
    // ends. Its first period is read 100 ms late by a busy computer, the
    // start comes 260 ms after that, before the next period, which is read
    // on time: the start belongs to the audio captured at its moment.
    m_recorder->prepare(QString(), false);
    FakeInputStream* stream = m_backend->lastStream();
    auto period = [this, stream](qint64 endMs, qint64 lateMs) {
        m_clock->advance(endMs + lateMs - m_clock->monotonicMs());
        for (qint64 at = endMs - 400; at < endMs; at += 10)
            stream->feed(block(at));
    };
    period(100, 100);
    m_clock->advance(260);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    for (qint64 end = 500; end <= 3300; end += 400)
        period(end, 0);
    const std::optional<AudioRecorder::Recording> recording = stop(3000);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(0), qint64(2990)));
    QCOMPARE(recording->duration, 3.0);
}

void TestRecordingSpan::aSourceThatStartsLateIsPaddedToTheSpan()
{
    // A monitor whose sink rendered ahead: nothing until 900 ms after the
    // stream was opened, then audio as it comes.
    m_recorder->prepare(QString(), false);
    m_clock->advance(100);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    m_clock->advance(800);
    hear(1500);
    const std::optional<AudioRecorder::Recording> recording = stop(1500);
    QVERIFY(recording);
    QCOMPARE(recording->duration, 1.5);
    QCOMPARE(span(recording->path), std::make_pair(qint64(0), qint64(1490)));
}

void TestRecordingSpan::anEndThatNeverComesKeepsWhatCame()
{
    m_recorder->prepare(QString(), false);
    hear(300);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    hear(1000);
    // The source stalls: the stop waits for it, a while, then keeps the
    // audio that came.
    const std::optional<AudioRecorder::Recording> recording =
        stopAndWait(1200, [this](int) { m_clock->advance(10); });
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(300), qint64(990)));
}

void TestRecordingSpan::anAbandonedPressLeavesNothing()
{
    m_recorder->prepare(QString(), false);
    FakeInputStream* stream = m_backend->lastStream();
    QVERIFY(stream && stream->isRunning());
    hear(250);
    m_recorder->close();
    QVERIFY(!m_recorder->isPrepared());
    QVERIFY(!stream->isRunning());
    QCOMPARE(QDir(Config::recordingsDirectory()).entryList(QDir::Files), QStringList());

    // The next recording hears nothing from before it.
    hear(1000);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    hear(1500);
    const std::optional<AudioRecorder::Recording> recording = stop(1500);
    QVERIFY(recording);
    QCOMPARE(span(recording->path).first, 1000);
}

void TestRecordingSpan::play(const QList<Part>& parts, bool timed)
{
    m_parts += parts;
    m_timed = timed;
}

void TestRecordingSpan::runTo(qint64 ms)
{
    while (true) {
        FakeInputStream* stream = m_backend->lastStream();
        const qint64 now = m_clock->monotonicMs();
        while (!m_parts.isEmpty() && m_parts.front().readAtMs <= now) {
            const Part part = m_parts.takeFirst();
            for (qint64 at = part.fromMs; at < part.toMs && stream; at += 10) {
                stream->feed(block(at), m_timed ? std::optional(AudioInputStream::Timing{(now - at) * 1000, 0})
                                                : std::nullopt);
            }
        }
        if (now >= ms)
            return;
        m_clock->advance(std::min(ms, m_parts.isEmpty() ? ms : std::max(now + 1, m_parts.front().readAtMs)) - now);
    }
}

std::optional<AudioRecorder::Recording> TestRecordingSpan::stopPlaying(qint64 untilMs)
{
    return stopAndWait(untilMs, [this](int) { runTo(m_clock->monotonicMs() + 10); });
}

// 20 ms fragments captured from fromMs to toMs, each read lateMs after its end.
QList<Part> fragments(qint64 fromMs, qint64 toMs, qint64 lateMs)
{
    QList<Part> parts;
    for (qint64 at = fromMs; at < toMs; at += 20)
        parts.append({at, at + 20, at + 20 + lateMs});
    return parts;
}

void TestRecordingSpan::readsHeldBackKeepTheFirstWords()
{
    // The application's reading thread runs 300 ms behind the microphone;
    // the server says how old each read is.
    m_recorder->prepare(QString(), false);
    play(fragments(0, 4000, 300), true);
    runTo(400);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(2100);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(2000);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(300), qint64(1990)));
}

void TestRecordingSpan::smallMovesCountFromTheLastBigMove()
{
    // No timing from the server. The first block is read 300 ms late, and
    // the reads catch up 4 ms a block: each moves the moments less than a
    // big move, all of them together by 300 ms.
    m_recorder->prepare(QString(), false);
    QList<Part> parts;
    for (qint64 at = 0; at < 4000; at += 10)
        parts.append({at, at + 10, std::max(at + 10, 310 + at / 10 * 6)});
    play(parts, false);
    runTo(400);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(2100);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(2000);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(300), qint64(1990)));
}

void TestRecordingSpan::burstsKeepTheKeysMoments_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::newRow("1 s") << 1000ll;
    QTest::newRow("1.5 s") << 1500ll;
    QTest::newRow("3 s") << 3000ll;
}

void TestRecordingSpan::burstsKeepTheKeysMoments()
{
    QFETCH(qint64, heldMs);
    // A source that delivers 1.5 s at a time, as each burst ends (its first
    // one begins before the stream opened), read late by a busy computer;
    // the server says how late.
    m_recorder->prepare(QString(), false);
    const QList<qint64> late{300, 160, 720};
    QList<Part> parts;
    for (qint64 end = 700, k = 0; end < 12000; end += 1500, ++k)
        parts.append({end - 1500, end, end + late.at(k % late.size())});
    play(parts, true);
    runTo(350);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(300 + heldMs + 50);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(300 + heldMs);
    QVERIFY(recording);
    const auto [first, last] = span(recording->path);
    QVERIFY2(std::abs(first - 300) <= 100 && std::abs(last + 10 - (300 + heldMs)) <= 100,
             qPrintable(QStringLiteral("%1 to %2 ms recorded").arg(first).arg(last + 10)));
}

void TestRecordingSpan::aBacklogIsNotRecorded_data()
{
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QList<Part>>("backlog");
    // The source sat idle holding 30 s; the server takes it all in when the
    // stream opens. The application reads it slower than it plays at first,
    // then the rest at once, with what was captured meanwhile.
    QList<Part> slowly;
    for (qint64 at = -30000, k = 0; at < -29500; at += 10, ++k)
        slowly.append({at, at + 10, 5 + k * 12});
    slowly.append({-29500, 0, 600});
    slowly.append({0, 600, 600});
    QTest::newRow("read slowly, timed") << true << slowly;
    QTest::newRow("at once, no timing") << false << QList<Part>{{-30000, 0, 10}};
}

void TestRecordingSpan::aBacklogIsNotRecorded()
{
    QFETCH(bool, timed);
    QFETCH(QList<Part>, backlog);
    m_recorder->prepare(QString(), false);
    play(backlog + fragments(backlog.last().toMs, 4000, 0), timed);
    runTo(400);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(2350);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(2300);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(300), qint64(2290)));
    // The log says how much was dropped, once.
    Log::flush();
    QFile log(Log::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QRegularExpression told(QStringLiteral("dropped (\\d+\\.\\d) s of audio the source held from before its stream opened"));
    QStringList lines;
    for (QRegularExpressionMatchIterator it = told.globalMatch(QString::fromUtf8(log.readAll())); it.hasNext();)
        lines << it.next().captured(1);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(std::abs(lines.first().toDouble() - 30.0) <= 0.2, qPrintable(lines.first()));
}

void TestRecordingSpan::aRecordingNeverOutlastsItsKeys()
{
    // As above, with no timing from the server: a backlog read slower than
    // it plays looks like what the microphone hears, until the rest of it
    // comes. What it was cannot be known; the recording's length can.
    m_recorder->prepare(QString(), false);
    QList<Part> parts;
    for (qint64 at = -30000, k = 0; at < -29500; at += 10, ++k)
        parts.append({at, at + 10, 5 + k * 12});
    parts.append({-29500, 600, 600});
    play(parts + fragments(600, 4000, 0), false);
    runTo(400);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(2350);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(2300);
    QVERIFY(recording);
    QVERIFY2(recording->duration <= 2.0, qPrintable(QString::number(recording->duration)));
}

void TestRecordingSpan::anEndKnownBeforeTheAudioWaitsForTheMoments()
{
    // A source that hands over 1.5 s as each period ends, its first period
    // read 1.4 s late. The tap went down at 0 and the next one at 1000,
    // before any audio came; the first reads of each period, taken alone,
    // place it later than the whole period does.
    m_recorder->prepare(QString(), false);
    play({{-1000, 500, 1900}, {500, 2000, 2000}, {2000, 3500, 3500}, {3500, 5000, 5000}, {5000, 6500, 6500}}, false);
    runTo(200);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    runTo(1000);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(1000);
    QVERIFY(recording);
    QCOMPARE(span(recording->path), std::make_pair(qint64(0), qint64(990)));
}

void TestRecordingSpan::aResumedSourceFillsTheGapWithSilence_data()
{
    QTest::addColumn<qint64>("earlierMs"); // how much earlier that read places it
    QTest::addColumn<qint64>("firstSaid"); // the moment of the first audio kept
    QTest::newRow("placed once") << qint64(0) << qint64(800);
    // Less than the moments settle by: the silence before the audio stays.
    QTest::newRow("a rounding step earlier") << qint64(1) << qint64(800);
    // What is then placed before the resume is left out, and the silence
    // reaches up to the audio after it.
    QTest::newRow("30 ms earlier") << qint64(30) << qint64(830);
}

void TestRecordingSpan::aResumedSourceFillsTheGapWithSilence()
{
    QFETCH(qint64, earlierMs);
    QFETCH(qint64, firstSaid);
    m_recorder->prepare(QString(), false);
    runTo(200);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 0), std::nullopt);
    runTo(800);
    // Back at 800 with the half second it held from before the key (each
    // sample -1), then as it hears.
    FakeInputStream* stream = m_backend->lastStream();
    const QList<qint16> held(8000, qint16(-1));
    stream->feed(QAudioBuffer(QByteArray(reinterpret_cast<const char*>(held.data()), held.size() * 2), plain16),
                 AudioInputStream::Timing{500000, 0, true});
    play(fragments(800, 1300, 0), true);
    runTo(1320);
    for (const qint64 at : {1300, 1310})
        stream->feed(block(at), AudioInputStream::Timing{(1320 - at + earlierMs) * 1000, 0});
    play(fragments(1320, 3000, 0), true);
    runTo(1500);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(1500);
    QVERIFY(recording);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(recording->path, &audio, nullptr));
    const std::vector<float>& samples = audio.channels.front();
    QCOMPARE(qint64(samples.size()), qint64(1500 * 16));
    const auto heldSample = std::find_if(samples.begin(), samples.end(), [](float x) { return x < 0; });
    QVERIFY2(heldSample == samples.end(), qPrintable(QString::number(std::distance(samples.begin(), heldSample))));
    const auto said = std::find_if(samples.begin(), samples.end(), [](float x) { return x != 0; });
    QCOMPARE(std::distance(samples.begin(), said), 800 * 16);
    QCOMPARE(std::lround(*said * 32768.0f), firstSaid);
    // A move by less than the moments settle by cuts nothing from the start
    // (and so the upload made while recording stands): the silence padded
    // before the audio is no audio placed before the key.
    Log::flush();
    QFile log(Log::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const bool cut = log.readAll().contains("before its beginning; left out");
    QVERIFY2(cut == (earlierMs >= qint64(AudioTimeline::settleJumpMs)),
             "the split before the key counted the padded silence: the audio's start was cut for a rounding step");
}

void TestRecordingSpan::audioOnlyFromBeforeTheKeyIsNoRecording()
{
    // The source handed over what it heard while the key went down, at
    // once, and then nothing more.
    m_recorder->prepare(QString(), false);
    play({{0, 300, 300}}, true);
    runTo(320);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(1000);
    std::optional<std::optional<AudioRecorder::Recording>> result;
    m_recorder->stop([&result](std::optional<AudioRecorder::Recording> recording) { result = recording; }, 1000);
    for (int step = 0; step < 1000 && !result; ++step) {
        m_clock->advance(10);
        QCoreApplication::processEvents();
    }
    QVERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(QDir(Config::recordingsDirectory()).entryList(QDir::Files), QStringList());
}

void TestRecordingSpan::audioOnlyFromAfterTheReleaseIsNoRecording()
{
    m_recorder->prepare(QString(), false);
    play(fragments(1600, 4000, 0), true);
    runTo(320);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    runTo(1500);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(1500);
    QVERIFY2(!recording, "a recording made only of the silence padded for time the source left empty was handed over");
    QCOMPARE(QDir(Config::recordingsDirectory()).entryList(QDir::Files), QStringList());
}

void TestRecordingSpan::aFirstDeliveryHoldingABacklogIsLeftOutWhole()
{
    // The stream opens at 0; 90 ms later the source hands over at once the
    // second it held from before, with the first 20 ms heard since; from
    // then on its reads come 70 ms after their audio, with no timing.
    m_recorder->prepare(QString(), false);
    play(QList<Part>{{-1000, 0, 90}} + fragments(0, 4000, 70), false);
    runTo(100);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 50), std::nullopt);
    runTo(1600);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(1500);
    QVERIFY(recording);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(recording->path, &audio, nullptr));
    const std::vector<float>& samples = audio.channels.front();
    const qint64 backlog = std::count_if(samples.begin(), samples.end(), [](float x) { return x < 0; });
    QVERIFY2(backlog == 0, qPrintable(QStringLiteral("the first delivery's backlog was not left out whole: %1 ms of "
                                                     "audio from before the stream opened in the recording")
                                          .arg(backlog / 16)));
}

void TestRecordingSpan::theEndWaitsForTheMomentsToSettle()
{
    // Read on time, with the server's timing. From 1900 on the server says
    // each read is 20 ms older than it looked, and from 2100 on, 100 ms
    // after the end's delivery, 300 ms older.
    m_recorder->prepare(QString(), false);
    FakeInputStream* stream = m_backend->lastStream();
    auto hearTimed = [this, stream](qint64 toMs) {
        while (m_clock->monotonicMs() < toMs) {
            m_clock->advance(10);
            const qint64 now = m_clock->monotonicMs();
            const qint64 olderMs = now <= 1900 ? 0 : now <= 2100 ? 20 : 300;
            stream->feed(block(now - 10), AudioInputStream::Timing{(10 + olderMs) * 1000, 0});
        }
    };
    hearTimed(400);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, 300), std::nullopt);
    hearTimed(2000);
    const std::optional<AudioRecorder::Recording> recording =
        stopAndWait(2000, [&hearTimed, this](int) { hearTimed(m_clock->monotonicMs() + 10); });
    QVERIFY(recording);
    const qint64 last = span(recording->path).second;
    QVERIFY2(last == 2290, qPrintable(QStringLiteral("the end was taken as known before the moments settled: the "
                                                     "recording ends with the audio of %1 ms, not of 2290 ms")
                                          .arg(last)));
}

void TestRecordingSpan::aDropoutIsSilenceInItsPlace_data()
{
    QTest::addColumn<bool>("timed");
    QTest::addColumn<qint64>("gapFrom"); // the source captured nothing in [gapFrom, gapTo)
    QTest::addColumn<qint64>("gapTo");
    // The microphone opens at 0, or at openAt, inside the gap, and hands
    // over at once the half second the source held from before the gap.
    QTest::addColumn<qint64>("openAt");
    // From 1300 to 4300.
    QTest::newRow("1 s inside") << false << qint64(2300) << qint64(3300) << qint64(0);
    QTest::newRow("1 s inside, timed") << true << qint64(2300) << qint64(3300) << qint64(0);
    QTest::newRow("across the key") << false << qint64(800) << qint64(1800) << qint64(0);
    QTest::newRow("across the key, timed") << true << qint64(800) << qint64(1800) << qint64(0);
    QTest::newRow("across the release") << false << qint64(3800) << qint64(4800) << qint64(0);
    // Opened at the key: it is back 0.2 s later, less than a gap's length.
    QTest::newRow("opened inside it") << false << qint64(800) << qint64(1500) << qint64(1300);
    QTest::newRow("opened inside it, timed") << true << qint64(800) << qint64(1500) << qint64(1300);
}

void TestRecordingSpan::aDropoutIsSilenceInItsPlace()
{
    QFETCH(bool, timed);
    QFETCH(qint64, gapFrom);
    QFETCH(qint64, gapTo);
    QFETCH(qint64, openAt);
    constexpr qint64 from = 1300;
    constexpr qint64 until = 4300;
    runTo(openAt);
    m_recorder->prepare(QString(), false);
    const QList<Part> before = openAt > 0 ? QList<Part>{{gapFrom - 500, gapFrom, openAt}} : fragments(0, gapFrom, 0);
    play(before + fragments(gapTo, 8000, 0), timed);
    runTo(from + 50);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, from), std::nullopt);
    runTo(until);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(until);
    QVERIFY(recording);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(recording->path, &audio, nullptr));
    const std::vector<float>& samples = audio.channels.front();
    // Every 10 ms of the span holds the audio captured then, or silence
    // where the source sent none.
    const QStringList wrong = misplaced(samples, from, until, gapFrom, gapTo);
    const qint64 after = std::count_if(samples.begin(), samples.end(),
                                       [](float x) { return std::lround(x * 32768.0f) >= until; });
    QVERIFY2(after == 0, qPrintable(QStringLiteral("%1 ms of audio from after the release").arg(after / 16)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 8).join(QStringLiteral("; "))));
    const double missing = double(std::max<qint64>(0, std::min(gapTo, until) - std::max(gapFrom, from))) / 1000.0;
    QVERIFY2(std::abs(recording->missing - missing) < 0.03,
             qPrintable(QStringLiteral("%1 s said missing of %2").arg(recording->missing).arg(missing)));
}

void TestRecordingSpan::aBurstReadLateIsNoDropout_data()
{
    QTest::addColumn<qint64>("lateEnd"); // the burst ending then is read lateMs after it ends
    QTest::addColumn<qint64>("lateMs");
    QTest::addColumn<qint64>("nextLateMs"); // and the one after it, nextLateMs
    // Held from 2500 to 3900; bursts end at 700, 2200, 3700, 5200, ...
    QTest::newRow("the end's burst, 400 ms late") << qint64(5200) << qint64(400) << qint64(0);
    QTest::newRow("the end's burst, 1 s late") << qint64(5200) << qint64(1000) << qint64(0);
    QTest::newRow("the key's burst, 400 ms late") << qint64(3700) << qint64(400) << qint64(0);
    QTest::newRow("the key's burst, 1 s late") << qint64(3700) << qint64(1000) << qint64(0);
    // Catching up: the next burst is still read late, by less.
    QTest::newRow("the key's burst 1 s late, the next 600 ms") << qint64(3700) << qint64(1000) << qint64(600);
}

void TestRecordingSpan::aBurstReadLateIsNoDropout()
{
    QFETCH(qint64, lateEnd);
    QFETCH(qint64, lateMs);
    QFETCH(qint64, nextLateMs);
    constexpr qint64 from = 2500;
    constexpr qint64 until = 3900;
    m_recorder->prepare(QString(), false);
    QList<Part> parts;
    for (qint64 end = 700; end < 12000; end += 1500)
        parts.append({end - 1500, end, end + (end == lateEnd ? lateMs : end == lateEnd + 1500 ? nextLateMs : 0)});
    play(parts, false);
    runTo(from + 50);
    QCOMPARE(m_recorder->start(QString(), false, std::nullopt, from), std::nullopt);
    runTo(until);
    const std::optional<AudioRecorder::Recording> recording = stopPlaying(until);
    QVERIFY(recording);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(recording->path, &audio, nullptr));
    const std::vector<float>& samples = audio.channels.front();
    const QStringList wrong = misplaced(samples, from, until);
    const qint64 beforeKey = std::count_if(samples.begin(), samples.end(), [](float x) {
        const qint64 at = std::lround(x * 32768.0f);
        return at > 0 && at < from;
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 ms of audio from before the key; %2 of %3 moments "
                                                            "misplaced: %4")
                                                 .arg(beforeKey / 16)
                                                 .arg(wrong.size())
                                                 .arg((until - from) / 10)
                                                 .arg(wrong.mid(0, 8).join(QStringLiteral("; ")))));
    QVERIFY2(recording->missing == 0.0,
             qPrintable(QStringLiteral("%1 s said missing of a source that sent it all").arg(recording->missing)));
}

QTEST_GUILESS_MAIN(TestRecordingSpan)
#include "TestRecordingSpan.moc"
