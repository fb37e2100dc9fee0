/*
 * Reads a process's thread entries under /proc into a sample, then polls every few milliseconds
 * until two equal, all-asleep samples span the needed quiet time. The samples are compared byte
 * for byte on concatenated text, so any thread that ran or changed state between two looks resets
 * the wait.
 */
#include "platform/linux/ProcessActivity.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

struct Sample
{
    bool asleep = true;
    QByteArray work; // CPU time and run counts of every thread
    bool operator==(const Sample&) const = default;
};

// An empty array when the file cannot be opened, for example when the thread exited between
// listing and reading.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// None when the process is gone.
std::optional<Sample> sample(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return std::nullopt;
    Sample result;
    for (const QString& thread : threads) {
        const QByteArray stat = read(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        // The state follows the command name, which may hold spaces.
        const qsizetype close = stat.lastIndexOf(')');
        // In "12 (a b) S ...", the state sits two bytes past the last ')', after its space; a
        // short or unreadable file skips the thread.
        if (close < 0 || close + 2 >= stat.size())
            continue;
        const char state = stat.at(close + 2);
        // Only interruptible sleep 'S' and idle 'I' count as asleep; 'R', 'D' or any other state
        // marks the process busy.
        if (state != 'S' && state != 'I')
            result.asleep = false;
        const QByteArray schedule = read(tasks + QLatin1Char('/') + thread + QStringLiteral("/schedstat"));
        // Without scheduler statistics, the user and system times of stat.
        result.work += schedule.isEmpty() ? stat.mid(close + 2) : schedule;
    }
    return result;
}

} // namespace

namespace ProcessActivity {

bool waitUntilQuiet(pid_t pid, int quietMs, int timeoutMs)
{
    constexpr int stepMs = 2;
    constexpr int longestQuietMs = 60;
    QElapsedTimer waited;
    waited.start();
    std::optional<Sample> last;
    qint64 quietSince = 0;
    qint64 needed = quietMs;
    for (;;) {
        const std::optional<Sample> now = sample(pid);
        if (!now)
            return true;
        // The first look has nothing to compare with, so at least two samples are always taken
        // before quiet is reported.
        if (!now->asleep || !last || !(*now == *last))
            quietSince = waited.elapsed();
        else if (waited.elapsed() - quietSince >= needed)
            return true;
        // Checked after the quiet test, so a process that turns quiet exactly at the deadline
        // still returns true.
        if (waited.elapsed() >= timeoutMs)
            return false;
        last = now;
        const qint64 before = waited.elapsed();
        QThread::msleep(stepMs);
        // If the 2 ms sleep took 12 ms, the overshoot of 10 gives 30, so needed becomes at least
        // 30 ms. It never shrinks and is capped at 60.
        needed = std::max(needed, std::min<qint64>(3 * (waited.elapsed() - before - stepMs), longestQuietMs));
    }
}

} // namespace ProcessActivity
