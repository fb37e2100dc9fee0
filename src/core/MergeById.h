#pragma once

#include "core/Revision.h"
#include "core/Tombstones.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <functional>

// Two versions of one store's records (the application's, mine, and the
// file's, theirs) become one: every record of either, less those a
// tombstone of either side buries. A record missing from one side is no
// deletion. A record edited on one side only takes that edit; one edited
// apart on both keeps both versions. Neither a file's time nor a record's
// date decides: the revisions do.
enum class Descent {
    same,   // the same content
    mine,   // mine carries every edit of theirs
    theirs, // theirs carries every edit of mine
    apart,  // edited apart: neither saw the other's edit
};

template <typename T>
bool sameContent(T a, T b)
{
    a.rev = {};
    b.rev = {};
    return a == b;
}

// Whether theirs carries more edits made under own (this instance's id)
// than mine, which holds every edit this instance made: another computer
// edits under the same id, and counting edits cannot tell the two apart.
template <typename T>
bool editedAsOwnElsewhere(const T& mine, const T& theirs, const QString& own)
{
    if (own.isEmpty())
        return false;
    const qint64 here = mine.rev.edits.value(own);
    return here > 0 && theirs.rev.edits.value(own) > here;
}

template <typename T>
bool editedAsOwnElsewhere(const QList<T>& mine, const QList<T>& theirs, const QString& own)
{
    QHash<QUuid, const T*> mineById;
    for (const T& item : mine)
        mineById.insert(item.id, &item);
    return std::any_of(theirs.cbegin(), theirs.cend(), [&](const T& item) {
        const T* here = mineById.value(item.id);
        return here && editedAsOwnElsewhere(*here, item, own);
    });
}

// base: the record as the application last read or wrote it, for two first
// versions (written by an older version of the app, which keeps no revisions).
// own: the instance mine is of, when mine is what memory holds.
template <typename T>
Descent descent(const T& mine, const T& theirs, const T* base, const QString& own = {})
{
    if (sameContent(mine, theirs))
        return Descent::same;
    if (editedAsOwnElsewhere(mine, theirs, own))
        return Descent::apart;
    if (!mine.rev.isEmpty() && !theirs.rev.isEmpty()) {
        if (mine.rev == theirs.rev)
            return Descent::apart;
        if (mine.rev.covers(theirs.rev))
            return Descent::mine;
        return theirs.rev.covers(mine.rev) ? Descent::theirs : Descent::apart;
    }
    // One side a first version: the other descends from it when its edits started there.
    if (!mine.rev.isEmpty())
        return mine.rev.from == Revision::hashOf(theirs.content()) ? Descent::mine : Descent::apart;
    if (!theirs.rev.isEmpty())
        return theirs.rev.from == Revision::hashOf(mine.content()) ? Descent::theirs : Descent::apart;
    if (base && sameContent(*base, mine))
        return Descent::theirs;
    if (base && sameContent(*base, theirs))
        return Descent::mine;
    return Descent::apart;
}

template <typename T>
struct Merged
{
    QList<T> records; // mine's order, then what only theirs holds
    QList<T> apart;   // versions edited apart that did not keep the record's place
};

// mineInPlace: of two versions edited apart, whether mine keeps the place.
// Both computers must choose alike, so it depends on the versions alone.
template <typename T>
Merged<T> mergeRecords(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, const Tombstones& deleted,
                       const std::function<bool(const T& mine, const T& theirs)>& mineInPlace,
                       const QString& own = {})
{
    QHash<QUuid, const T*> baseById;
    for (const T& item : base)
        baseById.insert(item.id, &item);
    QHash<QUuid, const T*> theirsById;
    for (const T& item : theirs)
        theirsById.insert(item.id, &item);

    Merged<T> out;
    QSet<QUuid> seen;
    for (const T& item : mine) {
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        const T* other = theirsById.value(item.id);
        const bool mineGone = deleted.buries(item.id, item.rev);
        const bool theirsGone = !other || deleted.buries(other->id, other->rev);
        if (mineGone && theirsGone)
            continue;
        if (theirsGone || mineGone) {
            // What a deletion had not seen (an edit made meanwhile) stays.
            out.records << (mineGone ? *other : item);
            continue;
        }
        T merged = item;
        switch (descent(item, *other, baseById.value(item.id), own)) {
        case Descent::same:
        case Descent::mine:
            break;
        case Descent::theirs:
            merged = *other;
            break;
        case Descent::apart:
            if (mineInPlace(item, *other)) {
                out.apart << *other;
            } else {
                merged = *other;
                out.apart << item;
            }
            break;
        }
        // The place carries every edit either side saw: later edits of it come after both.
        merged.rev = item.rev.joined(other->rev);
        out.records << merged;
    }
    for (const T& item : theirs) {
        if (seen.contains(item.id) || deleted.buries(item.id, item.rev))
            continue;
        seen.insert(item.id);
        out.records << item;
    }
    return out;
}
