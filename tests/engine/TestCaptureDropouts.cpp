// A real sound server's pipe microphone that drops out, or stops, during a
// dictation. Marker tones say where each part of a recording was captured:
// a tone before the key, another for what was said between the key's
// moments, and a third after them.
#include "CaptureRig.h"
#include "MarkerTones.h"
#include "TempDataDir.h"
#include "TestMicrophone.h"

#include "engine/AudioRecorder.h"
#include "engine/WavFile.h"
#include "platform/Clock.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

class TestCaptureDropouts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // A source that drops out for a while, or stops, mid-dictation: the
    // time it sent nothing is silence in its place, nothing from after the
    // release fills it, and the recording says how much is missing.
    void aDropoutIsSilenceInItsPlace_data();
    void aDropoutIsSilenceInItsPlace();

private:
    // Made first: everything after talks to its sound server.
    CaptureRig m_rig;
    std::unique_ptr<TempDataDir> m_data;
};

void TestCaptureDropouts::initTestCase()
{
    QString why;
    QVERIFY2(m_rig.setUp(&why), qPrintable(why));
}

void TestCaptureDropouts::init()
{
    m_data = std::make_unique<TempDataDir>();
}

void TestCaptureDropouts::cleanup()
{
    m_data.reset();
}

void TestCaptureDropouts::aDropoutIsSilenceInItsPlace_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::addColumn<qint64>("dropFromMs"); // from the hold's start
    QTest::addColumn<qint64>("dropMs");
    QTest::newRow("1 s inside a 3 s hold") << qint64(3000) << qint64(1000) << qint64(1000);
    // The microphone opens with the key, 0.3 s before the hold starts: it
    // drops out 0.1 s after it opened, or was silent when it opened.
    QTest::newRow("across the key") << qint64(3000) << qint64(-200) << qint64(1000);
    QTest::newRow("the key pressed inside it") << qint64(3000) << qint64(-600) << qint64(1300);
    // Back 0.2 s after it opened: too soon to look like a gap.
    QTest::newRow("the key pressed as it ends") << qint64(3000) << qint64(-800) << qint64(700);
    // It comes back only once the stop has stopped waiting for it.
    QTest::newRow("stops 1.5 s into a 4 s hold") << qint64(4000) << qint64(1500) << qint64(9000);
}

void TestCaptureDropouts::aDropoutIsSilenceInItsPlace()
{
    QFETCH(qint64, heldMs);
    QFETCH(qint64, dropFromMs);
    QFETCH(qint64, dropMs);
    // PipeWire's pipe source fills the time its pipe gives nothing with
    // silence itself: the application never sees the dropout there, so it
    // cannot tell what is missing. That source also hands its audio on up
    // to hiddenMs after it came, saying nothing of it, so there only the
    // gap's silence beyond that is checked, with no audio from after the
    // release; where the audio lies is the server's word, not ours.
    const bool pipeWire = qEnvironmentVariable("KESTO_TEST_SOUND_SERVER") == QLatin1String("pipewire");
    constexpr qint64 hiddenMs = 400;
    TestMicrophone mic(m_rig.fifo());
    mic.start();
    QTest::qWait(300);
    AudioRecorder recorder;
    // Where the gap lies from the hold's start.
    const qint64 dropTo = std::min(heldMs, dropFromMs + dropMs);
    constexpr qint64 slackMs = CaptureRig::slackMs;
    QStringList faults;
    constexpr int takes = 10;
    for (int take = 0; take < takes; ++take) {
        const qint64 down = Clock::system().monotonicMs() + 1200 + take * 37;
        const CaptureRig::Key key{down, down + 300, down + 300, down + 300 + heldMs};
        m_rig.playAround(mic, key);
        mic.dropOut(m_rig.steady(key.fromMs + dropFromMs), dropMs);
        const CaptureRig::Take recorded = CaptureRig::record(recorder, key);
        WavFile::Audio audio;
        if (recorded.path.isEmpty() || !WavFile::read(recorded.path, &audio, nullptr) || audio.frames() == 0) {
            faults << QStringLiteral("take %1: nothing recorded").arg(take);
            continue;
        }
        QFile::remove(recorded.path);
        const MarkerTones tones = MarkerTones::of(audio.channels.front());
        // The recording begins with the hold, or when the microphone was
        // asked to open if this test, held still, asked later: nothing was
        // heard before. Moments below are from there.
        const qint64 origin = std::clamp<qint64>(recorded.askedMs - key.fromMs, 0, heldMs);
        const qint64 gapFrom = std::max(dropFromMs, origin) - origin;
        const qint64 gapTo = std::max(dropTo, origin) - origin;
        qint64 inGap = 0;
        for (qint64 at = gapFrom + (pipeWire ? hiddenMs : slackMs); at < gapTo - slackMs; at += 10)
            inGap += tones.anyAt(at);
        // What was said around the gap stays where it was said.
        qint64 saidLost = 0;
        auto said = [&](qint64 from, qint64 to) {
            for (qint64 at = from + slackMs; at < to - slackMs; at += 10)
                saidLost += at / 10 >= tones.windows || !tones.said.at(at / 10);
        };
        if (!pipeWire) {
            said(std::max<qint64>(CaptureRig::guardMs - origin, 0), gapFrom);
            said(std::max(gapTo, CaptureRig::guardMs - origin), heldMs - CaptureRig::guardMs - origin);
        }
        const qint64 before = pipeWire ? 0 : MarkerTones::count(tones.before);
        // What came after the release lies at the end; on PipeWire the
        // source may hand the next stream, as new, what it held from the
        // take before, whose tone after its release then opens this one.
        qint64 after = 0;
        for (qint64 at = pipeWire ? hiddenMs : 0; at / 10 < tones.windows; at += 10)
            after += tones.after.at(at / 10);
        const qint64 missingMs = gapTo - gapFrom;
        const bool missingTold = pipeWire || std::abs(recorded.missing * 1000 - double(missingMs)) <= 100;
        if (after > 0 || before > 0 || inGap > 0 || saidLost > 0 || !missingTold) {
            faults << QStringLiteral("take %1: %2 ms recorded of %3, the microphone open %4 ms into it; after the "
                                     "release %5 ms, from %6 ms; before the key %7 ms; in the gap from %8 to %9 ms, "
                                     "%10 ms of tones; said from %11 to %12 ms, %13 ms of it not in place; %14 s "
                                     "said missing")
                          .arg(take)
                          .arg(audio.frames() / 16)
                          .arg(heldMs)
                          .arg(origin)
                          .arg(MarkerTones::count(tones.after) * 10)
                          .arg(MarkerTones::firstMs(tones.after))
                          .arg(MarkerTones::count(tones.before) * 10)
                          .arg(gapFrom)
                          .arg(gapTo)
                          .arg(inGap * 10)
                          .arg(MarkerTones::firstMs(tones.said))
                          .arg(MarkerTones::lastMs(tones.said))
                          .arg(saidLost * 10)
                          .arg(recorded.missing);
        }
    }
    QVERIFY2(faults.isEmpty(),
             qPrintable(faults.join('\n') + QStringLiteral("\nthe log ends:\n") + CaptureRig::logEnd()));
}

QTEST_GUILESS_MAIN(TestCaptureDropouts)
#include "TestCaptureDropouts.moc"
