#include "updater/ReleaseCheck.h"

#include "updater/UpdateFeed.h"
#include "updater/UpdateJournal.h"
#include "updater/UpdateTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#include <climits>
#include <vector>

namespace {

using UpdateJournal::present;
using UpdateJournal::quoted;

bool isFolder(const ZipArchive::Entry& entry)
{
    return entry.name.endsWith(QLatin1Char('/'));
}

// The folder a relative path lies in; "" for the top.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Names the updater gives its own files beside and inside the install: an
// entry so named would be swapped over the journal, the lock or the old
// files waiting to come back.
bool updaterName(const QString& entryName)
{
    const QStringList own{UpdateJournal::fileName, UpdateJournal::temporaryPattern, UpdateJournal::lockName, UpdateJournal::doubtName,
                          UpdateJournal::stagingPrefix + QLatin1Char('*'), UpdateJournal::probePrefix + QLatin1Char('*')};
    for (const QString& part : entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (QDir::match(own, part))
            return true;
    }
    return false;
}

// Whether a file system takes path, written under a folder whose own path
// is prefixBytes long: no name longer than a folder entry holds, no path
// longer than the system takes.
bool placeable(const QString& path, qsizetype prefixBytes)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (prefixBytes + bytes.size() >= PATH_MAX)
        return false;
    const QList<QByteArray> parts = bytes.split('/');
    return std::none_of(parts.cbegin(), parts.cend(), [](const QByteArray& part) { return part.size() > NAME_MAX; });
}

} // namespace

namespace ReleaseCheck {

std::optional<QString> pathOf(const ZipArchive::Entry& entry)
{
    const QString& name = entry.name;
    if (entry.controlInName || name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || std::any_of(name.cbegin(), name.cend(), UpdateJournal::unsafeCharacter))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return std::nullopt;
        if (part != QStringLiteral("."))
            parts.append(part);
    }
    // A file has a name; a folder may be the top itself ("./").
    if (parts.isEmpty() && !isFolder(entry))
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

bool foldsCase(const QString& root)
{
    QTemporaryFile probe(QDir(root).filePath(UpdateJournal::probePrefix + QStringLiteral("case-XXXXXX")));
    if (!probe.open())
        return false;
    const QFileInfo info(probe.fileName());
    const QString other = info.dir().filePath(info.fileName().toUpper());
    return other != probe.fileName() && present(other);
}

QString check(ZipArchive::Reader& archive, const QString& program, const QString& offered, const QString& running,
              Fault* fault, bool foldsCase, const QString& root)
{
    // Written into a staging folder beside the install first: ".../.kesto-update-<uuid>/new/".
    const qsizetype prefixBytes = root.isEmpty() ? 0
                                                 : QFile::encodeName(QDir(root).absolutePath()).size() + 1
                                                       + UpdateJournal::stagingPrefix.size() + 36 + 5;
    if (fault)
        *fault = Fault::none;
    bool hasProgram = false;
    std::optional<QString> version;
    QString refusal;
    QString unread;
    // Each path by a hash of what the file system takes it for: what two
    // entries would both be written at is refused, whichever is read.
    const auto keyOf = [foldsCase](const QString& path) {
        return qHash(foldsCase ? path.normalized(QString::NormalizationForm_D).toCaseFolded() : path, 0x6b657374);
    };
    std::vector<size_t> files;
    std::vector<size_t> folders;
    QString lastFolder;
    const bool whole = archive.each(
        [&](const ZipArchive::Entry& entry) {
            const std::optional<QString> path = pathOf(entry);
            if (!path)
                refusal = QStringLiteral("unsafe name in the archive: ") + quoted(entry.name);
            else if (entry.symlink)
                refusal = QStringLiteral("a link in the archive: ") + quoted(entry.name);
            else if (entry.special)
                refusal = QStringLiteral("a device, pipe or socket in the archive: ") + quoted(entry.name);
            else if (updaterName(*path))
                refusal = QStringLiteral("a name the updater keeps for itself in the archive: ") + quoted(entry.name);
            else if (!placeable(*path, prefixBytes))
                refusal = QStringLiteral("a name in the archive too long to be placed (%1 bytes): %2")
                              .arg(QFile::encodeName(*path).size())
                              .arg(quoted(entry.name.left(120)));
            else if (isFolder(entry) && *path == program)
                refusal = QStringLiteral("a folder in the archive where the program goes: ") + quoted(entry.name);
            if (!refusal.isEmpty())
                return false;
            if (path->isEmpty())
                return true;
            (isFolder(entry) ? folders : files).push_back(keyOf(*path));
            // The folders a path lies in, those the entry before lay in only once.
            const QString folder = parentOf(*path);
            for (QString above = folder;
                 !above.isEmpty() && above != lastFolder && !lastFolder.startsWith(above + QLatin1Char('/'));
                 above = parentOf(above))
                folders.push_back(keyOf(above));
            lastFolder = folder;
            hasProgram = hasProgram || *path == program;
            if (!version && *path == QLatin1String(UpdateTree::versionFile)) {
                // A version file that does not read whole is a damaged archive,
                // not another version.
                QString unreadable;
                const std::optional<QByteArray> content = archive.content(entry, 256, &unreadable);
                if (!content && entry.size <= 256) {
                    refusal = QStringLiteral("the archive's version file cannot be read: ") + unreadable;
                    return false;
                }
                version = QString::fromUtf8(content.value_or(QByteArray())).trimmed();
            }
            return true;
        },
        &unread);
    if (refusal.isEmpty() && !whole)
        refusal = QStringLiteral("cannot read the archive: ") + unread;
    if (refusal.isEmpty()) {
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        std::optional<size_t> twice;
        if (const auto same = std::adjacent_find(files.cbegin(), files.cend()); same != files.cend())
            twice = *same;
        for (auto it = files.cbegin(); !twice && it != files.cend(); ++it) {
            if (std::binary_search(folders.cbegin(), folders.cend(), *it))
                twice = *it;
        }
        if (twice) {
            QString named;
            archive.each(
                [&](const ZipArchive::Entry& entry) {
                    named = entry.name;
                    return keyOf(pathOf(entry).value_or(QString())) != *twice;
                },
                &unread);
            refusal = QStringLiteral("two entries of the archive are written at one path: ") + quoted(named);
        }
    }
    if (!refusal.isEmpty()) {
        if (fault)
            *fault = Fault::refused;
        return refusal;
    }
    if (!hasProgram) {
        if (fault)
            *fault = Fault::unfit;
        return QStringLiteral("the archive does not hold ") + program;
    }
    QString wrong;
    if (!version || !UpdateFeed::isValidVersion(*version))
        wrong = QStringLiteral("the archive names no version in ") + QLatin1String(UpdateTree::versionFile);
    else if (UpdateFeed::compareVersions(*version, offered) != 0)
        wrong = QStringLiteral("the archive is version %1, the feed offered %2").arg(*version, offered);
    else if (UpdateFeed::compareVersions(*version, running) <= 0)
        wrong = QStringLiteral("the archive is version %1, not newer than this build's %2").arg(*version, running);
    if (fault && !wrong.isEmpty())
        *fault = Fault::wrongVersion;
    return wrong;
}

} // namespace ReleaseCheck
