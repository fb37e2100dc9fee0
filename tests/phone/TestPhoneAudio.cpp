/*
 * Exercises PhoneAudio, which turns an uploaded recording into a 16 kHz mono 16-bit WAV file in
 * the recordings directory. Before each test, init gives it a fresh data directory and a private
 * TMPDIR; cleanup restores the variable and deletes both, so no test sees another's files. Helpers
 * build a tone WAV in memory, parse a WAV header back and measure loudness, and temporaryFiles
 * lists the output-prefixed files so tests can check what is left behind. The tests cover how a
 * content type maps to a file extension, converting WAV and M4A, empty and unreadable uploads, and
 * an hour-long FLAC that is refused at the length limit with bounded disk and memory use.
 */
#include "phone/PhoneAudio.h"

#include "PeakMemory.h"
#include "TempDataDir.h"
#include "Wait.h"
#include "core/Config.h"
#include "core/Log.h"
#include "engine/AACEncoder.h"

#include <QDir>
#include <QProcess>
#include <QtConcurrent>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// A 16-bit PCM WAV file's bytes: a 440 Hz tone in every channel.
QByteArray toneWav(int rate, int channels, int frames)
{
    QByteArray samples;
    // Two bytes per sample per channel: 48000 stereo frames reserve 192000 bytes.
    samples.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 12000 out of 32767. The same value goes to every channel, so all
        // channels are identical.
        const auto value = qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate)));
        for (int c = 0; c < channels; ++c) {
            char bytes[2];
            // WAV stores samples little-endian.
            qToLittleEndian(value, bytes);
            samples.append(bytes, 2);
        }
    }
    // The plain 44-byte layout: the RIFF header, a 16-byte fmt chunk, then the data chunk, with
    // nothing in between.
    QByteArray header(44, '\0');
    char* h = header.data();
    memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes, that is the 36 remaining header
    // bytes plus the samples.
    qToLittleEndian<quint32>(36 + samples.size(), h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    // Format 1 is PCM.
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(channels, h + 22);
    qToLittleEndian<quint32>(rate, h + 24);
    // Byte rate and block align: 48 kHz stereo gives 192000 bytes per second and 4 bytes per
    // frame.
    qToLittleEndian<quint32>(rate * channels * 2, h + 28);
    qToLittleEndian<quint16>(channels * 2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(samples.size(), h + 40);
    return header + samples;
}

// Header fields read back from a file. A missing file or a different layout leaves everything zero
// and empty, which fails every comparison against it.
struct Wav
{
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray data;
};

Wav readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Accepts only files whose data chunk sits right at byte 36, as in the layout toneWav writes.
    // Any other layout reads as an empty Wav.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " || bytes.mid(36, 4) != "data")
        return {};
    const char* h = bytes.constData();
    return {qFromLittleEndian<quint16>(h + 20), qFromLittleEndian<quint16>(h + 22), qFromLittleEndian<quint32>(h + 24),
            qFromLittleEndian<quint16>(h + 34), bytes.mid(44, qFromLittleEndian<quint32>(h + 40))};
}

// Root mean square of the bytes read as 16-bit samples. A pure sine of amplitude 12000 gives about
// 8485, well above the threshold of 3000 used below.
double rms(const QByteArray& data)
{
    const auto* samples = reinterpret_cast<const qint16*>(data.constData());
    const qsizetype count = data.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // Empty data gives 0 instead of dividing by zero.
    return count ? std::sqrt(sum / count) : 0;
}

} // namespace

class TestPhoneAudio final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void extensions_data();
    void extensions();
    void becomes16kMono_data();
    void becomes16kMono();
    void emptyRecordingGivesHeaderOnly();
    void notAudioLeavesNothing();
    void hourOfSilenceIsRefusedWithinBounds();

private:
    QStringList temporaryFiles() const;

    // Both are rebuilt in init for every test, so each test starts with empty directories.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // TMPDIR as it was before init; cleanup puts it back before the directory it pointed to is
    // deleted.
    QByteArray m_previousTmp;
};

void TestPhoneAudio::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    m_previousTmp = qgetenv("TMPDIR");
    // Until cleanup, TMPDIR points at this test's own directory.
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

void TestPhoneAudio::cleanup()
{
    qputenv("TMPDIR", m_previousTmp);
    m_tmp.reset();
    m_data.reset();
}

QStringList TestPhoneAudio::temporaryFiles() const
{
    // Only files in the recordings directory whose names carry the conversion's prefix.
    return QDir(Config::recordingsDirectory()).entryList({QStringLiteral("kesto-phone-*")}, QDir::Files);
}

void TestPhoneAudio::extensions_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("extension");
    QTest::newRow("wav") << "audio/wav" << "wav";
    QTest::newRow("x-wav") << "audio/x-wav" << "wav";
    // Upper-case input still matches, so matching ignores case. Unknown and empty types fall back
    // to m4a.
    QTest::newRow("upper-case wave") << "AUDIO/WAVE" << "wav";
    QTest::newRow("aac") << "audio/aac" << "aac";
    QTest::newRow("caf") << "audio/x-caf" << "caf";
    QTest::newRow("mpeg") << "audio/mpeg" << "mp3";
    QTest::newRow("mp3") << "audio/mp3" << "mp3";
    QTest::newRow("mp4") << "audio/mp4" << "m4a";
    QTest::newRow("octet-stream") << "application/octet-stream" << "m4a";
    QTest::newRow("empty") << "" << "m4a";
}

void TestPhoneAudio::extensions()
{
    QFETCH(QString, contentType);
    QFETCH(QString, extension);
    QCOMPARE(PhoneAudio::fileExtension(contentType), extension);
}

void TestPhoneAudio::becomes16kMono_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("asM4a");
    QTest::addColumn<int>("tolerance"); // samples of 16 kHz the length may be off by

    // One second at 48 kHz should become 16000 samples at 16 kHz. The WAV row allows 16 samples of
    // slack either way.
    QTest::newRow("48 kHz stereo WAV") << "audio/wav" << false << 16;
    // AAC adds its priming and padding frames.
    QTest::newRow("48 kHz stereo M4A") << "audio/mp4" << true << 1200;
}

void TestPhoneAudio::becomes16kMono()
{
    QFETCH(QString, contentType);
    QFETCH(bool, asM4a);
    QFETCH(int, tolerance);

    // One second of tone: 48000 stereo frames, which is 192000 sample bytes plus the 44-byte
    // header.
    QByteArray upload = toneWav(48000, 2, 48000);
    if (asM4a) {
        const QString wav = m_data->filePath(QStringLiteral("tone.wav"));
        m_data->write(QStringLiteral("tone.wav"), upload);
        QString error;
        // The M4A row encodes the same tone with AACEncoder from a file in the data directory,
        // then uploads that file's bytes instead.
        const std::optional<QString> m4a = AACEncoder::m4a(wav, &error);
        QVERIFY2(m4a, qPrintable(error));
        QFile file(*m4a);
        QVERIFY(file.open(QIODevice::ReadOnly));
        upload = file.readAll();
    }

    const PhoneAudio::Conversion conversion = PhoneAudio::convertToWav(upload, contentType);
    const QString output = conversion.path;
    QVERIFY(!output.isEmpty());
    QCOMPARE(conversion.failure, PhoneAudio::Conversion::Failure::None);
    QVERIFY(QFileInfo(output).fileName().startsWith(QStringLiteral("kesto-phone-")));
    QCOMPARE(temporaryFiles(), QStringList{QFileInfo(output).fileName()}); // the upload's copy is gone

    const Wav wav = readWav(output);
    QCOMPARE(wav.format, quint16(1));
    QCOMPARE(wav.channels, quint16(1));
    QCOMPARE(wav.rate, quint32(16000));
    QCOMPARE(wav.bits, quint16(16));
    const qsizetype samples = wav.data.size() / 2;
    // Example: 16005 samples passes the WAV row's tolerance of 16, and the M4A row accepts
    // anything within 1200 of 16000.
    QVERIFY2(std::abs(samples - 16000) <= tolerance, qPrintable(QString::number(samples)));
    // An exact comparison: seconds must equal the sample count divided by 16000, so 16000 samples
    // give 1.0.
    QCOMPARE(conversion.seconds, samples / 16000.0); // the length, without reading the file back
    QVERIFY2(rms(wav.data) > 3000, qPrintable(QString::number(rms(wav.data)))); // the tone, not silence
    QVERIFY(QFile::remove(output));
}

void TestPhoneAudio::emptyRecordingGivesHeaderOnly()
{
    // Zero frames: a valid 44.1 kHz mono header with no samples at all.
    const QString output = PhoneAudio::convertToWav(toneWav(44100, 1, 0), QStringLiteral("audio/wav")).path;
    QVERIFY(!output.isEmpty());
    const Wav wav = readWav(output);
    QCOMPARE(wav.rate, quint32(16000));
    // Only a header, yet it still declares the 16 kHz target rate.
    QCOMPARE(QFileInfo(output).size(), 44);
    QVERIFY(QFile::remove(output));
}

void TestPhoneAudio::notAudioLeavesNothing()
{
    // 2400 bytes of text, sent under a WAV content type.
    const QByteArray text = QByteArray("this is not a recording\n").repeated(100);
    // An unreadable upload gives an empty path, zero seconds and Unreadable, and it leaves no
    // output file behind.
    QCOMPARE(PhoneAudio::convertToWav(text, QStringLiteral("audio/wav")),
             (PhoneAudio::Conversion{{}, 0, PhoneAudio::Conversion::Failure::Unreadable}));
    QCOMPARE(temporaryFiles(), QStringList());
    // Flushed first, so buffered log lines are in the file before it is read. Exactly one line
    // with this prefix is expected.
    Log::flush();
    const QString log = QString::fromUtf8(m_data->read(QStringLiteral("kesto.log")));
    QCOMPARE(log.count(QStringLiteral("could not read the phone audio (audio/wav): ")), 1);
}

void TestPhoneAudio::hourOfSilenceIsRefusedWithinBounds()
{
    // An hour of silence is a small FLAC file that decodes to 115 MB: the
    // conversion stops at the longest recording taken, with its own failure,
    // and the disk and memory it took stay within that bound meanwhile.
    const QString flac = m_data->filePath(QStringLiteral("hour.flac"));
    // ffmpeg must be on PATH. It writes an hour of 16 kHz mono silence as FLAC into the data
    // directory.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("anullsrc=r=16000:cl=mono"), QStringLiteral("-t"),
                                            QStringLiteral("3600"), QStringLiteral("-c:a"), QStringLiteral("flac"), flac});
    QVERIFY2(ffmpeg.waitForFinished(TestTime::ms(60000)) && ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    QFile file(flac);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray upload = file.readAll();
    // Under 2 MiB compressed, while the decoded hour would take 3600 × 32000 = 115,200,000 bytes.
    QVERIFY(upload.size() < 2 * 1024 * 1024);

    // Started just before the conversion, so the growth it reports covers the conversion and not
    // the setup.
    const PeakMemory peak;
    QVERIFY(peak.started());

    // Runs on a pool thread so that this thread can sample disk use meanwhile. The lambda captures
    // upload by reference.
    QFuture<PhoneAudio::Conversion> running = QtConcurrent::run([&] {
        return PhoneAudio::convertToWav(upload, QStringLiteral("audio/flac"));
    });
    qint64 peakDisk = 0;
    // Each poll sums the sizes of all files in the recordings directory, keeps the largest total
    // seen, and reports whether the conversion has ended.
    const auto finished = [&] {
        qint64 disk = 0;
        for (const QFileInfo& info : QDir(Config::recordingsDirectory()).entryInfoList(QDir::Files))
            disk += info.size();
        peakDisk = std::max(peakDisk, disk);
        return running.isFinished();
    };
    // The conversion still holds this function's upload: no return before it ends.
    if (!Wait::until(finished, 60000, 2))
        qFatal("%s", qPrintable(Wait::timedOut(QStringLiteral("the conversion of an hour of FLAC"), 60000)));
    const PhoneAudio::Conversion conversion = running.result();
    const qint64 peakKb = peak.growthKiB();
    qInfo("an hour of silence: %lld bytes of FLAC; at most %lld bytes on disk, %lld kB more peak memory",
          qint64(upload.size()), peakDisk, peakKb);

    // Refused with an empty path, zero seconds and TooLong.
    QCOMPARE(conversion, (PhoneAudio::Conversion{{}, 0, PhoneAudio::Conversion::Failure::TooLong}));
    QCOMPARE(PhoneAudio::tooLongText(), QStringLiteral("The recording is longer than 20 minutes."));
    QCOMPARE(temporaryFiles(), QStringList());
    // The largest output allowed is longestSeconds at 32000 bytes per second of 16 kHz 16-bit
    // mono, plus the header. For example, 1200 seconds would give 38,400,044 bytes.
    const qint64 longest = qint64(PhoneAudio::longestSeconds) * 32000 + 44;
    // The disk peak may also include the upload's own copy, so its size is added to the bound.
    QVERIFY2(peakDisk <= longest + upload.size(), qPrintable(QString::number(peakDisk)));
    // Peak memory may grow by less than 32 MiB, although the decoded hour alone would exceed 100
    // MiB.
    QVERIFY2(peakKb < 32 * 1024, qPrintable(QString::number(peakKb)));
    Log::flush();
    QVERIFY(m_data->read(QStringLiteral("kesto.log"))
                .contains("could not read the phone audio (audio/flac): the recording is longer than 20 minutes"));
}

QTEST_GUILESS_MAIN(TestPhoneAudio)
#include "TestPhoneAudio.moc"
