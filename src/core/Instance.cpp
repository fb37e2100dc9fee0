#include "core/Instance.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

namespace Instance {

namespace {

QMutex mutex;
QHash<QString, QString> byFolder;

QString storedPath()
{
    return QDir(Config::fallbackDirectory()).filePath(QStringLiteral("instance"));
}

// Where this app runs: what a copied disk or home does not bring along.
// The machine's id alone is not enough (cloned virtual machines share it),
// nor the host's name (two computers may be called alike).
QString origin()
{
    const QByteArray where = "kesto-viruz instance\n" + QSysInfo::machineUniqueId() + '\n'
                             + QSysInfo::machineHostName().toUtf8() + '\n' + QFile::encodeName(QDir::homePath());
    return QString::fromLatin1(QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16));
}

QString made()
{
    const QString id = QString::number(QRandomGenerator::system()->generate64() | (quint64(1) << 63), 16);
    StoreFile::writeCopy(storedPath(), (id + u'\n' + origin() + u'\n').toLatin1(), StoreFile::Access::owner);
    return id;
}

} // namespace

QString id()
{
    const QString folder = DataFolder::realPath(Config::directory());
    QMutexLocker lock(&mutex);
    if (const auto known = byFolder.constFind(folder); known != byFolder.cend())
        return *known;
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{16}$"));
    QByteArray bytes;
    const QStringList lines = StoreFile::read(storedPath(), &bytes) ? QString::fromLatin1(bytes).split(u'\n') : QStringList();
    QString id = lines.value(0).trimmed();
    const QString madeAt = lines.value(1).trimmed();
    if (!valid.match(id).hasMatch()) {
        id = made();
    } else if (madeAt.isEmpty()) {
        // Kept before ids knew where they were made: here, as far as anyone can tell.
        StoreFile::writeCopy(storedPath(), (id + u'\n' + origin() + u'\n').toLatin1(), StoreFile::Access::owner);
    } else if (madeAt != origin()) {
        Log::write(QStringLiteral("this data folder's instance id was made on another computer (a copied disk or home); "
                                  "this one takes its own"));
        id = made();
    }
    byFolder.insert(folder, id);
    return id;
}

QString renew()
{
    const QString folder = DataFolder::realPath(Config::directory());
    QMutexLocker lock(&mutex);
    const QString id = made();
    byFolder.insert(folder, id);
    Log::write(QStringLiteral("another computer edits this data folder under this one's instance id (a clone of it); "
                              "this one takes a new id"));
    return id;
}

} // namespace Instance
