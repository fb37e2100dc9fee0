/*
 * Checks AudioTrimmer::trimSilence, which takes a WAV path and a length of pause to keep. It
 * returns the path of a new file with long silent pauses shortened, or nothing. Recordings are
 * built from patterns of 20 ms windows of a 0.5 sine or of digital silence, then written to a
 * per-test data directory. The trimmed files are read back to count frames, compare samples or
 * compare raw bytes, and the log is read to see whether a trim was reported.
 */
#include "TempDataDir.h"

#include "core/Log.h"
#include "engine/AudioTrimmer.h"
#include "engine/WavFile.h"

#include <QFile>
#include <QtTest>

#include <cmath>

namespace {

// Frame counts below are built from it, for example 10 windows of sound are 3200 frames.
constexpr int window = 320; // 20 ms at 16 kHz

// Flushes, then reads the whole log; gives an empty string if the file cannot be opened.
QString logText()
{
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A recording described window by window: 'S' sound, '.' digital silence.
std::vector<float> samples(const QString& pattern)
{
    // Each character adds one window; the sine's phase follows the running frame count, so sound
    // stays continuous across windows.
    std::vector<float> x;
    for (QChar c : pattern) {
        for (int i = 0; i < window; ++i)
            x.push_back(c == 'S' ? float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(x.size()) / 16000.0)) : 0.0f);
    }
    return x;
}

QString repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

} // namespace

class TestAudioTrimmer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh data directory, removed in cleanup.
    void init() { m_data = std::make_unique<TempDataDir>(); }
    void cleanup() { m_data.reset(); }

    void pauses_data();
    void pauses();
    void keepsTheEndsOfAPauseInOrder();
    void keptFramesAreTheInputsBytes_data();
    void keptFramesAreTheInputsBytes();
    void thresholdIsInclusiveForSound();
    void stereoIsCutOnTheFirstChannelsPauses();
    void logsHowMuchShorter();
    void outputName_data();
    void outputName();
    void unreadableInputSendsUntrimmed_data();
    void unreadableInputSendsUntrimmed();

private:
    QString write(const QString& name, const std::vector<std::vector<float>>& channels,
                  const WavFile::StoredFormat& format = WavFile::recording)
    {
        // A fixture that cannot be written ends the whole run with qFatal rather than failing one
        // check.
        const QString path = m_data->filePath(name);
        QString error;
        if (!WavFile::write(path, format, channels, &error))
            qFatal("fixture: %s", qPrintable(error));
        return path;
    }

    std::unique_ptr<TempDataDir> m_data;
};

void TestAudioTrimmer::pauses_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("keep");
    QTest::addColumn<qint64>("frames"); // 0: nothing comes back

    // Ten windows of sound, 0.2 s, sit on each side of a pause, so only the pause is in play.
    const QString word = repeat('S', 10);
    // Expected frames: keep 0.25 leaves 4000 frames of a cut pause, half at each end. The rows fit
    // a pause needing at least the kept length plus 0.3 s, and never under 0.4 s. Keep 0.25 needs
    // 0.55 s, 27.5 windows, so 27 fall short and 28 suffice. Keep 0 needs 0.4 s, 20 windows.
    QTest::newRow("no long pause") << word + repeat('.', 20) + word << 0.25 << qint64(0);
    QTest::newRow("1 s pause keeps 0.25 s") << word + repeat('.', 50) + word << 0.25 << qint64(20 * window + 4000);
    QTest::newRow("one window short of 28") << word + repeat('.', 27) + word << 0.25 << qint64(0);
    QTest::newRow("exactly 28 windows") << word + repeat('.', 28) + word << 0.25 << qint64(20 * window + 4000);
    QTest::newRow("keep 0 removes 0.4 s") << word + repeat('.', 20) + word << 0.0 << qint64(20 * window);
    QTest::newRow("keep 0 spares 0.38 s") << word + repeat('.', 19) + word << 0.0 << qint64(0);
    QTest::newRow("keep 0.1 still needs 0.4 s") << word + repeat('.', 20) + word << 0.1 << qint64(20 * window + 1600);
    QTest::newRow("keep 0.2 needs 25") << word + repeat('.', 24) + word << 0.2 << qint64(0);
    QTest::newRow("keep 0.5 needs 40") << word + repeat('.', 40) + word << 0.5 << qint64(20 * window + 8000);
    QTest::newRow("keep 1.0 needs 65") << word + repeat('.', 64) + word << 1.0 << qint64(0);
    // Negative, huge and NaN keeps: the first and last act as 0, and the huge one rules out any
    // cut.
    QTest::newRow("negative keep is 0") << word + repeat('.', 30) + word << -1.0 << qint64(20 * window);
    QTest::newRow("huge keep cuts nothing") << word + repeat('.', 200) + word << 1e300 << qint64(0);
    QTest::newRow("not a number is 0") << word + repeat('.', 30) + word << std::nan("") << qint64(20 * window);
    // Silence at the start and end is cut like a pause, each keeping 2000 frames at both of its
    // ends: 11200 frames from 28800.
    QTest::newRow("leading and trailing silence") << repeat('.', 40) + word + repeat('.', 40) << 0.25
                                                  << qint64(2000 + (2000 + 10 * window + 2000) + 2000);
    // A file of 40 silent windows shrinks to the 4000 kept frames; with keep 0 it would be empty,
    // and nothing comes back.
    QTest::newRow("pure silence") << repeat('.', 40) << 0.25 << qint64(4000);
    QTest::newRow("pure silence, keep 0") << repeat('.', 40) << 0.0 << qint64(0);
    // 27 windows are too short to cut.
    QTest::newRow("short silent file") << repeat('.', 27) << 0.25 << qint64(0);
}

void TestAudioTrimmer::pauses()
{
    QFETCH(QString, pattern);
    QFETCH(double, keep);
    QFETCH(qint64, frames);
    const QString input = write("rec.wav", {samples(pattern)});
    const std::optional<QString> out = AudioTrimmer::trimSilence(input, keep);
    // A result exists exactly when frames is positive.
    QCOMPARE(out.has_value(), frames > 0);
    if (!out) {
        // No result also means no trimmed file and no log line.
        QVERIFY(!QFile::exists(m_data->filePath("rec.trimmed.wav")));
        QVERIFY(!logText().contains("trimmed silence"));
        return;
    }
    WavFile::Audio audio;
    QVERIFY(WavFile::read(*out, &audio, nullptr));
    QCOMPARE(audio.format, WavFile::recording); // written back in the input's format
    QCOMPARE(audio.frames(), frames);
    // The input is left in place.
    QVERIFY(QFile::exists(input));
}

void TestAudioTrimmer::keepsTheEndsOfAPauseInOrder()
{
    // Mark every frame with its own position so the splice can be checked exactly.
    std::vector<float> x = samples(repeat('S', 10) + repeat('.', 50) + repeat('S', 10));
    // The pause spans windows 10 to 60, which is frames 3200 to 19200.
    const qint64 pauseStart = 10 * window, pauseEnd = 60 * window;
    for (qint64 i = pauseStart; i < pauseEnd; ++i)
        x[std::size_t(i)] = float(i - pauseStart + 1) * 1e-7f; // far below -45 dB
    const QString input = write("marks.wav", {x}, {16000, 1, 32, true});
    const std::optional<QString> out = AudioTrimmer::trimSilence(input, 0.25);
    QVERIFY(out);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(*out, &audio, nullptr));
    QCOMPARE(audio.format, (WavFile::StoredFormat{16000, 1, 32, true}));
    const std::vector<float>& y = audio.channels[0];
    // 20 windows of sound plus 4000 kept pause frames.
    QCOMPARE(qint64(y.size()), 20 * window + 4000);
    // The first 2000 frames of the pause, then its last 2000.
    QCOMPARE(y[std::size_t(pauseStart)], x[std::size_t(pauseStart)]);
    QCOMPARE(y[std::size_t(pauseStart + 1999)], x[std::size_t(pauseStart + 1999)]);
    // At the splice, the last 2000 pause frames follow straight after the first 2000.
    QCOMPARE(y[std::size_t(pauseStart + 2000)], x[std::size_t(pauseEnd - 2000)]);
    QCOMPARE(y[std::size_t(pauseStart + 3999)], x[std::size_t(pauseEnd - 1)]);
    QCOMPARE(y.back(), x.back());
}

void TestAudioTrimmer::keptFramesAreTheInputsBytes_data()
{
    QTest::addColumn<WavFile::StoredFormat>("format");
    // Integer formats at 8, 24 and 32 bits, one of them stereo.
    QTest::newRow("8-bit") << WavFile::StoredFormat{16000, 1, 8, false};
    QTest::newRow("24-bit stereo") << WavFile::StoredFormat{16000, 2, 24, false};
    QTest::newRow("32-bit integer, finer than a float") << WavFile::StoredFormat{16000, 1, 32, false};
}

void TestAudioTrimmer::keptFramesAreTheInputsBytes()
{
    QFETCH(WavFile::StoredFormat, format);
    const std::vector<float> x = samples(repeat('S', 10) + repeat('.', 50) + repeat('S', 10));
    // Every channel gets the same samples.
    const QString input = write("exact.wav", std::vector<std::vector<float>>(std::size_t(format.channels), x), format);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Low bits no float holds, far below the silence threshold.
    if (format.bitsPerSample == 32) {
        // WAV samples are little-endian, so the first of each four bytes is the lowest. XOR with
        // at & 0x7F changes each sample by under 128 steps out of 2^31.
        for (qsizetype at = WavFile::headerBytes; at < bytes.size(); at += 4)
            bytes[at] = char(bytes[at] ^ char(at & 0x7F));
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    }
    file.close();

    const std::optional<QString> out = AudioTrimmer::trimSilence(input, 0.25);
    QVERIFY(out);
    QFile trimmed(*out);
    QVERIFY(trimmed.open(QIODevice::ReadOnly));
    const QByteArray y = trimmed.readAll();
    const qsizetype frame = format.channels * format.bitsPerSample / 8;
    const qsizetype pauseStart = 10 * window, pauseEnd = 60 * window, end = 70 * window;
    const QByteArray data = bytes.mid(WavFile::headerBytes);
    // The expected data: bytes up to 2000 frames into the pause, then from 2000 frames before its
    // end on.
    const QByteArray expected = data.left((pauseStart + 2000) * frame) + data.mid((pauseEnd - 2000) * frame);
    // The header reports (70 - 50) windows plus 4000 frames of data, which for 24-bit stereo is
    // 10400 frames of 6 bytes.
    QCOMPARE(y.left(WavFile::headerBytes),
             WavFile::header(format, quint32((end - (pauseEnd - pauseStart) + 4000) * frame)));
    QVERIFY(y.mid(WavFile::headerBytes) == expected);
}

void TestAudioTrimmer::thresholdIsInclusiveForSound()
{
    // A steady level just above -45 dB in the middle of a pause splits it in two
    // runs too short to cut; just below, the pause is one run and is cut.
    for (const double db : {-44.9, -45.1}) {
        std::vector<float> x = samples(repeat('S', 10) + repeat('.', 41) + repeat('S', 10));
        // Linear amplitude of the dB level: 10^(db/20).
        const float level = float(std::pow(10.0, db / 20.0));
        // Window 30 of the pause's windows 10 to 50 leaves 20 windows, 0.4 s, on each side.
        // Counted as silence, it joins them into one 41-window run. Alternating signs give an RMS
        // equal to the level.
        for (qint64 i = 30 * window; i < 31 * window; ++i)
            x[std::size_t(i)] = (i % 2) ? level : -level;
        const QString input = write("edge.wav", {x}, {16000, 1, 32, true});
        QCOMPARE(AudioTrimmer::trimSilence(input, 0.25).has_value(), db < -45.0);
    }
}

void TestAudioTrimmer::stereoIsCutOnTheFirstChannelsPauses()
{
    const std::vector<float> left = samples(repeat('S', 10) + repeat('.', 50) + repeat('S', 10));
    // The right channel stays loud throughout, yet it is cut along with the left.
    std::vector<float> right(left.size(), 0.25f); // loud all along
    const QString input = write("stereo.wav", {left, right}, {16000, 2, 16, false});
    const std::optional<QString> out = AudioTrimmer::trimSilence(input, 0.25);
    QVERIFY(out);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(*out, &audio, nullptr));
    QCOMPARE(audio.format.channels, 2);
    // The right channel keeps 20 windows plus 4000 frames, the same as the left.
    QCOMPARE(audio.channels[1].size(), std::size_t(20 * window + 4000));
}

void TestAudioTrimmer::logsHowMuchShorter()
{
    // 100 windows cut to 20: 80% shorter.
    const QString input = write("log.wav", {samples(repeat('S', 10) + repeat('.', 80) + repeat('S', 10))});
    // Keep 0 leaves only the 20 windows of sound out of 100.
    QVERIFY(AudioTrimmer::trimSilence(input, 0.0));
    // \d+ms accepts whatever time the trim took.
    const QRegularExpression line("trimmed silence in \\d+ms, 80% shorter\n");
    QVERIFY2(line.match(logText()).hasMatch(), qPrintable(logText()));
}

void TestAudioTrimmer::outputName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // Only a final .wav gives way to .trimmed.wav; other names get it appended.
    QTest::newRow("wav") << "kesto-1.wav" << "kesto-1.trimmed.wav";
    QTest::newRow("no extension") << "recording" << "recording.trimmed.wav";
    QTest::newRow("two dots") << "a.b.wav" << "a.b.trimmed.wav";
}

void TestAudioTrimmer::outputName()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    const QString path = write(input, {samples(repeat('S', 10) + repeat('.', 50) + repeat('S', 10))});
    // The result is the new path beside the input.
    QCOMPARE(AudioTrimmer::trimSilence(path, 0.25), std::optional<QString>(m_data->filePath(output)));
}

void TestAudioTrimmer::unreadableInputSendsUntrimmed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Garbage, a cut header, a header with no data, and no bytes at all.
    QTest::newRow("not a WAV") << QByteArray("<html>not audio</html>");
    QTest::newRow("header cut short") << WavFile::header(WavFile::recording, 32000).left(20);
    QTest::newRow("zero-length recording") << WavFile::header(WavFile::recording, 0);
    QTest::newRow("empty file") << QByteArray();
}

void TestAudioTrimmer::unreadableInputSendsUntrimmed()
{
    QFETCH(QByteArray, bytes);
    m_data->write("bad.wav", bytes);
    // Each comes back empty and logged, with the input file's bytes unchanged.
    QCOMPARE(AudioTrimmer::trimSilence(m_data->filePath("bad.wav"), 0.25), std::nullopt);
    QVERIFY(logText().contains("could not read the audio, sending it untrimmed"));
    QCOMPARE(m_data->read("bad.wav"), bytes);
    // A missing file is no different.
    QCOMPARE(AudioTrimmer::trimSilence(m_data->filePath("missing.wav"), 0.25), std::nullopt);
}

QTEST_GUILESS_MAIN(TestAudioTrimmer)
#include "TestAudioTrimmer.moc"
