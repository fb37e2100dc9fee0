#include "core/StoreMerge.h"

#include "core/MergeById.h"

#include <QHash>

namespace StoreMerge {

QList<HistoryEntry> history(const QList<HistoryEntry>& first, const QList<HistoryEntry>& second,
                            const Deletions& deleted)
{
    return mergeById(first, second, [](const HistoryEntry& e) { return e.date; }, deleted.entries);
}

Notes notes(const NotesStore& first, const NotesStore& second, const Deletions& deleted)
{
    Notes out;
    QHash<QUuid, Note> latest;
    for (const Note& note : second.notes)
        latest.insert(note.id, note);
    QList<Note> preferred;
    for (const Note& note : first.notes) {
        const auto other = latest.constFind(note.id);
        if (other == latest.cend() || deleted.notes.contains(note.id)) {
            preferred << note;
            continue;
        }
        const bool otherNewer = other->updated > note.updated;
        const Note& kept = otherNewer ? *other : note;
        const Note& lost = otherNewer ? note : *other;
        if (kept.title != lost.title || kept.body != lost.body)
            out.superseded << lost;
        preferred << kept;
    }
    Deletions gone = deleted;
    auto inDeletedFolder = [&deleted](const QList<Note>& notes) {
        QSet<QUuid> ids;
        for (const Note& note : notes) {
            if (deleted.folders.contains(note.folderID))
                ids.insert(note.id);
        }
        return ids;
    };
    gone.notes.unite(inDeletedFolder(preferred)).unite(inDeletedFolder(second.notes));
    out.superseded.removeIf([&gone](const Note& note) { return gone.notes.contains(note.id); });
    out.store.notes = mergeById(preferred, second.notes, [](const Note& n) { return n.updated; }, gone.notes);
    out.store.folders = unionById(first.folders, second.folders, deleted.folders);
    return out;
}

Config config(const Config& first, const Config& second, const Deletions& deleted)
{
    Config out = first;
    out.vocabulary = unionById(first.vocabulary, second.vocabulary, deleted.words);
    out.snippets = unionById(first.snippets, second.snippets, deleted.snippets);
    return out;
}

} // namespace StoreMerge
