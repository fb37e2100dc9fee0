/*
 * Drives UpdateInstaller against downloads served on loopback and checks each bad download the
 * same way: the outcome is a failure, the install tree is byte for byte as it was, nothing is left
 * in the temporary folder, and no relaunch follows. Every slot builds a release archive with
 * ReleaseArchive and turns it into an UpdateItem through the shared InstallerRig. It then spoils
 * one thing, such as the signature, the announced length, a limit or the connection, runs the
 * installer, and compares snapshots taken before and after. The rig is set up once in initTestCase
 * and again around every slot by init and cleanup.
 */
#include "updater/UpdateInstaller.h"

#include "EndlessServer.h"
#include "FeedDocument.h"
#include "InstallerRig.h"
#include "ReleaseArchive.h"
#include "ReleaseKey.h"

#include <QSignalSpy>
#include <QtTest>

// Lets QFETCH carry the endless server's pace as a data column.
Q_DECLARE_METATYPE(EndlessServer::Pace)

// Downloads served on loopback, signed by a key made here: only a whole,
// correctly signed archive of a newer release is used, a download never
// grows past its limits, and nothing of it is ever left behind.
class TestUpdateDownload final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.setUpCase()); }
    // A failed setUp fails the slot before its body runs.
    void init() { QVERIFY(m_rig.setUp()); }
    void cleanup() { m_rig.tearDown(); }

    void rejectsWhatWasNotSigned_data();
    void rejectsWhatWasNotSigned();
    void refusesWhatIsTooLarge_data();
    void refusesWhatIsTooLarge();
    void endlessDownloadsEnd_data();
    void endlessDownloadsEnd();
    void interruptedDownloadsLeaveNothing();
    void packageManagerFoldersAreNotSelfContained_data();
    void packageManagerFoldersAreNotSelfContained();

private:
    // Shared fixture, giving each slot its install root, fake server, temporary folder, signing
    // key and relaunch count.
    InstallerRig m_rig;
};

void TestUpdateDownload::rejectsWhatWasNotSigned_data()
{
    // Each row names one way the announced item disagrees with the bytes that are served.
    QTest::addColumn<QString>("fault");
    QTest::newRow("signature of other bytes") << "signature";
    QTest::newRow("signed by another key") << "key";
    QTest::newRow("longer than announced") << "longer";
    QTest::newRow("shorter than announced") << "shorter";
}

void TestUpdateDownload::rejectsWhatWasNotSigned()
{
    QFETCH(QString, fault);
    // A sound archive of release 120. Left unaltered, the item release() builds from it would
    // install.
    const QByteArray bytes = ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")));
    UpdateItem item = m_rig.release(bytes);
    // Only one field is spoiled per row: a signature over the bytes plus one extra byte, a
    // signature by a fresh ReleaseKey the installer does not hold, or a length 10 bytes off.
    // Announcing size - 10 makes the served bytes longer than announced, and size + 10 makes them
    // shorter.
    if (fault == QStringLiteral("signature"))
        item.signature = m_rig.m_key->sign(bytes + "x");
    else if (fault == QStringLiteral("key"))
        item.signature = ReleaseKey().sign(bytes);
    else if (fault == QStringLiteral("longer"))
        item.length = bytes.size() - 10;
    else
        item.length = bytes.size() + 10;
    // Taken before the installer exists, so the final comparison covers the whole run.
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, item);
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    // The error must tell the user the download was deleted, and the empty temporary folder below
    // confirms it.
    QVERIFY2(outcome.error.contains(QStringLiteral("deleted")), qPrintable(outcome.error));
    QCOMPARE(m_rig.leftInTemp(), QStringList());
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    QCOMPARE(m_rig.m_relaunches, 0);
}

void TestUpdateDownload::refusesWhatIsTooLarge_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("a length no release has") << "length";
    QTest::newRow("more entries than a release has") << "entries";
    QTest::newRow("unpacks larger than a release") << "unpacked";
}

void TestUpdateDownload::refusesWhatIsTooLarge()
{
    QFETCH(QString, fault);
    // Release 120 is padded with one extra entry so that its unpacked size, not its download, is
    // what can exceed a limit.
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    // Zeros pack into almost nothing and unpack to a lot.
    entries.append({QStringLiteral("share/kesto-viruz/zeros"), QByteArray(4 * 1024 * 1024, '\0'), 0644});
    const QByteArray bytes = ReleaseArchive::bytes(entries);
    UpdateItem item = m_rig.release(bytes);
    // Starts from default limits. Each row tightens exactly one of them.
    UpdateInstaller::Limits limits;
    // 64LL keeps the 64 GiB product in 64 bits, where an int would overflow. The entries row caps
    // at one fewer than the archive holds. The unpacked row caps at exactly the zeros' 4 MiB,
    // which the other entries push past.
    if (fault == QStringLiteral("length"))
        item.length = 64LL * 1024 * 1024 * 1024;
    else if (fault == QStringLiteral("entries"))
        limits.entries = entries.size() - 1;
    else
        limits.unpackedBytes = 4 * 1024 * 1024;
    // Confirms the archive stays under 64 KiB, so the download itself is far inside every limit
    // and only the entry count or the unpacked size can trip one.
    QVERIFY(bytes.size() < 64 * 1024);
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    installer->setLimits(limits);
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, item);
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    // Every limit breached is told to the user as a damaged download.
    QVERIFY2(outcome.error.contains(QStringLiteral("damaged")), qPrintable(outcome.error));
    // An absurd length is not even asked for.
    QCOMPARE(m_rig.m_server->requests().size(), fault == QStringLiteral("length") ? 0 : 1);
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
}

void TestUpdateDownload::endlessDownloadsEnd_data()
{
    QTest::addColumn<EndlessServer::Pace>("pace");
    QTest::newRow("a flood past the announced length") << EndlessServer::Pace::flood;
    QTest::newRow("a trickle that never ends") << EndlessServer::Pace::trickle;
}

// A download stops at its announced length or at its time limit, whichever
// comes first, and never holds more than a little of it in memory.
void TestUpdateDownload::endlessDownloadsEnd()
{
    QFETCH(EndlessServer::Pace, pace);
    // A server of its own, separate from the rig's, that keeps sending at the row's pace.
    EndlessServer endless(pace);
    QVERIFY(endless.listen());
    UpdateItem item = FeedDocument::item(QStringLiteral("120"), endless.url() + QStringLiteral("/kesto-viruz-1.2.zip"));
    // 64 MiB announced. The flood goes on sending past it.
    item.length = 64 * 1024 * 1024;
    auto installer = m_rig.make(m_rig.m_root->path());
    UpdateInstaller::Limits limits;
    // For the trickle, 1.5 s is the only bound that can end it. For the flood, ten minutes leaves
    // the announced length as the only bound that can stop it within the 60 s wait below.
    limits.downloadMs = 1500;
    if (pace == EndlessServer::Pace::flood)
        limits.downloadMs = 10 * 60 * 1000;
    installer->setLimits(limits);
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    QSignalSpy finished(installer.get(), &UpdateInstaller::finished);
    installer->install(item);
    // Waits up to 60 s for finished. An empty string means the download ended within the bounds
    // given.
    const QString failure = endless.awaitEnd(finished, 48 * 1024 * 1024, 60000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto outcome = finished.first().first().value<UpdateInstaller::Outcome>();
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    if (pace == EndlessServer::Pace::flood)
        QVERIFY(endless.sent() > item.length);
    // One request only: a download cut short is not retried.
    QCOMPARE(endless.requests(), 1);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
}

void TestUpdateDownload::interruptedDownloadsLeaveNothing()
{
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    const QByteArray bytes = ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")));

    // The connection breaks off halfway.
    UpdateItem item = m_rig.release(bytes);
    // The reply stops at half the archive, short of the announced length.
    m_rig.m_server->setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip").cutOff(int(bytes.size() / 2)));
    QCOMPARE(m_rig.run(*installer, item).kind, UpdateInstaller::Outcome::Kind::failed);
    QCOMPARE(m_rig.leftInTemp(), QStringList());

    // The user cancels while the server is slow to answer.
    m_rig.m_server->setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip").delayed(3000));
    QSignalSpy finished(installer.get(), &UpdateInstaller::finished);
    installer->install(item);
    // Two requests in all, the cut-off one and this one. Once the second arrives, the installer is
    // waiting on the slow reply.
    QTRY_COMPARE(m_rig.m_server->requests().size(), 2);
    // The download being written is the one file in the temporary folder.
    QCOMPARE(m_rig.leftInTemp().size(), 1);
    // Another instance starting now leaves a download being written alone,
    // and removes one nobody writes any more.
    QFile abandoned(m_rig.m_temp.filePath(QStringLiteral("kesto-update-abandoned.zip")));
    QVERIFY(abandoned.open(QIODevice::WriteOnly));
    abandoned.close();
    // Only the abandoned file's name comes back; section('/', -1) strips its folder. The live
    // download is passed over.
    QCOMPARE(UpdateInstaller::removeAbandonedDownloads(m_rig.m_temp.path()), QStringList{abandoned.fileName().section(QLatin1Char('/'), -1)});
    QCOMPARE(m_rig.leftInTemp().size(), 1);
    // cancel() emits finished before it returns, since the count is checked without waiting.
    installer->cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<UpdateInstaller::Outcome>().kind,
             UpdateInstaller::Outcome::Kind::cancelled);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
    // After cancelling, the installer is free for another install.
    QVERIFY(!installer->isBusy());

    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    QCOMPARE(m_rig.m_relaunches, 0);
}

void TestUpdateDownload::packageManagerFoldersAreNotSelfContained_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("managed");
    QTest::newRow("/usr") << "/usr" << true;
    QTest::newRow("below /usr") << "/usr/lib/kesto-viruz" << true;
    QTest::newRow("/usr/local") << "/usr/local" << false;
    QTest::newRow("/opt") << "/opt/kesto-viruz" << false;
    QTest::newRow("the user's own") << "/home/someone/.local" << false;
    // /usrx rules out a plain prefix match. Only /usr itself and paths below it count as managed.
    QTest::newRow("/usrx") << "/usrx" << false;
}

void TestUpdateDownload::packageManagerFoldersAreNotSelfContained()
{
    QFETCH(QString, root);
    QFETCH(bool, managed);
    QCOMPARE(UpdateInstaller::isPackageManaged(root), managed);
    // Writable to root, and still never written over.
    QVERIFY(!UpdateInstaller::isSelfContained(QStringLiteral("/usr")));
    // The rig's root is an ordinary folder the installer may write over.
    QVERIFY(UpdateInstaller::isSelfContained(m_rig.m_root->path()));
}

// Runs under a QCoreApplication; nothing here needs a display.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "TestUpdateDownload.moc"
