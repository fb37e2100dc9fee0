#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QUuid>

// The ids of what the user deleted (History entries, notes, folders, words,
// snippets), so that a copy saved before the deletion (a file the disk would
// not let be written over, a copy kept at quit, a restored backup) cannot
// bring it back when it is merged.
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

    // What left a list between two of its versions counts as deleted; what
    // is back in it (the same id added again) no longer does.
    template <typename T>
    static void follow(QSet<QUuid>& deleted, const QList<T>& before, const QList<T>& after)
    {
        QSet<QUuid> now;
        for (const T& item : after)
            now.insert(item.id);
        for (const T& item : before) {
            if (!now.contains(item.id))
                deleted.insert(item.id);
        }
        deleted.subtract(now);
    }

    QJsonObject toJson() const;
    // Ids that cannot be read are skipped.
    static Deletions fromJson(const QJsonObject& object);
};
