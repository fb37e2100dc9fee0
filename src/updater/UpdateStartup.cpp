#include "updater/UpdateStartup.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries the recovery's log lines into the process that replaces this one;
// that it is set also tells that process it is the replacement, so this
// happens once.
constexpr auto carriedLines = "KESTO_UPDATE_RECOVERY_LOG";

// The file this process was started from. One replaced since is named
// "(deleted)" by /proc.
QString startedFrom()
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted) && !QFileInfo::exists(path))
        path.chop(deleted.size());
    return path;
}

// Whether this process runs the file at path.
bool runs(const QString& path)
{
    struct stat running = {};
    struct stat installed = {};
    return ::stat("/proc/self/exe", &running) == 0 && ::stat(QFile::encodeName(path).constData(), &installed) == 0
           && running.st_dev == installed.st_dev && running.st_ino == installed.st_ino;
}

QStringList recoveryLines(const UpdateTree::Recovery& recovery)
{
    QStringList lines;
    switch (recovery.kind) {
    case UpdateTree::Recovery::Kind::nothing:
        break;
    case UpdateTree::Recovery::Kind::busy:
    case UpdateTree::Recovery::Kind::unwritable:
        lines.append(QStringLiteral("update recovery left alone: ") + recovery.reason);
        break;
    case UpdateTree::Recovery::Kind::finished:
        lines.append(QStringLiteral("an interrupted update was finished")
                     + (recovery.reason.isEmpty() ? QString() : QStringLiteral(": ") + recovery.reason));
        break;
    case UpdateTree::Recovery::Kind::undone:
        lines.append(QStringLiteral("an interrupted update was undone: the previous files are back"));
        break;
    case UpdateTree::Recovery::Kind::failed:
        lines.append(QStringLiteral("an interrupted update could not be undone: ") + recovery.reason);
        break;
    case UpdateTree::Recovery::Kind::damaged:
        lines.append(QStringLiteral("an interrupted update can be neither undone nor finished: %1; the install was left as "
                                    "it is, and Kesto Viruz %2 must be installed again")
                         .arg(recovery.reason, recovery.version.isEmpty() ? QStringLiteral("(its version unknown)") : recovery.version));
        if (!recovery.kept.isEmpty())
            lines.append(QStringLiteral("kept for it: ") + recovery.kept.join(QStringLiteral(", ")));
        lines.append(QStringLiteral("once it is installed again the next start goes on; to start the install as it is, "
                                    "remove %1")
                         .arg(recovery.journal));
        break;
    }
    if (!recovery.removed.isEmpty())
        lines.append(QStringLiteral("removed update leftovers: ") + recovery.removed.join(QStringLiteral(", ")));
    return lines;
}

} // namespace

namespace UpdateStartup {

Start withoutRecovery()
{
    Start start;
    const UpdateTree::Install install = UpdateTree::installOf(startedFrom());
    start.root = install.root;
    start.program = install.program;
    return start;
}

Start recover(char** argv, const AskRunning& askRunning, int waitMs)
{
    Start start = withoutRecovery();
    const QByteArray carried = qgetenv(carriedLines);
    const bool replacement = qEnvironmentVariableIsSet(carriedLines);
    qunsetenv(carriedLines);
    if (replacement)
        start.earlier = QString::fromUtf8(carried).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An update under way ends with its new version's trial start: until
    // then the files in place are not confirmed, and the outcome decides
    // what runs.
    start.recovery = UpdateTree::recover(start.root, waitMs, askRunning);
    using Kind = UpdateTree::Recovery::Kind;
    if (start.recovery.kind == Kind::busy && waitMs == 0) {
        // Asked again once it waits: what the process before this one said stays for then.
        if (replacement)
            qputenv(carriedLines, carried);
        start.earlier.clear();
        start.updating = true;
        return start;
    }
    if (start.recovery.kind == Kind::busy) {
        start.cannotGoOn = QStringLiteral("another process is still updating ") + start.root;
        return start;
    }
    // Which build the install holds is not known: none of it runs.
    if (start.recovery.kind == Kind::damaged)
        return start;
    const bool changed = start.recovery.kind == Kind::finished || start.recovery.kind == Kind::undone;
    // The file this process runs may be one the recovery took out, or one an
    // update replaced while it waited: what goes on is a file the install
    // holds, never this process's own file when the install no longer does.
    const QString running = startedFrom();
    const bool installed = runs(running) && running.startsWith(start.root + QLatin1Char('/'));
    if (replacement || (!changed && installed))
        return start;
    QStringList lines = recoveryLines(start.recovery);
    lines.append(QStringLiteral("started again as the installed program ") + start.program);
    qputenv(carriedLines, lines.join(QLatin1Char('\n')).toUtf8());
    ::execv(QFile::encodeName(start.program).constData(), argv);
    const int error = errno;
    qunsetenv(carriedLines);
    start.cannotGoOn = QString::fromLocal8Bit(std::strerror(error));
    return start;
}

QByteArray versionAnswer(const QString& build, bool confirmed)
{
    return QByteArray::number(::getpid()) + ' ' + build.toUtf8() + ' '
           + (confirmed ? QByteArrayLiteral("confirmed") : QByteArrayLiteral("unconfirmed")) + '\n';
}

std::optional<UpdateTree::RunningInstance> readVersionAnswer(const QByteArray& answer)
{
    const QList<QByteArray> words = answer.trimmed().split(' ');
    bool number = false;
    const qint64 pid = words.value(0).toLongLong(&number);
    if (words.size() != 3 || !number || pid <= 0
        || (words.at(2) != "confirmed" && words.at(2) != "unconfirmed"))
        return std::nullopt;
    return UpdateTree::RunningInstance{pid, QString::fromUtf8(words.at(1)), words.at(2) == "confirmed"};
}

QStringList logLines(const Start& start)
{
    QStringList lines = start.earlier + recoveryLines(start.recovery);
    if (!start.cannotGoOn.isEmpty())
        lines.append(QStringLiteral("the installed program %1 could not be started: %2; quitting rather than run a "
                                    "build the install no longer holds")
                         .arg(start.program, start.cannotGoOn));
    return lines;
}

} // namespace UpdateStartup
