#include "Wait.h"

#include <QDeadlineTimer>

namespace Wait {

bool until(const std::function<bool()>& done, int timeoutMs, int pollMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QTest::qWait(int(std::min<qint64>(pollMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
    return true;
}

QString timedOut(const QString& what, int timeoutMs)
{
    return QStringLiteral("waited %1 ms for %2").arg(timeoutMs).arg(what);
}

} // namespace Wait
