// A microphone the sound settings silence (muted, or its volume at zero),
// on a sound server of the test's own: the talk key is told why at once,
// and a recording muted half-way is not sent, the mute named.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "TestMicrophone.h"
#include "TestTime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestMutedMicrophone final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void silencedMicrophone_data();
    void silencedMicrophone();

private:
    static bool tapTalkKey()
    {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}) == 0;
    }

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
};

namespace {

const QString mic = QStringLiteral("mutedmic");

// A second of a loud tone, raw s16le 16 kHz mono: clearly not silence.
QByteArray tone()
{
    QByteArray pcm(16000 * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < 16000; ++i)
        samples[i] = qint16(12000 * std::sin(2 * M_PI * 440 * i / 16000.0));
    return pcm;
}

} // namespace

void TestMutedMicrophone::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
}

void TestMutedMicrophone::silencedMicrophone_data()
{
    QTest::addColumn<QStringList>("silence");
    QTest::addColumn<bool>("duringRecording");
    QTest::addColumn<QString>("message");
    const QString muted = QStringLiteral("The microphone is muted in the sound settings.");
    const QStringList mute{QStringLiteral("set-source-mute"), mic, QStringLiteral("1")};
    QTest::newRow("muted before the key") << mute << false << muted;
    QTest::newRow("volume at zero before the key")
        << QStringList{QStringLiteral("set-source-volume"), mic, QStringLiteral("0")} << false
        << QStringLiteral("The microphone's volume is at zero in the sound settings.");
    QTest::newRow("muted while recording") << mute << true << muted;
}

void TestMutedMicrophone::silencedMicrophone()
{
    QFETCH(QStringList, silence);
    QFETCH(bool, duringRecording);
    QFETCH(QString, message);
    const QString fifo = m_dir.filePath(mic + QStringLiteral(".fifo"));
    const QString module = PrivateSoundServer::addPipeMicrophone(mic, fifo);
    QVERIFY(!module.isEmpty());
    const auto unload = qScopeGuard([&module] {
        // WirePlumber keeps a source's mute and volume by its name and gives
        // them to the next source of that name: the next row's microphone.
        PrivateSoundServer::pactl({QStringLiteral("set-source-mute"), mic, QStringLiteral("0")});
        PrivateSoundServer::pactl({QStringLiteral("set-source-volume"), mic, QStringLiteral("100%")});
        PrivateSoundServer::pactl({QStringLiteral("unload-module"), module});
    });
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), mic}));
    TestMicrophone microphone(fifo);
    microphone.start();
    const auto stopMicrophone = qScopeGuard([&microphone] { microphone.stop(); });

    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    FakeGemini gemini;
    QVERIFY(gemini.listen());
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello")).on(QStringLiteral("POST")));
    QTemporaryDir data;
    {
        QFile config(data.filePath(QStringLiteral("config.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"onboardingDone": true, "apiKey": "test-key", "hotkeyMode": "toggle", "trimSilence": false})");
    }
    QProcess app;
    QVERIFY(AppProcess::start(app, AppProcess::environment(data.path(), gemini.url())));
    const auto stopApp = qScopeGuard([&app] { (void)AppProcess::stop(app); });
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral(" ready\n"), 20000), qPrintable(AppLog::read(data.path())));

    if (!duringRecording) {
        QVERIFY(PrivateSoundServer::pactl(silence));
        // The sound server tells its clients a moment later.
        QTest::qWait(500);
        QVERIFY(tapTalkKey());
        QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording did not start"), 10000),
                 qPrintable(AppLog::read(data.path())));
    } else {
        QVERIFY(tapTalkKey());
        QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording started"), 10000),
                 qPrintable(AppLog::read(data.path())));
        // Heard a moment, then muted: what the file keeps of the tone is
        // silenced by the server before it reaches the application.
        QVERIFY(PrivateSoundServer::pactl(silence));
        QTest::qWait(300);
        microphone.say(tone());
        QTest::qWait(1500);
        QVERIFY(tapTalkKey());
        QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("the recording held only silence"), 10000),
                 qPrintable(AppLog::read(data.path())));
    }
    // The main window is not on screen: the desktop says why.
    QTRY_VERIFY_WITH_TIMEOUT(!notifications.notifications.isEmpty(), TestTime::ms(5000));
    QCOMPARE(notifications.notifications.constLast().body, message);
    // Nothing went to the service.
    QTest::qWait(500);
    QVERIFY(gemini.requests(QStringLiteral("POST")).isEmpty());
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_MAIN(TestMutedMicrophone)
#include "TestMutedMicrophone.moc"
