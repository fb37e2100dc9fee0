/*
 * Drives one update from download to outcome on the main thread. install() streams the feed's file
 * into a locked temporary file, and readSome() counts and appends each chunk. downloaded() checks
 * the status and length, then hands the path to a worker that checks the signature, the archive
 * and the release. verified() either keeps the download for the user or, holding the folder lock,
 * runs UpdateTree::place on a second worker, and placed() turns that result into a failure, a kept
 * file or a relaunch. m_generation, raised by install() and cancel(), lets a worker result that
 * arrives too late be dropped. Every path ends in done(), which clears m_busy and emits finished.
 */
#include "updater/UpdateInstaller.h"

#include "core/L10n.h"
#include "core/Log.h"
#include "platform/UpdateSignature.h"
#include "platform/ZipArchive.h"
#include "updater/ReleaseCheck.h"
#include "updater/UpdateJournal.h"
#include "updater/UpdateRequest.h"
#include "updater/UpdateTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <sys/file.h>

namespace {

// The user's sentence for every refusal of content: announced too large, longer or shorter than
// announced, badly signed, unreadable or refused by the release check.
QString damaged()
{
    return L10n::tr("The downloaded update is damaged or was not signed by Kesto Viruz. It was deleted and nothing "
                    "was installed.");
}

// removeAbandonedDownloads() deletes files matching this prefix followed by anything, so changing
// it changes what a start-up clean-up removes.
const QString downloadPrefix = QStringLiteral("kesto-update-");

QString fullDisk()
{
    return L10n::tr("The disk is full: there is not enough free space for the update. Free some space and try again.");
}

// Whether writing `needed` more bytes into folder fails for want of space.
bool outOfSpace(const QString& folder, qint64 needed)
{
    // An invalid QStorageInfo, for instance for a missing folder, reports no shortage, so callers
    // fall back to their generic message.
    const QStorageInfo storage(folder);
    // needed is raised to at least 1, so a zero or negative need still asks for one free byte:
    // with needed 0 and 0 bytes free, 0 < 1 reports the disk as full.
    return storage.isValid() && storage.bytesAvailable() < std::max<qint64>(needed, 1);
}

QString suffixOf(const QString& name)
{
    // Kept whole because QFileInfo::suffix() would give only "gz", which would leave the stem
    // "x.tar" and the copy name "x.tar (2).gz".
    if (name.endsWith(QStringLiteral(".tar.gz")))
        return QStringLiteral(".tar.gz");
    const QString suffix = QFileInfo(name).suffix();
    // A name without a dot, such as "README", gets no suffix, so a copy becomes "README (2)".
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// The download's own name when it is a plain one, in folder and not taken
// yet: "kesto-viruz-1.2.zip", then "kesto-viruz-1.2 (2).zip".
QString keptPath(const QString& folder, const QUrl& url)
{
    // One leading letter or digit and at most 99 more from a small set, so no slash, space or
    // leading dot; any other URL name becomes a fixed name that has no suffix.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,99}$"));
    const QString name = plain.match(url.fileName()).hasMatch() ? url.fileName() : QStringLiteral("kesto-viruz-update");
    const QString suffix = suffixOf(name);
    const QString stem = name.chopped(suffix.size());
    QString path = QDir(folder).filePath(name);
    // isSymLink() also catches a dangling link, which exists() reports as absent because it
    // follows links. With "a.zip" and "a (2).zip" taken, the loop returns "a (3).zip"; it has no
    // upper bound.
    for (int copy = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++copy)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(suffix));
    return path;
}

// Roots the system's package manager installs into; /usr/local and /opt
// are left to the administrator.
bool underSystemPrefix(const QString& path)
{
    for (const QString& prefix : {QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin"),
                                  QStringLiteral("/lib"), QStringLiteral("/snap"), QStringLiteral("/app")}) {
        // The prefix must be followed by a slash or end the path, so "/usrdata" does not match.
        // "/usr/lib/x" gives true, "/usr/local/x" gives false, and "/opt/x" falls through to the
        // final test and gives false.
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/')))
            return !(path == QStringLiteral("/usr/local") || path.startsWith(QStringLiteral("/usr/local/")));
    }
    return path == QStringLiteral("/");
}

} // namespace

// Result of both worker jobs. ready means keep the download for the user; tree after the check
// means put it in place, and after placing it carries UpdateTree's result in tree.
struct UpdateInstaller::Verdict
{
    enum class Kind { ready, damaged, wrongVersion, unfit, tree };
    Kind kind = Kind::ready;
    QString reason;
    UpdateTree::Result tree;
    // The release, for tree, read from the download as it goes in place.
    std::shared_ptr<ZipArchive::Reader> archive;
};

UpdateInstaller::UpdateInstaller(Target target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_network(new QNetworkAccessManager(this))
    , m_deadline(new QTimer(this))
{
    // One deadline covers the whole download, however slowly it arrives.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        // A timeout that fires after the reply has ended or been stopped does nothing.
        if (!m_reply)
            return;
        // Stopped first so that the reply's signals no longer reach this object while fail()
        // deletes the file.
        stopDownload();
        fail(L10n::tr("The download of the update failed. Try again later."),
             QStringLiteral("update download took longer than %1 s").arg(m_limits.downloadMs / 1000));
    });
}

UpdateInstaller::~UpdateInstaller()
{
    // The application quits while the new files go in: nothing will start
    // them, so the old ones come back before it ends.
    if (m_abandonPlacing)
        m_abandonPlacing();
    if (m_reply)
        m_reply->abort();
    removeDownload();
}

bool UpdateInstaller::isPackageManaged(const QString& root)
{
    // canonicalFilePath() resolves links, so a folder reached through a link into /usr counts as
    // the package manager's. It is empty for a missing path, and the cleaned path is tested
    // instead.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return underSystemPrefix(canonical.isEmpty() ? QDir::cleanPath(root) : canonical);
}

bool UpdateInstaller::isSelfContained(const QString& root)
{
    // An empty root means this copy has no install folder.
    if (root.isEmpty() || !QFileInfo(root).isDir() || isPackageManaged(root))
        return false;
    // Writable in fact, not only by its mode bits.
    QTemporaryFile probe(QDir(root).filePath(UpdateJournal::probePrefix + QStringLiteral("XXXXXX")));
    // The probe is created with a unique name, and QTemporaryFile deletes it when it goes out of
    // scope.
    return probe.open();
}

QStringList UpdateInstaller::removeAbandonedDownloads(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    // Hidden files are included, so a matching name starting with a dot is also cleaned up.
    for (const QString& name : dir.entryList({downloadPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // A download being written is locked by the updater writing it.
        QFile file(dir.filePath(name));
        // The non-blocking exclusive lock fails while another process holds it, and that file is
        // skipped. The lock taken here is released when file closes at the end of the loop body.
        if (!file.open(QIODevice::ReadOnly) || ::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (file.remove())
            removed.append(name);
    }
    return removed;
}

void UpdateInstaller::install(const UpdateItem& item)
{
    // A second call while busy is ignored and emits no finished signal.
    if (m_busy)
        return;
    m_busy = true;
    // Any worker result still on its way from an earlier update now fails the generation test and
    // is dropped.
    ++m_generation;
    m_item = item;
    m_received = 0;
    // The announced length is refused before anything is requested, and readSome() later holds the
    // download to exactly that length.
    if (item.length > m_limits.downloadBytes) {
        fail(damaged(), QStringLiteral("update refused: it announces %1 bytes, more than a release can be").arg(item.length));
        return;
    }
    if (outOfSpace(QDir::tempPath(), item.length)) {
        fail(fullDisk(), QStringLiteral("update not downloaded: no room for %1 bytes in %2").arg(item.length).arg(QDir::tempPath()));
        return;
    }
    // A UUID makes the name unique across instances; the URL's suffix, such as ".tar.gz", is kept.
    const QString path = QDir(QDir::tempPath())
                             .filePath(downloadPrefix + QStringLiteral("%1%2")
                                           .arg(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                suffixOf(item.url.fileName())));
    m_file = std::make_unique<QFile>(path);
    // Unbuffered, so a write the disk refuses fails inside readSome() at that write, not later at
    // close.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        saveFailed(QStringLiteral("update download cannot be written: ") + m_file->errorString());
        return;
    }
    // Held while the file is written, so that a start-up clean-up of another
    // instance leaves it alone.
    ::flock(m_file->handle(), LOCK_EX | LOCK_NB);
    Log::write(QStringLiteral("downloading update ") + item.displayVersion);
    m_reply = UpdateRequest::get(*m_network, item.url, 60 * 1000, QString());
    // Read as it comes, never more than this ahead of the file.
    m_reply->setReadBufferSize(1024 * 1024);
    m_deadline->start(m_limits.downloadMs);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateInstaller::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateInstaller::downloaded);
    Q_EMIT progress(0, item.length);
}

void UpdateInstaller::cancel()
{
    // Once downloaded, the check and the unpacking run to their end: they
    // leave either the old install or the new one, never a mix.
    if (!m_busy || !m_reply)
        return;
    ++m_generation;
    stopDownload();
    Log::write(QStringLiteral("update cancelled"));
    removeDownload();
    done({Outcome::Kind::cancelled, {}, {}, false});
}

void UpdateInstaller::readSome()
{
    const QByteArray bytes = m_reply->readAll();
    m_received += bytes.size();
    // More than the feed announced is not the file that was signed.
    if (m_received > m_item.length) {
        stopDownload();
        fail(damaged(), QStringLiteral("update download is longer than announced"));
        return;
    }
    // A short write goes to saveFailed(), which tells a full disk from any other error.
    if (m_file->write(bytes) != bytes.size()) {
        stopDownload();
        saveFailed(QStringLiteral("update download cannot be written: ") + m_file->errorString());
        return;
    }
    Q_EMIT progress(m_received, m_item.length);
}

void UpdateInstaller::downloaded()
{
    // finished can arrive while data is still unread, so that data is taken first.
    if (m_reply->bytesAvailable() > 0)
        readSome();
    // readSome() may have given up on the download.
    if (!m_reply)
        return;
    m_deadline->stop();
    QNetworkReply* reply = m_reply;
    // Cleared before any fail() below, so nothing here treats the finished reply as running.
    // deleteLater() keeps it readable for the status and failure tests that follow.
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status gives 0 and is judged by UpdateRequest::failed() alone.
    if (status >= 400 || UpdateRequest::failed(*reply)) {
        fail(status >= 400 ? L10n::tr("The update server answered with an error (HTTP %1).").arg(status)
                           : L10n::tr("The download of the update failed. Try again later."),
             QStringLiteral("update download failed: ") + UpdateRequest::failure(*reply));
        return;
    }
    if (!m_file->flush()) {
        saveFailed(QStringLiteral("update download cannot be written: ") + m_file->errorString());
        return;
    }
    // A download shorter than announced cannot be the signed file.
    if (m_received != m_item.length) {
        fail(damaged(), QStringLiteral("update download is %1 bytes, not %2").arg(m_received).arg(m_item.length));
        return;
    }
    // Closed so the worker can open it by path; m_file keeps the name for a later rename or
    // removal.
    m_file->close();
    Q_EMIT verifying();
    const QString path = m_file->fileName();
    const UpdateItem item = m_item;
    const Target target = m_target;
    // Decided here on the main thread; the worker only reads the values copied into its capture
    // list, never members.
    const bool inPlace = isSelfContained(m_target.installRoot);
    const quint64 generation = m_generation;
    const ZipArchive::Limits limits{m_limits.entries, m_limits.unpackedBytes};
    // Reading, checking and unpacking a whole release takes a moment.
    auto* watcher = new QFutureWatcher<Verdict>(this);
    connect(watcher, &QFutureWatcher<Verdict>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            verified(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([path, item, target, inPlace, limits]() -> Verdict {
        QString reason;
        if (!UpdateSignature::verifyFile(path, item.signature, target.publicKey, &reason))
            return {Verdict::Kind::damaged, QStringLiteral("signature: ") + reason, {}, {}};
        // The signature covers the archive, and so the version inside it:
        // a feed cannot pass an older release off as a newer one. Only its
        // directory is read here; each file goes from it to the disk later.
        auto archive = std::make_shared<ZipArchive::Reader>();
        if (!archive->open(path, &reason, limits))
            return {Verdict::Kind::damaged, QStringLiteral("unreadable archive: ") + reason, {}, {}};
        // refused counts as damage, wrongVersion gets its own message, and any other fault with a
        // reason means the release does not fit this install.
        ReleaseCheck::Fault fault = ReleaseCheck::Fault::none;
        reason = ReleaseCheck::check(*archive, target.program, item.version, target.runningVersion, &fault,
                                   inPlace && ReleaseCheck::foldsCase(target.installRoot),
                                   inPlace ? target.installRoot : QString());
        if (fault == ReleaseCheck::Fault::refused)
            return {Verdict::Kind::damaged, reason, {}, {}};
        if (!reason.isEmpty())
            return {fault == ReleaseCheck::Fault::wrongVersion ? Verdict::Kind::wrongVersion : Verdict::Kind::unfit, reason,
                    {}, {}};
        // Every file read through once: a release that is kept for the user,
        // or that could not be put in place, was found whole.
        if (!archive->verify(&reason))
            return {Verdict::Kind::damaged, QStringLiteral("damaged archive: ") + reason, {}, {}};
        // A copy that cannot be put in place gets the checked download kept for the user (ready).
        if (!inPlace)
            return {};
        // The open reader goes on to verified() and then into the placing job.
        return {Verdict::Kind::tree, {}, {}, std::move(archive)};
    }));
}

void UpdateInstaller::verified(Verdict verdict)
{
    const QString notInstalled = L10n::tr("The update could not be installed: the program's folder was left as it was.");
    switch (verdict.kind) {
    case Verdict::Kind::ready:
        keepForUser();
        return;
    case Verdict::Kind::damaged:
        fail(damaged(), QStringLiteral("update rejected: ") + verdict.reason);
        return;
    case Verdict::Kind::wrongVersion:
        fail(L10n::tr("The downloaded update is not the version that was offered, or is not newer than this one. It "
                      "was deleted and nothing was installed."),
             QStringLiteral("update rejected: ") + verdict.reason);
        return;
    case Verdict::Kind::unfit:
        fail(notInstalled, QStringLiteral("update not installed: ") + verdict.reason);
        return;
    case Verdict::Kind::tree:
        break;
    }
    // One install per folder: another instance of this copy may be at it.
    bool busy = false;
    // busy tells a lock held by another process apart from a lock that could not be made at all.
    m_lock = UpdateTree::lock(m_target.installRoot, &busy);
    if (!m_lock && busy) {
        fail(L10n::tr("Another copy of Kesto Viruz is installing an update. Nothing was changed."),
             QStringLiteral("update not installed: the install folder is locked by another process"));
        return;
    }
    if (!m_lock) {
        Log::write(QStringLiteral("update not installed: no lock can be made in ") + m_target.installRoot);
        // A lock that cannot be made because the disk is full fails; otherwise the checked
        // download is kept for the user.
        if (outOfSpace(m_target.installRoot, m_item.length))
            fail(fullDisk(), QStringLiteral("no room to unpack the update in ") + m_target.installRoot);
        else
            keepForUser(notInstalled);
        return;
    }
    Q_EMIT installing();
    const QString root = m_target.installRoot;
    const QString program = m_target.program;
    const QString version = m_item.version;
    const quint64 generation = m_generation;
    auto* watcher = new QFutureWatcher<Verdict>(this);
    connect(watcher, &QFutureWatcher<Verdict>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Cleared before placed() so the destructor no longer waits on a job that has already
        // ended.
        m_abandonPlacing = nullptr;
        if (generation == m_generation)
            placed(watcher->result());
    });
    // Run only by the destructor. Disconnecting keeps the finished lambda from reaching a
    // destroyed object, and the folder is rolled back only when the new files did go in.
    m_abandonPlacing = [watcher, root] {
        watcher->disconnect();
        watcher->waitForFinished();
        if (watcher->result().tree.kind != UpdateTree::Result::Kind::installed)
            return;
        QString reason;
        Log::write(UpdateTree::rollBack(root, &reason)
                       ? QStringLiteral("quit during the update; the previous version was put back")
                       : QStringLiteral("quit during the update; not undone: ") + reason);
    };
    // The job holds the lock too: the swap keeps it should this object go first.
    watcher->setFuture(QtConcurrent::run([archive = std::move(verdict.archive), root, program, version,
                                          lock = m_lock]() -> Verdict {
        // The lock copied into this job keeps the folder locked until the job ends, even if the
        // installer is gone.
        const UpdateTree::Result tree = UpdateTree::place(*archive, root, program, version);
        return {Verdict::Kind::tree, tree.reason, tree, {}};
    }));
}

void UpdateInstaller::placed(const Verdict& verdict)
{
    using TreeKind = UpdateTree::Result::Kind;
    const QString notInstalled = L10n::tr("The update could not be installed: the program's folder was left as it was.");
    const QString putBack = L10n::tr("The previous version was put back as it was.");
    const QString logLine = QStringLiteral("update not installed: ") + verdict.reason;
    // Only an installed tree keeps the lock, and it passes into the relaunch plan.
    if (verdict.tree.kind != TreeKind::installed)
        m_lock.reset();
    switch (verdict.tree.kind) {
    case TreeKind::installed:
        break;
    case TreeKind::noRoom:
        fail(fullDisk(), logLine);
        return;
    case TreeKind::refused:
        fail(damaged(), QStringLiteral("update rejected: ") + verdict.reason);
        return;
    case TreeKind::notStaged:
        Log::write(logLine);
        if (outOfSpace(m_target.installRoot, m_item.length)) {
            fail(fullDisk(), QStringLiteral("no room to unpack the update in ") + m_target.installRoot);
            return;
        }
        // A folder this process cannot write all of: the checked download
        // is the user's to install.
        keepForUser(notInstalled);
        return;
    case TreeKind::notReplaced:
        Log::write(logLine);
        keepForUser(L10n::tr("The update could not replace %1.").arg(verdict.tree.file) + QLatin1Char(' ') + putBack);
        return;
    case TreeKind::didNotStart:
        fail(L10n::tr("The new version did not start.") + QLatin1Char(' ') + putBack, logLine);
        return;
    case TreeKind::mixed:
        fail(L10n::tr("The update could not be installed, and the previous version could not be put back whole. "
                      "Install Kesto Viruz again."),
             logLine);
        return;
    }
    removeDownload();
    Log::write(QStringLiteral("update installed and answers as build %1; relaunching").arg(m_item.version));
    // The plan takes the lock, and m_lock lets go of it, so the lock lasts as long as the plan and
    // whatever relaunch keeps of it.
    UpdateTrial::Plan plan{m_target.installRoot, QDir(m_target.installRoot).filePath(m_target.program), m_lock};
    m_lock.reset();
    // An empty relaunch function counts as a failed relaunch.
    if (m_target.relaunch && m_target.relaunch(plan)) {
        done({Outcome::Kind::relaunching, {}, {}, false});
        return;
    }
    // It answered as the new build: it stays for the next start.
    QString reason;
    // Without a restart, the new version is committed in place; if that fails, the log says the
    // old files stay until the next start.
    if (!UpdateTree::commit(plan.root, &reason))
        Log::write(QStringLiteral("the old files of the update stay until the next start: ") + reason);
    plan.lock.reset();
    // Reported as failed so the user is told to restart by hand, although the files are installed.
    fail(L10n::tr("The update is installed. Quit and start Kesto Viruz again to use it."),
         QStringLiteral("relaunch after the update failed"));
}

void UpdateInstaller::saveFailed(const QString& logLine)
{
    const QString reason = m_file ? m_file->errorString() : QString();
    // Only the bytes still to come are asked for: with 1000 announced and 400 received, 600 free
    // bytes must be missing for this to count as a full disk.
    fail(outOfSpace(QDir::tempPath(), m_item.length - m_received) ? fullDisk()
                                                                  : L10n::tr("The update could not be saved: %1").arg(reason),
         logLine);
}

void UpdateInstaller::keepForUser(const QString& why)
{
    // No software installer takes the archive, and the package manager's
    // files are its own: the verified download goes where the user finds it.
    const bool packaged = isPackageManaged(m_target.installRoot);
    // If mkpath fails, the rename below fails and is reported.
    QDir().mkpath(m_target.downloads);
    const QString path = keptPath(m_target.downloads, m_item.url);
    // Closing releases the download's lock before the file moves. QFile::rename copies and removes
    // when a plain rename across file systems is not possible.
    m_file->close();
    if (!m_file->rename(path)) {
        const QString reason = m_file->errorString();
        fail(outOfSpace(m_target.downloads, m_item.length) ? fullDisk()
                                                           : L10n::tr("The update could not be saved: %1").arg(reason),
             QStringLiteral("update cannot be kept in %1: %2").arg(path, reason));
        return;
    }
    // Owner read and write, and read for group and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Dropped after the rename so that removeDownload() cannot delete the kept file.
    m_file.reset();
    Log::write(QStringLiteral("update kept for the user in %1: this copy %2").arg(
        path, packaged          ? QStringLiteral("belongs to the package manager")
              : why.isEmpty() ? QStringLiteral("cannot be written")
                              : QStringLiteral("could not be replaced")));
    done({Outcome::Kind::kept, why, path, packaged});
}

void UpdateInstaller::stopDownload()
{
    // Stops the deadline even when there is no reply left to stop.
    m_deadline->stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Disconnected before abort(), so the finished signal that abort() raises never reaches
    // downloaded().
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void UpdateInstaller::fail(const QString& text, const QString& logLine)
{
    Log::write(logLine);
    removeDownload();
    done({Outcome::Kind::failed, text, {}, false});
}

void UpdateInstaller::done(Outcome outcome)
{
    // Cleared before the signal, so a slot connected to finished may start install() again.
    m_busy = false;
    Q_EMIT finished(outcome);
}

void UpdateInstaller::removeDownload()
{
    // Nothing to do once the file was kept or already removed.
    if (!m_file)
        return;
    m_file->close();
    m_file->remove();
    m_file.reset();
}
