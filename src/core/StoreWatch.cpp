#include "core/StoreWatch.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "core/History.h"
#include "core/Log.h"
#include "core/NotesStore.h"
#include "platform/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The file or folder at path now (links followed); 0 when there is none.
quint64 inodeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino);
}

} // namespace

StoreWatch::StoreWatch(AppState& state, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_clock(clock)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StoreWatch::signOfChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &StoreWatch::signOfChange);
}

StoreWatch::~StoreWatch()
{
    if (m_mergeTimer)
        m_clock.cancel(*m_mergeTimer);
    if (m_lookTimer)
        m_clock.cancel(*m_lookTimer);
}

void StoreWatch::setFolderWatchable(std::function<bool(const QString&)> watchable)
{
    m_folderWatchable = std::move(watchable);
}

bool StoreWatch::folderWatchable() const
{
    return m_folderWatchable ? m_folderWatchable(Config::directory()) : DataFolder::watchable(Config::directory());
}

void StoreWatch::start()
{
    // A watch that would stay silent about the other computer's writes is
    // not one: such a folder is looked at instead.
    if (!folderWatchable() || !arm())
        lookLater();
}

bool StoreWatch::arm()
{
    const QStringList stores{History::filePath(), NotesStore::filePath(), Config::filePath()};
    // The folder tells of a file renamed into place; a store kept elsewhere
    // through a link is renamed into place in its own folder.
    QStringList paths{Config::directory()};
    for (const QString& store : stores) {
        const QFileInfo info(store);
        if (info.isSymLink() && info.exists())
            paths << QFileInfo(info.canonicalFilePath()).absolutePath();
    }
    paths.removeDuplicates();
    paths << stores;

    const QSet<QString> watched = QSet<QString>(m_watcher.files().cbegin(), m_watcher.files().cend())
                                  + QSet<QString>(m_watcher.directories().cbegin(), m_watcher.directories().cend());
    bool whole = true;
    for (auto it = m_armed.begin(); it != m_armed.end();) {
        if (!paths.contains(it.key())) {
            m_watcher.removePath(it.key());
            it = m_armed.erase(it);
        } else
            ++it;
    }
    for (const QString& path : std::as_const(paths)) {
        const quint64 inode = inodeOf(path);
        const bool armed = watched.contains(path);
        if (armed && inode != 0 && m_armed.value(path) == inode)
            continue;
        // Another file under the name (renamed over it), or none: the watch
        // of the old one tells nothing more.
        if (armed)
            m_watcher.removePath(path);
        m_armed.remove(path);
        if (inode == 0) {
            // A store file that is not there yet shows up in the folder; the
            // folder itself must be there to be watched.
            whole = whole && path != Config::directory();
            continue;
        }
        if (m_watcher.addPath(path))
            m_armed.insert(path, inode);
        else
            whole = false;
    }
    return whole;
}

void StoreWatch::signOfChange()
{
    if (!arm())
        lookLater();
    const qint64 now = m_clock.monotonicMs();
    if (!m_firstSignMs)
        m_firstSignMs = now;
    if (m_mergeTimer)
        m_clock.cancel(*m_mergeTimer);
    const qint64 delay = std::clamp(*m_firstSignMs + longestWaitMs - now, qint64(0), quietMs);
    m_mergeTimer = m_clock.schedule(delay, this, [this] {
        m_mergeTimer.reset();
        merge();
    });
}

void StoreWatch::merge()
{
    m_firstSignMs.reset();
    m_state.mergeChangedOnDisk();
}

void StoreWatch::lookLater()
{
    if (m_lookTimer)
        return;
    if (!m_looking) {
        m_looking = true;
        Log::write(QStringLiteral("the data folder cannot be watched; looking at it every %1 s").arg(lookEveryMs / 1000));
    }
    m_lookTimer = m_clock.schedule(lookEveryMs, this, [this] {
        m_lookTimer.reset();
        if (folderWatchable() && arm())
            m_looking = false;
        else
            lookLater();
        merge();
    });
}
