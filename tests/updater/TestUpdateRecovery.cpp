#include "platform/ZipArchive.h"
#include "updater/UpdateTree.h"
#include "updater/UpdateStartup.h"
#include "updater/UpdateTrial.h"

#include "AdoptedProcesses.h"
#include "AppProcess.h"
#include "ReadOnlyFolder.h"
#include "ReleaseArchive.h"
#include "TempDataDir.h"
#include "TreeSnapshot.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// An install swapped by a child process that is killed at every step of the
// swap and of its undoing: the start-up recovery always leaves the old tree
// or the new one, whole, with a program that starts. Two installs on one
// folder never mix, and a new version that does not really start is undone.
class TestUpdateRecovery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void killedAtEveryStepRecovers_data();
    void killedAtEveryStepRecovers();
    void twoInstallsOnOneFolderNeverMix();
    void anUndoThatFailsKeepsTheOldFiles_data();
    void anUndoThatFailsKeepsTheOldFiles();
    void recoveryRemovesLeftoversAndSparesAnInstallInProgress();
    void aSwapJournaledByTheVersionBeforeRecovers_data();
    void aSwapJournaledByTheVersionBeforeRecovers();
    void theNewVersionMustReallyStart_data();
    void theNewVersionMustReallyStart();
    void theInstallIsFoundHoweverDeepItsProgramLies_data();
    void theInstallIsFoundHoweverDeepItsProgramLies();
    void aVersionThatConfirmedItselfIsNeverUndone_data();
    void aVersionThatConfirmedItselfIsNeverUndone();
    void aDamagedRecordLeavesTheInstallAsItIs_data();
    void aDamagedRecordLeavesTheInstallAsItIs();
    void aDamagedJournalKeepsThePreviousVersion_data();
    void aDamagedJournalKeepsThePreviousVersion();
    void installingAgainOverADamagedSwapStarts_data();
    void installingAgainOverADamagedSwapStarts();
    void anOlderStepsFileThatLostALineIsLeftAsItIs();
    void theStepsAreOnTheDiskBeforeTheJournalNamesThem();
    void aKillAsTheJournalIsReplacedLeavesNothingBehind();
    void anUndoThatFailsManyTimesNamesTen();

private:
    QString root() const { return m_dir->filePath(QStringLiteral("install")); }
    void writeOldTree(const QString& at);
    QString archive(const QList<ZipArchive::Entry>& entries);
    // The tree a whole install of entries leaves.
    QMap<QString, QByteArray> installedTree(const QList<ZipArchive::Entry>& entries, const QString& version);
    QString startedBuild() const;
    // Entries put in place by a child process stopped and killed at the step
    // stopAt, or whole and not yet confirmed when it is "".
    void placeUntil(const QString& stopAt, const QList<ZipArchive::Entry>& entries);
    QString journalPath() const { return QDir(root()).filePath(QStringLiteral(".kesto-update.journal")); }

    // Whatever it logs or saves goes here, not into the home's data folder.
    TempDataDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The versions a trial starts are detached from this test.
    AdoptedProcesses m_adopted;
};

namespace {

const QString program = QStringLiteral("bin/kesto-viruz");

void write(const QString& path, const QByteArray& bytes, QFile::Permissions mode = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (mode)
        file.setPermissions(mode);
}

} // namespace

void TestUpdateRecovery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    writeOldTree(root());
}

void TestUpdateRecovery::cleanup()
{
    AdoptedProcesses::endAll();
}

// Build 100 as it was installed, with a file of the user's the update leaves alone.
void TestUpdateRecovery::writeOldTree(const QString& at)
{
    QDir(at).removeRecursively();
    write(at + QStringLiteral("/bin/kesto-viruz"), ReleaseArchive::program(QStringLiteral("100")),
          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    write(at + QStringLiteral("/share/kesto-viruz/version"), "100\n");
    write(at + QStringLiteral("/share/applications/kesto-viruz.desktop"), "[Desktop Entry]\nName=Old\n");
    write(at + QStringLiteral("/share/kesto/notes.txt"), "kept");
}

QString TestUpdateRecovery::archive(const QList<ZipArchive::Entry>& entries)
{
    const QString path = m_dir->filePath(QStringLiteral("release-%1.zip").arg(QDir(m_dir->path()).count()));
    write(path, ReleaseArchive::bytes(entries));
    return path;
}

QMap<QString, QByteArray> TestUpdateRecovery::installedTree(const QList<ZipArchive::Entry>& entries,
                                                            const QString& version)
{
    const QString other = m_dir->filePath(QStringLiteral("reference"));
    writeOldTree(other);
    const std::shared_ptr<QLockFile> held = UpdateTree::lock(other);
    const UpdateTree::Result result = UpdateTree::place(ReleaseArchive::Opened(entries).reader(), other, program, version);
    if (result.kind != UpdateTree::Result::Kind::installed || !UpdateTree::commit(other))
        qFatal("the reference install failed: %s", qPrintable(result.reason));
    held->unlock();
    return TreeSnapshot::of(other);
}

// The build the tree's program answers as, "" when it does not start.
QString TestUpdateRecovery::startedBuild() const
{
    QProcess run;
    run.start(QDir(root()).filePath(program), {QStringLiteral("--version")});
    if (!run.waitForFinished(TestTime::ms(10000)) || run.exitCode() != 0)
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed().section(QLatin1Char(' '), -1);
}

void TestUpdateRecovery::placeUntil(const QString& stopAt, const QList<ZipArchive::Entry>& entries)
{
    if (stopAt.isEmpty()) {
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
        QCOMPARE(UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120")).kind,
                 UpdateTree::Result::Kind::installed);
        return;
    }
    QProcess child;
    child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries), QStringLiteral("120"), stopAt});
    QByteArray said;
    QVERIFY2(Wait::forOutput(child, said, "stopped", 20000), said.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // The lock the killed process left is taken over and let go.
    QFile::remove(QDir(root()).filePath(QStringLiteral(".kesto-update.lock")));
}

void TestUpdateRecovery::killedAtEveryStepRecovers_data()
{
    QTest::addColumn<bool>("starts");
    QTest::newRow("an install that goes through") << true;
    // Its program fails the "--version" check: every step is undone again.
    QTest::newRow("an install that is rolled back") << false;
}

void TestUpdateRecovery::killedAtEveryStepRecovers()
{
    QFETCH(bool, starts);
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    // A folder and a file the old tree does not have.
    entries.append({QStringLiteral("share/icons/kesto-viruz.svg"), "<svg/>", 0644});
    if (!starts)
        entries.first().bytes = "#!/bin/sh\nexit 3\n";
    const QString zip = archive(entries);
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    const QMap<QString, QByteArray> newTree = starts ? installedTree(entries, QStringLiteral("120")) : oldTree;

    QStringList killedAt;
    QStringList allSteps;
    QSet<QString> outcomes;
    for (int stopAt = 1;; ++stopAt) {
        writeOldTree(root());
        QProcess child;
        child.start(QStringLiteral(KESTO_UPDATE_CHILD),
                    {QStringLiteral("install"), root(), zip, QStringLiteral("120"), QString::number(stopAt)});
        QVERIFY(child.waitForStarted());
        QStringList steps;
        QString last;
        while (last != QStringLiteral("stopped") && !last.startsWith(QStringLiteral("result"))) {
            if (!child.canReadLine() && !child.waitForReadyRead(TestTime::ms(20000)))
                QFAIL(qPrintable(QStringLiteral("the child stopped talking after: ") + steps.join(QLatin1Char(','))));
            while (child.canReadLine() && last != QStringLiteral("stopped") && !last.startsWith(QStringLiteral("result"))) {
                last = QString::fromUtf8(child.readLine()).trimmed();
                if (last.startsWith(QStringLiteral("step ")))
                    steps.append(last.section(QLatin1Char(' '), 2));
            }
        }
        if (last.startsWith(QStringLiteral("result"))) {
            child.waitForFinished();
            QVERIFY2(last.startsWith(starts ? QStringLiteral("result installed") : QStringLiteral("result didNotStart")),
                     qPrintable(last));
            QCOMPARE(TreeSnapshot::of(root()), newTree);
            allSteps = steps;
            break;
        }
        killedAt.append(steps.last());
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());

        const UpdateTree::Recovery recovery = UpdateTree::recover(root());
        QVERIFY2(recovery.kind != UpdateTree::Recovery::Kind::failed && recovery.kind != UpdateTree::Recovery::Kind::busy,
                 qPrintable(recovery.reason));
        const QMap<QString, QByteArray> after = TreeSnapshot::of(root());
        QVERIFY2(after == oldTree || after == newTree, qPrintable(QStringLiteral("killed at ") + steps.last()));
        const QString build = startedBuild();
        QCOMPARE(build, after == oldTree ? QStringLiteral("100") : QStringLiteral("120"));
        outcomes.insert(build);
    }
    // Killed at every step there is: those of the swap, and those of its undoing.
    QCOMPARE(killedAt, allSteps);
    const QString steps = killedAt.join(QLatin1Char(','));
    // A kill as the journal is replaced leaves its temporary file, and as
    // the steps are written theirs: the recovery removes them too.
    for (const QString& kind : {QStringLiteral("journal"), QStringLiteral("create"), QStringLiteral("set aside"),
                                QStringLiteral("put in"), QStringLiteral("run --version"), QStringLiteral("commit journal"),
                                QStringLiteral("write steps")})
        QVERIFY2(steps.contains(kind), qPrintable(steps));
    if (starts) {
        QVERIFY2(steps.contains(QStringLiteral("state committed")), qPrintable(steps));
        QCOMPARE(outcomes, (QSet<QString>{QStringLiteral("100"), QStringLiteral("120")}));
    } else {
        for (const QString& kind : {QStringLiteral("put back"), QStringLiteral("take out"), QStringLiteral("remove share")})
            QVERIFY2(steps.contains(kind), qPrintable(steps));
        QCOMPARE(outcomes, QSet<QString>{QStringLiteral("100")});
    }
    qInfo("killed at %lld steps: %s", qint64(killedAt.size()), qPrintable(steps));
}

void TestUpdateRecovery::twoInstallsOnOneFolderNeverMix()
{
    const QList<ZipArchive::Entry> first = ReleaseArchive::entries(QStringLiteral("120"));
    const QList<ZipArchive::Entry> second = ReleaseArchive::entries(QStringLiteral("130"));
    const QString firstZip = archive(first);
    const QString secondZip = archive(second);
    const QMap<QString, QByteArray> firstTree = installedTree(first, QStringLiteral("120"));
    const QMap<QString, QByteArray> secondTree = installedTree(second, QStringLiteral("130"));

    // One install is half-way through its swap when the other one starts.
    writeOldTree(root());
    QProcess holding;
    holding.start(QStringLiteral(KESTO_UPDATE_CHILD),
                  {QStringLiteral("install"), root(), firstZip, QStringLiteral("120"), QStringLiteral("6")});
    QVERIFY(holding.waitForStarted());
    QByteArray said;
    QVERIFY2(Wait::forOutput(holding, said, "stopped", 20000),
             qPrintable(QStringLiteral("the first install never held half-way through its swap (%1); it said: %2")
                            .arg(AppProcess::ending(holding), QString::fromUtf8(said))));
    QProcess late;
    late.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), secondZip, QStringLiteral("130")});
    QVERIFY(late.waitForFinished(TestTime::ms(20000)));
    QCOMPARE(late.readAllStandardOutput().trimmed(), QByteArray("result locked"));
    holding.write("go\n");
    QVERIFY(holding.waitForFinished(TestTime::ms(20000)));
    QVERIFY2(holding.readAllStandardOutput().contains("result installed"), said.constData());
    QCOMPARE(TreeSnapshot::of(root()), firstTree);

    // Started together, again and again: whoever wins, the tree is whole.
    for (int round = 0; round < 4; ++round) {
        writeOldTree(root());
        QProcess a;
        QProcess b;
        a.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), firstZip, QStringLiteral("120")});
        b.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), secondZip, QStringLiteral("130")});
        QVERIFY(a.waitForFinished(TestTime::ms(20000)));
        QVERIFY(b.waitForFinished(TestTime::ms(20000)));
        const QByteArray results = a.readAllStandardOutput() + b.readAllStandardOutput();
        QVERIFY2(results.contains("result installed"), results.constData());
        const QMap<QString, QByteArray> after = TreeSnapshot::of(root());
        QVERIFY2(after == firstTree || after == secondTree, results.constData());
    }
}

void TestUpdateRecovery::anUndoThatFailsKeepsTheOldFiles_data()
{
    QTest::addColumn<bool>("halfway");
    QTest::newRow("the swap fails half-way") << true;
    QTest::newRow("the new program does not start") << false;
}

// When an old file cannot be put back, it exists only in the staging folder:
// that folder stays, the failure is told, and the next start puts it back.
void TestUpdateRecovery::anUndoThatFailsKeepsTheOldFiles()
{
    QFETCH(bool, halfway);
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    // The version file is replaced before the swap reaches the desktop file.
    std::swap(entries[1], entries[3]);
    std::unique_ptr<ReadOnlyFolder> blocked;
    if (halfway) {
        blocked = std::make_unique<ReadOnlyFolder>(QDir(root()).filePath(QStringLiteral("share/applications")));
        QVERIFY(blocked->isReadOnly());
    } else {
        entries[0].bytes = "#!/bin/sh\nexit 3\n";
    }
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    // A file that was replaced finds its folder read-only when it is put back.
    const QString stuckFile = halfway ? QStringLiteral("share/kesto-viruz/version") : program;
    std::unique_ptr<ReadOnlyFolder> stuck;
    UpdateTree::setStepHook([&](const QString& step) {
        if (!stuck && step == QStringLiteral("put back ") + stuckFile)
            stuck = std::make_unique<ReadOnlyFolder>(QFileInfo(QDir(root()).filePath(stuckFile)).path());
    });
    const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
    const UpdateTree::Result result =
        UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120"));
    UpdateTree::setStepHook({});
    held->unlock();
    QVERIFY(stuck);
    QVERIFY2(result.kind == UpdateTree::Result::Kind::mixed, qPrintable(result.reason));
    QVERIFY(TreeSnapshot::of(root()) != before);

    stuck.reset();
    blocked.reset();
    const UpdateTree::Recovery recovery = UpdateTree::recover(root());
    QCOMPARE(recovery.kind, UpdateTree::Recovery::Kind::undone);
    QCOMPARE(TreeSnapshot::of(root()), before);
    QCOMPARE(startedBuild(), QStringLiteral("100"));
}

void TestUpdateRecovery::recoveryRemovesLeftoversAndSparesAnInstallInProgress()
{
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    write(QDir(root()).filePath(QStringLiteral(".kesto-update-0d1e/new/bin/kesto-viruz")), QByteArray(4096, 'x'));
    write(QDir(root()).filePath(QStringLiteral(".kesto-write-AbCdEf")), {});
    {
        // Another process is installing: its staging folder is not a leftover.
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
        QVERIFY(held);
        QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::busy);
        QVERIFY(QFileInfo::exists(QDir(root()).filePath(QStringLiteral(".kesto-update-0d1e"))));
    }
    {
        // A folder this process may not write is no sign of another install.
        const ReadOnlyFolder readOnly(root());
        QVERIFY(readOnly.isReadOnly());
        QCOMPARE(UpdateTree::recover(root()).reason, root() + QStringLiteral(" cannot be written"));
    }
    const UpdateTree::Recovery recovery = UpdateTree::recover(root());
    QCOMPARE(recovery.kind, UpdateTree::Recovery::Kind::nothing);
    QCOMPARE(recovery.removed.size(), 2);
    QCOMPARE(TreeSnapshot::of(root()), before);
}

void TestUpdateRecovery::aSwapJournaledByTheVersionBeforeRecovers_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("kept");
    QTest::newRow("half-way") << "swapping" << false;
    QTest::newRow("confirmed") << "committed" << true;
}

// The version that installs this one keeps the steps in the journal itself:
// its swap, killed half-way, is undone or finished by this version's start.
void TestUpdateRecovery::aSwapJournaledByTheVersionBeforeRecovers()
{
    QFETCH(QString, state);
    QFETCH(bool, kept);
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    const QDir dir(root());
    const QString staging = QStringLiteral(".kesto-update-0d1e");
    // Its program swapped in, the old one aside; its new file added; its
    // version file still staged.
    QVERIFY(QDir().mkpath(dir.filePath(staging + QStringLiteral("/old"))));
    QVERIFY(QFile::rename(dir.filePath(program), dir.filePath(staging + QStringLiteral("/old/0"))));
    write(dir.filePath(program), ReleaseArchive::program(QStringLiteral("120")),
          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(dir.filePath(QStringLiteral("share/kesto-viruz/added.txt")), "new");
    write(dir.filePath(staging + QStringLiteral("/new/share/kesto-viruz/version")), "120\n");
    const auto step = [](const char* kind, const QString& path, const QString& staged, const QString& aside) {
        return QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)}, {QStringLiteral("path"), path},
                           {QStringLiteral("staged"), staged}, {QStringLiteral("aside"), aside}};
    };
    const QJsonArray steps{
        step("added", QStringLiteral("share/kesto-viruz/added.txt"), staging + QStringLiteral("/new/share/kesto-viruz/added.txt"), {}),
        step("replaced", QStringLiteral("share/kesto-viruz/version"), staging + QStringLiteral("/new/share/kesto-viruz/version"),
             staging + QStringLiteral("/old/1")),
        step("replaced", program, staging + QStringLiteral("/new/") + program, staging + QStringLiteral("/old/0"))};
    write(dir.filePath(QStringLiteral(".kesto-update.journal")),
          QJsonDocument(QJsonObject{{QStringLiteral("root"), dir.absolutePath()},
                                    {QStringLiteral("staging"), staging},
                                    {QStringLiteral("state"), state},
                                    {QStringLiteral("steps"), steps}})
              .toJson());

    const UpdateTree::Recovery recovery = UpdateTree::recover(root());
    QCOMPARE(recovery.kind, kept ? UpdateTree::Recovery::Kind::finished : UpdateTree::Recovery::Kind::undone);
    QCOMPARE(startedBuild(), kept ? QStringLiteral("120") : QStringLiteral("100"));
    if (!kept)
        QCOMPARE(TreeSnapshot::of(root()), before);
    QVERIFY(!QFileInfo::exists(dir.filePath(staging)));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral(".kesto-update.journal"))));
}

void TestUpdateRecovery::theNewVersionMustReallyStart_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("kept");
    QTest::newRow("exits at start") << "exit 1" << false;
    QTest::newRow("never says it is ready") << "exec sleep 600" << false;
    QTest::newRow("reports that it runs") << "exec '" KESTO_UPDATE_CHILD "' ready '%1' \"$@\"" << true;
}

void TestUpdateRecovery::theNewVersionMustReallyStart()
{
    QFETCH(QString, body);
    QFETCH(bool, kept);
    const QString starts = m_dir->filePath(QStringLiteral("starts.log"));
    write(QDir(root()).filePath(program), ReleaseArchive::scriptProgram(QStringLiteral("100"), starts, QStringLiteral("exit 0")));
    const QMap<QString, QByteArray> before = TreeSnapshot::of(root());
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.first().bytes = ReleaseArchive::scriptProgram(QStringLiteral("120"), starts, kept ? body.arg(root()) : body);
    const QMap<QString, QByteArray> after = installedTree(entries, QStringLiteral("120"));

    UpdateTrial::Plan plan{root(), QDir(root()).filePath(program), UpdateTree::lock(root())};
    QVERIFY(plan.lock);
    QCOMPARE(UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120")).kind,
             UpdateTree::Result::Kind::installed);
    const UpdateTrial::Outcome outcome = UpdateTrial::run(plan, 3000);
    plan.lock.reset();
    if (kept) {
        QCOMPARE(outcome, UpdateTrial::Outcome::started);
        QCOMPARE(TreeSnapshot::of(root()), after);
        QCOMPARE(ReleaseArchive::loggedLines(starts).size(), 1);
        QVERIFY2(ReleaseArchive::loggedLines(starts).at(0).startsWith(QStringLiteral("120 --update-ready ")), qPrintable(ReleaseArchive::loggedLines(starts).at(0)));
        return;
    }
    QCOMPARE(outcome, UpdateTrial::Outcome::reverted);
    // The old tree is back, and its program was started again and told why.
    QCOMPARE(TreeSnapshot::of(root()), before);
    QTRY_COMPARE(ReleaseArchive::loggedLines(starts).size(), 2);
    QVERIFY2(ReleaseArchive::loggedLines(starts).at(0).startsWith(QStringLiteral("120 --update-ready ")), qPrintable(ReleaseArchive::loggedLines(starts).at(0)));
    QCOMPARE(ReleaseArchive::loggedLines(starts).at(1), QStringLiteral("100 --update-reverted"));
}

void TestUpdateRecovery::theInstallIsFoundHoweverDeepItsProgramLies_data()
{
    QTest::addColumn<bool>("versionFile");
    QTest::newRow("by its version file") << true;
    // An update half-way that took the version file out: its journal names the root.
    QTest::newRow("by the journal of an update under way") << false;
}

// A program five folders below the install's top: a start from there
// recovers the whole install, not a folder of it.
void TestUpdateRecovery::theInstallIsFoundHoweverDeepItsProgramLies()
{
    QFETCH(bool, versionFile);
    const QString deep = QStringLiteral("lib/kesto/a/b/c/kesto-viruz-bin");
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append({deep, ReleaseArchive::program(QStringLiteral("120")), 0755});
    const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
    QCOMPARE(UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120")).kind,
             UpdateTree::Result::Kind::installed);
    held->unlock();
    if (!versionFile)
        QVERIFY(QFile::remove(QDir(root()).filePath(QLatin1String(UpdateTree::versionFile))));
    const UpdateTree::Install install = UpdateTree::installOf(QDir(root()).filePath(deep));
    QCOMPARE(install.root, root());
    QCOMPARE(install.program, QDir(root()).filePath(program));
    // The swap was never confirmed: the start from there undoes all of it.
    QCOMPARE(UpdateTree::recover(install.root).kind, UpdateTree::Recovery::Kind::undone);
    QVERIFY(!QFileInfo::exists(QDir(root()).filePath(deep)));
    QCOMPARE(startedBuild(), QStringLiteral("100"));
}

void TestUpdateRecovery::aVersionThatConfirmedItselfIsNeverUndone_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("it confirmed itself") << "120 confirmed" << true;
    QTest::newRow("it did not confirm itself") << "120 unconfirmed" << false;
    QTest::newRow("it is another build") << "130 confirmed" << false;
    QTest::newRow("nothing answers") << "" << false;
    QTest::newRow("the answer comes from a program outside the swap") << "outside 120 confirmed" << false;
}

// A swap left "placed" (a full disk kept its confirmation from the journal)
// while its new version runs: the next start asks the running instance, and
// finishes the swap when that is the new version and it confirmed itself.
// Anything else is undone, and whatever runs a new file is ended.
void TestUpdateRecovery::aVersionThatConfirmedItselfIsNeverUndone()
{
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    const QString shell = QStringLiteral("/bin/sh");
    QFile shellFile(shell);
    QVERIFY(shellFile.open(QIODevice::ReadOnly));
    // A program of the release that runs on, as the new version on its
    // trial start does.
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append({QStringLiteral("bin/kesto-viruz-helper"), shellFile.readAll(), 0755});
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    const QMap<QString, QByteArray> newTree = installedTree(entries, QStringLiteral("120"));
    const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
    QCOMPARE(UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120")).kind,
             UpdateTree::Result::Kind::installed);
    held->unlock();

    const bool outside = answer.startsWith(QStringLiteral("outside "));
    QProcess running;
    running.start(outside ? shell : QDir(root()).filePath(QStringLiteral("bin/kesto-viruz-helper")),
                  {QStringLiteral("-c"), QStringLiteral("sleep 600; :"), QLatin1String(UpdateTrial::readyOption)});
    QVERIFY(running.waitForStarted());
    const QStringList words = answer.section(QLatin1Char(' '), outside ? 1 : 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int asked = 0;
    const UpdateTree::Recovery recovery = UpdateTree::recover(root(), 0, [&]() -> std::optional<UpdateTree::RunningInstance> {
        ++asked;
        if (words.isEmpty())
            return std::nullopt;
        return UpdateTree::RunningInstance{running.processId(), words.at(0), words.at(1) == QStringLiteral("confirmed")};
    });
    QCOMPARE(asked, 1);
    QCOMPARE(recovery.kind, kept ? UpdateTree::Recovery::Kind::finished : UpdateTree::Recovery::Kind::undone);
    QCOMPARE(TreeSnapshot::of(root()), kept ? newTree : oldTree);
    // A new file that runs ends with the swap it came with; nothing else
    // does. The recovery returns once what it ended is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(running.processId()));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    QCOMPARE(!stat.readAll().contains(") Z "), kept || outside);
    running.kill();
    running.waitForFinished();
}

void TestUpdateRecovery::aDamagedRecordLeavesTheInstallAsItIs_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("damage");
    for (const char* damage : {"emptied", "cut in the last line", "garbled", "garbled in its mark", "missing"}) {
        QTest::addRow("placed, steps %s", damage) << "" << damage;
        QTest::addRow("half-swapped, steps %s", damage) << "put in share/kesto-viruz/version" << damage;
    }
}

// The steps of a swap, damaged on the disk after they were written whole:
// undone by what is left of them, the install would be half old, half new.
// The start neither claims an undo nor runs the unconfirmed build; the
// install stays as it is, and the log says which version to install again.
void TestUpdateRecovery::aDamagedRecordLeavesTheInstallAsItIs()
{
    QFETCH(QString, stopAt);
    QFETCH(QString, damage);
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append({QStringLiteral("share/icons/kesto-viruz.svg"), "<svg/>", 0644});
    if (stopAt.isEmpty()) {
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
        QCOMPARE(UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120")).kind,
                 UpdateTree::Result::Kind::installed);
    } else {
        QProcess child;
        child.start(QStringLiteral(KESTO_UPDATE_CHILD), {QStringLiteral("install"), root(), archive(entries), QStringLiteral("120"), stopAt});
        QByteArray said;
        QVERIFY2(Wait::forOutput(child, said, "stopped", 20000), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished());
    }
    const QByteArray journal = [this] {
        QFile file(QDir(root()).filePath(QStringLiteral(".kesto-update.journal")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QFile steps(QDir(root()).filePath(QJsonDocument::fromJson(journal).object().value(QStringLiteral("staging")).toString()
                                      + QStringLiteral("/steps")));
    QVERIFY(steps.open(QIODevice::ReadWrite));
    QByteArray text = steps.readAll();
    QVERIFY(text.count('\n') > 3);
    if (damage == QStringLiteral("emptied"))
        text.clear();
    else if (damage == QStringLiteral("cut in the last line"))
        text.chop(9);
    else if (damage == QStringLiteral("garbled"))
        text.replace("share/applications", "share/applicatiens");
    else
        text[text.lastIndexOf('"') - 3] = text[text.lastIndexOf('"') - 3] == '0' ? '1' : '0';
    QVERIFY(steps.resize(0) && steps.seek(0) && steps.write(text) == text.size());
    steps.close();
    if (damage == QStringLiteral("missing"))
        QVERIFY(steps.remove());
    // The lock the killed process left is taken over and let go.
    QFile::remove(QDir(root()).filePath(QStringLiteral(".kesto-update.lock")));
    const QMap<QString, QByteArray> damaged = TreeSnapshot::of(root());

    UpdateStartup::Start start;
    start.recovery = UpdateTree::recover(root());
    QCOMPARE(start.recovery.kind, UpdateTree::Recovery::Kind::damaged);
    QCOMPARE(start.recovery.version, QStringLiteral("120"));
    // What it notes of the install, to tell a new install of it later, aside.
    QMap<QString, QByteArray> after = TreeSnapshot::of(root());
    QVERIFY(after.remove(QStringLiteral(".kesto-update.doubt")) == 1);
    QCOMPARE(after, damaged);
    const QString log = UpdateStartup::logLines(start).join(QLatin1Char('\n'));
    QVERIFY2(!log.contains(QStringLiteral("undone:")) && log.contains(QStringLiteral("Kesto Viruz 120 must be installed again")),
             qPrintable(log));
    // Asked again, it says the same: nothing was changed by the first.
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::damaged);
}

void TestUpdateRecovery::aDamagedJournalKeepsThePreviousVersion_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("damage");
    for (const char* damage : {"cut", "emptied", "one byte flipped in its staging folder's name", "one byte flipped in its state"})
        QTest::addRow("placed, journal %s", damage) << "" << damage;
    QTest::addRow("half-swapped, journal cut") << "put in share/kesto-viruz/version" << "cut";
}

// The journal itself damaged on the disk: which steps were taken is not
// known, so the old files set aside in the staging folder are the only way
// back. They stay, the install is left as it is, and the log says where
// they are and how to go on; or the install is put back whole.
void TestUpdateRecovery::aDamagedJournalKeepsThePreviousVersion()
{
    QFETCH(QString, stopAt);
    QFETCH(QString, damage);
    const QMap<QString, QByteArray> original = TreeSnapshot::of(root());
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append({QStringLiteral("share/icons/kesto-viruz.svg"), "<svg/>", 0644});
    placeUntil(stopAt, entries);
    QFile file(journalPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray journal = file.readAll();
    file.close();
    const QString staging = QJsonDocument::fromJson(journal).object().value(QStringLiteral("staging")).toString();
    QVERIFY(!staging.isEmpty());
    if (damage == QStringLiteral("cut"))
        journal.truncate(journal.size() / 2);
    else if (damage == QStringLiteral("emptied"))
        journal.clear();
    else if (damage.endsWith(QStringLiteral("name")))
        journal[journal.indexOf(staging.toUtf8()) + staging.size() - 1] ^= 1;
    else
        journal[journal.indexOf("\"placed\"") + 3] ^= 1;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(journal) == journal.size());
    file.close();
    const QMap<QString, QByteArray> damaged = TreeSnapshot::of(root());
    const auto oldFiles = [&staging](const QMap<QString, QByteArray>& tree) {
        QStringList names = tree.keys();
        names.removeIf([&staging](const QString& name) { return !name.startsWith(staging + QStringLiteral("/old/")); });
        return names;
    };
    QVERIFY(!oldFiles(damaged).isEmpty());

    for (int start = 1; start <= 2; ++start) {
        UpdateStartup::Start started;
        started.recovery = UpdateTree::recover(root());
        const QString log = UpdateStartup::logLines(started).join(QLatin1Char('\n'));
        QMap<QString, QByteArray> after = TreeSnapshot::of(root());
        after.remove(QStringLiteral(".kesto-update.doubt"));
        if (started.recovery.kind == UpdateTree::Recovery::Kind::undone) {
            QVERIFY2(after == original, qPrintable(QStringLiteral("told undone over a mixed tree: ") + log));
            return;
        }
        QVERIFY2(started.recovery.kind == UpdateTree::Recovery::Kind::damaged, qPrintable(log));
        QVERIFY2(after == damaged,
                 qPrintable(QStringLiteral("start %1 changed the half-swapped install; the old files left: [%2]\n%3")
                                .arg(start)
                                .arg(oldFiles(after).join(QLatin1Char(' ')), log)));
        // Where the previous version's files are, and how to go on.
        QVERIFY2(log.contains(QDir(root()).filePath(staging) + QStringLiteral(" (old/, the previous version's files"))
                     && log.contains(QStringLiteral("remove ") + journalPath()),
                 qPrintable(log));
    }
}

void TestUpdateRecovery::installingAgainOverADamagedSwapStarts_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<bool>("starts");
    QTest::newRow("the release it asked for") << "120" << true;
    QTest::newRow("a later release") << "130" << true;
    QTest::newRow("an earlier release") << "110" << false;
}

// What the message of a damaged swap asks for: the release unpacked over
// the install, as a user does with the archive. The start after it finds
// the install whole and runs it; one older than asked for is told again.
void TestUpdateRecovery::installingAgainOverADamagedSwapStarts()
{
    QFETCH(QString, build);
    QFETCH(bool, starts);
    placeUntil(QStringLiteral("put in share/kesto-viruz/version"), ReleaseArchive::entries(QStringLiteral("120")));
    // The staging folder named one letter off: its steps are not found.
    QFile file(journalPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray journal = file.readAll();
    journal[journal.indexOf("\"staging\": \".kesto-update-") + 29] ^= 1;
    QVERIFY(file.seek(0) && file.write(journal) == journal.size());
    file.close();
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::damaged);
    // Asked again before anything was done: the same.
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::damaged);

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), archive(ReleaseArchive::entries(build)),
                                          QStringLiteral("-d"), root()});
    QVERIFY(unzip.waitForFinished(TestTime::ms(30000)));
    QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardError().constData());

    UpdateStartup::Start started;
    started.recovery = UpdateTree::recover(root());
    const QString log = UpdateStartup::logLines(started).join(QLatin1Char('\n'));
    if (!starts) {
        QVERIFY2(started.recovery.kind == UpdateTree::Recovery::Kind::damaged, qPrintable(log));
        QVERIFY(QFileInfo::exists(journalPath()));
        return;
    }
    QVERIFY2(started.recovery.kind == UpdateTree::Recovery::Kind::finished,
             qPrintable(QStringLiteral("the install of %1 over the damaged swap was not recognised: %2").arg(build, log)));
    QCOMPARE(startedBuild(), build);
    const QStringList left = QDir(root()).entryList({QStringLiteral(".kesto-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::nothing);
}

// A steps file as the version before this one wrote it, without the mark
// of their count, that lost one line: undone by what is left, the install
// would keep a file of the new version, with its old copy deleted. Every
// line that shows missing is told damaged, and the install left as it is.
void TestUpdateRecovery::anOlderStepsFileThatLostALineIsLeftAsItIs()
{
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    entries.append({QStringLiteral("share/icons/kesto-viruz.svg"), "<svg/>", 0644});
    const QMap<QString, QByteArray> original = TreeSnapshot::of(root());
    // A whole swap of entries, its journal and steps as the version before wrote them.
    const auto olderSwap = [&]() -> QList<QByteArray> {
        writeOldTree(root());
        placeUntil({}, entries);
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QJsonObject journal = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        journal.remove(QStringLiteral("stepsMarked"));
        journal.remove(QStringLiteral("version"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(QJsonDocument(journal).toJson());
        file.close();
        QFile steps(QDir(root()).filePath(journal.value(QStringLiteral("staging")).toString() + QStringLiteral("/steps")));
        if (!steps.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = steps.readAll().split('\n');
        steps.close();
        lines.removeIf([](const QByteArray& line) { return line.isEmpty() || line.startsWith("{\"end\""); });
        return lines;
    };
    const auto rewrite = [this](const QList<QByteArray>& lines) {
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QFile steps(QDir(root()).filePath(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("staging")).toString()
                                          + QStringLiteral("/steps")));
        QVERIFY(steps.open(QIODevice::WriteOnly | QIODevice::Truncate));
        steps.write(lines.join('\n') + '\n');
    };
    // Whole, it is undone as it was.
    rewrite(olderSwap());
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::undone);
    QCOMPARE(TreeSnapshot::of(root()), original);

    for (int dropped = 0;; ++dropped) {
        QList<QByteArray> lines = olderSwap();
        QVERIFY(lines.size() >= 5);
        // The program's line is the last: without it the list shows cut.
        if (dropped == lines.size() - 1)
            break;
        // A folder the swap made cannot be told from one that was there.
        if (lines.at(dropped).contains("\"kind\":\"folder\""))
            continue;
        const QByteArray lost = lines.takeAt(dropped);
        rewrite(lines);
        const QMap<QString, QByteArray> before = TreeSnapshot::of(root());

        const UpdateTree::Recovery recovery = UpdateTree::recover(root());
        QMap<QString, QByteArray> after = TreeSnapshot::of(root());
        after.remove(QStringLiteral(".kesto-update.doubt"));
        QVERIFY2(recovery.kind == UpdateTree::Recovery::Kind::damaged && after == before,
                 qPrintable(QStringLiteral("without the line %1 the swap was %2: %3")
                                .arg(QString::fromUtf8(lost))
                                .arg(after == original ? QStringLiteral("undone whole") : QStringLiteral("changed by halves"))
                                .arg(recovery.reason)));
    }
}

// The steps reach the disk, and their final name, before the journal that
// names them does: a power cut never leaves a journal whose steps are not
// all there. Seen in the calls the installing process makes.
void TestUpdateRecovery::theStepsAreOnTheDiskBeforeTheJournalNamesThem()
{
    const QString trace = m_dir->filePath(QStringLiteral("calls.txt"));
    QProcess child;
    child.start(QStringLiteral("strace"), {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), trace,
                                           QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat"),
                                           QStringLiteral(KESTO_UPDATE_CHILD), QStringLiteral("install"), root(),
                                           archive(ReleaseArchive::entries(QStringLiteral("120"))), QStringLiteral("120")});
    QVERIFY2(child.waitForFinished(TestTime::ms(60000)), qPrintable(child.errorString()));
    QVERIFY2(child.readAllStandardOutput().contains("result installed"), "the install under strace did not go through");
    QStringList calls = ReleaseArchive::loggedLines(trace);
    calls.removeIf([](const QString& call) { return call.contains(QStringLiteral("= -1")); });
    const auto first = [&calls](const QRegularExpression& pattern) {
        for (qsizetype i = 0; i < calls.size(); ++i) {
            if (pattern.match(calls.at(i)).hasMatch())
                return i;
        }
        return qsizetype(-1);
    };
    // Qt writes a new file unnamed, then links it to its name; one that
    // replaces another is linked to a name beside it and renamed over it.
    const qsizetype synced = first(QRegularExpression(QStringLiteral("f(data)?sync\\(\\d+<[^>]*/\\.kesto-update-[^/>]*/(#\\d+|steps[^/>]*)>")));
    const qsizetype named = first(QRegularExpression(QStringLiteral("(rename|linkat).*\"[^\"]*/\\.kesto-update-[^/\"]*/steps\"")));
    const qsizetype folderSynced = first(QRegularExpression(QStringLiteral("fsync\\(\\d+<[^>]*/\\.kesto-update-[^/>]*>\\)")));
    const qsizetype journal = first(QRegularExpression(QStringLiteral("(rename|linkat).*\"[^\"]*/\\.kesto-update\\.journal\"")));
    const QString seen = calls.join(QLatin1Char('\n'));
    QVERIFY2(synced >= 0 && named >= 0 && folderSynced >= 0 && journal >= 0, qPrintable(seen));
    QVERIFY2(synced < named && named < folderSynced && folderSynced < journal, qPrintable(seen));
}

// Qt replaces a file by linking its new content to a name beside it and
// renaming that over it: a kill between the two leaves that name. The
// installing process is killed at the rename of the journal's, found by a
// first install that only records its calls; the next start removes it.
void TestUpdateRecovery::aKillAsTheJournalIsReplacedLeavesNothingBehind()
{
    const QString zip = archive(ReleaseArchive::entries(QStringLiteral("120")));
    const QString trace = m_dir->filePath(QStringLiteral("renames.txt"));
    const auto install = [&](const QStringList& options) {
        QProcess child;
        child.start(QStringLiteral("strace"), QStringList{QStringLiteral("-o"), trace, QStringLiteral("-e"),
                                                          QStringLiteral("trace=rename")}
                                                  + options
                                                  + QStringList{QStringLiteral(KESTO_UPDATE_CHILD), QStringLiteral("install"),
                                                                root(), zip, QStringLiteral("120")});
        return child.waitForFinished(TestTime::ms(60000)) ? child.readAllStandardOutput() : QByteArray();
    };
    QVERIFY(install({}).contains("result installed"));
    const QStringList renames = ReleaseArchive::loggedLines(trace);
    const qsizetype at = renames.indexOf(QRegularExpression(QStringLiteral("^rename\\(\"[^\"]*/\\.kesto-update\\.journal\\..*")));
    QVERIFY2(at >= 0, qPrintable(renames.join(QLatin1Char('\n'))));

    writeOldTree(root());
    const QMap<QString, QByteArray> oldTree = TreeSnapshot::of(root());
    QVERIFY(!install({QStringLiteral("-e"), QStringLiteral("inject=rename:signal=KILL:when=%1").arg(at + 1)})
                 .contains("result"));
    const QStringList left = QDir(root()).entryList({QStringLiteral(".kesto-update.journal.*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    const UpdateTree::Recovery recovery = UpdateTree::recover(root());
    QCOMPARE(recovery.kind, UpdateTree::Recovery::Kind::undone);
    QVERIFY2(recovery.removed.contains(left.first()), qPrintable(recovery.removed.join(QLatin1Char(' '))));
    QCOMPARE(TreeSnapshot::of(root()), oldTree);
}

// An undo that cannot put back many files says which, ten of them, and how
// many more: a line the log can hold, that still points at the fault.
void TestUpdateRecovery::anUndoThatFailsManyTimesNamesTen()
{
    QList<ZipArchive::Entry> entries = ReleaseArchive::entries(QStringLiteral("120"));
    for (int i = 0; i < 15; ++i) {
        const QString name = QStringLiteral("share/many/file-%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        write(QDir(root()).filePath(name), "old");
        entries.insert(1, {name, "new", 0644});
    }
    // The new program does not start: every file goes back, into a folder
    // that no longer takes them.
    entries.first().bytes = "#!/bin/sh\nexit 3\n";
    std::unique_ptr<ReadOnlyFolder> stuck;
    UpdateTree::setStepHook([&](const QString& step) {
        if (!stuck && step.startsWith(QStringLiteral("put back share/many/")))
            stuck = std::make_unique<ReadOnlyFolder>(QDir(root()).filePath(QStringLiteral("share/many")));
    });
    const std::shared_ptr<QLockFile> held = UpdateTree::lock(root());
    const UpdateTree::Result result =
        UpdateTree::place(ReleaseArchive::Opened(entries).reader(), root(), program, QStringLiteral("120"));
    UpdateTree::setStepHook({});
    QVERIFY(stuck && stuck->isReadOnly());
    QVERIFY2(result.kind == UpdateTree::Result::Kind::mixed, qPrintable(result.reason));
    QCOMPARE(result.reason.count(QStringLiteral("/share/many/file-")), 10);
    QVERIFY2(result.reason.contains(QStringLiteral(" and 5 more")), qPrintable(result.reason));
    stuck.reset();
    held->unlock();
    QCOMPARE(UpdateTree::recover(root()).kind, UpdateTree::Recovery::Kind::undone);
    QCOMPARE(startedBuild(), QStringLiteral("100"));
}

QTEST_GUILESS_MAIN(TestUpdateRecovery)
#include "TestUpdateRecovery.moc"
