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
    // The server ends the recording's stream while the microphone stays: the
    // same ending, and the next dictation works.
    void recordingEndsWhereTheServerEndedTheStream();
    // The user reads that the recording ended and, seconds later, taps to
    // dictate again: that tap starts, and the next one ends a dictation
    // holding just the time between them.
    void aTapLongAfterTheLossStartsTheNextDictation();

private:
    // Adds the pipe source "lossmic" as the default microphone; its module's
    // index, empty when the server refused.
    QString loadMicrophone();
    bool tapTalkKey();
    // Taps until the application's log has its started-th recording, a few
    // times at most.
    bool tapUntilStarted(const QString& data, int started);
    // Taps until the application's log says the tap ended the recording
    // that had already ended, a few times at most.
    bool tapUntilTakenAsTheEnd(const QString& data);
    // Starts the application in toggle mode on its own data folder, talking
    // to gemini, which answers "Hello before", then "Hello again"; false when
    // either did not come up.
    bool startApp(QProcess& app, const QString& data, FakeGemini& gemini);
    QJsonArray history(const QString& data) const;

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
};

QString TestMicrophoneLoss::loadMicrophone()
{
    const QString index =
        PrivateSoundServer::addPipeMicrophone(QStringLiteral("lossmic"), m_dir.filePath(QStringLiteral("lossmic.fifo")));
    if (index.isEmpty() || !PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("lossmic")}))
        return {};
    return index;
}

bool TestMicrophoneLoss::tapTalkKey()
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}) == 0;
}

bool TestMicrophoneLoss::tapUntilStarted(const QString& data, int started)
{
    auto reached = [&] { return AppLog::read(data).count(QStringLiteral("recording started")) == started; };
    for (int tap = 0; tap < 5 && !reached(); ++tap) {
        if (!tapTalkKey())
            return false;
        (void)TestTime::waitFor(reached, 3000);
    }
    return reached();
}

bool TestMicrophoneLoss::tapUntilTakenAsTheEnd(const QString& data)
{
    const QString taken = QStringLiteral("tap taken as the end of the recording that had already ended");
    auto reached = [&] { return AppLog::read(data).contains(taken); };
    for (int tap = 0; tap < 5 && !reached(); ++tap) {
        if (!tapTalkKey())
            return false;
        (void)TestTime::waitFor(reached, 3000);
    }
    return reached();
}

bool TestMicrophoneLoss::startApp(QProcess& app, const QString& data, FakeGemini& gemini)
{
    if (!gemini.listen())
        return false;
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello before")).on(QStringLiteral("POST")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello again")).on(QStringLiteral("POST")));
    QFile settings(QDir(data).filePath(QStringLiteral("config.json")));
    if (!QDir().mkpath(data) || !settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(R"({"onboardingDone": true, "apiKey": "test-key", "hotkeyMode": "toggle", "trimSilence": false})");
    settings.close();
    return AppProcess::start(app, AppProcess::environment(data, gemini.url()))
        && AppLog::waitFor(data, QStringLiteral("ready"), 20000);
}

QJsonArray TestMicrophoneLoss::history(const QString& data) const
{
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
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
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());

    const QString data = m_dir.filePath(QStringLiteral("data"));
    QProcess app;
    QVERIFY2(startApp(app, data, gemini), qPrintable(AppLog::read(data)));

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
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);
    QJsonObject entry = history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello before"));
    // What was sent ends where the microphone went (what the key's tap
    // and this test's polling add, well under a second), not seconds of the
    // tone later.
    const double duration = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(duration > 0.5 && duration < heard + 1.0,
             qPrintable(QStringLiteral("%1 s sent, %2 s heard").arg(duration).arg(heard)));
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 1);

    // A microphone again, as a headset that reconnects. The user's next tap
    // is the stop they meant: it starts nothing, and nothing is recorded
    // until they tap again.
    module = loadMicrophone();
    QVERIFY(!module.isEmpty());
    mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();
    QVERIFY2(tapUntilTakenAsTheEnd(data), qPrintable(AppLog::read(data)));
    QTest::qWait(1000);
    QCOMPARE(AppLog::read(data).count(QStringLiteral("recording started")), 1);
    QCOMPARE(history(data).size(), 1);
    // The application hears of the new source a moment after the server has
    // it; a tap before that finds no microphone and says so, and the next
    // tap tries again.
    QVERIFY2(tapUntilStarted(data, 2), qPrintable(AppLog::read(data)));
    mic->say(speech);
    QTest::qWait(1500);
    QVERIFY(tapTalkKey());
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 2, 20000);
    entry = history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello again"));
    mic.reset();

    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    speakers.kill();
    speakers.waitForFinished();
}

void TestMicrophoneLoss::recordingEndsWhereTheServerEndedTheStream()
{
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    const QByteArray speech = TestMicrophone::speech(1.5);
    QVERIFY2(!speech.isEmpty(), "espeak-ng and sox make the speech");
    const QString fifo = m_dir.filePath(QStringLiteral("endmic.fifo"));
    QVERIFY(!PrivateSoundServer::addPipeMicrophone(QStringLiteral("endmic"), fifo).isEmpty());
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("endmic")}));
    auto mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();

    FakeGemini gemini;
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    const QString data = m_dir.filePath(QStringLiteral("ended"));
    QProcess app;
    QVERIFY2(startApp(app, data, gemini), qPrintable(AppLog::read(data)));

    QVERIFY(tapTalkKey());
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("recording started"), 10000), qPrintable(AppLog::read(data)));
    mic->say(speech);
    QTest::qWait(1500);
    // The recording's stream is the only one on this server.
    QString outputs;
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &outputs));
    const QStringList streams = outputs.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(streams.size(), 1);
    QVERIFY2(m_sound.endRecordStream(streams.first().section(QLatin1Char('\t'), 0, 0)), qPrintable(outputs));

    QVERIFY2(AppLog::waitFor(data, QStringLiteral("the microphone stopped delivering during the recording"), 10000),
             qPrintable(AppLog::read(data)));
    QTRY_VERIFY_WITH_TIMEOUT(!notifications.notifications.isEmpty(), 10000);
    QCOMPARE(notifications.notifications.first().summary, QStringLiteral("The microphone was disconnected"));
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);
    QJsonObject entry = history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello before"));

    // The microphone never went: after the tap that ends what had ended,
    // the next dictation records from it. A tap right after the transcript
    // was typed may meet the paste's own keys and be no clean tap; the next
    // tap tries again.
    QVERIFY2(tapUntilTakenAsTheEnd(data), qPrintable(AppLog::read(data)));
    QCOMPARE(AppLog::read(data).count(QStringLiteral("recording started")), 1);
    QVERIFY2(tapUntilStarted(data, 2), qPrintable(AppLog::read(data)));
    mic->say(speech);
    QTest::qWait(1500);
    QVERIFY(tapTalkKey());
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 2, 20000);
    QCOMPARE(history(data).first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Hello again"));
    mic.reset();
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestMicrophoneLoss::aTapLongAfterTheLossStartsTheNextDictation()
{
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    const QByteArray speech = TestMicrophone::speech(3.0);
    QVERIFY2(!speech.isEmpty(), "espeak-ng and sox make the speech");
    const QString fifo = m_dir.filePath(QStringLiteral("latemic.fifo"));
    auto addMicrophone = [&fifo] {
        const QString index = PrivateSoundServer::addPipeMicrophone(QStringLiteral("latemic"), fifo);
        return !index.isEmpty() && PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("latemic")})
            ? index
            : QString();
    };
    const QString module = addMicrophone();
    QVERIFY(!module.isEmpty());
    auto mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();

    FakeGemini gemini;
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    const QString data = m_dir.filePath(QStringLiteral("late"));
    QProcess app;
    QVERIFY2(startApp(app, data, gemini), qPrintable(AppLog::read(data)));

    QVERIFY(tapTalkKey());
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("recording started"), 10000), qPrintable(AppLog::read(data)));
    mic->say(speech.left(16000 * 2 * 3 / 2));
    QTest::qWait(1500);
    mic.reset();
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("unload-module"), module}));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("the microphone went away during the recording"), 10000),
             qPrintable(AppLog::read(data)));
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);
    // Told, with nothing to stop, the user plugs the microphone back in and
    // waits.
    QVERIFY(!addMicrophone().isEmpty());
    mic = std::make_unique<TestMicrophone>(fifo);
    mic->start();
    QTest::qWait(6000);

    QElapsedTimer between;
    between.start();
    QVERIFY(tapTalkKey());
    QVERIFY2(TestTime::waitFor([&] { return AppLog::read(data).count(QStringLiteral("recording started")) == 2; },
                               10000),
             qPrintable(QStringLiteral("the tap seconds after the recording ended by itself started nothing:\n")
                        + AppLog::read(data)));
    mic->say(speech);
    QTest::qWait(3000);
    const double tapped = between.elapsed() / 1000.0;
    QVERIFY(tapTalkKey());
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 2, 20000);
    const QJsonObject entry = history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello again"));
    const double duration = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(std::abs(duration - tapped) < 0.3,
             qPrintable(QStringLiteral("%1 s recorded between taps %2 s apart").arg(duration).arg(tapped)));
    mic.reset();
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_GUILESS_MAIN(TestMicrophoneLoss)
#include "TestMicrophoneLoss.moc"

