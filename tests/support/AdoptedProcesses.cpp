/*
 * Makes the test process a subreaper, so that processes orphaned below its children are
 * re-parented to it, and finds them in /proc as its direct children in another session. endAll
 * kills the running ones, then waits on every such child, zombies included, so none is left
 * behind. The destructor calls endAll.
 */
#include "AdoptedProcesses.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// With PR_SET_CHILD_SUBREAPER an orphaned descendant re-parents to this process rather than to
// init, so it shows in /proc as a child here.
AdoptedProcesses::AdoptedProcesses()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

AdoptedProcesses::~AdoptedProcesses()
{
    endAll();
}

namespace {

// Children of this process outside its session; ended ones (zombies) too
// when withEnded.
QList<qint64> adopted(bool withEnded)
{
    const pid_t self = ::getpid();
    const pid_t session = ::getsid(0);
    QList<qint64> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp session ...": comm may hold spaces.
        const QByteArray line = stat.readAll();
        // Reading from the last ')' skips comm whatever it holds; two bytes on, past ") ", index 0
        // is state, 1 ppid, 2 pgrp, 3 session. For example "42 (a b) S 7 42 42" gives S, 7, 42,
        // 42.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A child that stays in this session, as a QProcess of the test does, is left out.
        if (fields.size() > 3 && (withEnded || fields.at(0) != "Z") && fields.at(1).toLongLong() == self
            && fields.at(3).toLongLong() != session)
            found.append(pid);
    }
    return found;
}

} // namespace

QList<qint64> AdoptedProcesses::running()
{
    return adopted(false);
}

int AdoptedProcesses::endAll()
{
    const QList<qint64> left = running();
    for (const qint64 pid : left)
        ::kill(pid_t(pid), SIGKILL);
    // Reaping covers the killed ones and any that had already ended.
    for (const qint64 pid : adopted(true))
        ::waitpid(pid_t(pid), nullptr, 0);
    return int(left.size());
}
