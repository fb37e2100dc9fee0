// The microphone taken away from the running application mid-recording (a
// headset unplugged; here its source unloaded from the sound server, which
// then carries the stream on from the speakers' monitor, where a tone plays):
// the recording ends there with a notice, only what was said before is sent,
// and once a microphone is back the next dictation works.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "TestMicrophone.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestMicrophoneLoss final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingEndsWhereTheMicrophoneWent();

private:
    // Adds the pipe source "lossmic" as the default microphone; its module's
    // index, empty when the server refused.
    QString loadMicrophone();
    bool tapTalkKey();
    QJsonArray history() const;

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
};

QString TestMicrophoneLoss::loadMicrophone()
{
    QString index;
    const QString fifo = m_dir.filePath(QStringLiteral("lossmic.fifo"));
    if (!PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                QStringLiteral("source_name=lossmic"), QStringLiteral("file=") + fifo, QStringLiteral("format=s16le"),
                QStringLiteral("rate=16000"), QStringLiteral("channels=1")},
               &index)
        || !PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("lossmic")}))
        return {};
    return index;
}

bool TestMicrophoneLoss::tapTalkKey()
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}) == 0;
}

QJsonArray TestMicrophoneLoss::history() const
{
    QFile file(m_dir.filePath(QStringLiteral("data/history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

void TestMicrophoneLoss::recordingEndsWhereTheMicrophoneWent()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    const QByteArray speech = TestMicrophone::speech(1.5);
    QVERIFY2(!speech.isEmpty(), "espeak-ng and sox make the speech");
    const QString fifo = m_dir.filePath(QStringLiteral("lossmic.fifo"));
    QString module = loadMicrophone();
    QVERIFY(!module.isEmpty());

    // The speakers play a tone all along: what their monitor carries must
    // never reach the recording.
    const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QCOMPARE(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                                                       QStringLiteral("-c"), QStringLiteral("1"), tone,
                                                       QStringLiteral("synth"), QStringLiteral("120"),
                                                       QStringLiteral("sine"), QStringLiteral("880"),
                                                       QStringLiteral("vol"), QStringLiteral("0.8")}),
             0);
    QProcess speakers;
    speakers.start(QStringLiteral("paplay"), {QStringLiteral("--device=testspeaker"), tone});
    QVERIFY(speakers.waitForStarted());

    FakeGemini gemini;
    QVERIFY(gemini.listen());
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello before")).on(QStringLiteral("POST")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello again")).on(QStringLiteral("POST")));
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());

    const QString data = m_dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    QFile settings(QDir(data).filePath(QStringLiteral("config.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"onboardingDone": true, "apiKey": "test-key", "hotkeyMode": "toggle", "trimSilence": false})");
    settings.close();
    QProcess app;
    QVERIFY(AppProcess::start(app, AppProcess::environment(data, gemini.url())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));

    auto mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();
    QVERIFY(tapTalkKey());
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("recording started"), 10000), qPrintable(AppLog::read(data)));
    QElapsedTimer recording;
    recording.start();
    mic->say(speech);
    QTest::qWait(1500);
    mic.reset(); // nothing writes into the pipe once its reader is gone
    const double heard = recording.elapsed() / 1000.0;
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("unload-module"), module}));

    QVERIFY2(AppLog::waitFor(data, QStringLiteral("the microphone went away during the recording"), 10000),
             qPrintable(AppLog::read(data)));
    QTRY_VERIFY_WITH_TIMEOUT(!notifications.notifications.isEmpty(), 10000);
    QCOMPARE(notifications.notifications.first().summary, QStringLiteral("The microphone was disconnected"));
    QCOMPARE(notifications.notifications.first().body,
             QStringLiteral("The recording ended there."));
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 1, 20000);
    QJsonObject entry = history().first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello before"));
    // What was sent ends where the microphone went (what the key's tap
    // and this test's polling add, well under a second), not seconds of the
    // tone later.
    const double duration = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(duration > 0.5 && duration < heard + 1.0,
             qPrintable(QStringLiteral("%1 s sent, %2 s heard").arg(duration).arg(heard)));
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 1);

    // A microphone again: the next dictation records from it.
    module = loadMicrophone();
    QVERIFY(!module.isEmpty());
    mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();
    // The application hears of the new source a moment after the server has
    // it; a tap before that finds no microphone and says so, and the next
    // tap tries again.
    auto started = [&data] { return AppLog::read(data).count(QStringLiteral("recording started")) == 2; };
    for (int tap = 0; tap < 5; ++tap) {
        QVERIFY(tapTalkKey());
        if (QTest::qWaitFor(started, 3000))
            break;
    }
    QVERIFY2(started(), qPrintable(AppLog::read(data)));
    mic->say(speech);
    QTest::qWait(1500);
    QVERIFY(tapTalkKey());
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 2, 20000);
    entry = history().first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello again"));
    mic.reset();

    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    speakers.kill();
    speakers.waitForFinished();
}

QTEST_GUILESS_MAIN(TestMicrophoneLoss)
#include "TestMicrophoneLoss.moc"
