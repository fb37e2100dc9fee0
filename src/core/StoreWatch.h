#pragma once

#include "platform/Clock.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class AppState;

// Watches the store files of the data folder, and the folder itself, while
// the application runs: a store changed on disk (the other computer's
// dictations brought by a sync client, a backup put back) is merged within
// a moment, not at the next change made here. A file replaced by a rename is
// watched again under its name; one still being written waits in the state
// until it is whole. The application's own saves are seen too, and change
// nothing: the state knows the files it wrote. Main thread.
class StoreWatch final : public QObject
{
    Q_OBJECT

public:
    // After a sign of change, the writes of one save are let finish: the
    // merge follows once signs stop this long, and no later than longestWaitMs
    // after the first.
    static constexpr qint64 quietMs = 300;
    static constexpr qint64 longestWaitMs = 1000;
    // Where the system watches nothing (its watches used up, the folder
    // gone, a network or FUSE file system), the files are looked at this
    // often instead.
    static constexpr qint64 lookEveryMs = 2000;

    StoreWatch(AppState& state, Clock& clock, QObject* parent = nullptr);
    ~StoreWatch() override;

    // Whether the folder's file system tells the watch of every change
    // (DataFolder::watchable unless replaced, as tests do); where it does
    // not, the files are looked at every lookEveryMs as well. Before start().
    void setFolderWatchable(std::function<bool(const QString& folder)> watchable);
    void start();

private:
    // Watches what is there now under the watched names; false when some of
    // it could not be watched.
    bool arm();
    bool folderWatchable() const;
    void signOfChange();
    void merge();
    void lookLater();

    AppState& m_state;
    Clock& m_clock;
    QFileSystemWatcher m_watcher;
    QHash<QString, quint64> m_armed; // watched path -> the file (inode) watched there
    std::optional<Clock::TimerId> m_mergeTimer;
    std::optional<qint64> m_firstSignMs;
    std::optional<Clock::TimerId> m_lookTimer;
    bool m_looking = false;
    std::function<bool(const QString&)> m_folderWatchable;
};
