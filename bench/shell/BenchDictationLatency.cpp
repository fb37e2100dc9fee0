// What the user waits for around a dictation, on the user's own path: the
// built application recording the test environment's PulseAudio microphone,
// the talk key pressed and released through XTest, a fake service on
// loopback and a focused text window. For 10 s and 60 s dictations, the
// medians from the release to the whole request having arrived, and from the
// service's reply (its last byte handed over) to the text in the window.
// KESTO_BENCH_PATH_DELAY_MS puts a delay on the path (a relay in front of the
// service holding each request back that long), to show that the figure sees
// it.
#include "BenchReport.h"
#include "FakeGemini.h"
#include "TestMicrophone.h"
#include "TextWindowClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString transcript = QStringLiteral("Hello from the test microphone");
// The longest a start may take before the benchmark gives up on it: far
// beyond any start, so that a slow one (a desktop portal slow to answer)
// delays the figures without losing them. The wait ends as soon as the
// application says it is ready, or ends.
constexpr int startLimitMs = 180000;

// The fake service (and the relay in front of it, when there is a delay) on
// a thread of its own, so that the bench's waiting never delays them; when
// each request has arrived and each reply has gone is taken there.
struct Service
{
    QThread thread;
    QObject* context = new QObject;
    FakeGemini* gemini = nullptr;
    QTcpServer* relay = nullptr;
    QElapsedTimer clock;
    std::atomic<qint64> lastRequestNs = 0;
    std::atomic<qint64> lastReplyNs = 0;
    std::atomic<int> requests = 0;
    std::atomic<int> replies = 0;
    QString url; // where the application sends its requests

    explicit Service(int delayMs)
    {
        clock.start();
        context->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(context, [this, delayMs] { make(delayMs); }, Qt::BlockingQueuedConnection);
    }

    void make(int delayMs)
    {
        gemini = new FakeGemini;
        gemini->listen();
        gemini->setFallback(FakeGemini::Reply::text(transcript));
        QObject::connect(gemini, &FakeGemini::requestReceived, gemini, [this](int index) {
            const FakeGemini::Request request = gemini->requests().at(index);
            if (request.method == "POST") {
                lastRequestNs = clock.nsecsElapsed();
                ++requests;
            }
        }, Qt::DirectConnection);
        QObject::connect(gemini, &FakeGemini::replied, gemini, [this](int index) {
            if (gemini->requests().at(index).method == "POST") {
                lastReplyNs = clock.nsecsElapsed();
                ++replies;
            }
        }, Qt::DirectConnection);
        url = gemini->url();
        if (delayMs <= 0)
            return;
        relay = new QTcpServer;
        relay->listen(QHostAddress::LocalHost);
        const quint16 port = QUrl(url).port();
        QObject::connect(relay, &QTcpServer::newConnection, relay, [this, port, delayMs] {
            while (QTcpSocket* client = relay->nextPendingConnection()) {
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, port);
                QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, delayMs] {
                    const QByteArray bytes = client->readAll();
                    QTimer::singleShot(delayMs, upstream, [upstream, bytes] { upstream->write(bytes); });
                });
                QObject::connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] {
                    client->write(upstream->readAll());
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        QUrl relayed(url);
        relayed.setPort(relay->serverPort());
        url = relayed.toString();
    }

    ~Service()
    {
        QMetaObject::invokeMethod(context, [this] {
            delete relay;
            delete gemini;
        }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        delete context;
    }
};

// The talk key (Ctrl+Super) through XTest, on a connection of its own.
class TalkKey
{
public:
    TalkKey() : m_x(XOpenDisplay(nullptr)) {}
    ~TalkKey()
    {
        if (m_x)
            XCloseDisplay(m_x);
    }
    bool ok() const { return m_x != nullptr; }
    void press(bool down)
    {
        const KeyCode control = XKeysymToKeycode(m_x, XK_Control_L);
        const KeyCode super = XKeysymToKeycode(m_x, XK_Super_L);
        XTestFakeKeyEvent(m_x, down ? control : super, down, CurrentTime);
        XTestFakeKeyEvent(m_x, down ? super : control, down, CurrentTime);
        XSync(m_x, False);
    }

private:
    Display* m_x;
};

QString appLog(const QString& data)
{
    QFile file(QDir(data).filePath(QStringLiteral("kesto.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How many lines of the application's log hold any of parts.
int logCount(const QString& data, const QStringList& parts)
{
    int count = 0;
    for (const QString& line : appLog(data).split(QLatin1Char('\n'))) {
        count += std::any_of(parts.begin(), parts.end(), [&line](const QString& part) { return line.contains(part); });
    }
    return count;
}

// Waits, at most limitMs, until the log holds more lines with any of parts
// than before.
bool logGrew(const QString& data, const QStringList& parts, int before, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (logCount(data, parts) <= before && waited.elapsed() < limitMs)
        QThread::msleep(5);
    return logCount(data, parts) > before;
}

// The last lines of a text, on one line.
QString tail(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("(nothing)");
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return lines.mid(std::max<qsizetype>(0, lines.size() - 6)).join(QStringLiteral(" | "));
}

// Why a step did not come, with what the application said last.
std::string withLogTail(const QString& what, const QString& data)
{
    return QString(what + QStringLiteral("; the application's log ends: ") + tail(appLog(data))).toStdString();
}

const QStringList recordingStarted{QStringLiteral("recording started")};
// A dictation is over, and the next press starts one, once its text went
// out (or could not) or it failed.
const QStringList dictationOver{QStringLiteral("text delivered"), QStringLiteral("text typed"),
                                QStringLiteral("text not "), QStringLiteral("typing stopped"),
                                QStringLiteral("paste skipped"), QStringLiteral("transcription failed")};

// The application with its own data folder, talking to the service, and the
// window its text goes to. ok once the application said it is ready; why
// not, with its last words, when it did not.
struct Rig
{
    QTemporaryDir data;
    Service service{qEnvironmentVariableIntValue("KESTO_BENCH_PATH_DELAY_MS")};
    TextWindowClient window;
    TestMicrophone microphone;
    TalkKey key;
    QProcess app;
    bool ok = false;
    QString why;

    Rig()
    {
        microphone.start();
        QFile config(QDir(data.path()).filePath(QStringLiteral("config.json")));
        config.open(QIODevice::WriteOnly);
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                               {QStringLiteral("apiKey"), QStringLiteral("bench-key")}})
                         .toJson());
        config.close();
        if (!key.ok()) {
            why = QStringLiteral("no X display for the talk key");
            return;
        }
        if (!window.start(QString::fromLocal8Bit(KESTO_TEXT_WINDOW), QStringLiteral("kesto-bench-window"))) {
            why = QStringLiteral("the text window did not start");
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("KESTO_DATA_DIR"), data.path());
        env.insert(QStringLiteral("KESTO_GEMINI_URL"), service.url);
        // The teeth check starts the application where it cannot start.
        if (qEnvironmentVariableIsSet("KESTO_BENCH_APP_DISPLAY"))
            env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("KESTO_BENCH_APP_DISPLAY"));
        app.setProcessEnvironment(env);
        // Into a file: a pipe nobody reads while the benchmark sleeps would
        // fill and stop the application.
        const QString output = QDir(data.path()).filePath(QStringLiteral("output.txt"));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.setStandardOutputFile(output);
        app.start(QString::fromLocal8Bit(KESTO_APP), {});
        QElapsedTimer waited;
        waited.start();
        while (!(ok = appLog(data.path()).contains(QStringLiteral(" ready\n"))) && app.state() != QProcess::NotRunning
               && waited.elapsed() < startLimitMs)
            app.waitForFinished(20);
        if (ok)
            return;
        QFile said(output);
        const QString last = tail(said.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(said.readAll()) : QString());
        why = (app.state() == QProcess::NotRunning
                   ? QStringLiteral("the application ended before it was ready (exit code %1)").arg(app.exitCode())
                   : QStringLiteral("the application was not ready within %1 s").arg(startLimitMs / 1000))
            + QStringLiteral("; its output ends: ") + last
            + QStringLiteral("; its log ends: ") + tail(appLog(data.path()));
    }

    ~Rig()
    {
        app.terminate();
        if (!app.waitForFinished(10000))
            app.kill();
        microphone.stop();
    }
};

Rig* rig = nullptr;

void Dictation(benchmark::State& state)
{
    if (!rig->ok) {
        state.SkipWithError(qPrintable(rig->why));
        return;
    }
    const int seconds = int(state.range(0));
    const QByteArray speech = TestMicrophone::speech(seconds);
    BenchReport::Steps waits, replyToText;
    Service& service = rig->service;
    const QString data = rig->data.path();
    for (auto _ : state) {
        BenchReport::nextStep();
        // The next press starts a recording only once the last dictation
        // is over (waited for in the log below, not for a fixed while,
        // which a busy machine overruns); a press at once after its text
        // went in was seen to start nothing, so its done state ends first,
        // as a user's would.
        QThread::msleep(2000);
        rig->window.clear();
        if (!rig->window.focus()) {
            state.SkipWithError("the test window did not take the keyboard focus");
            return;
        }
        const int started = logCount(data, recordingStarted);
        const int over = logCount(data, dictationOver);
        const int before = service.requests;
        const int repliesBefore = service.replies;
        rig->key.press(true);
        if (!logGrew(data, recordingStarted, started, 10000)) {
            rig->key.press(false);
            state.SkipWithError(withLogTail(QStringLiteral("the talk key started no recording within 10 s"), data).c_str());
            return;
        }
        rig->microphone.say(speech.left(qint64(seconds) * 32000));
        QThread::msleep(ulong(seconds) * 1000);
        const qint64 released = service.clock.nsecsElapsed();
        rig->key.press(false);
        QElapsedTimer limit;
        limit.start();
        while (service.requests == before && limit.elapsed() < 30000)
            QThread::usleep(200);
        if (service.requests == before) {
            state.SkipWithError(withLogTail(QStringLiteral("the request never reached the service within 30 s"), data).c_str());
            return;
        }
        double wait = double(service.lastRequestNs - released) / 1e6;
        // The teeth check: the user waits as long again for the request.
        if (BenchReport::slowed("key-up to request")) {
            BenchReport::slowDownByWaiting("key-up to request", wait);
            wait = double(service.clock.nsecsElapsed() - released) / 1e6;
        }
        while (service.replies == repliesBefore && limit.elapsed() < 60000)
            QThread::usleep(200);
        if (service.replies == repliesBefore) {
            state.SkipWithError(withLogTail(QStringLiteral("the service never replied"), data).c_str());
            return;
        }
        const qint64 replied = service.lastReplyNs;
        while (rig->window.text() != transcript && limit.elapsed() < 60000)
            QThread::usleep(200);
        if (rig->window.text() != transcript) {
            state.SkipWithError(withLogTail(QStringLiteral("the text never reached the test window"), data).c_str());
            return;
        }
        replyToText.add(double(service.clock.nsecsElapsed() - replied) / 1e6);
        state.SetIterationTime(wait / 1000.0);
        waits.add(wait);
        if (!logGrew(data, dictationOver, over, 60000)) {
            state.SkipWithError(withLogTail(QStringLiteral("the dictation's text did not go out within 60 s"), data).c_str());
            return;
        }
    }
    using BenchReport::Side;
    BenchReport::counter(state, "release_to_request_ms", [&](Side side) { return waits.median(side); });
    BenchReport::counter(state, "reply_to_text_ms", [&](Side side) { return replyToText.median(side); });
}

} // namespace

BENCHMARK(Dictation)->Arg(10)->UseManualTime()->Iterations(BenchReport::iterations(5))->Unit(benchmark::kMillisecond);
BENCHMARK(Dictation)->Arg(60)->UseManualTime()->Iterations(BenchReport::iterations(3))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Rig theRig;
    rig = &theRig;
    BenchReport::run(argc, argv);
    rig = nullptr;
    for (const int seconds : {10, 60}) {
        const std::string run = "Dictation/" + std::to_string(seconds);
        // What the user waits for, beside the service's own second or more:
        // the audio up to the key-up's moment comes in tens of milliseconds,
        // and the upload was encoded while the key was held. A fifth of a
        // second more is where the wait starts to be felt; 48 to 101 ms
        // measured, quiet and busy.
        const QString name = QStringLiteral("talk key up to the request on the real path, %1 s dictation").arg(seconds);
        BenchReport::headline(name, run, "release_to_request_ms", QStringLiteral("ms"), BenchReport::atMost(200));
        // The answer is in the window before the user looks for it (73 to
        // 91 ms measured).
        BenchReport::headline(QStringLiteral("reply to the text in the window, %1 s dictation").arg(seconds), run,
                              "reply_to_text_ms", QStringLiteral("ms"), BenchReport::atMost(200));
    }
    return BenchReport::finish();
}
