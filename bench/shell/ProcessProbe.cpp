/*
 * Starts a program, polls a caller's readiness check until it holds, the process ends or the
 * timeout passes, then after an idle pause reads its resident memory. measure returns either an
 * error or both figures, and terminates the process in every case.
 */
#include "ProcessProbe.h"

#include "BenchReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace ProcessProbe {

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmRSS is given in kB, so "VmRSS:   55296 kB" yields 55296 / 1024 = 54 MB; 0 when the file or
    // line is absent.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

Figures measure(const QString& program, const QProcessEnvironment& env, const std::function<bool(QProcess&)>& ready,
                int idleMs, int timeoutMs, const char* slowedPath)
{
    Figures figures;
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(5000)) {
        figures.error = QStringLiteral("did not start: ") + process.errorString();
        return figures;
    }
    // Without an event loop the process's end is noticed by asking.
    const auto alive = [&process] { return !process.waitForFinished(0) && process.state() == QProcess::Running; };
    bool isReady = false;
    while (!(isReady = ready(process)) && alive() && clock.elapsed() < timeoutMs)
        QThread::usleep(500);
    // readyMs is read after this wait, so any time it adds shows in the figure.
    if (isReady && slowedPath)
        BenchReport::slowDownByWaiting(slowedPath, double(clock.nsecsElapsed()) / 1e6);
    const double readyMs = double(clock.nsecsElapsed()) / 1e6;
    if (isReady) {
        QThread::msleep(ulong(idleMs));
        // A process gone by now gives 0, which below becomes "ended while idling".
        figures.idleRssMb = alive() ? residentMb(process.processId()) : 0;
    }
    // readyMs is kept only when no error was set.
    if (!isReady && process.state() != QProcess::Running)
        figures.error = QStringLiteral("ended before it was ready (exit code %1)").arg(process.exitCode());
    else if (!isReady)
        figures.error = QStringLiteral("not ready within %1 ms").arg(timeoutMs);
    else if (figures.idleRssMb <= 0)
        figures.error = QStringLiteral("ended while idling");
    else
        figures.readyMs = readyMs;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    // After kill, waits again so the ended process is collected.
    process.waitForFinished(2000);
    return figures;
}

} // namespace ProcessProbe
