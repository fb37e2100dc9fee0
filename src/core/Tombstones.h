#pragma once

#include "core/Revision.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QUuid>

// The deletions of one kind of record, written down in its store file: the
// id, when, and the version deleted. A record missing from a file is never
// taken for deleted; one named here is, unless it carries edits the deletion
// had not seen (made elsewhere meanwhile). Kept long enough for a copy to go
// round every computer sharing the folder.
struct Tombstones
{
    static constexpr int keptDays = 90;

    struct Tombstone
    {
        QDateTime date;
        Revision rev;
        bool operator==(const Tombstone&) const = default;
    };
    QHash<QUuid, Tombstone> ids;

    bool operator==(const Tombstones&) const = default;

    bool isEmpty() const { return ids.isEmpty(); }
    bool contains(const QUuid& id) const { return ids.contains(id); }
    // Records the deletion of the version rev of id; drops those past keeping.
    void add(const QUuid& id, const Revision& rev, const QDateTime& at = QDateTime::currentDateTimeUtc());
    // Whether the version rev of id was deleted.
    bool buries(const QUuid& id, const Revision& rev) const;
    // Both sides' deletions.
    void unite(const Tombstones& other);
    void expire(const QDateTime& now);

    // Sorted by id, so that the same deletions always write the same bytes.
    QJsonArray toJson() const;
    // Entries that cannot be read are skipped.
    static Tombstones fromJson(const QJsonValue& value);
};

// Removes the records that tombstones bury, keeping the order of the rest.
template <typename T>
void bury(QList<T>& records, const Tombstones& tombstones)
{
    if (!tombstones.isEmpty())
        records.removeIf([&tombstones](const T& r) { return tombstones.buries(r.id, r.rev); });
}
