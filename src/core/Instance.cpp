#include "core/Instance.h"

#include "core/Config.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace Instance {

QString id()
{
    static QMutex mutex;
    static QHash<QString, QString> byFolder;
    const QString folder = DataFolder::realPath(Config::directory());
    QMutexLocker lock(&mutex);
    if (const auto known = byFolder.constFind(folder); known != byFolder.cend())
        return *known;
    const QString path = QDir(Config::fallbackDirectory()).filePath(QStringLiteral("instance"));
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{16}$"));
    QByteArray bytes;
    QString id = StoreFile::read(path, &bytes) ? QString::fromLatin1(bytes).trimmed() : QString();
    if (!valid.match(id).hasMatch()) {
        id = QString::number(QRandomGenerator::system()->generate64() | (quint64(1) << 63), 16);
        StoreFile::writeCopy(path, id.toLatin1(), StoreFile::Access::owner);
    }
    byFolder.insert(folder, id);
    return id;
}

} // namespace Instance
