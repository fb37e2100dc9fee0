#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>

// Two versions of one store's records that parted from a common one (the
// base: what the application last read from or wrote to the file) become
// one. A record changed on one side only takes that side's version; one
// changed on both takes the winner's, and the loser is handed back; one
// deleted on either side since the base stays deleted.
template <typename T>
struct ThreeWay
{
    QList<T> records; // the app's order, then what only the other side added
    QList<T> lost;    // versions changed on both sides that did not win
};

template <typename T>
struct ThreeWayRules
{
    // Whether the other side was written while the record existed, so that
    // its absence there is a deletion rather than a copy older than the
    // record (a backup restored).
    std::function<bool(const T&)> theirsSaw;
    // Changed on both sides: whether the app's version wins.
    std::function<bool(const T& mine, const T& theirs)> mineWins;
    // Deleted in this run: never back from either side.
    QSet<QUuid> deleted;
};

template <typename T>
ThreeWay<T> mergeThreeWay(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs,
                          const ThreeWayRules<T>& rules)
{
    QHash<QUuid, T> baseById;
    for (const T& item : base)
        baseById.insert(item.id, item);
    QHash<QUuid, T> theirsById;
    for (const T& item : theirs)
        theirsById.insert(item.id, item);

    ThreeWay<T> out;
    QSet<QUuid> seen;
    for (const T& item : mine) {
        if (rules.deleted.contains(item.id) || seen.contains(item.id))
            continue;
        seen.insert(item.id);
        const auto before = baseById.constFind(item.id);
        const bool inBase = before != baseById.cend();
        const auto other = theirsById.constFind(item.id);
        if (other == theirsById.cend()) {
            // Gone there since the base, whatever was done to it here.
            if (!(inBase && rules.theirsSaw(item)))
                out.records << item;
            continue;
        }
        if (*other == item || (inBase && *before == *other)) {
            out.records << item;
        } else if (inBase && *before == item) {
            out.records << *other;
        } else if (rules.mineWins(item, *other)) {
            out.records << item;
            out.lost << *other;
        } else {
            out.records << *other;
            out.lost << item;
        }
    }
    for (const T& item : theirs) {
        // Deleted here since the base, or in this run.
        if (seen.contains(item.id) || baseById.contains(item.id) || rules.deleted.contains(item.id))
            continue;
        seen.insert(item.id);
        out.records << item;
    }
    return out;
}
