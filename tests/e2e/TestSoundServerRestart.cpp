// The sound server killed under the running application mid-recording (a
// crash, or a desktop restarting PulseAudio or PipeWire): the recording ends
// there as if the microphone were unplugged, what was said before is sent,
// the user is told; once the server is back the next dictation works, and a
// microphone unplugged after the restart still ends a recording. In toggle
// mode the tap after a recording that ended on its own is the stop the user
// meant, whether the microphone is back or not.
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

#include <memory>

class TestSoundServerRestart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictationOutlivesTheSoundServer_data();
    void dictationOutlivesTheSoundServer();

private:
    // Adds the pipe source "restartmic" as the default microphone; its
    // module's index, empty when the server refused.
    QString loadMicrophone();
    // Taps the talk key once the pill is idle and waits for the n-th
    // recording to start.
    bool startRecording(int n);
    // Taps the talk key at once, while the user is still told the recording
    // ended, and waits for the n-th tap taken as the end of that recording.
    bool endEndedRecording(int n);
    // Says speech for 1.5 s and returns how long the recording ran by then.
    double speak(TestMicrophone& mic, const QElapsedTimer& recording);
    QJsonArray history() const;
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    // What a failure message has room for: the log's last lines.
    QString logEnd() const { return AppLog::read(data()).right(900); }
    QString fifo() const { return m_dir.filePath(QStringLiteral("restartmic.fifo")); }

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    QByteArray m_speech;
};

namespace {

bool tapTalkKey()
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}) == 0;
}

} // namespace

QString TestSoundServerRestart::loadMicrophone()
{
    const QString index = PrivateSoundServer::addPipeMicrophone(QStringLiteral("restartmic"), fifo());
    if (index.isEmpty() || !PrivateSoundServer::pactl({QStringLiteral("set-default-source"), QStringLiteral("restartmic")}))
        return {};
    return index;
}

bool TestSoundServerRestart::startRecording(int n)
{
    // The last dictation over, its result shown and gone.
    if (!tapTalkKey())
        return false;
    return TestTime::waitFor([this, n] { return AppLog::read(data()).count(QStringLiteral("recording started")) == n; },
                           10000);
}

bool TestSoundServerRestart::endEndedRecording(int n)
{
    if (!tapTalkKey())
        return false;
    return TestTime::waitFor(
        [this, n] {
            return AppLog::read(data()).count(QStringLiteral("tap taken as the end of the recording that had already ended"))
                == n;
        },
        10000);
}

double TestSoundServerRestart::speak(TestMicrophone& mic, const QElapsedTimer& recording)
{
    mic.say(m_speech);
    QTest::qWait(1500);
    return recording.elapsed() / 1000.0;
}

QJsonArray TestSoundServerRestart::history() const
{
    QFile file(QDir(data()).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

void TestSoundServerRestart::dictationOutlivesTheSoundServer_data()
{
    QTest::addColumn<bool>("noiseReduction");
    QTest::newRow("plain") << false;
    QTest::newRow("noise reduction") << true;
}

void TestSoundServerRestart::dictationOutlivesTheSoundServer()
{
    QFETCH(bool, noiseReduction);
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    m_speech = TestMicrophone::speech(1.5);
    QVERIFY2(!m_speech.isEmpty(), "espeak-ng and sox make the speech");
    QString module = loadMicrophone();
    QVERIFY(!module.isEmpty());

    FakeGemini gemini;
    QVERIFY(gemini.listen());
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    for (const char* text : {"Hello before", "Hello again", "Hello unplugged"})
        gemini.enqueue(FakeGemini::Reply::text(QString::fromLatin1(text)).on(QStringLiteral("POST")));
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());

    QVERIFY(QDir(data()).removeRecursively() && QDir().mkpath(data()));
    QFile settings(QDir(data()).filePath(QStringLiteral("config.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                                             {QStringLiteral("hotkeyMode"), QStringLiteral("toggle")},
                                             {QStringLiteral("trimSilence"), false},
                                             {QStringLiteral("noiseReduction"), noiseReduction}})
                       .toJson());
    settings.close();
    QProcess app;
    QVERIFY(AppProcess::start(app, AppProcess::environment(data(), gemini.url())));
    QVERIFY2(AppLog::waitFor(data(), QStringLiteral("ready"), 20000), qPrintable(logEnd()));
    const QString wentAway = QStringLiteral("the microphone went away during the recording");

    // The server dies 1.5 s into a dictation.
    auto mic = std::make_unique<TestMicrophone>(fifo());
    mic->start();
    QVERIFY2(startRecording(1), qPrintable(logEnd()));
    if (noiseReduction)
        QVERIFY2(AppLog::read(data()).contains(QStringLiteral("recording with noise reduction")), qPrintable(logEnd()));
    QElapsedTimer recording;
    recording.start();
    double heard = speak(*mic, recording);
    mic.reset(); // nothing writes into the pipe once its reader is gone
    QVERIFY(m_sound.kill());

    QVERIFY2(AppLog::waitFor(data(), wentAway, 10000), qPrintable(logEnd()));
    QTRY_VERIFY_WITH_TIMEOUT(!notifications.notifications.isEmpty(), 10000);
    QCOMPARE(notifications.notifications.first().summary, QStringLiteral("The microphone was disconnected"));
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 1, 20000);
    QJsonObject entry = history().first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello before"));
    double duration = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(duration > 0.5 && duration < heard + 1.0,
             qPrintable(QStringLiteral("%1 s sent, %2 s heard").arg(duration).arg(heard)));

    // The user's tap right after being told is the stop they meant and
    // starts nothing.
    QVERIFY2(endEndedRecording(1), qPrintable(logEnd()));
    QTest::qWait(1000);
    QCOMPARE(AppLog::read(data()).count(QStringLiteral("recording started")), 1);

    // The server back, with its microphone: the next tap records again.
    QVERIFY(m_sound.restart());
    module = loadMicrophone();
    QVERIFY(!module.isEmpty());
    mic = std::make_unique<TestMicrophone>(fifo());
    mic->start();
    QVERIFY2(startRecording(2), qPrintable(logEnd()));
    speak(*mic, recording);
    QVERIFY(tapTalkKey());
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 2, 20000);
    entry = history().first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello again"));

    // After the restart the microphone unplugged mid-recording is still
    // heard of: the recording ends there, not at the next tap.
    QVERIFY2(startRecording(3), qPrintable(logEnd()));
    recording.restart();
    heard = speak(*mic, recording);
    mic.reset();
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("unload-module"), module}));
    QTRY_VERIFY2_WITH_TIMEOUT(AppLog::read(data()).count(wentAway) == 2, qPrintable(logEnd()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 3, 20000);
    entry = history().first().toObject();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Hello unplugged"));
    duration = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(duration > 0.5 && duration < heard + 1.0,
             qPrintable(QStringLiteral("%1 s sent, %2 s heard").arg(duration).arg(heard)));
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 3);

    // The microphone left unplugged: a tap right after is still the stop the
    // user meant, not a start that finds no microphone; the one after is a
    // start.
    const QString noMicrophone = QStringLiteral("recording did not start: No microphone found");
    QVERIFY2(endEndedRecording(2), qPrintable(logEnd()));
    QTest::qWait(1000);
    QVERIFY2(!AppLog::read(data()).contains(noMicrophone), qPrintable(logEnd()));
    QVERIFY(TestTime::waitFor(AppProcess::pillIdle, 10000) && tapTalkKey());
    QVERIFY2(AppLog::waitFor(data(), noMicrophone, 10000), qPrintable(logEnd()));
    QCOMPARE(AppLog::read(data()).count(QStringLiteral("recording started")), 3);

    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_GUILESS_MAIN(TestSoundServerRestart)
#include "TestSoundServerRestart.moc"
