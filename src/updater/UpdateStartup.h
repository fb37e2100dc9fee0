#pragma once

#include "updater/UpdateTree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The start of the application in an install an update may have left
// half-way. The recovery runs first, and the process that goes on is the
// program now installed: never a build the recovery took out again, nor one
// that was put in place but has not confirmed itself. Runs before the
// application object exists.
namespace UpdateStartup {

struct Start
{
    QString root;    // the install this process was started from
    QString program; // the program the install names, absolute: what a user starts
    UpdateTree::Recovery recovery;
    // What the process this one replaced had to say for the log.
    QStringList earlier;
    // Why the install's program could not be started in place of this
    // process, which must not go on then: the install no longer holds the
    // file it runs, or holds another one. "" otherwise.
    QString cannotGoOn;
    // Another process is updating the install, and this one did not wait.
    bool updating = false;
};

using AskRunning = std::function<std::optional<UpdateTree::RunningInstance>()>;

// Putting a release in place, its check and its trial start take minutes at
// most.
inline constexpr int updateWaitMs = 10 * 60 * 1000;

// The install of this process, without a recovery (a new version on its
// trial start leaves that to the old one, which holds the install).
Start withoutRecovery();
// Recovers the install and, when that changed the tree or the file this
// process runs is no longer in it, replaces this process by the install's
// program with the same arguments. askRunning asks the instance of the
// application that runs, if any, which version it is. Waits up to waitMs
// for another process that is updating the install: with updating set when
// it did not wait, else with cannotGoOn set when that process is still at
// it. Returns in the process that goes on, or with cannotGoOn set, or with
// a recovery that found the install's record damaged: no program of the
// install may go on then.
Start recover(char** argv, const AskRunning& askRunning, int waitMs);

// What a running instance answers a start that asks for its version, and
// that answer read back; none when it is not one.
QByteArray versionAnswer(const QString& build, bool confirmed);
std::optional<UpdateTree::RunningInstance> readVersionAnswer(const QByteArray& answer);

// What the recovery did, in this process or in the one it replaced, for
// the log once it is open.
QStringList logLines(const Start& start);

} // namespace UpdateStartup
