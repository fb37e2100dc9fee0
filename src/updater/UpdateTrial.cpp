#include "updater/UpdateTrial.h"

#include "core/Log.h"
#include "updater/TrialProcesses.h"
#include "updater/UpdateJournal.h"
#include "updater/UpdateTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QUuid>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString socketPrefix = QStringLiteral("kesto-update-");

std::optional<UpdateTrial::Plan>& pending()
{
    static std::optional<UpdateTrial::Plan> plan;
    return plan;
}

volatile std::sig_atomic_t stopSignal = 0;

void stopWaiting(int number)
{
    stopSignal = number;
}

// While the trial waits there is no event loop to hear the usual handlers:
// a termination signal, as at logout, ends the wait at once instead.
class StopSignals
{
public:
    StopSignals()
    {
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = stopWaiting;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ::sigaction(numbers[i], &action, &m_previous[i]);
    }
    ~StopSignals()
    {
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ::sigaction(numbers[i], &m_previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr std::array<int, 3> numbers{SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, 3> m_previous{};
};

// Starts program as a child of this process that is killed when this
// process ends, however it ends: a new version that has not confirmed
// itself never outlives the old one. It carries mark in its environment for
// a later start to find what is left. 0 when it could not start.
pid_t startOwned(const QString& program, const QStringList& arguments, QByteArray mark)
{
    QList<QByteArray> strings{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        strings.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    const QByteArray name = mark.left(mark.indexOf('=') + 1);
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith(name))
            environment.push_back(*entry);
    }
    environment.push_back(mark.data());
    environment.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }
    return pid > 0 ? pid : 0;
}

// The staging folder of the swap under root, which names its trial.
QString stagingOf(const QString& root)
{
    QString reason;
    const std::optional<UpdateJournal::Journal> journal = UpdateJournal::read(root, &reason);
    return journal ? journal->staging : QString();
}

// Whether the child pid has ended; it is reaped then.
bool ended(pid_t pid)
{
    return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

// Whether the process that made a socket named name still runs: the name
// carries its process id.
bool ownerRuns(const QString& name)
{
    bool number = false;
    const pid_t pid = name.mid(socketPrefix.size()).section(QLatin1Char('-'), 0, 0).toInt(&number);
    return number && pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH);
}

} // namespace

namespace UpdateTrial {

Outcome run(const Plan& plan, int timeoutMs, const std::function<QString()>& quitBefore)
{
    // The journal says "placed" here: the new files are in, nothing runs them.
    UpdateJournal::step(QStringLiteral("trial"));
    const StopSignals signals;
    // A quit asked for before this, even a moment before, is heard too: the
    // user who asked for it never sees the new version start.
    const QString askedBefore = stopSignal == 0 && quitBefore ? quitBefore() : QString();
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socketPrefix + QString::number(::getpid()) + QLatin1Char('-')
                         + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ready = false;
    bool gone = false;
    pid_t pid = 0;
    if (stopSignal != 0 || !askedBefore.isEmpty()) {
        Log::write(QStringLiteral("%1 before the update trial; the new version is not started")
                       .arg(askedBefore.isEmpty() ? QStringLiteral("signal %1").arg(int(stopSignal)) : askedBefore));
    } else if (UpdateJournal::step(QStringLiteral("start the new version")); !server.listen(name)) {
        Log::write(QStringLiteral("update trial cannot listen: ") + server.errorString());
    } else if (!TrialProcesses::adopt()) {
        Log::write(QStringLiteral("the update trial cannot keep what the new version starts below it"));
    } else if (pid = startOwned(plan.program, {QLatin1String(readyOption), name},
                                TrialProcesses::mark(stagingOf(plan.root)));
               pid == 0) {
        Log::write(QStringLiteral("the new version could not be started: ") + plan.program);
    } else {
        UpdateJournal::step(QStringLiteral("wait for the new version"));
        QElapsedTimer waited;
        waited.start();
        QLocalSocket* socket = nullptr;
        QByteArray said;
        while (!ready && !gone && stopSignal == 0 && waited.elapsed() < timeoutMs) {
            if (!socket && server.waitForNewConnection(50))
                socket = server.nextPendingConnection();
            if (socket) {
                socket->waitForReadyRead(50);
                said += socket->readAll();
                ready = said.contains("ready");
            }
            gone = !ready && ended(pid);
        }
        if (!ready) {
            Log::write(stopSignal != 0 ? QStringLiteral("signal %1 during the update trial").arg(int(stopSignal))
                       : gone          ? QStringLiteral("the new version ended before it was ready")
                                       : QStringLiteral("the new version was not ready in %1 s").arg(timeoutMs / 1000));
        }
    }
    QString reason;
    if (ready) {
        UpdateJournal::step(QStringLiteral("the new version is ready"));
        if (!UpdateTree::commit(plan.root, &reason))
            Log::write(QStringLiteral("the old files of the update stay until the next start: ") + reason);
        Log::write(QStringLiteral("the new version is running"));
        return Outcome::started;
    }
    // A version that confirmed itself is the user's program, however late
    // it is to say so: that is known before anything of it is ended, with
    // the trial's processes held still while it is looked at.
    const QList<qint64> held = pid > 0 ? TrialProcesses::holdDescendants() : QList<qint64>();
    const bool confirmedBefore = UpdateTree::isConfirmed(plan.root);
    if (confirmedBefore) {
        TrialProcesses::release(held);
    } else if (pid > 0) {
        // Its whole tree, which this process adopts as it goes: a launcher
        // that does not exec, leaves its own group or drops the mark leaves
        // the program it started behind when it ends.
        UpdateJournal::step(QStringLiteral("stop the new version"));
        TrialProcesses::endDescendants();
    }
    // A version that confirmed itself stays, even when it ended since.
    bool confirmed = false;
    const bool settled = UpdateTree::rollBack(plan.root, &reason, &confirmed);
    Log::write(!settled   ? QStringLiteral("update not undone: ") + reason
               : confirmed ? QStringLiteral("the new version had confirmed itself: it stays")
                           : QStringLiteral("the previous version was put back"));
    // The next start, and its recovery, must not wait for this process.
    if (plan.lock)
        plan.lock->unlock();
    if (confirmed && pid > 0 && !ended(pid))
        return Outcome::started;
    if (stopSignal != 0 || !askedBefore.isEmpty())
        return Outcome::stopped;
    const QStringList arguments = confirmed ? QStringList() : QStringList{QLatin1String(revertedOption)};
    if (!QProcess::startDetached(plan.program, arguments))
        Log::write(QStringLiteral("the installed version could not be started again"));
    return confirmed ? Outcome::started : settled ? Outcome::reverted : Outcome::mixed;
}

void setPending(Plan plan)
{
    pending() = std::move(plan);
}

bool hasPending()
{
    return pending().has_value();
}

std::optional<Plan> takePending()
{
    std::optional<Plan> plan = std::move(pending());
    pending().reset();
    return plan;
}

Report reportReady(const QStringList& arguments, const QString& root)
{
    const qsizetype at = arguments.indexOf(QLatin1String(readyOption));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    // Tests stand in for a release that fails its first start.
    if (const QByteArray failure = qgetenv("KESTO_TEST_TRIAL_FAILURE"); failure == "crash") {
        const struct rlimit noCore = {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    } else if (failure == "hang") {
        for (;;)
            ::pause();
    }
    // It outlives the old process from before it confirms itself: once the
    // journal says so, nothing the old one does, ending included, may take
    // it out. The old process holds the trial still before it reads the
    // journal, and ends it while the journal does not say so.
    ::prctl(PR_SET_PDEATHSIG, 0);
    // Recorded before the old process hears of it: once this version has
    // said that it runs, no later start takes it out again.
    Report report;
    QString reason;
    report.confirmed = UpdateTree::confirm(root, &reason);
    if (!report.confirmed)
        Log::write(QStringLiteral("the update could not be confirmed: ") + reason);
    // Where the journal could not say so, a later start still finds this
    // version confirmed, without asking it and however long it takes to answer.
    UpdateTree::holdConfirmation(root);
    UpdateJournal::step(QStringLiteral("confirmed"));
    // From here on this is the user's program, and so is what it starts.
    TrialProcesses::leave();
    QLocalSocket socket;
    socket.connectToServer(arguments.at(at + 1));
    if (!socket.waitForConnected(5000)) {
        Log::write(QStringLiteral("the previous version is not waiting: ") + socket.errorString());
        // Its socket outlives a process that was killed.
        if (!ownerRuns(arguments.at(at + 1)))
            QLocalServer::removeServer(arguments.at(at + 1));
        // It runs as it should, and nothing waits to stop it: it stays.
        report.answered = true;
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(root);
        if (held && UpdateTree::commit(root, &reason))
            report.confirmed = true;
        else if (!report.confirmed)
            Log::write(QStringLiteral("the update is not finished yet: ") + reason);
        return report;
    }
    socket.write("ready\n");
    report.answered = socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    // Its name is done with once the connection is made: a process killed
    // from here on would leave it behind.
    QLocalServer::removeServer(arguments.at(at + 1));
    return report;
}

bool wasReverted(const QStringList& arguments)
{
    return arguments.contains(QLatin1String(revertedOption));
}

QStringList removeAbandonedSockets(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({socketPrefix + QLatin1Char('*')}, QDir::System | QDir::Hidden)) {
        if (!ownerRuns(name) && QFile::remove(dir.filePath(name)))
            removed.append(name);
    }
    return removed;
}

} // namespace UpdateTrial
