#pragma once

#include <QList>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

// The plan of one swap, kept beside the install in a file replaced in one
// rename, so it is whole or not there. Every change to the install is one
// step of it, with paths relative to the install's root; undoing a step that
// never happened, or happened and was undone already, changes nothing. The
// steps, one a file, are kept in a file of their own in the staging folder,
// written whole before the journal names it and read one at a time, so a
// release of any number of files costs the same memory.
namespace UpdateJournal {

inline const QString fileName = QStringLiteral(".kesto-update.journal");
inline const QString stagingPrefix = QStringLiteral(".kesto-update-");
// The lock an install is held by while it is changed.
inline const QString lockName = QStringLiteral(".kesto-update.lock");
// A file made only to learn whether the install can be written.
inline const QString probePrefix = QStringLiteral(".kesto-write-");
// What the install's program and version file were when a start found the
// journal damaged: a later start tells a new install of them by it.
inline const QString doubtName = QStringLiteral(".kesto-update.doubt");

struct Step
{
    enum class Kind { createdFolder, added, replaced };
    Kind kind = Kind::added;
    QString path;
    QString staged; // the new file, for added and replaced
    QString aside;  // where the old file waits, for replaced
};

struct Journal
{
    QString root;    // the install's folder, absolute: a start finds its install by it
    QString staging; // relative to root
    QString state;   // "swapping", "placed", "committed", "undone"
    QString version; // the build being put in place; "" in journals of the versions before
    // The steps of a journal that holds them itself, as the versions before
    // this one wrote it; empty when they are in the staging folder's file.
    QList<Step> listed;
    // Whether its steps file ends with a mark of their count and checksum,
    // as this version writes it.
    bool marked = true;
    // Why its steps cannot be trusted to be all of them: the steps file is
    // cut, emptied or garbled. "" when they can; nothing is undone by them
    // otherwise.
    QString damage;
};

// The file of a journal's steps, inside its staging folder.
inline const QString stepsFileName = QStringLiteral("steps");

// Writes the steps of a swap, in order, to their file; the journal that
// names them is written once they all are.
class StepsWriter final
{
public:
    StepsWriter(const QString& root, const Journal& journal);
    ~StepsWriter();
    StepsWriter(const StepsWriter&) = delete;
    StepsWriter& operator=(const StepsWriter&) = delete;

    bool add(const Step& step, QString* reason);
    // Makes the file whole on disk; false with why.
    bool commit(QString* reason);

private:
    struct File;
    std::unique_ptr<File> m_file;
};

enum class Order { oldestFirst, newestFirst };
// Visits the journal's steps in order; false when they cannot be read or
// are damaged (reason says so), or when visit returned false.
bool eachStep(const QString& root, const Journal& journal, Order order, const std::function<bool(const Step&)>& visit,
              QString* reason);

bool write(const QString& root, const Journal& journal, QString* reason);
bool setState(const QString& root, Journal& journal, const QString& state, QString* reason);
// The journal, its steps read through once: damage says why when they are
// not whole. None when the journal itself cannot be read.
std::optional<Journal> read(const QString& root, QString* reason);
// The journal's temporary files, which a kill while it is replaced leaves.
inline const QString temporaryPattern = fileName + QStringLiteral(".*");
// Removes the journal, then the staging folder (left for the next start's
// clean-up when it cannot go).
bool remove(const QString& root, const Journal& journal, QString* reason);

// Makes one change of the plan.
bool perform(const QString& root, const Step& step, QString* reason);
// Puts every old file back and removes what was added, newest first, so
// the program (swapped last) is back first. Safe to run again after a kill.
bool undo(const QString& root, const Journal& journal, QString* reason);
// Undoes, records that, and removes the journal.
bool finishUndo(const QString& root, Journal& journal, QString* reason);

// A name inside an archive or the journal that stays inside the folder it
// is unpacked into, and holds no control, format or line-separator
// character (nor one that stands for bytes that were not UTF-8).
bool safeName(const QString& name);
bool unsafeCharacter(QChar c);
bool present(const QString& path);
// A name for a log line: in quotes, its unsafe characters (as \uXXXX),
// quotes and backslashes escaped, so that no name can start a line of its
// own or turn the line around.
QString quoted(const QString& name);
std::filesystem::path native(const QString& path);
QString message(const std::error_code& code);

// Called before each change to the file system with what it is about to do.
void step(const QString& what);
void setStepHook(std::function<void(const QString& step)> hook);

} // namespace UpdateJournal
