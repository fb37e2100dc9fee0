// Many short dictations back to back on a loaded computer: held and toggled,
// some cancelled, from a pipe microphone and from the sound server's sine
// source (which hands its audio over in two-second blocks), with the service
// answering at once or late. The application shares its CPUs with busy loops
// the test starts, so its threads are stopped at any moment. Every crash is
// counted, with a backtrace from its core dump, and the application is
// started again; the run passes with none and a clean quit.
//
// KESTO_STRESS_DICTATIONS sets how many (30 by default), KESTO_STRESS_LOAD how
// many busy loops share each of the application's two CPUs (6 by default).
#include "AppLog.h"
#include "AppProcess.h"
#include "ChildProcess.h"
#include "FakeGemini.h"
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "TestMicrophone.h"
#include "TextWindowClient.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sched.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

class TestDictationStress final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dictationsBackToBack_data();
    void dictationsBackToBack();

private:
    struct Counts
    {
        qsizetype started = 0;
        qsizetype ended = 0;
        qsizetype handedOver = 0;
        qsizetype answered = 0;
        qsizetype taken = 0; // talk keys the application took: recordings started or refused
    };

    bool startApp(const QString& mode);
    // Ends a crashed application's run: its exit, the backtrace of its core
    // dump and the end of its log, in m_crashes.
    void recordCrash();
    // One dictation as a hand makes it: held or toggled for ms, cancelled
    // with Escape when asked. Each press that starts one waits until the
    // application took it; false when it did not within the time of a
    // dictation.
    bool dictate(bool toggle, int ms, bool cancel);
    bool keyTaken(const Counts& before);
    void key(KeyCode code, bool down);
    Counts counts() const;
    // Every recording started has ended and every one handed over was answered.
    bool settled() const;
    QString log() const { return AppLog::read(m_data->path()); }

    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
    FakeGemini m_gemini;
    TextWindowClient m_window;
    std::unique_ptr<TestMicrophone> m_mic;
    std::vector<std::unique_ptr<QProcess>> m_load;
    QProcess m_app;
    QString m_cpus; // the application's, for taskset
    Display* m_x = nullptr;
    KeyCode m_control = 0;
    KeyCode m_super = 0;
    KeyCode m_escape = 0;
    QStringList m_crashes;
};

namespace {

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The last two CPUs this test may run on, which the application and the
// load then share; the test, its microphone included, keeps the others.
QString takeCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    QStringList taken;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken.size() < 2; --cpu) {
        if (CPU_ISSET(cpu, &set))
            taken.prepend(QString::number(cpu));
    }
    if (CPU_COUNT(&set) > 3) {
        for (const QString& cpu : taken)
            CPU_CLR(cpu.toInt(), &set);
        sched_setaffinity(0, sizeof(set), &set);
    }
    return taken.join(QLatin1Char(','));
}

} // namespace

void TestDictationStress::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_TEXT_WINDOW"), "KESTO_TEXT_WINDOW names the test window");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    QVERIFY(m_dir.isValid());

    // A crash leaves its core in the application's working folder
    // (kernel.core_pattern "core"), for gdb to read.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &unlimited);

    const QString fifo = m_dir.filePath(QStringLiteral("stressmic.fifo"));
    QVERIFY(!PrivateSoundServer::addPipeMicrophone(QStringLiteral("stressmic"), fifo).isEmpty());
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                       QStringLiteral("source_name=stresssine"), QStringLiteral("rate=16000")}));
    const QByteArray speech = TestMicrophone::speech(2);
    QVERIFY2(!speech.isEmpty(), "espeak-ng and sox make the speech");
    m_mic = std::make_unique<TestMicrophone>(fifo);
    m_mic->start();
    // Speech and pauses for the whole run; silence once it is said.
    QByteArray talk;
    for (int i = 0; i < 400; ++i)
        talk += speech + QByteArray(16000, '\0');
    m_mic->say(talk);

    m_x = XOpenDisplay(nullptr);
    QVERIFY(m_x);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    QVERIFY(XTestQueryExtension(m_x, &event, &error, &major, &minor));
    m_control = XKeysymToKeycode(m_x, XK_Control_L);
    m_super = XKeysymToKeycode(m_x, XK_Super_L);
    m_escape = XKeysymToKeycode(m_x, XK_Escape);
    QVERIFY(m_control && m_super && m_escape);

    QVERIFY(m_gemini.listen());
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    // The transcripts go where a user's would: into a focused window.
    QVERIFY(m_window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW"), QStringLiteral("kesto-e2e-stress")));
    QVERIFY(m_window.focus());

    m_cpus = takeCpus();
    const int loops = fromEnvironment("KESTO_STRESS_LOAD", 6);
    for (const QString& cpu : m_cpus.split(QLatin1Char(','))) {
        for (int i = 0; i < loops; ++i) {
            auto loop = std::make_unique<QProcess>();
            // Busy loops left behind would load the computer for everyone.
            ChildProcess::endsWithTest(*loop);
            // Above the application's priority where that is allowed, as
            // the desktop's own busy work may be.
            loop->start(QStringLiteral("nice"), {QStringLiteral("-n"), QStringLiteral("-5"), QStringLiteral("taskset"),
                                                 QStringLiteral("-c"), cpu, QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("while :; do :; done")});
            QVERIFY(loop->waitForStarted());
            m_load.push_back(std::move(loop));
        }
    }
}

void TestDictationStress::cleanupTestCase()
{
    for (const auto& loop : m_load) {
        loop->kill();
        loop->waitForFinished(TestTime::ms(5000));
    }
    if (m_mic)
        m_mic->stop();
    if (m_x)
        XCloseDisplay(m_x);
}

bool TestDictationStress::startApp(const QString& mode)
{
    m_data = std::make_unique<QTemporaryDir>();
    QFile settings(QDir(m_data->path()).filePath(QStringLiteral("config.json")));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    // Held dictations trim their silences and encode while recording;
    // toggled ones send the recording as it is.
    settings.write(QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                                             {QStringLiteral("hotkeyMode"), mode},
                                             {QStringLiteral("trimSilence"), mode == QStringLiteral("hold")},
                                             {QStringLiteral("keepAudio"), false}})
                       .toJson());
    settings.close();
    m_app.setProcessEnvironment(AppProcess::environment(m_data->path(), m_gemini.url()));
    m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_app.setWorkingDirectory(m_data->path());
    ChildProcess::endsWithTest(m_app);
    m_app.start(QStringLiteral("taskset"), {QStringLiteral("-c"), m_cpus, qEnvironmentVariable("KESTO_APP")});
    // A sanitizer build starts several times slower.
    return m_app.waitForStarted() && AppLog::waitFor(m_data->path(), QStringLiteral("ready"), 120000);
}

void TestDictationStress::recordCrash()
{
    QString crash = QStringLiteral("the application ended during the run: %1, exit code %2\n")
                        .arg(AppProcess::ending(m_app))
                        .arg(m_app.exitCode());
    const QDir data(m_data->path());
    const QStringList cores = data.entryList({QStringLiteral("core*")}, QDir::Files);
    if (cores.isEmpty()) {
        crash += QStringLiteral("no core dump (a sanitizer's report is in the output above)\n");
    } else {
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                                          QStringLiteral("thread apply all bt"), qEnvironmentVariable("KESTO_APP"),
                                          data.filePath(cores.first())});
        gdb.waitForFinished(TestTime::ms(120000));
        crash += QString::fromLocal8Bit(gdb.readAllStandardOutput());
    }
    crash += QStringLiteral("the log (in %1) ends:\n").arg(m_data->path()) + log().right(1500);
    qWarning().noquote() << crash;
    m_crashes << crash;
    // Kept for a closer look; the next run gets a folder of its own.
    m_data->setAutoRemove(false);
}

void TestDictationStress::key(KeyCode code, bool down)
{
    XTestFakeKeyEvent(m_x, code, down, CurrentTime);
    XFlush(m_x);
}

bool TestDictationStress::keyTaken(const Counts& before)
{
    return Wait::until([&] { return counts().taken > before.taken || m_app.state() == QProcess::NotRunning; }, 60000);
}

bool TestDictationStress::dictate(bool toggle, int ms, bool cancel)
{
    auto talkKey = [&](bool down) {
        key(down ? m_control : m_super, down);
        key(down ? m_super : m_control, down);
    };
    auto tap = [&](KeyCode code) {
        key(code, true);
        QTest::qWait(60);
        key(code, false);
    };
    const Counts before = counts();
    talkKey(true);
    if (toggle) {
        QTest::qWait(60);
        talkKey(false);
    } else {
        QTest::qWait(ms);
    }
    // A busy application reads the keys late: what follows waits until it
    // took this one (a hold, once it saw it held past its threshold).
    const bool taken = keyTaken(before);
    // Refused while the last one was transcribed: the rest of the hand's
    // dictation would start a recording that nothing ends.
    if (!taken || counts().started == before.started) {
        if (!toggle)
            talkKey(false);
        return taken;
    }
    if (toggle)
        QTest::qWait(ms);
    if (cancel)
        tap(m_escape);
    if (toggle) {
        if (!cancel) {
            talkKey(true);
            QTest::qWait(60);
            talkKey(false);
        }
    } else {
        talkKey(false);
    }
    return true;
}

TestDictationStress::Counts TestDictationStress::counts() const
{
    // Lines are "HH:mm:ss.zzz message".
    qsizetype started = 0, recorded = 0, nothing = 0, cancelled = 0, stopped = 0, tooShort = 0, answered = 0,
              refused = 0;
    const QStringList lines = log().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringView message = QStringView(line).mid(line.indexOf(QLatin1Char(' ')) + 1);
        started += message.startsWith(u"recording started");
        recorded += message.startsWith(u"recorded ");
        nothing += message.startsWith(u"nothing recorded");
        cancelled += message.startsWith(u"recording cancelled;");
        stopped += message.startsWith(u"recording stopped on its own");
        tooShort += message.startsWith(u"too short to transcribe");
        answered += message.startsWith(u"transcript: ") || message.startsWith(u"transcription failed");
        refused += message.endsWith(u"the last dictation is still being transcribed");
    }
    return {started, recorded + nothing + cancelled + stopped, recorded - tooShort, answered, started + refused};
}

bool TestDictationStress::settled() const
{
    const Counts now = counts();
    return now.started == now.ended && now.handedOver == now.answered;
}

void TestDictationStress::dictationsBackToBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("hold") << QStringLiteral("hold");
    QTest::newRow("toggle") << QStringLiteral("toggle");
}

void TestDictationStress::dictationsBackToBack()
{
    QFETCH(QString, mode);
    const int total = fromEnvironment("KESTO_STRESS_DICTATIONS", 30);
    const int dictations = mode == QStringLiteral("hold") ? (total + 1) / 2 : total / 2;
    const QStringList sources{QStringLiteral("stressmic"), QStringLiteral("stresssine")};
    // Answers at once, soon, and after the next dictation would have begun.
    const QList<int> delays{0, 0, 40, 300, 1500};
    QRandomGenerator random(quint32(dictations * 7919));

    QVERIFY2(startApp(mode), qPrintable(log()));
    int stuck = 0;
    for (int i = 0; i < dictations; ++i) {
        // A source that delivers evenly and one that delivers in blocks, a
        // few dictations each.
        QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), sources.at(i / 3 % 2)}));
        if (i % 20 == 0)
            QVERIFY(m_window.clear());
        m_gemini.clearScript();
        m_gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Stress %1.").arg(i))
                             .on(QStringLiteral("POST"))
                             .delayed(delays.at(random.bounded(delays.size()))));
        const bool cancel = i % 5 == 4;
        if (!dictate(mode == QStringLiteral("toggle"), 500 + int(random.bounded(1000)), cancel)) {
            ++stuck;
            qWarning().noquote() << "dictation" << i << "was not taken within 60 s; the log ends:\n" << log().right(1500);
            QVERIFY2(stuck < 3, "three dictations were not taken");
        }

        // Back to back: the next one follows as soon as this one is over.
        if (!Wait::until([&] { return settled() || m_app.state() == QProcess::NotRunning; }, 60000)) {
            ++stuck;
            qWarning().noquote() << "dictation" << i << "did not end within 60 s; the log ends:\n" << log().right(1500);
            QVERIFY2(stuck < 3, "three dictations never ended");
        }
        if (m_app.state() == QProcess::NotRunning) {
            recordCrash();
            QVERIFY2(startApp(mode), qPrintable(log()));
        }
    }
    // The run did dictate (short and cancelled ones are not transcribed).
    const Counts last = counts();
    qInfo("%d dictations, the last run's: %lld recordings, %lld handed over, %lld answered", dictations,
          qlonglong(last.started), qlonglong(last.handedOver), qlonglong(last.answered));
    const bool clean = AppProcess::stop(m_app);
    if (!clean && m_app.exitStatus() == QProcess::CrashExit)
        recordCrash();
    QVERIFY2(m_crashes.isEmpty(), qPrintable(QStringLiteral("%1 crash(es) in %2 dictations:\n%3")
                                                 .arg(m_crashes.size())
                                                 .arg(dictations)
                                                 .arg(m_crashes.join(QStringLiteral("\n")))));
    QVERIFY2(m_crashes.size() > 0 || last.answered > 0,
             qPrintable(QStringLiteral("none of %1 dictations was answered:\n%2").arg(dictations).arg(log())));
    QVERIFY2(stuck == 0, qPrintable(QStringLiteral("%1 of %2 dictations never ended").arg(stuck).arg(dictations)));
    QVERIFY2(clean, qPrintable(QStringLiteral("the application's quit: ") + AppProcess::ending(m_app)));
}

int main(int argc, char** argv)
{
    // A long run outlasts Qt Test's limit per test function, which ctest
    // sets for every test: each of its waits has a deadline of its own, and
    // the run's limit is the time of its dictations, never less.
    const qint64 run = qint64(fromEnvironment("KESTO_STRESS_DICTATIONS", 30)) * 60000 + 300000;
    const qint64 set = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT");
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(std::max(set, qint64(TestTime::ms(int(run))))));
    QCoreApplication app(argc, argv);
    TestDictationStress test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestDictationStress.moc"
