#pragma once

#include "core/Config.h"
#include "core/History.h"
#include "core/NotesStore.h"

#include <QSet>

// How the application's version of a store (mine) and another (theirs: the
// file changed on disk, a sync client's conflict copy, a copy kept from a
// full disk) become one: every record of both, less what either side's
// tombstones bury; a record edited on one side takes that edit; one edited
// apart on both stays where it was in one version and is kept beside it in
// the other, as a record of its own. base (what the application last read
// from or wrote to the file) only tells apart two versions written by an
// older version of the app, which keeps no revisions.
namespace StoreMerge {

struct History
{
    ::History history; // entries newest first, the deletions of both
    // Entries edited apart: the versions kept beside, made by this merge.
    QList<HistoryEntry> keptTwice;
};
// own: the instance whose memory mine is, when it is (see editedAsOwnElsewhere).
History history(const ::History& base, const ::History& mine, const ::History& theirs, const QString& own = {});

struct Notes
{
    NotesStore store; // notes newest change first
    // Notes edited apart: the versions kept beside, made by this merge.
    QList<Note> keptTwice;
};
// A note being typed into (editing) keeps its place: the editor holds it.
Notes notes(const NotesStore& base, const NotesStore& mine, const NotesStore& theirs, const QSet<QUuid>& editing = {},
            const QString& own = {});

// Each setting as the side that changed it has it (theirs when both did);
// words and snippets record by record, one edited apart on both kept twice.
Config config(const Config& base, const Config& mine, const Config& theirs, const QString& own = {});

} // namespace StoreMerge
