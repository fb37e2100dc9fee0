#pragma once

#include "TempDataDir.h"

#include <QString>

#include <functional>
#include <memory>

class AppState;

// Two computers sharing one data folder through a sync client, in one
// process: each side an application state on a data folder of its own, and
// copy(), the sync client's step, carrying one side's store files over the
// other's. The data folder (KESTO_DATA_DIR) is the side's while on() runs.
class SyncedFolders final
{
public:
    enum Side {
        a,
        b,
    };
    // How the copy reaches the other folder.
    enum class Write {
        renamed, // a new file renamed over the old one, as Syncthing writes
        inPlace, // the old file truncated and written again, as cp and rsync --inplace do
        swapped, // a folder holding the files put in the place of the old folder, as a restore does
    };

    // Both sides start, each with an empty folder.
    SyncedFolders();
    ~SyncedFolders();

    QString path(Side side) const;
    // Runs what with the side's folder as the data folder and its state.
    void on(Side side, const std::function<void(AppState&)>& what);
    AppState& state(Side side);

    // Copies "history.json", "notes.json" and "config.json" of from over
    // to's, dated offsetSecs from now (negative: older), then tells to's
    // application a store changed on disk, as a watch of the folder would.
    void copy(Side from, Side to, qint64 offsetSecs = 0, Write how = Write::renamed);
    // The files alone: no watch has told to's application yet.
    void carry(Side from, Side to, qint64 offsetSecs = 0, Write how = Write::renamed);
    // The same for files saved earlier (a backup) from folder.
    void restore(const QString& folder, Side to, qint64 offsetSecs = 0, Write how = Write::inPlace);
    // What the side's file holds now.
    QByteArray read(Side side, const QString& name) const;

private:
    void use(Side side);

    std::unique_ptr<TempDataDir> m_dirs[2];
    std::unique_ptr<AppState> m_states[2];
};
