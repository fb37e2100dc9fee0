#include "AppLog.h"
#include "AppProcess.h"
#include "DiskRig.h"
#include "ReadOnlyFolder.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// The built application keeps what was said on its disk: through a data
// disk full at quit or filling in the middle of a recording, a home disk
// full with the data folder and the user's state folder on it, and a data
// folder moved away, made read-only, replaced or restored from a backup
// while it runs.
class TestDiskEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fullDiskAtQuitKeepsTheDictation_data();
    void fullDiskAtQuitKeepsTheDictation();
    void diskFillingMidRecordingKeepsAllOfIt();
    void dataFolderMovedAwayMidRecording();
    void readOnlyDataFolderStillTakesDictation();
    void replacedDataFolderIsReadAgain();
    void backupCopiedIntoTheRunningFolderIsMerged();
    void slowInPlaceRestoreDuringADictationIsReadWhole();
    void fullHomeDiskRecordsOnAnotherDisk();

private:
    DiskRig m_rig;
};

void TestDiskEndToEnd::initTestCase()
{
    const QString why = m_rig.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestDiskEndToEnd::cleanupTestCase()
{
    m_rig.stop();
}

void TestDiskEndToEnd::init()
{
    m_rig.reset();
}

void TestDiskEndToEnd::fullDiskAtQuitKeepsTheDictation_data()
{
    QTest::addColumn<bool>("keepAudio");
    QTest::newRow("keep audio off") << false;
    QTest::newRow("keep audio on") << true;
}

void TestDiskEndToEnd::fullDiskAtQuitKeepsTheDictation()
{
    QFETCH(bool, keepAudio);
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    QVERIFY(DiskRig::writeConfig(data.path(), keepAudio));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    QVERIFY(disk.fill());
    QVERIFY(m_rig.dictate() > 0);
    // The refused recording is told of before the transcript comes: History
    // has the transcript once its refusal is told and the copy kept outside
    // the full disk holds it.
    const QString refused = m_rig.waitForRefusedTranscript(data.path());
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(DiskRig::history(data.path()).size(), 0); // nothing could be written

    // Quitting with the disk still full, then a logout: a new runtime folder.
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    disk.release();
    QFile::remove(data.filePath(QStringLiteral("kesto.log")));
    QTemporaryDir newRuntime;
    QProcess next;
    QVERIFY(AppProcess::start(next, m_rig.environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = DiskRig::history(data.path());
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    // What happened: the transcript arrived and was delivered.
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
    QCOMPARE(DiskRig::keptSeconds(data.path(), entry) > 1.0, keepAudio);
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    data.removeRecursively();
}

void TestDiskEndToEnd::diskFillingMidRecordingKeepsAllOfIt()
{
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    // Untrimmed, so that what is sent is as long as what was recorded.
    QVERIFY(DiskRig::writeConfig(data.path(), true, false));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));

    bool filled = false;
    const double held = m_rig.dictate([&] {
        // The data folder takes the recording while it fits; then the disk fills.
        QTRY_VERIFY2_WITH_TIMEOUT(DiskRig::waitingInDataFolder(data.path()) > 44 + 16000,
                                  "the recording does not go to the data folder", 10000);
        filled = disk.fill();
    });
    QVERIFY(filled);
    QVERIFY2(held > 0, "the service got no recording");
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.told(QStringLiteral("The disk is full.")), 20000);

    // The service got everything heard before and after the fill.
    QTemporaryDir sentFolder;
    const QString sent = sentFolder.filePath(QStringLiteral("sent"));
    QFile sentFile(sent);
    QVERIFY(sentFile.open(QIODevice::WriteOnly));
    sentFile.write(m_rig.gemini().requests(QStringLiteral("POST")).last().audio);
    sentFile.close();
    const double sentSeconds = DiskRig::audioSeconds(sent);

    // Room again: History gets it, and keeps all of it.
    disk.release();
    QTRY_COMPARE_WITH_TIMEOUT(DiskRig::history(data.path()).size(), 1, 30000);
    const QJsonObject entry = DiskRig::history(data.path()).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    const double recorded = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(recorded > held - 1.0, qPrintable(QStringLiteral("%1 s recorded of %2 s held").arg(recorded).arg(held)));
    QVERIFY2(qAbs(sentSeconds - recorded) <= 0.1,
             qPrintable(QStringLiteral("%1 s sent of %2 s recorded").arg(sentSeconds).arg(recorded)));
    double kept = -1;
    QTRY_VERIFY2_WITH_TIMEOUT(
        qAbs((kept = DiskRig::keptSeconds(data.path(), DiskRig::history(data.path()).first().toObject())) - recorded) <= 0.1,
        qPrintable(QStringLiteral("%1 s kept of %2 s recorded").arg(kept).arg(recorded)), 20000);
    // The log kept what it could not write meanwhile, with the real reason.
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("could not write the recording: No space left on device"),
                             10000),
             qPrintable(AppLog::read(data.path())));
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    data.removeRecursively();
}

void TestDiskEndToEnd::dataFolderMovedAwayMidRecording()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(DiskRig::writeConfig(data, true));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data, runtime.path())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));

    bool moved = false;
    const double held = m_rig.dictate([&] {
        QTRY_VERIFY2_WITH_TIMEOUT(DiskRig::waitingInDataFolder(data) > 44 + 16000, "the recording does not go to the data folder",
                                  10000);
        moved = QDir().rename(data, root.filePath(QStringLiteral("moved")));
    });
    QVERIFY(moved);
    QVERIFY2(held > 0, "the service got no recording");
    // Written back into the data folder, made again, and an entry.
    QTRY_COMPARE_WITH_TIMEOUT(DiskRig::history(data).size(), 1, 20000);
    const QJsonObject entry = DiskRig::history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
    QTRY_VERIFY_WITH_TIMEOUT(DiskRig::keptSeconds(data, DiskRig::history(data).first().toObject()) > held - 1.0, 20000);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestDiskEndToEnd::readOnlyDataFolderStillTakesDictation()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(DiskRig::writeConfig(data, false));
    QTemporaryDir runtime;
    ReadOnlyFolder readOnly(data);
    QVERIFY(readOnly.isReadOnly());
    QProcess app;
    QVERIFY(AppProcess::start(app, m_rig.environment(data, runtime.path())));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.told(QStringLiteral("The data folder cannot be written: ")), 20000);
    // The user is told before the talk key is watched, and there is no log
    // to say when it is: the application's start is over once it rests.
    QVERIFY2(AppProcess::cameToRest(app.processId()), "the application was still busy long after its start");
    QVERIFY2(m_rig.dictate({}, false) > 0, "the service got no recording");
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestDiskEndToEnd::replacedDataFolderIsReadAgain()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(DiskRig::writeConfig(data, false));
    QTemporaryDir runtime;
    QProcess app;
    const QString started = m_rig.startWithOneEntry(app, data, runtime.path());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // Another data folder, with its own key and seven entries, is put in its place.
    const QString other = root.filePath(QStringLiteral("other"));
    QVERIFY(DiskRig::writeConfig(other, false));
    QFile config(QDir(other).filePath(QStringLiteral("config.json")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(config.readAll()).object();
    config.close();
    settings.insert(QStringLiteral("apiKey"), QStringLiteral("the other key"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QJsonDocument(settings).toJson());
    config.close();
    QJsonArray seven;
    QStringList ids;
    for (int i = 0; i < 7; ++i) {
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        seven.append(QJsonObject{{QStringLiteral("id"), ids.last()},
                                 {QStringLiteral("date"), QStringLiteral("2026-01-0%1T10:00:00Z").arg(i + 1)},
                                 {QStringLiteral("text"), QStringLiteral("Entry %1").arg(i)}});
    }
    QFile stored(QDir(other).filePath(QStringLiteral("history.json")));
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), seven}}).toJson());
    stored.close();
    QVERIFY(QDir().rename(data, root.filePath(QStringLiteral("before"))));
    QVERIFY(QDir().rename(other, data));

    QVERIFY2(m_rig.dictate() > 0, qPrintable(AppLog::read(data) + AppLog::read(root.filePath(QStringLiteral("before")))));
    // Its seven entries stay, and the two dictations join them.
    QTRY_COMPARE_WITH_TIMEOUT(DiskRig::history(data).size(), 9, 20000);
    QStringList found;
    for (const QJsonValue& entry : DiskRig::history(data))
        found << entry.toObject().value(QStringLiteral("id")).toString();
    for (const QString& id : std::as_const(ids))
        QVERIFY2(found.contains(id), qPrintable(id));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.told(QStringLiteral("The data folder changed on disk; History now holds both")), 10000);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    // Quitting keeps its key.
    QFile kept(QDir(data).filePath(QStringLiteral("config.json")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(kept.readAll()).object().value(QStringLiteral("apiKey")).toString(),
             QStringLiteral("the other key"));
}

void TestDiskEndToEnd::backupCopiedIntoTheRunningFolderIsMerged()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(DiskRig::writeConfig(data, false));
    // The backup, made before: its own key and three entries of its own.
    const QString backup = root.filePath(QStringLiteral("backup"));
    QVERIFY(DiskRig::writeConfig(backup, false));
    QFile config(QDir(backup).filePath(QStringLiteral("config.json")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(config.readAll()).object();
    config.close();
    settings.insert(QStringLiteral("apiKey"), QStringLiteral("the restored key"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QJsonDocument(settings).toJson());
    config.close();
    QJsonArray three;
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        three.append(QJsonObject{{QStringLiteral("id"), ids.last()},
                                 {QStringLiteral("date"), QStringLiteral("2026-01-0%1T10:00:00Z").arg(i + 1)},
                                 {QStringLiteral("text"), QStringLiteral("Backed up %1").arg(i)}});
    }
    QFile stored(QDir(backup).filePath(QStringLiteral("history.json")));
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), three}}).toJson());
    stored.close();

    QTemporaryDir runtime;
    QProcess app;
    const QString started = m_rig.startWithOneEntry(app, data, runtime.path());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // Restored into the same folder, over the files the app has open: same
    // folder, same inodes, older times.
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), backup + QStringLiteral("/."), data}), 0);
    QVERIFY(m_rig.dictate() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(DiskRig::history(data).size(), 5, 20000);
    QStringList found;
    for (const QJsonValue& entry : DiskRig::history(data))
        found << entry.toObject().value(QStringLiteral("id")).toString();
    for (const QString& id : std::as_const(ids))
        QVERIFY2(found.contains(id), qPrintable(QStringLiteral("the backup's entry %1 is gone").arg(id)));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.told(QStringLiteral("The data folder changed on disk; History now holds both")), 10000);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    QFile kept(QDir(data).filePath(QStringLiteral("config.json")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(kept.readAll()).object().value(QStringLiteral("apiKey")).toString(),
             QStringLiteral("the restored key"));
}

void TestDiskEndToEnd::slowInPlaceRestoreDuringADictationIsReadWhole()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(DiskRig::writeConfig(data, false));
    QTemporaryDir runtime;
    QProcess app;
    const QString started = m_rig.startWithOneEntry(app, data, runtime.path());
    QVERIFY2(started.isEmpty(), qPrintable(started));

    // A backup of what History held and 900 entries more is copied over
    // history.json in place, slowly, while the user dictates.
    QJsonArray entries = DiskRig::history(data);
    QSet<QString> ids{entries.first().toObject().value(QStringLiteral("id")).toString()};
    for (int i = 0; i < 900; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        ids.insert(id);
        entries.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("date"), QStringLiteral("2026-01-01T10:00:00Z")},
                                   {QStringLiteral("text"), QStringLiteral("Backed up %1").arg(i)}});
    }
    const QByteArray backup = QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson();
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
    // A piece every 200 ms from the moment the user starts to speak, so the
    // transcript comes while the copy goes on. It never stops for long
    // however slowly the dictation goes: a file left unchanged for a while
    // counts as whole.
    const int chunks = 24;
    const qsizetype chunk = backup.size() / chunks + 1;
    int written = 0;
    QTimer copy;
    copy.setInterval(200);
    connect(&copy, &QTimer::timeout, this, [&] {
        file.write(backup.mid(written * chunk, chunk));
        if (++written == chunks)
            copy.stop();
    });
    QVERIFY(m_rig.dictate([&copy] { copy.start(); }) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(written == chunks, 30000);
    file.close();

    QSet<QString> found;
    QTRY_VERIFY_WITH_TIMEOUT(DiskRig::history(data).size() == 902, 30000);
    for (const QJsonValue& entry : DiskRig::history(data))
        found.insert(entry.toObject().value(QStringLiteral("id")).toString());
    for (const QString& id : std::as_const(ids))
        QVERIFY2(found.contains(id), qPrintable(QStringLiteral("the backup's entry %1 is gone").arg(id)));
    QCOMPARE(QDir(data).entryList({QStringLiteral("*.broken-*")}, QDir::Files), QStringList());
    QVERIFY(!m_rig.told(QStringLiteral("could not be read")));
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestDiskEndToEnd::fullHomeDiskRecordsOnAnotherDisk()
{
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    // The data folder and the user's state folder share the full disk;
    // /var/tmp lies on another with room.
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    QDir state(QDir(disk.path()).filePath(QStringLiteral("state")));
    data.removeRecursively();
    state.removeRecursively();
    QVERIFY(state.mkpath(QStringLiteral(".")));
    QVERIFY(DiskRig::writeConfig(data.path(), false));
    QTemporaryDir runtime;
    QProcessEnvironment env = m_rig.environment(data.path(), runtime.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    QProcess app;
    QVERIFY(AppProcess::start(app, env));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    QVERIFY(disk.fill());

    QVERIFY2(m_rig.dictate() > 0, "the service got no recording");
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.told(QStringLiteral("History could not be saved")), 20000);
    QVERIFY(!m_rig.told(QStringLiteral("Could not start the microphone")));
    // The user is told where recordings wait: a folder on a disk with room.
    const QString notice = m_rig.toldText(QStringLiteral("Recordings wait in "));
    const qsizetype at = notice.indexOf(QStringLiteral("Recordings wait in "));
    QVERIFY2(at >= 0, qPrintable(m_rig.toldText(QStringLiteral("History could not be saved"))));
    QString folder = notice.mid(at + 19);
    folder.chop(1); // the full stop
    QVERIFY2(folder.startsWith(QStringLiteral("/var/tmp/kesto-viruz-")), qPrintable(notice));
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    disk.release();
    QDir(QFileInfo(folder).path()).removeRecursively();
    data.removeRecursively();
    state.removeRecursively();
}

QTEST_MAIN(TestDiskEndToEnd)
#include "TestDiskEndToEnd.moc"
