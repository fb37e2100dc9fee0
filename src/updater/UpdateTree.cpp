#include "updater/UpdateTree.h"

#include "updater/DamagedSwap.h"
#include "updater/ReleaseCheck.h"
#include "updater/TrialProcesses.h"
#include "updater/UpdateFeed.h"
#include "updater/UpdateJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Kind = UpdateTree::Result::Kind;
using UpdateJournal::Journal;
using UpdateJournal::Step;
using UpdateJournal::native;
using UpdateJournal::present;
using UpdateJournal::quoted;
using UpdateJournal::step;

constexpr int startTimeoutMs = 20 * 1000;
const QString committed = QStringLiteral("committed");

// Whether the process named in a lock file that could not be taken runs: a
// lock left in a folder that cannot be written is not taken, and is no one's.
bool holderRuns(const QLockFile& file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return file.getLockInfo(&pid, &host, &application) && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

bool isFolder(const ZipArchive::Entry& entry)
{
    return entry.name.endsWith(QLatin1Char('/'));
}

// The folder a relative path lies in; "" for the top.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Modes come from here, not from the archive: an archive made without them
// would leave the program unable to start, one made carelessly would leave
// files anyone may change.
fs::perms modeFor(const ZipArchive::Entry& entry, const QString& path, const QString& program)
{
    const bool runnable = path == program || parentOf(path) == parentOf(program) || (entry.mode & 0100) != 0;
    return runnable ? fs::perms(0755) : fs::perms(0644);
}

// Every change the swap makes, in order, written to the journal's steps:
// folders before what they hold, the program last. What was staged is what
// the release holds, so the staging folder is walked, and nothing of it is
// kept in memory but a count.
bool plan(const QString& root, const QString& program, const Journal& journal, UpdateTree::Result& result)
{
    const QDir dir(root);
    const QString staged = journal.staging + QStringLiteral("/new/");
    const std::string top = native(dir.filePath(staged)).native();
    UpdateJournal::StepsWriter steps(root, journal);
    QString reason;
    const auto add = [&](const Step& s) {
        if (!steps.add(s, &reason))
            result = {Kind::notStaged, reason, {}};
        return result.kind == Kind::installed;
    };
    qint64 asides = 0;
    const auto fileStep = [&](const QString& name) {
        const QFileInfo old(dir.filePath(name));
        if (old.isDir() && !old.isSymLink()) {
            result = {Kind::notReplaced, QStringLiteral("a folder is in the way of the file ") + old.filePath(), name};
            return false;
        }
        if (old.exists() || old.isSymLink())
            return add({Step::Kind::replaced, name, staged + name,
                        journal.staging + QStringLiteral("/old/") + QString::number(asides++)});
        return add({Step::Kind::added, name, staged + name, {}});
    };
    bool hasProgram = false;
    std::error_code code;
    // Each folder comes before what it holds.
    for (fs::recursive_directory_iterator it(native(dir.filePath(staged)), code), end; !code && it != end;
         it.increment(code)) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().native().substr(top.size())));
        if (it->symlink_status(code).type() == fs::file_type::directory) {
            const QFileInfo info(dir.filePath(name));
            if (info.isDir() && !info.isSymLink())
                continue;
            if (info.exists() || info.isSymLink()) {
                result = {Kind::notReplaced, QStringLiteral("a file is in the way of the folder ") + info.filePath(), name};
                return false;
            }
            if (!add({Step::Kind::createdFolder, name, {}, {}}))
                return false;
        } else if (name == program) {
            hasProgram = true;
        } else if (!fileStep(name)) {
            return false;
        }
    }
    if (code) {
        result = {Kind::notStaged, QStringLiteral("cannot read the staged files: ") + UpdateJournal::message(code), {}};
        return false;
    }
    if (hasProgram && !fileStep(program))
        return false;
    if (!steps.commit(&reason)) {
        result = {Kind::notStaged, reason, {}};
        return false;
    }
    return true;
}

// Writes entry under into, a file straight from archive, at the path its
// check found; "" when it is written, else why not: with full set when the
// disk had no room for it, with refused when the archive is at fault.
QString stageEntry(ZipArchive::Reader& archive, const ZipArchive::Entry& entry, const QDir& into, const QString& program,
                   bool* full, bool* refused)
{
    const std::optional<QString> path = ReleaseCheck::pathOf(entry);
    if (!path) {
        *refused = true;
        return QStringLiteral("unsafe name in the archive: ") + quoted(entry.name);
    }
    const QString target = into.filePath(*path);
    // A folder entry, empty or not, is a folder of the staged tree.
    if (!QDir().mkpath(isFolder(entry) ? target : QFileInfo(target).path()))
        return QStringLiteral("cannot create a folder for ") + quoted(entry.name);
    if (isFolder(entry))
        return QString();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::NewOnly)) {
        // Only this archive writes into the staging folder: a file there is its own twice.
        *refused = file.exists();
        *full = errno == ENOSPC;
        return QStringLiteral("cannot write %1: %2").arg(quoted(entry.name), file.errorString());
    }
    QString why;
    if (!archive.copy(entry, file, &why)) {
        // A write the disk had no room for says so; else the file's fault, or the archive's.
        const bool written = file.error() == QFileDevice::NoError;
        *full = !written && (file.error() == QFileDevice::ResourceError || errno == ENOSPC);
        *refused = written;
        return QStringLiteral("cannot write %1: %2").arg(quoted(entry.name), written ? why : file.errorString());
    }
    file.close();
    std::error_code code;
    fs::permissions(native(target), modeFor(entry, *path, program), code);
    if (code)
        return QStringLiteral("cannot set the mode of %1: %2").arg(quoted(entry.name), UpdateJournal::message(code));
    return QString();
}

// Writes every entry of archive under staging, one at a time; "" when all
// are written, else why not, with full set when the disk had no room and
// refused when the archive is at fault.
QString stage(ZipArchive::Reader& archive, const QString& staging, const QString& program, bool* full, bool* refused)
{
    const QDir into(QDir(staging).filePath(QStringLiteral("new")));
    if (!QDir().mkpath(QDir(staging).filePath(QStringLiteral("old"))) || !QDir().mkpath(into.path()))
        return QStringLiteral("cannot create ") + staging;
    QString failure;
    QString unread;
    const bool whole = archive.each(
        [&](const ZipArchive::Entry& entry) {
            failure = stageEntry(archive, entry, into, program, full, refused);
            return failure.isEmpty();
        },
        &unread);
    if (whole || !failure.isEmpty())
        return failure;
    *refused = true;
    return QStringLiteral("cannot read the archive: ") + unread;
}

// Whether a new version that confirmed itself holds the journal under root
// (holdConfirmation()).
bool confirmationHeld(const QString& root)
{
    const int fd = ::open(QFile::encodeName(QDir(root).filePath(UpdateJournal::fileName)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Whether running is the new version of the swap under root, and has
// confirmed itself: it runs a file the swap brought in and answers as the
// build the install now names.
bool confirmedInstance(const UpdateTree::RunningInstance& running, const QString& root, const Journal& journal)
{
    QFile version(QDir(root).filePath(QLatin1String(UpdateTree::versionFile)));
    const QString build = version.open(QIODevice::ReadOnly) ? QString::fromUtf8(version.read(256)).trimmed() : QString();
    return running.confirmed && running.pid > 0 && !build.isEmpty() && running.build == build
           && TrialProcesses::runsNewFile(running.pid, root, journal);
}

} // namespace

namespace UpdateTree {

void setStepHook(std::function<void(const QString& step)> hook)
{
    UpdateJournal::setStepHook(std::move(hook));
}

std::shared_ptr<QLockFile> lock(const QString& root, bool* busy, int waitMs)
{
    auto file = std::make_shared<QLockFile>(QDir(root).filePath(UpdateJournal::lockName));
    // An install outlives any age limit; only a dead holder frees the lock.
    file->setStaleLockTime(0);
    const bool held = file->tryLock(waitMs);
    if (busy)
        *busy = !held && file->error() == QLockFile::LockFailedError && holderRuns(*file);
    return held ? file : nullptr;
}

Result place(ZipArchive::Reader& archive, const QString& root, const QString& program, const QString& version)
{
    QString reason;
    if (present(QDir(root).filePath(UpdateJournal::fileName))) {
        // An earlier swap was not finished: recover() at the next start sees to it first.
        return {Kind::notStaged, QStringLiteral("an earlier update of this folder is not finished"), {}};
    }
    // Beside the install, on its file system, so every move is a rename.
    Journal journal;
    journal.root = QDir(root).absolutePath();
    journal.staging = UpdateJournal::stagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    journal.version = version;
    const QString staging = QDir(root).filePath(journal.staging);
    auto cleanUp = [&staging] { QDir(staging).removeRecursively(); };
    // Known before a byte is written: the new files sit beside the old ones
    // until the swap is over.
    const qint64 needed = archive.unpackedBytes();
    if (const QStorageInfo disk(root); disk.isValid() && disk.bytesAvailable() < needed)
        return {Kind::noRoom,
                QStringLiteral("the update unpacks to %1 bytes, %2 are free in %3").arg(needed).arg(disk.bytesAvailable()).arg(root),
                {}};
    step(QStringLiteral("stage"));
    bool full = false;
    bool refused = false;
    if (const QString failure = stage(archive, staging, program, &full, &refused); !failure.isEmpty()) {
        cleanUp();
        return {refused ? Kind::refused : full ? Kind::noRoom : Kind::notStaged, failure, {}};
    }
    Result result;
    step(QStringLiteral("plan"));
    if (!plan(root, program, journal, result)) {
        cleanUp();
        return result;
    }
    journal.state = QStringLiteral("swapping");
    step(QStringLiteral("journal"));
    if (!UpdateJournal::write(root, journal, &reason)) {
        cleanUp();
        return {Kind::notStaged, reason, {}};
    }
    const bool read = UpdateJournal::eachStep(root, journal, UpdateJournal::Order::oldestFirst, [&](const Step& s) {
        if (UpdateJournal::perform(root, s, &reason))
            return true;
        result = {Kind::notReplaced, reason, s.path};
        return false;
    }, &reason);
    if (!read && result.kind == Kind::installed)
        result = {Kind::notReplaced, reason, {}};
    if (result.kind == Kind::installed) {
        if (const QString failure = startsAs(QDir(root).filePath(program), version); !failure.isEmpty())
            result = {Kind::didNotStart, failure, program};
    }
    if (result.kind == Kind::installed) {
        if (UpdateJournal::setState(root, journal, QStringLiteral("placed"), &reason))
            return result;
        result = {Kind::notReplaced, reason, {}};
    }
    QString undone;
    if (!UpdateJournal::finishUndo(root, journal, &undone)) {
        // What could not be put back waits in the staging folder for recover().
        result.kind = Kind::mixed;
        result.reason += QStringLiteral("; ") + undone + QStringLiteral("; the old files are kept in ") + staging;
    }
    return result;
}

bool commit(const QString& root, QString* reason)
{
    QString why;
    std::optional<Journal> journal = UpdateJournal::read(root, &why);
    if (journal) {
        // Said where there is room; removing the journal, which needs none,
        // is what makes the swap final.
        QString unsaid;
        UpdateJournal::setState(root, *journal, committed, &unsaid);
    }
    const bool ok = journal && UpdateJournal::remove(root, *journal, &why);
    if (!ok && reason)
        *reason = why;
    return ok;
}

bool confirm(const QString& root, QString* reason)
{
    QString why;
    std::optional<Journal> journal = UpdateJournal::read(root, &why);
    bool ok = journal.has_value();
    if (ok && journal->state != committed) {
        ok = journal->state == QStringLiteral("placed") && UpdateJournal::setState(root, *journal, committed, &why);
        if (!ok && why.isEmpty())
            why = QStringLiteral("the update journal says ") + journal->state;
    }
    if (!ok && reason)
        *reason = why;
    return ok;
}

bool isConfirmed(const QString& root)
{
    QString why;
    const std::optional<Journal> journal = UpdateJournal::read(root, &why);
    return (journal && journal->state == committed) || confirmationHeld(root);
}

bool rollBack(const QString& root, QString* reason, bool* confirmed)
{
    QString why;
    std::optional<Journal> journal = UpdateJournal::read(root, &why);
    const bool kept = journal && (journal->state == committed || confirmationHeld(root));
    if (confirmed)
        *confirmed = kept;
    // Nothing of a version that did not confirm itself runs on.
    if (journal && !kept)
        TrialProcesses::end(root, *journal);
    const bool ok = journal
                    && (kept ? UpdateJournal::remove(root, *journal, &why)
                             : UpdateJournal::finishUndo(root, *journal, &why));
    if (!ok && reason)
        *reason = why;
    return ok;
}

bool holdConfirmation(const QString& root)
{
    // Kept open for the process's life: the lock goes with the process.
    static int held = -1;
    const int fd = ::open(QFile::encodeName(QDir(root).filePath(UpdateJournal::fileName)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (held >= 0)
        ::close(held);
    held = fd;
    return true;
}

Recovery recover(const QString& root, int waitMs, const std::function<std::optional<RunningInstance>()>& askRunning)
{
    Recovery recovery;
    const QDir dir(root);
    const bool journalThere = present(dir.filePath(UpdateJournal::fileName));
    const QStringList leftovers{UpdateJournal::stagingPrefix + QLatin1Char('*'), UpdateJournal::temporaryPattern,
                                UpdateJournal::probePrefix + QLatin1Char('*'), UpdateJournal::doubtName};
    const QStringList staged = dir.entryList(leftovers, QDir::AllEntries | QDir::Hidden | QDir::System);
    // A lock a killed process left goes too, once taken over.
    if (!journalThere && staged.isEmpty() && !present(dir.filePath(UpdateJournal::lockName)))
        return recovery;
    bool busy = false;
    const std::shared_ptr<QLockFile> held = lock(root, &busy, waitMs);
    if (!held && busy)
        return {Recovery::Kind::busy, QStringLiteral("another process is updating ") + root, {}, {}, {}, {}};
    // A folder this process may not write: a swap there stays as it is.
    if (!held)
        return {journalThere ? Recovery::Kind::failed : Recovery::Kind::unwritable,
                root + QStringLiteral(" cannot be written"), {}, {}, {}, {}};
    QString keep;
    if (present(dir.filePath(UpdateJournal::fileName))) {
        std::optional<Journal> journal = UpdateJournal::read(root, &recovery.reason);
        keep = journal ? journal->staging : QString();
        const bool undoneBefore = journal && journal->state == QStringLiteral("undone");
        std::optional<RunningInstance> running;
        if (!journal) {
            // Neither its steps nor its state are known: nothing is touched.
            recovery.kind = Recovery::Kind::damaged;
        } else if (journal->state == committed) {
            recovery.kind = Recovery::Kind::finished;
        } else if (undoneBefore) {
            // Undone whole; only the journal was left to go.
            recovery.kind = Recovery::Kind::undone;
        } else if (confirmationHeld(root)) {
            recovery.kind = Recovery::Kind::finished;
            recovery.reason = QStringLiteral("the new version runs and confirmed itself");
        } else if (running = askRunning ? askRunning() : std::nullopt;
                   running && journal->damage.isEmpty() && confirmedInstance(*running, root, *journal)) {
            recovery.kind = Recovery::Kind::finished;
            recovery.reason = QStringLiteral("build %1 runs as process %2 and confirmed itself")
                                  .arg(running->build)
                                  .arg(running->pid);
        } else if (!journal->damage.isEmpty()) {
            // Undone by steps that are not all of them, the install would be
            // left half old, half new: it stays as it is for the user to
            // install again.
            recovery.kind = Recovery::Kind::damaged;
            recovery.reason = journal->damage;
        } else {
            // A swap that was never confirmed goes back to the old files,
            // and what its trial left running ends.
            recovery.kind = Recovery::Kind::undone;
            TrialProcesses::end(root, *journal);
            if (!UpdateJournal::finishUndo(root, *journal, &recovery.reason))
                recovery.kind = Recovery::Kind::failed;
        }
        QString build;
        if (recovery.kind == Recovery::Kind::damaged) {
            recovery.version = DamagedSwap::versionOf(root, journal);
            if (DamagedSwap::installedAgain(root, recovery.version, &build)) {
                // The user did what they were told: the install is whole
                // again, and what the swap kept goes with its record.
                recovery.kind = Recovery::Kind::finished;
                recovery.reason = QStringLiteral("Kesto Viruz %1 was installed again over an interrupted update (%2)")
                                      .arg(build, recovery.reason);
                std::error_code code;
                fs::remove(native(dir.filePath(UpdateJournal::fileName)), code);
                if (code) {
                    recovery.kind = Recovery::Kind::failed;
                    recovery.reason = QStringLiteral("cannot remove the update journal: ") + UpdateJournal::message(code);
                }
            } else {
                recovery.journal = dir.absoluteFilePath(UpdateJournal::fileName);
            }
        } else if (recovery.kind == Recovery::Kind::finished || undoneBefore) {
            if (!UpdateJournal::remove(root, *journal, &recovery.reason))
                recovery.kind = Recovery::Kind::failed;
        }
        if (recovery.kind == Recovery::Kind::finished || recovery.kind == Recovery::Kind::undone)
            keep.clear();
    }
    // A damaged record keeps every staging folder: which one holds the old
    // files its steps set aside may be what was damaged.
    const bool keepAll = recovery.kind == Recovery::Kind::damaged || recovery.kind == Recovery::Kind::failed;
    for (const QString& name : dir.entryList(leftovers, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (keepAll && (name.startsWith(UpdateJournal::stagingPrefix) || name == UpdateJournal::doubtName)) {
            if (recovery.kind == Recovery::Kind::damaged && name != UpdateJournal::doubtName)
                recovery.kept.append(DamagedSwap::keptIn(root, name));
            continue;
        }
        if (name == keep)
            continue;
        std::error_code code;
        fs::remove_all(native(dir.filePath(name)), code);
        if (!code)
            recovery.removed.append(name);
    }
    return recovery;
}

QString buildOf(const QString& program, QString* why)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForFinished(startTimeoutMs)) {
        *why = QStringLiteral("the new program did not start: ")
               + (process.error() == QProcess::FailedToStart ? process.errorString() : QStringLiteral("no answer in 20 s"));
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QStringLiteral("the new program ended with code %1").arg(process.exitCode());
        return QString();
    }
    static const QRegularExpression build(QStringLiteral("\\bbuild (\\S+)\\s*$"));
    const QString answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch match = build.match(answer);
    if (!match.hasMatch() || !UpdateFeed::isValidVersion(match.captured(1))) {
        *why = QStringLiteral("the new program reports \"%1\"").arg(answer.left(200));
        return QString();
    }
    return match.captured(1);
}

QString startsAs(const QString& program, const QString& version)
{
    step(QStringLiteral("run --version"));
    QString why;
    const QString build = buildOf(program, &why);
    if (build.isEmpty())
        return why;
    if (UpdateFeed::compareVersions(build, version) != 0)
        return QStringLiteral("the new program reports build %1, not build %2").arg(build, version);
    return QString();
}

Install installOf(const QString& runningPath)
{
    const QFileInfo running(runningPath);
    QDir folder = running.dir();
    // A release's tree holds its version file, and while it is updated a
    // journal that names it as its root; the program that runs may lie any
    // number of folders down.
    for (;;) {
        QString reason;
        const std::optional<Journal> journal = present(folder.filePath(UpdateJournal::fileName))
                                                   ? UpdateJournal::read(folder.absolutePath(), &reason)
                                                   : std::nullopt;
        if ((journal && journal->root == folder.absolutePath())
            || QFileInfo(folder.filePath(QLatin1String(versionFile))).isFile()) {
            const QString named = folder.absoluteFilePath(QLatin1String(programName));
            return {folder.absolutePath(), present(named) ? named : running.absoluteFilePath()};
        }
        if (folder.isRoot() || !folder.cdUp())
            break;
    }
    // No release's tree: the program's own folder, or the one above "bin"
    // with the program a user starts there.
    QDir root = running.dir();
    const QString named = root.absoluteFilePath(QStringLiteral("kesto-viruz"));
    if (root.dirName() != QStringLiteral("bin"))
        return {root.absolutePath(), running.absoluteFilePath()};
    root.cdUp();
    return {root.absolutePath(), present(named) ? named : running.absoluteFilePath()};
}

} // namespace UpdateTree
