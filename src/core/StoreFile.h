#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// File work shared by the stores: atomic whole-file writes and setting aside a
// file that could not be decoded, so that it is never written over.
namespace StoreFile {

enum class Access {
    shared,  // default permissions
    owner,   // 0600 from the moment the temporary file exists
};

// Writes bytes to path through a temporary file that then replaces it, creating
// missing folders (0700). Returns false with a description in error on failure;
// the file as it was stays in place. A path held by setAside() is never written,
// nor a file put there, or written, since this process last read or wrote it:
// that one stays, to be read again and merged first, and true is returned.
bool write(const QString& path, const QByteArray& bytes, Access access, QString* error = nullptr);
// The same for a copy kept beside or outside the stores: the failure handler
// does not hear of it, since nothing waits to be written again.
bool writeCopy(const QString& path, const QByteArray& bytes, Access access, QString* error = nullptr);

// Moves a file, keeping it whole: a rename where both lie on one file system,
// else a copy that is checked and synced before the source goes. On failure
// the source stays, nothing is left at to, and the failure handler hears of it.
bool move(const QString& from, const QString& to, QString* error = nullptr);

// Writes bytes as "<name>.<tag>-<stamp>" beside path, in a name not taken
// yet, or in the folder elsewhere when that fails (a full disk); returns
// the path written, "" when neither took it.
QString writeBeside(const QString& path, const QByteArray& bytes, const QString& tag, const QString& elsewhere);

// Told (on the writing thread) when writes to a path start failing, once per
// run of failures, with the error; and with an empty error when a later
// write of that path succeeds, which arms it again.
using FailureHandler = std::function<void(const QString& path, const QString& error)>;
// Tells the failure handler how a write of path went that was made outside
// this file's functions (a recording): error empty when it succeeded.
void noteWrite(const QString& path, const QString& error);
// Installs handler and returns the one it replaces.
FailureHandler setFailureHandler(FailureHandler handler);

// Removes what a write interrupted at its last step left beside the stores
// ("config.json.Ab12Cd"); returns the names removed.
QStringList removeStaleTemporaries(const QString& folder);

// Reads the whole file; false when it is missing or cannot be read.
bool read(const QString& path, QByteArray* bytes);

// Whether the file at path is no longer the one this process last read or
// wrote there (another file, size, modification or change time, or it came
// or went since): something else wrote it. False for a path never read or
// written through these functions.
bool changedOnDisk(const QString& path);
// What is at path now counts as read: something that is no store to read
// again (gone, or not a file) is not a change a second time.
void acknowledge(const QString& path);

// What the file held when this process last read or wrote it, and when that
// version was written: the version a change made elsewhere is merged against.
// Empty when never read or written, missing then, or set aside since.
struct Known
{
    QByteArray bytes;
    QDateTime written;
};
Known lastKnown(const QString& path);

// Moves an undecodable file to "<name>.broken-<stamp>" beside it (a name that
// does not exist yet) and logs it. When the move fails the file stays where it
// is and the path is held: later writes to it are refused for this run, so the
// user's unreadable file is never replaced by defaults. Returns whether moved.
// With lost > 0 the file could be read but for that many of its records,
// which are left out: it is kept all the same, for their bytes.
//
// While an event handler listens, a file that changed a moment ago, or an
// empty one, is not moved: another program may still be writing it (a backup
// copying it in place, a sync client). Its path settles instead (Event::settling): it is
// left where it is, writes to it are left out (the caller merges with it and
// writes once it is read again), and once it has stopped changing settle()
// has it read again. Returns false then.
bool setAside(const QString& path, int lost = 0);

enum class Event
{
    settling, // a file that could not be read waits to stop changing
    setAside, // a file was set aside (or could not be): takeSetAside() says which
};
// Told on the thread of the read. Installs handler and returns the one it replaces.
using EventHandler = std::function<void(Event)>;
EventHandler setEventHandler(EventHandler handler);
// Whether path waits for its writer to finish.
bool isSettling(const QString& path);
// Whether any path still waits.
bool anySettling();
// Looks at the files that wait: one unchanged and not empty for a moment, or
// one that waited too long, waits no more and counts as changed on disk, so that the
// next read takes it again (and one still unreadable is set aside then).
// Returns whether any did.
bool settle();
// Ends every wait (quitting): returns the paths that waited, which from now
// on are set aside at once when read unreadable.
QStringList stopSettling();

// The files set aside since the last call, as "<name>" -> "<new name>" pairs
// (the new name empty when the move failed), oldest first.
struct SetAside
{
    QString name;
    QString keptAs;
    int lost = 0; // records left out of a file otherwise read; 0: the whole file
    bool operator==(const SetAside&) const = default;
};
QList<SetAside> takeSetAside();

// Whether writes to path are refused because it could not be set aside.
bool isHeld(const QString& path);
// Forgets every held path and what was read or written (tests).
void releaseAll();

} // namespace StoreFile
