/*
 * Tests the path from a recorded WAV to what is uploaded. AACEncoder::m4a turns a 16 kHz mono
 * recording into an AAC M4A beside it, checked by its ftyp box, its size and ffprobe's report,
 * while bad input fails with an error text and leaves no M4A. Upload::of takes the WAV path, an
 * encoder and a log callback, and returns the M4A when the encoder gave a usable one, or else the
 * untouched WAV with one log line, removing a bad encoder result. Upload::resendsAsWav is checked
 * against a table of GeminiError values, and formatName and formatFromName against lower-case
 * names.
 */
#include "TempDataDir.h"

#include "core/Log.h"
#include "engine/AACEncoder.h"
#include "engine/Upload.h"
#include "engine/WavFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

// Three seconds of a warbling tone, as the recorder writes it.
QString writeRecording(const TempDataDir& data, const QString& name, double seconds = 3.0)
{
    // One float per sample at 16 kHz: 3.0 s gives 48000 samples, and a fractional count is cut off
    // by the size_t cast.
    std::vector<float> x(std::size_t(16000 * seconds));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / 16000.0;
        // The factor multiplying t swings between 200 and 400 three times a second; the 0.4 peak
        // keeps every sample well inside the range 16-bit PCM can hold.
        x[i] = float(0.4 * std::sin(2.0 * M_PI * (300.0 + 100.0 * std::sin(2.0 * M_PI * 3.0 * t)) * t));
    }
    const QString path = data.filePath(name);
    // The single vector x is the one channel, written in the same WavFile::recording format the
    // recorder uses.
    WavFile::write(path, WavFile::recording, {x}, nullptr);
    return path;
}

// Returns ffprobe's JSON with its streams and format, or an empty object when ffprobe does not
// finish within TestTime::ms(30000) or exits non-zero.
QJsonObject probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
    if (!ffprobe.waitForFinished(TestTime::ms(30000)) || ffprobe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

} // namespace

class TestUpload final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init and cleanup around every test function and every data row, so a file such
    // as bad.m4a left by one case cannot satisfy or spoil the next.
    void init() { m_data = std::make_unique<TempDataDir>(); }
    void cleanup() { m_data.reset(); }

    void encodesAacSixteenKilohertzMonoInM4a();
    void replacesAnOlderM4a();
    void badInputFailsWithoutLeavingAFile_data();
    void badInputFailsWithoutLeavingAFile();
    void uploadPrefersTheM4a();
    void uploadFallsBackToWav_data();
    void uploadFallsBackToWav();
    void resendsAsWav_data();
    void resendsAsWav();
    void formatNames();

private:
    // Held by pointer so init can make a new folder and cleanup can drop it.
    std::unique_ptr<TempDataDir> m_data;
};

void TestUpload::encodesAacSixteenKilohertzMonoInM4a()
{
    const QString wav = writeRecording(*m_data, "kesto-A.wav");
    QString error;
    const std::optional<QString> m4a = AACEncoder::m4a(wav, &error);
    QVERIFY2(m4a, qPrintable(error));
    // The M4A lands beside the WAV with the same base name: kesto-A.wav gives kesto-A.m4a.
    QCOMPARE(*m4a, m_data->filePath("kesto-A.m4a"));

    QFile file(*m4a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // In an MPEG-4 file the first 4 bytes are the size of the first box and the next 4 its type,
    // which must be ftyp.
    QCOMPARE(file.read(8).mid(4), QByteArray("ftyp"));
    // 32 kbit/s: well under a quarter of the 16-bit PCM.
    QVERIFY2(file.size() < QFileInfo(wav).size() / 4, qPrintable(QString::number(file.size())));

    const QJsonObject info = probe(*m4a);
    // ffprobe reports sample_rate as a string but channels as a number, hence toString for one and
    // toInt for the other.
    const QJsonObject stream = info["streams"].toArray().first().toObject();
    QCOMPARE(stream["codec_name"].toString(), QString("aac"));
    QCOMPARE(stream["sample_rate"].toString(), QString("16000"));
    QCOMPARE(stream["channels"].toInt(), 1);
    // The duration is also a string; it must come within 0.1 s of the 3 s written.
    const double duration = info["format"].toObject()["duration"].toString().toDouble();
    QVERIFY2(std::abs(duration - 3.0) < 0.1, qPrintable(QString::number(duration)));
    // Encoding leaves the source WAV in place.
    QVERIFY(QFile::exists(wav));
}

void TestUpload::replacesAnOlderM4a()
{
    const QString wav = writeRecording(*m_data, "again.wav", 1.0);
    // Junk bytes where the M4A will go: the ftyp check below shows they were replaced, not kept or
    // appended to.
    m_data->write("again.m4a", QByteArray("stale bytes of an earlier run"));
    const std::optional<QString> m4a = AACEncoder::m4a(wav, nullptr);
    QVERIFY(m4a);
    QFile file(*m4a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8).mid(4), QByteArray("ftyp"));
}

void TestUpload::badInputFailsWithoutLeavingAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not audio") << QByteArray("{\"this\": \"is json\"}");
    // A header claiming 32000 data bytes, cut to its first 24 bytes, short of the 44 a full header
    // takes.
    QTest::newRow("header cut short") << WavFile::header(WavFile::recording, 32000).left(24);
    // A complete header with no data bytes: nothing to encode still counts as a failure.
    QTest::newRow("zero-length recording") << WavFile::header(WavFile::recording, 0);
    QTest::newRow("empty file") << QByteArray();
}

void TestUpload::badInputFailsWithoutLeavingAFile()
{
    QFETCH(QByteArray, bytes);
    m_data->write("bad.wav", bytes);
    QString error;
    QCOMPARE(AACEncoder::m4a(m_data->filePath("bad.wav"), &error), std::nullopt);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(m_data->filePath("bad.m4a")));
    // A source that does not exist fails too; its error text is not checked again.
    QCOMPARE(AACEncoder::m4a(m_data->filePath("missing.wav"), &error), std::nullopt);

    // The upload then carries the file as it is.
    QStringList log;
    // Upload::of takes the encoder as a callable; here the real one fails, so one log line
    // starting "AAC failed (" is written and the WAV goes out.
    const Upload upload = Upload::of(m_data->filePath("bad.wav"), &AACEncoder::m4a, [&](const QString& l) { log << l; });
    QCOMPARE(upload, (Upload{m_data->filePath("bad.wav"), Upload::Format::wav}));
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().startsWith("AAC failed ("));
    // Falling back leaves the WAV's bytes as they were.
    QCOMPARE(m_data->read("bad.wav"), bytes);
}

void TestUpload::uploadPrefersTheM4a()
{
    const QString wav = writeRecording(*m_data, "kesto-B.wav", 1.0);
    QStringList log;
    // A good M4A is taken without any log line.
    const Upload upload = Upload::of(wav, &AACEncoder::m4a, [&](const QString& line) { log << line; });
    QCOMPARE(upload, (Upload{m_data->filePath("kesto-B.m4a"), Upload::Format::m4a}));
    QCOMPARE(log, QStringList());
}

void TestUpload::uploadFallsBackToWav_data()
{
    QTest::addColumn<QByteArray>("result"); // what the encoder leaves as its file; null: it fails
    QTest::addColumn<QString>("line");
    // The encoder's error text ends up inside the parentheses of the log line.
    QTest::newRow("encoder fails") << QByteArray() << "AAC failed (the file holds no audio track); sending WAV";
    // Sixteen bytes that exist as a file but have no ftyp at offset 4; the log line gives their
    // count.
    QTest::newRow("not an MPEG-4 file") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)
                                        << "AAC output is not an M4A (16 bytes); sending WAV";
    // Seven bytes that begin like a box header but are shorter than the 8 it needs.
    QTest::newRow("shorter than a box header") << QByteArray("\0\0\0\0fty", 7)
                                               << "AAC output is not an M4A (7 bytes); sending WAV";
    // Makes the encoder return a path it never wrote; the log reports that result as 0 bytes.
    QTest::newRow("unreadable result") << QByteArray("missing") << "AAC output is not an M4A (0 bytes); sending WAV";
}

void TestUpload::uploadFallsBackToWav()
{
    QFETCH(QByteArray, result);
    QFETCH(QString, line);
    const QString wav = writeRecording(*m_data, "kesto-C.wav", 0.5);
    const QByteArray wavBytes = m_data->read("kesto-C.wav");
    const QString m4a = m_data->filePath("kesto-C.m4a");
    // Encoder handed to Upload::of in place of AACEncoder::m4a; what it leaves depends on the
    // row's result column.
    auto encoder = [&](const QString&, QString* error) -> std::optional<QString> {
        if (result.isNull()) {
            *error = "the file holds no audio track";
            return std::nullopt;
        }
        if (result == "missing")
            return m_data->filePath("nowhere.m4a");
        m_data->write("kesto-C.m4a", result);
        return m4a;
    };
    QStringList log;
    const Upload upload = Upload::of(wav, encoder, [&](const QString& l) { log << l; });
    // Whatever went wrong, the upload names the WAV path with the wav format.
    QCOMPARE(upload, (Upload{wav, Upload::Format::wav}));
    QCOMPARE(log, QStringList{line});
    QVERIFY(!QFile::exists(m4a)); // the bad result is gone
    QCOMPARE(m_data->read("kesto-C.wav"), wavBytes);
}

void TestUpload::resendsAsWav_data()
{
    QTest::addColumn<GeminiError>("error");
    QTest::addColumn<bool>("resends");
    // By these rows, a 400 is resent as WAV unless its message mentions an API key or thinking in
    // any letter case; a 500, a 413, a network error and a bad response are not resent.
    QTest::newRow("400 about the audio") << GeminiError::http(400, "Request contains an invalid argument.") << true;
    QTest::newRow("400 with no message") << GeminiError::http(400, "") << true;
    QTest::newRow("400 about the API key") << GeminiError::http(400, "API key not valid. Please pass a valid API key.")
                                           << false;
    QTest::newRow("400, key in other letter case") << GeminiError::http(400, "bad api KEY") << false;
    QTest::newRow("400 about thinking") << GeminiError::http(400, "Thinking budget is not supported") << false;
    QTest::newRow("400, THINKING") << GeminiError::http(400, "THINKING_CONFIG invalid") << false;
    QTest::newRow("500") << GeminiError::http(500, "Internal error") << false;
    QTest::newRow("413") << GeminiError::http(413, "Too large") << false;
    QTest::newRow("not an HTTP error") << GeminiError::network(GeminiError::Cause::connectionLost, "The network connection was lost.", true) << false;
    QTest::newRow("bad response") << GeminiError::badResponse("no candidates") << false;
}

void TestUpload::resendsAsWav()
{
    QFETCH(GeminiError, error);
    QFETCH(bool, resends);
    QCOMPARE(Upload::resendsAsWav(error), resends);
}

void TestUpload::formatNames()
{
    // Names are lower-case, and formatFromName matches them exactly: "M4A" is refused, as is a
    // name it does not know.
    QCOMPARE(Upload::formatName(Upload::Format::m4a), QString("m4a"));
    QCOMPARE(Upload::formatFromName("wav"), Upload::Format::wav);
    QCOMPARE(Upload::formatFromName("M4A"), std::nullopt);
    QCOMPARE(Upload::formatFromName("mp3"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestUpload)
#include "TestUpload.moc"
