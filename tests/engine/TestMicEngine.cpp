/*
 * Tests MicEngine's static helpers and its stream setup on FakeAudioBackend. The helpers cover
 * splitting a float buffer into 0.05 s windows of decibel levels, sizing the tap, spacing
 * delivered levels over a FakeClock, picking an input device and describing why none is usable.
 * make is checked for the stream and output formats it chooses with and without voice processing.
 * Each slot builds its own backend or clock, so no state passes between them.
 */
#include "FakeAudioBackend.h"
#include "FakeClock.h"

#include "engine/MicEngine.h"

#include <QtTest>

#include <cmath>

class TestMicEngine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowDecibels_data();
    void windowDecibels();
    void tapFrames_data();
    void tapFrames();
    void deliverSpacedPlaysLevelsOutOverTheBuffer();
    void inputDevice();
    void missingInput_data();
    void missingInput();
    void makeBuildsTheEngineFormat();
};

void TestMicEngine::windowDecibels_data()
{
    QTest::addColumn<QAudioBuffer>("buffer");
    QTest::addColumn<QList<float>>("levels");
    QTest::addColumn<QList<int>>("windowFrames"); // checked through a step signal

    const QAudioFormat at48 = FakeAudio::format(48000, 1, QAudioFormat::Float);
    const QAudioFormat at16 = FakeAudio::format(16000, 1, QAudioFormat::Float);
    // An empty buffer, or one that is not Float, yields no levels.
    QTest::newRow("empty") << QAudioBuffer(QByteArray(), at48) << QList<float>{} << QList<int>{};
    QTest::newRow("not float") << FakeAudio::sine(FakeAudio::format(48000, 1, QAudioFormat::Int16), 4800, 440, 0.5)
                               << QList<float>{} << QList<int>{};
    // 4800 frames at 48 kHz make two windows of 0.05 × 48000 = 2400 frames. Silence reads as the
    // floor of -160 dB.
    QTest::newRow("digital silence, 48 kHz tap") << FakeAudio::sine(at48, 4800, 440, 0.0)
                                                 << QList<float>{-160.0f, -160.0f} << QList<int>{2400, 2400};
    QTest::newRow("digital silence, 16 kHz tap") << FakeAudio::sine(at16, 1600, 440, 0.0)
                                                 << QList<float>{-160.0f, -160.0f} << QList<int>{800, 800};
    // A buffer shorter than a window still gives one window of its own length.
    QTest::newRow("100 frames is one window") << FakeAudio::sine(at48, 100, 440, 0.0) << QList<float>{-160.0f}
                                              << QList<int>{100};
    // The extra frame falls into the first window: 2401 frames, then 2400.
    QTest::newRow("uneven length") << FakeAudio::sine(at48, 4801, 440, 0.0) << QList<float>{-160.0f, -160.0f}
                                   << QList<int>{2401, 2400};

    // Samples alternate between +1 and -1 every 10 frames, so the RMS is 1 and each window reads 0
    // dB.
    QByteArray square(4800 * int(sizeof(float)), '\0');
    for (int i = 0; i < 4800; ++i)
        reinterpret_cast<float*>(square.data())[i] = (i / 10) % 2 ? 1.0f : -1.0f;
    QTest::newRow("full-scale square") << QAudioBuffer(square, at48) << QList<float>{0.0f, 0.0f}
                                       << QList<int>{2400, 2400};
}

void TestMicEngine::windowDecibels()
{
    QFETCH(QAudioBuffer, buffer);
    QFETCH(QList<float>, levels);
    QFETCH(QList<int>, windowFrames);
    // 0.05 is the window length in seconds.
    QCOMPARE(MicEngine::windowDecibels(buffer, 0.05), levels);

    // With fewer than two windows there is no boundary to locate.
    if (windowFrames.size() < 2)
        return;
    // Where the windows fall: silence in the first window, a step in the next.
    QByteArray bytes(buffer.byteCount(), '\0');
    auto* x = reinterpret_cast<float*>(bytes.data());
    for (qsizetype i = windowFrames[0]; i < buffer.frameCount(); ++i)
        x[i] = 1.0f;
    const QList<float> stepped = MicEngine::windowDecibels(QAudioBuffer(bytes, buffer.format()), 0.05);
    QCOMPARE(stepped, (QList<float>{-160.0f, 0.0f}));
}

void TestMicEngine::tapFrames_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<quint32>("frames");
    // The tap is a tenth of a second of frames, for example 48000 / 10 = 4800.
    QTest::newRow("48 kHz") << 48000 << 4800u;
    QTest::newRow("44.1 kHz") << 44100 << 4410u;
    QTest::newRow("16 kHz") << 16000 << 1600u;
    // A tenth of 5 is 0.5, yet the tap is still one frame.
    QTest::newRow("tiny rate") << 5 << 1u;
}

void TestMicEngine::tapFrames()
{
    QFETCH(int, rate);
    QFETCH(quint32, frames);
    QCOMPARE(MicEngine::tapFrames(FakeAudio::format(rate, 1, QAudioFormat::Float)), frames);
}

void TestMicEngine::deliverSpacedPlaysLevelsOutOverTheBuffer()
{
    FakeClock clock;
    QObject context;
    QList<float> got;
    const QAudioBuffer buffer = FakeAudio::sine(FakeAudio::format(16000, 1, QAudioFormat::Float), 1600, 440, 0.5);
    // 1600 frames at 16 kHz last 100 ms, so the two levels are spaced 50 ms apart.
    MicEngine::deliverSpaced({-20.0f, -30.0f}, buffer, &context, [&](float level) { got.append(level); }, clock);
    QVERIFY(got.isEmpty()); // posted to the main thread, not called inline
    // The first level arrives through the event loop; the next waits on the clock.
    QCoreApplication::processEvents();
    QCOMPARE(got, QList<float>{-20.0f});
    // At 49 ms the second level is still held back, and it arrives at 50 ms.
    clock.advance(49);
    QCOMPARE(got, QList<float>{-20.0f});
    clock.advance(1);
    QCOMPARE(got, (QList<float>{-20.0f, -30.0f}));
}

void TestMicEngine::inputDevice()
{
    FakeAudioBackend backend;
    // An empty choice takes the first input, a known id is returned as is, and an unknown id gives
    // nullopt.
    QCOMPARE(MicEngine::inputDevice(backend, ""), std::optional<QString>("mic-a"));
    QCOMPARE(MicEngine::inputDevice(backend, "mic-b"), std::optional<QString>("mic-b"));
    QCOMPARE(MicEngine::inputDevice(backend, "unplugged"), std::nullopt);
    backend.setInputs({});
    // With no inputs, even the empty choice finds nothing.
    QCOMPARE(MicEngine::inputDevice(backend, ""), std::nullopt);
}

void TestMicEngine::missingInput_data()
{
    QTest::addColumn<bool>("microphones");
    QTest::addColumn<QString>("serverDefault"); // empty: the first microphone
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("detail");

    const QString none = QStringLiteral("No microphone found. Plug one in or turn one on.");
    const int noMicrophone = int(AudioFailure::Kind::noMicrophone);
    // The chosen id is gone but other microphones remain, so the failure kind is chosenMissing.
    QTest::newRow("the chosen one gone, others there")
        << true << "" << "unplugged" << int(AudioFailure::Kind::chosenMissing)
        << "The chosen microphone is not available. Pick another one in Settings."
        << "the sound server has mic-a, mic-b, speakers.monitor (monitor); its default source is mic-a";
    QTest::newRow("none at all") << false << "" << "" << noMicrophone << none
                                 << "the sound server has speakers.monitor (monitor); its default source is none";
    // With no microphone left, the kind is noMicrophone even though an id was chosen.
    QTest::newRow("the chosen one gone and none left")
        << false << "" << "unplugged" << noMicrophone << none
        << "the sound server has speakers.monitor (monitor); its default source is none";
    // The way out is named, and every source by the name people know it by.
    const QString choose = QStringLiteral("To dictate, choose Desk microphone in Settings → Microphone or in the "
                                          "tray's Microphone menu. ");
    // The server default is a monitor source, so the text points at a microphone to choose and
    // names the monitor by its description.
    QTest::newRow("a monitor as the default beside microphones")
        << true << "speakers.monitor" << "" << noMicrophone
        << choose + "The system default input, Monitor of Speakers, only hears what the computer plays."
        << "the sound server has mic-a, mic-b, speakers.monitor (monitor); its default source is speakers.monitor";
    // The default names no existing source.
    QTest::newRow("no usable default beside microphones")
        << true << "gone" << "" << noMicrophone << choose + "No input is chosen as the system default."
        << "the sound server has mic-a, mic-b, speakers.monitor (monitor); its default source is gone";
    QTest::newRow("a monitor as the default, no microphone")
        << false << "speakers.monitor" << "" << noMicrophone
        << none + " The system default input, Monitor of Speakers, only hears what the computer plays."
        << "the sound server has speakers.monitor (monitor); its default source is speakers.monitor";
}

void TestMicEngine::missingInput()
{
    QFETCH(bool, microphones);
    QFETCH(QString, serverDefault);
    QFETCH(QString, chosen);
    QFETCH(int, kind);
    QFETCH(QString, description);
    QFETCH(QString, detail);

    FakeAudioBackend backend;
    // One monitor source with a display name, present in every row; the details list it with
    // "(monitor)".
    backend.monitors = {QStringLiteral("speakers.monitor")};
    backend.monitorNames = {{QStringLiteral("speakers.monitor"), QStringLiteral("Monitor of Speakers")}};
    if (!microphones)
        backend.setInputs({});
    if (!serverDefault.isEmpty())
        backend.setServerDefault(serverDefault);
    // Each row first confirms that inputDevice finds nothing, so missingInput is only asked where
    // no device can be used.
    QCOMPARE(MicEngine::inputDevice(backend, chosen), std::nullopt);
    const AudioFailure failure = MicEngine::missingInput(backend, chosen);
    QCOMPARE(int(failure.kind), kind);
    QCOMPARE(failure.description(), description);
    QCOMPARE(failure.detail, detail);
}

void TestMicEngine::makeBuildsTheEngineFormat()
{
    FakeAudioBackend backend;
    // The device prefers 44100 Hz stereo Int16.
    backend.setPreferredFormat(FakeAudio::format(44100, 2, QAudioFormat::Int16));
    AudioFailure failure;

    // Noise suppression runs mono at a rate of its own; the server converts.
    auto processed = MicEngine::make(backend, "mic-a", true, &failure);
    QVERIFY(processed);
    QVERIFY(processed->voiceProcessing());
    // With voice processing the stream is opened at 48000 Hz mono Int16, whatever the device
    // prefers, and the engine outputs Float at that rate.
    QCOMPARE(backend.lastStream()->format(), FakeAudio::format(48000, 1, QAudioFormat::Int16));
    QCOMPARE(processed->outputFormat(), FakeAudio::format(48000, 1, QAudioFormat::Float));

    auto plain = MicEngine::make(backend, "mic-a", false, &failure);
    QVERIFY(plain);
    // Without voice processing the preferred rate and channels are kept, but samples are Float.
    QCOMPARE(backend.lastStream()->format(), FakeAudio::format(44100, 2, QAudioFormat::Float));

    // An unplugged id makes make return null and write noMicrophone into failure.
    QVERIFY(!MicEngine::make(backend, "unplugged", false, &failure));
    QCOMPARE(failure, AudioFailure::noMicrophone());
}

QTEST_GUILESS_MAIN(TestMicEngine)
#include "TestMicEngine.moc"
