#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>

// Which edits a version of a record carries, without clocks: how many edits
// each instance (a computer's app on this data folder) made to it, and the
// first version they started from. A record's first version has none. Two
// versions of which neither carries every edit of the other were edited
// apart: both are kept.
struct Revision
{
    QMap<QString, qint64> edits; // instance -> its edits of the record
    QString from;                // hash of the first version the edits started from

    bool operator==(const Revision&) const = default;

    bool isEmpty() const { return edits.isEmpty(); }
    // Whether this version carries every edit other carries.
    bool covers(const Revision& other) const;
    // The edits of both.
    Revision joined(const Revision& other) const;
    // One more edit by instance, of the version whose content was before.
    Revision next(const QString& instance, const QByteArray& before) const;

    // Undefined when empty, so that a first version writes no key.
    QJsonValue toJson() const;
    // Whatever cannot be read is a first version.
    static Revision fromJson(const QJsonValue& value);
    // A short, stable name for a version's content.
    static QString hashOf(const QByteArray& content);
};
