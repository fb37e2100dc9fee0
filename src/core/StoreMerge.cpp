#include "core/StoreMerge.h"

#include "core/MergeById.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

template <typename T, typename Date>
void newestFirst(QList<T>& records, Date date)
{
    std::stable_sort(records.begin(), records.end(), [&date](const T& a, const T& b) { return date(a) > date(b); });
}

// Of two versions edited apart, the one with the lesser content name keeps
// the place: any computer merging the two chooses the same.
template <typename T>
bool lesserContent(const T& a, const T& b)
{
    return Revision::hashOf(a.content()) < Revision::hashOf(b.content());
}

// A version that lost the place, as a record of its own beside it: the same
// id each time the same version meets it, on every computer. Returns the
// copies made now; none for a version already kept or buried.
template <typename T>
QList<T> keepBeside(QList<T>& records, const QList<T>& lost, const Tombstones& deleted,
                    const std::function<void(T& copy, const T& original)>& mark)
{
    QSet<QUuid> ids;
    for (const T& record : records)
        ids.insert(record.id);
    QList<T> made;
    for (const T& version : lost) {
        T copy = version;
        copy.id = QUuid::createUuidV5(version.id, version.content());
        copy.rev = {};
        mark(copy, version);
        if (ids.contains(copy.id) || deleted.buries(copy.id, copy.rev))
            continue;
        ids.insert(copy.id);
        records << copy;
        made << copy;
    }
    return made;
}

// A copy that now says what its original says (both computers kept the
// other's version beside their own, then chose the same one) is one too many.
template <typename T>
void dropRedundantCopies(QList<T>& records)
{
    QHash<QUuid, const T*> byId;
    for (const T& record : records)
        byId.insert(record.id, &record);
    QSet<QUuid> redundant;
    for (const T& record : records) {
        if (!record.copyOf)
            continue;
        const T* original = byId.value(*record.copyOf);
        if (!original)
            continue;
        T a = record;
        T b = *original;
        a.id = b.id;
        a.copyOf = b.copyOf;
        if (sameContent(a, b))
            redundant.insert(record.id);
    }
    records.removeIf([&redundant](const T& r) { return redundant.contains(r.id); });
}

} // namespace

namespace StoreMerge {

History history(const ::History& base, const ::History& mine, const ::History& theirs, const QString& own)
{
    History out;
    out.history.deleted = mine.deleted;
    out.history.deleted.unite(theirs.deleted);
    Merged<HistoryEntry> merged = mergeRecords<HistoryEntry>(base.entries, mine.entries, theirs.entries,
                                                             out.history.deleted, lesserContent<HistoryEntry>, own);
    QList<HistoryEntry>& entries = merged.records;
    out.keptTwice = keepBeside<HistoryEntry>(entries, merged.apart, out.history.deleted,
                                             [&entries](HistoryEntry& copy, const HistoryEntry& original) {
        copy.copyOf = original.id;
        // One recording, one owner: deleting either entry must not take the other's audio.
        const bool shared = std::any_of(entries.cbegin(), entries.cend(), [&copy](const HistoryEntry& e) {
            return e.audioFile == copy.audioFile;
        });
        if (shared)
            copy.audioFile.reset();
    });
    dropRedundantCopies(entries);
    newestFirst(entries, [](const HistoryEntry& e) { return e.date; });
    out.history.entries = entries;
    return out;
}

Notes notes(const NotesStore& base, const NotesStore& mine, const NotesStore& theirs, const QSet<QUuid>& editing,
            const QString& own)
{
    Notes out;
    NotesStore& store = out.store;
    store.deletedNotes = mine.deletedNotes;
    store.deletedNotes.unite(theirs.deletedNotes);
    store.deletedFolders = mine.deletedFolders;
    store.deletedFolders.unite(theirs.deletedFolders);
    // The later change keeps the place; the one being typed into always does.
    const auto mineInPlace = [&editing](const Note& m, const Note& t) {
        if (editing.contains(m.id))
            return true;
        return m.updated != t.updated ? m.updated > t.updated : lesserContent(m, t);
    };
    Merged<Note> merged
        = mergeRecords<Note>(base.notes, mine.notes, theirs.notes, store.deletedNotes, mineInPlace, own);
    out.keptTwice = keepBeside<Note>(merged.records, merged.apart, store.deletedNotes,
                                     [](Note& copy, const Note& original) { copy.copyOf = original.id; });
    dropRedundantCopies(merged.records);
    store.notes = merged.records;
    newestFirst(store.notes, [](const Note& n) { return n.updated; });
    // A folder renamed in two places takes one name; nothing said is in it.
    // A name the user gave wins over a first one: a starter folder has the
    // same id on every computer, named in each one's interface language.
    const auto renamedInPlace = [](const NoteFolder& m, const NoteFolder& t) {
        if (m.rev.isEmpty() != t.rev.isEmpty())
            return !m.rev.isEmpty();
        return lesserContent(m, t);
    };
    store.folders = mergeRecords<NoteFolder>(base.folders, mine.folders, theirs.folders, store.deletedFolders,
                                             renamedInPlace, own)
                        .records;
    return out;
}

Config config(const Config& base, const Config& mine, const Config& theirs, const QString& own)
{
    const QJsonObject b = QJsonDocument::fromJson(base.encode()).object();
    const QJsonObject m = QJsonDocument::fromJson(mine.encode()).object();
    const QJsonObject t = QJsonDocument::fromJson(theirs.encode()).object();
    QJsonObject out;
    QStringList keys = m.keys() + t.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        // A setting changed only here is the app's; otherwise the file's.
        const QJsonValue chosen = m.value(key) != b.value(key) && t.value(key) == b.value(key) ? m.value(key) : t.value(key);
        if (!chosen.isUndefined())
            out.insert(key, chosen);
    }
    Config merged = Config::decode(QJsonDocument(out).toJson()).value_or(theirs);

    merged.deletedWords = mine.deletedWords;
    merged.deletedWords.unite(theirs.deletedWords);
    merged.deletedSnippets = mine.deletedSnippets;
    merged.deletedSnippets.unite(theirs.deletedSnippets);
    Merged<VocabularyWord> words = mergeRecords<VocabularyWord>(base.vocabulary, mine.vocabulary, theirs.vocabulary,
                                                                merged.deletedWords, lesserContent<VocabularyWord>, own);
    keepBeside<VocabularyWord>(words.records, words.apart, merged.deletedWords, [](VocabularyWord&, const VocabularyWord&) {});
    merged.vocabulary = words.records;
    Merged<Snippet> snippets = mergeRecords<Snippet>(base.snippets, mine.snippets, theirs.snippets,
                                                     merged.deletedSnippets, lesserContent<Snippet>, own);
    keepBeside<Snippet>(snippets.records, snippets.apart, merged.deletedSnippets, [](Snippet&, const Snippet&) {});
    merged.snippets = snippets.records;
    return merged;
}

} // namespace StoreMerge
