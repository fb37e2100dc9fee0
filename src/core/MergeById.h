#pragma once

#include <QList>
#include <QSet>
#include <QUuid>

#include <algorithm>

// Two versions of one store's records, for when they parted (a data folder
// replaced under the application, what a quit kept elsewhere): every record
// of either that was not deleted, the first's where both have one, newest
// first by date.
template <typename T, typename Date>
QList<T> mergeById(const QList<T>& first, const QList<T>& second, Date date, const QSet<QUuid>& deleted = {})
{
    QList<T> out;
    QSet<QUuid> ids;
    for (const QList<T>* side : {&first, &second}) {
        for (const T& item : *side) {
            if (!deleted.contains(item.id) && !ids.contains(item.id)) {
                ids.insert(item.id);
                out << item;
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [&date](const T& a, const T& b) { return date(a) > date(b); });
    return out;
}

// Folders (or any records kept in their own order): the first's, then those
// only the second has, less the deleted.
template <typename T>
QList<T> unionById(const QList<T>& first, const QList<T>& second, const QSet<QUuid>& deleted = {})
{
    QList<T> out;
    QSet<QUuid> ids;
    for (const QList<T>* side : {&first, &second}) {
        for (const T& item : *side) {
            if (!deleted.contains(item.id) && !ids.contains(item.id)) {
                ids.insert(item.id);
                out << item;
            }
        }
    }
    return out;
}
