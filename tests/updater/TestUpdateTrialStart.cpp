#include "updater/UpdateTree.h"

#include "AppLog.h"
#include "AppProcess.h"
#include "FakeNotificationServer.h"
#include "ReleaseArchive.h"
#include "ScratchDisk.h"
#include "SmallDisk.h"
#include "TreeSnapshot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The application installed in a folder of the test's, updated by a child
// process that installs and starts the new version as the application does,
// in the layouts a release may have: whatever the new version's first start
// does and whenever the user starts the app, one process is left, and it
// runs the version the folder holds.
class TestUpdateTrialStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void aHungLauncherReleaseLeavesNothingRunning();
    void aHungLauncherReleaseWhoseInstallerIsKilledIsEnded();
    void aConfirmationTheDiskRefusedStaysConfirmed();
    void aDamagedRecordRunsNothingAndSaysWhatToDo();
    void aQuitKeyBeforeTheTrialStartsNothing();
    void aStartDuringTheTrialRunsTheInstalledVersion();
    void aStartDuringAHangingTrialSaysSo();
    void aLibLayoutKilledAnywhereRecoversAndUpdatesAgain();

private:
    QString root() const { return m_root; }
    QString program() const { return root() + QStringLiteral("/bin/kesto-viruz"); }
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    // Writes a tree at `at` of files (relative name, content; all runnable
    // under bin/ and lib/) and the version file naming build.
    void writeTree(const QString& at, const QMap<QString, QByteArray>& files, const QByteArray& build);
    QString writeRelease(const QMap<QString, QByteArray>& files, const QByteArray& build);
    // The application installed, and the archive of its next release started
    // by a launcher that drops the trial's mark.
    QString writeHungLauncherRelease();
    // The processes running a file of the install, deleted ones too, and
    // those a file of the install is given to (a launcher's shell).
    QMap<qint64, QString> processesOfInstall() const;
    QString journalState() const;
    // Starts the child that installs zip, with trial start; it stops at stopAt when given.
    void startChild(QProcess& child, const QString& zip, const QByteArray& build, const QString& stopAt,
                    int trialMs, const QString& failure = QString());
    // Reads the child's lines until one starts with what; the steps seen.
    QStringList readUntil(QProcess& child, const QString& what, QString* last = nullptr);
    // Waits until exactly one process of the install runs the installed
    // version from the file the install holds; "" or what is wrong.
    QString oneInstalledInstance(const QString& runs);
    void endAll();

    QByteArray m_app;
    QByteArray m_next;
    QByteArray m_build;
    QByteArray m_nextBuild;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScratchDisk> m_disk;
    QString m_root;
    QProcessEnvironment m_environment;
};

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray buildOf(const QString& program)
{
    QProcess run;
    run.start(program, {QStringLiteral("--version")});
    if (!run.waitForFinished(TestTime::ms(20000)) || run.exitCode() != 0)
        return QByteArray();
    return run.readAllStandardOutput().trimmed().split(' ').last();
}

// A launcher that does not exec the program, drops the trial's mark from
// itself and from the program, and starts the program again whenever it ends.
const QByteArray markDroppingLauncher = "#!/bin/sh\n"
                                        "[ -n \"$KESTO_UPDATE_TRIAL\" ] && exec env -u KESTO_UPDATE_TRIAL \"$0\" \"$@\"\n"
                                        "[ \"$1\" = --version ] && exec \"$(dirname \"$0\")/kesto-viruz-real\" \"$@\"\n"
                                        "while :; do env -u KESTO_UPDATE_TRIAL \"$(dirname \"$0\")/kesto-viruz-real\" \"$@\"; done\n";
const QByteArray libLauncher = "#!/bin/sh\nexec \"$(dirname \"$0\")/../lib/kesto-viruz/kesto-viruz-bin\" \"$@\"\n";

} // namespace

void TestUpdateTrialStart::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    m_build = buildOf(qEnvironmentVariable("KESTO_APP"));
    m_nextBuild = buildOf(QStringLiteral(KESTO_NEXT_RELEASE));
    m_app = contentOf(qEnvironmentVariable("KESTO_APP"));
    m_next = contentOf(QStringLiteral(KESTO_NEXT_RELEASE));
    QVERIFY2(m_nextBuild.toInt() > m_build.toInt(), m_nextBuild.constData());
}

void TestUpdateTrialStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_root = m_dir->filePath(QStringLiteral("install"));
    QVERIFY(QDir().mkpath(data()));
    m_environment = AppProcess::environment(data(), QStringLiteral("http://127.0.0.1:9"));
}

void TestUpdateTrialStart::cleanup()
{
    endAll();
    m_disk.reset();
}

void TestUpdateTrialStart::writeTree(const QString& at, const QMap<QString, QByteArray>& files, const QByteArray& build)
{
    QDir(at).removeRecursively();
    QMap<QString, QByteArray> all = files;
    all.insert(QStringLiteral("share/kesto-viruz/version"), build + '\n');
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QVERIFY(QDir().mkpath(QFileInfo(QDir(at).filePath(it.key())).path()));
        QFile file(QDir(at).filePath(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
        file.close();
        const bool runnable = !it.key().startsWith(QStringLiteral("share/"));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                    | (runnable ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther : QFile::Permissions())));
    }
}

QString TestUpdateTrialStart::writeRelease(const QMap<QString, QByteArray>& files, const QByteArray& build)
{
    QList<ZipArchive::Entry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.append({it.key(), it.value(), 0755});
    entries.append({QStringLiteral("share/kesto-viruz/version"), build + '\n', 0644});
    const QString zip = m_dir->filePath(QStringLiteral("release-%1.zip").arg(QString::fromLatin1(build)));
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReleaseArchive::bytes(entries)) < 0)
        qWarning("the release cannot be written: %s", qPrintable(file.errorString()));
    return zip;
}

QString TestUpdateTrialStart::writeHungLauncherRelease()
{
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), m_app}}, m_build);
    return writeRelease({{QStringLiteral("bin/kesto-viruz"), markDroppingLauncher}, {QStringLiteral("bin/kesto-viruz-real"), m_next}},
                        m_nextBuild);
}

QMap<qint64, QString> TestUpdateTrialStart::processesOfInstall() const
{
    QMap<qint64, QString> found;
    const QString inside = root() + QLatin1Char('/');
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QString exe = number ? QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) : QString();
        const QList<QByteArray> arguments = contentOf(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        if (exe.startsWith(inside))
            found.insert(pid, exe);
        else if (number && arguments.size() > 1 && QString::fromLocal8Bit(arguments.at(1)).startsWith(inside))
            found.insert(pid, QString::fromLocal8Bit(arguments.join(' ')));
    }
    return found;
}

QString TestUpdateTrialStart::journalState() const
{
    const QByteArray journal = contentOf(root() + QStringLiteral("/.kesto-update.journal"));
    return QJsonDocument::fromJson(journal).object().value(QStringLiteral("state")).toString();
}

void TestUpdateTrialStart::startChild(QProcess& child, const QString& zip, const QByteArray& build,
                                      const QString& stopAt, int trialMs, const QString& failure)
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("KESTO_TEST_TRIAL_FAILURE"), failure);
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), zip, QString::fromLatin1(build),
                                                    stopAt, QString::number(trialMs)});
    QVERIFY(child.waitForStarted());
}

QStringList TestUpdateTrialStart::readUntil(QProcess& child, const QString& what, QString* last)
{
    QStringList steps;
    QString line;
    while (!line.startsWith(what) && !line.startsWith(QStringLiteral("result"))) {
        if (!child.canReadLine() && !child.waitForReadyRead(TestTime::ms(180000)))
            break;
        line = QString::fromUtf8(child.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("step ")))
            steps.append(line.section(QLatin1Char(' '), 2));
    }
    if (last)
        *last = line;
    return steps;
}

QString TestUpdateTrialStart::oneInstalledInstance(const QString& runs)
{
    QString wrong;
    const QDeadlineTimer deadline(TestTime::ms(60000));
    do {
        const QMap<qint64, QString> running = processesOfInstall();
        const QByteArray treeBuild = contentOf(root() + QStringLiteral("/share/kesto-viruz/version")).trimmed();
        if (running.size() != 1)
            wrong = QStringLiteral("%1 processes run: %2").arg(running.size()).arg(QStringList(running.values()).join(QStringLiteral("; ")));
        else if (running.first() != runs)
            wrong = QStringLiteral("the one process runs %1").arg(running.first());
        else if (buildOf(QStringLiteral("/proc/%1/exe").arg(running.firstKey())) != treeBuild)
            wrong = QStringLiteral("the one process is not build %1").arg(QString::fromLatin1(treeBuild));
        else
            return QString();
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return wrong;
}

void TestUpdateTrialStart::endAll()
{
    for (const qint64 pid : processesOfInstall().keys())
        ::kill(pid_t(pid), SIGKILL);
    QDeadlineTimer deadline(TestTime::ms(10000));
    while (!processesOfInstall().isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
}

// A launcher that does not exec the program and drops the trial's mark:
// stopping the launcher alone would leave the hung program running the new
// build, and the program alone would be started again by the launcher.
void TestUpdateTrialStart::aHungLauncherReleaseLeavesNothingRunning()
{
    const QString zip = writeHungLauncherRelease();
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("0"), 5000, QStringLiteral("hang"));
    QString last;
    readUntil(child, QStringLiteral("result"), &last);
    QCOMPARE(last, QStringLiteral("result reverted"));
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(TreeSnapshot::of(root()), oldTree);
    const QString wrong = oneInstalledInstance(program());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The old version that came back says why.
    QVERIFY2(AppLog::waitFor(data(), QStringLiteral(" ready\n"), 30000), qPrintable(AppLog::read(data())));
}

// The same launcher, and the process running the trial is killed while it
// waits: the launcher dies with it, the hung program it started does not.
// The next start finds it by the file it runs, ends it, and is the old
// version.
void TestUpdateTrialStart::aHungLauncherReleaseWhoseInstallerIsKilledIsEnded()
{
    const QString zip = writeHungLauncherRelease();
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("wait for the new version"), 60000, QStringLiteral("hang"));
    QString last;
    readUntil(child, QStringLiteral("stopped"), &last);
    QCOMPARE(last, QStringLiteral("stopped"));
    const QString real = root() + QStringLiteral("/bin/kesto-viruz-real");
    QVERIFY2(TestTime::waitFor([&] { return processesOfInstall().values().contains(real); }, 30000),
             qPrintable(QStringList(processesOfInstall().values()).join(QStringLiteral("; "))));
    child.kill();
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(journalState(), QStringLiteral("placed"));

    // The user starts the launcher the install now holds, which stays as
    // the old version's parent: what runs a file of the install is the old
    // version alone.
    QProcess user;
    user.setProcessEnvironment(m_environment);
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(program(), {});
    QVERIFY(user.waitForStarted());
    const auto runningFiles = [this] {
        QStringList files = processesOfInstall().values();
        files.removeIf([this](const QString& file) { return !file.startsWith(root()); });
        return files;
    };
    QVERIFY2(TestTime::waitFor([&] { return runningFiles() == QStringList{program()}; }, 60000),
             qPrintable(runningFiles().join(QStringLiteral("; ")) + QStringLiteral("\n") + AppLog::read(data())));
    QVERIFY2(AppLog::waitFor(data(), QStringLiteral(" ready\n"), 30000), qPrintable(AppLog::read(data())));
    QCOMPARE(buildOf(QStringLiteral("/proc/%1/exe").arg(processesOfInstall().key(program()))), m_build);
    QCOMPARE(TreeSnapshot::of(root()), oldTree);
    QVERIFY2(AppLog::read(data()).contains(QStringLiteral("an interrupted update was undone")), qPrintable(AppLog::read(data())));
}

// The disk fills up as the new version starts: it runs, but cannot record
// that in the journal, and the process that started it is killed before it
// could. The user is not told "updated" until the update is recorded,
// which is tried again while the new version runs; the user's next start
// keeps it running and the update finished.
void TestUpdateTrialStart::aConfirmationTheDiskRefusedStaysConfirmed()
{
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    const auto stripped = [this](const QString& from, const QString& name) {
        const QString to = m_dir->filePath(name);
        return QProcess::execute(QStringLiteral("strip"), {QStringLiteral("-o"), to, from}) == 0 ? contentOf(to) : QByteArray();
    };
    const QByteArray app = stripped(qEnvironmentVariable("KESTO_APP"), QStringLiteral("app"));
    const QByteArray next = stripped(QStringLiteral(KESTO_NEXT_RELEASE), QStringLiteral("next"));
    QVERIFY(!app.isEmpty() && !next.isEmpty());
    // Room for both builds, the new one in the staging folder first.
    m_disk = std::make_unique<ScratchDisk>(2 * (app.size() + next.size()) + 4 * 1024 * 1024);
    QVERIFY2(!m_disk->path().isEmpty(), qPrintable(m_disk->why()));
    m_root = m_disk->path() + QStringLiteral("/install");
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), app}}, m_build);
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), next}}, m_nextBuild);
    writeTree(m_dir->filePath(QStringLiteral("reference")), {{QStringLiteral("bin/kesto-viruz"), next}}, m_nextBuild);
    const QMap<QString, QByteArray> newTree = TreeSnapshot::of(m_dir->filePath(QStringLiteral("reference")));

    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("start the new version,the new version is ready"), 60000);
    QString last;
    readUntil(child, QStringLiteral("stopped"), &last);
    QCOMPARE(last, QStringLiteral("stopped"));
    SmallDisk full(m_disk->path());
    QVERIFY(full.fill());
    child.write("go\n");
    QStringList steps = readUntil(child, QStringLiteral("stopped"), &last);
    QVERIFY2(steps.contains(QStringLiteral("the new version is ready")), qPrintable(steps.join(QLatin1Char(','))));
    child.kill();
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QVERIFY2(journalState() == QStringLiteral("placed"), qPrintable(AppLog::read(data())));
    const QMap<qint64, QString> running = processesOfInstall();
    QCOMPARE(running.size(), 1);
    const qint64 newVersion = running.firstKey();

    const auto shown = [&notifications](const QString& summary) {
        for (const auto& notification : std::as_const(notifications.notifications)) {
            if (notification.summary == summary)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("The update is not finished yet")), 30000);
    QVERIFY(!shown(QStringLiteral("Kesto Viruz was updated")));

    full.release();
    // It answers nothing as the user starts the app again: a start knows it
    // by its confirmation all the same, hands over to it, and ends nothing.
    QCOMPARE(::kill(pid_t(newVersion), SIGSTOP), 0);
    QProcess user;
    user.setProcessEnvironment(m_environment);
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(program(), {});
    QVERIFY(user.waitForStarted());
    const bool ended = AppProcess::ended(user, 60000);
    ::kill(pid_t(newVersion), SIGCONT);
    QVERIFY2(ended, qPrintable(AppProcess::ending(user)));
    QCOMPARE(user.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(root() + QStringLiteral("/.kesto-update.journal")), 30000);
    QCOMPARE(processesOfInstall().keys(), QList<qint64>{newVersion});
    QCOMPARE(TreeSnapshot::of(root()), newTree);
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("Kesto Viruz was updated")), 30000);
    // It dropped the trial's mark for good, from what /proc shows too.
    QVERIFY(!contentOf(QStringLiteral("/proc/%1/environ").arg(newVersion)).contains("KESTO_UPDATE_TRIAL"));
    endAll();
}

// The swap's steps were emptied on the disk while the new version waited
// for its trial: the user's start runs neither build, leaves the install as
// it is, and says which version to install again.
void TestUpdateTrialStart::aDamagedRecordRunsNothingAndSaysWhatToDo()
{
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), m_app}}, m_build);
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), m_next}}, m_nextBuild);
    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("start the new version"), 60000);
    QString last;
    readUntil(child, QStringLiteral("stopped"), &last);
    QCOMPARE(last, QStringLiteral("stopped"));
    child.kill();
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(journalState(), QStringLiteral("placed"));
    const QByteArray journal = contentOf(root() + QStringLiteral("/.kesto-update.journal"));
    QFile steps(root() + QLatin1Char('/') + QJsonDocument::fromJson(journal).object().value(QStringLiteral("staging")).toString()
                + QStringLiteral("/steps"));
    QVERIFY(steps.open(QIODevice::WriteOnly | QIODevice::Truncate));
    steps.close();
    // The lock the killed process left is taken over and let go.
    QFile::remove(root() + QStringLiteral("/.kesto-update.lock"));
    const QMap<QString, QByteArray> damaged = TreeSnapshot::of(root());

    QProcess user;
    user.setProcessEnvironment(m_environment);
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(program(), {});
    QVERIFY(user.waitForStarted());
    QVERIFY(user.waitForFinished(TestTime::ms(60000)));
    QCOMPARE(user.exitStatus(), QProcess::NormalExit);
    QCOMPARE(user.exitCode(), 1);
    QVERIFY2(processesOfInstall().isEmpty(), qPrintable(QStringList(processesOfInstall().values()).join(QLatin1Char(' '))));
    // What it notes of the install, to tell a new install of it later, aside.
    QMap<QString, QByteArray> after = TreeSnapshot::of(root());
    after.remove(QStringLiteral(".kesto-update.doubt"));
    QCOMPARE(after, damaged);
    const QString log = AppLog::read(data());
    QVERIFY2(!log.contains(QStringLiteral("was undone")) && !log.contains(QStringLiteral(" ready\n"))
                 && log.contains(QStringLiteral("Kesto Viruz %1 must be installed again").arg(QString::fromLatin1(m_nextBuild))),
             qPrintable(log));
    const auto told = [&] {
        for (const auto& notification : std::as_const(notifications.notifications)) {
            if (notification.summary == QStringLiteral("Kesto Viruz could not start")
                && notification.body.contains(QStringLiteral("Install Kesto Viruz %1 again").arg(QString::fromLatin1(m_nextBuild))))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(), 10000);

    // Done as it says: the release unpacked over the install. The next start
    // finds it whole and runs it.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), zip, QStringLiteral("-d"), root()});
    QVERIFY(unzip.waitForFinished(TestTime::ms(30000)));
    QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardError().constData());
    QProcess again;
    again.setProcessEnvironment(m_environment);
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(program(), {});
    QVERIFY(again.waitForStarted());
    QVERIFY2(AppLog::waitFor(data(), QStringLiteral(" ready\n"), 30000),
             qPrintable(QStringLiteral("the release unpacked over the install did not start (%1):\n%2")
                            .arg(AppProcess::ending(again), AppLog::read(data()))));
    QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/.kesto-update.journal")));
    endAll();
}

// The user presses Ctrl+Q in the window of the application that put the new
// files in place, as it closes: the key, read only once the window has
// closed, is heard before the trial starts, which then never does.
void TestUpdateTrialStart::aQuitKeyBeforeTheTrialStartsNothing()
{
    const QString starts = m_dir->filePath(QStringLiteral("starts.log"));
    const auto script = [&starts](const QByteArray& build) -> QByteArray {
        return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"kesto-viruz 1.0 build " + build
               + "\"; exit 0; fi\necho \"$*\" >> '" + QFile::encodeName(starts) + "'\nexec sleep 600\n";
    };
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), script("100")}}, "100");
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), script("120")}}, "120");
    QProcess child;
    child.setProcessEnvironment(m_environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install-window"), root(), zip, QStringLiteral("120"),
                                                    QStringLiteral("close the windows"), QStringLiteral("5000")});
    QVERIFY(child.waitForStarted());
    QString last;
    readUntil(child, QStringLiteral("window"), &last);
    QCOMPARE(last, QStringLiteral("window active"));
    readUntil(child, QStringLiteral("stopped"), &last);
    QCOMPARE(last, QStringLiteral("stopped"));
    // Ctrl+Q, through XTest, synchronised with the display before it returns.
    QCOMPARE(QProcess::execute(qEnvironmentVariable("KESTO_FAKE_KEY"),
                               {QStringLiteral("37+"), QStringLiteral("24+"), QStringLiteral("24-"), QStringLiteral("37-")}),
             0);
    child.write("go\n");
    readUntil(child, QStringLiteral("result"), &last);
    QCOMPARE(last, QStringLiteral("result stopped"));
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(TreeSnapshot::of(root()), oldTree);
    QVERIFY(!QFileInfo::exists(starts));
}

// The user starts the app while the old process is about to start the new
// version: that start waits for the outcome instead of running the files
// not yet confirmed, then hands over to the one that runs.
void TestUpdateTrialStart::aStartDuringTheTrialRunsTheInstalledVersion()
{
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), m_app}}, m_build);
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), m_next}}, m_nextBuild);
    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("start the new version"), 60000);
    readUntil(child, QStringLiteral("stopped"));

    QProcess user;
    user.setProcessEnvironment(m_environment);
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(program(), {});
    QVERIFY(user.waitForStarted());
    // Long enough for a start that does not wait to be running already.
    AppLog::waitFor(data(), QStringLiteral(" ready\n"), 5000);
    child.write("go\n");
    QString last;
    readUntil(child, QStringLiteral("result"), &last);
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    const QString wrong = oneInstalledInstance(program());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral(" after ") + last));
    QCOMPARE(last, QStringLiteral("result started"));
    QVERIFY2(AppProcess::ended(user, 60000), qPrintable(AppProcess::ending(user)));
}

// The user starts the app while the new version hangs on its trial start:
// that start says at once that an update is being finished, waits for the
// outcome, then hands over to the version that runs.
void TestUpdateTrialStart::aStartDuringAHangingTrialSaysSo()
{
    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), m_app}}, m_build);
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), m_next}}, m_nextBuild);
    QProcess child;
    startChild(child, zip, m_nextBuild, QStringLiteral("wait for the new version"), 15000, QStringLiteral("hang"));
    QString last;
    readUntil(child, QStringLiteral("stopped"), &last);
    QCOMPARE(last, QStringLiteral("stopped"));
    child.write("go\n");

    QProcess user;
    user.setProcessEnvironment(m_environment);
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(program(), {});
    QVERIFY(user.waitForStarted());
    const auto said = [&notifications] {
        for (const auto& notification : std::as_const(notifications.notifications)) {
            if (notification.summary == QStringLiteral("Kesto Viruz is finishing an update…"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(said(), TestTime::ms(1000));
    QVERIFY(user.state() == QProcess::Running);

    readUntil(child, QStringLiteral("result"), &last);
    QCOMPARE(last, QStringLiteral("result reverted"));
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    const QString wrong = oneInstalledInstance(program());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY2(AppProcess::ended(user, 60000), qPrintable(AppProcess::ending(user)));
}

// Releases whose program lies in lib/, started by a launcher in bin/: the
// install is the whole tree, whatever file runs.
void TestUpdateTrialStart::aLibLayoutKilledAnywhereRecoversAndUpdatesAgain()
{
    const QString real = root() + QStringLiteral("/lib/kesto-viruz/kesto-viruz-bin");
    const QMap<QString, QByteArray> oldFiles{{QStringLiteral("bin/kesto-viruz"), libLauncher},
                                             {QStringLiteral("lib/kesto-viruz/kesto-viruz-bin"), m_app}};
    const QMap<QString, QByteArray> newFiles{{QStringLiteral("bin/kesto-viruz"), libLauncher},
                                             {QStringLiteral("lib/kesto-viruz/kesto-viruz-bin"), m_next}};
    const QString zip = writeRelease(newFiles, m_nextBuild);
    QStringList killedAt;
    for (int stopAt = 1;; ++stopAt) {
        endAll();
        writeTree(root(), oldFiles, m_build);
        QFile::remove(QDir(data()).filePath(QStringLiteral("kesto.log")));
        QProcess child;
        startChild(child, zip, m_nextBuild, QString::number(stopAt), 60000);
        QString last;
        const QStringList steps = readUntil(child, QStringLiteral("stopped"), &last);
        const bool finished = last.startsWith(QStringLiteral("result"));
        QProcess app;
        if (finished) {
            QCOMPARE(last, QStringLiteral("result started"));
            QVERIFY(child.waitForFinished(TestTime::ms(10000)));
        } else {
            killedAt.append(steps.value(steps.size() - 1));
            child.kill();
            QVERIFY(child.waitForFinished(TestTime::ms(10000)));
            app.setProcessEnvironment(m_environment);
            app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // A process of the install seen now may be ending on its own (a
            // trial whose installer is gone): the user starts the
            // application once nothing of it runs.
            const QDeadlineTimer deadline(TestTime::ms(60000));
            while (!AppLog::read(data()).contains(QStringLiteral(" ready\n")) && !deadline.hasExpired()) {
                if (app.state() == QProcess::NotRunning && processesOfInstall().isEmpty()) {
                    app.start(program(), {});
                    QVERIFY(app.waitForStarted());
                }
                QTest::qWait(100);
            }
            QVERIFY2(AppLog::read(data()).contains(QStringLiteral(" ready\n")),
                     qPrintable(QStringLiteral("nothing came up after a kill at %1; running: %2; log:\n%3")
                                    .arg(killedAt.last(), QStringList(processesOfInstall().values()).join(QStringLiteral("; ")),
                                         AppLog::read(data()))));
        }
        const QString wrong = oneInstalledInstance(real);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral(" after a kill at ") + killedAt.join(QLatin1Char(','))));
        // Gone, or final: a version that confirmed itself runs, and the next start tidies up.
        const QByteArray journal = contentOf(root() + QStringLiteral("/.kesto-update.journal"));
        QVERIFY2(journal.isEmpty() || QJsonDocument::fromJson(journal).object().value(QStringLiteral("state")) == QStringLiteral("committed"),
                 qPrintable(QStringLiteral("the swap was left half-way after a kill at ") + killedAt.join(QLatin1Char(',')) + AppLog::read(data())));
        endAll();
        app.waitForFinished(TestTime::ms(5000));
        if (finished)
            break;
    }
    QVERIFY2(killedAt.contains(QStringLiteral("wait for the new version")), qPrintable(killedAt.join(QLatin1Char(','))));

    // The new version, running from lib/, names its install as the whole tree.
    const UpdateTree::Install install = UpdateTree::installOf(real);
    QCOMPARE(install.root, root());
    QCOMPARE(install.program, program());
    const QByteArray third = QByteArray::number(m_nextBuild.toInt() + 1);
    const QString again = writeRelease({{QStringLiteral("bin/kesto-viruz"), libLauncher},
                                        {QStringLiteral("lib/kesto-viruz/kesto-viruz-bin"), ReleaseArchive::program(QString::fromLatin1(third))}},
                                       third);
    endAll();
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), install.root, again, QString::fromLatin1(third)});
    QVERIFY(child.waitForFinished(TestTime::ms(60000)));
    QVERIFY2(child.readAllStandardOutput().contains("result installed"), "a second update was not installed");
    QCOMPARE(contentOf(root() + QStringLiteral("/share/kesto-viruz/version")).trimmed(), third);
}

QTEST_GUILESS_MAIN(TestUpdateTrialStart)
#include "TestUpdateTrialStart.moc"
