#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "TestMicrophone.h"
#include "TextWindowClient.h"

#include "engine/WavFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The moments the sound server opened recording streams, as `pactl
// subscribe` tells them, read on a thread of its own: the test sleeps
// through a dictation and still learns when the microphone opened, and no
// new pactl per look is started late on a loaded machine.
class MicrophoneOpenings
{
public:
    ~MicrophoneOpenings() { stop(); }

    bool start()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        char* const argv[] = {const_cast<char*>("pactl"), const_cast<char*>("subscribe"), nullptr};
        const int spawned = ::posix_spawnp(&m_pid, "pactl", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            m_pid = -1;
            return false;
        }
        m_reader = std::thread([this, in = ::fdopen(fds[0], "r")] {
            char line[512];
            while (std::fgets(line, sizeof line, in)) {
                if (!std::strstr(line, "'new' on source-output"))
                    continue;
                const std::lock_guard lock(m_mutex);
                m_times.push_back(Clock::now());
                m_opened.notify_all();
            }
            std::fclose(in);
        });
        return true;
    }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_reader.joinable())
            m_reader.join();
    }
    int count() const
    {
        const std::lock_guard lock(m_mutex);
        return int(m_times.size());
    }
    // When the first microphone after the seen ones opened, waiting up to
    // timeoutMs for it; nothing when none did.
    std::optional<Clock::time_point> after(int seen, int timeoutMs = 0) const
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, milliseconds(TestTime::ms(timeoutMs)), [&] { return int(m_times.size()) > seen; });
        return int(m_times.size()) > seen ? std::optional(m_times[size_t(seen)]) : std::nullopt;
    }

private:
    pid_t m_pid = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    std::vector<Clock::time_point> m_times;
};

// The real application slowed down on purpose while the talk key is held:
// held still with SIGSTOP, or sharing its CPU with busy loops. The key is
// driven by one XTest connection, so the X server stamps each key event when
// it is sent; the microphone plays a beep and then a tone from the hold
// threshold's moment to the key-up. What the service gets is what was said
// between those moments: a short press is still dropped, the first words are
// kept and nothing after the key-up is sent.
class TestBusyDictation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    // First: the load starts right before it.
    void firstDictationUnderLoadKeepsItsFirstWords();
    void shortHoldReadLateIsDropped();
    void longHoldHeldStillIsCutAtItsKeys();

private:
    struct Sound
    {
        int leadingMs = 0;  // silence before the first sound
        int beepMs = 0;     // of the beep
        int toneMs = 0;     // of the tone after it
        int trailingMs = 0; // silence after the last sound
    };

    void talkKey(bool down);
    // Stops the application for the time between now and until.
    void holdStill(Clock::time_point until);
    // Holds the talk key from at for holdMs while the microphone plays the
    // beep and the tone from the threshold's moment to the key-up; onDown and
    // beforeUp run right after the key-down and right before the key-up.
    void dictate(Clock::time_point at, int holdMs, const std::function<void()>& onDown = {},
                 const std::function<void()>& beforeUp = {});
    // The audio the service got as WAV (it refuses the first M4A), once both
    // requests came.
    Sound sentSound();
    // The sound's parts and the application's log, for a failure message.
    QString describe(const Sound& sound) const;
    bool microphoneOpen() const;
    QString log() const { return AppLog::read(m_data.path()); }

    QTemporaryDir m_data;
    FakeGemini m_gemini;
    TextWindowClient m_window;
    QProcess m_app;
    std::unique_ptr<TestMicrophone> m_mic;
    Display* m_x = nullptr;
    KeyCode m_control = 0;
    KeyCode m_super = 0;
    int m_keyTakenMs = 0; // from the last key-down's moment to the X server having taken it
    int m_keyUpTakenMs = 0; // the same for the last key-up
    int m_cpu = 0;
    int m_cpuClaim = -1; // the socket that holds m_cpu for this run
    MicrophoneOpenings m_openings;
    Clock::time_point m_at; // when the last dictation's key-down was due
    int m_openedBefore = 0; // microphones opened before it
};

namespace {

constexpr int thresholdMs = 300;
constexpr int beepMs = 300;
constexpr double rate = 16000.0;

// A sine at frequency for ms, at a third of full scale.
QByteArray sine(double frequency, int ms)
{
    const int count = int(rate * ms / 1000);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < count; ++i)
        out[i] = qint16(std::lround(10000.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
    return pcm;
}

// A CPU this test may run on that no other run of it on the machine (another
// test environment's) has taken, from the last down, or -1: each run holds an
// abstract socket named after its CPU, which goes with the process and leaves
// no file. The application and the load then share the CPU; the test itself,
// its microphone included, leaves it to them.
int takeFreeCpu(int& claim)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "kesto-busy-dictation-cpu-" + QByteArray::number(cpu);
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()))
            != 0) {
            ::close(fd);
            continue;
        }
        claim = fd;
        if (CPU_COUNT(&set) > 1) {
            CPU_CLR(cpu, &set);
            sched_setaffinity(0, sizeof(set), &set);
        }
        return cpu;
    }
    return -1;
}

// The CPUs this test runs on, for taskset.
QString ownCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    QStringList cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus << QString::number(cpu);
    }
    return cpus.join(QLatin1Char(','));
}

// Puts every thread of a process of the test environment ("xvfb", "pulse")
// on the CPUs listed.
bool pin(const QString& process, const QString& cpus)
{
    QFile pidFile(QDir(qEnvironmentVariable("KESTO_TEST_ENV")).filePath(process + QStringLiteral(".pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    return QProcess::execute(QStringLiteral("taskset"), {QStringLiteral("-a"), QStringLiteral("-p"), QStringLiteral("-c"), cpus,
                                                         QString::fromLatin1(pidFile.readAll().trimmed())})
        == 0;
}

// Busy loops pinned to one CPU, ended with the object, at the
// application's own priority as other programs run.
class BusyLoad
{
public:
    BusyLoad(int cpu, int loops)
    {
        for (int i = 0; i < loops; ++i) {
            auto* loop = new QProcess;
            loop->start(QStringLiteral("timeout"),
                        {QStringLiteral("60"), QStringLiteral("taskset"), QStringLiteral("-c"), QString::number(cpu),
                         QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_loops.emplace_back(loop);
        }
    }
    ~BusyLoad()
    {
        for (const auto& loop : m_loops) {
            loop->terminate();
            loop->waitForFinished(TestTime::ms(5000));
        }
    }
    bool running() const
    {
        return std::all_of(m_loops.begin(), m_loops.end(), [](const auto& loop) { return loop->waitForStarted(); });
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

} // namespace

void TestBusyDictation::initTestCase()
{
    // Each check reads where the beep and the tone lie in the recording to
    // some 30 ms; PipeWire's pipe source hands its audio on about 0.35 s
    // after its pipe got it, and its stream's latency says 5 ms.
    if (qEnvironmentVariable("KESTO_TEST_SOUND_SERVER") == QLatin1String("pipewire"))
        QSKIP("PipeWire's pipe source delivers late by a buffer it does not report: no placement can be judged to 30 ms");
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO", "KESTO_TEST_ENV"})
        QVERIFY2(qEnvironmentVariableIsSet(name), qPrintable(QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name))));
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_TEXT_WINDOW"), "KESTO_TEXT_WINDOW names the test window");
    m_cpu = takeFreeCpu(m_cpuClaim);
    QVERIFY2(m_cpu >= 0, "every CPU is taken by other runs of this test");
    // The X server shares the application's CPU, as on a user's busy
    // computer; the sound server stays on the test's CPUs, as a
    // microphone delivers in real time however busy the computer is.
    QVERIFY2(pin(QStringLiteral("pulse"), ownCpus()), "the sound server of scripts/test-env is not found");
    QVERIFY2(pin(QStringLiteral("xvfb"), QString::number(m_cpu)), "the X server of scripts/test-env is not found");
    m_x = XOpenDisplay(nullptr);
    QVERIFY(m_x);
    // Everything the key needs from the X server is asked now: a round trip
    // to a server on the loaded CPU would send the key late, after the sound
    // that goes with it.
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    QVERIFY(XTestQueryExtension(m_x, &event, &error, &major, &minor));
    m_control = XKeysymToKeycode(m_x, XK_Control_L);
    m_super = XKeysymToKeycode(m_x, XK_Super_L);
    QVERIFY(m_control && m_super);
    m_mic = std::make_unique<TestMicrophone>();
    m_mic->start();
    QVERIFY2(m_openings.start(), "pactl subscribe did not start");
    QVERIFY(m_gemini.listen());
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));

    // Untrimmed, so that the silence before and after the sound is what was recorded.
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("trimSilence"), false},
                             {QStringLiteral("keepAudio"), false}};
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();
    QVERIFY(m_window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW"), QStringLiteral("kesto-e2e-busy")));

    m_app.setProcessEnvironment(AppProcess::environment(m_data.path(), m_gemini.url()));
    m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Pinned: the load of the first case shares its CPU. taskset becomes the app.
    m_app.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(m_cpu), qEnvironmentVariable("KESTO_APP")});
    QVERIFY(m_app.waitForStarted());
    QVERIFY2(AppLog::waitFor(m_data.path(), QStringLiteral("ready"), 20000), qPrintable(log()));
}

void TestBusyDictation::cleanupTestCase()
{
    if (m_app.state() != QProcess::NotRunning)
        ::kill(pid_t(m_app.processId()), SIGCONT);
    const bool clean = AppProcess::stop(m_app);
    if (m_mic)
        m_mic->stop();
    m_openings.stop();
    if (m_x)
        XCloseDisplay(m_x);
    // The shared servers get every CPU back for the tests after this one.
    const bool unpinned = pin(QStringLiteral("xvfb"), QStringLiteral("0-%1").arg(CPU_SETSIZE - 1))
        && pin(QStringLiteral("pulse"), QStringLiteral("0-%1").arg(CPU_SETSIZE - 1));
    if (m_cpuClaim >= 0)
        ::close(m_cpuClaim);
    QVERIFY2(clean, qPrintable(AppProcess::ending(m_app)));
    QVERIFY2(unpinned, "the X and sound servers could not be given their CPUs back");
}

void TestBusyDictation::init()
{
    m_gemini.clearRequests();
    m_gemini.clearScript();
    m_gemini.enqueue(FakeGemini::Reply::error(400, QStringLiteral("Unsupported audio format")).on(QStringLiteral("POST")));
    m_gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Said.")).on(QStringLiteral("POST")));
    QVERIFY(m_window.clear());
    QVERIFY(m_window.focus());
    QVERIFY2(!microphoneOpen(), "no microphone is open between dictations");
    // Each dictation comes to an app at rest, as a user's does: work left
    // over from its start or the last case would run at the load's pace
    // and hold up the key.
    QVERIFY2(AppProcess::cameToRest(m_app.processId()), "the application was still busy long after the last dictation");
}

void TestBusyDictation::talkKey(bool down)
{
    XTestFakeKeyEvent(m_x, down ? m_control : m_super, down, CurrentTime);
    XTestFakeKeyEvent(m_x, down ? m_super : m_control, down, CurrentTime);
    XFlush(m_x);
}

void TestBusyDictation::holdStill(Clock::time_point until)
{
    ::kill(pid_t(m_app.processId()), SIGSTOP);
    std::this_thread::sleep_until(until);
    ::kill(pid_t(m_app.processId()), SIGCONT);
}

QString TestBusyDictation::describe(const Sound& sound) const
{
    const std::optional<Clock::time_point> opened = m_openings.after(m_openedBefore);
    const QString microphone = opened ? QStringLiteral("%1 ms after the key-down was due")
                                            .arg(std::chrono::duration_cast<milliseconds>(*opened - m_at).count())
                                      : QStringLiteral("never");
    return QStringLiteral("leading %1 ms, beep %2 ms, tone %3 ms, trailing %4 ms; the X server took the key-down "
                          "%5 ms and the key-up %6 ms after they were due; the microphone opened %7\n%8")
        .arg(sound.leadingMs).arg(sound.beepMs).arg(sound.toneMs).arg(sound.trailingMs)
        .arg(m_keyTakenMs).arg(m_keyUpTakenMs).arg(microphone, log());
}

bool TestBusyDictation::microphoneOpen() const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    pactl.waitForFinished();
    return !pactl.readAllStandardOutput().trimmed().isEmpty();
}

void TestBusyDictation::dictate(Clock::time_point at, int holdMs, const std::function<void()>& onDown,
                                const std::function<void()>& beforeUp)
{
    m_mic->playAt(sine(880, beepMs) + sine(440, holdMs - thresholdMs - beepMs), at + milliseconds(thresholdMs));
    m_at = at;
    m_openedBefore = m_openings.count();
    std::this_thread::sleep_until(at);
    talkKey(true);
    // The X server stamps the key when it takes it, on the loaded CPU maybe
    // much later than it was sent: that much of the sound is before the key
    // for everyone who reads the key, the application included.
    XSync(m_x, False);
    m_keyTakenMs = int(std::chrono::duration_cast<milliseconds>(Clock::now() - at).count());
    if (onDown)
        onDown();
    std::this_thread::sleep_until(at + milliseconds(holdMs - 100));
    if (beforeUp)
        beforeUp();
    std::this_thread::sleep_until(at + milliseconds(holdMs));
    talkKey(false);
    // Likewise the key-up: the sound ends at its moment, and the silence
    // until the X server took it comes before the key-up for everyone.
    XSync(m_x, False);
    m_keyUpTakenMs = int(std::chrono::duration_cast<milliseconds>(Clock::now() - at - milliseconds(holdMs)).count());
}

TestBusyDictation::Sound TestBusyDictation::sentSound()
{
    const FakeGemini::Request sent = m_gemini.requests(QStringLiteral("POST")).at(1);
    if (sent.audioMime != QStringLiteral("audio/wav"))
        return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sent.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(sent.audio);
    file.close();
    WavFile::Audio audio;
    if (!WavFile::read(path, &audio, nullptr) || audio.format.sampleRate != 16000)
        return {};

    // 10 ms windows: loud or silent, and how often the sound crosses zero
    // (the beep twice as often as the tone).
    const std::vector<float>& samples = audio.channels.front();
    Sound sound;
    int firstLoud = -1;
    int lastLoud = -1;
    const int windows = int(samples.size() / 160);
    for (int w = 0; w < windows; ++w) {
        double energy = 0;
        int crossings = 0;
        for (int i = w * 160; i < (w + 1) * 160; ++i) {
            energy += samples[size_t(i)] * samples[size_t(i)];
            if (i > w * 160 && (samples[size_t(i)] >= 0) != (samples[size_t(i - 1)] >= 0))
                ++crossings;
        }
        if (std::sqrt(energy / 160) < 0.05)
            continue;
        if (firstLoud < 0)
            firstLoud = w;
        lastLoud = w;
        (crossings >= 13 ? sound.beepMs : sound.toneMs) += 10;
    }
    if (firstLoud < 0)
        return {};
    sound.leadingMs = firstLoud * 10;
    sound.trailingMs = (windows - 1 - lastLoud) * 10;
    return sound;
}

void TestBusyDictation::firstDictationUnderLoadKeepsItsFirstWords()
{
    // As many loops on its CPU as a computer with a load average of 110 on
    // 8 CPUs runs on each.
    BusyLoad load(m_cpu, 14);
    QVERIFY(load.running());
    dictate(Clock::now() + milliseconds(200), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_gemini.requests(QStringLiteral("POST")).size(), 2, 30000);
    const Sound sound = sentSound();
    const QString detail = describe(sound);
    // Starts with the beep, all of it but what the X server's own delay put
    // before the key, and ends with the key-up, with no more silence than
    // the X server's delay put before it.
    QVERIFY2(sound.leadingMs <= 30 && sound.beepMs >= beepMs - 50 - m_keyTakenMs, qPrintable(detail));
    QVERIFY2(sound.trailingMs <= 50 + m_keyUpTakenMs, qPrintable(detail));
    QTRY_VERIFY_WITH_TIMEOUT(!microphoneOpen(), 5000);
}

void TestBusyDictation::shortHoldReadLateIsDropped()
{
    const qsizetype started = log().count(QStringLiteral("recording started"));
    const qsizetype recorded = log().count(QStringLiteral("recorded "));
    const Clock::time_point at = Clock::now() + milliseconds(100);
    // Held still once the hold was reached, until well after the key-up.
    dictate(at, 450, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(log().count(QStringLiteral("recording started")) > started, 2000);
        // The key-up goes out once the app is held still: in time, the hold
        // the X server sees (from its own time of the key-down) stays short.
        QVERIFY2(Clock::now() < at + milliseconds(m_keyTakenMs + 420),
                 qPrintable(QStringLiteral("the dictation started too late to be held still before the key-up (the X "
                                           "server took the key-down %1 ms after it was sent)\n%2")
                                .arg(m_keyTakenMs)
                                .arg(log())));
        ::kill(pid_t(m_app.processId()), SIGSTOP);
    });
    std::this_thread::sleep_until(at + milliseconds(950));
    ::kill(pid_t(m_app.processId()), SIGCONT);

    QTRY_VERIFY_WITH_TIMEOUT(log().count(QStringLiteral("recorded ")) > recorded || log().contains(QStringLiteral("nothing recorded")), 10000);
    // Back to the idle circle: a dictation sent would be thinking, then done.
    QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 10000);
    QVERIFY2(m_gemini.requests(QStringLiteral("POST")).isEmpty(), qPrintable(log()));
    QVERIFY(!microphoneOpen());
}

void TestBusyDictation::longHoldHeldStillIsCutAtItsKeys()
{
    const Clock::time_point at = Clock::now() + milliseconds(100);
    dictate(
        at, 3000,
        // Held still once the microphone opened, before the threshold and
        // well past it...
        [&] {
            const std::optional<Clock::time_point> opened = m_openings.after(m_openedBefore, 3000);
            QVERIFY2(opened, "the microphone did not open");
            // The threshold runs from the key's time at the X server, which
            // a loaded CPU may stamp well after the test sent it.
            QVERIFY2(*opened < at + milliseconds(m_keyTakenMs + thresholdMs),
                     qPrintable(QStringLiteral("the microphone opened %1 ms after the key-down was due, after the "
                                               "hold threshold (the X server took the key-down %2 ms after it was sent)")
                                    .arg(std::chrono::duration_cast<milliseconds>(*opened - at).count())
                                    .arg(m_keyTakenMs)));
            holdStill(Clock::now() + milliseconds(500));
        },
        // ...and across the key-up.
        [&] { ::kill(pid_t(m_app.processId()), SIGSTOP); });
    std::this_thread::sleep_until(at + milliseconds(3400));
    ::kill(pid_t(m_app.processId()), SIGCONT);

    QTRY_COMPARE_WITH_TIMEOUT(m_gemini.requests(QStringLiteral("POST")).size(), 2, 30000);
    const Sound sound = sentSound();
    const QString detail = describe(sound);
    QVERIFY2(sound.leadingMs <= 30 && sound.beepMs >= beepMs - 50 - m_keyTakenMs, qPrintable(detail));
    // Ends within 50 ms of the key-up as the X server took it: the tone is
    // whole and little follows it.
    QVERIFY2(sound.trailingMs <= 50 + m_keyUpTakenMs && sound.toneMs >= 3000 - thresholdMs - beepMs - 50,
             qPrintable(detail));
    QTRY_COMPARE_WITH_TIMEOUT(m_window.text(), QStringLiteral("Said."), 20000);
}

QTEST_MAIN(TestBusyDictation)
#include "TestBusyDictation.moc"
