#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "SmallDisk.h"
#include "TestMicrophone.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// The built application keeps what was said on its disk: through a full
// data disk with only the pill on screen, through a crash in the middle of a
// recording and a runtime folder emptied by a reboot, and against a second
// start through another path of its data folder.
class TestDiskEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fullDiskDictationsReachHistory_data();
    void fullDiskDictationsReachHistory();
    void crashMidRecordingLeavesAWholeRecording();
    void secondStartThroughALinkLeavesTheFirstAlone();

private:
    static bool xdotool(const QStringList& arguments);
    // Writes the settings of a set-up user into data.
    static bool writeConfig(const QString& data, bool keepAudio);
    QProcessEnvironment environment(const QString& data, const QString& runtime) const;
    // Holds the talk key while the microphone speaks, without reading the
    // log (it cannot grow on a full disk): the pill shows the recording,
    // the service gets it, and the pill is idle again once History has it.
    void dictate();
    static QJsonArray history(const QString& data);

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
}

bool TestDiskEndToEnd::writeConfig(const QString& data, bool keepAudio)
{
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("keepAudio"), keepAudio},
                             {QStringLiteral("sounds"), false},
                             {QStringLiteral("phoneServerEnabled"), false}};
    QFile file(QDir(data).filePath(QStringLiteral("config.json")));
    return QDir().mkpath(data) && file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(config).toJson()) > 0;
}

QProcessEnvironment TestDiskEndToEnd::environment(const QString& data, const QString& runtime) const
{
    QProcessEnvironment env = AppProcess::environment(data, m_gemini.url());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

void TestDiskEndToEnd::dictate()
{
    const qsizetype posts = m_gemini.requests(QStringLiteral("POST")).size();
    m_gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Meet at nine")).on(QStringLiteral("POST")));
    QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 15000);
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QTRY_VERIFY2_WITH_TIMEOUT(!AppProcess::pillIdle(), "the pill did not show a recording", 5000);
    m_mic->say(m_speech);
    QTest::qWait(1500); // speaking
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_gemini.requests(QStringLiteral("POST")).size(), posts + 1, 20000);
    // Done, and back to idle: the entry went to History in between.
    QTRY_VERIFY_WITH_TIMEOUT(AppProcess::pillIdle(), 20000);
}

QJsonArray TestDiskEndToEnd::history(const QString& data)
{
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

void TestDiskEndToEnd::fullDiskDictationsReachHistory_data()
{
    QTest::addColumn<bool>("keepAudio");
    QTest::newRow("keep audio off") << false;
    QTest::newRow("keep audio on") << true;
}

void TestDiskEndToEnd::fullDiskDictationsReachHistory()
{
    QFETCH(bool, keepAudio);
    SmallDisk disk;
    QVERIFY2(!disk.path().isEmpty(), qPrintable(disk.why()));
    QDir data(QDir(disk.path()).filePath(QStringLiteral("data")));
    data.removeRecursively();
    QVERIFY(writeConfig(data.path(), keepAudio));
    QTemporaryDir runtime;
    const QProcessEnvironment env = environment(data.path(), runtime.path());

    QProcess app;
    QVERIFY(AppProcess::start(app, env));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    QVERIFY(disk.fill());
    dictate();
    dictate();
    QCOMPARE(history(data.path()).size(), 0); // nothing could be written yet

    // Room again, and quitting at once.
    disk.release();
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));

    // The next start: its own "ready", not the last run's.
    QVERIFY(QFile::remove(data.filePath(QStringLiteral("kesto.log"))));
    QProcess next;
    QVERIFY(AppProcess::start(next, env));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));
    const QJsonArray entries = history(data.path());
    QCOMPARE(entries.size(), 2);
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        QCOMPARE(entry.value(QStringLiteral("status")).toString(), QStringLiteral("done"));
        QCOMPARE(entry.value(QStringLiteral("text")).toString(), QStringLiteral("Meet at nine"));
        const QString audio = entry.value(QStringLiteral("audioFile")).toString();
        QCOMPARE(!audio.isEmpty(), keepAudio);
        if (keepAudio) {
            const QFileInfo kept(data.filePath(QStringLiteral("audio/") + audio));
            QVERIFY2(kept.isFile() && kept.size() > 1000, qPrintable(kept.filePath()));
        }
    }
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
    data.removeRecursively();
}

void TestDiskEndToEnd::crashMidRecordingLeavesAWholeRecording()
{
    QTemporaryDir data;
    QVERIFY(writeConfig(data.path(), false));
    QTemporaryDir runtime;
    QProcess app;
    QVERIFY(AppProcess::start(app, environment(data.path(), runtime.path())));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(data.path())));

    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording started"), 5000), qPrintable(AppLog::read(data.path())));
    m_mic->say(m_speech);
    // Killed once a second of speech has reached the file.
    // Wherever it is written: the data folder, or the runtime folder.
    auto recorded = [&data, &runtime] {
        qint64 bytes = 0;
        for (const QString& root : {data.path(), runtime.path()}) {
            QDirIterator files(root, {QStringLiteral("kesto-*.wav")}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                files.next();
                bytes = std::max(bytes, files.fileInfo().size());
            }
        }
        return bytes;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(recorded() > 44 + 32000, "no second of the recording reached the disk", 10000);
    app.kill();
    QVERIFY(app.waitForFinished(10000));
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
    QVERIFY(python.waitForFinished(10000));
    QCOMPARE(python.readAllStandardOutput().trimmed().toLongLong(), (size - 44) / 2);
    QVERIFY2(AppProcess::stop(next), qPrintable(AppProcess::ending(next)));
}

void TestDiskEndToEnd::secondStartThroughALinkLeavesTheFirstAlone()
{
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    const QString link = root.filePath(QStringLiteral("link"));
    QVERIFY(writeConfig(real, false));
    QVERIFY(QFile::link(real, link));
    QTemporaryDir runtime;

    QProcess first;
    QVERIFY(AppProcess::start(first, environment(real, runtime.path())));
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("ready"), 20000), qPrintable(AppLog::read(real)));
    const QString before = AppLog::read(real);

    QProcess second;
    QVERIFY(AppProcess::start(second, environment(link, runtime.path())));
    QVERIFY2(AppProcess::ended(second, 20000), qPrintable(QStringLiteral("the second start: ") + AppProcess::ending(second)));
    QVERIFY2(AppLog::waitFor(real, QStringLiteral("asked to come forward by a later start"), 10000),
             qPrintable(AppLog::read(real)));
    QVERIFY2(AppLog::read(real).startsWith(before), qPrintable(AppLog::read(real)));
    QVERIFY2(AppProcess::stop(first), qPrintable(AppProcess::ending(first)));
}

QTEST_MAIN(TestDiskEndToEnd)
#include "TestDiskEndToEnd.moc"
