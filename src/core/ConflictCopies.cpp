/*
 * Finds the files beside a store file that sync clients made as conflict copies, and the files
 * whose names start like the store but fit no known pattern. Both public functions list the folder
 * once with besideStore, build the patterns from the store's own name with patternsOf, and test
 * each listed name against them. of keeps the names that match a conflict-copy pattern.
 * unknownBeside keeps those that match no pattern and are not the store itself. Both return full
 * paths in name order.
 */
#include "core/ConflictCopies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct Patterns
{
    QRegularExpression copy;      // any case
    QRegularExpression computer;  // OneDrive's computer name, upper case as Windows gives it
    QRegularExpression ownBeside; // what this application writes beside a store
};

Patterns patternsOf(const QFileInfo& store)
{
    // Each name part is escaped so that a dot in it matches only a dot. For "history.json" the
    // parts are "history" and "json".
    const QString base = QRegularExpression::escape(store.completeBaseName());
    const QString suffix = QRegularExpression::escape(store.suffix());
    const QString name = QRegularExpression::escape(store.fileName());
    // Markers that sit between the base name and the suffix. For example,
    // "history.sync-conflict-x.json" matches the first one, and "history.Conflict (1).json"
    // matches the fourth.
    const QString beforeSuffix = QStringLiteral("(\\.sync-conflict-[^.]+"
                                                "| \\([^()]*conflict[^()]*\\)"
                                                "|_conflict-[0-9-]+"
                                                "|\\.conflict(?: \\(\\d+\\))?"
                                                "|\\.conflict\\d+"
                                                "|-[^.]+-safeBackup-\\d+)");
    // Markers that follow the whole name, as in "history.json.conflict1" or "history.json..path2".
    const QString afterName = QStringLiteral("(\\.conflict\\d+|\\.\\.path[12])");
    return {
        QRegularExpression(QStringLiteral("^(%1%2\\.%3|%4%5)$").arg(base, beforeSuffix, suffix, name, afterName),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^%1-[A-Z0-9][A-Z0-9-]*\\.%2$").arg(base, suffix)),
        // A save's temporary ("history.json.Ab12Cd"), a file set aside
        // ("history.json.broken-<stamp>") or kept beside ("history.json.<tag>-<stamp>").
        QRegularExpression(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$|^%1\\.[a-z]+-[0-9T-]+$").arg(name)),
    };
}

QStringList besideStore(const QFileInfo& store)
{
    // One listing of the folder, filtered here: it runs before every store write.
    return store.dir().entryList({store.completeBaseName() + QStringLiteral("*")}, QDir::Files, QDir::Name);
}

} // namespace

namespace ConflictCopies {

QStringList of(const QString& storePath)
{
    const QFileInfo store(storePath);
    const Patterns patterns = patternsOf(store);
    QStringList found;
    const QDir folder = store.dir();
    for (const QString& name : besideStore(store)) {
        // A name matching either pattern counts once.
        if (patterns.copy.match(name).hasMatch() || patterns.computer.match(name).hasMatch())
            found << folder.filePath(name);
    }
    return found;
}

QStringList unknownBeside(const QString& storePath)
{
    const QFileInfo store(storePath);
    const Patterns patterns = patternsOf(store);
    QStringList found;
    const QDir folder = store.dir();
    for (const QString& name : besideStore(store)) {
        // The store itself is skipped first, so that only other files are reported.
        if (name == store.fileName() || patterns.copy.match(name).hasMatch() || patterns.computer.match(name).hasMatch()
            || patterns.ownBeside.match(name).hasMatch())
            continue;
        found << folder.filePath(name);
    }
    return found;
}

} // namespace ConflictCopies
