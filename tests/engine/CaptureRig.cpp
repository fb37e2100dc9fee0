/*
 * Sets up a sound server of the test's own whose default source is the pipe microphone "spanmic",
 * and drives an AudioRecorder through prepare, start and stop at a key's moments while marker
 * tones play around them. setUp must succeed first: besides the microphone it fixes the two clock
 * anchors that steady() and monotonic() convert between. playAround schedules the tones on the
 * microphone's steady_clock, record follows the recorder's monotonic clock, and the anchors keep
 * both on one timeline.
 */
#include "CaptureRig.h"

#include "MarkerTones.h"
#include "TestMicrophone.h"

#include "core/Log.h"
#include "engine/AudioRecorder.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

bool CaptureRig::setUp(QString* why)
{
    if (!m_sound.started()) {
        *why = QStringLiteral("the test's own sound server did not start");
        return false;
    }
    m_fifo = m_dir.filePath(QStringLiteral("spanmic.fifo"));
    if (PrivateSoundServer::addPipeMicrophone(QStringLiteral("spanmic"), m_fifo).isEmpty()
        || !PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("spanmic")})) {
        *why = QStringLiteral("the sound server took no pipe microphone");
        return false;
    }
    if (!m_sound.keepReading(QStringLiteral("spanmic"))) {
        *why = QStringLiteral("nothing kept the pipe microphone read between recordings");
        return false;
    }
    // The anchors are read back to back, so the offset between the clocks is fixed here. For
    // example, with m_clockAt 1000, steady(1500) is m_steadyAt plus 500 ms, and monotonic() of
    // that point gives 1500 back.
    m_clockAt = Clock::system().monotonicMs();
    m_steadyAt = std::chrono::steady_clock::now();
    return true;
}

std::chrono::steady_clock::time_point CaptureRig::steady(qint64 ms) const
{
    return m_steadyAt + std::chrono::milliseconds(ms - m_clockAt);
}

qint64 CaptureRig::monotonic(std::chrono::steady_clock::time_point at) const
{
    return m_clockAt + std::chrono::duration_cast<std::chrono::milliseconds>(at - m_steadyAt).count();
}

void CaptureRig::waitUntil(qint64 ms)
{
    // Runs events in slices of at most 5 ms, shrinking to what is left near the target. If ms has
    // already passed, it returns at once.
    for (qint64 now = Clock::system().monotonicMs(); now < ms; now = Clock::system().monotonicMs())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::min<qint64>(5, ms - now)));
}

QString CaptureRig::logEnd()
{
    Log::flush();
    QFile file(Log::filePath());
    // Flushes first so the latest lines are on disk, then keeps only the last 1200 characters. The
    // result is empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(1200) : QString();
}

void CaptureRig::playAround(TestMicrophone& mic, const Key& key) const
{
    const qint64 from = key.downMs - 1000;
    // With downMs 5000, fromMs 5200, untilMs 7000 and guard 50, playback starts at 4000. The
    // before tone runs 950 ms (to 4950), then 300 ms of quiet (to 5250, fromMs plus guard). The
    // said tone runs 1700 ms (to 6950, untilMs minus guard), then 100 ms of quiet and 600 ms of
    // after tone.
    const QByteArray pcm = MarkerTones::tone(MarkerTones::beforeHz, key.downMs - guardMs - from)
                           + MarkerTones::quiet(key.fromMs - key.downMs + 2 * guardMs)
                           + MarkerTones::tone(MarkerTones::saidHz, key.untilMs - key.fromMs - 2 * guardMs)
                           + MarkerTones::quiet(2 * guardMs) + MarkerTones::tone(MarkerTones::afterHz, 600);
    mic.playAt(pcm, steady(from));
}

CaptureRig::Take CaptureRig::record(AudioRecorder& recorder, const Key& key)
{
    waitUntil(key.downMs);
    const qint64 asked = Clock::system().monotonicMs();
    recorder.prepare(QString(), false);
    Take take{QString(), asked, Clock::system().monotonicMs(), std::nullopt};
    waitUntil(key.startAtMs);
    // A start that returns something ends the take here: path stays empty, doneMs 0 and audioMs
    // unset.
    if (recorder.start(QString(), false, std::nullopt, key.fromMs))
        return take;
    // The recorder says where its first audio goes once that audio came,
    // which from a source with long periods may be after the release.
    auto follow = [&] {
        if (const std::optional<qint64> began = recorder.audioStartMs())
            take.audioMs = *began;
    };
    while (Clock::system().monotonicMs() < key.untilMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        follow();
    }
    std::optional<std::optional<AudioRecorder::Recording>> result;
    // The outer optional records that the callback ran; the inner one is empty when no recording
    // was handed over. The wait below keeps running the event loop for up to 15 s for it.
    recorder.stop([&result](std::optional<AudioRecorder::Recording> recording) { result = recording; }, key.untilMs);
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < TestTime::ms(15000)) {
        follow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    take.doneMs = Clock::system().monotonicMs();
    // The path stays empty both when the wait timed out and when stop handed over nothing.
    if (result && *result) {
        take.path = (*result)->path;
        take.missing = (*result)->missing;
    }
    return take;
}
