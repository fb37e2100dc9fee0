#pragma once

#include "core/Config.h"
#include "core/Deletions.h"
#include "core/History.h"
#include "core/NotesStore.h"

#include <QDateTime>

// How the application's version of a store (mine) and another (theirs: the
// file changed on disk) that parted from a common one (the base: what the
// application last read from or wrote to the file) become one. What only one
// side changed is taken from it; what both changed is kept twice where the
// user finds it; what either side deleted since the base, or the user this
// run, stays deleted.
namespace StoreMerge {

// When the base and theirs were written: a file written before a record
// existed (a backup restored) never deleted it.
struct Written
{
    QDateTime base;
    QDateTime theirs;

    // Whether theirs was written when a record that existed by then was there.
    bool theirsSaw(const QDateTime& existedBy) const;
};

struct History
{
    QList<HistoryEntry> entries; // newest first
    // Entries changed on both sides: theirs stays under the id, the app's
    // version is kept beside it as a copy of its own; these are the copies.
    QList<HistoryEntry> keptTwice;
};
History history(const QList<HistoryEntry>& base, const QList<HistoryEntry>& mine, const QList<HistoryEntry>& theirs,
                const Written& written, const Deletions& deleted);

struct Notes
{
    NotesStore store;
    // The versions of notes edited on both sides that lost (the older edit),
    // and the app's edits of notes deleted elsewhere.
    QList<Note> superseded;
};
// Notes newest change first; a note edited on both sides is the later edit
// (the app's at the same time, and always one being typed into: editing).
// Notes of a folder deleted this run go with it.
Notes notes(const NotesStore& base, const NotesStore& mine, const NotesStore& theirs, const Written& written,
            const Deletions& deleted, const QSet<QUuid>& editing = {});

// Each setting as the side that changed it has it (theirs when both did);
// words and snippets record by record, one changed on both kept twice.
Config config(const Config& base, const Config& mine, const Config& theirs, const Written& written,
              const Deletions& deleted);

} // namespace StoreMerge
