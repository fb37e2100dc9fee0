/*
 * Tests WavWriter, which takes audio buffers of any rate, channel count and sample format, keeps
 * the first channel, converts to 16 kHz and writes 16-bit samples in the WavFile::recording
 * format, with finish() returning the frame count and completing the header. Most tests check what
 * happens when the file cannot be written: samples wait in memory until the device has room again,
 * a file whose folder vanished or whose writes fail is written anew, and a recording that no
 * folder accepts starts in memory and lands in its folder or the fallback folder once one opens,
 * readable by its owner alone. Other tests cover how Config picks the fallback folder under
 * XDG_STATE_HOME, WavFile::read's answer to bad files, and SampleRateConverter's removal of a tone
 * too high for 16 kHz. The rms and frequency helpers measure the converted output.
 */
#include "DiskFull.h"
#include "FailingDevice.h"
#include "FakeAudioBackend.h"
#include "ReadOnlyFolder.h"
#include "TempDataDir.h"

#include "core/Config.h"
#include "core/Log.h"
#include "engine/SampleRateConverter.h"
#include "engine/WavFile.h"
#include "engine/WavWriter.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root mean square over samples from up to but not including to: a sine with a 0.5 peak gives
// 0.5/√2 ≈ 0.354.
double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// Zero crossings per second, an estimate of a sine's frequency.
double frequency(const std::vector<float>& x, std::size_t from, std::size_t to, int rate)
{
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        crossings += (x[i - 1] < 0) != (x[i] < 0);
    // A sine crosses zero twice per period, so the crossings are halved and divided by the span in
    // seconds: 28800 samples at 16000 Hz is 1.8 s, and a 440 Hz tone gives about 1584 crossings,
    // 1584 / 2 / 1.8 = 440.
    return crossings / 2.0 / (double(to - from) / rate);
}

QString logText()
{
    // Flushed first so the file holds every line logged so far; an empty string when the log file
    // cannot be opened.
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestWavWriter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsAnyInputToSixteenKilohertzMono_data();
    void convertsAnyInputToSixteenKilohertzMono();
    void takesTheFirstChannelOnly();
    void sixteenKilohertzInt16PassesThroughExactly();
    void emptyWriterClosesAValidEmptyFile();
    void whatTheDiskRefusesWaitsInMemory();
    void aRecordingWhoseFileFailedIsWrittenAnew_data();
    void aRecordingWhoseFileFailedIsWrittenAnew();
    void aRecordingNoFolderTakesStartsInMemory_data();
    void aRecordingNoFolderTakesStartsInMemory();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void recordingsWaitOnlyWhereOthersCannotLook_data();
    void recordingsWaitOnlyWhereOthersCannotLook();
    void resamplerRemovesWhatSixteenKilohertzCannotHold();

private:
    // One folder for the whole class, so tests pick their own file names and the rows of one test
    // rewrite the same file.
    TempDataDir m_data;
};

void TestWavWriter::convertsAnyInputToSixteenKilohertzMono_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleFormat");
    // The rows cover float, int16, int32 and uint8 input, rates above and below 16 kHz, and 16 kHz
    // stereo, where only the channel count changes.
    QTest::newRow("48 kHz stereo float") << 48000 << 2 << int(QAudioFormat::Float);
    QTest::newRow("44.1 kHz mono int16") << 44100 << 1 << int(QAudioFormat::Int16);
    QTest::newRow("22.05 kHz mono int32") << 22050 << 1 << int(QAudioFormat::Int32);
    QTest::newRow("8 kHz mono uint8") << 8000 << 1 << int(QAudioFormat::UInt8);
    QTest::newRow("16 kHz stereo int16") << 16000 << 2 << int(QAudioFormat::Int16);
}

void TestWavWriter::convertsAnyInputToSixteenKilohertzMono()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, sampleFormat);
    const QAudioFormat format = FakeAudio::format(rate, channels, QAudioFormat::SampleFormat(sampleFormat));
    const QString path = m_data.filePath("out.wav");
    QString error;
    auto writer = WavWriter::create(path, &error);
    QVERIFY2(writer, qPrintable(error));
    // Two seconds in uneven pieces, as a device delivers them.
    const qint64 total = rate * 2;
    for (qint64 done = 0; done < total;) {
        const qint64 n = std::min<qint64>(done % 3 ? 1234 : 4800, total - done);
        writer->append(FakeAudio::sine(format, n, 440.0, 0.5));
        done += n;
    }
    const qint64 frames = writer->finish();
    QCOMPARE(frames, 32000);

    WavFile::Audio audio;
    QVERIFY2(WavFile::read(path, &audio, &error), qPrintable(error));
    QCOMPARE(audio.format, WavFile::recording);
    QCOMPARE(audio.frames(), 32000);
    // The 44-byte header plus 32000 frames of 2 bytes each.
    QCOMPARE(QFileInfo(path).size(), 44 + 64000);
    const std::vector<float>& x = audio.channels[0];
    // Away from the edges the sine keeps its level (0.5 peak, 0.354 RMS) and pitch.
    QVERIFY2(std::abs(rms(x, 1600, 30400) - 0.3536) < 0.01, qPrintable(QString::number(rms(x, 1600, 30400))));
    QVERIFY(std::abs(frequency(x, 1600, 30400, 16000) - 440.0) < 2.0);
    // The output is aligned with the input: the sine starts at once, not late.
    QVERIFY(rms(x, 0, 800) > 0.25);
}

void TestWavWriter::takesTheFirstChannelOnly()
{
    const QAudioFormat format = FakeAudio::format(48000, 2, QAudioFormat::Float);
    // One second of 48 kHz stereo float, interleaved: even indices are the left channel, odd ones
    // the right.
    QByteArray bytes(48000 * 2 * int(sizeof(float)), '\0');
    auto* samples = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < 48000; ++i) {
        samples[2 * i] = 0.0f;                           // silent left channel
        samples[2 * i + 1] = (i % 2) ? 0.9f : -0.9f;     // loud right channel
    }
    const QString path = m_data.filePath("left.wav");
    auto writer = WavWriter::create(path, nullptr);
    writer->append(QAudioBuffer(bytes, format));
    // One second of input gives 16000 frames at 16 kHz.
    QCOMPARE(writer->finish(), 16000);
    WavFile::Audio audio;
    QVERIFY(WavFile::read(path, &audio, nullptr));
    // Exactly zero: the silent left channel is all that reaches the file.
    QCOMPARE(rms(audio.channels[0], 0, 16000), 0.0);
}

void TestWavWriter::sixteenKilohertzInt16PassesThroughExactly()
{
    const QAudioFormat format = FakeAudio::format(16000, 1, QAudioFormat::Int16);
    // 8000 frames, half a second, already in the 16 kHz 16-bit mono format of a recording.
    const QAudioBuffer buffer = FakeAudio::sine(format, 8000, 1000.0, 0.7);
    const QString path = m_data.filePath("same.wav");
    auto writer = WavWriter::create(path, nullptr);
    writer->append(buffer);
    QCOMPARE(writer->finish(), 8000);
    QCOMPARE(writer->finish(), 8000); // a second finish changes nothing
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // A header for 16000 data bytes (8000 frames of 2 bytes), then the input byte for byte:
    // nothing is resampled or converted at this format.
    QCOMPARE(written.left(44), WavFile::header(WavFile::recording, 16000));
    QCOMPARE(written.mid(44), QByteArray(buffer.constData<char>(), buffer.byteCount()));
}

void TestWavWriter::emptyWriterClosesAValidEmptyFile()
{
    const QString path = m_data.filePath("empty.wav");
    auto writer = WavWriter::create(path, nullptr);
    writer->append(QAudioBuffer()); // empty buffers are skipped
    QCOMPARE(writer->finish(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An empty recording is only a header whose data size is 0.
    QCOMPARE(file.readAll(), WavFile::header(WavFile::recording, 0));
}

void TestWavWriter::whatTheDiskRefusesWaitsInMemory()
{
    // Capacity, as setCapacity changes it later, of 44 + 2 × 1000 bytes: the header and 1000
    // samples.
    auto owned = std::make_unique<FailingDevice>(44 + 2 * 1000);
    FailingDevice* device = owned.get();
    // The writer takes ownership of the device, so a raw pointer is kept to inspect it.
    WavWriter writer(std::move(owned));
    // What is made from the recording while it runs (its upload) gets every
    // sample, whatever the file took.
    QByteArray fed;
    // The sink gets count 16-bit samples, 2 bytes each, whether or not the file took them.
    writer.setSink([&fed](const qint16* samples, qsizetype count) {
        fed.append(reinterpret_cast<const char*>(samples), count * 2);
    });
    const QAudioFormat format = FakeAudio::format(16000, 1, QAudioFormat::Int16);
    const QAudioBuffer first = FakeAudio::sine(format, 800, 440, 0.5);
    const QAudioBuffer second = FakeAudio::sine(format, 800, 440, 0.5); // does not fit
    const QAudioBuffer third = FakeAudio::sine(format, 10, 440, 0.5);   // would fit, but after the second
    writer.append(first);
    writer.append(second);
    writer.append(third);
    // Only the first 800 samples are on the device: the second 800 would pass the 1000-sample
    // room, and the third 10, though they would fit, stay behind them so the order holds.
    QCOMPARE(device->size(), 44 + 2 * 800);
    // The sink got all 800 + 800 + 10 = 1610 samples.
    QCOMPARE(fed.size(), 2 * 1610);
    QCOMPARE(fed.mid(1600, 1600), QByteArray(second.constData<char>(), 1600));
    QVERIFY(logText().contains("could not write the recording: No space left on device"));
    // Room again: what waited goes first, in order.
    device->setCapacity(1 << 20);
    // With room again, this append writes the 810 waiting samples before its own 10.
    writer.append(FakeAudio::sine(format, 10, 440, 0.5));
    const QByteArray bytes = device->data();
    // 800 + 800 + 10 + 10 = 1620 samples after the header.
    QCOMPARE(bytes.size(), 44 + 2 * 1620);
    QCOMPARE(bytes.mid(44 + 1600, 1600), QByteArray(second.constData<char>(), 1600));
    QCOMPARE(bytes.mid(44 + 3200, 20), QByteArray(third.constData<char>(), 20));
    QVERIFY(logText().contains("the recording is written to its file again"));
    QCOMPARE(writer.finish(), 1620);
    // isWhole: every sample appended reached the file.
    QVERIFY(writer.isWhole());
}

void TestWavWriter::aRecordingWhoseFileFailedIsWrittenAnew_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("inItsFolder"); // else in the fallback folder
    QTest::newRow("its folder removed") << QStringLiteral("removed") << true;
    QTest::newRow("its folder moved away") << QStringLiteral("moved") << true;
    // Every write fails as on a full disk; the descriptor is no longer its
    // file, so it is written anew where it was, from what that file holds.
    QTest::newRow("its file taken by a full device") << QStringLiteral("full") << true;
}

void TestWavWriter::aRecordingWhoseFileFailedIsWrittenAnew()
{
    QFETCH(QString, trouble);
    QFETCH(bool, inItsFolder);
    QTemporaryDir state;
    // Config derives the fallback folders from XDG_STATE_HOME, so pointing it at a temporary
    // folder keeps them fresh for each row and gone afterwards.
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const QString folder = m_data.filePath("recordings");
    // Named after the data tag so the rows never share a file.
    const QString path = QDir(folder).filePath(QStringLiteral("kesto-%1.wav").arg(QTest::currentDataTag()));
    QString error;
    auto writer = WavWriter::create(path, &error);
    QVERIFY2(writer, qPrintable(error));
    const QAudioFormat format = FakeAudio::format(16000, 1, QAudioFormat::Int16);
    // Half a second reaches the file before the trouble.
    writer->append(FakeAudio::sine(format, 8000, 440, 0.5));
    if (trouble == QLatin1String("removed"))
        QVERIFY(QDir(folder).removeRecursively());
    else if (trouble == QLatin1String("moved"))
        QVERIFY(QDir().rename(folder, m_data.filePath("moved")));
    else
        QVERIFY(DiskFull::strike(path));
    writer->append(FakeAudio::sine(format, 8000, 440, 0.5));
    // 8000 + 8000 frames: the half written before the trouble is kept in the final file.
    QCOMPARE(writer->finish(), 16000);
    QVERIFY(writer->isWhole());

    const QString expected = inItsFolder
        ? path
        : QDir(Config::fallbackRecordingsDirectory()).filePath(QFileInfo(path).fileName());
    // With its folder removed, moved away or its writes failing, the recording still ends at the
    // path first asked for.
    QCOMPARE(writer->path(), expected);
    WavFile::Audio audio;
    QVERIFY2(WavFile::read(expected, &audio, &error), qPrintable(error));
    QCOMPARE(audio.frames(), 16000);
    if (!inItsFolder)
        QVERIFY2(!QFileInfo::exists(path), "the part the data folder held went with it");
    if (trouble == QLatin1String("full"))
        QVERIFY(logText().contains("could not write the recording: No space left on device"));
    // Removes the moved folder and the recreated one, so later tests find no recordings folder.
    QDir(m_data.filePath("moved")).removeRecursively();
    QDir(folder).removeRecursively();
    // Unset so later tests see the environment as it was.
    qunsetenv("XDG_STATE_HOME");
}

void TestWavWriter::aRecordingNoFolderTakesStartsInMemory_data()
{
    QTest::addColumn<bool>("itsFolderOpens"); // else the fallback folder opens
    QTest::newRow("its folder takes it again") << true;
    QTest::newRow("the fallback folder takes it again") << false;
}

void TestWavWriter::aRecordingNoFolderTakesStartsInMemory()
{
    QFETCH(bool, itsFolderOpens);
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const QString folder = m_data.filePath("recordings");
    const QString fallback = Config::fallbackRecordingsDirectory();
    // Both folders exist before ReadOnlyFolder closes them, and stay closed as long as each
    // optional holds its guard.
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(fallback));
    const QString path = QDir(folder).filePath(QStringLiteral("kesto-memory.wav"));
    // Held in optionals so reset() can open one folder again in the middle of the recording.
    std::optional<ReadOnlyFolder> closed(std::in_place, folder);
    std::optional<ReadOnlyFolder> closedFallback(std::in_place, fallback);
    QVERIFY(closed->isReadOnly() && closedFallback->isReadOnly());

    QString error;
    auto writer = WavWriter::create(path, &error);
    // No folder takes the file, yet the writer is made and reports why in error; the first samples
    // wait in memory.
    QVERIFY2(writer, "no folder could take the file, and the recording did not start");
    QVERIFY(!error.isEmpty());
    const QAudioFormat format = FakeAudio::format(16000, 1, QAudioFormat::Int16);
    writer->append(FakeAudio::sine(format, 8000, 440, 0.5));
    // Opening one folder lets the next append create the file there, starting with what waited in
    // memory.
    if (itsFolderOpens)
        closed.reset();
    else
        closedFallback.reset();
    writer->append(FakeAudio::sine(format, 8000, 440, 0.5));
    QCOMPARE(writer->finish(), 16000);
    QVERIFY(writer->isWhole());
    const QString expected = itsFolderOpens ? path : QDir(fallback).filePath(QFileInfo(path).fileName());
    QCOMPARE(writer->path(), expected);
    WavFile::Audio audio;
    QVERIFY2(WavFile::read(expected, &audio, &error), qPrintable(error));
    QCOMPARE(audio.frames(), 16000);
    struct stat file {};
    QVERIFY(::stat(QFile::encodeName(expected).constData(), &file) == 0);
    // Mode 0600: read and write for the owner only.
    QCOMPARE(file.st_mode & 0777, 0600u);
    // Both folders are opened again before the file is removed.
    closed.reset();
    closedFallback.reset();
    QFile::remove(expected);
    qunsetenv("XDG_STATE_HOME");
}

void TestWavWriter::recordingsWaitOnlyWhereOthersCannotLook_data()
{
    QTest::addColumn<QString>("found"); // what lies at the fallback's folder in the state folder
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing yet") << QStringLiteral("nothing") << true;
    QTest::newRow("the user's own, open to all") << QStringLiteral("own open") << true;
    // Open to all and then given to another user by chown below, which needs the suite to run as
    // root.
    QTest::newRow("another user's, open to all") << QStringLiteral("another's") << false;
    QTest::newRow("a link to the user's own") << QStringLiteral("link") << false;
}

void TestWavWriter::recordingsWaitOnlyWhereOthersCannotLook()
{
    QFETCH(QString, found);
    QFETCH(bool, taken);
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    // The folder inside the state folder that the fallback goes into when it is taken, as the
    // startsWith check below bears out.
    const QString app = state.filePath(QStringLiteral("kesto-viruz"));
    const QString own = state.filePath(QStringLiteral("own"));
    QVERIFY(QDir().mkdir(own));
    if (found == QLatin1String("own open") || found == QLatin1String("another's")) {
        QVERIFY(QDir().mkdir(app));
        // Open to every user, as a folder found there might be.
        QVERIFY(::chmod(QFile::encodeName(app).constData(), 0777) == 0);
        if (found == QLatin1String("another's"))
            QVERIFY2(::chown(QFile::encodeName(app).constData(), 65534, 65534) == 0, "the suite runs as root");
    } else if (found == QLatin1String("link")) {
        // A symbolic link named like that folder, pointing at a folder of the user's own: refused
        // all the same.
        QVERIFY(QFile::link(own, app));
    }

    const QString fallback = Config::fallbackDirectory();
    // The fallback lies inside that folder exactly in the rows where it is taken.
    QCOMPARE(fallback.startsWith(app + u'/'), taken);
    if (found == QLatin1String("own open")) {
        // Closed to others before anything waits in it.
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(app).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, 0700u);
    } else if (!taken) {
        // Passed by for a folder of the user's own, beside it.
        QCOMPARE(DataFolder::privateFolder(app), app + QStringLiteral(".1"));
        // Yet the fallback Config chose lies outside the state folder altogether.
        QVERIFY2(!fallback.startsWith(state.path()), qPrintable(fallback));
    }

    // A recording waiting there is the user's alone.
    const QString path = QDir(Config::fallbackRecordingsDirectory()).filePath(QStringLiteral("kesto-perm.wav"));
    QString error;
    auto writer = WavWriter::create(path, &error);
    QVERIFY2(writer, qPrintable(error));
    writer->append(FakeAudio::sine(FakeAudio::format(16000, 1, QAudioFormat::Int16), 1600, 440, 0.5));
    // The frame count is not checked; only the file's mode matters here.
    writer->finish();
    struct stat file {};
    QVERIFY(::stat(QFile::encodeName(writer->path()).constData(), &file) == 0);
    // 0600 wherever the fallback ended up.
    QCOMPARE(file.st_mode & 0777, 0600u);
    QFile::remove(writer->path());
    qunsetenv("XDG_STATE_HOME");
}

void TestWavWriter::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("frames"); // -1: refused
    // A header claiming 2000 data bytes, that is 1000 frames.
    const QByteArray header = WavFile::header(WavFile::recording, 2000);
    QTest::newRow("not a WAV") << QByteArray("ID3\x03 this is an mp3, honest") << qint64(-1);
    QTest::newRow("cut inside the header") << header.left(30) << qint64(-1);
    QTest::newRow("empty file") << QByteArray() << qint64(-1);
    // 601 data bytes where the header promised 2000: read accepts the file and keeps whole frames,
    // 601 / 2 = 300.
    QTest::newRow("data cut short") << header + QByteArray(601, '\0') << qint64(300);
    QByteArray adpcm = header;
    // Byte 20 of a canonical WAV header is the audio format code, 1 for plain PCM; 2 names a
    // compressed encoding, which read refuses.
    adpcm[20] = 2;
    QTest::newRow("compressed") << adpcm + QByteArray(2000, '\0') << qint64(-1);
}

void TestWavWriter::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, frames);
    m_data.write("bad.wav", bytes);
    WavFile::Audio audio;
    QString error;
    const bool ok = WavFile::read(m_data.filePath("bad.wav"), &audio, &error);
    // read succeeds exactly for the rows that give a frame count.
    QCOMPARE(ok, frames >= 0);
    if (ok)
        QCOMPARE(audio.frames(), frames);
    else
        QVERIFY(!error.isEmpty());
}

void TestWavWriter::resamplerRemovesWhatSixteenKilohertzCannotHold()
{
    // A 12 kHz tone at 48 kHz cannot exist at 16 kHz: it must not fold back as 4 kHz.
    SampleRateConverter converter(48000, 16000);
    // One second of a 12 kHz tone at 48 kHz.
    std::vector<float> in(48000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float(0.5 * std::sin(2.0 * M_PI * 12000.0 * double(i) / 48000.0));
    std::vector<float> out;
    converter.process(in.data(), in.size(), out);
    converter.finish(out);
    // 48000 samples in give 16000 out once finish has flushed what the converter still held.
    QCOMPARE(out.size(), std::size_t(16000));
    // Measured away from the first and last 800 samples (0.05 s each); a tone folded back to 4 kHz
    // would keep an RMS near 0.354, far above 0.005.
    QVERIFY2(rms(out, 800, 15200) < 0.005, qPrintable(QString::number(rms(out, 800, 15200))));
}

QTEST_GUILESS_MAIN(TestWavWriter)
#include "TestWavWriter.moc"
