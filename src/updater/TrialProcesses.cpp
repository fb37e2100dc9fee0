#include "updater/TrialProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr auto variable = "KESTO_UPDATE_TRIAL";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process that ended but was not reaped yet runs nothing.
bool running(pid_t pid)
{
    const QByteArray stat = contentOf(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z' && stat.at(close + 2) != 'X';
}

QList<pid_t> marked(const QByteArray& entry)
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || pid == self)
            continue;
        const QList<QByteArray> environment = contentOf(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0');
        if (environment.contains(entry) && running(pid))
            found.append(pid);
    }
    return found;
}

} // namespace

namespace TrialProcesses {

QByteArray mark(const QString& staging)
{
    return QByteArray(variable) + '=' + staging.toUtf8();
}

void leave()
{
    qunsetenv(variable);
}

int end(const QString& staging, int waitMs)
{
    if (staging.isEmpty())
        return 0;
    const QByteArray entry = mark(staging);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const QList<pid_t> left = marked(entry);
        if (left.isEmpty() || deadline.hasExpired())
            return int(left.size());
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        QThread::msleep(20);
    }
}

} // namespace TrialProcesses
