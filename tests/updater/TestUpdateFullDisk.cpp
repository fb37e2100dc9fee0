/*
 * Runs updates on a SmallDisk, a folder whose free space a slot can use up with fill(), to check
 * that running out of room ends an update with a "The disk is full" failure and leaves both the
 * install tree and the temporary folder as they were. The first slot puts either the install root
 * or TMPDIR on the small disk. The second sends a release whose unpacked size the disk cannot take
 * and watches UpdateTree's step hook to see that staging never starts. The third drives UpdateTree
 * directly: it places a release, then fills the disk before confirm and commit. Each slot gets its
 * own SmallDisk from init, dropped in cleanup.
 */
#include "updater/UpdateInstaller.h"
#include "updater/UpdateTree.h"

#include "FakeGemini.h"
#include "FeedDocument.h"
#include "ReleaseArchive.h"
#include "ReleaseKey.h"
#include "SmallDisk.h"
#include "TempDataDir.h"
#include "TreeSnapshot.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

// Lets the Outcome recorded by QSignalSpy be read back with value<Outcome>().
Q_DECLARE_METATYPE(UpdateInstaller::Outcome)

// An update on a full disk says so, in words the user can act on, and
// leaves neither the install nor the temporary folder changed.
class TestUpdateFullDisk final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fullDiskIsSaid_data();
    void fullDiskIsSaid();
    void aReleaseLargerThanTheFreeSpaceIsNotUnpacked();
    void aJournalTheDiskRefusesStaysWholeAndTheSwapStillEnds();

private:
    // Whatever it logs or saves goes here, not into the home's data folder.
    TempDataDir m_data;
    // Made in init and dropped in cleanup, so no slot sees another's disk.
    std::unique_ptr<SmallDisk> m_disk;
};

void TestUpdateFullDisk::init()
{
    m_disk = std::make_unique<SmallDisk>();
    // An empty path means no small disk could be made. why() gives the reason, and the slot fails
    // with it.
    QVERIFY2(!m_disk->path().isEmpty(), qPrintable(m_disk->why()));
}

void TestUpdateFullDisk::cleanup()
{
    m_disk->release();
    m_disk.reset();
}

void TestUpdateFullDisk::fullDiskIsSaid_data()
{
    QTest::addColumn<bool>("installFolderFull");
    QTest::newRow("the temporary folder is full") << false;
    QTest::newRow("the install folder is full") << true;
}

void TestUpdateFullDisk::fullDiskIsSaid()
{
    QFETCH(bool, installFolderFull);
    QTemporaryDir elsewhere;
    // QTemporaryDir replaces XXXXXX to make a unique folder on the small disk.
    QTemporaryDir onDisk(m_disk->path() + QStringLiteral("/update-XXXXXX"));
    QVERIFY(onDisk.isValid());
    // The row decides which of root and temp lands on the small disk. The other goes in an
    // ordinary temporary folder.
    const QString root = (installFolderFull ? onDisk.path() : elsewhere.path()) + QStringLiteral("/install");
    const QString temp = (installFolderFull ? elsewhere.path() : onDisk.path()) + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(temp));
    // The key and the archive are made in the real temporary folder.
    ReleaseKey key;
    const QByteArray bytes = ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")));
    // QDir::tempPath() reads TMPDIR on Unix, so pointing it at temp sends the installer's download
    // there. The old value is saved first.
    const QByteArray realTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    // Restores TMPDIR on every exit from the slot, a failed check included. An empty saved value
    // is treated as unset.
    auto restore = qScopeGuard([&realTemp] {
        if (realTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", realTemp);
    });
    QDir().mkpath(root + QStringLiteral("/bin"));
    QDir().mkpath(root + QStringLiteral("/share/kesto-viruz"));
    QFile program(root + QStringLiteral("/bin/kesto-viruz"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write(ReleaseArchive::program(QStringLiteral("100")));
    program.close();
    // Owner read, write and execute, so the old program can be run.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FakeGemini server;
    QVERIFY(server.listen());
    server.setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip"));
    UpdateItem item = FeedDocument::item(QStringLiteral("120"), server.url() + QStringLiteral("/kesto-viruz-1.2.zip"));
    // Length and signature match the served bytes exactly, so the disk is the only thing that can
    // fail the update.
    item.length = bytes.size();
    item.signature = key.sign(bytes);

    UpdateInstaller::Target target;
    target.publicKey = key.publicKey();
    target.installRoot = root;
    target.program = QStringLiteral("bin/kesto-viruz");
    target.runningVersion = QStringLiteral("100");
    target.downloads = elsewhere.filePath(QStringLiteral("Downloads"));
    // A relaunch that reports success without starting anything.
    target.relaunch = [](const UpdateTrial::Plan&) { return true; };
    UpdateInstaller installer(target);

    // Taken before the disk is filled, so the comparison covers the whole update.
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root);
    QVERIFY(m_disk->fill());
    QSignalSpy finished(&installer, &UpdateInstaller::finished);
    installer.install(item);
    // finished may already have been emitted within install(). A wait started after that would
    // never see it and would time out.
    if (finished.isEmpty())
        QVERIFY(finished.wait(20000));
    const auto outcome = finished.first().first().value<UpdateInstaller::Outcome>();
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    // The message must open with words the user can act on.
    QVERIFY2(outcome.error.startsWith(QStringLiteral("The disk is full")), qPrintable(outcome.error));
    QCOMPARE(TreeSnapshot::of(root), before);
    // Hidden entries count too: no partial download may remain in temp.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Only the two folders made above remain. Nothing else, hidden or not, is left beside them.
    QCOMPARE(QDir(root).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("bin"), QStringLiteral("share")}));
}

// The space a release takes unpacked, not its download's, is what must be
// free: a small archive of a large release stops before a byte is written.
void TestUpdateFullDisk::aReleaseLargerThanTheFreeSpaceIsNotUnpacked()
{
    QTemporaryDir elsewhere;
    QTemporaryDir onDisk(m_disk->path() + QStringLiteral("/update-XXXXXX"));
    QVERIFY(onDisk.isValid());
    const QString root = onDisk.filePath(QStringLiteral("install"));
    // Version 100 is installed on the small disk.
    QVERIFY(ReleaseArchive::installProgram(root, QStringLiteral("100")));
    const QString zip = elsewhere.filePath(QStringLiteral("release.zip"));
    QString error;
    // A 16 MiB pad file under share makes release 120 unpack to far more than its archive weighs.
    // The archive itself is written elsewhere, off the small disk.
    QVERIFY2(ReleaseArchive::writePadded(zip, ReleaseArchive::entries(QStringLiteral("120")),
                                         QStringLiteral("share/kesto-viruz/pad.bin"), 16 * 1024 * 1024, &error),
             qPrintable(error));
    QFile archive(zip);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();

    ReleaseKey key;
    FakeGemini server;
    QVERIFY(server.listen());
    server.setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip"));
    UpdateItem item = FeedDocument::item(QStringLiteral("120"), server.url() + QStringLiteral("/kesto-viruz-1.2.zip"));
    // Length and signature match exactly, so only the room on the disk can refuse the release.
    item.length = bytes.size();
    item.signature = key.sign(bytes);
    UpdateInstaller::Target target;
    target.publicKey = key.publicKey();
    target.installRoot = root;
    target.program = QStringLiteral("bin/kesto-viruz");
    target.runningVersion = QStringLiteral("100");
    target.downloads = elsewhere.filePath(QStringLiteral("Downloads"));
    target.relaunch = [](const UpdateTrial::Plan&) { return true; };
    UpdateInstaller installer(target);

    const QMap<QString, QByteArray> before = TreeSnapshot::of(root);
    // Unpacking until the disk refuses would end the same way: it must not begin.
    std::atomic<bool> staged = false;
    // The hook is handed each step's name. Only "stage" matters here.
    UpdateTree::setStepHook([&staged](const QString& step) {
        if (step == QStringLiteral("stage"))
            staged = true;
    });
    // Clears the global hook on every exit, so later slots run without it.
    auto unhook = qScopeGuard([] { UpdateTree::setStepHook({}); });
    QSignalSpy finished(&installer, &UpdateInstaller::finished);
    installer.install(item);
    QVERIFY(finished.wait(60000));
    QVERIFY(!staged);
    const auto outcome = finished.first().first().value<UpdateInstaller::Outcome>();
    // On failure, the message shows the kind, the kept file and the error together.
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::failed && outcome.error.startsWith(QStringLiteral("The disk is full")),
             qPrintable(QStringLiteral("outcome %1 (kept in \"%2\"): %3")
                            .arg(int(outcome.kind))
                            .arg(outcome.keptFile, outcome.error)));
    QCOMPARE(TreeSnapshot::of(root), before);
    // Only bin, as installProgram made it. No share folder, journal or staging folder was added.
    QCOMPARE(QDir(root).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("bin")});
    // Downloads was never created: a disk-full failure keeps no copy.
    QVERIFY(!QFileInfo::exists(target.downloads));
}

// The disk fills once the new files are in: the journal cannot take the new
// version's confirmation, and says so, yet stays as it was; the swap still
// ends, for removing the journal takes no room.
void TestUpdateFullDisk::aJournalTheDiskRefusesStaysWholeAndTheSwapStillEnds()
{
    QTemporaryDir onDisk(m_disk->path() + QStringLiteral("/update-XXXXXX"));
    QVERIFY(onDisk.isValid());
    const QString root = onDisk.filePath(QStringLiteral("install"));
    QVERIFY(ReleaseArchive::installProgram(root, QStringLiteral("100")));
    const QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    {
        // The install lock is held only for placing; the block's end drops it.
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(root);
        QVERIFY(held);
        // Places release 120 over the installed 100 directly, with no download or signature,
        // leaving a swap that waits for confirmation.
        const UpdateTree::Result placed = UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root,
                                                            QStringLiteral("bin/kesto-viruz"), QStringLiteral("120"));
        QVERIFY2(placed.kind == UpdateTree::Result::Kind::installed, qPrintable(placed.reason));
    }
    QFile journal(root + QStringLiteral("/.kesto-update.journal"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray before = journal.readAll();
    journal.close();
    // The journal records the swap as placed. confirm would rewrite it.
    QVERIFY(before.contains("\"placed\""));

    // The disk is filled only now: the new files are in, and only the journal's next write lacks
    // room.
    QVERIFY(m_disk->fill());
    QString reason;
    QVERIFY(!UpdateTree::confirm(root, &reason));
    QVERIFY2(reason.startsWith(QStringLiteral("cannot write the update journal")), qPrintable(reason));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // Byte for byte as before: the refused write left no partial journal.
    QCOMPARE(journal.readAll(), before);
    journal.close();
    // Removing the journal needs no room, so commit succeeds and the new version file stays.
    QVERIFY2(UpdateTree::commit(root, &reason), qPrintable(reason));
    QVERIFY(!journal.exists());
    QCOMPARE(QFile(root + QStringLiteral("/share/kesto-viruz/version")).exists(), true);
}

QTEST_GUILESS_MAIN(TestUpdateFullDisk)
#include "TestUpdateFullDisk.moc"
