/*
 * Drives the built application for end-to-end tests. It builds its environment, starts it from
 * KESTO_APP through QProcess, stops it and says how it ended. It brings the main window forward by
 * starting the program a second time and moves that window with xdotool. Other helpers read /proc
 * for thread states and CPU time, and read History ids from history.json. ended marks a killed
 * process with the kestoKilled property that ending reads back, so ending can tell a kill from a
 * crash only after stop or ended.
 */
#include "AppProcess.h"

#include "AppLog.h"
#include "Wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>
#include <QVariant>

#include <chrono>
#include <thread>

namespace {

// The CPU time all threads of the process have used, in nanoseconds; -1
// once it is gone.
qint64 cpuTimeNs(qint64 pid)
{
    // Each task directory is one thread; the first field of its schedstat is its time on a CPU, in
    // nanoseconds.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No task directory means the process is gone, and -1 makes cameToRest stop.
    if (ids.isEmpty())
        return -1;
    qint64 total = 0;
    for (const QString& id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        // A thread that ended meanwhile used nothing more.
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

} // namespace

namespace AppProcess {

QProcessEnvironment environment(const QString& dataFolder, const QString& geminiUrl)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTO_DATA_DIR"), dataFolder);
    env.insert(QStringLiteral("KESTO_GEMINI_URL"), geminiUrl);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    // Without these the app takes the display platform and scale of the running session, and no
    // Gemini key from the tester's shell.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    env.remove(QStringLiteral("GEMINI_API_KEY"));
    // Animations on, as users have them.
    env.remove(QStringLiteral("KESTO_ANIMATIONS"));
    return env;
}

bool start(QProcess& app, const QProcessEnvironment& environment)
{
    app.setProcessEnvironment(environment);
    // The app's stderr goes to the test's output; its stdout stays readable from app.
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(qEnvironmentVariable("KESTO_APP"), {});
    return app.waitForStarted();
}

bool stop(QProcess& app)
{
    // terminate sends SIGTERM; an app already ended goes straight on to its exit status.
    if (app.state() != QProcess::NotRunning)
        app.terminate();
    return ended(app);
}

bool ended(QProcess& app, int timeoutMs)
{
    // Only a process that did not finish in time is killed. The property records that, because
    // after kill the exit status is CrashExit and ending would read it as a crash.
    if (app.state() != QProcess::NotRunning && !app.waitForFinished(TestTime::ms(timeoutMs))) {
        app.setProperty("kestoKilled", true);
        app.kill();
        app.waitForFinished(TestTime::ms(2000));
        return false;
    }
    return app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
}

bool pillIdle()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--classname"), QStringLiteral("kesto-viruz"),
                                             QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    search.waitForFinished();
    // xdotool prints a Geometry line for each visible window of that class name, and 52x52 is the
    // idle pill. No window, or no xdotool, gives empty output and false.
    return QString::fromUtf8(search.readAllStandardOutput()).contains(QStringLiteral("Geometry: 52x52"));
}

QString ending(const QProcess& app)
{
    if (app.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (app.property("kestoKilled").toBool())
        return QStringLiteral("did not end in time, killed");
    if (app.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exit status %1").arg(app.exitCode());
}

std::optional<ScreenWindows::Window> bringMainWindowForward(const QProcess& app, const QProcessEnvironment& environment)
{
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(qEnvironmentVariable("KESTO_APP"), {});
    // The second start must end by itself once it has handed over to the running app; 20 s without
    // that is a failure.
    if (!second.waitForFinished(TestTime::ms(20000))) {
        qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("a second start to end"), 20000)));
        return std::nullopt;
    }
    std::optional<ScreenWindows::Window> found;
    // Polls the app's own windows; found stays set once a window 900 or more wide was seen.
    const auto shown = [&] {
        for (const ScreenWindows::Window& window : ScreenWindows::ofProcess(app.processId())) {
            // The pill is small; the main window is not.
            if (window.frame.width() >= 900)
                found = window;
        }
        return found.has_value();
    };
    if (!Wait::until(shown, 10000, 50))
        qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the main window to show"), 10000)));
    return found;
}

std::optional<ScreenWindows::Window> startWithMainWindowAtTopLeft(QProcess& app, const QProcessEnvironment& environment)
{
    const QString data = environment.value(QStringLiteral("KESTO_DATA_DIR"));
    if (!start(app, environment)) {
        qWarning("the application did not start");
        return std::nullopt;
    }
    if (!AppLog::waitFor(data, QStringLiteral("ready"), 20000)) {
        qWarning("the application is not ready: %s", qPrintable(AppLog::read(data)));
        return std::nullopt;
    }
    std::optional<ScreenWindows::Window> window = bringMainWindowForward(app, environment);
    if (!window) {
        qWarning("the main window did not show");
        return std::nullopt;
    }
    // --sync makes xdotool wait until the window has moved, so the frame set below matches the
    // screen.
    if (QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowmove"), QStringLiteral("--sync"), window->id, QStringLiteral("0"),
                           QStringLiteral("0")})
        != 0) {
        qWarning("the main window could not be moved");
        return std::nullopt;
    }
    // Only the position changes; the size stays as ScreenWindows reported it.
    window->frame.moveTopLeft(QPoint(0, 0));
    return window;
}

bool eachThreadIs(qint64 pid, char state)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        // A thread that vanished between listing and reading makes the answer false.
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // The state byte follows ") " after comm, so "12 (a) b) S 1" gives 'S' even with a ')'
        // inside comm.
        if (line.mid(line.lastIndexOf(')') + 2, 1) != QByteArray(1, state))
            return false;
    }
    // An empty task list, a process that is gone, is false rather than true for no threads.
    return !ids.isEmpty();
}

bool cameToRest(qint64 pid, int quietMs, int timeoutMs)
{
    const QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    qint64 before = cpuTimeNs(pid);
    // Each round compares CPU time across one quietMs sleep; a negative sample means the process
    // is gone, and the result is false.
    while (before >= 0 && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
        const qint64 after = cpuTimeNs(pid);
        // Asleep too: a thread that waits for the CPU uses none either.
        if (after >= 0 && after - before <= 1000000 && eachThreadIs(pid, 'S'))
            return true;
        // The next round measures from this sample, so a busy stretch costs one round, not the
        // whole wait.
        before = after;
    }
    return false;
}

QStringList historyIds(const QString& dataFolder)
{
    QFile file(QDir(dataFolder).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    // A missing or malformed file, or one without an entries array, gives an empty list; an entry
    // without a string id adds an empty string.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
    for (const QJsonValue& entry : entries)
        ids << entry.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

QString newStoreId()
{
    // Uppercase, with no braces around it.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace AppProcess
