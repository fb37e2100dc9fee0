#pragma once

#include <QStringList>

// The copies a sync client makes of a store file that two computers changed
// at once: Syncthing's "history.sync-conflict-<date>-<time>-<device>.json",
// Nextcloud's (and others') "history (conflicted copy <...>).json".
namespace ConflictCopies {

// The paths of the conflict copies lying beside the store at storePath, oldest name first.
QStringList of(const QString& storePath);

} // namespace ConflictCopies
