#include "updater/TrialProcesses.h"

#include "updater/UpdateTrial.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto variable = "KESTO_UPDATE_TRIAL";

using FileId = std::pair<quint64, quint64>;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the command's name, from the state on.
QList<QByteArray> statFields(const QString& pid)
{
    const QByteArray stat = contentOf(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

struct Process
{
    pid_t pid = 0;
    pid_t parent = 0;
    bool live = false; // a process that ended but was not reaped yet runs nothing
};

QList<Process> processes()
{
    QList<Process> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(name);
        if (fields.size() < 2)
            continue;
        found.append({pid, pid_t(fields.at(1).toInt()), fields.at(0) != "Z" && fields.at(0) != "X"});
    }
    return found;
}

QHash<pid_t, pid_t> parents(const QList<Process>& all)
{
    QHash<pid_t, pid_t> parent;
    for (const Process& p : all)
        parent.insert(p.pid, p.parent);
    return parent;
}

bool descends(pid_t pid, pid_t from, const QHash<pid_t, pid_t>& parent)
{
    for (int depth = 0; pid > 1 && depth < 4096; ++depth) {
        pid = parent.value(pid, 0);
        if (pid == from)
            return true;
    }
    return false;
}

// This process and those it was started by: a start that recovers runs a
// new file itself, and may have been started by a launcher of the new tree.
QSet<pid_t> selfAndAncestors(const QHash<pid_t, pid_t>& parent)
{
    QSet<pid_t> spared;
    for (pid_t pid = ::getpid(); pid > 0 && !spared.contains(pid); pid = parent.value(pid, 0))
        spared.insert(pid);
    return spared;
}

std::optional<FileId> idOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileId{quint64(info.st_dev), quint64(info.st_ino)};
}

// Those of files that the swap brought in, wherever they are now: still in
// the staging folder, or in their place in the install. The old files
// waiting beside them are not among them. The staging folder and the steps
// are walked rather than listed: a release may hold any number of files.
std::set<FileId> newAmong(const std::set<FileId>& files, const QString& root, const UpdateJournal::Journal& journal)
{
    std::set<FileId> found;
    if (files.empty())
        return found;
    const QDir dir(root);
    const auto add = [&](const QString& path) {
        if (const std::optional<FileId> id = idOf(path); id && files.count(*id) > 0)
            found.insert(*id);
    };
    QDirIterator staged(dir.filePath(journal.staging + QStringLiteral("/new")), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (staged.hasNext())
        add(staged.next());
    using Kind = UpdateJournal::Step::Kind;
    QString unread;
    UpdateJournal::eachStep(root, journal, UpdateJournal::Order::oldestFirst, [&](const UpdateJournal::Step& s) {
        if (s.kind == Kind::createdFolder || UpdateJournal::present(dir.filePath(s.staged)))
            return true;
        // A replaced file is the new one once the old one waits aside, until it is put back.
        if (s.kind == Kind::added || UpdateJournal::present(dir.filePath(s.aside)))
            add(dir.filePath(s.path));
        return found.size() < files.size();
    }, &unread);
    return found;
}

bool carries(pid_t pid, const QByteArray& entry)
{
    return contentOf(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(entry);
}

std::optional<FileId> exeOf(pid_t pid)
{
    return idOf(QStringLiteral("/proc/%1/exe").arg(pid));
}

// A new file started for the trial, which it is told: a user's start of
// the new program instead waits for the update's outcome, and then runs
// the program the install holds.
bool onTrial(pid_t pid)
{
    return contentOf(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0').contains(UpdateTrial::readyOption);
}

} // namespace

namespace TrialProcesses {

QByteArray mark(const QString& staging)
{
    return QByteArray(variable) + '=' + staging.toUtf8();
}

void leave()
{
    ::unsetenv(variable);
    // What /proc shows is the block the process was started with, which
    // unsetenv() leaves as it was: the entry there is cleared too, now that
    // nothing points into it.
    const QList<QByteArray> fields = statFields(QStringLiteral("self"));
    if (fields.size() < 49)
        return;
    char* const start = reinterpret_cast<char*>(fields.at(47).toULongLong());
    char* const end = reinterpret_cast<char*>(fields.at(48).toULongLong());
    const std::size_t length = std::strlen(variable);
    for (char* entry = start; entry && entry < end; entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, variable, length) == 0 && entry[length] == '=')
            std::memset(entry, 0, std::strlen(entry));
    }
}

bool adopt()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

QList<qint64> holdDescendants(int waitMs)
{
    const pid_t self = ::getpid();
    const QDeadlineTimer deadline(waitMs);
    QList<qint64> held;
    for (;;) {
        const QList<Process> all = processes();
        const QHash<pid_t, pid_t> parent = parents(all);
        bool settled = true;
        for (const Process& p : all) {
            if (!p.live || !descends(p.pid, self, parent))
                continue;
            const QByteArray state = statFields(QString::number(p.pid)).value(0);
            if (state == "T" || state == "t")
                continue;
            settled = false;
            // Stopped by someone else before this looked, it is not this one's to let go.
            if (!held.contains(p.pid)) {
                held.append(p.pid);
                ::kill(p.pid, SIGSTOP);
            }
        }
        if (settled || deadline.hasExpired())
            return held;
        QThread::msleep(5);
    }
}

void release(const QList<qint64>& held)
{
    for (const qint64 pid : held)
        ::kill(pid_t(pid), SIGCONT);
}

int endDescendants(int waitMs)
{
    const pid_t self = ::getpid();
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const QList<Process> all = processes();
        const QHash<pid_t, pid_t> parent = parents(all);
        QList<pid_t> below;
        for (const Process& p : all) {
            if (!descends(p.pid, self, parent))
                continue;
            if (p.live)
                below.append(p.pid);
            else if (p.parent == self)
                ::waitpid(p.pid, nullptr, WNOHANG);
        }
        if (below.isEmpty() || deadline.hasExpired())
            return int(below.size());
        for (const pid_t pid : below)
            ::kill(pid, SIGKILL);
        QThread::msleep(20);
    }
}

int end(const QString& root, const UpdateJournal::Journal& journal, int waitMs)
{
    const QByteArray entry = journal.staging.isEmpty() ? QByteArray() : mark(journal.staging);
    // What each file a trial process ran was found to be, so the swap is
    // walked again only for a file not seen before.
    std::set<FileId> seen;
    std::set<FileId> fromSwap;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const QList<Process> all = processes();
        const QSet<pid_t> spared = selfAndAncestors(parents(all));
        QList<pid_t> left;
        QList<std::pair<pid_t, FileId>> onTrialRunning;
        std::set<FileId> unseen;
        for (const Process& p : all) {
            if (!p.live || spared.contains(p.pid))
                continue;
            if (!entry.isEmpty() && carries(p.pid, entry)) {
                left.append(p.pid);
            } else if (onTrial(p.pid)) {
                if (const std::optional<FileId> exe = exeOf(p.pid)) {
                    onTrialRunning.append({p.pid, *exe});
                    if (seen.count(*exe) == 0)
                        unseen.insert(*exe);
                }
            }
        }
        if (!unseen.empty()) {
            const std::set<FileId> found = newAmong(unseen, root, journal);
            seen.insert(unseen.cbegin(), unseen.cend());
            fromSwap.insert(found.cbegin(), found.cend());
        }
        for (const auto& [pid, exe] : std::as_const(onTrialRunning)) {
            if (fromSwap.count(exe) > 0)
                left.append(pid);
        }
        if (left.isEmpty() || deadline.hasExpired())
            return int(left.size());
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        QThread::msleep(20);
    }
}

bool runsNewFile(qint64 pid, const QString& root, const UpdateJournal::Journal& journal)
{
    const std::optional<FileId> exe = exeOf(pid_t(pid));
    return exe && !newAmong({*exe}, root, journal).empty();
}

} // namespace TrialProcesses
