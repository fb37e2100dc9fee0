#include "shell/SaveRetry.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "core/MergeById.h"
#include "core/StoreFile.h"
#include "shell/StaleRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // them go where the data folder's troubles cannot reach, for the next
    // start to put back.
    const QString folder = keptFolder();
    QStringList kept;
    QStringList lost;
    auto keep = [&](const QString& path, const QByteArray& bytes) {
        if (!m_state.isUnsaved(path))
            return;
        const QString name = QFileInfo(path).fileName();
        if (StoreFile::write(QDir(folder).filePath(name), bytes, StoreFile::Access::owner))
            kept << name;
        else
            lost << name;
    };
    keep(History::filePath(), m_state.history().encode());
    keep(NotesStore::filePath(), m_state.notes().encode());
    keep(Config::filePath(), m_state.config().encode());
    if (!kept.isEmpty())
        Log::write(QStringLiteral("quitting: not saved in the data folder, kept in %1 for the next start: %2")
                       .arg(folder, kept.join(QStringLiteral(", "))));
    if (!lost.isEmpty() || kept.isEmpty())
        Log::write(QStringLiteral("quitting: still not saved, what it held since the last save is lost: ")
                   + m_state.unsavedReport().join(QStringLiteral("; ")));
}

QString SaveRetry::keptFolder()
{
    return Config::unsavedDirectory();
}


int SaveRetry::restoreKept(AppState& state)
{
    const QDir folder(keptFolder());
    int restored = 0;
    auto take = [&](const QString& path, const std::function<bool(const QByteArray&)>& putBack) {
        const QString kept = folder.filePath(QFileInfo(path).fileName());
        QByteArray bytes;
        if (!StoreFile::read(kept, &bytes))
            return;
        if (!putBack(bytes)) {
            Log::write(QStringLiteral("what an earlier run kept in %1 could not be put back yet").arg(kept));
            return;
        }
        QFile::remove(kept);
        ++restored;
        Log::write(QStringLiteral("put back what an earlier run could not save: ") + QFileInfo(path).fileName());
    };
    take(History::filePath(), [&state](const QByteArray& bytes) {
        const std::optional<History> kept = History::decode(bytes);
        if (!kept)
            return true; // nothing to put back
        bool saved = false;
        state.updateHistory([&](History& history) {
            history.entries = mergeById(kept->entries, history.entries, [](const HistoryEntry& e) { return e.date; });
            saved = history.save();
        });
        return saved;
    });
    take(NotesStore::filePath(), [&state](const QByteArray& bytes) {
        const std::optional<NotesStore> kept = NotesStore::decode(bytes);
        if (!kept)
            return true;
        bool saved = false;
        state.updateNotes([&](NotesStore& notes) {
            notes.notes = mergeById(kept->notes, notes.notes, [](const Note& n) { return n.updated; });
            notes.folders = unionById(notes.folders, kept->folders);
            saved = notes.save();
        });
        return saved;
    });
    take(Config::filePath(), [&state](const QByteArray& bytes) {
        const std::optional<Config> kept = Config::decode(bytes);
        if (!kept)
            return true;
        state.updateConfig([&kept](Config& config) { config = *kept; });
        return state.config().save();
    });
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
