/*
 * Builds and reads the command line that restarts the application in a new process. start launches
 * the program detached, passing "--after" with this process's id plus the arguments made by
 * arguments. In the new process, waitingFor reads that id back, waitForExit polls until that
 * process is gone, and reopening parses which screen and settings tab to show. Each option's value
 * is the argument right after it.
 */
#include "shell/Relaunch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {

const QString afterOption = QStringLiteral("--after");
const QString screenOption = QStringLiteral("--reopen-screen");
const QString settingsOption = QStringLiteral("--reopen-settings");

// The value after option, when given.
std::optional<QString> valueOf(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    // An option given as the last argument has no value: for {"--after"}, at is 0 and at + 1
    // equals the size.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

bool running(qint64 pid)
{
    // Signal 0 only checks that the process exists; only ESRCH counts as ended, so a process we
    // may not signal (EPERM) still counts as running.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // An ended process its parent has not reaped yet holds nothing any more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The command name in parentheses may itself hold ')', so the last one is used; the state
        // letter follows it after one space.
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'Z')
            return false;
    }
    return true;
}

} // namespace

namespace Relaunch {

bool start(const QString& program, const QStringList& reopen)
{
    return QProcess::startDetached(program,
                                   QStringList{afterOption, QString::number(QCoreApplication::applicationPid())} + reopen);
}

QStringList arguments(const Reopen& reopen)
{
    QStringList list{screenOption, rawValue(reopen.screen)};
    if (reopen.settings)
        list << settingsOption << rawValue(*reopen.settings);
    return list;
}

std::optional<Reopen> reopening(const QStringList& arguments)
{
    const std::optional<QString> screen = valueOf(arguments, screenOption);
    const std::optional<Screen> parsed = screen ? screenFromRaw(*screen) : std::nullopt;
    // Without a screen that parses, nothing is reopened, even when a settings tab is given.
    if (!parsed)
        return std::nullopt;
    Reopen reopen;
    reopen.screen = *parsed;
    if (const std::optional<QString> tab = valueOf(arguments, settingsOption))
        reopen.settings = settingsTabFromRaw(*tab);
    return reopen;
}

std::optional<qint64> waitingFor(const QStringList& arguments)
{
    const std::optional<QString> after = valueOf(arguments, afterOption);
    if (!after)
        return std::nullopt;
    bool ok = false;
    const qint64 pid = after->toLongLong(&ok);
    // Zero, negative or non-numeric ids give none.
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

void waitForExit(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms and stops after 60000 ms, whether or not the process has ended.
    while (running(pid) && waited.elapsed() < 60000)
        QThread::msleep(20);
}

} // namespace Relaunch
