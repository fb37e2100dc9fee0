#include "core/UnsavedCopies.h"

#include "core/Config.h"
#include "core/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString deletedKey = QStringLiteral("deleted");

} // namespace

namespace UnsavedCopies {

QString folder()
{
    return Config::unsavedDirectory();
}

QString pathFor(const QString& storePath)
{
    return QDir(folder()).filePath(QFileInfo(storePath).fileName());
}

bool write(const QString& storePath, const QByteArray& storeBytes, const Deletions& deleted, QString* error)
{
    QJsonObject object = QJsonDocument::fromJson(storeBytes).object();
    object.insert(deletedKey, deleted.toJson());
    // The settings' copy holds the API key: private, as the settings file is.
    return StoreFile::writeCopy(pathFor(storePath), QJsonDocument(object).toJson(QJsonDocument::Indented),
                                StoreFile::Access::owner, error);
}

void remove(const QString& storePath)
{
    QFile::remove(pathFor(storePath));
}

std::optional<Copy> read(const QString& storePath)
{
    QByteArray bytes;
    if (!StoreFile::read(pathFor(storePath), &bytes))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    return Copy{bytes, Deletions::fromJson(object.value(deletedKey).toObject())};
}

} // namespace UnsavedCopies
