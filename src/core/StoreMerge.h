#pragma once

#include "core/Config.h"
#include "core/Deletions.h"
#include "core/History.h"
#include "core/NotesStore.h"

// How two versions of a store that parted become one: what the application
// holds and a file changed under it, or what an earlier run kept elsewhere
// and the data folder's file. Nothing that was deleted comes back.
namespace StoreMerge {

// Entries of both, newest first; where both have an entry, the first's.
QList<HistoryEntry> history(const QList<HistoryEntry>& first, const QList<HistoryEntry>& second,
                            const Deletions& deleted);

struct Notes
{
    NotesStore store;
    // The versions of notes edited on both sides that lost: the older edit.
    QList<Note> superseded;
};
// Notes of both, newest change first; where both have a note, the one edited
// last (the first's at the same time). Notes of a deleted folder go with it.
Notes notes(const NotesStore& first, const NotesStore& second, const Deletions& deleted);

// The first's settings, with the words and snippets of both.
Config config(const Config& first, const Config& second, const Deletions& deleted);

} // namespace StoreMerge
