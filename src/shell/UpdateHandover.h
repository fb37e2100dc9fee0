#pragma once

#include "updater/UpdateStartup.h"
#include "updater/UpdateTrial.h"

#include <QString>

class QObject;
class SingleInstance;

// The start-up side of an update: what a start asks the instance that
// runs, what it tells the user while another process finishes an update,
// and the new version's report on its first start, said to the user only
// as far as it is true.
namespace UpdateHandover {

// Asks the instance running on this data folder which version it is.
UpdateStartup::AskRunning askRunning();
// Tells the user, before this start waits, that an update is being finished.
void sayWaiting();
// Tells the user that an interrupted update of the install could be neither
// undone nor finished: which version to install again and how, where the
// previous version's files are kept, and which file to delete to start the
// folder as it is.
void sayDamaged(const UpdateTree::Recovery& recovery, const QString& root);
// In the new version, build, once it runs: reports to the process waiting
// for it, answers later starts as the version that confirmed itself, and
// says "updated" once the install records it (tried again while the app
// runs, owned by parent).
void reportReady(const QStringList& arguments, const QString& root, const QString& build, SingleInstance& instance,
                 QObject* parent);

// The application's last steps when it closed for an update, in order:
// once its event loop has ended, its windows hear what they were sent and
// close, as a quit would have closed them; once it has shut down, the new
// version's trial start runs, unless a quit was asked for in between.
void closeForTrial();
std::optional<UpdateTrial::Outcome> startTrial(int timeoutMs = UpdateTrial::defaultTimeoutMs);

} // namespace UpdateHandover
