// The whole application in toggle mode, its last text still being typed
// into a real window when the next recording starts: Escape, the pill's
// Stop and its × act on that recording and never cut the text. With no
// notification service on the bus, a text stopped during the next
// dictation is told on the pill once that dictation has shown its own end.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "TestMicrophone.h"
#include "TextDifference.h"
#include "TextTarget.h"
#include "TypingSample.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "platform/Clock.h"
#include "shell/HUDView.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs xdotool to completion and reports success only when it exits with status 0, so a failed
// command and a missing xdotool both give false.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The pill's window (the one 52 high of the application's), or an empty rect.
QRect pill()
{
    // Asks xdotool for the geometry of every visible window of the application's class; the
    // pattern below keeps the first window whose height is 52.
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--classname"), QStringLiteral("kesto-viruz"),
                                             QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    // Blocks until xdotool ends, for at most the default 30 seconds.
    search.waitForFinished();
    // For output such as "Position: 100,20 (screen: 0)" followed by "Geometry: 320x52", this
    // yields x 100, y 20 and width 320; the height comes from HUDView::height.
    static const QRegularExpression window(QStringLiteral(R"(Position: (\d+),(\d+) \(screen: \d+\)\s+Geometry: (\d+)x52\b)"));
    const QRegularExpressionMatch match = window.match(QString::fromUtf8(search.readAllStandardOutput()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), HUDView::height};
}

// The pill's width for a state, laid out here as the application lays it
// out (centred on a whole pixel: an odd pill is one pixel wider on screen).
int pillWidthFor(HUDView::Kind kind, const QString& message)
{
    // A detached state holding the same message and phase, so the twin view measures with the same
    // fonts and language as the application: the failed phase for a failed row, recording for any
    // other kind.
    AppState state;
    state.setMessage(message);
    state.setPhase(kind == HUDView::Kind::failed ? AppState::Phase::failed : AppState::Phase::recording);
    HUDView twin(state, HUDView::Layer::Content, Clock::system());
    return twin.rowWidth(kind);
}

} // namespace

// The test drives the application from outside, with xdotool keys and clicks, the test microphone
// and FakeGemini's replies, and reads back its log and history. One application, microphone and
// server serve every test function and data row, so each check counts log lines and history
// entries against a value taken before it acts.
class TestPillControlsEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void controlOfTheNextRecordingLeavesTheLastText_data();
    void controlOfTheNextRecordingLeavesTheLastText();
    void textStoppedDuringTheNextIsToldOnThePill();

private:
    // A tap of Ctrl+Super. In toggle mode each tap starts or stops a recording.
    void tapTalkKey();
    // Dictation 1 recorded and stopped by two taps; back once its text
    // begins to arrive in client.
    void firstDictationArrives(TextTarget& client);
    // The next recording started by a tap; back once the pill listens.
    void nextRecordingListens();
    // The history file in the data directory, or an empty array when it cannot be read.
    QJsonArray history() const;
    QString log() const { return AppLog::read(m_data.path()); }
    // Counts over the whole log, so it only means something compared with an earlier count.
    qsizetype count(const QString& line) const { return log().count(line); }

    // The application's data directory, holding config.json, its log and history.json; it lives as
    // long as the test case.
    QTemporaryDir m_data;
    FakeGemini m_gemini;
    QProcess m_app;
    // Spoken audio made once in initTestCase and fed into the microphone for each dictation.
    QByteArray m_speech;
    std::unique_ptr<TestMicrophone> m_mic;
};

void TestPillControlsEndToEnd::initTestCase()
{
    // The environment set up by scripts/test-env: a display, a session bus, an audio server and
    // the microphone's FIFO.
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO"})
        QVERIFY2(qEnvironmentVariableIsSet(name),
                 qPrintable(QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name))));
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    m_speech = TestMicrophone::speech();
    // The speech is required to exceed 16000 bytes before any dictation uses it.
    QVERIFY2(m_speech.size() > 16000, "espeak-ng and sox make the speech");
    m_mic = std::make_unique<TestMicrophone>();
    m_mic->start();
    QVERIFY(m_gemini.listen());
    // Any GET is answered with a model list, so the application's model query needs no queued
    // reply; each POST takes the next queued transcription.
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));

    // Typed insertion makes text arrive gradually in the window, toggle mode makes a tap start or
    // stop, and a visible HUD gives the pill the test clicks on.
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("insertMethod"), QStringLiteral("type")},
                             {QStringLiteral("hotkeyMode"), QStringLiteral("toggle")},
                             {QStringLiteral("hudVisible"), true},
                             {QStringLiteral("keepAudio"), false}};
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();
    // Startup counts as done only once the log says "ready"; on failure the log is shown.
    QVERIFY(AppProcess::start(m_app, AppProcess::environment(m_data.path(), m_gemini.url())));
    QVERIFY2(AppLog::waitFor(m_data.path(), QStringLiteral("ready"), 20000), qPrintable(log()));
}

void TestPillControlsEndToEnd::cleanupTestCase()
{
    // Releases the talk keys in case a tap was cut short between its keydown and keyup.
    xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")});
    // The application is stopped before the microphone, and only checked afterwards, so the
    // microphone stops even when the application did not end cleanly.
    const bool clean = AppProcess::stop(m_app);
    if (m_mic)
        m_mic->stop();
    QVERIFY2(clean, qPrintable(AppProcess::ending(m_app)));
}

void TestPillControlsEndToEnd::controlOfTheNextRecordingLeavesTheLastText_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("the pill's Stop") << "Stop";
    QTest::newRow("the pill's ×") << "Cancel";
}

void TestPillControlsEndToEnd::controlOfTheNextRecordingLeavesTheLastText()
{
    QFETCH(QString, control);
    TextTarget client;
    QVERIFY2(client.start(QStringLiteral("GTK text view")), "the GTK text view did not start");
    KESTO_WAIT_FOR(AppProcess::pillIdle(), 15000, QStringLiteral("the idle pill"));
    // The POST count checked after the Stop click starts from zero in each row.
    m_gemini.clearRequests();
    // Long enough to be still typing when the next recording is under way.
    const QString first = TypingSample::plain(12000);
    const QString second = QStringLiteral("And the second thought.");
    // Only Stop ends the recording with audio to transcribe, so only it needs a second reply;
    // Escape and × cancel with no request.
    const bool stops = control == QLatin1String("Stop");
    m_gemini.enqueue(FakeGemini::Reply::text(first).on(QStringLiteral("POST")));
    if (stops)
        m_gemini.enqueue(FakeGemini::Reply::text(second).on(QStringLiteral("POST")));
    const int before = int(history().size());
    const qsizetype cancelledBefore = count(QStringLiteral("recording cancelled"));
    firstDictationArrives(client);
    if (QTest::currentTestFailed())
        return;
    nextRecordingListens();
    if (QTest::currentTestFailed())
        return;

    // Stop needs something recorded: speech goes in and has a second to be heard.
    if (stops) {
        m_mic->say(m_speech);
        QTest::qWait(1000);
    }
    const QRect frame = pill();
    QVERIFY(!frame.isEmpty());
    // The buttons sit at the listening row's right end: Stop last, × before it.
    const int stopX = frame.right() - 9 - 18;
    const int cancelX = stopX - 18 - 12 - 17;
    // The text typed so far; the check below needs it short of the whole first text, proving
    // typing was still going on when the control was used.
    const qsizetype whenPressed = client.text().size();
    if (control == QLatin1String("Escape")) {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    } else {
        const int x = stops ? stopX : cancelX;
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(frame.center().y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    }
    // Stop's end is the second transcription request; a cancel's end is a new "recording
    // cancelled" line.
    if (stops)
        KESTO_WAIT_FOR(m_gemini.requests(QStringLiteral("POST")).size() == 2, 30000, QStringLiteral("the second request"));
    else
        KESTO_WAIT_FOR(count(QStringLiteral("recording cancelled")) > cancelledBefore, 10000,
                       QStringLiteral("the recording cancelled"));

    // After Stop, the second text follows the first in the same window; a cancel leaves just the
    // first.
    const QString expected = stops ? first + second : first;
    QString received;
    // Retried for up to a minute; a failure shows how the texts differ and the log's last 3000
    // characters.
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == expected,
                              qPrintable(TextDifference::describe(received, expected) + log().right(3000)), 60000);
    QVERIFY2(whenPressed < first.size(), "the first text was in before the control was used: the case shows nothing");
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), before + (stops ? 2 : 1), 30000);
    // Entries are read newest first: with two added, the first dictation's is at index 1.
    const QJsonObject entry = history().at(stops ? 1 : 0).toObject();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), first);
    QVERIFY2(!entry.contains(QStringLiteral("error")), qPrintable(entry.value(QStringLiteral("error")).toString()));
    // Nothing about the first text being stopped may appear anywhere in the log.
    QVERIFY2(!log().contains(QStringLiteral("typing stopped")), qPrintable(log()));
    // Moves the pointer off the pill so it does not rest over the pill in later tests.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
}

void TestPillControlsEndToEnd::textStoppedDuringTheNextIsToldOnThePill()
{
    TextTarget client;
    QVERIFY2(client.start(QStringLiteral("GTK text view")), "the GTK text view did not start");
    KESTO_WAIT_FOR(AppProcess::pillIdle(), 15000, QStringLiteral("the idle pill"));
    m_gemini.clearRequests();
    const QString first = TypingSample::plain(12000);
    const QString second = QStringLiteral("And the second thought.");
    m_gemini.enqueue(FakeGemini::Reply::text(first).on(QStringLiteral("POST")));
    // Still being transcribed when the first text stops.
    m_gemini.enqueue(FakeGemini::Reply::text(second).delayed(3000).on(QStringLiteral("POST")));
    const int before = int(history().size());
    const qsizetype droppedBefore = count(QStringLiteral("notification dropped"));
    firstDictationArrives(client);
    if (QTest::currentTestFailed())
        return;
    nextRecordingListens();
    if (QTest::currentTestFailed())
        return;
    // Another window comes to the front while the next one records.
    TextTarget other;
    // A second window takes the focus while the first text is still typing into client, which
    // stops that typing.
    QVERIFY2(other.start(QStringLiteral("Qt text field")), "the other window did not start");
    m_mic->say(m_speech);
    QTest::qWait(1500);
    // Stops the next recording, whose transcription then waits on the delayed reply.
    tapTalkKey();

    // No notification service: the log says it was dropped.
    KESTO_WAIT_FOR(count(QStringLiteral("notification dropped")) > droppedBefore, 30000,
                   QStringLiteral("the notification dropped"));
    // Only the first dictation's entry is expected yet, since the second is still being
    // transcribed.
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), before + 1, 10000);
    QString stopped;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(stopped = history().at(0).toObject().value(QStringLiteral("error")).toString()).isEmpty(), 5000);
    QVERIFY2(stopped.endsWith(QLatin1String("another window came to the front. The rest is on the clipboard.")),
             qPrintable(stopped));

    // The second dictation ends as it should, into the window in front.
    QTRY_COMPARE_WITH_TIMEOUT(other.text(), second, 30000);
    // Then the pill tells what became of the first text.
    const int failedWidth = pillWidthFor(HUDView::Kind::failed, stopped);
    KESTO_WAIT_FOR(pill().width() == failedWidth, 15000,
                   QStringLiteral("the pill telling the first text stopped (%1 wide, %2 now)")
                       .arg(failedWidth)
                       .arg(pill().width()));
    // After telling the message, the pill returns to idle.
    KESTO_WAIT_FOR(AppProcess::pillIdle(), 15000, QStringLiteral("the idle pill"));
}

void TestPillControlsEndToEnd::tapTalkKey()
{
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));
}

void TestPillControlsEndToEnd::firstDictationArrives(TextTarget& client)
{
    // Recordings are counted by the log lines they leave, compared with the count before the tap.
    const auto started = [this] { return count(QStringLiteral("recording started")); };
    const qsizetype startedBefore = started();
    tapTalkKey();
    KESTO_WAIT_FOR(started() > startedBefore, 5000, QStringLiteral("the first recording"));
    m_mic->say(m_speech);
    QTest::qWait(1500);
    tapTalkKey();
    // Twenty characters in the window show that the typing has begun, not that it is done.
    KESTO_WAIT_FOR(client.text().size() >= 20, 20000, QStringLiteral("the first text arriving"));
}

void TestPillControlsEndToEnd::nextRecordingListens()
{
    const auto started = [this] { return count(QStringLiteral("recording started")); };
    const qsizetype startedBefore = started();
    tapTalkKey();
    KESTO_WAIT_FOR(started() > startedBefore, 5000, QStringLiteral("the next recording"));
    // The pill has grown to the listening row, its buttons in place.
    KESTO_WAIT_FOR(pill().width() >= pillWidthFor(HUDView::Kind::listening, {}) - 8, 5000,
                   QStringLiteral("the listening pill"));
    // One transition plus 100 ms more, so the buttons are in place before they are clicked.
    QTest::qWait(HUDView::transitionMs + 100);
}

QJsonArray TestPillControlsEndToEnd::history() const
{
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Takes either a bare array or an object with an "entries" array; anything else gives an empty
    // array.
    return document.isArray() ? document.array() : document.object().value(QStringLiteral("entries")).toArray();
}

QTEST_MAIN(TestPillControlsEndToEnd)
#include "TestPillControlsEndToEnd.moc"
