// The built application recording from sound-server sources of several
// rhythms: a pipe fed evenly or in bursts (of 0.4 and 1.5 s), the server's own sine source
// (which hands its audio over two seconds at a time, ahead of time) and a
// virtual source on the monitor of a speaker playing a tone (which may start
// to deliver only a second or two after it was opened, once the speaker has
// played out what it rendered ahead; the tone keeps the recording from being
// only silence, which is not sent). Toggled and held dictations keep the
// length the key gave them, and one cancelled after 1.5 s is in History.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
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
#include <optional>

class TestCaptureSources final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsTheKeysLength_data();
    void keepsTheKeysLength();

private:
    // The recording's length by the key's moments, in seconds: at least
    // least, at most most (the X server stamps a key somewhere within the
    // xdotool call that sends it, which a busy computer makes long); none
    // when a key could not be sent.
    struct Held
    {
        double least;
        double most;
    };
    std::optional<Held> toggle(int ms, bool cancel);
    std::optional<Held> hold(int ms, bool cancel);
    QJsonArray history(const QString& data) const;

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    QByteArray m_speech;
};

namespace {

constexpr int holdThresholdMs = 300;
constexpr int tapMs = 200;
constexpr double toleranceSeconds = 0.15;

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// When an xdotool call began and ended, on one clock.
struct Moment
{
    qint64 from = 0;
    qint64 to = 0;
};

std::optional<Moment> send(const QElapsedTimer& clock, const QStringList& arguments)
{
    Moment moment;
    moment.from = clock.elapsed();
    if (!xdotool(arguments))
        return std::nullopt;
    moment.to = clock.elapsed();
    return moment;
}

// A source loaded for one row, unloaded after it.
struct LoadedSource
{
    QString module;
    ~LoadedSource()
    {
        if (!module.isEmpty())
            PrivateSoundServer::pactl({QStringLiteral("unload-module"), module});
    }
};

} // namespace

void TestCaptureSources::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    m_speech = TestMicrophone::speech(4);
    QVERIFY2(!m_speech.isEmpty(), "espeak-ng and sox make the speech");
}

std::optional<TestCaptureSources::Held> TestCaptureSources::toggle(int ms, bool cancel)
{
    // A tap as a hand makes it: the key stays down a moment.
    QElapsedTimer clock;
    clock.start();
    const std::optional<Moment> start = send(clock, {QStringLiteral("keydown"), QStringLiteral("ctrl+super")});
    if (!start)
        return std::nullopt;
    QTest::qWait(tapMs);
    if (!send(clock, {QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return std::nullopt;
    QTest::qWait(int(start->to + ms - clock.elapsed()));
    const std::optional<Moment> end =
        send(clock, {QStringLiteral("keydown"), cancel ? QStringLiteral("Escape") : QStringLiteral("ctrl+super")});
    if (!end)
        return std::nullopt;
    QTest::qWait(tapMs);
    if (!send(clock, cancel ? QStringList{QStringLiteral("keyup"), QStringLiteral("Escape")}
                            : QStringList{QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return std::nullopt;
    return Held{(end->from - start->to) / 1000.0, (end->to - start->from) / 1000.0};
}

std::optional<TestCaptureSources::Held> TestCaptureSources::hold(int ms, bool cancel)
{
    QElapsedTimer clock;
    clock.start();
    const std::optional<Moment> start = send(clock, {QStringLiteral("keydown"), QStringLiteral("ctrl+super")});
    if (!start)
        return std::nullopt;
    QTest::qWait(holdThresholdMs + ms);
    std::optional<Moment> cancelled;
    if (cancel && !(cancelled = send(clock, {QStringLiteral("key"), QStringLiteral("Escape")})))
        return std::nullopt;
    const std::optional<Moment> released =
        send(clock, {QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")});
    if (!released)
        return std::nullopt;
    const Moment end = cancel ? *cancelled : *released;
    return Held{(end.from - start->to - holdThresholdMs) / 1000.0, (end.to - start->from - holdThresholdMs) / 1000.0};
}

QJsonArray TestCaptureSources::history(const QString& data) const
{
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

void TestCaptureSources::keepsTheKeysLength_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mode");
    for (const char* kind : {"pipe, even", "pipe, bursty", "pipe, 1.5 s bursts", "sine", "virtual"}) {
        for (const char* mode : {"toggle", "hold"})
            QTest::addRow("%s, %s", kind, mode) << QString::fromLatin1(kind) << QString::fromLatin1(mode);
    }
}

void TestCaptureSources::keepsTheKeysLength()
{
    QFETCH(QString, kind);
    QFETCH(QString, mode);
    if (PrivateSoundServer::pipeWire() && !kind.startsWith(QStringLiteral("pipe")))
        QSKIP("pipewire-pulse loads no module-sine-source, module-sine or module-virtual-source to make this source with");

    LoadedSource source;
    LoadedSource tone;
    std::unique_ptr<TestMicrophone> mic;
    QString name;
    if (kind.startsWith(QStringLiteral("pipe"))) {
        name = QStringLiteral("pipemic");
        const QString fifo = m_dir.filePath(QStringLiteral("pipemic.fifo"));
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                       QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo,
                       QStringLiteral("format=s16le"), QStringLiteral("rate=16000"), QStringLiteral("channels=1")},
                      &source.module));
        const int chunkMs = kind.endsWith(QStringLiteral("bursty")) ? 400 : kind.endsWith(QStringLiteral("bursts")) ? 1500 : 20;
        mic = std::make_unique<TestMicrophone>(fifo, chunkMs);
        mic->start();
    } else if (kind == QStringLiteral("sine")) {
        name = QStringLiteral("sinemic");
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                       QStringLiteral("source_name=") + name, QStringLiteral("rate=16000")},
                      &source.module));
    } else {
        name = QStringLiteral("virtualmic");
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"),
                       QStringLiteral("sink=testspeaker"), QStringLiteral("frequency=440")},
                      &tone.module));
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-virtual-source"),
                       QStringLiteral("source_name=") + name, QStringLiteral("master=testspeaker.monitor")},
                      &source.module));
    }
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), name}));

    FakeGemini gemini;
    QVERIFY(gemini.listen());
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    for (int i = 0; i < 2; ++i)
        gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Heard")).on(QStringLiteral("POST")));

    QTemporaryDir dataDir;
    const QString data = dataDir.path();
    QFile settings(QDir(data).filePath(QStringLiteral("config.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                                             {QStringLiteral("hotkeyMode"), mode},
                                             {QStringLiteral("trimSilence"), false}})
                       .toJson());
    settings.close();
    QProcess app;
    QVERIFY(AppProcess::start(app, AppProcess::environment(data, gemini.url())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));

    struct Take
    {
        int ms;
        bool cancel;
    };
    int entries = 0;
    for (const Take take : {Take{1500, false}, Take{3000, false}, Take{1500, true}}) {
        // Speech for each take as it begins: on a busy computer the takes
        // before it may have outlasted any speech queued at the start, and
        // a recording of silence alone is not sent.
        if (mic)
            mic->say(m_speech);
        const std::optional<Held> held =
            mode == QStringLiteral("toggle") ? toggle(take.ms, take.cancel) : hold(take.ms, take.cancel);
        QVERIFY2(held, "xdotool could not send the key");
        ++entries;
        QTRY_VERIFY2_WITH_TIMEOUT(history(data).size() == entries, qPrintable(AppLog::read(data)), 15000);
        const QJsonObject entry = history(data).first().toObject();
        QCOMPARE(entry.value(QStringLiteral("status")).toString(),
                 take.cancel ? QStringLiteral("discarded") : QStringLiteral("done"));
        const double duration = entry.value(QStringLiteral("duration")).toDouble();
        // The log's end: what the application made of the keys and the audio
        // (a failure's message is cut at about a thousand characters).
        QVERIFY2(duration >= held->least - toleranceSeconds && duration <= held->most + toleranceSeconds,
                 qPrintable(QStringLiteral("%1 s recorded, %2 to %3 s held; the log ends:\n%4")
                                .arg(duration)
                                .arg(held->least)
                                .arg(held->most)
                                .arg(AppLog::read(data).right(800))));
        QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 10000);
    }
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 2);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_GUILESS_MAIN(TestCaptureSources)
#include "TestCaptureSources.moc"
