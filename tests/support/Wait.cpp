/*
 * Polling loops whose limits pass through TestTime::ms, so every wait stretches with the test time
 * factor.
 */
#include "Wait.h"

#include "TestTime.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace Wait {

bool until(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    const QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        // Sleeps the poll interval, never past the deadline, and at least 1 ms: with pollMs 20 and
        // 7 ms left it waits 7; with none left it waits 1.
        QTest::qWait(int(std::min<qint64>(pollMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
    return true;
}

QString timedOut(const QString& what, int timeoutMs)
{
    return QStringLiteral("waited %1 ms for %2").arg(TestTime::ms(timeoutMs)).arg(what);
}

bool forOutput(QProcess& process, QByteArray& said, const QByteArray& needle, int timeoutMs)
{
    const QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    for (;;) {
        said += process.readAllStandardOutput();
        if (said.contains(needle))
            return true;
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return (said += process.readAllStandardOutput()).contains(needle);
        // At most 100 ms per round, so the deadline and the process's exit are checked often.
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
    }
}

} // namespace Wait
