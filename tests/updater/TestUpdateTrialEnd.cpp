#include "platform/ZipArchive.h"
#include "updater/UpdateTrial.h"

#include "AdoptedProcesses.h"
#include "AppProcess.h"
#include "ReleaseArchive.h"
#include "TempDataDir.h"
#include "TreeSnapshot.h"
#include "Wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// How an update's trial ends when the session or the user stops it, and
// what a trial leaves behind: the old files back, nothing started again,
// no socket left in the temp folder.
class TestUpdateTrialEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aSignalEndsTheTrialAtOnce();
    void aQuitBeforeTheTrialStartsNothing_data();
    void aQuitBeforeTheTrialStartsNothing();
    void socketsOfEndedTrialsAreRemoved();
    void aKillAfterTheNewVersionConfirmedLeavesNoSocket();
    void aConfirmedVersionIsNeverEnded_data();
    void aConfirmedVersionIsNeverEnded();

private:
    QString root() const { return m_dir->filePath(QStringLiteral("install")); }
    QString archive(const QList<ZipArchive::Entry>& entries);

    // Whatever it logs or saves goes here, not into the home's data folder.
    TempDataDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The versions a trial starts are detached from this test.
    AdoptedProcesses m_adopted;
};

namespace {

const QString program = QStringLiteral("bin/kesto-viruz");

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

void TestUpdateTrialEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(ReleaseArchive::installProgram(root(), QStringLiteral("100")));
    write(root() + QStringLiteral("/share/kesto-viruz/version"), "100\n");
}

void TestUpdateTrialEnd::cleanup()
{
    AdoptedProcesses::endAll();
}

QString TestUpdateTrialEnd::archive(const QList<ZipArchive::Entry>& entries)
{
    const QString path = m_dir->filePath(QStringLiteral("release-%1.zip").arg(QDir(m_dir->path()).count()));
    write(path, ReleaseArchive::bytes(entries));
    return path;
}

// A termination signal while the new version is on trial (the session
// ends) ends the wait at once: the new version is stopped, the old files are
// back, nothing is started again and the process ends normally.
void TestUpdateTrialEnd::aSignalEndsTheTrialAtOnce()
{
    const QString starts = m_dir->filePath(QStringLiteral("starts.log"));
    const QString trialPid = m_dir->filePath(QStringLiteral("trial.pid"));
    // Started again, the old program would stay, easy to see.
    write(QDir(root()).filePath(program), ReleaseArchive::scriptProgram(QStringLiteral("100"), starts, QStringLiteral("sleep 600")));
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.first().bytes = ReleaseArchive::scriptProgram(QStringLiteral("120"), starts,
                                          QStringLiteral("echo $$ > '%1'\nexec sleep 600").arg(trialPid));
    QProcess child;
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries),
                                                    QStringLiteral("120"), QStringLiteral("0"), QStringLiteral("60000")});
    QVERIFY(child.waitForStarted());
    QDeadlineTimer deadline(TestTime::ms(20000));
    while (ReleaseArchive::loggedLines(trialPid).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY2(!ReleaseArchive::loggedLines(trialPid).isEmpty(), child.readAll().constData());
    const pid_t trial = pid_t(ReleaseArchive::loggedLines(trialPid).first().toInt());

    child.terminate();
    QVERIFY2(child.waitForFinished(TestTime::ms(5000)), "the trial did not end within 5 s of SIGTERM");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(child.readAllStandardOutput().contains("result stopped"));
    QCOMPARE(TreeSnapshot::of(root()), before);
    // The trial's process was stopped and reaped before the child ended.
    QCOMPARE(::kill(trial, 0), -1);
    QCOMPARE(ReleaseArchive::loggedLines(starts).size(), 1);
    QVERIFY2(ReleaseArchive::loggedLines(starts).at(0).startsWith(QStringLiteral("120 --update-ready ")), qPrintable(ReleaseArchive::loggedLines(starts).at(0)));
    QProcess running;
    running.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("--update-reverted")});
    QVERIFY(running.waitForFinished(TestTime::ms(10000)));
    QVERIFY2(running.readAllStandardOutput().isEmpty(), "the old version was started again");
}

// A quit asked for while the new files are in and nothing runs them yet, as
// the application hears it from the session or from its Quit item: the
// trial never starts, the old files come back and the process ends as asked.
void TestUpdateTrialEnd::aQuitBeforeTheTrialStartsNothing_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("the Quit item") << false;
}

void TestUpdateTrialEnd::aQuitBeforeTheTrialStartsNothing()
{
    QFETCH(bool, bySignal);
    const QString starts = m_dir->filePath(QStringLiteral("starts.log"));
    write(QDir(root()).filePath(program), ReleaseArchive::scriptProgram(QStringLiteral("100"), starts, QStringLiteral("sleep 600")));
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.first().bytes = ReleaseArchive::scriptProgram(QStringLiteral("120"), starts, QStringLiteral("exec sleep 600"));
    QProcess child;
    // Held where the journal says "placed", just before the trial.
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries), QStringLiteral("120"),
                                                    QStringLiteral("trial"), QStringLiteral("60000")});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QVERIFY2(Wait::forOutput(child, said, "stopped\n", 20000),
             qPrintable(QStringLiteral("the install never held with the new files placed, before the trial (%1); it said: %2")
                            .arg(AppProcess::ending(child), QString::fromUtf8(said))));
    QFile journal(QDir(root()).filePath(QStringLiteral(".kesto-update.journal")));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QVERIFY(journal.readAll().contains("\"placed\""));

    if (bySignal) {
        child.terminate();
        // Pending before the line that lets the hold go arrives, the signal
        // reaches the child before it goes on.
        child.write("\n");
    } else {
        child.write("quit\n");
    }
    QVERIFY2(child.waitForFinished(TestTime::ms(10000)), "the install did not end after the quit");
    said += child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(said.contains("result stopped"), said.constData());
    QCOMPARE(TreeSnapshot::of(root()), before);
    QVERIFY2(ReleaseArchive::loggedLines(starts).isEmpty(), qPrintable(ReleaseArchive::loggedLines(starts).join(QLatin1Char('\n'))));
}

// The socket a trial listens on goes with its process; one left by a killed
// process is removed at the next start, a live one and anything else stays.
void TestUpdateTrialEnd::socketsOfEndedTrialsAreRemoved()
{
    const QDir folder(m_dir->path());
    const auto leaveSocket = [&folder](const QString& name) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(fd);
    };
    // No process has this id: it is above the largest one there can be.
    const QString ended = QStringLiteral("kesto-update-4194305-0d1e");
    const QString running = QStringLiteral("kesto-update-%1-5f2a").arg(QCoreApplication::applicationPid());
    leaveSocket(ended);
    leaveSocket(running);
    write(folder.filePath(QStringLiteral("kesto-update-3c4b.zip")), "a download");
    QCOMPARE(UpdateTrial::removeAbandonedSockets(folder.path()), QStringList{ended});
    QStringList left = folder.entryList({QStringLiteral("kesto-update-*")}, QDir::AllEntries | QDir::System);
    left.sort();
    QStringList kept{QStringLiteral("kesto-update-3c4b.zip"), running};
    kept.sort();
    QCOMPARE(left, kept);
}

// The old process killed once the new version has said that it runs, before
// it could close its socket: nothing of the trial stays in the temp folder.
void TestUpdateTrialEnd::aKillAfterTheNewVersionConfirmedLeavesNoSocket()
{
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.first().bytes = ReleaseArchive::scriptProgram(QStringLiteral("120"), m_dir->filePath(QStringLiteral("starts.log")),
                                          QStringLiteral("exec '" KESTO_UPDATE_CHILD "' ready '%1' \"$@\"").arg(root()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries), QStringLiteral("120"),
                                                    QStringLiteral("the new version is ready"), QStringLiteral("60000")});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QVERIFY2(Wait::forOutput(child, said, "stopped\n", 30000),
             qPrintable(QStringLiteral("the install never held once the new version said it was ready (%1); it said: %2")
                            .arg(AppProcess::ending(child), QString::fromUtf8(said))));
    child.kill();
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    const auto left = [&temp] { return QDir(temp).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot); };
    QTRY_VERIFY2_WITH_TIMEOUT(left().isEmpty(), qPrintable(QStringLiteral("left in the temp folder: ") + left().join(QStringLiteral(", "))),
                              10000);
}

void TestUpdateTrialEnd::aConfirmedVersionIsNeverEnded_data()
{
    QTest::addColumn<bool>("terminated");
    QTest::newRow("the trial's time runs out") << false;
    QTest::newRow("the old side gets SIGTERM") << true;
}

// The new version held still right after it confirmed itself, before it
// could tell the old side: the old side, whether its wait runs out or it is
// told to end, finds the confirmation first and ends nothing of it.
void TestUpdateTrialEnd::aConfirmedVersionIsNeverEnded()
{
    QFETCH(bool, terminated);
    const QString trialPid = m_dir->filePath(QStringLiteral("trial.pid"));
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.first().bytes = ReleaseArchive::scriptProgram(
        QStringLiteral("120"), m_dir->filePath(QStringLiteral("starts.log")),
        QStringLiteral("echo $$ > '%1'\nexec '" KESTO_UPDATE_CHILD "' ready '%2' \"$@\"").arg(trialPid, root()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTO_TEST_READY_STOP"), QStringLiteral("confirmed"));
    child.setProcessEnvironment(environment);
    // Long enough for the new version to start on a busy machine; it runs
    // out soon after that once the new version is held still.
    const int trialMs = terminated ? TestTime::ms(120000) : TestTime::ms(20000);
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries), QStringLiteral("120"),
                                                    QStringLiteral("0"), QString::number(trialMs)});
    QVERIFY(child.waitForStarted());
    const auto state = [](pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        return text.mid(text.lastIndexOf(')') + 2, 1);
    };
    pid_t trial = 0;
    QDeadlineTimer deadline(trialMs);
    while (!deadline.hasExpired() && (trial == 0 || state(trial) != "T")) {
        if (trial == 0 && !ReleaseArchive::loggedLines(trialPid).isEmpty())
            trial = pid_t(ReleaseArchive::loggedLines(trialPid).first().toInt());
        QTest::qWait(20);
    }
    QVERIFY2(trial > 0 && state(trial) == "T",
             qPrintable(QStringLiteral("the new version never held still once confirmed: ") + QString::fromUtf8(child.readAll())));
    if (terminated)
        child.terminate();
    QVERIFY2(child.waitForFinished(TestTime::ms(terminated ? 10000 : trialMs + 30000)), "the old side did not end");
    const QByteArray said = child.readAllStandardOutput();
    QVERIFY2(state(trial) == "T",
             qPrintable(QStringLiteral("the confirmed new version was ended by the old side (state \"%1\"); it said:\n%2")
                            .arg(QString::fromLatin1(state(trial)), QString::fromUtf8(said))));
    QVERIFY2(said.contains("result started"), said.constData());
    // It stays the install's, and goes on when let go.
    QFile version(QDir(root()).filePath(QStringLiteral("share/kesto-viruz/version")));
    QVERIFY(version.open(QIODevice::ReadOnly));
    QCOMPARE(version.readAll(), QByteArray("120\n"));
    QVERIFY(!QFile::exists(QDir(root()).filePath(QStringLiteral(".kesto-update.journal"))));
    QCOMPARE(::kill(trial, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(state(trial).isEmpty() || state(trial) == "Z", TestTime::ms(20000));
}

QTEST_GUILESS_MAIN(TestUpdateTrialEnd)
#include "TestUpdateTrialEnd.moc"
