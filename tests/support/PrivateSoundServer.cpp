#include "PrivateSoundServer.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

PrivateSoundServer::PrivateSoundServer()
{
    m_started = launch();
}

PrivateSoundServer::~PrivateSoundServer()
{
    end();
}

bool PrivateSoundServer::pipeWire()
{
    return qEnvironmentVariable("KESTO_TEST_SOUND_SERVER") == QLatin1String("pipewire");
}

bool PrivateSoundServer::kill()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return false;
    m_daemon.kill();
    bool ended = m_daemon.waitForFinished(TestTime::ms(5000));
    for (const std::unique_ptr<QProcess>& helper : m_helpers) {
        helper->kill();
        ended = helper->waitForFinished(TestTime::ms(5000)) && ended;
    }
    m_helpers.clear();
    return ended;
}

bool PrivateSoundServer::restart()
{
    end();
    m_started = launch();
    return m_started;
}

void PrivateSoundServer::end()
{
    auto stop = [](QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(TestTime::ms(3000)))
            process.kill();
        process.waitForFinished(TestTime::ms(1000));
    };
    for (const std::unique_ptr<QProcess>& reader : m_readers)
        stop(*reader);
    m_readers.clear();
    stop(m_daemon);
    // The session manager before the server it manages.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it)
        stop(**it);
    m_helpers.clear();
}

bool PrivateSoundServer::run(QProcess& process, const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildProcess::endsWithTest(process);
    process.start(program, arguments);
    return process.waitForStarted(TestTime::ms(5000));
}

bool PrivateSoundServer::launch()
{
    if (!m_dir.isValid())
        return false;
    const QString runtime = runtimeDir();
    if (!QDir().mkpath(runtime) || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    // Where WirePlumber keeps each source's volume for the next one of its
    // name: none left from an earlier run.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    if (pipeWire()) {
        // Its own configuration only: none of the user's.
        environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
        environment.remove(QStringLiteral("PIPEWIRE_RUNTIME_DIR"));
        // A killed server's socket stays behind: waited for below, it would
        // let its session manager and pulse service start before it listens.
        QFile::remove(runtime + QStringLiteral("/pipewire-0"));
        QFile::remove(runtime + QStringLiteral("/pipewire-0.lock"));
        auto pipewire = std::make_unique<QProcess>();
        if (!run(*pipewire, QStringLiteral("pipewire"), {}, environment))
            return false;
        m_helpers.push_back(std::move(pipewire));
        const QDeadlineTimer up(TestTime::ms(10000));
        while (!QFile::exists(runtime + QStringLiteral("/pipewire-0")) && !up.hasExpired())
            QThread::msleep(20);
        auto session = std::make_unique<QProcess>();
        if (!run(*session, QStringLiteral("wireplumber"), {}, environment))
            return false;
        m_helpers.push_back(std::move(session));
        if (!run(m_daemon, QStringLiteral("pipewire-pulse"), {}, environment))
            return false;
    } else {
        // Audio comes over the socket, not in memory shared with the
        // clients: on a busy machine the server's count of such memory once
        // failed its own assertion and the server aborted in the middle of
        // a test.
        if (!run(m_daemon, QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--disallow-exit"), QStringLiteral("--log-level=error"),
                  QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                  QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
                  QStringLiteral("module-null-sink sink_name=testspeaker")},
                 environment))
            return false;
    }

    // The server is ready once its socket takes connections (a killed
    // server's socket file stays behind until the next one replaces it).
    const QString socket = runtime + QStringLiteral("/pulse/native");
    const QString server = QStringLiteral("unix:") + socket;
    QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
    client.insert(QStringLiteral("PULSE_SERVER"), server);
    const QDeadlineTimer deadline(TestTime::ms(15000));
    while (!deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        if (QFile::exists(socket)) {
            QProcess info;
            info.setProcessEnvironment(client);
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (info.waitForFinished(TestTime::ms(5000)) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0) {
                qputenv("PULSE_SERVER", server.toUtf8());
                // The silent speaker, which PulseAudio was given at its start.
                return !pipeWire()
                    || pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                              QStringLiteral("sink_name=testspeaker")});
            }
        }
        QThread::msleep(50);
    }
    return false;
}

bool PrivateSoundServer::pactl(const QStringList& arguments, QString* output)
{
    QProcess tool;
    tool.start(QStringLiteral("pactl"), arguments);
    if (!tool.waitForFinished(TestTime::ms(10000)) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    return true;
}

QString PrivateSoundServer::addPipeMicrophone(const QString& name, const QString& fifo)
{
    QFile::remove(fifo);
    QString index;
    QStringList arguments{QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                          QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo,
                          QStringLiteral("format=s16le"), QStringLiteral("rate=16000"), QStringLiteral("channels=1")};
    // PulseAudio describes it by its pipe; PipeWire by its name alone, where
    // a desktop's sources have names for people (it takes no spaces here).
    if (pipeWire())
        arguments << QStringLiteral("source_properties=node.description=Pipe-microphone-") + name;
    if (!pactl(arguments, &index))
        return {};
    // pipewire-pulse answers before its source is there: a command naming
    // it right after would not find it.
    auto listed = [&name] {
        QString sources;
        if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources))
            return false;
        const QStringList lines = sources.split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(),
                           [&name](const QString& line) { return line.section(QLatin1Char('\t'), 1, 1) == name; });
    };
    return TestTime::waitFor(listed, 10000) ? index : QString();
}

bool PrivateSoundServer::endRecordStream(const QString& index)
{
    if (pipeWire()) {
        // pipewire-pulse has no command interface: its stream is a node of
        // PipeWire's own, destroyed there.
        QString outputs;
        if (!pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("source-outputs")}, &outputs))
            return false;
        QString node;
        for (const QJsonValue output : QJsonDocument::fromJson(outputs.toUtf8()).array()) {
            if (QString::number(output[QStringLiteral("index")].toInteger()) == index)
                node = output[QStringLiteral("properties")][QStringLiteral("object.id")].toString();
        }
        if (node.isEmpty())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtimeDir());
        environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("pw-cli"), {QStringLiteral("destroy"), node});
        return tool.waitForFinished(TestTime::ms(10000)) && tool.exitStatus() == QProcess::NormalExit
            && tool.exitCode() == 0;
    }
    // pactl 16 has no such command; the command-line protocol, loaded for
    // the while, does (as "pacmd kill-source-output").
    const QString path = m_dir.filePath(QStringLiteral("cli"));
    QString module;
    if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-cli-protocol-unix"), QStringLiteral("socket=") + path},
               &module))
        return false;
    QLocalSocket cli;
    cli.connectToServer(path);
    bool sent = cli.waitForConnected(TestTime::ms(5000));
    if (sent) {
        cli.write("kill-source-output " + index.toUtf8() + "\n");
        // Read before the connection's end: the server answers nothing.
        sent = cli.waitForBytesWritten(TestTime::ms(5000));
        cli.disconnectFromServer();
    }
    return pactl({QStringLiteral("unload-module"), module}) && sent;
}


bool PrivateSoundServer::keepReading(const QString& source)
{
    if (!pipeWire())
        return true;
    auto reader = std::make_unique<QProcess>();
    reader->setStandardOutputFile(QProcess::nullDevice());
    // Small fragments, as the application asks for.
    if (!run(*reader, QStringLiteral("parec"),
             {QStringLiteral("--device=") + source, QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
              QStringLiteral("--format=s16le"), QStringLiteral("--latency-msec=20")},
             QProcessEnvironment::systemEnvironment()))
        return false;
    m_readers.push_back(std::move(reader));
    return true;
}
