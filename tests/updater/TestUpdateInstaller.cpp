/*
 * Exercises UpdateInstaller end to end through InstallerRig, and ReleaseCheck and UpdateTree
 * directly. It uses archives built by ReleaseArchive: well-formed ones, hand-made hostile ones,
 * and ones made by an external zip command. A typical slot snapshots the install root, runs one
 * signed release, and compares the outcome kind, its error text, the snapshot, the temporary
 * folder and the relaunch count. Faults in the archive fail the update and keep nothing. Faults of
 * the install folder fail after the download has checked out, put the old tree back and keep the
 * archive in Downloads. Trial runs, a quit mid-swap and a second holder of the lock each have a
 * slot of their own.
 */
#include "platform/ZipArchive.h"
#include "updater/ReleaseCheck.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateTree.h"

#include "InstallerRig.h"
#include "ReadOnlyFolder.h"
#include "ReleaseArchive.h"
#include "ReleaseKey.h"

#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// These let entry lists, hostile entry lists and the fault enum be QTest data columns.
Q_DECLARE_METATYPE(QList<ZipArchive::Entry>)
Q_DECLARE_METATYPE(QList<ReleaseArchive::Hostile>)
Q_DECLARE_METATYPE(ReleaseCheck::Fault)

// Checked releases put in place: only a whole archive of a newer release
// reaches the install folder, all of it or none of it, with modes of the
// installer's own; what cannot be put in place is kept for the user.
class TestUpdateInstaller final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.setUpCase()); }
    void init() { QVERIFY(m_rig.setUp()); }
    void cleanup() { m_rig.tearDown(); }

    void installsWithItsOwnModes_data();
    void installsWithItsOwnModes();
    void refusesArchivesItCannotTrust_data();
    void refusesArchivesItCannotTrust();
    void releasesOfAnyToolInstall_data();
    void releasesOfAnyToolInstall();
    void whatIsCheckedIsWhatIsWritten_data();
    void whatIsCheckedIsWhatIsWritten();
    void eachRefusalNamesItsCause_data();
    void eachRefusalNamesItsCause();
    void failureHalfwayLeavesTheOldTree_data();
    void failureHalfwayLeavesTheOldTree();
    void keepsWhatItCannotInstallInDownloads();
    void aReleaseThatCannotStartIsUndone();
    void aQuitWhileTheFilesGoInPutsTheOldOnesBack();
    void anotherInstallOfTheFolderIsRefused();

private:
    InstallerRig m_rig;
};

void TestUpdateInstaller::installsWithItsOwnModes_data()
{
    // Each row gives the Unix modes the archive records for the program, for plain files and for
    // folders.
    QTest::addColumn<quint32>("programMode");
    QTest::addColumn<quint32>("fileMode");
    QTest::addColumn<quint32>("folderMode");
    QTest::newRow("modes as a release writes them") << 0755u << 0644u << 0755u;
    // Windows tools and Python's zipfile write no Unix modes at all.
    QTest::newRow("no modes") << 0u << 0u << 0u;
    // 04777 adds set-user-ID to a world-writable program. Whatever modes come in, the install
    // below must end with 755 and 644.
    QTest::newRow("careless modes") << 04777u << 0666u << 0777u;
    QTest::newRow("program not executable") << 0644u << 0600u << 0700u;
}

void TestUpdateInstaller::installsWithItsOwnModes()
{
    QFETCH(quint32, programMode);
    QFETCH(quint32, fileMode);
    QFETCH(quint32, folderMode);
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    // Folders are the entries whose names end in '/'.
    for (ZipArchive::Entry& entry : entries)
        entry.mode = entry.name == QStringLiteral("bin/kesto-viruz") ? programMode
                     : entry.name.endsWith(QLatin1Char('/'))        ? folderMode
                                                                    : fileMode;
    auto installer = m_rig.make(m_rig.m_root->path());
    QSignalSpy progress(installer.get(), &UpdateInstaller::progress);
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(ReleaseArchive::bytes(entries)));
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::relaunching, qPrintable(outcome.error));
    QCOMPARE(m_rig.m_relaunches, 1);
    // The final progress signal carries two equal values, so the report ended complete.
    QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());

    // The new program starts: the install ran it before relaunching.
    const QMap<QString, QByteArray> after = m_rig.snapshot(m_rig.m_root->path());
    // Snapshot values begin with three octal mode digits and a space. The program must therefore
    // be 755 whatever the archive gave it, and mid(4) below leaves only the content.
    QCOMPARE(after.value(QStringLiteral("bin/kesto-viruz")), "755 " + ReleaseArchive::program(QStringLiteral("120")));
    QCOMPARE(InstallerRig::modeOf(m_rig.m_root->filePath(QStringLiteral("share/applications"))), QStringLiteral("755"));
    QCOMPARE(InstallerRig::modeOf(m_rig.m_root->filePath(QStringLiteral("share/applications/kesto-viruz.desktop"))), QStringLiteral("644"));
    QCOMPARE(after.value(QStringLiteral("share/kesto-viruz/version")).mid(4), QByteArray("120\n"));
    // A file the release does not carry survives the swap with its content.
    QCOMPARE(after.value(QStringLiteral("share/kesto/notes.txt")).mid(4), QByteArray("kept"));
    // No staging folder and no download remain.
    for (const QString& name : after.keys())
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    QCOMPARE(m_rig.leftInTemp(), QStringList());
}

void TestUpdateInstaller::refusesArchivesItCannotTrust_data()
{
    QTest::addColumn<QList<ZipArchive::Entry>>("entries");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("words");
    using ReleaseArchive::entries;
    const QString notInstalled = QStringLiteral("left as it was");
    const QString notOffered = QStringLiteral("not the version that was offered");
    // A missing program leaves the tree as it was, a version mismatch is told as such, and a
    // structural fault is told as damaged or unsigned.
    const QString refused = QStringLiteral("damaged or was not signed");
    QTest::newRow("no program") << QList<ZipArchive::Entry>{{QStringLiteral("share/kesto-viruz/version"), "120", 0644}}
                                << "120" << notInstalled;
    QTest::newRow("name leaving the folder")
        << entries(QStringLiteral("120")) + QList<ZipArchive::Entry>{{QStringLiteral("../escape.txt"), "out", 0644}}
        << "120" << refused;
    // A symbolic link pointing outside the tree. It is refused for being a link.
    ZipArchive::Entry link{QStringLiteral("share/kesto-viruz/passwd"), "/etc/passwd", 0777};
    link.symlink = true;
    QTest::newRow("symbolic link") << entries(QStringLiteral("120")) + QList<ZipArchive::Entry>{link} << "120"
                                   << refused;
    // The archive's own version file decides. 90 offered as 999, 90 as itself, the running 100
    // again, and 130 offered as 120 all fail the same way.
    QTest::newRow("older release offered as newer") << entries(QStringLiteral("90")) << "999" << notOffered;
    QTest::newRow("older release offered as itself") << entries(QStringLiteral("90")) << "90" << notOffered;
    QTest::newRow("the running build again") << entries(QStringLiteral("100")) << "100" << notOffered;
    QTest::newRow("another version than offered") << entries(QStringLiteral("130")) << "120" << notOffered;
    QList<ZipArchive::Entry> unnamed = entries(QStringLiteral("120"));
    // The version file is the last entry, so dropping it leaves a release that names no version.
    unnamed.removeLast();
    QTest::newRow("no version file") << unnamed << "120" << notOffered;
    // Swapped in, such an entry would take the place of the journal, the
    // lock or the old files waiting to come back.
    for (const char* own : {".kesto-update.journal", "share/.kesto-update.lock", ".kesto-update-0d1e/old/0",
                            "share/kesto/.kesto-write-x1y2", ".kesto-update.journal.AbC123"}) {
        // addRow puts the reserved name into the row's tag, one row per name.
        QTest::addRow("the updater's own name %s", own)
            << entries(QStringLiteral("120")) + QList<ZipArchive::Entry>{{QString::fromLatin1(own), "{}", 0644}}
            << "120" << refused;
    }
}

void TestUpdateInstaller::refusesArchivesItCannotTrust()
{
    QFETCH(QList<ZipArchive::Entry>, entries);
    QFETCH(QString, offered);
    QFETCH(QString, words);
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    // The second argument to release() is the version the item is offered as.
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(ReleaseArchive::bytes(entries), offered));
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    QVERIFY2(outcome.error.contains(words), qPrintable(outcome.error));
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    // escape.txt, where ../escape.txt would land, must not exist.
    QVERIFY(!QFile::exists(m_rig.m_temp.filePath(QStringLiteral("escape.txt"))));
    QCOMPARE(m_rig.m_relaunches, 0);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
}

void TestUpdateInstaller::releasesOfAnyToolInstall_data()
{
    QTest::addColumn<QString>("command");
    // Run in the release's tree, writing release.zip beside it.
    QTest::newRow("Info-ZIP with ZIP64 sizes") << "zip -q -r -X -fz ../release.zip .";
    QTest::newRow("Info-ZIP through a pipe, with data descriptors") << "zip -q -r -X - . | cat > ../release.zip";
    // An empty command or "local" means no external tool. The archive is hand-made with a Unicode
    // path field, in both headers or, for "local", in the local header only.
    QTest::newRow("a Unicode path field naming a file") << "";
    QTest::newRow("a Unicode path field in the local header alone") << "local";
}

// Releases as other tools make them install as libzip's do, a name given
// by a Unicode path field where the archive has one.
void TestUpdateInstaller::releasesOfAnyToolInstall()
{
    QFETCH(QString, command);
    // A name outside ASCII, which only a Unicode path field can carry.
    const QString unicode = QStringLiteral("share/kesto-viruz/o\u02bbzbek.txt");
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    QByteArray bytes;
    if (command.isEmpty() || command == QStringLiteral("local")) {
        // The header gives an ASCII name. The Unicode path field gives this one, which must be the
        // name the file gets.
        ReleaseArchive::Hostile named{"share/kesto-viruz/ozbek.txt", "salom", 0, {}, unicode.toUtf8()};
        named.unicodeOnlyInLocal = command == QStringLiteral("local");
        bytes = ReleaseArchive::handMade(entries, {named});
    } else {
        // For the tool rows, this file is an ordinary entry written to the tree under its UTF-8
        // name.
        entries.append({unicode, "salom", 0644});
        const QString tree = m_rig.m_temp.filePath(QStringLiteral("tree"));
        // Clears the tree a previous row left.
        QDir(tree).removeRecursively();
        for (const ZipArchive::Entry& entry : std::as_const(entries)) {
            if (entry.name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(QDir(tree).filePath(entry.name)));
                continue;
            }
            QVERIFY(QDir().mkpath(QFileInfo(QDir(tree).filePath(entry.name)).path()));
            QFile file(QDir(tree).filePath(entry.name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(entry.bytes) == entry.bytes.size());
            file.close();
            // 0x6000 is Qt's ReadOwner|WriteOwner. 0x1100 adds ExeOwner|ExeUser when the entry's
            // mode has the owner execute bit 0100, so the zip tool records the program as
            // runnable.
            QVERIFY(file.setPermissions(QFileDevice::Permissions(0x6000 | (entry.mode & 0100 ? 0x1100 : 0))));
        }
        // The zip command adds to an existing archive, so a previous row's release.zip is removed
        // first.
        QFile::remove(m_rig.m_temp.filePath(QStringLiteral("release.zip")));
        QProcess zip;
        zip.setWorkingDirectory(tree);
        // Runs through /bin/sh so that the pipe in a command works.
        zip.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        QVERIFY(zip.waitForFinished(60000));
        // A failed zip command fails the slot and shows its error output.
        QVERIFY2(zip.exitCode() == 0, zip.readAllStandardError().constData());
        QFile release(m_rig.m_temp.filePath(QStringLiteral("release.zip")));
        QVERIFY(release.open(QIODevice::ReadOnly));
        bytes = release.readAll();
    }
    auto installer = m_rig.make(m_rig.m_root->path());
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(bytes));
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::relaunching, qPrintable(outcome.error));
    const QMap<QString, QByteArray> after = m_rig.snapshot(m_rig.m_root->path());
    QCOMPARE(after.value(QStringLiteral("bin/kesto-viruz")), "755 " + ReleaseArchive::program(QStringLiteral("120")));
    // The version file is 644 and 120, whatever modes the tool recorded.
    QCOMPARE(after.value(QStringLiteral("share/kesto-viruz/version")), QByteArray("644 120\n"));
    QCOMPARE(after.value(unicode), QByteArray("644 salom"));
    // The ASCII header name must not appear as a second file.
    QVERIFY(!after.contains(QStringLiteral("share/kesto-viruz/ozbek.txt")));
}

void TestUpdateInstaller::whatIsCheckedIsWhatIsWritten_data()
{
    QTest::addColumn<QList<ReleaseArchive::Hostile>>("hostile");
    using Hostile = ReleaseArchive::Hostile;
    // A program of another build, which would land if a duplicate entry were honoured.
    const QByteArray other = ReleaseArchive::program(QStringLiteral("99999"));
    // Written after the entry of the same path, each would be what lands.
    QTest::newRow("the version file twice") << QList<Hostile>{{"share/kesto-viruz/version", "99999\n"}};
    QTest::newRow("the program twice") << QList<Hostile>{{"bin/kesto-viruz", other, 0, {}, {}, 0100755}};
    // These names spell an existing path another way and must count as the same path.
    QTest::newRow("a//b") << QList<Hostile>{{"share//kesto-viruz/version", "99999\n"}};
    QTest::newRow("./a") << QList<Hostile>{{"./bin/kesto-viruz", other, 0, {}, {}, 0100755}};
    // A file named like the share/kesto-viruz folder the release already has.
    QTest::newRow("a file where a folder is") << QList<Hostile>{{"share/kesto-viruz", "x"}};
    // The name a Unicode path field gives is the name, with every rule.
    QTest::newRow("a Unicode path field with ../")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "out", 0, {}, "../../escape.txt"}};
    QTest::newRow("a Unicode path field with an escape")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "x", 0, {}, "share/kesto-viruz/a\x1b[2Jb"}};
    QTest::newRow("a Unicode path field with a line break")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "x", 0, {}, "share/a\n2024-01-01 update installed"}};
    QTest::newRow("a Unicode path field naming the version file")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "99999\n", 0, {}, "share/kesto-viruz/version"}};
    QTest::newRow("a Unicode path field naming the journal")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "{}", 0, {}, ".kesto-update.journal"}};
    // Refused as the files are unpacked, or as the archive is listed.
    QTest::newRow("a bzip2 member") << QList<Hostile>{{"share/kesto-viruz/b.bin", "BZh91AY&SY", 12}};
    QTest::newRow("an LZMA member") << QList<Hostile>{{"share/kesto-viruz/b.bin", "]\0\0\x80\0", 14}};
    // The local header names a different file than the central directory does, so readers going by
    // either header would disagree.
    QTest::newRow("a local header naming another file")
        << QList<Hostile>{{"share/kesto-viruz/a.txt", "x", 0, "share/kesto-viruz/b.txt"}};
    // A reader of the local headers would make another folder of it.
    QTest::newRow("a folder whose local header names another")
        << QList<Hostile>{{"share/kesto-viruz/extra/", {}, 0, "share/kesto-viruz/other/", {}, 040755}};
    // The Unicode path field names b.txt but carries the checksum of c.txt's name, so it cannot be
    // taken as matching the header.
    Hostile otherChecksum{"share/kesto-viruz/a.txt", "x", 0, {}, "share/kesto-viruz/b.txt"};
    otherChecksum.unicodeCrcOf = "share/kesto-viruz/c.txt";
    QTest::newRow("a Unicode path field carrying another name's checksum") << QList<Hostile>{otherChecksum};
}

// Whatever of an archive is refused, and wherever: it is told as damaged,
// deleted, and nothing is installed or kept.
void TestUpdateInstaller::whatIsCheckedIsWhatIsWritten()
{
    QFETCH(QList<ReleaseArchive::Hostile>, hostile);
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    // handMade adds the hostile entries to a full release of 120.
    const QByteArray bytes = ReleaseArchive::handMade(ReleaseArchive::entries(QStringLiteral("120")), hostile);
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(bytes));
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::failed,
             qPrintable(QStringLiteral("an archive with %1 was not refused").arg(QLatin1String(QTest::currentDataTag()))));
    QVERIFY2(outcome.error.contains(QStringLiteral("damaged or was not signed")), qPrintable(outcome.error));
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    // Downloads stays empty: a refused archive is not kept.
    QCOMPARE(QDir(m_rig.m_downloads->path()).entryList(QDir::Files), QStringList());
    QVERIFY(!QFile::exists(m_rig.m_temp.filePath(QStringLiteral("escape.txt"))));
    QCOMPARE(m_rig.m_relaunches, 0);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
}

void TestUpdateInstaller::eachRefusalNamesItsCause_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("foldsCase");
    QTest::addColumn<ReleaseCheck::Fault>("fault");
    QTest::addColumn<QString>("cause");
    using Hostile = ReleaseArchive::Hostile;
    const QList<ZipArchive::Entry> release = ReleaseArchive::entries(QStringLiteral("120"));
    // The release without its last entry, the version file. The row adds it back with a broken
    // checksum.
    const QList<ZipArchive::Entry> unnamed = release.first(release.size() - 1);
    Hostile version{"share/kesto-viruz/version", "120\n"};
    version.crcDamaged = true;
    // The reason must say the version file is damaged, not that its version differs.
    QTest::newRow("a version file whose checksum does not match")
        << ReleaseArchive::handMade(unnamed, {version}) << false << ReleaseCheck::Fault::refused
        << "the archive's version file cannot be read: share/kesto-viruz/version is damaged: its CRC does not match";
    // mid(1) drops the program, the first entry, and a folder takes its name.
    QTest::newRow("a folder where the program goes")
        << ReleaseArchive::handMade(release.mid(1), {{"bin/kesto-viruz/", {}, 0, {}, {}, 040755}}) << false
        << ReleaseCheck::Fault::refused << "a folder in the archive where the program goes";
    // 300 bytes in one name is past the 255-byte limit on a name in common Linux file systems.
    const QByteArray longName = "share/" + QByteArray(300, 'n');
    QTest::newRow("a name of 300 bytes") << ReleaseArchive::handMade(release, {{longName, "x"}}) << false
                                         << ReleaseCheck::Fault::refused << "a name in the archive too long to be placed";
    // 6 bytes of share/, then 25 segments of 201 bytes, then x: 5,032 bytes, past Linux's
    // 4,096-byte PATH_MAX.
    const QByteArray deep = "share/" + QByteArray(200, 'd').append('/').repeated(25) + "x";
    QTest::newRow("a path of 5,000 bytes") << ReleaseArchive::handMade(release, {{deep, "x"}}) << false
                                           << ReleaseCheck::Fault::refused << "a name in the archive too long to be placed";
    // Two paths that differ only in case. The same archive is checked both with and without case
    // folding.
    const QByteArray twoCases = ReleaseArchive::handMade(release, {{"share/Bin/x", "1"}, {"share/bin/x", "2"}});
    QTest::newRow("Bin/x and bin/x where case folds")
        << twoCases << true << ReleaseCheck::Fault::refused << "two entries of the archive are written at one path";
    // Where case does not fold they are two files, and the check passes with no fault and no
    // reason.
    QTest::newRow("Bin/x and bin/x where it does not") << twoCases << false << ReleaseCheck::Fault::none << "";
}

// A refusal says what is wrong with the archive, found before anything is
// offered or written: a damaged version file is damaged, not another
// version, and a name no file system takes is the archive's fault.
void TestUpdateInstaller::eachRefusalNamesItsCause()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, foldsCase);
    QFETCH(ReleaseCheck::Fault, fault);
    QFETCH(QString, cause);
    ReleaseArchive::Opened opened(archive);
    ReleaseCheck::Fault found = ReleaseCheck::Fault::none;
    // Passes the program's path, the offered version 120, the running 100, where to store the
    // fault, whether case folds, and the install root.
    const QString reason = ReleaseCheck::check(opened.reader(), QStringLiteral("bin/kesto-viruz"), QStringLiteral("120"),
                                               QStringLiteral("100"), &found, foldsCase, m_rig.m_root->path());
    // An empty expected cause requires no reason at all. Otherwise the reason must begin with the
    // cause.
    QVERIFY2(found == fault && (cause.isEmpty() ? reason.isEmpty() : reason.startsWith(cause)),
             qPrintable(QStringLiteral("%1: expected fault %2 \"%3\", got fault %4 \"%5\"")
                            .arg(QLatin1String(QTest::currentDataTag()))
                            .arg(int(fault))
                            .arg(cause)
                            .arg(int(found))
                            .arg(reason)));
}

void TestUpdateInstaller::failureHalfwayLeavesTheOldTree_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("kept");
    // The checked download is the user's to install by hand: it is kept.
    QTest::newRow("a folder where the archive has a file") << "folder" << "could not replace share/applications/kesto-viruz.desktop" << true;
    QTest::newRow("a file where the archive has a folder") << "file" << "could not replace share/applications" << true;
    QTest::newRow("a read-only sub-folder") << "read-only" << "could not replace share/applications/kesto-viruz.desktop" << true;
    // When the new program itself will not run, the checked archive is not kept.
    QTest::newRow("the new program does not start") << "no start" << "did not start" << false;
    QTest::newRow("the new program is another build") << "other build" << "did not start" << false;
}

void TestUpdateInstaller::failureHalfwayLeavesTheOldTree()
{
    QFETCH(QString, fault);
    QFETCH(QString, words);
    QFETCH(bool, kept);
    // The program comes first in the archive, so it is already replaced
    // when the fault is met.
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (fault == QStringLiteral("folder")) {
        // A folder holding the user's file stands where the desktop file must go.
        QVERIFY(m_rig.writeFile(QStringLiteral("share/applications/kesto-viruz.desktop/mine.txt"), "the user's"));
    } else if (fault == QStringLiteral("file")) {
        // A file stands where the release needs the share/applications folder.
        QVERIFY(m_rig.writeFile(QStringLiteral("share/applications"), "a file"));
    } else if (fault == QStringLiteral("read-only")) {
        QVERIFY(m_rig.writeFile(QStringLiteral("share/applications/kesto-viruz.desktop"), "old entry"));
        // The old desktop file sits in a folder that cannot be written to.
        readOnly = std::make_unique<ReadOnlyFolder>(m_rig.m_root->filePath(QStringLiteral("share/applications")));
        QVERIFY(readOnly->isReadOnly());
    } else if (fault == QStringLiteral("no start")) {
        // The new program exits with status 3 whatever it is asked.
        entries.first().bytes = "#!/bin/sh\nexit 3\n";
    } else {
        entries = ReleaseArchive::entries(QStringLiteral("120"), QStringLiteral("110"));
    }
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    const QByteArray bytes = ReleaseArchive::bytes(entries);
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(bytes));
    // The archive is kept for folder faults and the update fails for program faults. Either way,
    // the old tree must come back.
    QCOMPARE(outcome.kind, kept ? UpdateInstaller::Outcome::Kind::kept : UpdateInstaller::Outcome::Kind::failed);
    QVERIFY2(outcome.error.contains(words, Qt::CaseInsensitive), qPrintable(outcome.error));
    QVERIFY2(outcome.error.contains(QStringLiteral("previous version was put back")), qPrintable(outcome.error));
    // The snapshot matches even though the program was replaced before the fault was met.
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    if (kept) {
        QFile file(outcome.keptFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The kept file is the download byte for byte.
        QCOMPARE(file.readAll(), bytes);
    }
    // The read-only folder ends here, before the temporary folder is checked.
    readOnly.reset();
    QCOMPARE(m_rig.m_relaunches, 0);
    QCOMPARE(m_rig.leftInTemp(), QStringList());
}

void TestUpdateInstaller::keepsWhatItCannotInstallInDownloads()
{
    const QByteArray bytes = ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")));
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    QStringList kept;
    {
        // The whole root is read-only, so every install ends as kept.
        ReadOnlyFolder readOnly(m_rig.m_root->path());
        QVERIFY(readOnly.isReadOnly());
        // Runs twice to show that a second copy does not overwrite the first.
        for (int i = 0; i < 2; ++i) {
            const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(bytes));
            QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::kept, qPrintable(outcome.error));
            // The root is read-only but not package-managed.
            QVERIFY(!outcome.packageManaged);
            kept << outcome.keptFile;
        }
    }
    // The second copy gets " (2)" before its extension.
    QCOMPARE(kept, (QStringList{m_rig.m_downloads->filePath(QStringLiteral("kesto-viruz-1.2.zip")),
                                m_rig.m_downloads->filePath(QStringLiteral("kesto-viruz-1.2 (2).zip"))}));
    QFile file(kept.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    QCOMPARE(m_rig.m_relaunches, 0);
    QCOMPARE(m_rig.leftInTemp(), QStringList());

    // A release that fails its checks is not kept either.
    UpdateItem older = m_rig.release(ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("90"))), QStringLiteral("120"));
    // An installer for /usr, a package-managed root.
    auto packaged = m_rig.make(QStringLiteral("/usr"));
    // The older archive offered as 120 fails its version check, and Downloads still holds only the
    // two copies from before.
    QCOMPARE(m_rig.run(*packaged, older).kind, UpdateInstaller::Outcome::Kind::failed);
    QCOMPARE(QDir(m_rig.m_downloads->path()).entryList(QDir::Files).size(), 2);
}

// The signed release answers "--version" as it should but ends at once when
// it is really started: the old tree comes back and is started again.
void TestUpdateInstaller::aReleaseThatCannotStartIsUndone()
{
    const QString starts = m_rig.m_temp.filePath(QStringLiteral("starts.log"));
    QFile::remove(starts);
    // Builds a script that answers --version with its build and exits 0. Any other start appends
    // the build and its arguments to starts.log, then runs the given last line.
    const auto program = [&starts](const QString& build, const char* then) {
        return QStringLiteral("#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"kesto-viruz 1.%1 build %1\"; exit 0; fi\n"
                              "echo \"%1 $*\" >> '%2'\n%3\n")
            .arg(build, starts, QLatin1String(then))
            .toUtf8();
    };
    // The installed program, build 100, exits 0 when started.
    QVERIFY(m_rig.writeFile(QStringLiteral("bin/kesto-viruz"), program(QStringLiteral("100"), "exit 0")));
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    // The new program passes --version but exits 1 on a real start.
    entries.first().bytes = program(QStringLiteral("120"), "exit 1");
    // m_playTrial is set before make(). The trial plan is then run by hand from m_plan below.
    m_rig.m_playTrial = true;
    auto installer = m_rig.make(m_rig.m_root->path());
    const UpdateInstaller::Outcome outcome = m_rig.run(*installer, m_rig.release(ReleaseArchive::bytes(entries)));
    // The swap itself succeeds, because the program passed its --version check.
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::relaunching, qPrintable(outcome.error));
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()).value(QStringLiteral("bin/kesto-viruz")).mid(4), entries.first().bytes);
    // The install stays locked for the trial.
    QVERIFY(!UpdateTree::lock(m_rig.m_root->path()));

    // Given 5 s, the trial sees the new program end and reverts the tree.
    QCOMPARE(UpdateTrial::run(m_rig.m_plan, 5000), UpdateTrial::Outcome::reverted);
    // Cleared, so the rig holds no plan afterwards.
    m_rig.m_plan = {};
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    const auto startsLog = [&starts] {
        QFile log(starts);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    // The old program's restart may come after run() returns, so the slot waits for it.
    QTRY_VERIFY(startsLog().contains("100 --update-reverted"));
    // The first start recorded is the new program's, with --update-ready.
    QVERIFY2(startsLog().startsWith("120 --update-ready "), startsLog().constData());
    // After the revert, the lock can be taken again.
    QVERIFY(UpdateTree::lock(m_rig.m_root->path()));
}

void TestUpdateInstaller::aQuitWhileTheFilesGoInPutsTheOldOnesBack()
{
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    QSignalSpy installing(installer.get(), &UpdateInstaller::installing);
    installer->install(m_rig.release(ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")))));
    // installing is awaited so that the reset below falls while the files are going in.
    QVERIFY(installing.wait(20000));
    // As the application ends: the installer goes with it, mid-swap.
    installer.reset();
    // With the installer destroyed mid-swap, nothing is relaunched and the tree is as before.
    QCOMPARE(m_rig.m_relaunches, 0);
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
}

void TestUpdateInstaller::anotherInstallOfTheFolderIsRefused()
{
    // Another holder of the install lock, as a second instance would be.
    const std::shared_ptr<QLockFile> other = UpdateTree::lock(m_rig.m_root->path());
    QVERIFY(other);
    const QMap<QString, QByteArray> before = m_rig.snapshot(m_rig.m_root->path());
    auto installer = m_rig.make(m_rig.m_root->path());
    const UpdateInstaller::Outcome outcome
        = m_rig.run(*installer, m_rig.release(ReleaseArchive::bytes(ReleaseArchive::entries(QStringLiteral("120")))));
    QCOMPARE(outcome.kind, UpdateInstaller::Outcome::Kind::failed);
    // The error names the other install as the cause.
    QVERIFY2(outcome.error.contains(QStringLiteral("installing an update")), qPrintable(outcome.error));
    QCOMPARE(m_rig.snapshot(m_rig.m_root->path()), before);
    QCOMPARE(m_rig.m_relaunches, 0);
}

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "TestUpdateInstaller.moc"
