/*
 * Builds the bytes of an RSS 2.0 update feed from UpdateItem values, so a test can hand a parser
 * the document a release would publish; item() gives a fully filled item to start from. Each item
 * becomes an item element with plain RSS title, pubDate, description and enclosure. Its version
 * and displayVersion elements and the enclosure's signature attribute are in the UpdateFeed
 * namespace, written under the kv prefix.
 */
#pragma once

#include "updater/UpdateFeed.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>
#include <QXmlStreamWriter>

// Writes an update feed the way a release would publish it.
namespace FeedDocument {

inline QByteArray of(const QList<UpdateItem>& items)
{
    QByteArray document;
    // The writer appends to document, which is returned only after writeEndDocument has closed
    // every open element.
    QXmlStreamWriter xml(&document);
    const QString ns = QString::fromLatin1(UpdateFeed::xmlNamespace);
    xml.writeStartDocument();
    // Declared before the root element, so the kv prefix is bound on rss and every namespaced
    // element or attribute below reuses it.
    xml.writeNamespace(ns, QStringLiteral("kv"));
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Kesto Viruz"));
    for (const UpdateItem& item : items) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Version ") + item.displayVersion);
        xml.writeTextElement(ns, QStringLiteral("version"), item.version);
        xml.writeTextElement(ns, QStringLiteral("displayVersion"), item.displayVersion);
        // An invalid date leaves out pubDate entirely rather than writing an empty one.
        if (item.published.isValid())
            xml.writeTextElement(QStringLiteral("pubDate"), item.published.toString(Qt::RFC2822Date));
        xml.writeTextElement(QStringLiteral("description"), item.notes);
        xml.writeStartElement(QStringLiteral("enclosure"));
        xml.writeAttribute(QStringLiteral("url"), item.url.toString());
        xml.writeAttribute(QStringLiteral("length"), QString::number(item.length));
        xml.writeAttribute(QStringLiteral("type"), item.type);
        // The signature bytes go out as Base64 text; the 64 bytes item() sets become 88
        // characters.
        xml.writeAttribute(ns, QStringLiteral("signature"), QString::fromLatin1(item.signature.toBase64()));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes channel, then rss.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

// A complete item for version (its display version "1.<version>").
inline UpdateItem item(const QString& version, const QString& url = QStringLiteral("https://example.org/kv.zip"))
{
    UpdateItem item;
    item.version = version;
    // Version "3" gives display version "1.3" and so the item title "Version 1.3".
    item.displayVersion = QStringLiteral("1.") + version;
    item.published = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The writer escapes the markup here as text, so a parser must read it back as characters, not
    // elements.
    item.notes = QStringLiteral("Faster transcripts.\n<b>Not bold</b>");
    item.url = QUrl(url);
    item.length = 1234;
    item.type = QStringLiteral("application/zip");
    item.signature = QByteArray(64, '\x07');
    return item;
}

} // namespace FeedDocument
