// AppState: how the stores reach their files, and what happens when they
// cannot, or when a file changed under the application.
#include "core/AppState.h"

#include "core/FileError.h"
#include "core/Format.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/RecordingsFolder.h"
#include "core/StoreMerge.h"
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

template <typename T>
QSet<QUuid> idsOf(const QList<T>& items)
{
    QSet<QUuid> ids;
    for (const T& item : items)
        ids.insert(item.id);
    return ids;
}

// A store as its file would hold it: dates of whole seconds, so that a
// version read back compares equal to the one that was written.
template <typename Store>
Store asStored(const Store& store)
{
    return Store::decode(store.encode()).value_or(store);
}

// Whether a file already holds what a merge made, whatever the order of its
// records: records that tie (made in the same second) stand in either order,
// and each computer keeps its own. Writing a file that differs only in that
// would have two computers write it in turn for ever.
template <typename T>
bool sameRecords(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    QHash<QUuid, const T*> byId;
    for (const T& record : b)
        byId.insert(record.id, &record);
    if (byId.size() != b.size())
        return a == b;
    return std::all_of(a.cbegin(), a.cend(), [&byId](const T& record) {
        const T* other = byId.value(record.id);
        return other && *other == record;
    });
}

bool sameRecords(const NotesStore& a, const NotesStore& b)
{
    return sameRecords(a.folders, b.folders) && sameRecords(a.notes, b.notes);
}

bool sameRecords(const Config& a, const Config& b)
{
    Config others = b;
    others.vocabulary = a.vocabulary;
    others.snippets = a.snippets;
    return a == others && sameRecords(a.vocabulary, b.vocabulary) && sameRecords(a.snippets, b.snippets);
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
        if (!UnsavedCopies::write(path, bytes, m_deleted, StoreFile::lastKnown(path), &why)) {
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
    // What the file holds already (a change merged in from it): written
    // again, it would only wake the sync client, and the other computer.
    const QString path = Config::filePath();
    if (!isUnsaved(path) && !StoreFile::changedOnDisk(path) && QFileInfo::exists(path)) {
        const std::optional<Config> held = Config::decode(StoreFile::lastKnown(path).bytes);
        if (held && sameRecords(asStored(m_config), *held))
            return true;
    }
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
            notes = StoreMerge::notes(notes, notes, notes, {}, m_deleted).store;
            notes.save();
        });
    }
    if (holds(m_config.vocabulary, m_deleted.words) || holds(m_config.snippets, m_deleted.snippets))
        updateConfig([this](Config& config) { config = StoreMerge::config(config, config, config, {}, m_deleted); });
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

void AppState::mergeChangedOnDisk()
{
    m_quietMerge = true;
    followDataFolder();
    m_quietMerge = false;
}

void AppState::readAgain(bool replaced)
{
    auto changed = [replaced](const QString& path) {
        // Still being written: nothing of it is read, so that no part of it
        // becomes the version a merge goes against; settle() has it read.
        if (StoreFile::isSettling(path) || !(replaced || StoreFile::changedOnDisk(path)))
            return false;
        if (!replaced)
            Log::write(QStringLiteral("%1 changed on disk; reading it again").arg(QFileInfo(path).fileName()));
        if (QFileInfo(path).isFile())
            return true;
        // Gone, or no file: nothing to read, and the next save says how it went.
        StoreFile::acknowledge(path);
        return false;
    };
    // What this file held when last read or written here; another folder
    // in its place shares no past with it.
    auto baseOf = [replaced](const QString& path) { return replaced ? StoreFile::Known{} : StoreFile::lastKnown(path); };
    // When the file read now was written, where all of it was read: a file
    // read only in part (or still being written) deletes nothing.
    auto theirsWritten = [](const QString& path, bool whole) {
        return whole ? StoreFile::lastKnown(path).written : QDateTime();
    };
    // One that another program is still writing is not what it will hold:
    // nothing of it counts until it is read again whole (StoreFile::settle).
    auto settling = [](const QString& path) { return StoreFile::isSettling(path); };
    m_news = {};
    if (changed(Config::filePath())) {
        const StoreFile::Known base = baseOf(Config::filePath());
        bool whole = true;
        const Config disk = Config::load(Config::filePath(), &whole);
        // Settings it could not give are not taken for changes: memory's
        // stand where the loader left defaults, and the damaged file is kept aside.
        if (!settling(Config::filePath()) && whole)
            mergeConfig(disk, Config::decode(base.bytes).value_or(Config()),
                        {base.written, theirsWritten(Config::filePath(), true)}, MergeSide::disk);
        else if (!settling(Config::filePath()))
            saveMerged(m_config);
    }
    if (changed(History::filePath())) {
        const StoreFile::Known base = baseOf(History::filePath());
        int unread = 0;
        const History disk = History::load(&unread);
        // Nothing read (set aside): memory is written in its place.
        if (unread >= 0 && !settling(History::filePath()))
            mergeHistory(disk, History::decode(base.bytes).value_or(History()),
                         {base.written, theirsWritten(History::filePath(), unread == 0)}, MergeSide::disk);
        else if (!settling(History::filePath()))
            saveMerged(m_history);
    }
    if (changed(NotesStore::filePath())) {
        const StoreFile::Known base = baseOf(NotesStore::filePath());
        int unread = 0;
        const NotesStore disk = NotesStore::load(&unread);
        if (unread >= 0 && !settling(NotesStore::filePath()))
            mergeNotes(disk, NotesStore::decode(base.bytes).value_or(NotesStore()),
                       {base.written, theirsWritten(NotesStore::filePath(), unread == 0)}, MergeSide::disk);
        else if (!settling(NotesStore::filePath()))
            saveMerged(m_notes);
    }
    tellMerged();
}

void AppState::tellMerged()
{
    MergeNews news = std::exchange(m_news, {});
    // Arrivals from another computer come all day: not each one a toast.
    if (m_quietMerge && news.keptTwice.isEmpty() && news.superseded.isEmpty()) {
        const qint64 now = m_clock.monotonicMs();
        auto toldLately = [now](bool& arrived, std::optional<qint64>& told) {
            if (arrived && told && now - *told < arrivalsToldEveryMs)
                arrived = false;
            else if (arrived)
                told = now;
        };
        toldLately(news.history, m_arrivalsTold.history);
        toldLately(news.notes, m_arrivalsTold.notes);
        toldLately(news.words, m_arrivalsTold.words);
        toldLately(news.settings, m_arrivalsTold.settings);
    }
    QStringList titles;
    QStringList names;
    if (news.history) {
        titles << L10n::tr("The data folder changed on disk; History now holds both");
        names << L10n::tr("History");
    }
    if (news.notes) {
        titles << L10n::tr("The data folder changed on disk; the notes now hold both");
        names << L10n::tr("the notes");
    }
    if (news.words) {
        titles << L10n::tr("The data folder changed on disk; the vocabulary now holds both");
        names << L10n::tr("the vocabulary");
    }
    if (news.settings) {
        titles << L10n::tr("The data folder changed on disk; the settings were read again");
        names << L10n::tr("the settings");
    }
    if (titles.isEmpty())
        return;
    QStringList detail;
    if (!news.keptTwice.isEmpty()) {
        QStringList times;
        for (const QDateTime& date : news.keptTwice)
            times << Format::dayAndTime(date, m_clock.now());
        detail << L10n::tr("Entries changed in both places are kept twice: %1").arg(times.join(QStringLiteral(", ")));
    }
    if (!news.superseded.isEmpty()) {
        detail << L10n::tr("The other version of “%1” is kept in %2")
                      .arg(news.superseded.join(QStringLiteral("”, “")),
                           news.conflictFile.isEmpty() ? L10n::tr("no file: it could not be written")
                                                       : QDir::toNativeSeparators(news.conflictFile));
    }
    if (names.size() > 1)
        detail << L10n::tr("Also merged: %1").arg(names.mid(1).join(QStringLiteral(", ")));
    const QString text = detail.join(QStringLiteral(". "));
    showToast(titles.first(), text, ToastTone::info);
    Q_EMIT dataFolderMerged(titles.first(), text);
}


template <typename Store>
void AppState::saveMerged(const Store& store)
{
    // Refused again: the copy kept elsewhere must hold the merge too.
    if (!store.save())
        keepUnsaved();
}

bool AppState::mergeHistory(const History& other, const History& base, const StoreMerge::Written& written,
                            MergeSide side)
{
    const History before = asStored(m_history);
    const History kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    const StoreMerge::History merged = StoreMerge::history(base.entries, fromDisk ? before.entries : kept.entries,
                                                           fromDisk ? kept.entries : before.entries, written, m_deleted);
    for (const HistoryEntry& copy : merged.keptTwice)
        m_news.keptTwice << copy.date;
    const History onDisk = fromDisk ? kept : before;
    m_history.entries = merged.entries;
    if (!sameRecords(m_history.entries, onDisk.entries))
        saveMerged(m_history);
    if (m_history.entries == before.entries)
        return false;
    m_news.history = true;
    Q_EMIT historyChanged();
    return true;
}

bool AppState::mergeNotes(const NotesStore& other, const NotesStore& base, const StoreMerge::Written& written,
                          MergeSide side)
{
    const NotesStore before = asStored(m_notes);
    const NotesStore kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    const StoreMerge::Notes merged = StoreMerge::notes(base, fromDisk ? before : kept, fromDisk ? kept : before, written,
                                                       m_deleted, fromDisk ? m_editingNotes : QSet<QUuid>());
    if (!merged.superseded.isEmpty()) {
        const NotesStore copy{merged.store.folders, merged.superseded};
        const QString keptIn = StoreFile::writeBeside(NotesStore::filePath(), copy.encode(), QStringLiteral("conflict"),
                                                      UnsavedCopies::folder());
        Log::write(QStringLiteral("%1 notes were edited in two places; the later edit stays, the other is kept in %2")
                       .arg(merged.superseded.size())
                       .arg(keptIn.isEmpty() ? QStringLiteral("no file: it could not be written") : keptIn));
        for (const Note& note : merged.superseded) {
            const QString title = note.title.trimmed().isEmpty() ? L10n::tr("Untitled note") : note.title.trimmed();
            m_news.superseded << title;
        }
        m_news.conflictFile = keptIn;
        // Kept aside is news even when memory keeps its own version.
        m_news.notes = true;
    }
    const NotesStore onDisk = fromDisk ? kept : before;
    m_notes = merged.store;
    if (!sameRecords(m_notes, onDisk))
        saveMerged(m_notes);
    if (m_notes == before)
        return false;
    m_news.notes = true;
    Q_EMIT notesChanged();
    return true;
}

bool AppState::mergeConfig(const Config& other, const Config& base, const StoreMerge::Written& written, MergeSide side)
{
    const Config before = asStored(m_config);
    const Config kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    Config merged = StoreMerge::config(base, fromDisk ? before : kept, fromDisk ? kept : before, written, m_deleted);
    merged.sanitize();
    const Config onDisk = fromDisk ? kept : before;
    const bool wordsChanged = merged.vocabulary != before.vocabulary || merged.snippets != before.snippets;
    Config othersOnly = merged;
    othersOnly.vocabulary = before.vocabulary;
    othersOnly.snippets = before.snippets;
    m_config = merged;
    if (!sameRecords(m_config, onDisk))
        saveMerged(m_config);
    if (m_config == before)
        return false;
    m_news.words = m_news.words || wordsChanged;
    m_news.settings = m_news.settings || !(othersOnly == before);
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

void AppState::editNotes(const std::function<void(NotesStore&)>& change)
{
    const NotesStore before = m_notes;
    change(m_notes);
    Deletions::follow(m_deleted.notes, before.notes, m_notes.notes);
    Deletions::follow(m_deleted.folders, before.folders, m_notes.folders);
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
    Deletions::follow(m_deleted.notes, before.notes, m_notes.notes);
    Deletions::follow(m_deleted.folders, before.folders, m_notes.folders);
    if (hasUnsaved())
        keepUnsaved();
    Q_EMIT notesChanged();
}
