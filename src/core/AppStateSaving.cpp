// AppState: how the stores reach their files, and what happens when they
// cannot, or when a file changed under the application.
#include "core/AppState.h"

#include "core/FileError.h"
#include "core/Instance.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/RecordingsFolder.h"
#include "core/UnsavedCopies.h"
#include "platform/Clock.h"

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
        if (!UnsavedCopies::write(path, bytes, StoreFile::lastKnown(path), &why)) {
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
    mergeKeptFiles();
    return m_unsaved.isEmpty();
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

namespace {

// What a change of the application's did to a list of records, written
// down: a record it took out is deleted, one whose content it changed
// without a revision of its own is one more edit made here. Returns
// whether that added anything.
template <typename T>
bool writeDown(const QList<T>& before, QList<T>& after, Tombstones& deleted)
{
    QHash<QUuid, const T*> was;
    for (const T& record : before)
        was.insert(record.id, &record);
    bool added = false;
    QSet<QUuid> still;
    for (T& record : after) {
        still.insert(record.id);
        const T* old = was.value(record.id);
        if (old && old->rev == record.rev && !(*old == record)) {
            record.rev = old->rev.next(Instance::id(), old->content());
            added = true;
        }
    }
    for (const T& record : before) {
        if (!still.contains(record.id) && !deleted.buries(record.id, record.rev)) {
            deleted.add(record.id, record.rev);
            added = true;
        }
    }
    return added;
}

} // namespace

void AppState::updateConfig(const std::function<void(Config&)>& change)
{
    followDataFolder();
    Config next = m_config;
    change(next);
    next.sanitize();
    if (m_config == next)
        return;
    writeDown(m_config.vocabulary, next.vocabulary, next.deletedWords);
    writeDown(m_config.snippets, next.snippets, next.deletedSnippets);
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
    // Changed past the History's own operations: written again with what that was.
    if (writeDown(before, m_history.entries, m_history.deleted))
        m_history.save();
    mergeKeptFiles();
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT historyChanged();
}

void AppState::editNotes(const std::function<void(NotesStore&)>& change)
{
    const NotesStore before = m_notes;
    change(m_notes);
    writeDown(before.notes, m_notes.notes, m_notes.deletedNotes);
    writeDown(before.folders, m_notes.folders, m_notes.deletedFolders);
    followDataFolder();
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT notesChanged();
}

void AppState::setNoteEditing(const QUuid& id, bool editing)
{
    if (editing)
        m_editingNotes.insert(id);
    else
        m_editingNotes.remove(id);
}

void AppState::updateNotes(const std::function<void(NotesStore&)>& change)
{
    followDataFolder();
    const NotesStore before = m_notes;
    change(m_notes);
    const bool notes = writeDown(before.notes, m_notes.notes, m_notes.deletedNotes);
    if (writeDown(before.folders, m_notes.folders, m_notes.deletedFolders) || notes)
        m_notes.save();
    mergeKeptFiles();
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT notesChanged();
}
