/*
 * Builds and drives the fixture the updater installer tests share. Each test gets an install of
 * build 100 in a temporary root, a downloads folder, a loopback feed server and a signing key.
 * Tests then make an UpdateInstaller aimed at that root, serve signed bytes as a release item, run
 * the install until it reports finished, and compare snapshots of the tree. setUpCase must run
 * once first so the process's temporary folder is m_temp. setUp runs before each test and tearDown
 * after it.
 */
#include "InstallerRig.h"

#include "updater/UpdateTree.h"

#include "FeedDocument.h"
#include "ReleaseArchive.h"

#include <QDirIterator>
#include <QSignalSpy>

#include <filesystem>

QString InstallerRig::modeOf(const QString& path)
{
    // symlink_status reports a link's own mode, not its target's. Only the permission bits are
    // kept, printed in octal: owner read, write and execute (0700) gives "700".
    const auto status = std::filesystem::symlink_status(QFile::encodeName(path).toStdString());
    return QString::number(int(status.permissions() & std::filesystem::perms::mask), 8);
}

bool InstallerRig::setUpCase()
{
    // With TMPDIR aimed at m_temp, leftInTemp can find temporary files the installer leaves
    // behind. The comparison with the canonical path tells the caller whether Qt picked the change
    // up.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    return QDir::tempPath() == QDir(m_temp.path()).canonicalPath();
}

bool InstallerRig::setUp()
{
    m_data = std::make_unique<TempDataDir>();
    // The root and downloads folders are subfolders of m_temp whose names never match the
    // kesto-update-* pattern that leftInTemp counts.
    m_root = std::make_unique<QTemporaryDir>(m_temp.filePath(QStringLiteral("install-XXXXXX")));
    m_downloads = std::make_unique<QTemporaryDir>(m_temp.filePath(QStringLiteral("downloads-XXXXXX")));
    m_server = std::make_unique<FakeGemini>();
    m_key = std::make_unique<ReleaseKey>();
    // The rig outlives each test, so the relaunch count and the trial state are cleared here.
    m_relaunches = 0;
    m_plan = {};
    m_playTrial = false;
    // writeInstall needs m_root, which is made above; a server that cannot listen or an invalid
    // key also fails the setup.
    return m_server->listen() && m_key->isValid() && writeInstall();
}

void InstallerRig::tearDown()
{
    m_server.reset();
    m_root.reset();
    m_downloads.reset();
    m_data.reset();
}

bool InstallerRig::writeFile(const QString& name, const QByteArray& bytes)
{
    // The name is relative to the install root, and its parent folders are made first. The write
    // fails if open fails or fewer bytes are written than given.
    QDir root(m_root->path());
    root.mkpath(QFileInfo(name).path());
    QFile file(root.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The running build, 100, as it was installed.
bool InstallerRig::writeInstall()
{
    return writeFile(QStringLiteral("bin/kesto-viruz"), ReleaseArchive::program(QStringLiteral("100")))
           && QFile::setPermissions(m_root->filePath(QStringLiteral("bin/kesto-viruz")),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           && writeFile(QStringLiteral("share/kesto-viruz/version"), "100\n")
           && writeFile(QStringLiteral("share/kesto/notes.txt"), "kept");
}

std::unique_ptr<UpdateInstaller> InstallerRig::make(const QString& root)
{
    UpdateInstaller::Target target;
    target.publicKey = m_key->publicKey();
    target.installRoot = root;
    target.program = QStringLiteral("bin/kesto-viruz");
    target.runningVersion = QStringLiteral("100");
    target.downloads = m_downloads->path();
    // Each relaunch is counted. With m_playTrial the plan is stored and success returned without a
    // commit, so the test can run the trial itself; otherwise the tree is committed at once.
    target.relaunch = [this](const UpdateTrial::Plan& plan) {
        ++m_relaunches;
        if (m_playTrial) {
            m_plan = plan;
            return true;
        }
        // As the new version does once it runs.
        return UpdateTree::commit(plan.root);
    };
    return std::make_unique<UpdateInstaller>(target);
}

UpdateItem InstallerRig::release(const QByteArray& bytes, const QString& version)
{
    m_server->setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip"));
    UpdateItem item = FeedDocument::item(version, m_server->url() + QStringLiteral("/kesto-viruz-1.2.zip"));
    item.length = bytes.size();
    item.signature = m_key->sign(bytes);
    return item;
}

UpdateInstaller::Outcome InstallerRig::run(UpdateInstaller& installer, const UpdateItem& item)
{
    // The spy exists before install, so a finished signal sent during install is still caught, and
    // the wait is then skipped.
    QSignalSpy finished(&installer, &UpdateInstaller::finished);
    installer.install(item);
    if (finished.isEmpty() && !finished.wait(20000))
        return {UpdateInstaller::Outcome::Kind::failed, QStringLiteral("no outcome"), {}, false};
    return finished.first().first().value<UpdateInstaller::Outcome>();
}

QMap<QString, QByteArray> InstallerRig::snapshot(const QString& root) const
{
    QMap<QString, QByteArray> files;
    // Folders are listed too; they fail to open as files and get "<dir>". A file entry looks like
    // "bin/kesto-viruz" -> "700 " followed by its bytes.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const bool isFile = file.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path),
                     modeOf(path).toLatin1() + ' ' + (isFile ? file.readAll() : QByteArray("<dir>")));
    }
    return files;
}

QStringList InstallerRig::leftInTemp() const
{
    // Only files directly in m_temp, hidden ones included; subfolders are not searched.
    return QDir(m_temp.path()).entryList({QStringLiteral("kesto-update-*")}, QDir::Files | QDir::Hidden);
}
