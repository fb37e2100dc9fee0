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

// A version that lost, kept beside the winner under an id of its own: the
// same one each time the same two versions meet.
template <typename T>
void keepBeside(ThreeWay<T>& merged, const QByteArray& content)
{
    QSet<QUuid> ids;
    for (const T& record : merged.records)
        ids.insert(record.id);
    QList<T> kept;
    for (T lost : merged.lost) {
        lost.id = QUuid::createUuidV5(lost.id, content + QJsonDocument(lost.toJson()).toJson(QJsonDocument::Compact));
        if (!ids.contains(lost.id)) {
            ids.insert(lost.id);
            kept << lost;
        }
    }
    merged.lost = kept;
}

template <typename T>
ThreeWay<T> mergeUntimed(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs,
                         const StoreMerge::Written& written, const QSet<QUuid>& deleted)
{
    const bool saw = written.theirsSaw(written.base);
    return mergeThreeWay<T>(base, mine, theirs, {[saw](const T&) { return saw; }, [](const T&, const T&) { return false; }, deleted});
}

} // namespace

namespace StoreMerge {

bool Written::theirsSaw(const QDateTime& existedBy) const
{
    // Dates in the files are whole seconds: a second's grace.
    return theirs.isValid() && existedBy.isValid() && existedBy.addSecs(1) <= theirs;
}

History history(const QList<HistoryEntry>& base, const QList<HistoryEntry>& mine, const QList<HistoryEntry>& theirs,
                const Written& written, const Deletions& deleted)
{
    ThreeWay<HistoryEntry> merged = mergeThreeWay<HistoryEntry>(
        base, mine, theirs,
        {[&written](const HistoryEntry& e) { return written.theirsSaw(e.date); },
         [](const HistoryEntry&, const HistoryEntry&) { return false; }, deleted.entries});
    keepBeside(merged, QByteArrayLiteral("history"));
    History out;
    for (HistoryEntry& copy : merged.lost) {
        // One recording, one owner: deleting either entry must not take the other's audio.
        const auto winner = std::find_if(merged.records.cbegin(), merged.records.cend(),
                                         [&copy](const HistoryEntry& e) { return e.audioFile == copy.audioFile; });
        if (winner != merged.records.cend())
            copy.audioFile.reset();
    }
    out.entries = merged.records + merged.lost;
    out.keptTwice = merged.lost;
    newestFirst(out.entries, [](const HistoryEntry& e) { return e.date; });
    return out;
}

Notes notes(const NotesStore& base, const NotesStore& mine, const NotesStore& theirs, const Written& written,
            const Deletions& deleted, const QSet<QUuid>& editing)
{
    Notes out;
    auto inDeletedFolder = [&deleted](const QList<Note>& notes) {
        QSet<QUuid> ids;
        for (const Note& note : notes) {
            if (deleted.folders.contains(note.folderID))
                ids.insert(note.id);
        }
        return ids;
    };
    QSet<QUuid> gone = deleted.notes;
    gone.unite(inDeletedFolder(mine.notes)).unite(inDeletedFolder(theirs.notes));
    const ThreeWay<Note> merged = mergeThreeWay<Note>(
        base.notes, mine.notes, theirs.notes,
        {[&written](const Note& n) { return written.theirsSaw(n.created); },
         [&editing](const Note& m, const Note& t) { return editing.contains(m.id) || m.updated >= t.updated; }, gone});
    out.store.notes = merged.records;
    newestFirst(out.store.notes, [](const Note& n) { return n.updated; });
    for (const Note& lost : merged.lost) {
        const Note* kept = out.store.note(lost.id);
        if (kept && (kept->title != lost.title || kept->body != lost.body))
            out.superseded << lost;
    }
    // Deleted elsewhere while edited here: the deletion stands, the edit is kept aside.
    for (const Note& edited : mine.notes) {
        const Note* before = base.note(edited.id);
        if (before && !out.store.note(edited.id) && !gone.contains(edited.id)
            && (before->title != edited.title || before->body != edited.body))
            out.superseded << edited;
    }
    out.store.folders = mergeUntimed(base.folders, mine.folders, theirs.folders, written, deleted.folders).records;
    return out;
}

Config config(const Config& base, const Config& mine, const Config& theirs, const Written& written,
              const Deletions& deleted)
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

    ThreeWay<VocabularyWord> words = mergeUntimed(base.vocabulary, mine.vocabulary, theirs.vocabulary, written, deleted.words);
    keepBeside(words, QByteArrayLiteral("word"));
    merged.vocabulary = words.records + words.lost;
    ThreeWay<Snippet> snippets = mergeUntimed(base.snippets, mine.snippets, theirs.snippets, written, deleted.snippets);
    keepBeside(snippets, QByteArrayLiteral("snippet"));
    merged.snippets = snippets.records + snippets.lost;
    return merged;
}

} // namespace StoreMerge
