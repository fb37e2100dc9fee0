#pragma once

#include <QStringList>

// The copies a sync client makes of a store file that two computers changed
// at once, named after the store ("history.json" here):
//   Syncthing            history.sync-conflict-<date>-<time>-<device>.json
//   Nextcloud, ownCloud  history (conflicted copy <date> <time>).json, history_conflict-<date>-<time>.json
//   Dropbox              history (<who>'s conflicted copy <date>).json
//   Unison               history (conflict_on_<date>).json, history (conflict #1_on_<date>).json
//   Resilio              history.Conflict.json, history.Conflict (1).json
//   rclone bisync        history.json.conflict1, history.conflict1.json, history.json..path1
//   OneDrive             history-<COMPUTER>.json, history-<host>-safeBackup-0001.json
namespace ConflictCopies {

// The paths of the conflict copies lying beside the store at storePath, oldest name first.
QStringList of(const QString& storePath);

// Files beside the store whose names start like it but that are neither the
// store, a conflict copy, nor one this application makes (a temporary of a
// save, a file set aside): a name some other client gives its copies.
QStringList unknownBeside(const QString& storePath);

} // namespace ConflictCopies
