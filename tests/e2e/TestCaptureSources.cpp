// The built application recording from sound-server sources of several
// rhythms: a pipe fed evenly or in bursts, the server's own sine source
// (which hands its audio over two seconds at a time, ahead of time) and a
// virtual source on a silent speaker's monitor (which starts to deliver only
// a second or two after it was opened, once the speaker has played out what
// it rendered ahead). Toggled and held dictations keep the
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

class TestCaptureSources final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsTheKeysLength_data();
    void keepsTheKeysLength();

private:
    // Ends after the recording's length (from the key's moments) in
    // seconds, or a negative number when a key could not be sent.
    double toggle(int ms, bool cancel);
    double hold(int ms, bool cancel);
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

// Moments are taken when xdotool returns: most of its time goes before the
// key moves (starting the program), little after.
double TestCaptureSources::toggle(int ms, bool cancel)
{
    // A tap as a hand makes it: the key stays down a moment.
    QElapsedTimer held;
    if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+super")}))
        return -1;
    held.start();
    QTest::qWait(tapMs);
    if (!xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return -1;
    QTest::qWait(int(ms - held.elapsed()));
    if (!xdotool({QStringLiteral("keydown"), cancel ? QStringLiteral("Escape") : QStringLiteral("ctrl+super")}))
        return -1;
    const double seconds = held.elapsed() / 1000.0;
    QTest::qWait(tapMs);
    if (!xdotool(cancel ? QStringList{QStringLiteral("keyup"), QStringLiteral("Escape")}
                        : QStringList{QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return -1;
    return seconds;
}

double TestCaptureSources::hold(int ms, bool cancel)
{
    QElapsedTimer held;
    if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+super")}))
        return -1;
    held.start();
    QTest::qWait(holdThresholdMs + ms);
    if (cancel && !xdotool({QStringLiteral("key"), QStringLiteral("Escape")}))
        return -1;
    const qint64 cancelled = held.elapsed();
    if (!xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return -1;
    return ((cancel ? cancelled : held.elapsed()) - holdThresholdMs) / 1000.0;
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
    for (const char* kind : {"pipe, even", "pipe, bursty", "sine", "virtual"}) {
        for (const char* mode : {"toggle", "hold"})
            QTest::addRow("%s, %s", kind, mode) << QString::fromLatin1(kind) << QString::fromLatin1(mode);
    }
}

void TestCaptureSources::keepsTheKeysLength()
{
    QFETCH(QString, kind);
    QFETCH(QString, mode);

    LoadedSource source;
    std::unique_ptr<TestMicrophone> mic;
    QString name;
    if (kind.startsWith(QStringLiteral("pipe"))) {
        name = QStringLiteral("pipemic");
        const QString fifo = m_dir.filePath(QStringLiteral("pipemic.fifo"));
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                       QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo,
                       QStringLiteral("format=s16le"), QStringLiteral("rate=16000"), QStringLiteral("channels=1")},
                      &source.module));
        mic = std::make_unique<TestMicrophone>(fifo, kind.endsWith(QStringLiteral("bursty")) ? 400 : 20);
        mic->start();
        mic->say(m_speech + m_speech + m_speech);
    } else if (kind == QStringLiteral("sine")) {
        name = QStringLiteral("sinemic");
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                       QStringLiteral("source_name=") + name, QStringLiteral("rate=16000")},
                      &source.module));
    } else {
        name = QStringLiteral("virtualmic");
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
        const double held = mode == QStringLiteral("toggle") ? toggle(take.ms, take.cancel) : hold(take.ms, take.cancel);
        QVERIFY(held > 0);
        ++entries;
        QTRY_VERIFY2_WITH_TIMEOUT(history(data).size() == entries, qPrintable(AppLog::read(data)), 15000);
        const QJsonObject entry = history(data).first().toObject();
        QCOMPARE(entry.value(QStringLiteral("status")).toString(),
                 take.cancel ? QStringLiteral("discarded") : QStringLiteral("done"));
        const double duration = entry.value(QStringLiteral("duration")).toDouble();
        QVERIFY2(std::abs(duration - held) <= toleranceSeconds,
                 qPrintable(QStringLiteral("%1 s recorded, %2 s held\n%3").arg(duration).arg(held).arg(AppLog::read(data))));
        QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 10000);
    }
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 2);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_GUILESS_MAIN(TestCaptureSources)
#include "TestCaptureSources.moc"
