#include "shell/SaveRetry.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "core/UnsavedCopies.h"
#include "core/StoreFile.h"
#include "shell/StaleRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

SaveRetry::SaveRetry(AppState& state, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(clock)
{
    connect(&m_state, &AppState::saveFailed, this, [this] {
        if (!m_attempting)
            schedule();
    });
    // A later change may find room again: what waits goes with it.
    for (auto changed : {&AppState::historyChanged, &AppState::notesChanged, &AppState::configChanged}) {
        connect(&m_state, changed, this, [this] {
            if (m_state.hasUnsaved() && !m_attempting)
                attempt();
        });
    }
}

SaveRetry::~SaveRetry()
{
    if (m_timer)
        m_clock.cancel(*m_timer);
}

bool SaveRetry::attempt()
{
    m_attempting = true;
    bool saved = m_state.saveUnsaved();
    // A recording moves to its entry only once History on disk has that entry.
    if (!m_state.historyUnsaved() && !StaleRecordings::keepLinked(m_state).isEmpty())
        saved = m_state.saveUnsaved();
    m_attempting = false;
    if (saved) {
        if (m_timer)
            m_clock.cancel(*m_timer);
        m_timer.reset();
        m_delayMs = firstDelayMs;
        Log::write(QStringLiteral("what could not be saved is saved now"));
    } else if (!m_timer) {
        schedule();
    }
    return saved;
}

void SaveRetry::lastAttempt()
{
    if (!m_state.hasUnsaved())
        return;
    if (attempt()) {
        Log::write(QStringLiteral("quitting: the last attempt saved what was only in memory"));
        return;
    }
    // What the user dictated outlives the run: the stores as memory holds
    // them wait where the data folder's troubles cannot reach, for the next
    // start to put back. They went there when the save failed; once more.
    QStringList kept;
    for (const QString& path : {History::filePath(), NotesStore::filePath(), Config::filePath()}) {
        if (m_state.isUnsaved(path))
            kept << QFileInfo(path).fileName();
    }
    const QStringList lost = m_state.keepUnsaved();
    for (const QString& name : lost)
        kept.removeAll(name);
    if (!kept.isEmpty())
        Log::write(QStringLiteral("quitting: not saved in the data folder, kept in %1 for the next start: %2")
                       .arg(keptFolder(), kept.join(QStringLiteral(", "))));
    if (!lost.isEmpty() || kept.isEmpty())
        Log::write(QStringLiteral("quitting: still not saved, what it held since the last save is lost: ")
                   + m_state.unsavedReport().join(QStringLiteral("; ")));
}

QString SaveRetry::keptFolder()
{
    return UnsavedCopies::folder();
}

int SaveRetry::restoreKept(AppState& state)
{
    const QList<QString> stores{History::filePath(), NotesStore::filePath(), Config::filePath()};
    QHash<QString, UnsavedCopies::Copy> copies;
    Deletions deleted;
    for (const QString& path : stores) {
        if (std::optional<UnsavedCopies::Copy> copy = UnsavedCopies::read(path)) {
            deleted.add(copy->deleted);
            copies.insert(path, *copy);
        }
    }
    if (copies.isEmpty())
        return 0;
    // What was deleted before the copies were kept stays deleted, in every store.
    state.addDeletions(deleted);
    int restored = 0;
    for (const QString& path : stores) {
        const auto copy = copies.constFind(path);
        if (copy == copies.cend())
            continue;
        const QString name = QFileInfo(path).fileName();
        // The kept version is the application's side, parted from its base;
        // what memory read from the data folder is the other.
        const auto side = AppState::MergeSide::keptCopy;
        bool read = false;
        if (path == History::filePath()) {
            if (const std::optional<History> kept = History::decode(copy->bytes); (read = kept.has_value()))
                state.mergeHistory(*kept, History::decode(copy->base.bytes).value_or(History()), side);
        } else if (path == NotesStore::filePath()) {
            if (const std::optional<NotesStore> kept = NotesStore::decode(copy->bytes); (read = kept.has_value()))
                state.mergeNotes(*kept, NotesStore::decode(copy->base.bytes).value_or(NotesStore()), side);
        } else if (const std::optional<Config> kept = Config::decode(copy->bytes); (read = kept.has_value())) {
            state.mergeConfig(*kept, Config::decode(copy->base.bytes).value_or(Config()), side);
        }
        if (!read) {
            Log::write(QStringLiteral("what an earlier run kept in %1 could not be read; left out")
                           .arg(UnsavedCopies::pathFor(path)));
            UnsavedCopies::remove(path);
        } else if (state.isUnsaved(path)) {
            // Kept again as memory now holds it, for a later save or start.
            Log::write(QStringLiteral("what an earlier run kept in %1 could not be put back yet")
                           .arg(UnsavedCopies::pathFor(path)));
        } else {
            UnsavedCopies::remove(path);
            ++restored;
            Log::write(QStringLiteral("put back what an earlier run could not save: ") + name);
        }
    }
    return restored;
}

void SaveRetry::schedule()
{
    if (m_timer)
        return;
    m_timer = m_clock.schedule(m_delayMs, this, [this] {
        m_timer.reset();
        m_delayMs = std::min(m_delayMs * 2, longestDelayMs);
        attempt();
    });
}
