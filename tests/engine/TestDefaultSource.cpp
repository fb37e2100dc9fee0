// "System default" is the sound server's own default source, not the first
// microphone listed, and follows the user changing it while the application
// runs. Two pipe microphones on a sound server of the test's own, each
// hearing a value of its own.
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "TempDataDir.h"
#include "TestMicrophone.h"

#include "engine/AudioRecorder.h"
#include "engine/WavFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>

namespace {

// 0.6 s of one sample value.
QByteArray steady(qint16 value)
{
    QByteArray pcm(16000 * 6 / 10 * 2, '\0');
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        samples[i] = value;
    return pcm;
}

} // namespace

class TestDefaultSource final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordsFromTheServersDefault();

private:
    // The value most samples of a recording from the default microphone
    // hold, leaving the silence before and after aside.
    int recordDefault();

    // Made first: everything after talks to these, not to the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    std::map<QString, std::unique_ptr<TestMicrophone>> m_mics;
    TempDataDir m_data;
};

void TestDefaultSource::initTestCase()
{
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    for (const QString& name : {QStringLiteral("firstmic"), QStringLiteral("secondmic")}) {
        const QString fifo = m_dir.filePath(name + QStringLiteral(".fifo"));
        QVERIFY(!PrivateSoundServer::addPipeMicrophone(name, fifo).isEmpty());
        m_mics[name] = std::make_unique<TestMicrophone>(fifo);
        m_mics[name]->start();
    }
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("secondmic")}));
    qputenv("TMPDIR", m_dir.path().toUtf8());
}

int TestDefaultSource::recordDefault()
{
    AudioRecorder recorder;
    const std::optional<AudioFailure> failure = recorder.start(QString(), false);
    if (failure) {
        qWarning() << failure->description();
        return 0;
    }
    m_mics["firstmic"]->say(steady(1111));
    m_mics["secondmic"]->say(steady(2222));
    QTest::qWait(1000);
    std::optional<std::optional<AudioRecorder::Recording>> result;
    recorder.stop([&](std::optional<AudioRecorder::Recording> recording) { result = recording; });
    if (!TestTime::waitFor([&] { return result.has_value(); }, 5000) || !result->has_value())
        return 0;
    WavFile::Audio audio;
    const bool read = WavFile::read((*result)->path, &audio, nullptr);
    QFile::remove((*result)->path);
    if (!read || audio.channels.empty())
        return 0;
    std::map<int, int> counts;
    for (const float sample : audio.channels[0]) {
        if (const int value = int(std::lround(sample * 32768.0f)); value != 0)
            ++counts[value];
    }
    int common = 0;
    for (const auto& [value, count] : counts) {
        if (common == 0 || count > counts[common])
            common = value;
    }
    return common;
}

void TestDefaultSource::recordsFromTheServersDefault()
{
    AudioRecorder recorder;
    QStringList ids;
    for (const AudioRecorder::Input& input : recorder.inputs())
        ids << input.id;
    QCOMPARE(ids, QStringList({QStringLiteral("firstmic"), QStringLiteral("secondmic")}));

    QCOMPARE(recordDefault(), 2222);
    QCOMPARE(AudioBackend::system().defaultInputId(), QStringLiteral("secondmic"));

    // Changed in the desktop's sound settings while the application runs.
    QSignalSpy changed(&AudioBackend::system(), &AudioBackend::inputsChanged);
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("firstmic")}));
    QTRY_COMPARE(AudioBackend::system().defaultInputId(), QStringLiteral("firstmic"));
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(recordDefault(), 1111);
}

QTEST_GUILESS_MAIN(TestDefaultSource)
#include "TestDefaultSource.moc"
