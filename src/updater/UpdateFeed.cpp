/*
 * Turns an RSS update feed into complete release items and orders releases by dotted numeric
 * versions. parse() walks rss, then channel, then item with a QXmlStreamReader. readItem() fills a
 * Draft from the feed's namespaced elements and from plain RSS ones, and missing() decides whether
 * the item is kept or becomes a line in dropped. segments() underlies both isValidVersion() and
 * compareVersions(). newestUpdate() uses these to pick the newest item above the running build,
 * then holds it back if it is at or below the skipped version.
 */
#include "updater/UpdateFeed.h"

#include <QHostAddress>
#include <QXmlStreamReader>

namespace {

// Namespaced fields are matched against this URI, so a version or displayVersion element in any
// other namespace is ignored.
const QString ns = QString::fromLatin1(UpdateFeed::xmlNamespace);

struct Draft
{
    UpdateItem item;
    // This tells an item with no enclosure element apart from one whose enclosure attributes were
    // empty, so missing() can give the right reason.
    bool hasEnclosure = false;
};

// Every field must be there and sound; an item that is not is dropped, so
// nothing half-described is ever offered. "" when complete, else why not.
QString missing(const Draft& draft)
{
    // The checks run in order and the first failure is the reason reported.
    const UpdateItem& item = draft.item;
    if (!UpdateFeed::isValidVersion(item.version))
        return QStringLiteral("its version \"%1\" is not numbers and dots").arg(item.version);
    if (item.displayVersion.isEmpty())
        return QStringLiteral("it has no displayVersion");
    if (!draft.hasEnclosure)
        return QStringLiteral("it has no enclosure");
    if (!UpdateFeed::isAllowedUrl(item.url))
        return QStringLiteral("its download is not an https address: ") + item.url.toString();
    if (item.length <= 0)
        return QStringLiteral("its enclosure has no length");
    // An Ed25519 signature is 64 bytes. A base64 decoding error leaves the signature empty, so
    // such an item also fails here.
    if (item.signature.size() != 64)
        return QStringLiteral("its enclosure has no ed25519 signature");
    return QString();
}

void readEnclosure(QXmlStreamReader& xml, Draft& draft)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    draft.hasEnclosure = true;
    // In StrictMode a malformed address becomes invalid, and isAllowedUrl() then rejects it.
    draft.item.url = QUrl(attributes.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    bool ok = false;
    const qint64 length = attributes.value(QStringLiteral("length")).toLongLong(&ok);
    // A length that does not parse becomes 0, which missing() rejects.
    draft.item.length = ok ? length : 0;
    draft.item.type = attributes.value(QStringLiteral("type")).toString();
    const auto decoded = QByteArray::fromBase64Encoding(attributes.value(ns, QStringLiteral("signature")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    draft.item.signature = decoded ? *decoded : QByteArray();
    // The enclosure is read from its attributes only. Skipping moves the reader past its end, so
    // readItem()'s loop continues with the next sibling.
    xml.skipCurrentElement();
}

// position counts the feed's items from 1, to name one that has no version.
void readItem(QXmlStreamReader& xml, UpdateFeed::Parsed& parsed, int position)
{
    Draft draft;
    // readNextStartElement() returns false at the item's end tag, so the loop sees only the item's
    // children. Each unknown child is skipped whole, and a repeated field keeps the last value
    // read.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        const bool ours = xml.namespaceUri() == ns;
        if (ours && name == QStringLiteral("version"))
            draft.item.version = xml.readElementText().trimmed();
        else if (ours && name == QStringLiteral("displayVersion"))
            draft.item.displayVersion = xml.readElementText().trimmed();
        else if (xml.namespaceUri().isEmpty() && name == QStringLiteral("pubDate"))
            draft.item.published = QDateTime::fromString(xml.readElementText().trimmed(), Qt::RFC2822Date);
        else if (xml.namespaceUri().isEmpty() && name == QStringLiteral("description"))
            draft.item.notes = xml.readElementText().trimmed();
        else if (xml.namespaceUri().isEmpty() && name == QStringLiteral("enclosure"))
            readEnclosure(xml, draft);
        else
            xml.skipCurrentElement();
    }
    const QString why = missing(draft);
    if (why.isEmpty()) {
        parsed.items.append(draft.item);
        return;
    }
    // The item is named by its display version, else its version, else its position. For example,
    // a third item with neither gives "item 3: its version \"\" is not numbers and dots".
    const QString name = !draft.item.displayVersion.isEmpty() ? draft.item.displayVersion
                         : !draft.item.version.isEmpty()      ? draft.item.version
                                                              : QStringLiteral("item %1").arg(position);
    parsed.dropped.append(name + QStringLiteral(": ") + why);
}

QList<qint64> segments(const QString& version)
{
    QList<qint64> numbers;
    // An empty part rejects the whole version, so "", "1..2" and "1." all give an empty list, as
    // does "-1". For example, "1.4.2" gives [1, 4, 2], while "1.4b" gives an empty list.
    for (const QString& part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        // Digits only: no signs, spaces or exponents sneak through.
        if (!ok || part.isEmpty() || number < 0 || part.front() == QLatin1Char('+'))
            return {};
        numbers.append(number);
    }
    return numbers;
}

} // namespace

namespace UpdateFeed {

Parsed parse(const QByteArray& document)
{
    Parsed parsed;
    QXmlStreamReader xml(document);
    // hasError() separates XML that does not parse from a well-formed document whose root is not
    // rss.
    if (!xml.readNextStartElement() || xml.name() != QStringLiteral("rss")) {
        parsed.error = xml.hasError() ? xml.errorString() : QStringLiteral("not an rss document");
        return parsed;
    }
    bool sawChannel = false;
    int position = 0;
    // Every channel is read, and position keeps counting across them, so item numbers stay unique
    // in dropped.
    while (xml.readNextStartElement()) {
        if (xml.name() != QStringLiteral("channel")) {
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (xml.name() == QStringLiteral("item"))
                readItem(xml, parsed, ++position);
            else
                xml.skipCurrentElement();
        }
    }
    // Items from a document that breaks off are not trusted either.
    if (xml.hasError()) {
        parsed.items.clear();
        parsed.dropped.clear();
        parsed.error = xml.errorString();
    } else if (!sawChannel) {
        // A channel with no items is not an error: parse() returns no items and an empty error.
        parsed.error = QStringLiteral("the feed has no channel");
    }
    return parsed;
}

bool isValidVersion(const QString& version)
{
    return !segments(version).isEmpty();
}

int compareVersions(const QString& a, const QString& b)
{
    const QList<qint64> left = segments(a);
    const QList<qint64> right = segments(b);
    if (left.isEmpty() || right.isEmpty())
        return int(!left.isEmpty()) - int(!right.isEmpty());
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Missing segments count as 0, so "1.4" equals "1.4.0"; "1.10" against "1.9" compares 10
        // with 9 and returns 1.
        const qint64 l = i < left.size() ? left.at(i) : 0;
        const qint64 r = i < right.size() ? right.at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateItem> newestUpdate(const QList<UpdateItem>& items, const QString& running, const QString& skipped,
                                       QStringList* passedOver)
{
    std::optional<UpdateItem> newest;
    for (const UpdateItem& item : items) {
        if (compareVersions(item.version, running) <= 0) {
            if (passedOver)
                passedOver->append(QStringLiteral("%1: its version %2 is not newer than this build's %3")
                                       .arg(item.displayVersion, item.version, running));
        } else if (!newest || compareVersions(item.version, newest->version) > 0) {
            newest = item;
        }
    }
    // Only the newest item is measured against the skipped version. With running 1.2, skipped 1.4
    // and items 1.3 and 1.4, nothing is offered, not even 1.3; an item 1.5 would be offered.
    if (newest && !skipped.isEmpty() && compareVersions(newest->version, skipped) <= 0) {
        if (passedOver)
            passedOver->append(newest->displayVersion + QStringLiteral(": skipped by the user"));
        return std::nullopt;
    }
    return newest;
}

bool isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    return url.scheme() == QStringLiteral("http") && QHostAddress(url.host()).isLoopback();
}

} // namespace UpdateFeed
