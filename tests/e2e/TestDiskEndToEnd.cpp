#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "ReadOnlyFolder.h"
#include "SmallDisk.h"
#include "TestMicrophone.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <QtTest>

// The built application keeps what was said on its disk: through a data
// disk full at quit or filling in the middle of a recording, a data folder
// moved away or made read-only, a crash in the middle of a recording and a
// runtime folder emptied by a reboot, and against a second start through
// another path of its data folder or with another temporary folder.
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
    void crashAfterTheTranscriptOnAFullDiskKeepsIt_data();
    void crashAfterTheTranscriptOnAFullDiskKeepsIt();
    void crashMidRecordingLeavesAWholeRecording_data();
    void crashMidRecordingLeavesAWholeRecording();
    void secondStartThroughALinkLeavesTheFirstAlone_data();
    void secondStartThroughALinkLeavesTheFirstAlone();
    void twoStartsOnAFullDiskRunOne();

private:
    static bool xdotool(const QStringList& arguments);
    // Writes the settings of a set-up user into data.
    static bool writeConfig(const QString& data, bool keepAudio, bool trimSilence = true);
    QProcessEnvironment environment(const QString& data, const QString& runtime) const;
    // Holds the talk key while the microphone speaks, without reading the
    // log (it cannot grow on a full disk), until the service got the
    // recording; returns how long the key was held, in seconds. Starts once
    // the pill is idle, unless a failure stands on it.
    double dictate(const std::function<void()>& whileSpeaking = {}, bool fromIdlePill = true);
    static QJsonArray history(const QString& data);
    // The largest recording waiting in the data folder, in bytes.
    static qint64 waitingInDataFolder(const QString& data);
    // Seconds of audio in a file, as another program reads it; -1 when none.
    static double audioSeconds(const QString& path);
    // Seconds of audio in a kept recording of an entry; -1 when none.
    static double keptSeconds(const QString& data, const QJsonObject& entry);
    bool told(const QString& text) const;

    // First: the application's notifications reach this test's own bus.
    PrivateBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_notifications;
    QTemporaryDir m_state; // the user's state folder: the fallback of the data folder
    FakeGemini m_gemini;
    std::unique_ptr<TestMicrophone> m_mic;
    QByteArray m_speech;
};

bool TestDiskEndToEnd::xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

void TestDiskEndToEnd::initTestCase()
{
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO"})
        QVERIFY2(qEnvironmentVariableIsSet(name),
                 qPrintable(QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name))));
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    m_speech = TestMicrophone::speech(2);
    QVERIFY2(m_speech.size() > 16000, "espeak-ng and sox make the speech");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    m_notifications = std::make_unique<FakeNotificationServer>();
    QVERIFY(m_notifications->isRegistered());
    m_mic = std::make_unique<TestMicrophone>();
    m_mic->start();
    QVERIFY(m_gemini.listen());
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
}

void TestDiskEndToEnd::cleanupTestCase()
{
    if (m_mic)
        m_mic->stop();
}

void TestDiskEndToEnd::init()
{
    m_gemini.clearRequests();
    m_gemini.clearScript();
    m_notifications->notifications.clear();
    QDir(m_state.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_state.path()));
}

bool TestDiskEndToEnd::told(const QString& text) const
{
    for (const FakeNotificationServer::Notification& notification : std::as_const(m_notifications->notifications)) {
        if (notification.summary.contains(text) || notification.body.contains(text))
            return true;
    }
    return false;
}

qint64 TestDiskEndToEnd::waitingInDataFolder(const QString& data)
{
    qint64 bytes = 0;
    QDirIterator files(QDir(data).filePath(QStringLiteral("recordings")), {QStringLiteral("kesto-*.wav")}, QDir::Files);
    while (files.hasNext()) {
        files.next();
        bytes = std::max(bytes, files.fileInfo().size());
    }
    return bytes;
}

double TestDiskEndToEnd::audioSeconds(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return -1;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("format=duration"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), path});
    if (!ffprobe.waitForFinished(TestTime::ms(30000)) || ffprobe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = ffprobe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

double TestDiskEndToEnd::keptSeconds(const QString& data, const QJsonObject& entry)
{
    const QString name = entry.value(QStringLiteral("audioFile")).toString();
    return name.isEmpty() ? -1 : audioSeconds(QDir(data).filePath(QStringLiteral("audio/") + name));
}

bool TestDiskEndToEnd::writeConfig(const QString& data, bool keepAudio, bool trimSilence)
{
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("keepAudio"), keepAudio},
                             {QStringLiteral("trimSilence"), trimSilence},
                             {QStringLiteral("sounds"), false},
                             {QStringLiteral("phoneServerEnabled"), false}};
    QFile file(QDir(data).filePath(QStringLiteral("config.json")));
    return QDir().mkpath(data) && file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(config).toJson()) > 0;
}

QProcessEnvironment TestDiskEndToEnd::environment(const QString& data, const QString& runtime) const
{
    QProcessEnvironment env = AppProcess::environment(data, m_gemini.url());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
    return env;
}

double TestDiskEndToEnd::dictate(const std::function<void()>& whileSpeaking, bool fromIdlePill)
{
    QDeadlineTimer idle(TestTime::ms(15000));
    while (fromIdlePill && !AppProcess::pillIdle() && !idle.hasExpired())
        QTest::qWait(50);
    const qsizetype posts = m_gemini.requests(QStringLiteral("POST")).size();
    m_gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Meet at nine")).on(QStringLiteral("POST")));
    QElapsedTimer held;
    held.start();
    if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}))
        return -1;
    m_mic->say(m_speech);
    if (whileSpeaking)
        whileSpeaking();
    QTest::qWait(1500); // speaking
    if (!xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return -1;
    const double seconds = double(held.elapsed()) / 1000.0;
    QDeadlineTimer deadline(TestTime::ms(20000));
    while (m_gemini.requests(QStringLiteral("POST")).size() <= posts && !deadline.hasExpired())
        QTest::qWait(50);
    return m_gemini.requests(QStringLiteral("POST")).size() > posts ? seconds : -1;
}

QJsonArray TestDiskEndToEnd::history(const QString& data)
{
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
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
    QVERIFY(writeConfig(data.path(), keepAudio));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    QVERIFY(disk.fill());
    QVERIFY(dictate() > 0);
    // History has it once the user is told it cannot be saved.
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("Changes are not being saved")), 20000);
    QCOMPARE(history(data.path()).size(), 0); // nothing could be written

    // Quitting with the disk still full, then a logout: a new runtime folder.
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    disk.release();
    QFile::remove(data.filePath(QStringLiteral("kesto.log")));
    QTemporaryDir newRuntime;
    QProcess next;
    QVERIFY(AppProcess::start(next, environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = history(data.path());
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    // What happened: the transcript arrived and was delivered.
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
    QCOMPARE(keptSeconds(data.path(), entry) > 1.0, keepAudio);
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
    QVERIFY(writeConfig(data.path(), true, false));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));

    bool filled = false;
    const double held = dictate([&] {
        // The data folder takes the recording while it fits; then the disk fills.
        QTRY_VERIFY2_WITH_TIMEOUT(waitingInDataFolder(data.path()) > 44 + 16000,
                                  "the recording does not go to the data folder", 10000);
        filled = disk.fill();
    });
    QVERIFY(filled);
    QVERIFY2(held > 0, "the service got no recording");
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("The disk is full.")), 20000);

    // The service got everything heard before and after the fill.
    QTemporaryDir sentFolder;
    const QString sent = sentFolder.filePath(QStringLiteral("sent"));
    QFile sentFile(sent);
    QVERIFY(sentFile.open(QIODevice::WriteOnly));
    sentFile.write(m_gemini.requests(QStringLiteral("POST")).last().audio);
    sentFile.close();
    const double sentSeconds = audioSeconds(sent);

    // Room again: History gets it, and keeps all of it.
    disk.release();
    QTRY_COMPARE_WITH_TIMEOUT(history(data.path()).size(), 1, 30000);
    const QJsonObject entry = history(data.path()).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    const double recorded = entry.value(QStringLiteral("duration")).toDouble();
    QVERIFY2(recorded > held - 1.0, qPrintable(QStringLiteral("%1 s recorded of %2 s held").arg(recorded).arg(held)));
    QVERIFY2(qAbs(sentSeconds - recorded) <= 0.1,
             qPrintable(QStringLiteral("%1 s sent of %2 s recorded").arg(sentSeconds).arg(recorded)));
    double kept = -1;
    QTRY_VERIFY2_WITH_TIMEOUT(
        qAbs((kept = keptSeconds(data.path(), history(data.path()).first().toObject())) - recorded) <= 0.1,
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
    QVERIFY(writeConfig(data, true));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data, runtime.path())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));

    bool moved = false;
    const double held = dictate([&] {
        QTRY_VERIFY2_WITH_TIMEOUT(waitingInDataFolder(data) > 44 + 16000, "the recording does not go to the data folder",
                                  10000);
        moved = QDir().rename(data, root.filePath(QStringLiteral("moved")));
    });
    QVERIFY(moved);
    QVERIFY2(held > 0, "the service got no recording");
    // Written back into the data folder, made again, and an entry.
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);
    const QJsonObject entry = history(data).first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
    QTRY_VERIFY_WITH_TIMEOUT(keptSeconds(data, history(data).first().toObject()) > held - 1.0, 20000);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestDiskEndToEnd::readOnlyDataFolderStillTakesDictation()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(writeConfig(data, false));
    QTemporaryDir runtime;
    ReadOnlyFolder readOnly(data);
    QVERIFY(readOnly.isReadOnly());
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data, runtime.path())));
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("The data folder cannot be written: ")), 20000);
    QVERIFY2(dictate({}, false) > 0, "the service got no recording");
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

void TestDiskEndToEnd::replacedDataFolderIsReadAgain()
{
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(writeConfig(data, false));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data, runtime.path())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));
    QVERIFY(dictate() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);

    // Another data folder, with its own key and seven entries, is put in its place.
    const QString other = root.filePath(QStringLiteral("other"));
    QVERIFY(writeConfig(other, false));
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

    QVERIFY2(dictate() > 0, qPrintable(AppLog::read(data) + AppLog::read(root.filePath(QStringLiteral("before")))));
    // Its seven entries stay, and the two dictations join them.
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 9, 20000);
    QStringList found;
    for (const QJsonValue& entry : history(data))
        found << entry.toObject().value(QStringLiteral("id")).toString();
    for (const QString& id : std::as_const(ids))
        QVERIFY2(found.contains(id), qPrintable(id));
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("The data folder changed on disk; History now holds both")), 10000);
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
    QVERIFY(writeConfig(data, false));
    // The backup, made before: its own key and three entries of its own.
    const QString backup = root.filePath(QStringLiteral("backup"));
    QVERIFY(writeConfig(backup, false));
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
    QVERIFY(AppProcess::start(app, environment(data, runtime.path())));
    QVERIFY2(AppLog::waitFor(data, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data)));
    QVERIFY(dictate() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 1, 20000);

    // Restored into the same folder, over the files the app has open: same
    // folder, same inodes, older times.
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), backup + QStringLiteral("/."), data}), 0);
    QVERIFY(dictate() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(history(data).size(), 5, 20000);
    QStringList found;
    for (const QJsonValue& entry : history(data))
        found << entry.toObject().value(QStringLiteral("id")).toString();
    for (const QString& id : std::as_const(ids))
        QVERIFY2(found.contains(id), qPrintable(QStringLiteral("the backup's entry %1 is gone").arg(id)));
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("The data folder changed on disk; History now holds both")), 10000);
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
    QFile kept(QDir(data).filePath(QStringLiteral("config.json")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(kept.readAll()).object().value(QStringLiteral("apiKey")).toString(),
             QStringLiteral("the restored key"));
}

void TestDiskEndToEnd::crashAfterTheTranscriptOnAFullDiskKeepsIt_data()
{
    QTest::addColumn<bool>("keepAudio");
    QTest::newRow("keep audio off") << false;
    QTest::newRow("keep audio on") << true;
}

void TestDiskEndToEnd::crashAfterTheTranscriptOnAFullDiskKeepsIt()
{
    QFETCH(bool, keepAudio);
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    QVERIFY(writeConfig(data.path(), keepAudio));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    QVERIFY(disk.fill());
    QVERIFY(dictate() > 0);
    // The transcript went out and History has it, but the disk refused it.
    QTRY_VERIFY_WITH_TIMEOUT(told(QStringLiteral("History could not be saved")), 20000);
    app.kill();
    QVERIFY(app.waitForFinished(TestTime::ms(10000)));

    disk.release();
    QFile::remove(data.filePath(QStringLiteral("kesto.log")));
    QTemporaryDir newRuntime;
    QProcess next;
    QVERIFY(AppProcess::start(next, environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = history(data.path());
    QVERIFY2(!entries.isEmpty(), "the dictation is gone from History");
    const QJsonObject entry = entries.first().toObject();
    QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
    QCOMPARE(entries.size(), 1);
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    data.removeRecursively();
}

void TestDiskEndToEnd::crashMidRecordingLeavesAWholeRecording_data()
{
    QTest::addColumn<bool>("nearlyFull");
    QTest::newRow("a roomy disk") << false;
    // Room for the recording, little more: it still goes to the data folder.
    QTest::newRow("a nearly full disk") << true;
}

void TestDiskEndToEnd::crashMidRecordingLeavesAWholeRecording()
{
    QFETCH(bool, nearlyFull);
    SmallDisk disk;
    if (nearlyFull)
        QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QTemporaryDir data(nearlyFull ? disk.path() + QStringLiteral("/data-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/kesto-crash-XXXXXX"));
    QVERIFY(data.isValid());
    QVERIFY(writeConfig(data.path(), false));
    if (nearlyFull)
        QVERIFY(disk.fillLeaving(600 * 1024));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));

    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording started"), 5000), qPrintable(AppLog::read(data.path())));
    m_mic->say(m_speech);
    // Killed once a second of speech has reached the data folder.
    QTRY_VERIFY2_WITH_TIMEOUT(waitingInDataFolder(data.path()) > 44 + 32000,
                              "no second of the recording reached the data folder", 10000);
    app.kill();
    QVERIFY(app.waitForFinished(TestTime::ms(10000)));
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));

    // A reboot empties the runtime folder: the next start has a new one.
    QTemporaryDir newRuntime;
    QVERIFY(QFile::remove(QDir(data.path()).filePath(QStringLiteral("kesto.log"))));
    QProcess next;
    QVERIFY(AppProcess::start(next, environment(data.path(), newRuntime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = history(data.path());
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    QVERIFY(!entry.value(QStringLiteral("error")).toString().isEmpty());
    const QString path = QDir(data.path()).filePath(QStringLiteral("audio/") + entry.value(QStringLiteral("audioFile")).toString());
    QFile wav(path);
    QVERIFY2(wav.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray header = wav.read(44);
    const qint64 size = wav.size();
    QVERIFY(size > 44 + 32000);
    QCOMPARE(qint64(qFromLittleEndian<quint32>(header.constData() + 4)), size - 8);
    QCOMPARE(qint64(qFromLittleEndian<quint32>(header.constData() + 40)), size - 44);
    // Another program reads every sample.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sys, wave; print(wave.open(sys.argv[1]).getnframes())"),
                                             path});
    QVERIFY(python.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(python.readAllStandardOutput().trimmed().toLongLong(), (size - 44) / 2);
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    disk.release();
}

void TestDiskEndToEnd::secondStartThroughALinkLeavesTheFirstAlone_data()
{
    QTest::addColumn<bool>("throughALink");
    QTest::addColumn<bool>("ownTemporaryFolder");
    QTest::newRow("through a link") << true << false;
    QTest::newRow("with another temporary folder") << false << true;
}

void TestDiskEndToEnd::secondStartThroughALinkLeavesTheFirstAlone()
{
    QFETCH(bool, throughALink);
    QFETCH(bool, ownTemporaryFolder);
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    const QString link = root.filePath(QStringLiteral("link"));
    QVERIFY(writeConfig(real, false));
    QVERIFY(QFile::link(real, link));
    QTemporaryDir runtime;
    QTemporaryDir firstTemp;
    QTemporaryDir secondTemp;

    QProcess first;
    QProcessEnvironment firstEnv = environment(real, runtime.path());
    firstEnv.insert(QStringLiteral("TMPDIR"), firstTemp.path());
    QVERIFY(AppProcess::start(first, firstEnv));
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(real)));
    const QString before = AppLog::read(real);

    QProcess second;
    QProcessEnvironment secondEnv = environment(throughALink ? link : real, runtime.path());
    secondEnv.insert(QStringLiteral("TMPDIR"), ownTemporaryFolder ? secondTemp.path() : firstTemp.path());
    QVERIFY(AppProcess::start(second, secondEnv));
    QVERIFY2(AppProcess::ended(second, 20000), qPrintable(QStringLiteral("the second start: ") + AppProcess::ending(second)));
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("asked to come forward by a later start"), 10000),
             qPrintable(AppLog::read(real)));
    QVERIFY2(AppLog::read(real).startsWith(before), qPrintable(AppLog::read(real)));
    QVERIFY2(AppProcess::stop(first), qPrintable(AppProcess::ending(first)));
}

void TestDiskEndToEnd::twoStartsOnAFullDiskRunOne()
{
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    QVERIFY(writeConfig(data.path(), false));
    QVERIFY(disk.fill());
    QTemporaryDir runtime;
    QProcess first;
    QVERIFY(AppProcess::start(first, environment(data.path(), runtime.path())));
    // Its log cannot grow: it is up once it listens for later starts.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(data.filePath(QStringLiteral(".kesto-viruz.socket"))), 20000);

    QTemporaryDir otherRuntime;
    QProcess second;
    QVERIFY(AppProcess::start(second, environment(data.path(), otherRuntime.path())));
    QVERIFY2(AppProcess::ended(second, 20000),
             qPrintable(QStringLiteral("a second start on a full disk: ") + AppProcess::ending(second)));
    QCOMPARE(first.state(), QProcess::Running);
    disk.release();
    QVERIFY2(AppProcess::stop(first), qPrintable(AppProcess::ending(first)));
    data.removeRecursively();
}

QTEST_MAIN(TestDiskEndToEnd)
#include "TestDiskEndToEnd.moc"
