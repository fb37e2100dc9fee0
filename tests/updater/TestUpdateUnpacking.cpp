#include "platform/ZipArchive.h"
#include "updater/ReleaseCheck.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateTree.h"

#include "FakeGemini.h"
#include "FeedDocument.h"
#include "PeakMemory.h"
#include "ReleaseArchive.h"
#include "ReleaseKey.h"
#include "TempDataDir.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(UpdateInstaller::Outcome)

// A release goes from its archive to the disk a file at a time, a piece at
// a time: what it costs in memory does not grow with what it holds; and
// what it holds is files and folders under names a file may have.
class TestUpdateUnpacking final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHugeReleaseUnpacksInBoundedMemory();
    void aReleaseOfManyFilesUnpacksInBoundedMemory();
    void entriesThatAreNoFilesAreRefused_data();
    void entriesThatAreNoFilesAreRefused();

private:
    TempDataDir m_data;
};

namespace {

// A release that holds entry too.
QByteArray releaseWith(const ZipArchive::Entry& entry)
{
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append(entry);
    return ReleaseArchive::bytes(entries);
}

// A release with a file named from, where each from in the stored names,
// local and central, is replaced by to of the same length.
QByteArray storedAs(const QString& from, const QByteArray& to)
{
    QByteArray bytes = releaseWith({from, "#!/bin/sh\n", 0755});
    bytes.replace(from.toUtf8(), to);
    return bytes;
}

// Installs the signed release bytes over the build 100 at root, as it is
// downloaded; the outcome, and the peak memory that took over what the
// test held before.
UpdateInstaller::Outcome installMeasured(const QByteArray& bytes, const QString& root, const QString& downloads,
                                         const std::function<bool(const UpdateTrial::Plan&)>& relaunch, qint64* growthKiB)
{
    ReleaseKey key;
    FakeGemini server;
    if (!server.listen())
        return {};
    server.setFallback(FakeGemini::Reply::raw(200, bytes, "application/zip"));
    UpdateItem item = FeedDocument::item(QStringLiteral("120"), server.url() + QStringLiteral("/kesto-viruz-1.2.zip"));
    item.length = bytes.size();
    item.signature = key.sign(bytes);
    UpdateInstaller::Target target;
    target.publicKey = key.publicKey();
    target.installRoot = root;
    target.program = QStringLiteral("bin/kesto-viruz");
    target.runningVersion = QStringLiteral("100");
    target.downloads = downloads;
    target.relaunch = relaunch;
    UpdateInstaller installer(target);

    // The peak from here on is what the update costs.
    const PeakMemory peak;
    QSignalSpy finished(&installer, &UpdateInstaller::finished);
    installer.install(item);
    if (!peak.started() || !finished.wait(600000))
        return {};
    *growthKiB = peak.growthKiB();
    return finished.first().first().value<UpdateInstaller::Outcome>();
}

} // namespace

void TestUpdateUnpacking::aHugeReleaseUnpacksInBoundedMemory()
{
    const qint64 padBytes = 1536LL * 1024 * 1024;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("install"));
    QVERIFY(ReleaseArchive::installProgram(root, QStringLiteral("100")));

    const QString zip = dir.filePath(QStringLiteral("release.zip"));
    QString error;
    QVERIFY2(ReleaseArchive::writePadded(zip, ReleaseArchive::entries(QStringLiteral("120")),
                                         QStringLiteral("share/kesto-viruz/pad.bin"), padBytes, &error),
             qPrintable(error));
    QFile archive(zip);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    QVERIFY2(bytes.size() * 500 < padBytes, qPrintable(QStringLiteral("the archive is %1 bytes").arg(bytes.size())));

    std::optional<UpdateTrial::Plan> relaunched;
    qint64 growth = 0;
    const UpdateInstaller::Outcome outcome = installMeasured(bytes, root, dir.filePath(QStringLiteral("Downloads")),
                                                             [&relaunched](const UpdateTrial::Plan& plan) {
                                                                 relaunched = plan;
                                                                 return true;
                                                             },
                                                             &growth);
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::relaunching, qPrintable(outcome.error));
    QCOMPARE(QFileInfo(root + QStringLiteral("/share/kesto-viruz/pad.bin")).size(), padBytes);
    QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("unpacking took %1 MB more").arg(growth / 1024)));
    QVERIFY(relaunched);
    QVERIFY(UpdateTree::commit(root));
}

// As many files as a release may hold, each a few bytes: what unpacking
// costs does not grow with their number either.
void TestUpdateUnpacking::aReleaseOfManyFilesUnpacksInBoundedMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("install"));
    QVERIFY(ReleaseArchive::installProgram(root, QStringLiteral("100")));
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    const UpdateInstaller::Limits limits;
    for (qint64 i = entries.size(); i < limits.entries; ++i)
        entries.append({QStringLiteral("share/kesto-viruz/data/%1/%2.txt").arg(i % 100).arg(i), QByteArray::number(i), 0644});
    const QByteArray bytes = ReleaseArchive::bytes(entries);
    entries.clear();

    qint64 growth = 0;
    const UpdateInstaller::Outcome outcome = installMeasured(
        bytes, root, dir.filePath(QStringLiteral("Downloads")), [](const UpdateTrial::Plan&) { return true; }, &growth);
    QVERIFY2(outcome.kind == UpdateInstaller::Outcome::Kind::relaunching, qPrintable(outcome.error));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/share/kesto-viruz/data/99/99999.txt")));
    // The archive itself is in the test's memory already; unpacking adds
    // little (some 6 MB), where the archive's directory or the swap's plan
    // held whole would each take 25 MB or more.
    QVERIFY2(growth < 20 * 1024, qPrintable(QStringLiteral("unpacking took %1 MB more").arg(growth / 1024)));
    QVERIFY(UpdateTree::commit(root));
}

void TestUpdateUnpacking::entriesThatAreNoFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("reason");
    ZipArchive::Entry fifo{QStringLiteral("bin/pipe"), {}, 0644};
    fifo.special = true;
    QTest::newRow("a pipe, device or socket") << releaseWith(fifo) << "a device, pipe or socket in the archive: \"bin/pipe\"";
    QTest::newRow("a line break in a name")
        << releaseWith({QStringLiteral("bin/x\n2024-01-01 update installed"), "x", 0644})
        << "unsafe name in the archive: \"bin/x\\u000a2024-01-01 update installed\"";
    // libzip writes no such name.
    QTest::newRow("an escape in a name") << storedAs(QStringLiteral("bin/a-[2Jb"), QByteArray("bin/a\x1b[2Jb"))
                                         << "unsafe name in the archive: \"bin/a\\u001b[2Jb\"";
    // Read by libzip as "bin/kesto-viruz evil".
    QTest::newRow("a NUL in a stored name")
        << storedAs(QStringLiteral("bin/kesto-viruz evil"), QByteArray("bin/kesto-viruz\0evil", 20))
        << "unsafe name in the archive: \"bin/kesto-viruz\\u0000evil\"";
    // Stored without the UTF-8 flag, which libzip would read as CP437.
    QTest::newRow("an escape in a stored name")
        << storedAs(QStringLiteral("bin/a-b"), QByteArray("bin/a\x1b" "b")) << "unsafe name in the archive: \"bin/a\\u001bb\"";
    // Not UTF-8: what is not is replaced, never read in another code page.
    QTest::newRow("an escape in a name that is not UTF-8")
        << storedAs(QStringLiteral("bin/a-b-c"), QByteArray("bin/a\x1b\xff" "bc"))
        << "unsafe name in the archive: \"bin/a\\u001b\\ufffdbc\"";
    QTest::newRow("a C1 line break in a name") << releaseWith({QStringLiteral("bin/a\u0085b"), "x", 0644})
                                               << "unsafe name in the archive: \"bin/a\\u0085b\"";
    QTest::newRow("a C1 escape in a name") << releaseWith({QStringLiteral("bin/a\u009b2Jb"), "x", 0644})
                                           << "unsafe name in the archive: \"bin/a\\u009b2Jb\"";
    QTest::newRow("a right-to-left override in a name") << releaseWith({QStringLiteral("bin/a\u202Egnp.exe"), "x", 0644})
                                                        << "unsafe name in the archive: \"bin/a\\u202egnp.exe\"";
    QTest::newRow("a line separator in a name") << releaseWith({QStringLiteral("bin/a\u2028b"), "x", 0644})
                                                << "unsafe name in the archive: \"bin/a\\u2028b\"";
    QTest::newRow("a zero-width space in a name") << releaseWith({QStringLiteral("bin/kesto\u200Bviruz"), "x", 0644})
                                                  << "unsafe name in the archive: \"bin/kesto\\u200bviruz\"";
    ZipArchive::Entry link{QStringLiteral("bin/\"quoted\""), "/etc/passwd", 0777};
    link.symlink = true;
    QTest::newRow("a link") << releaseWith(link) << "a link in the archive: \"bin/\\\"quoted\\\"\"";
}

void TestUpdateUnpacking::entriesThatAreNoFilesAreRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, reason);
    QCOMPARE(ReleaseCheck::check(ReleaseArchive::Opened(archive).reader(), QStringLiteral("bin/kesto-viruz"),
                               QStringLiteral("120"), QStringLiteral("100")),
             reason);
}

QTEST_GUILESS_MAIN(TestUpdateUnpacking)
#include "TestUpdateUnpacking.moc"
