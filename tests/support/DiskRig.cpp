/*
 * Holds what the disk tests of the built app share, brought up in order by start: environment
 * checks, speech from TestMicrophone, the private bus, a fake notification server, the test
 * microphone and the fake Gemini service with a fallback reply. start must get through before
 * reset, dictate and the notification reads, which dereference m_notifications and m_mic. dictate
 * works the talk key with xdotool and counts POST requests to the fake service to learn that a
 * recording arrived. The other helpers read what the app left in the data folder and in the state
 * folder it gets as XDG_STATE_HOME.
 */
#include "DiskRig.h"

#include "AppLog.h"
#include "AppProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

QString DiskRig::start()
{
    // Each missing variable stops start with its name.
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO"}) {
        if (!qEnvironmentVariableIsSet(name))
            return QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name));
    }
    if (qEnvironmentVariableIsEmpty("KESTO_APP"))
        return QStringLiteral("KESTO_APP names the application");
    m_speech = TestMicrophone::speech(2);
    // Speech of 16000 bytes or fewer counts as not made, so a tool that ran but wrote almost
    // nothing fails here.
    if (m_speech.size() <= 16000)
        return QStringLiteral("espeak-ng and sox make the speech");
    if (!m_bus.started())
        return QStringLiteral("the test's own session bus did not start");
    // Made after the bus has started, so its name is taken on the test's own bus.
    m_notifications = std::make_unique<FakeNotificationServer>();
    if (!m_notifications->isRegistered())
        return QStringLiteral("the notification server did not take its name");
    m_mic = std::make_unique<TestMicrophone>();
    m_mic->start();
    if (!m_gemini.listen())
        return QStringLiteral("the fake service does not listen");
    // Any GET that no script entry covers is answered with this one model.
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    return {};
}

void DiskRig::stop()
{
    // m_mic is null when start returned before making it.
    if (m_mic)
        m_mic->stop();
}

void DiskRig::reset()
{
    m_gemini.clearRequests();
    m_gemini.clearScript();
    // Needs a start that got past making the notification server.
    m_notifications->notifications.clear();
    // Removing and making it again leaves the folder empty but present, at the path environment
    // hands out.
    QDir(m_state.path()).removeRecursively();
    QDir().mkpath(m_state.path());
}

bool DiskRig::xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool DiskRig::told(const QString& text) const
{
    return !toldText(text).isEmpty();
}

QString DiskRig::toldText(const QString& text) const
{
    for (const FakeNotificationServer::Notification& notification : std::as_const(m_notifications->notifications)) {
        if (notification.summary.contains(text) || notification.body.contains(text))
            return notification.summary + u'\n' + notification.body;
    }
    return {};
}

QByteArray DiskRig::keptHistory() const
{
    // Only the first history.json found under kesto-viruz, at any depth, is read; with several,
    // the iteration order decides which.
    QDirIterator copies(QDir(m_state.path()).filePath(QStringLiteral("kesto-viruz")), {QStringLiteral("history.json")},
                        QDir::Files, QDirIterator::Subdirectories);
    if (!copies.hasNext())
        return {};
    QFile file(copies.next());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString DiskRig::waitForRefusedTranscript(const QString& data) const
{
    // The notification comes first, then the kept copy; each wait has its own 20000 ms.
    if (!TestTime::waitFor([this] { return told(QStringLiteral("History could not be saved")); }, 20000))
        return QStringLiteral("the user was not told that History could not be saved\n") + AppLog::read(data);
    if (!TestTime::waitFor([this] { return keptHistory().contains("Meet at nine"); }, 20000))
        return QStringLiteral("the transcript never reached the copy kept outside the full disk:\n%1\n%2")
            .arg(QString::fromUtf8(keptHistory()), AppLog::read(data));
    return {};
}

qint64 DiskRig::waitingInDataFolder(const QString& data)
{
    qint64 bytes = 0;
    // Only files directly in recordings count. The largest kesto-*.wav gives the result, and 0
    // when there is none.
    QDirIterator files(QDir(data).filePath(QStringLiteral("recordings")), {QStringLiteral("kesto-*.wav")}, QDir::Files);
    while (files.hasNext()) {
        files.next();
        bytes = std::max(bytes, files.fileInfo().size());
    }
    return bytes;
}

double DiskRig::audioSeconds(const QString& path)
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

double DiskRig::keptSeconds(const QString& data, const QJsonObject& entry)
{
    const QString name = entry.value(QStringLiteral("audioFile")).toString();
    // audioFile is a name inside the data folder's audio folder; an entry without one gives -1.
    return name.isEmpty() ? -1 : audioSeconds(QDir(data).filePath(QStringLiteral("audio/") + name));
}

bool DiskRig::writeConfig(const QString& data, bool keepAudio, bool trimSilence)
{
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("keepAudio"), keepAudio},
                             {QStringLiteral("trimSilence"), trimSilence},
                             {QStringLiteral("sounds"), false},
                             {QStringLiteral("phoneServerEnabled"), false}};
    QFile file(QDir(data).filePath(QStringLiteral("config.json")));
    // mkpath comes first so that a fresh data folder works; an open or write that fails gives
    // false.
    return QDir().mkpath(data) && file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(config).toJson()) > 0;
}

QProcessEnvironment DiskRig::environment(const QString& data, const QString& runtime) const
{
    QProcessEnvironment env = AppProcess::environment(data, m_gemini.url());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The state folder is where keptHistory looks for the copy of History kept outside a full data
    // disk.
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
    return env;
}

double DiskRig::dictate(const std::function<void()>& whileSpeaking, bool fromIdlePill)
{
    QDeadlineTimer idle(TestTime::ms(15000));
    // Waits up to 15 s for the idle pill, and goes on anyway when it does not come.
    while (fromIdlePill && !AppProcess::pillIdle() && !idle.hasExpired())
        QTest::qWait(50);
    // The POST count before this dictation; only a later POST counts as this recording arriving.
    const qsizetype posts = m_gemini.requests(QStringLiteral("POST")).size();
    // The reply is queued before the key goes down, so it is waiting when the app uploads.
    m_gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Meet at nine")).on(QStringLiteral("POST")));
    QElapsedTimer held;
    held.start();
    // ctrl+super held down is the talk key; a failed xdotool returns -1 before anything is said.
    if (!xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("super")}))
        return -1;
    m_mic->say(m_speech);
    if (whileSpeaking)
        whileSpeaking();
    QTest::qWait(1500); // speaking
    // held covers say, whileSpeaking and the 1500 ms wait, so it is a little over 1.5 s when
    // whileSpeaking is empty.
    if (!xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("ctrl")}))
        return -1;
    const double seconds = double(held.elapsed()) / 1000.0;
    QDeadlineTimer deadline(TestTime::ms(20000));
    // Polls the fake service's POST count, never the log, for up to 20 s.
    while (m_gemini.requests(QStringLiteral("POST")).size() <= posts && !deadline.hasExpired())
        QTest::qWait(50);
    // -1 when no new POST came; callers test for a result of 0 or less.
    return m_gemini.requests(QStringLiteral("POST")).size() > posts ? seconds : -1;
}

QJsonArray DiskRig::history(const QString& data)
{
    QFile file(QDir(data).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

QString DiskRig::startWithOneEntry(QProcess& app, const QString& data, const QString& runtime)
{
    if (!AppProcess::start(app, environment(data, runtime)))
        return QStringLiteral("the application did not start");
    if (!AppLog::waitFor(data, QStringLiteral("ready"), 20000))
        return QStringLiteral("the application never got ready:\n") + AppLog::read(data);
    if (dictate() <= 0)
        return QStringLiteral("the service got no recording:\n") + AppLog::read(data);
    // Exactly one entry, as a fresh data folder holds after one dictation.
    if (!TestTime::waitFor([&data] { return history(data).size() == 1; }, 20000))
        return QStringLiteral("History does not hold the dictation:\n") + AppLog::read(data);
    return {};
}
