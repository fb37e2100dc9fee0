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
    // names it. The lock and the socket live in the data folder.
    static QString serverName(const QString& dataFolder);
    // Where the lock of a data folder lies: in the data folder itself, or in
    // its fallback folder when it cannot be written.
    static QString lockPath(const QString& dataFolder);

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void activated();

private:
    // Where the instance of a data folder listens.
    static QString socketPath(const QString& dataFolder);
    bool notifyRunning() const;
    // Where folder locks are not kept: the lock file decides. False when
    // another instance holds it.
    bool claimLockFile();

    QString m_name;
    QString m_lockPath;
    QString m_lockFolder; // the folder whose lock decides
    QString m_socketPath;
    std::unique_ptr<FolderLock> m_folderLock;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QByteArray m_versionAnswer;
};
