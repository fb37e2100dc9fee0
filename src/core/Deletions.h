#pragma once

#include <QJsonObject>
#include <QSet>
#include <QUuid>

// The ids of what the user deleted (History entries, notes, folders, words,
// snippets), as a copy kept from a full disk by an earlier version lists
// them beside the store: merged in, they stay deleted. The stores now write
// their deletions down themselves (Tombstones).
struct Deletions
{
    QSet<QUuid> entries;
    QSet<QUuid> notes;
    QSet<QUuid> folders;
    QSet<QUuid> words;
    QSet<QUuid> snippets;

    bool operator==(const Deletions&) const = default;

    bool isEmpty() const;
    void add(const Deletions& other);

    // Ids that cannot be read are skipped.
    static Deletions fromJson(const QJsonObject& object);
};
