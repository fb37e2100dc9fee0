#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class FolderLock;
class QLocalServer;

// One running application per user and data folder: a second start hands
// "activate" to the running one and exits, so that two talk-key monitors and
// two phone servers never fight over the keys and the port.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance (it now listens for later
    // starts); false when another one runs, which has then been asked to come
    // forward.
    bool claim();
    // Gives the claim up now, its socket and lock file with it: for an exit
    // that skips the destructors (the display gone).
    void release();

    // What this instance answers a later start that asks which version it
    // runs ("version").
    void setVersionAnswer(const QByteArray& answer) { m_versionAnswer = answer; }
    // The running instance's version answer, one line; empty when none runs
    // or it does not answer within waitMs. Needs no application object.
    static QByteArray askVersion(const QString& dataFolder, int waitMs);

    // The name for a data folder (per user), the same for every path that
    // names it.
    static QString serverName(const QString& dataFolder);
    // Where the lock file and the socket of a data folder lie: in the user's
    // runtime folder, named after the data folder, never in the data folder,
    // which a sync client may share with other computers. Which process runs
    // is decided by a lock held on the data folder itself, which leaves no file.
    static QString lockPath(const QString& dataFolder);
    static QString socketPath(const QString& dataFolder);

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void activated();

private:
    // Where an earlier version listened: in the data folder.
    static QString legacySocketPath(const QString& dataFolder);
    static QByteArray askVersionAt(const QString& socket, int waitMs);
    bool notifyRunning() const;
    static bool notifyAt(const QString& path);
    // Where folder locks are not kept: the lock file decides. False when
    // another instance holds it.
    bool claimLockFile();

    QString m_name;
    QString m_lockPath;
    QString m_lockFolder; // the folder whose lock decides
    QString m_socketPath;
    QString m_legacySocketPath;
    std::unique_ptr<FolderLock> m_folderLock;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QByteArray m_versionAnswer;
};
