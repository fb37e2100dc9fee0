/*
 * Reports what is known of a swap whose record is damaged. versionOf prefers the journal's
 * version, then the staged or installed version file, and for an unparsable journal a pattern
 * match over its raw text. installedAgain compares a stat fingerprint of the program and the
 * version file with the one an earlier call saved in the doubt file. It reports a reinstall only
 * when that fingerprint has changed and both files name one build at or past the expected version;
 * otherwise it saves the current fingerprint. keptIn describes what the staging folder still
 * holds.
 */
#include "updater/DamagedSwap.h"

#include "updater/UpdateFeed.h"
#include "updater/UpdateTree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

// What a user's new install of root changes: the program and the version
// file, whichever way they are written (in place, or replaced).
QByteArray fingerprintOf(const QString& root)
{
    // One line per file with device, inode, size and change time, or "-" when stat fails, so both
    // a rewrite in place and a replacement by rename alter the result.
    QByteArray print;
    for (const char* name : {UpdateTree::programName, UpdateTree::versionFile}) {
        struct stat info = {};
        if (::stat(QFile::encodeName(QDir(root).filePath(QLatin1String(name))).constData(), &info) != 0) {
            print += "-\n";
            continue;
        }
        print += QByteArray::number(quint64(info.st_dev)) + ' ' + QByteArray::number(quint64(info.st_ino)) + ' '
                 + QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.'
                 + QByteArray::number(qint64(info.st_ctim.tv_nsec)) + '\n';
    }
    return print;
}

} // namespace

namespace DamagedSwap {

QString versionOf(const QString& root, const std::optional<UpdateJournal::Journal>& journal)
{
    if (journal && !journal->version.isEmpty())
        return journal->version;
    // The journal exists but could not be parsed, so its raw bytes are searched instead, capped at
    // 64 KiB.
    if (!journal) {
        // What can still be read of it; never the installed version file,
        // which may be either build's while the swap is half-way.
        QFile file(QDir(root).filePath(UpdateJournal::fileName));
        // For example, a raw journal holding "version": "1.4.2" yields 1.4.2, if isValidVersion
        // accepts it.
        static const QRegularExpression named(QStringLiteral("\"version\"\\s*:\\s*\"([0-9.]+)\""));
        const QRegularExpressionMatch match = named.match(
            QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray()));
        return match.hasMatch() && UpdateFeed::isValidVersion(match.captured(1)) ? match.captured(1) : QString();
    }
    // The staged new version file comes first, and the installed one is used only when the staged
    // one is gone or invalid.
    QStringList files;
    files.append(QDir(root).filePath(journal->staging + QStringLiteral("/new/") + QLatin1String(UpdateTree::versionFile)));
    files.append(QDir(root).filePath(QLatin1String(UpdateTree::versionFile)));
    for (const QString& path : files) {
        QFile file(path);
        const QString build = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(64)).trimmed() : QString();
        if (UpdateFeed::isValidVersion(build))
            return build;
    }
    return QString();
}

bool installedAgain(const QString& root, const QString& version, QString* build)
{
    const QString doubt = QDir(root).filePath(UpdateJournal::doubtName);
    const QByteArray now = fingerprintOf(root);
    QFile noted(doubt);
    const bool seen = noted.open(QIODevice::ReadOnly);
    // An unchanged fingerprint means no reinstall, and the note is left as it is.
    if (seen && noted.readAll() == now)
        return false;
    if (seen) {
        QString why;
        *build = UpdateTree::buildOf(QDir(root).filePath(QLatin1String(UpdateTree::programName)), &why);
        QFile file(QDir(root).filePath(QLatin1String(UpdateTree::versionFile)));
        const QString named = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(64)).trimmed() : QString();
        // The program's own build must match the version file, and when version is empty any build
        // is accepted.
        if (!build->isEmpty() && named == *build
            && (version.isEmpty() || UpdateFeed::compareVersions(*build, version) >= 0))
            return true;
    }
    // Rewritten on every differing fingerprint that is not accepted, so the next start compares
    // against the latest state.
    QSaveFile note(doubt);
    if (note.open(QIODevice::WriteOnly))
        note.write(now);
    note.commit();
    return false;
}

QString keptIn(const QString& root, const QString& staging)
{
    const QDir dir(QDir(root).filePath(staging));
    QStringList holds;
    // old/, new/ and the steps file are only looked at when the staging folder has entries.
    if (!dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        if (!QDir(dir.filePath(QStringLiteral("old"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            holds.append(QStringLiteral("old/, the previous version's files"));
        if (!QDir(dir.filePath(QStringLiteral("new"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            holds.append(QStringLiteral("new/, files of the update not yet in place"));
        if (UpdateJournal::present(dir.filePath(UpdateJournal::stepsFileName)))
            holds.append(QStringLiteral("steps, the update's steps"));
    }
    // With nothing found, only the absolute path is returned; otherwise the findings follow it in
    // parentheses, joined by "; ".
    return dir.absolutePath() + (holds.isEmpty() ? QString() : QStringLiteral(" (") + holds.join(QStringLiteral("; ")) + QLatin1Char(')'));
}

} // namespace DamagedSwap
