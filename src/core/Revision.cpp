/*
 * Tracks which edits a version of a record carries: a count for each instance, compared key by
 * key, plus a hash of the content that the first edit started from. next adds one edit, joined
 * merges two versions, covers orders them, and toJson and fromJson store the counts.
 */
#include "core/Revision.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include <algorithm>

namespace {

const QLatin1String editsKey("edits");
const QLatin1String fromKey("from");

} // namespace

bool Revision::covers(const Revision& other) const
{
    for (auto it = other.edits.cbegin(); it != other.edits.cend(); ++it) {
        // A key missing here counts as 0, so {a:2} does not cover {a:1, c:1}.
        if (edits.value(it.key()) < it.value())
            return false;
    }
    return true;
}

Revision Revision::joined(const Revision& other) const
{
    // Each instance's count is the larger of the two. Of two non-empty from values the smaller is
    // kept, so joining either way round gives the same result.
    Revision out = *this;
    for (auto it = other.edits.cbegin(); it != other.edits.cend(); ++it)
        out.edits[it.key()] = std::max(out.edits.value(it.key()), it.value());
    // Both sides must agree on it, whichever joins.
    if (out.from.isEmpty() || (!other.from.isEmpty() && other.from < out.from))
        out.from = other.from;
    return out;
}

Revision Revision::next(const QString& instance, const QByteArray& before) const
{
    Revision out = *this;
    if (out.edits.isEmpty())
        out.from = hashOf(before);
    ++out.edits[instance];
    return out;
}

QJsonValue Revision::toJson() const
{
    if (edits.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonObject counts;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        counts.insert(it.key(), it.value());
    QJsonObject o{{editsKey, counts}};
    if (!from.isEmpty())
        o.insert(fromKey, from);
    return o;
}

Revision Revision::fromJson(const QJsonValue& value)
{
    Revision out;
    const QJsonObject o = value.toObject();
    const QJsonObject counts = o.value(editsKey).toObject();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // Only whole numbers from 1 up to below 9e15, which a double holds exactly, are taken, and
        // the rest are dropped; from is read only if some count remains.
        const double n = it.value().toDouble();
        if (it.value().isDouble() && n >= 1 && n < 9e15 && n == double(qint64(n)))
            out.edits.insert(it.key(), qint64(n));
    }
    if (!out.edits.isEmpty())
        out.from = o.value(fromKey).toString();
    return out;
}

QString Revision::hashOf(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(16));
}
