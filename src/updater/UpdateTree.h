#pragma once

#include "platform/ZipArchive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// The files of a verified update archive, checked and swapped into an
// install one rename at a time, with a journal beside the install that
// says how to undo every step. The program is swapped last and put back
// first, so the install always holds a program that starts; whatever a
// killed process left half-way, recover() finishes or undoes at the next
// start. Any thread; one install per folder at a time (lock()).
namespace UpdateTree {

// Where a release's archive names its own build number; it also marks the
// top of an installed tree.
inline constexpr auto versionFile = "share/kesto-viruz/version";
// What a user starts, relative to the top of a release's tree.
inline constexpr auto programName = "bin/kesto-viruz";

struct Result
{
    enum class Kind {
        installed,    // the new files are in place; the old ones wait in the journal until commit()
        notStaged,    // its files could not be written beside the install; nothing was touched
        notReplaced,  // a file could not be replaced; the old files are back
        didNotStart,  // the new program did not start; the old files are back
        mixed,        // putting the old files back failed too; recover() tries again
        noRoom,       // its files do not fit on the install's disk; nothing was touched
        refused,      // the archive is not what its check found; nothing was touched
    };
    Kind kind = Kind::installed;
    QString reason; // lower-case, for the log
    QString file;   // the file that could not be replaced, inside the install
};

// The install lock of root, held for the whole install, waiting up to waitMs
// for it; null when another running process holds it (busy) or it cannot be
// made.
std::shared_ptr<QLockFile> lock(const QString& root, bool* busy = nullptr, int waitMs = 0);

// Writes the archive's files beside the install under root, once it is
// sure they fit, a file at a time straight from the archive, swaps them in,
// and checks that root/program starts and reports version; on any failure
// the old files are put back. When installed, the old files are kept until
// commit() or rollBack(). The archive must have passed ReleaseCheck::check(). The caller
// holds lock(root).
Result place(ZipArchive::Reader& archive, const QString& root, const QString& program, const QString& version);
// The new files stay: the old ones and the journal go, also when the disk
// has no room left. False with why.
bool commit(const QString& root, QString* reason = nullptr);
// Records that the new version runs: from then on the swap is only ever
// finished, never undone. The new version calls it while the old one holds
// the lock and waits for it. False with why.
bool confirm(const QString& root, QString* reason = nullptr);
// In the new version, once it confirmed itself: holds that for as long as
// this process runs, on the journal, where a start sees it without asking
// this process and without room on the disk. False when there is no journal.
bool holdConfirmation(const QString& root);
// Whether the new version of the swap under root confirmed itself: the
// journal says so, or the new version holds its confirmation.
bool isConfirmed(const QString& root);
// The old files come back, unless the new version confirmed itself: then
// the swap is finished instead and confirmed is set. False with why; the
// journal then stays.
bool rollBack(const QString& root, QString* reason = nullptr, bool* confirmed = nullptr);

// The running instance of the application, as it answers a start that asks.
struct RunningInstance
{
    qint64 pid = 0;
    QString build;
    // It answered its trial start: it is the user's program, whatever the
    // journal could record of it.
    bool confirmed = false;
};

struct Recovery
{
    // busy: another running process holds the install; unwritable: the
    // install cannot be changed, and holds no swap to finish; damaged: the
    // record of a swap is not whole, so it can be neither undone nor taken
    // as finished, and the install is left as it is.
    enum class Kind { nothing, busy, unwritable, finished, undone, failed, damaged };
    Kind kind = Kind::nothing;
    QString reason;      // lower-case, for the log
    QStringList removed; // leftovers removed, relative to root
    QString version;     // for damaged: the build the swap put in, for the user to install again
    // For damaged: the journal, absolute, and what is kept for it: the
    // staging folders, relative to root, with what each holds.
    QString journal;
    QStringList kept;
};
// Run at every start: finishes a committed swap, undoes any other one left
// half-way (ending what its trial left running), and removes staging
// folders and journal files no install needs. A swap whose record is
// damaged is left as it is, its staging folders with the old files kept,
// until the install is seen installed again: its program and version file
// changed since a start found it so, and both name the build the swap put
// in or a later one. A swap whose new version
// runs and holds its confirmation (holdConfirmation()), or answers
// askRunning that it confirmed itself, is finished too, never undone and
// never ended, however slow it is to answer: its confirmation may be what
// a full disk kept from the journal. Waits up to waitMs for another process
// that holds the install lock, and does nothing while it still does.
Recovery recover(const QString& root, int waitMs = 0,
                 const std::function<std::optional<RunningInstance>()>& askRunning = {});

// Runs program with "--version": "" when it answers with this build number,
// else what went wrong.
QString startsAs(const QString& program, const QString& version);
// The build program answers "--version" with; "" with why when it does not.
QString buildOf(const QString& program, QString* why);

struct Install
{
    QString root;    // the folder an update replaces
    QString program; // what a user starts there, absolute
};
// The install a process started from runningPath belongs to: the tree
// whose version file, or whose update journal naming it, lies in a folder
// above it, however far up, with that tree's
// "bin/kesto-viruz" as its program however that starts the file that runs.
// Outside such a tree, the folder above "bin", else the file's own folder,
// and runningPath itself.
Install installOf(const QString& runningPath);

// Called before each change to the file system with what it is about to
// do; tests stop the process there.
void setStepHook(std::function<void(const QString& step)> hook);

} // namespace UpdateTree
