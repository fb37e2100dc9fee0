/*
 * Keeps one JSON copy per store in the fallback folder that Config names, and lets a later start
 * get the store and its base back. write parses the store's bytes, strips their seal, adds the
 * base object and its write time, and writes the result readable by the owner only. read turns
 * that file back into the store's bytes, its deletions and the base. remove drops the copy once
 * the store is written, moves any conflict copies beside the store, and then tries to remove the
 * folder.
 */
#include "core/UnsavedCopies.h"

#include "core/Config.h"
#include "core/StoreFile.h"
#include "core/StoreSeal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString deletedKey = QStringLiteral("deleted");
const QString baseKey = QStringLiteral("base");
const QString baseWrittenKey = QStringLiteral("baseWritten");

} // namespace

namespace UnsavedCopies {

QString folder()
{
    return Config::unsavedDirectory();
}

QString pathFor(const QString& storePath)
{
    // Only the store's file name is kept, so "/data/settings.json" maps to
    // "<folder>/settings.json" whatever folder the store is in.
    return QDir(folder()).filePath(QFileInfo(storePath).fileName());
}

bool write(const QString& storePath, const QByteArray& storeBytes, const StoreFile::Known& base, QString* error)
{
    // Bytes that are not a JSON object parse to an empty object, so the copy then holds only the
    // base keys.
    QJsonObject object = QJsonDocument::fromJson(storeBytes).object();
    // The store's sum would not fit once the keys below join it: the copy
    // is read back whole or not at all, as this file's own.
    StoreSeal::unseal(object);
    const QJsonDocument baseDocument = QJsonDocument::fromJson(base.bytes);
    // A base that is not a JSON object, such as empty bytes, is left out, and read then returns a
    // default Known for it.
    if (baseDocument.isObject()) {
        object.insert(baseKey, baseDocument.object());
        // UTC with milliseconds, so read gets back the same instant to the millisecond.
        object.insert(baseWrittenKey, base.written.toUTC().toString(Qt::ISODateWithMs));
    }
    // The settings' copy holds the API key: private, as the settings file is.
    return StoreFile::writeCopy(pathFor(storePath), QJsonDocument(object).toJson(QJsonDocument::Indented),
                                StoreFile::Access::owner, error);
}

void remove(const QString& storePath)
{
    QFile::remove(pathFor(storePath));
    const QDir here(folder());
    const QFileInfo store(storePath);
    for (const QString& name : here.entryList({store.fileName() + QStringLiteral(".conflict-*")}, QDir::Files)) {
        const QString to = store.dir().filePath(name);
        QFile from(here.filePath(name));
        // A conflict copy is left here when a file of that name already sits beside the store or
        // when it cannot be opened.
        if (QFileInfo::exists(to) || !from.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = from.readAll();
        from.close();
        // The source is removed only after the write succeeds, so a failed move keeps the conflict
        // copy here.
        if (StoreFile::writeCopy(to, bytes, StoreFile::Access::owner))
            from.remove();
    }
    // rmdir fails while any file remains, so the folder goes only once it is empty.
    QDir().rmdir(here.path());
}

std::optional<Copy> read(const QString& storePath)
{
    QByteArray bytes;
    // A missing or unreadable copy means no copy is kept.
    if (!StoreFile::read(pathFor(storePath), &bytes))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    StoreFile::Known base;
    if (object.value(baseKey).isObject()) {
        // The base comes back as indented text of the stored object, not as the data folder file's
        // original bytes.
        base.bytes = QJsonDocument(object.value(baseKey).toObject()).toJson(QJsonDocument::Indented);
        base.written = QDateTime::fromString(object.value(baseWrittenKey).toString(), Qt::ISODateWithMs);
    }
    // bytes is the copy's whole text, with the base keys still in it.
    return Copy{bytes, Deletions::fromJson(object.value(deletedKey).toObject()), base};
}

} // namespace UnsavedCopies
