#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>

// Two versions of one store's records, for when they parted (a data folder
// replaced under the application, what a quit kept elsewhere): every record
// of either, the first's where both have one, newest first by date.
template <typename T, typename Date>
QList<T> mergeById(const QList<T>& first, const QList<T>& second, Date date)
{
    QList<T> out = first;
    QSet<QUuid> ids;
    for (const T& item : first)
        ids.insert(item.id);
    for (const T& item : second) {
        if (!ids.contains(item.id))
            out << item;
    }
    std::stable_sort(out.begin(), out.end(), [&date](const T& a, const T& b) { return date(a) > date(b); });
    return out;
}

// Folders (or any records kept in their own order): the first's, then those
// only the second has.
template <typename T>
QList<T> unionById(const QList<T>& first, const QList<T>& second)
{
    QList<T> out = first;
    for (const T& item : second) {
        if (std::none_of(out.cbegin(), out.cend(), [&item](const T& other) { return other.id == item.id; }))
            out << item;
    }
    return out;
}
