// AppState: how a store changed on disk (another computer through a sync
// client, a backup, another tool) and memory become one.
#include "core/AppState.h"

#include "core/ConflictCopies.h"
#include "core/Format.h"
#include "core/Instance.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/MergeById.h"
#include "core/StoreMerge.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace {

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

bool sameRecords(const History& a, const History& b)
{
    return a.deleted == b.deleted && sameRecords(a.entries, b.entries);
}

bool sameRecords(const NotesStore& a, const NotesStore& b)
{
    return a.deletedNotes == b.deletedNotes && a.deletedFolders == b.deletedFolders
           && sameRecords(a.folders, b.folders) && sameRecords(a.notes, b.notes);
}

bool sameRecords(const Config& a, const Config& b)
{
    Config others = b;
    others.vocabulary = a.vocabulary;
    others.snippets = a.snippets;
    return a == others && sameRecords(a.vocabulary, b.vocabulary) && sameRecords(a.snippets, b.snippets);
}

template <typename T>
QSet<QUuid> idsOf(const QList<T>& items)
{
    QSet<QUuid> ids;
    for (const T& item : items)
        ids.insert(item.id);
    return ids;
}

// The copies of records edited in two places that memory did not hold yet:
// made by this merge, or by the other computer's.
template <typename T>
QList<T> newCopies(const QList<T>& merged, const QList<T>& before)
{
    const QSet<QUuid> held = idsOf(before);
    QList<T> out;
    for (const T& record : merged) {
        if (record.copyOf && !held.contains(record.id))
            out << record;
    }
    return out;
}

template <typename T>
void buryIds(QList<T>& records, Tombstones& tombstones, const QSet<QUuid>& ids)
{
    for (const T& record : std::as_const(records)) {
        if (ids.contains(record.id))
            tombstones.add(record.id, record.rev);
    }
    records.removeIf([&ids](const T& r) { return ids.contains(r.id); });
}

// A store's file read again; whole is false when what it could not give
// must not be taken for changes: nothing read (set aside), or settings the
// loader left at their defaults (the damaged file is kept aside). Memory is
// then written in its place.
template <typename Store>
Store loadAgain(bool* whole)
{
    int unread = 0;
    Store read = Store::load(&unread);
    *whole = unread >= 0;
    return read;
}

template <>
Config loadAgain<Config>(bool* whole)
{
    return Config::load(Config::filePath(), whole);
}

} // namespace

void AppState::addDeletions(const Deletions& deleted)
{
    auto holds = [](const auto& items, const QSet<QUuid>& ids) { return idsOf(items).intersects(ids); };
    if (holds(m_history.entries, deleted.entries)) {
        updateHistory([&deleted](History& history) {
            buryIds(history.entries, history.deleted, deleted.entries);
            history.save();
        });
    }
    if (holds(m_notes.notes, deleted.notes) || holds(m_notes.folders, deleted.folders)) {
        updateNotes([&deleted](NotesStore& notes) {
            buryIds(notes.notes, notes.deletedNotes, deleted.notes);
            buryIds(notes.folders, notes.deletedFolders, deleted.folders);
            notes.save();
        });
    }
    if (holds(m_config.vocabulary, deleted.words) || holds(m_config.snippets, deleted.snippets)) {
        updateConfig([&deleted](Config& config) {
            buryIds(config.vocabulary, config.deletedWords, deleted.words);
            buryIds(config.snippets, config.deletedSnippets, deleted.snippets);
        });
    }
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

void AppState::mergeKeptFiles()
{
    const QString paths[] = {Config::filePath(), History::filePath(), NotesStore::filePath()};
    auto kept = [](const QString& path) {
        return StoreFile::changedOnDisk(path) && QFileInfo::exists(path) && !StoreFile::isSettling(path);
    };
    // Each round may meet yet another version put there meanwhile.
    for (int round = 0; round < 3 && std::any_of(std::cbegin(paths), std::cend(paths), kept); ++round)
        followDataFolder();
}

void AppState::mergeChangedOnDisk()
{
    m_quietMerge = true;
    followDataFolder();
    m_quietMerge = false;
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
    const bool saved = m_config.save();
    mergeKeptFiles();
    return saved;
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
    auto baseOf = [replaced](const QString& path) {
        return replaced ? QByteArray() : StoreFile::lastKnown(path).bytes;
    };
    // base: what the file held when last read or written here.
    auto mergeFromDisk = [this](const QByteArray& base, const auto& memory, auto merge) {
        using Store = std::decay_t<decltype(memory)>;
        bool whole = true;
        const Store disk = loadAgain<Store>(&whole);
        // One that another program is still writing is not what it will hold:
        // nothing of it counts until it is read again whole (StoreFile::settle).
        if (StoreFile::isSettling(Store::filePath()))
            return;
        if (whole)
            (this->*merge)(disk, Store::decode(base).value_or(Store()), MergeSide::disk);
        else
            saveMerged(memory);
    };
    m_news = {};
    if (changed(Config::filePath()))
        mergeFromDisk(baseOf(Config::filePath()), m_config, &AppState::mergeConfig);
    if (changed(History::filePath()))
        mergeFromDisk(baseOf(History::filePath()), m_history, &AppState::mergeHistory);
    if (changed(NotesStore::filePath()))
        mergeFromDisk(baseOf(NotesStore::filePath()), m_notes, &AppState::mergeNotes);
    mergeConflictCopies();
    tellMerged();
}

void AppState::mergeConflictCopies()
{
    auto each = [this](const QString& storePath, const std::function<bool(const QByteArray&)>& merge) {
        for (const QString& path : ConflictCopies::of(storePath)) {
            if (m_unreadConflictCopies.contains(path))
                continue;
            QFile file(path);
            QByteArray bytes;
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            const QString name = QFileInfo(path).fileName();
            if (!merge(bytes)) {
                m_unreadConflictCopies.insert(path);
                Log::write(QStringLiteral("could not read the conflict copy %1; left it as it is").arg(name));
                continue;
            }
            // Only once what it held is in the store's file: until then it is the one place it is.
            if (isUnsaved(storePath))
                continue;
            QFile::remove(path);
            Log::write(QStringLiteral("merged the conflict copy %1 into %2 and removed it")
                           .arg(name, QFileInfo(storePath).fileName()));
        }
    };
    // The copy is the other side of the merge, with no past shared with memory.
    // Saved whatever the merge changed: the store's file must hold what the copy held.
    auto mergeCopy = [this](const auto& memory, auto merge, auto baseOf) {
        return [this, &memory, merge, baseOf](const QByteArray& bytes) {
            using Store = std::decay_t<decltype(memory)>;
            const std::optional<Store> copy = Store::decode(bytes);
            if (copy) {
                (this->*merge)(*copy, baseOf(*copy), MergeSide::disk);
                saveMerged(memory);
            }
            return copy.has_value();
        };
    };
    // A copy under a name no client here is known to give is left alone,
    // but said once: the user may be looking for what it holds.
    auto tellUnknown = [this](const QString& storePath, const std::function<bool(const QByteArray&)>& holdsRecords) {
        for (const QString& path : ConflictCopies::unknownBeside(storePath)) {
            if (m_unknownBeside.contains(path))
                continue;
            m_unknownBeside.insert(path);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || !holdsRecords(file.readAll()))
                continue;
            Log::write(QStringLiteral("%1 lies beside %2 and holds records, but is no copy this application knows; left it as it is")
                           .arg(QFileInfo(path).fileName(), QFileInfo(storePath).fileName()));
        }
    };
    tellUnknown(History::filePath(), [](const QByteArray& bytes) {
        const std::optional<History> history = History::decode(bytes);
        return history && !history->entries.isEmpty();
    });
    tellUnknown(NotesStore::filePath(), [](const QByteArray& bytes) {
        const std::optional<NotesStore> notes = NotesStore::decode(bytes);
        return notes && !notes->notes.isEmpty();
    });
    const auto noPast = [](const auto& copy) { return std::decay_t<decltype(copy)>(); };
    each(History::filePath(), mergeCopy(m_history, &AppState::mergeHistory, noPast));
    each(NotesStore::filePath(), mergeCopy(m_notes, &AppState::mergeNotes, noPast));
    // The copy's words and snippets join memory's; its other settings, of a
    // version that lost to the file, do not: it is its own base.
    each(Config::filePath(), mergeCopy(m_config, &AppState::mergeConfig, [](const Config& copy) { return copy; }));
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
        QStringList places = news.supersededIn;
        places.removeDuplicates();
        detail << L10n::tr("The other version of “%1” is kept in %2")
                      .arg(news.superseded.join(QStringLiteral("”, “")), places.join(QStringLiteral(", ")));
    }
    if (names.size() > 1)
        detail << L10n::tr("Also merged: %1").arg(names.mid(1).join(QStringLiteral(", ")));
    const QString text = detail.join(QStringLiteral(". "));
    showToast(titles.first(), text, ToastTone::info);
    Q_EMIT dataFolderMerged(titles.first(), text);
}

void AppState::saveHistoryEdit(const HistoryEntry& opened, const HistoryEntry& edited)
{
    // What arrived meanwhile is in memory first.
    followDataFolder();
    const auto current = std::find_if(m_history.entries.cbegin(), m_history.entries.cend(),
                                      [&opened](const HistoryEntry& e) { return e.id == opened.id; });
    // As stored: a merge meanwhile may have left the same entry with its date in whole seconds.
    if (current != m_history.entries.cend() && current->content() == opened.content()) {
        updateHistory([&edited](History& history) { history.update(edited); });
        return;
    }
    // An edit of the version the user saw, not of the one held now: merged
    // with it as the other computer's edit is, so that neither is lost.
    HistoryEntry mine = edited;
    mine.sanitize();
    mine.rev = opened.rev.next(Instance::id(), opened.content());
    History withEdit = m_history;
    withEdit.entries.removeIf([&mine](const HistoryEntry& e) { return e.id == mine.id; });
    withEdit.entries.prepend(mine);
    History base;
    base.entries = {opened};
    m_news = {};
    mergeHistory(withEdit, base, MergeSide::keptCopy);
    tellMerged();
}

template <typename Store>
void AppState::saveMerged(const Store& store)
{
    // Refused again: the copy kept elsewhere must hold the merge too.
    if (!store.save())
        keepUnsaved();
}

bool AppState::mergeHistory(const History& other, const History& base, MergeSide side)
{
    const History before = asStored(m_history);
    const History kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    // Memory holds every edit made here: the file cannot carry more of them.
    const QString own = fromDisk ? Instance::id() : QString();
    const StoreMerge::History merged
        = StoreMerge::history(asStored(base), fromDisk ? before : kept, fromDisk ? kept : before, own);
    if (fromDisk && editedAsOwnElsewhere(before.entries, kept.entries, own))
        Instance::renew();
    const QList<HistoryEntry> copies = newCopies(merged.history.entries, before.entries);
    for (const HistoryEntry& copy : copies)
        m_news.keptTwice << copy.date;
    if (!copies.isEmpty())
        Log::write(QStringLiteral("%1 History entries were edited in two places; both versions are kept").arg(copies.size()));
    const History onDisk = fromDisk ? kept : before;
    m_history = merged.history;
    if (!sameRecords(m_history, onDisk))
        saveMerged(m_history);
    if (m_history == before)
        return false;
    if (m_history.entries != before.entries)
        m_news.history = true;
    Q_EMIT historyChanged();
    return true;
}

bool AppState::mergeNotes(const NotesStore& other, const NotesStore& base, MergeSide side)
{
    const NotesStore before = asStored(m_notes);
    const NotesStore kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    const QString own = fromDisk ? Instance::id() : QString();
    const StoreMerge::Notes merged = StoreMerge::notes(asStored(base), fromDisk ? before : kept, fromDisk ? kept : before,
                                                       fromDisk ? m_editingNotes : QSet<QUuid>(), own);
    if (fromDisk && editedAsOwnElsewhere(before.notes, kept.notes, own))
        Instance::renew();
    const QList<Note> copies = newCopies(merged.store.notes, before.notes);
    if (!copies.isEmpty()) {
        Log::write(QStringLiteral("%1 notes were edited in two places; both versions are kept").arg(copies.size()));
        for (const Note& note : copies) {
            const QString title = note.title.trimmed().isEmpty() ? L10n::tr("Untitled note") : note.title.trimmed();
            m_news.superseded << title;
            const auto folder = std::find_if(merged.store.folders.cbegin(), merged.store.folders.cend(),
                                             [&note](const NoteFolder& f) { return f.id == note.folderID; });
            m_news.supersededIn << (folder != merged.store.folders.cend() ? folder->name : L10n::tr("the notes"));
        }
    }
    const NotesStore onDisk = fromDisk ? kept : before;
    m_notes = merged.store;
    if (!sameRecords(m_notes, onDisk))
        saveMerged(m_notes);
    if (m_notes == before)
        return false;
    if (m_notes.notes != before.notes || m_notes.folders != before.folders)
        m_news.notes = true;
    Q_EMIT notesChanged();
    return true;
}

bool AppState::mergeConfig(const Config& other, const Config& base, MergeSide side)
{
    const Config before = asStored(m_config);
    const Config kept = asStored(other);
    const bool fromDisk = side == MergeSide::disk;
    const QString own = fromDisk ? Instance::id() : QString();
    Config merged = StoreMerge::config(asStored(base), fromDisk ? before : kept, fromDisk ? kept : before, own);
    if (fromDisk
        && (editedAsOwnElsewhere(before.vocabulary, kept.vocabulary, own)
            || editedAsOwnElsewhere(before.snippets, kept.snippets, own)))
        Instance::renew();
    merged.sanitize();
    const Config onDisk = fromDisk ? kept : before;
    const bool wordsChanged = merged.vocabulary != before.vocabulary || merged.snippets != before.snippets;
    Config othersOnly = merged;
    othersOnly.vocabulary = before.vocabulary;
    othersOnly.snippets = before.snippets;
    othersOnly.deletedWords = before.deletedWords;
    othersOnly.deletedSnippets = before.deletedSnippets;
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
