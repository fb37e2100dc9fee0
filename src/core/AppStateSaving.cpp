// AppState: how the stores reach their files, and what happens when they
// cannot, or when a file changed under the application.
#include "core/AppState.h"

#include "core/FileError.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/RecordingsFolder.h"
#include "core/StoreMerge.h"
#include "core/UnsavedCopies.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

bool isStore(const QString& key)
{
    return key == absolute(History::filePath()) || key == absolute(NotesStore::filePath())
           || key == absolute(Config::filePath());
}

template <typename T>
QSet<QUuid> idsOf(const QList<T>& items)
{
    QSet<QUuid> ids;
    for (const T& item : items)
        ids.insert(item.id);
    return ids;
}

} // namespace

void AppState::noteSaveResult(const QString& path, const QString& error)
{
    const QString key = absolute(path);
    if (error.isEmpty()) {
        // Written where it belongs: a copy kept elsewhere would only be older.
        if (isStore(key))
            UnsavedCopies::remove(key);
        if (m_unsaved.remove(key) && m_unsaved.isEmpty())
            Q_EMIT savesCaughtUp();
        return;
    }
    m_unsaved.insert(key, error);
    // What memory holds goes to the fallback folder at once, before anyone
    // is told, so that a crash does not take it; a change under way keeps it
    // again once it is complete, with what it deleted.
    if (isStore(key))
        keepUnsaved();
    const QString title = L10n::tr("Changes are not being saved");
    const int code = FileError::codeOf(error);
    const QString why = FileError::describe(code, error);
    QString detail;
    if (key == absolute(History::filePath()))
        detail = L10n::tr("History could not be saved: %1").arg(why);
    else if (key == absolute(NotesStore::filePath()))
        detail = L10n::tr("A note could not be saved: %1").arg(why);
    else if (key == absolute(Config::filePath()))
        detail = L10n::tr("The settings could not be saved: %1").arg(why);
    else // held in memory meanwhile, and written whole where there is room
        detail = L10n::tr("The recording goes on in memory: %1").arg(why);
    // A full data disk sends what was said elsewhere: the user is told where.
    if (code == ENOSPC || code == EDQUOT)
        detail += u' ' + L10n::tr("Recordings wait in %1.").arg(QDir::toNativeSeparators(Config::fallbackRecordingsDirectory()));
    showToast(title, detail, ToastTone::danger);
    Q_EMIT saveFailed(title, detail);
}

QStringList AppState::keepUnsaved()
{
    QStringList lost;
    auto keep = [&](const QString& path, const QByteArray& bytes) {
        if (!isUnsaved(path))
            return;
        QString why;
        if (!UnsavedCopies::write(path, bytes, m_deleted, &why)) {
            lost << QFileInfo(path).fileName();
            Log::write(QStringLiteral("could not keep %1 in %2 either: %3")
                           .arg(QFileInfo(path).fileName(), UnsavedCopies::folder(), why));
        }
    };
    keep(History::filePath(), m_history.encode());
    keep(NotesStore::filePath(), m_notes.encode());
    keep(Config::filePath(), m_config.encode());
    return lost;
}

bool AppState::saveUnsaved()
{
    followDataFolder();
    const QStringList paths = m_unsaved.keys();
    for (const QString& path : paths) {
        if (path == absolute(History::filePath())) {
            m_history.save();
        } else if (path == absolute(NotesStore::filePath())) {
            m_notes.save();
        } else if (path == absolute(Config::filePath())) {
            m_config.save();
        } else {
            // A recording: written again by moving it, which the shell does.
            const bool waiting = std::any_of(m_history.entries.cbegin(), m_history.entries.cend(),
                                             [](const HistoryEntry& entry) {
                                                 return entry.audioFile
                                                        && !RecordingsFolder::locate(*entry.audioFile).isEmpty();
                                             });
            // A recording whose writer holds part of it in memory tells
            // itself when it is written; until then its file is still there.
            const bool writing = RecordingsFolder::holds(path) && QFileInfo::exists(path);
            if (!waiting && !writing)
                noteSaveResult(path, QString());
        }
    }
    return m_unsaved.isEmpty();
}

bool AppState::saveConfig()
{
    followDataFolder();
    return m_config.save();
}

bool AppState::historyUnsaved() const
{
    return m_unsaved.contains(absolute(History::filePath()));
}

bool AppState::isUnsaved(const QString& path) const
{
    return m_unsaved.contains(absolute(path));
}

QStringList AppState::unsavedReport() const
{
    QStringList report;
    for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it)
        report << QFileInfo(it.key()).fileName() + QStringLiteral(": ") + it.value();
    report.sort();
    return report;
}

void AppState::addDeletions(const Deletions& deleted)
{
    m_deleted.add(deleted);
    auto holds = [](const auto& items, const QSet<QUuid>& ids) { return idsOf(items).intersects(ids); };
    if (holds(m_history.entries, m_deleted.entries)) {
        updateHistory([this](History& history) {
            history.entries.removeIf([this](const HistoryEntry& e) { return m_deleted.entries.contains(e.id); });
            history.save();
        });
    }
    if (holds(m_notes.notes, m_deleted.notes) || holds(m_notes.folders, m_deleted.folders)) {
        updateNotes([this](NotesStore& notes) {
            notes = StoreMerge::notes(notes, {}, m_deleted).store;
            notes.save();
        });
    }
    if (holds(m_config.vocabulary, m_deleted.words) || holds(m_config.snippets, m_deleted.snippets))
        updateConfig([this](Config& config) { config = StoreMerge::config(config, {}, m_deleted); });
}

void AppState::followDataFolder()
{
    const std::optional<DataFolder::Identity> now = DataFolder::identity(Config::directory());
    // Gone: the next save makes it again, and then it is this one's own.
    if (!now)
        return;
    if (now != m_folder) {
        const bool replaced = m_folder.has_value();
        m_folder = now;
        if (replaced) {
            Log::write(QStringLiteral("the data folder was replaced; reading it again"));
            readAgain(true);
        }
        return;
    }
    readAgain(false);
}

void AppState::readAgain(bool replaced)
{
    auto changed = [replaced](const QString& path) {
        if (!(replaced || StoreFile::changedOnDisk(path)))
            return false;
        if (!replaced)
            Log::write(QStringLiteral("%1 changed on disk; reading it again").arg(QFileInfo(path).fileName()));
        if (QFileInfo(path).isFile())
            return true;
        // Gone, or no file: nothing to read, and the next save says how it went.
        StoreFile::acknowledge(path);
        return false;
    };
    // One that another program is still writing is not what it will hold:
    // nothing of it counts until it is read again whole (StoreFile::settle).
    auto whole = [](const QString& path) { return !StoreFile::isSettling(path); };
    bool gained = false;
    // The file's settings (a restored key) win; words and snippets of both stay.
    if (changed(Config::filePath())) {
        const Config loaded = Config::load();
        if (whole(Config::filePath()))
            gained = mergeConfig(loaded, true) || gained;
    }
    if (changed(History::filePath())) {
        const History loaded = History::load();
        if (whole(History::filePath()))
            gained = mergeHistory(loaded, false) || gained;
    }
    if (changed(NotesStore::filePath())) {
        const NotesStore loaded = NotesStore::load();
        if (whole(NotesStore::filePath()))
            gained = mergeNotes(loaded, false) || gained;
    }
    if (!gained)
        return;
    const QString message = L10n::tr("The data folder changed on disk; History now holds both");
    showToast(message, QString(), ToastTone::info);
    Q_EMIT dataFolderMerged(message);
}

template <typename Store>
void AppState::saveMerged(const Store& store)
{
    // Refused again: the copy kept elsewhere must hold the merge too.
    if (!store.save())
        keepUnsaved();
}

bool AppState::mergeHistory(const History& other, bool otherFirst)
{
    const QList<HistoryEntry> before = m_history.entries;
    m_history.entries = otherFirst ? StoreMerge::history(other.entries, before, m_deleted)
                                   : StoreMerge::history(before, other.entries, m_deleted);
    if (m_history.entries != before || m_history.entries != other.entries)
        saveMerged(m_history);
    if (m_history.entries == before)
        return false;
    Q_EMIT historyChanged();
    return true;
}

bool AppState::mergeNotes(const NotesStore& other, bool otherFirst)
{
    const NotesStore before = m_notes;
    const StoreMerge::Notes merged = otherFirst ? StoreMerge::notes(other, before, m_deleted)
                                                : StoreMerge::notes(before, other, m_deleted);
    if (!merged.superseded.isEmpty()) {
        const NotesStore copy{merged.store.folders, merged.superseded};
        const QString kept = StoreFile::writeBeside(NotesStore::filePath(), copy.encode(), QStringLiteral("conflict"),
                                                    UnsavedCopies::folder());
        Log::write(QStringLiteral("%1 notes were edited in two places; the later edit stays, the other is kept in %2")
                       .arg(merged.superseded.size())
                       .arg(kept.isEmpty() ? QStringLiteral("no file: it could not be written") : kept));
    }
    m_notes = merged.store;
    if (!(m_notes == before) || !(m_notes == other))
        saveMerged(m_notes);
    if (m_notes == before)
        return false;
    Q_EMIT notesChanged();
    return true;
}

bool AppState::mergeConfig(const Config& other, bool otherFirst)
{
    const Config before = m_config;
    m_config = otherFirst ? StoreMerge::config(other, before, m_deleted) : StoreMerge::config(before, other, m_deleted);
    if (!(m_config == before) || !(m_config == other))
        saveMerged(m_config);
    if (m_config == before)
        return false;
    Q_EMIT configChanged();
    return true;
}

void AppState::updateConfig(const std::function<void(Config&)>& change)
{
    followDataFolder();
    Config next = m_config;
    change(next);
    next.sanitize();
    if (m_config == next)
        return;
    Deletions::follow(m_deleted.words, m_config.vocabulary, next.vocabulary);
    Deletions::follow(m_deleted.snippets, m_config.snippets, next.snippets);
    m_config = next;
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT configChanged();
}

void AppState::updateHistory(const std::function<void(History&)>& change)
{
    followDataFolder();
    const QList<HistoryEntry> before = m_history.entries;
    change(m_history);
    Deletions::follow(m_deleted.entries, before, m_history.entries);
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT historyChanged();
}

void AppState::updateNotes(const std::function<void(NotesStore&)>& change)
{
    followDataFolder();
    const NotesStore before = m_notes;
    change(m_notes);
    Deletions::follow(m_deleted.notes, before.notes, m_notes.notes);
    Deletions::follow(m_deleted.folders, before.folders, m_notes.folders);
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT notesChanged();
}
