// The whole application, one dictation after another: the user holds the
// talk key for the next dictation while the last one's text is still typed
// into a real window. Both texts arrive exact, no key of the text goes out
// with the user's Ctrl and Super (no control byte in a terminal), and the
// second dictation is recorded and transcribed as at rest. A text stopped
// by another window coming to the front while the next dictation is under
// way is told in a notification and History says so.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "TestMicrophone.h"
#include "TextDifference.h"
#include "TextTarget.h"
#include "TypingSample.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs xdotool to completion and reports success only on exit code 0, so a crash or a missing
// xdotool also reads as failure.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

// One test object holds the running application, the fake service, the data folder and the
// microphone for every test function, so each test starts from whatever state the one before it
// left and first waits for the pill to be idle.
class TestDeliveryEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nextDictationHeldWhileTheLastIsTyped_data();
    void nextDictationHeldWhileTheLastIsTyped();
    void textStoppedWhileTheNextRecordsIsTold();

private:
    // Dictation 1: the talk key held while the microphone speaks, then let
    // go; back once its text begins to arrive in client.
    void firstDictationArrives(TextTarget& client);
    QJsonArray history() const;
    QString log() const { return AppLog::read(m_data.path()); }

    QTemporaryDir m_data;
    FakeGemini m_gemini;
    QProcess m_app;
    QByteArray m_speech;
    std::unique_ptr<TestMicrophone> m_mic;
};

// Runs once: checks the environment, makes the speech, starts the microphone and the fake service,
// and writes config.json before the application starts, then waits for its "ready" log line.
void TestDeliveryEndToEnd::initTestCase()
{
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO"})
        QVERIFY2(qEnvironmentVariableIsSet(name),
                 qPrintable(QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name))));
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    m_speech = TestMicrophone::speech();
    QVERIFY2(m_speech.size() > 16000, "espeak-ng and sox make the speech");
    m_mic = std::make_unique<TestMicrophone>();
    m_mic->start();
    QVERIFY(m_gemini.listen());
    // GET requests always get the model list; each test queues its own POST answers, which are
    // used in order.
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));

    // insertMethod is "type": the tests below read the window's text while it is still growing,
    // which needs text that arrives over time.
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("insertMethod"), QStringLiteral("type")},
                             {QStringLiteral("keepAudio"), false}};
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();
    QVERIFY(AppProcess::start(m_app, AppProcess::environment(m_data.path(), m_gemini.url())));
    QVERIFY2(AppLog::waitFor(m_data.path(), QStringLiteral("ready"), 20000), qPrintable(log()));
}

void TestDeliveryEndToEnd::cleanupTestCase()
{
    // Lets go of Ctrl and Super first, so a test that failed in the middle of a hold leaves no key
    // down on the display.
    xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")});
    // The result is kept until the microphone has stopped, so the microphone is stopped even when
    // the application does not end cleanly.
    const bool clean = AppProcess::stop(m_app);
    if (m_mic)
        m_mic->stop();
    QVERIFY2(clean, qPrintable(AppProcess::ending(m_app)));
}

void TestDeliveryEndToEnd::nextDictationHeldWhileTheLastIsTyped_data()
{
    // Two targets: a GTK text view, and xterm, where a key sent with Ctrl held would show up as a
    // control byte.
    QTest::addColumn<QString>("target");
    QTest::newRow("GTK text view") << "GTK text view";
    QTest::newRow("xterm") << "xterm";
}

void TestDeliveryEndToEnd::nextDictationHeldWhileTheLastIsTyped()
{
    QFETCH(QString, target);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    // The previous test's dictation must have fully ended, or its state would mix with this one.
    QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 15000);
    m_gemini.clearRequests();
    // A 2000-character first text takes long enough to type that dictation 2 can be held while it
    // is still arriving.
    const QString first = TypingSample::plain(2000);
    const QString second = QStringLiteral("And the second thought.");
    m_gemini.enqueue(FakeGemini::Reply::text(first).on(QStringLiteral("POST")));
    m_gemini.enqueue(FakeGemini::Reply::text(second).on(QStringLiteral("POST")));
    const int before = int(history().size());
    // Counts the "recording started" lines so far. The count is taken before dictation 1, which
    // adds one line, so dictation 2's start shows as more than startedBefore + 1.
    const auto started = [this] { return log().count(QStringLiteral("recording started")); };
    const qsizetype startedBefore = started();
    firstDictationArrives(client);
    // A failed QVERIFY in the helper only returns from the helper, so the test stops here.
    if (QTest::currentTestFailed())
        return;

    // Dictation 2, held as soon as dictation 1's text begins to arrive.
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    // Taken right after the key goes down; it is checked further on to be shorter than the first
    // text, which shows the overlap really happened.
    const qsizetype whenHeld = client.text().size();
    QTRY_VERIFY_WITH_TIMEOUT(started() > startedBefore + 1, 5000);
    m_mic->say(m_speech);
    QTest::qWait(1500);
    const qsizetype whileHeld = client.text().size();
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));

    // Both transcribed, both in, each once and in order.
    QTRY_COMPARE_WITH_TIMEOUT(m_gemini.requests(QStringLiteral("POST")).size(), 2, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), before + 2, 30000);
    const QString expected = first + second;
    QString received;
    // received is assigned inside the wait, so on timeout the failure message describes the last
    // text read and not an empty string.
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == expected,
                              qPrintable(TextDifference::describe(received, expected)), 30000);
    QVERIFY2(TypingSample::controlBytes(received).isEmpty(), qPrintable(TypingSample::controlBytes(received)));
    // Without these two checks the test would also pass if dictation 1 had been fully typed before
    // the key was held, or if typing had paused for the whole hold.
    QVERIFY2(whenHeld < first.size(), "dictation 1 was in before the key was held: the case shows nothing");
    QVERIFY2(whileHeld < first.size(), "nothing waited for the key-up");
    // The two entries at the front of History, the two new ones, must both be done.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(history().at(i).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    // Holding the talk key during typing must not cancel the typing in progress.
    QVERIFY2(!log().contains(QStringLiteral("cancelling")), qPrintable(log()));
}

void TestDeliveryEndToEnd::textStoppedWhileTheNextRecordsIsTold()
{
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    TextTarget client;
    QVERIFY2(client.start(QStringLiteral("GTK text view")), "the GTK text view did not start");
    QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 15000);
    m_gemini.clearRequests();
    const QString first = TypingSample::plain(2000);
    const QString second = QStringLiteral("And the second thought.");
    // The first answer comes at once, so its typing is under way when dictation 2 starts.
    m_gemini.enqueue(FakeGemini::Reply::text(first).on(QStringLiteral("POST")));
    // The second dictation is still being transcribed when the first stops.
    m_gemini.enqueue(FakeGemini::Reply::text(second).delayed(8000).on(QStringLiteral("POST")));
    const int before = int(history().size());
    const auto started = [this] { return log().count(QStringLiteral("recording started")); };
    const qsizetype startedBefore = started();
    firstDictationArrives(client);
    if (QTest::currentTestFailed())
        return;

    // Dictation 2 while the first is typed; meanwhile another window comes
    // to the front.
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QTRY_VERIFY_WITH_TIMEOUT(started() > startedBefore + 1, 5000);
    TextTarget other;
    // Started while the key is held, so it comes to the front in the middle of dictation 1's
    // typing.
    QVERIFY2(other.start(QStringLiteral("Qt text field")), "the other window did not start");
    m_mic->say(m_speech);
    QTest::qWait(1500);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));

    // Returns the body of the first notification that starts with "Typing stopped after", or an
    // empty string while there is none.
    const auto stopped = [&] {
        for (const FakeNotificationServer::Notification& n : notifications.notifications) {
            if (n.body.startsWith(QLatin1String("Typing stopped after")))
                return n.body;
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!stopped().isEmpty(), 30000);
    QVERIFY2(stopped().endsWith(QLatin1String("another window came to the front. The rest is on the clipboard.")),
             qPrintable(stopped()));
    // Only one new entry at first: the second answer is held back for 8 s, so only the stopped
    // first dictation is in History.
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), before + 1, 10000);
    const QJsonObject entry = history().at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), first);
    // Waited for, since the entry's error may be written after the entry itself; it must equal the
    // notification's text.
    QTRY_COMPARE_WITH_TIMEOUT(history().at(0).toObject().value(QStringLiteral("error")).toString(), stopped(), 5000);
    const QString typed = client.text();
    // The text typed must be a proper prefix of the first text: stopped part way, with no stray
    // characters.
    QVERIFY2(typed.size() < first.size() && first.startsWith(typed), "the first text was not stopped clean");

    // The second dictation goes where the focus is now.
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), before + 2, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(other.text(), second, 30000);
    // The first window gets nothing more after the stop.
    QCOMPARE(client.text(), typed);
}

// Records the talk-key hold after the start is seen in the log, so all 1.5 s of speech falls
// inside the recording. It returns as soon as 20 characters have arrived, leaving most of the text
// still to be typed.
void TestDeliveryEndToEnd::firstDictationArrives(TextTarget& client)
{
    const auto started = [this] { return log().count(QStringLiteral("recording started")); };
    const qsizetype startedBefore = started();
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QTRY_VERIFY_WITH_TIMEOUT(started() > startedBefore, 5000);
    m_mic->say(m_speech);
    QTest::qWait(1500);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));
    QDeadlineTimer arriving(TestTime::ms(20000));
    // Polls every 5 ms, so the caller goes on right after the first 20 characters are seen.
    while (client.text().size() < 20 && !arriving.hasExpired())
        QTest::qWait(5);
    QVERIFY2(client.text().size() >= 20, "dictation 1's text did not begin to arrive");
}

// Accepts history.json either as a bare array or as an object with "entries"; it is empty while
// the file is missing or cannot be opened.
QJsonArray TestDeliveryEndToEnd::history() const
{
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? document.array() : document.object().value(QStringLiteral("entries")).toArray();
}

QTEST_MAIN(TestDeliveryEndToEnd)
#include "TestDeliveryEndToEnd.moc"
