/*
 * Turns a failed file operation's cause into something to show the user. codeOf recovers an errno
 * value from the system's text, and writeCause infers one from the target's folder. describe then
 * picks the interface sentence for it, or falls back to the system text when the cause has no
 * sentence.
 */
#include "core/FileError.h"

#include "core/L10n.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace FileError {

QString sentence(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return L10n::tr("The folder does not exist any more.");
    case EACCES:
    case EPERM:
        return L10n::tr("There is no permission to write there.");
    case ENOSPC:
    case EDQUOT:
        return L10n::tr("The disk is full.");
    case EROFS:
        return L10n::tr("The disk can only be read.");
    case ENAMETOOLONG:
        return L10n::tr("The name is too long.");
    case EIO:
        return L10n::tr("The disk did not answer.");
    default:
        return {};
    }
}

int writeCause(const QString& path, int fallback)
{
    // Only the parent folder is inspected, so a file that does not exist yet still gets a cause;
    // e.g. a path inside a removed folder gives ENOENT.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return ENOENT;
    if (!folder.isDir())
        return ENOTDIR;
    if (!folder.isWritable())
        return EACCES;
    return fallback;
}

int codeOf(const QString& systemText)
{
    for (const int code : {ENOENT, ENOTDIR, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, ENAMETOOLONG, EIO}) {
        // Matching only the ending lets other text come before the system message; e.g. a text
        // ending in strerror(ENOSPC) gives ENOSPC.
        if (systemText.endsWith(QString::fromLocal8Bit(std::strerror(code))))
            return code;
    }
    return 0;
}

QString describe(int code, const QString& systemText)
{
    const QString said = sentence(code);
    return said.isEmpty() ? systemText : said;
}

} // namespace FileError
