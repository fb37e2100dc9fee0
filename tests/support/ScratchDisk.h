#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own, of the size a test asks for: a tmpfs mounted
// in a temporary folder (which takes root, as the small file system of
// scripts/test-env does) and unmounted when it goes. SmallDisk(path())
// fills it.
class ScratchDisk final
{
public:
    explicit ScratchDisk(qint64 bytes);
    ~ScratchDisk();

    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    // Empty, with why() set, when it could not be mounted.
    QString path() const { return m_path; }
    QString why() const { return m_why; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_why;
};
