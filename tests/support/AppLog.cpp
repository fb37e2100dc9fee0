/*
 * Reads the application's kesto.log in a data folder and polls it until a line appears, with a
 * timeout warning when it does not.
 */
#include "AppLog.h"

#include "Wait.h"

#include <QDir>
#include <QFile>

namespace AppLog {

QString read(const QString& dataFolder)
{
    QFile file(QDir(dataFolder).filePath(QStringLiteral("kesto.log")));
    // A missing or unreadable log reads as empty, so waitFor keeps polling.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool waitFor(const QString& dataFolder, const QString& line, int timeoutMs)
{
    if (Wait::until([&] { return read(dataFolder).contains(line); }, timeoutMs))
        return true;
    qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the log line \"%1\"").arg(line), timeoutMs)));
    return false;
}

} // namespace AppLog
