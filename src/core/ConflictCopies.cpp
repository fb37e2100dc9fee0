#include "core/ConflictCopies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ConflictCopies {

QStringList of(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QString base = QRegularExpression::escape(store.completeBaseName());
    const QString suffix = QRegularExpression::escape(store.suffix());
    const QRegularExpression pattern(QStringLiteral("^%1(\\.sync-conflict-[^.]+| \\([^()]*conflicted copy[^()]*\\))\\.%2$")
                                         .arg(base, suffix),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    const QDir folder = store.dir();
    // One listing of the folder, filtered here: it runs before every store write.
    for (const QString& name : folder.entryList({store.completeBaseName() + QStringLiteral("*")}, QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch())
            found << folder.filePath(name);
    }
    return found;
}

} // namespace ConflictCopies
