#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Where recordings wait for their transcript, or for room in the data folder:
// the data folder's own "recordings" folder, and a fallback folder of this
// data folder outside it, used only for what the data folder could not take.
// Nothing else is ever put in either.
namespace RecordingsFolder {

// Free space a new recording needs in the data folder: a few seconds of
// speech. What does not fit later is held in memory and written anew once
// the recording ends (WavWriter), so no more is asked for.
inline constexpr qint64 roomForNew = 256 * 1024;

// The folder for a new recording, created; logs when it is the fallback.
QString forNew();
// The data folder's "recordings" folder, then the fallback.
QStringList all();
// Where a waiting recording of that name lies, or "" when in neither folder.
QString locate(const QString& name);
// Whether path lies directly in one of the two folders.
bool holds(const QString& path);
// Moves a recording waiting in the fallback folder into the data folder when
// there is room for it; returns where it is now, "" when it is nowhere.
QString moveIn(const QString& name);
// Whether the file system of folder has bytes free beyond a small margin.
bool hasRoom(const QString& folder, qint64 bytes);

// This computer's mark, the same at every start: twelve hex digits made from
// the machine's id and the user. The name of every recording made here
// carries it, for the data folder may be shared with other computers (a sync
// client), and what another one is still recording is not this one's to
// recover.
QString computerMark();
// A new recording's file name: "kesto-" ("phone-" for an upload) + the id in
// upper case + "." + this computer's mark + "." + extension.
QString newName(const QUuid& id, const QString& extension, bool phone = false);

// A new recording's id, which its file name carries: a time-ordered UUID
// (version 7) holding the moment the recording began, so that what a crash
// leaves of it is dated by when it was said, not by when it was found.
QUuid newId(const QDateTime& startedAt);
// When the recording of that id began; none for an id that holds no time.
std::optional<QDateTime> startedAt(const QUuid& id);

} // namespace RecordingsFolder
