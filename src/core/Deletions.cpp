/*
 * Reads and merges sets of deleted ids, one set per kind, from a JSON object whose keys are
 * "entries", "notes", "folders", "vocabulary" and "snippets".
 */
#include "core/Deletions.h"

#include "core/Vocabulary.h"

#include <QJsonArray>

namespace {

const QLatin1String entriesKey("entries");
const QLatin1String notesKey("notes");
const QLatin1String foldersKey("folders");
const QLatin1String wordsKey("vocabulary");
const QLatin1String snippetsKey("snippets");

// A value that is not an array gives an empty set. An item that is not a text, or not a valid id,
// reads as a null QUuid and is dropped.
QSet<QUuid> idSet(const QJsonValue& value)
{
    QSet<QUuid> ids;
    for (const QJsonValue& item : value.toArray()) {
        const QUuid id(item.toString());
        if (!id.isNull())
            ids.insert(id);
    }
    return ids;
}

} // namespace

bool Deletions::isEmpty() const
{
    return entries.isEmpty() && notes.isEmpty() && folders.isEmpty() && words.isEmpty() && snippets.isEmpty();
}

// Each set takes the union, so an id present in both is kept once.
void Deletions::add(const Deletions& other)
{
    entries.unite(other.entries);
    notes.unite(other.notes);
    folders.unite(other.folders);
    words.unite(other.words);
    snippets.unite(other.snippets);
}

Deletions Deletions::fromJson(const QJsonObject& object)
{
    // Arguments follow the member order: entries, notes, folders, words, snippets.
    return Deletions{idSet(object.value(entriesKey)), idSet(object.value(notesKey)), idSet(object.value(foldersKey)),
                     idSet(object.value(wordsKey)), idSet(object.value(snippetsKey))};
}
