/*
 * Keeps one store's record deletions. add records a deletion and prunes old ones, buries checks a
 * record's version against them, unite joins two sides' deletions for a merge, and toJson/fromJson
 * write and read them. A tombstone's revision only grows by joining, so it covers every version
 * either side deleted.
 */
#include "core/Tombstones.h"

#include "core/IsoDate.h"
#include "core/Vocabulary.h"

#include <QJsonObject>

#include <algorithm>

void Tombstones::add(const QUuid& id, const Revision& rev, const QDateTime& at)
{
    const auto it = ids.constFind(id);
    // Deleted again: the deletion covers every version either saw.
    ids.insert(id, Tombstone{at.toUTC(), it == ids.cend() ? rev : rev.joined(it->rev)});
    // Pruning runs on each add, dropping entries dated more than keptDays before at; unite and
    // fromJson keep every entry they get.
    expire(at);
}

bool Tombstones::buries(const QUuid& id, const Revision& rev) const
{
    const auto it = ids.constFind(id);
    // An id with no tombstone is never buried; one with a tombstone is only when its revision
    // covers the record's.
    return it != ids.cend() && it->rev.covers(rev);
}

void Tombstones::unite(const Tombstones& other)
{
    for (auto it = other.ids.cbegin(); it != other.ids.cend(); ++it) {
        const auto mine = ids.constFind(it.key());
        if (mine == ids.cend())
            ids.insert(it.key(), *it);
        else
            ids.insert(it.key(), Tombstone{std::max(mine->date, it->date), mine->rev.joined(it->rev)});
    }
}

void Tombstones::expire(const QDateTime& now)
{
    const QDateTime cutoff = now.addDays(-keptDays);
    ids.removeIf([&cutoff](const decltype(ids)::iterator& it) { return it->date < cutoff; });
}

QJsonArray Tombstones::toJson() const
{
    QList<QUuid> sorted = ids.keys();
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (const QUuid& id : sorted) {
        const Tombstone& t = ids[id];
        QJsonObject o{{QStringLiteral("id"), JsonUuid::text(id)}, {QStringLiteral("date"), IsoDate::format(t.date)}};
        const QJsonValue rev = t.rev.toJson();
        // A revision that yields no JSON value leaves the "rev" member out.
        if (!rev.isUndefined())
            o.insert(QStringLiteral("rev"), rev);
        array.append(o);
    }
    return array;
}

Tombstones Tombstones::fromJson(const QJsonValue& value)
{
    Tombstones out;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const std::optional<QUuid> id = JsonUuid::parse(o.value(QStringLiteral("id")));
        const QJsonValue date = o.value(QStringLiteral("date"));
        const std::optional<QDateTime> at = date.isString() ? IsoDate::parse(date.toString()) : std::nullopt;
        // An item without a parsable id and a string date is skipped.
        if (id && at)
            out.ids.insert(*id, Tombstone{*at, Revision::fromJson(o.value(QStringLiteral("rev")))});
    }
    return out;
}
