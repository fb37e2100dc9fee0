// Moving a file whole: within one file system a rename, across two a copy
// that is on disk before the source goes.
#include "core/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies from into a new file at to, whole and on disk, or leaves nothing there.
bool copyWhole(const QString& from, const QString& to, QString* why)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QFile out(to);
    // The files moved are recordings: the user's alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *why = out.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (in.error() != QFileDevice::NoError) {
            *why = in.errorString();
            ok = false;
        } else if (out.write(chunk) != chunk.size()) {
            *why = out.errorString();
            ok = false;
        }
    }
    if (ok && ::fsync(out.handle()) != 0) {
        *why = errnoText();
        ok = false;
    }
    out.close();
    if (ok && QFileInfo(to).size() != in.size()) {
        *why = QStringLiteral("the copy is incomplete");
        ok = false;
    }
    if (!ok)
        QFile::remove(to);
    return ok;
}

} // namespace

namespace StoreFile {

bool move(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0) {
        noteWrite(to, QString());
        return true;
    }
    const int failed = errno;
    QString why = errnoText();
    if (failed == EXDEV) {
        // Another file system: a copy beside the target, renamed into place once whole.
        const QString partial = to + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (copyWhole(from, partial, &why)) {
            if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) == 0) {
                QFile::remove(from);
                noteWrite(to, QString());
                return true;
            }
            why = errnoText();
            QFile::remove(partial);
        }
    }
    if (error)
        *error = why;
    noteWrite(to, why);
    return false;
}

} // namespace StoreFile
