#include "updater/UpdateTree.h"

#include "AppLog.h"
#include "AppProcess.h"
#include "ReleaseArchive.h"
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
    void aStartDuringTheTrialRunsTheInstalledVersion();
    void aLibLayoutKilledAnywhereRecoversAndUpdatesAgain();

private:
    QString root() const { return m_dir->filePath(QStringLiteral("install")); }
    QString program() const { return root() + QStringLiteral("/bin/kesto-viruz"); }
    QString data() const { return m_dir->filePath(QStringLiteral("data")); }
    // Writes a tree at `at` of files (relative name, content; all runnable
    // under bin/ and lib/) and the version file naming build.
    void writeTree(const QString& at, const QMap<QString, QByteArray>& files, const QByteArray& build);
    QString writeRelease(const QMap<QString, QByteArray>& files, const QByteArray& build);
    // The processes running a file of the install, deleted ones too.
    QMap<qint64, QString> processesOfInstall() const;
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

const QByteArray nonExecLauncher = "#!/bin/sh\n\"$(dirname \"$0\")/kesto-viruz-real\" \"$@\"\n";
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
    QVERIFY(QDir().mkpath(data()));
    m_environment = AppProcess::environment(data(), QStringLiteral("http://127.0.0.1:9"));
}

void TestUpdateTrialStart::cleanup()
{
    endAll();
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

QMap<qint64, QString> TestUpdateTrialStart::processesOfInstall() const
{
    QMap<qint64, QString> found;
    const QString inside = root() + QLatin1Char('/');
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QString exe = number ? QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) : QString();
        if (exe.startsWith(inside))
            found.insert(pid, exe);
    }
    return found;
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

// A launcher that does not exec the program: stopping the launcher alone
// would leave the hung program running the new build.
void TestUpdateTrialStart::aHungLauncherReleaseLeavesNothingRunning()
{
    writeTree(root(), {{QStringLiteral("bin/kesto-viruz"), m_app}}, m_build);
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    const QString zip = writeRelease({{QStringLiteral("bin/kesto-viruz"), nonExecLauncher},
                                      {QStringLiteral("bin/kesto-viruz-real"), m_next}},
                                     m_nextBuild);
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
