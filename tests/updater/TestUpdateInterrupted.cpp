#include "platform/ZipArchive.h"

#include "AppLog.h"
#include "AppProcess.h"
#include "ReleaseArchive.h"
#include "TreeSnapshot.h"
#include "Wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The application itself, installed in a folder of the test's and updated by
// a child process that installs and starts the new version as the
// application does. The child is killed at every step of the swap, of the
// new version's trial start, of the commit and of the undoing; then the
// installed program is started as a user would. Whatever the moment, the
// version that runs is the one the folder holds, a version that confirmed
// itself stays, and no process of the trial is left behind.
class TestUpdateInterrupted final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void killedAnywhereTheInstalledVersionRuns_data();
    void killedAnywhereTheInstalledVersionRuns();
    void aLauncherReleaseKilledHalfwayRunsTheOldBuild_data();
    void aLauncherReleaseKilledHalfwayRunsTheOldBuild();

private:
    QString root() const { return m_dir->filePath(QStringLiteral("install")); }
    QString program() const { return m_dir->filePath(QStringLiteral("install/bin/kesto-viruz")); }
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    // Writes an install at `at` whose program is bytes and whose version file names build.
    void writeTree(const QString& at, const QByteArray& bytes, const QByteArray& build);
    // The archive of a release of entries; its path.
    QString writeRelease(const QList<ZipArchive::Entry>& entries);
    // The processes running a program of the install, with their command lines.
    QMap<qint64, QString> processesOfInstall() const;
    // The state the update journal records, "" without one.
    QString journalState() const;
    // Starts the installed program as a user would; the process id of the
    // instance that then runs, 0 when none does (why is in the test's output).
    // The pid of the instance that runs after app started, or 0 with why in failure.
    qint64 startInstalled(QProcess& app, QString& failure);
    void checkRunningVersion(qint64 pid, const QMap<QString, QByteArray>& newTree, bool confirmed);
    void endAll();

    QByteArray m_app;
    QByteArray m_build;
    QByteArray m_nextBuild;
    QMap<QString, QByteArray> m_oldTree;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcessEnvironment m_environment;
};

namespace {

// The tree less what an updater killed after its swap leaves for the next
// start to remove: its staging folder and its lock.
QMap<QString, QByteArray> withoutLeftovers(QMap<QString, QByteArray> tree)
{
    for (auto it = tree.begin(); it != tree.end();) {
        const bool left = it.key().startsWith(QStringLiteral(".kesto-update-")) || it.key() == QStringLiteral(".kesto-update.lock");
        it = left ? tree.erase(it) : std::next(it);
    }
    return tree;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The build a program answers "--version" with, "" when it does not.
QByteArray buildOf(const QString& program)
{
    QProcess run;
    run.start(program, {QStringLiteral("--version")});
    if (!run.waitForFinished(TestTime::ms(20000)) || run.exitCode() != 0)
        return QByteArray();
    return run.readAllStandardOutput().trimmed().split(' ').last();
}

} // namespace

void TestUpdateInterrupted::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    m_build = buildOf(qEnvironmentVariable("KESTO_APP"));
    m_nextBuild = buildOf(QStringLiteral(KESTO_NEXT_RELEASE));
    QVERIFY(!m_build.isEmpty());
    m_app = contentOf(qEnvironmentVariable("KESTO_APP"));
    QVERIFY2(m_nextBuild.toInt() > m_build.toInt(), m_nextBuild.constData());
}

void TestUpdateInterrupted::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(data()));
    m_environment = AppProcess::environment(data(), QStringLiteral("http://127.0.0.1:9"));
    writeTree(root(), m_app, m_build);
    m_oldTree = TreeSnapshot::of(root());
}

void TestUpdateInterrupted::cleanup()
{
    endAll();
}

void TestUpdateInterrupted::writeTree(const QString& at, const QByteArray& bytes, const QByteArray& build)
{
    QDir(at).removeRecursively();
    const auto write = [&at](const QString& name, const QByteArray& content, QFile::Permissions mode) {
        QVERIFY(QDir().mkpath(QFileInfo(QDir(at).filePath(name)).path()));
        QFile file(QDir(at).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(file.setPermissions(mode));
    };
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    write(QStringLiteral("bin/kesto-viruz"), bytes, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    write(QStringLiteral("share/kesto-viruz/version"), build + '\n', readable);
}

QString TestUpdateInterrupted::writeRelease(const QList<ZipArchive::Entry>& entries)
{
    const QString zip = m_dir->filePath(QStringLiteral("release.zip"));
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReleaseArchive::bytes(entries)) < 0)
        qWarning("the release cannot be written: %s", qPrintable(file.errorString()));
    return zip;
}

QMap<qint64, QString> TestUpdateInterrupted::processesOfInstall() const
{
    QMap<qint64, QString> found;
    const QString inside = root() + QLatin1Char('/');
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        const QString command = QString::fromLocal8Bit(contentOf(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' '));
        if (exe.startsWith(inside))
            found.insert(pid, command.trimmed() + QStringLiteral(" [") + exe + QLatin1Char(']'));
    }
    return found;
}

QString TestUpdateInterrupted::journalState() const
{
    const QByteArray journal = contentOf(QDir(root()).filePath(QStringLiteral(".kesto-update.journal")));
    return QJsonDocument::fromJson(journal).object().value(QStringLiteral("state")).toString();
}

qint64 TestUpdateInterrupted::startInstalled(QProcess& app, QString& failure)
{
    const QMap<qint64, QString> running = processesOfInstall();
    if (running.isEmpty())
        QFile::remove(QDir(data()).filePath(QStringLiteral("kesto.log")));
    app.setProcessEnvironment(m_environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(program(), {});
    if (!app.waitForStarted()) {
        failure = QStringLiteral("the installed program did not start: ") + app.errorString();
        return 0;
    }
    if (running.isEmpty()) {
        if (!AppLog::waitFor(data(), QStringLiteral(" ready\n"), 30000)) {
            failure = QStringLiteral("the started program never said it was ready (%1); its log: %2")
                          .arg(AppProcess::ending(app), AppLog::read(data()));
            return 0;
        }
        return app.processId();
    }
    // A second start hands over to the instance that runs and ends.
    if (!AppProcess::ended(app, 30000)) {
        failure = QStringLiteral("a second start did not hand over to the running instance and end: ")
                  + AppProcess::ending(app);
        return 0;
    }
    return running.firstKey();
}

void TestUpdateInterrupted::endAll()
{
    const QMap<qint64, QString> running = processesOfInstall();
    for (auto it = running.cbegin(); it != running.cend(); ++it)
        ::kill(pid_t(it.key()), SIGKILL);
    QDeadlineTimer deadline(TestTime::ms(10000));
    while (!processesOfInstall().isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
}

void TestUpdateInterrupted::killedAnywhereTheInstalledVersionRuns_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("trialMs");
    QTest::newRow("a release that confirms itself") << "" << 60000;
    QTest::newRow("a release that crashes at its first start") << "crash" << 60000;
    QTest::newRow("a release that hangs at its first start") << "hang" << 3000;
}

void TestUpdateInterrupted::killedAnywhereTheInstalledVersionRuns()
{
    QFETCH(QString, failure);
    QFETCH(int, trialMs);
    const bool confirms = failure.isEmpty();
    const QByteArray newProgram = contentOf(QStringLiteral(KESTO_NEXT_RELEASE));
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), newProgram, 0755},
                                      {QStringLiteral("share/kesto-viruz/version"), m_nextBuild + '\n', 0644}});
    writeTree(m_dir->filePath(QStringLiteral("reference")), newProgram, m_nextBuild);
    const QMap<QString, QByteArray> newTree = TreeSnapshot::of(m_dir->filePath(QStringLiteral("reference")));
    QProcessEnvironment installing = m_environment;
    installing.insert(QStringLiteral("KESTO_TEST_TRIAL_FAILURE"), failure);

    QStringList killedAt;
    for (int stopAt = 1;; ++stopAt) {
        writeTree(root(), m_app, m_build);
        QFile::remove(QDir(data()).filePath(QStringLiteral("kesto.log")));
        QProcess child;
        child.setProcessEnvironment(installing);
        // The new version inherits it: a closed pipe must not be what ends it.
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), zip, QString::fromLatin1(m_nextBuild),
                                                        QString::number(stopAt), QString::number(trialMs)});
        QVERIFY(child.waitForStarted());
        QStringList steps;
        QString last;
        while (last != QStringLiteral("stopped") && !last.startsWith(QStringLiteral("result"))) {
            if (!child.canReadLine() && !child.waitForReadyRead(TestTime::ms(trialMs + 30000)))
                QFAIL(qPrintable(QStringLiteral("the child stopped talking after: ") + steps.join(QLatin1Char(','))));
            while (child.canReadLine() && last != QStringLiteral("stopped") && !last.startsWith(QStringLiteral("result"))) {
                last = QString::fromUtf8(child.readLine()).trimmed();
                if (last.startsWith(QStringLiteral("step ")))
                    steps.append(last.section(QLatin1Char(' '), 2));
            }
        }
        const bool finished = last.startsWith(QStringLiteral("result"));
        if (finished) {
            QVERIFY(child.waitForFinished(TestTime::ms(10000)));
            QCOMPARE(last, confirms ? QStringLiteral("result started") : QStringLiteral("result reverted"));
        } else {
            killedAt.append(steps.last());
            child.kill();
            QVERIFY(child.waitForFinished(TestTime::ms(10000)));
        }
        // Only a version that confirmed itself outlives the process that
        // started it; anything else of the trial ends with it. A trial that
        // failed starts the old version again.
        // With the journal gone the swap is final, even when a kill left the
        // staging folder and the lock for the next start to clear.
        const auto confirmed = [&] {
            return journalState() == QStringLiteral("committed")
                   || (journalState().isEmpty() && withoutLeftovers(TreeSnapshot::of(root())) == newTree);
        };
        const auto settled = [&] {
            const qsizetype left = processesOfInstall().size();
            return left == 0 || (left == 1 && (confirmed() || (finished && !confirms)));
        };
        QDeadlineTimer settling(TestTime::ms(15000));
        while (!settled() && !settling.hasExpired())
            QTest::qWait(20);
        QVERIFY2(settled(), qPrintable(QStringLiteral("after %1, left running: %2")
                                           .arg(steps.last(), QStringList(processesOfInstall().values())
                                                                  .join(QStringLiteral("; ")))));
        if (finished && !confirms)
            QVERIFY2(AppLog::waitFor(data(), QStringLiteral(" ready\n"), 30000), qPrintable(AppLog::read(data())));
        const bool wasConfirmed = confirmed();

        QProcess app;
        QString failure;
        const qint64 instance = startInstalled(app, failure);
        QVERIFY2(instance != 0, qPrintable(QStringLiteral("killed at %1: %2").arg(steps.last(), failure)));
        checkRunningVersion(instance, newTree, wasConfirmed);
        if (QTest::currentTestFailed()) {
            qWarning("killed at %s", qPrintable(steps.last()));
            return;
        }
        endAll();
        app.waitForFinished(TestTime::ms(5000));
        QVERIFY2(processesOfInstall().isEmpty(), "the application did not end");
        if (finished)
            break;
    }
    const QString steps = killedAt.join(QLatin1Char(','));
    for (const QString& kind : {QStringLiteral("put in bin/kesto-viruz"), QStringLiteral("start the new version"),
                                QStringLiteral("wait for the new version")})
        QVERIFY2(steps.contains(kind), qPrintable(steps));
    QVERIFY2(steps.contains(confirms ? QStringLiteral("state committed") : QStringLiteral("put back bin/kesto-viruz")),
             qPrintable(steps));
    qInfo("killed at %lld steps: %s", qint64(killedAt.size()), qPrintable(steps));
}

void TestUpdateInterrupted::aLauncherReleaseKilledHalfwayRunsTheOldBuild_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("journal");
    QTest::newRow("every file swapped in") << "state placed" << "swapping";
    QTest::newRow("placed, before the trial") << "trial" << "placed";
}

// A release whose program is a script starting another file: started after
// a kill, that file runs first, and the recovery takes it out again. What
// then runs is the old build the install holds, never the file taken out.
void TestUpdateInterrupted::aLauncherReleaseKilledHalfwayRunsTheOldBuild()
{
    QFETCH(QString, stopAt);
    QFETCH(QString, journal);
    const QByteArray launcher = "#!/bin/sh\nexec \"$(dirname \"$0\")/kesto-viruz-real\" \"$@\"\n";
    const QByteArray real = contentOf(QStringLiteral(KESTO_NEXT_RELEASE));
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), launcher, 0755},
                                      {QStringLiteral("bin/kesto-viruz-real"), real, 0755},
                                      {QStringLiteral("share/kesto-viruz/version"), m_nextBuild + '\n', 0644}});
    QProcess child;
    child.setProcessEnvironment(m_environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QStringLiteral(KESTO_UPDATE_CHILD),
                {QStringLiteral("install"), root(), zip, QString::fromLatin1(m_nextBuild), stopAt, QStringLiteral("60000")});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QVERIFY2(Wait::forOutput(child, said, "stopped\n", 30000),
             qPrintable(QStringLiteral("the install never held at \"%1\" (%2); it said: %3")
                            .arg(stopAt, AppProcess::ending(child), QString::fromUtf8(said))));
    child.kill();
    QVERIFY(child.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(journalState(), journal);
    QCOMPARE(contentOf(program()), launcher);

    QProcess app;
    QString failure;
    const qint64 instance = startInstalled(app, failure);
    QVERIFY2(instance != 0, qPrintable(failure));
    checkRunningVersion(instance, m_oldTree, false);
    QCOMPARE(TreeSnapshot::of(root()), m_oldTree);
    endAll();
    app.waitForFinished(TestTime::ms(5000));
}

void TestUpdateInterrupted::checkRunningVersion(qint64 pid, const QMap<QString, QByteArray>& newTree, bool confirmed)
{
    const QMap<QString, QByteArray> tree = TreeSnapshot::of(root());
    QVERIFY2(tree == m_oldTree || tree == newTree, "the install is neither the old tree nor the new one");
    if (confirmed)
        QVERIFY2(tree == newTree, "a version that confirmed itself was taken out again");
    const QByteArray treeBuild = contentOf(root() + QStringLiteral("/share/kesto-viruz/version")).trimmed();
    // The running process's own answer, from the very file it runs.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    QCOMPARE(buildOf(exe), treeBuild);
    QCOMPARE(QFile::symLinkTarget(exe), program());
    QVERIFY2(AppLog::read(data()).contains(QStringLiteral("launched, bundle=") + program() + QLatin1Char('\n')),
             qPrintable(AppLog::read(data())));
}

QTEST_GUILESS_MAIN(TestUpdateInterrupted)
#include "TestUpdateInterrupted.moc"
