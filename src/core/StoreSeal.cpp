#include "core/StoreSeal.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {

const QString key = QStringLiteral("checksum");

QString sumOf(const QJsonObject& document, QByteArray* bytes = nullptr)
{
    // The indented form is what is written, and what a document read back
    // encodes to again: however the file was spaced, the same members give
    // the same sum.
    QByteArray encoded = QJsonDocument(document).toJson(QJsonDocument::Indented);
    const QString sum = QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex());
    if (bytes)
        *bytes = std::move(encoded);
    return sum;
}

} // namespace

namespace StoreSeal {

QByteArray sealed(const QJsonObject& document)
{
    QJsonObject plain = document;
    plain.remove(key);
    QByteArray bytes;
    const QString sum = sumOf(plain, &bytes);
    // Last in the file, after the members it vouches for: a tail left from
    // an older version carries that version's sum.
    const qsizetype close = bytes.lastIndexOf('}');
    QByteArray head = bytes.left(close);
    while (head.endsWith('\n') || head.endsWith(' '))
        head.chop(1);
    const QByteArray separator = plain.isEmpty() ? QByteArray("\n") : QByteArray(",\n");
    return head + separator + "    \"" + key.toLatin1() + "\": \"" + sum.toLatin1() + "\"\n}\n";
}

bool unseal(QJsonObject& document)
{
    const auto found = document.constFind(key);
    if (found == document.constEnd())
        return true;
    const QJsonValue sum = *found;
    document.remove(key);
    return sum.isString() && sum.toString() == sumOf(document);
}

} // namespace StoreSeal
