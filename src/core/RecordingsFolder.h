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

// This app's mark on the data folder: twelve hex digits made from its
// instance id (Instance), the same at every start. The name of every
// recording made here carries it, for the data folder may be shared with
// other computers (a sync client), and what another one is still recording
// is not this one's to recover.
QString ownMark();
// A new recording's file name: "kesto-" ("phone-" for an upload) + the id in
// upper case + "." + this app's mark + "." + extension. The name is written
// down outside the data folder as begun here (see isOwn).
QString newName(const QUuid& id, const QString& extension, bool phone = false);
// Whether the recording of that file name was begun here, by what this
// computer wrote down, never by its name alone: a cloned disk brings along
// the instance id, and the mark with it, but not the recordings the clone
// begins since.
bool isOwn(const QString& name);
// Writes down a recording taken over from another computer as this one's.
void claim(const QString& name);
// Forgets the recordings that are in neither folder any more.
void forgetGone();

// A new recording's id, which its file name carries: a time-ordered UUID
// (version 7) holding the moment the recording began, so that what a crash
// leaves of it is dated by when it was said, not by when it was found.
QUuid newId(const QDateTime& startedAt);
// When the recording of that id began; none for an id that holds no time.
std::optional<QDateTime> startedAt(const QUuid& id);

} // namespace RecordingsFolder
