#pragma once

#include <QString>

// A lock on a folder that needs neither room on its disk nor the right to
// write there: an advisory lock (flock) held on the folder itself. The system
// lets it go when the process ends, however it ends; a child process does not
// inherit it.
class FolderLock final
{
public:
    enum class Result
    {
        locked,     // this object holds it now
        held,       // another holder has it
        unsupported // the folder cannot be opened, or its file system keeps no such locks
    };

    explicit FolderLock(const QString& folder);
    ~FolderLock();

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting; the reason of an unsupported one in why.
    Result tryLock(QString* why = nullptr);

private:
    QString m_folder;
    int m_fd = -1;
};
