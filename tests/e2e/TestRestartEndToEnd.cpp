/*
 * Runs the built application against a small disk, a test microphone and fake keys, then starts it
 * again to check what the second process finds. Each test starts one process with a data folder
 * and a runtime folder, makes it dictate, crash or meet a full disk, and inspects the History
 * file, audio file or log that the next start sees. The shared rig is started once for the whole
 * case and reset before every test function. Test functions that use SmallDisk release it so that
 * later starts have room.
 */
#include "AppLog.h"
#include "AppProcess.h"
#include "DiskRig.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// What a later start of the built application finds: after a crash once
// the transcript came on a full disk, or in the middle of a recording with a
// runtime folder emptied by a reboot, and beside a first start still running,
// through another path of its data folder, another temporary folder or a
// full disk.
class TestRestartEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void crashAfterTheTranscriptOnAFullDiskKeepsIt_data();
    void crashAfterTheTranscriptOnAFullDiskKeepsIt();
    void crashMidRecordingLeavesAWholeRecording_data();
    void crashMidRecordingLeavesAWholeRecording();
    void secondStartThroughALinkLeavesTheFirstAlone_data();
    void secondStartThroughALinkLeavesTheFirstAlone();
    void twoStartsOnAFullDiskRunOne();

private:
    // Shared by every test: it gives each start its environment and drives dictation through the
    // microphone it holds.
    DiskRig m_rig;
};

void TestRestartEndToEnd::initTestCase()
{
    // An empty string means the rig came up; otherwise it is the reason shown in the failure.
    const QString why = m_rig.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestRestartEndToEnd::cleanupTestCase()
{
    m_rig.stop();
}

void TestRestartEndToEnd::init()
{
    // Runs before each test function and each data row, so no row sees what an earlier one left in
    // the rig.
    m_rig.reset();
}

void TestRestartEndToEnd::crashAfterTheTranscriptOnAFullDiskKeepsIt_data()
{
    QTest::addColumn<bool>("keepAudio");
    QTest::newRow("keep audio off") << false;
    QTest::newRow("keep audio on") << true;
}

void TestRestartEndToEnd::crashAfterTheTranscriptOnAFullDiskKeepsIt()
{
    QFETCH(bool, keepAudio);
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    // Drops any data folder left on this disk, so the row starts from the written config alone.
    data.removeRecursively();
    QVERIFY(DiskRig::writeConfig(data.path(), keepAudio));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    // The disk is filled only after "ready", so the start itself had room and only the dictation's
    // writes meet the full disk.
    QVERIFY(disk.fill());
    QVERIFY(m_rig.dictate() > 0);
    // The transcript came back and History has it, but the disk refused it:
    // the user is told, and the copy kept outside the full disk has it.
    const QString refused = m_rig.waitForRefusedTranscript(data.path());
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // Kill rather than terminate: the process gets no chance to flush or save on its way out, as
    // in a crash.
    app.kill();
    QVERIFY(app.waitForFinished(TestTime::ms(10000)));

    // Room again before the restart, so the next start can load and rewrite History.
    disk.release();
    // Without this, waitFor could match the "ready" line of the killed run instead of the new one.
    QFile::remove(data.filePath(QStringLiteral("kesto.log")));
    QTemporaryDir newRuntime;
    QProcess next;
    QVERIFY(AppProcess::start(next, m_rig.environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = DiskRig::history(data.path());
    QVERIFY2(!entries.isEmpty(), "the dictation is gone from History");
    const QJsonObject entry = entries.first().toObject();
    // Exactly one entry, with the fake service's text and status done: the transcript survived the
    // crash and was not stored twice.
    QVERIFY2(entry.value(QStringLiteral("text")).toString() == QStringLiteral("Meet at nine")
                 && entry.value(QStringLiteral("status")).toString() == QStringLiteral("done") && entries.size() == 1,
             qPrintable(QStringLiteral("History after the restart:\n%1\n%2")
                            .arg(QString::fromUtf8(QJsonDocument(entries).toJson()), AppLog::read(data.path()))));
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    // The data folder lies on the small disk rather than in a QTemporaryDir, so it is removed by
    // hand.
    data.removeRecursively();
}

void TestRestartEndToEnd::crashMidRecordingLeavesAWholeRecording_data()
{
    QTest::addColumn<bool>("nearlyFull");
    QTest::newRow("a roomy disk") << false;
    // Room for the recording, little more: it still goes to the data folder.
    QTest::newRow("a nearly full disk") << true;
}

void TestRestartEndToEnd::crashMidRecordingLeavesAWholeRecording()
{
    QFETCH(bool, nearlyFull);
    SmallDisk disk;
    if (nearlyFull)
        QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    // With nearlyFull the data folder sits on the small disk; otherwise it sits in the system
    // temporary folder, with room to spare.
    QTemporaryDir data(nearlyFull ? disk.path() + QStringLiteral("/data-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/kesto-crash-XXXXXX"));
    QVERIFY(data.isValid());
    QVERIFY(DiskRig::writeConfig(data.path(), false));
    if (nearlyFull)
        QVERIFY(disk.fillLeaving(600 * 1024));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));

    // The talk keys are held down and released only after the kill, so the recording is still
    // running when the process dies.
    QVERIFY(DiskRig::xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording started"), 5000), qPrintable(AppLog::read(data.path())));
    m_rig.mic().say(m_rig.speech());
    // Killed once a second of speech has reached the data folder.
    QTRY_VERIFY2_WITH_TIMEOUT(DiskRig::waitingInDataFolder(data.path()) > 44 + 32000,
                              "no second of the recording reached the data folder", 10000);
    app.kill();
    QVERIFY(app.waitForFinished(TestTime::ms(10000)));
    // Releases the held keys so no later test starts with Ctrl and Super down on the display.
    QVERIFY(DiskRig::xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));

    // A reboot empties the runtime folder: the next start has a new one.
    QTemporaryDir newRuntime;
    QVERIFY(QFile::remove(QDir(data.path()).filePath(QStringLiteral("kesto.log"))));
    QProcess next;
    QVERIFY(AppProcess::start(next, m_rig.environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = DiskRig::history(data.path());
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    // A recording cut off by a crash comes back as a failed entry with an error text, not as a
    // dictation to resume.
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    QVERIFY(!entry.value(QStringLiteral("error")).toString().isEmpty());
    const QString path = QDir(data.path()).filePath(QStringLiteral("audio/") + entry.value(QStringLiteral("audioFile")).toString());
    QFile wav(path);
    QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray header = wav.read(44);
    const qint64 size = wav.size();
    QVERIFY(size > 44 + 32000);
    // The RIFF size at byte 4 must cover the whole file less 8 bytes, and the data size at byte 40
    // must cover everything after the 44-byte header. For a 64044-byte file these are 64036 and
    // 64000, so both headers were rewritten for what reached the disk.
    QCOMPARE(qint64(qFromLittleEndian<quint32>(header.constData() + 4)), size - 8);
    QCOMPARE(qint64(qFromLittleEndian<quint32>(header.constData() + 40)), size - 44);
    // Another program reads every sample.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, wave; print(wave.open(sys.argv[1]).getnframes())"),
                                             path});
    QVERIFY(python.waitForFinished(TestTime::ms(10000)));
    // The frame count from Python's wave module must equal the data bytes over two, e.g. 64000
    // bytes give 32000 frames, so no partial frame or bad header stops the reader short.
    QCOMPARE(python.readAllStandardOutput().trimmed().toLongLong(), (size - 44) / 2);
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    disk.release();
}

void TestRestartEndToEnd::secondStartThroughALinkLeavesTheFirstAlone_data()
{
    QTest::addColumn<bool>("throughALink");
    QTest::addColumn<bool>("ownTemporaryFolder");
    // The first row reaches the same folder through a symlink and shares the temporary folder; the
    // second uses the real path but its own TMPDIR.
    QTest::newRow("through a link") << true << false;
    QTest::newRow("with another temporary folder") << false << true;
}

void TestRestartEndToEnd::secondStartThroughALinkLeavesTheFirstAlone()
{
    QFETCH(bool, throughALink);
    QFETCH(bool, ownTemporaryFolder);
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    const QString link = root.filePath(QStringLiteral("link"));
    QVERIFY(DiskRig::writeConfig(real, false));
    QVERIFY(QFile::link(real, link));
    QTemporaryDir runtime;
    QTemporaryDir firstTemp;
    QTemporaryDir secondTemp;

    QProcess first;
    QProcessEnvironment firstEnv = m_rig.environment(real, runtime.path());
    firstEnv.insert(QStringLiteral("TMPDIR"), firstTemp.path());
    QVERIFY(AppProcess::start(first, firstEnv));
    // The first start is fully up before the second begins, so the second always meets a running
    // first process.
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(real)));
    // Snapshot of the first process's log, used later to show that it was only added to.
    const QString before = AppLog::read(real);

    QProcess second;
    QProcessEnvironment secondEnv = m_rig.environment(throughALink ? link : real, runtime.path());
    secondEnv.insert(QStringLiteral("TMPDIR"), ownTemporaryFolder ? secondTemp.path() : firstTemp.path());
    QVERIFY(AppProcess::start(second, secondEnv));
    // The second start must exit on its own within 20 s rather than keep running beside the first.
    QVERIFY2(AppProcess::ended(second, 20000), qPrintable(QStringLiteral("the second start: ") + AppProcess::ending(second)));
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("asked to come forward by a later start"), 10000),
             qPrintable(AppLog::read(real)));
    // What the first had logged before is still the start of the log, so the later start did not
    // truncate or replace it.
    QVERIFY2(AppLog::read(real).startsWith(before), qPrintable(AppLog::read(real)));
    QVERIFY2(AppProcess::stop(first), qPrintable(AppProcess::ending(first)));
}

void TestRestartEndToEnd::twoStartsOnAFullDiskRunOne()
{
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    QVERIFY(DiskRig::writeConfig(data.path(), false));
    // Full before either start, so neither process can write to its log.
    QVERIFY(disk.fill());
    QTemporaryDir runtime;
    QProcess first;
    QVERIFY(AppProcess::start(first, m_rig.environment(data.path(), runtime.path())));
    // Its log cannot grow: it is up once it listens for later starts, in
    // its runtime folder.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("kesto-viruz-*.socket")}, QDir::System).isEmpty(),
                             20000);

    QTemporaryDir otherRuntime;
    QProcess second;
    // A separate runtime folder for the second start: it does not see the first's socket file
    // there.
    QVERIFY(AppProcess::start(second, m_rig.environment(data.path(), otherRuntime.path())));
    QVERIFY2(AppProcess::ended(second, 20000),
             qPrintable(QStringLiteral("a second start on a full disk: ") + AppProcess::ending(second)));
    // Only the second start ended; the first still runs after it.
    QCOMPARE(first.state(), QProcess::Running);
    disk.release();
    QVERIFY2(AppProcess::stop(first), qPrintable(AppProcess::ending(first)));
    data.removeRecursively();
}

QTEST_MAIN(TestRestartEndToEnd)
#include "TestRestartEndToEnd.moc"
