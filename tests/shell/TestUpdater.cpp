/*
 * Drives Updater end to end through its window, its status menu entries and its notifications.
 * init builds a fresh local feed server, a settable clock, a notification server and a signing key
 * for each test. make() joins those to temporary settings, install root and downloads folders, and
 * records each relaunch and each shown file instead of acting on them. Tests queue feed and
 * archive replies, call checkForUpdates or advance the clock, then wait with QTRY on the window's
 * stage, its labels and the menu titles built from the updater's offer.
 */
#include "core/Log.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"
#include "platform/ZipArchive.h"
#include "shell/StatusMenu.h"
#include "shell/UpdateWindow.h"
#include "shell/Updater.h"
#include "updater/UpdateTree.h"

#include "FakeClock.h"
#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "FeedDocument.h"
#include "ReadOnlyFolder.h"
#include "ReleaseArchive.h"
#include "ReleaseKey.h"
#include "TempDataDir.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The updater as the user meets it: a check they ask for shows its window
// in front; a scheduled one only posts a notification and offers the
// update in the status menu.
class TestUpdater final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controllerExistsOnlyWithAFeed();
    void userCheckShowsItsWindow();
    void scheduledFindNotifiesWithoutAWindow();
    void skipAndInstallFromTheWindow();
    void readOnlyInstallKeepsTheUpdateInDownloads();
    void aRefusedReleaseIsToldAsRefused_data();
    void aRefusedReleaseIsToldAsRefused();

private:
    Updater& make(const QString& feed = QString());
    UpdateItem serveRelease(const QString& version);
    UpdateWindowState::Stage stage() const;
    void click(const char* name);
    QStringList menu() const;

    std::unique_ptr<TempDataDir> m_data;
    QTemporaryDir m_config;
    QTemporaryDir m_root;
    QTemporaryDir m_downloads;
    // Paths passed to host.showFile, in order; the callback only records them and reports success.
    QStringList m_shownFiles;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeGemini> m_server;
    std::unique_ptr<FakeNotificationServer> m_notifications;
    std::unique_ptr<ReleaseKey> m_key;
    std::unique_ptr<Updater> m_updater;
    // Bytes of the archive most recently built for serving; the feed item's length and signature
    // are taken from these same bytes.
    QByteArray m_release;
    // Times target.relaunch ran; a test that must not install expects zero.
    int m_relaunches = 0;
    // The window stage read inside relaunch, so a test can see what the window showed while files
    // went in.
    UpdateWindowState::Stage m_stageAtRelaunch = UpdateWindowState::Stage::checking;
};

using Stage = UpdateWindowState::Stage;
// Lets Hostile values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ReleaseArchive::Hostile)

void TestUpdater::init()
{
    m_data = std::make_unique<TempDataDir>();
    // m_config lives for the whole run, so the settings a previous test wrote (skips, reminders)
    // are removed here.
    QFile::remove(m_config.filePath(QStringLiteral("kesto.conf")));
    m_clock = std::make_unique<FakeClock>();
    m_server = std::make_unique<FakeGemini>();
    // make() builds the default feed URL from m_server->url(), so the server must be listening
    // first.
    QVERIFY(m_server->listen());
    m_notifications = std::make_unique<FakeNotificationServer>();
    QVERIFY(m_notifications->isRegistered());
    m_key = std::make_unique<ReleaseKey>();
    QVERIFY(m_key->isValid());
    // The test object outlives each test function, so its counters and records are reset here.
    m_relaunches = 0;
    m_shownFiles.clear();
}

void TestUpdater::cleanup()
{
    // The updater goes first, before the servers and the data folder it was set up against.
    m_updater.reset();
    m_notifications.reset();
    m_server.reset();
    m_data.reset();
}

Updater& TestUpdater::make(const QString& feed)
{
    UpdateSource source;
    // An empty argument means the local server's /feed.xml; any other URL is used as given, which
    // is how a refused feed is tried.
    source.feed = QUrl(feed.isEmpty() ? m_server->url() + QStringLiteral("/feed.xml") : feed);
    source.publicKey = m_key->publicKey();
    // The running version 100 shows as 1.0.0; feed items below it (90) read as up to date, items
    // above it (110, 120, 130) as offers shown as 1.110, 1.120, 1.130.
    source.runningVersion = QStringLiteral("100");
    source.runningDisplayVersion = QStringLiteral("1.0.0");
    Updater::Host host;
    host.clock = m_clock.get();
    host.settingsPath = m_config.filePath(QStringLiteral("kesto.conf"));
    host.online = [] { return true; };
    UpdateInstaller::Target target;
    target.installRoot = m_root.path();
    target.program = QStringLiteral("bin/kesto-viruz");
    target.downloads = m_downloads.path();
    // Instead of starting a new program, counts the call, records the stage, then commits the
    // staged tree so the installed file can be read back.
    target.relaunch = [this](const UpdateTrial::Plan& plan) {
        ++m_relaunches;
        m_stageAtRelaunch = stage();
        // As the new version does once it runs.
        return UpdateTree::commit(plan.root);
    };
    host.target = target;
    // Records the path rather than opening anything, and reports success.
    host.showFile = [this](const QString& path) {
        m_shownFiles << path;
        return true;
    };
    m_updater = std::make_unique<Updater>(source, host);
    return *m_updater;
}

UpdateWindowState::Stage TestUpdater::stage() const
{
    // Before any window exists the stage reads as checking, the same value a checking window
    // shows.
    return m_updater->window() ? m_updater->window()->shown().stage : Stage::checking;
}

void TestUpdater::click(const char* name)
{
    // Buttons are found by object name and must also be visible; the name becomes the failure
    // message.
    auto* button = m_updater->window()->findChild<SButton*>(QString::fromLatin1(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList TestUpdater::menu() const
{
    StatusMenuInput input;
    // Feeds StatusMenu whether a controller exists and which version is offered, then keeps only
    // the show-update and check-for-updates titles, in menu order.
    input.updaterAvailable = m_updater->hasController();
    input.updateOffer = m_updater->offeredVersion();
    QStringList titles;
    for (const StatusMenuItem& item : StatusMenu::build(input)) {
        if (item.action == StatusMenuItem::Action::showUpdate || item.action == StatusMenuItem::Action::checkForUpdates)
            titles << item.title;
    }
    return titles;
}

void TestUpdater::controllerExistsOnlyWithAFeed()
{
    // An updater from an empty source has no controller, and asking it to check opens no window.
    Updater none(UpdateSource{});
    QVERIFY(!none.hasController());
    none.checkForUpdates();
    QVERIFY(!none.window());
    // With a controller and no offer the menu holds only the check entry.
    QVERIFY(make().hasController());
    QCOMPARE(menu(), QStringList{QStringLiteral("Check for updates")});
    // A feed anyone on the network could rewrite is refused.
    m_updater.reset();
    QVERIFY(!make(QStringLiteral("http://192.0.2.2:8080/feed.xml")).hasController());
    // Flushes buffered log lines so the refusal is already in kesto.log when it is read.
    Log::flush();
    QVERIFY(m_data->read(QStringLiteral("kesto.log")).contains("update feed refused: http://192.0.2.2:8080/feed.xml"));
    // This build's own updater exists exactly when the build names a feed.
    QCOMPARE(Updater::builtIn().isValid(), !QStringLiteral(KESTO_TEST_FEED_URL).isEmpty());
}

void TestUpdater::userCheckShowsItsWindow()
{
    Updater& updater = make();
    // Version 90 is below the running 100; the delay holds the reply back so the window is seen at
    // checking before it turns to up to date.
    m_server->setFallback(FakeGemini::Reply::raw(200, FeedDocument::of({FeedDocument::item(QStringLiteral("90"))}),
                                                 "application/rss+xml")
                              .delayed(300));
    updater.checkForUpdates();
    QVERIFY(updater.window()->isVisible());
    QCOMPARE(stage(), Stage::checking);
    QTRY_COMPARE(stage(), Stage::upToDate);
    QCOMPARE(updater.window()->shown().runningVersion, QStringLiteral("1.0.0"));

    // The same window turns to checkFailed, with the status code in its error text.
    m_server->setFallback(FakeGemini::Reply::raw(502, "bad gateway", "text/plain"));
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::checkFailed);
    QVERIFY(updater.window()->shown().error.contains(QStringLiteral("502")));
    QCOMPARE(updater.window()->findChild<TextLabel*>(QStringLiteral("updateTitle"))->text(),
             QStringLiteral("Could not check for updates"));

    m_server->setFallback(FakeGemini::Reply::raw(200, FeedDocument::of({FeedDocument::item(QStringLiteral("120"))}),
                                                 "application/rss+xml"));
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    QCOMPARE(updater.window()->shown().newVersion, QStringLiteral("1.120"));
    // What the user asked for is not also a reminder.
    QVERIFY(m_notifications->notifications.isEmpty());
    // A find the user asked for sets no offer, so the menu gains no install entry.
    QCOMPARE(updater.offeredVersion(), QString());
}

void TestUpdater::scheduledFindNotifiesWithoutAWindow()
{
    // The feed is set before make() so the first scheduled check already finds 120.
    m_server->setFallback(FakeGemini::Reply::raw(200, FeedDocument::of({FeedDocument::item(QStringLiteral("120"))}),
                                                 "application/rss+xml"));
    Updater& updater = make();
    // Advancing the clock by launchDelayMs alone starts the first scheduled check; checkForUpdates
    // is never called.
    m_clock->advance(UpdateController::launchDelayMs);
    QTRY_COMPARE(m_notifications->notifications.size(), 1);
    const FakeNotificationServer::Notification& note = m_notifications->notifications.first();
    QCOMPARE(note.summary, QStringLiteral("Kesto Viruz 1.120 is available"));
    QCOMPARE(note.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show update")}));
    QVERIFY(!updater.window());
    // The offer puts the install entry, with its ellipsis, above the check entry.
    QCOMPARE(menu(), (QStringList{QStringLiteral("Install Kesto Viruz 1.120\u2026"), QStringLiteral("Check for updates")}));

    // The notification's action opens the window on the update.
    m_notifications->invokeAction(0, QStringLiteral("default"));
    // The window may not exist until the action is handled, so its existence is part of what is
    // waited for.
    QTRY_VERIFY(updater.window() && updater.window()->isVisible());
    QCOMPARE(stage(), Stage::available);

    // "Remind me later": gone from the menu until the next scheduled check.
    click("remindLater");
    QVERIFY(!updater.window()->isVisible());
    QCOMPARE(menu(), QStringList{QStringLiteral("Check for updates")});
    // One full interval of the default settings later, the scheduled check notifies again and the
    // offer returns, still with the window hidden.
    m_clock->advance(UpdateController::Settings().intervalSeconds * 1000);
    QTRY_COMPARE(m_notifications->notifications.size(), 2);
    QCOMPARE(updater.offeredVersion(), QStringLiteral("1.120"));
    QVERIFY(!updater.window()->isVisible());
}

void TestUpdater::skipAndInstallFromTheWindow()
{
    Updater& updater = make();
    // Kept as old so a later feed can list 110 beside a newer release.
    const UpdateItem old = FeedDocument::item(QStringLiteral("110"));
    m_server->setFallback(FakeGemini::Reply::raw(200, FeedDocument::of({old}), "application/rss+xml"));
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    click("skipVersion");
    QVERIFY(!updater.window()->isVisible());
    // Skipped, it is no reminder; asked for, it is shown: it is there.
    m_clock->advance(UpdateController::Settings().intervalSeconds * 1000);
    // Two requests: the user's check and the scheduled one an interval later, which finds the
    // skipped 110 and stays silent.
    QTRY_COMPARE(m_server->requests().size(), 2);
    QVERIFY(m_notifications->notifications.isEmpty());
    QCOMPARE(updater.offeredVersion(), QString());
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    QCOMPARE(updater.window()->shown().newVersion, QStringLiteral("1.110"));

    // A newer release, signed, served, installed over the folder.
    const UpdateItem newer = serveRelease(QStringLiteral("130"));
    // Queued replies answer in order: first a feed listing 110 and 130, of which 130 is offered,
    // then the archive fetched on install.
    m_server->enqueue(FakeGemini::Reply::raw(200, FeedDocument::of({old, newer}), "application/rss+xml"));
    m_server->enqueue(FakeGemini::Reply::raw(200, m_release, "application/zip"));
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    QCOMPARE(updater.window()->shown().newVersion, QStringLiteral("1.130"));
    click("install");
    // Waits until relaunch runs; only then is the installed program read back from the install
    // root.
    QTRY_COMPARE(m_relaunches, 1);
    // Not "Checking the signature" while the files go in.
    QCOMPARE(m_stageAtRelaunch, Stage::installing);
    QFile installed(m_root.filePath(QStringLiteral("bin/kesto-viruz")));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), ReleaseArchive::program(QStringLiteral("130")));
}

UpdateItem TestUpdater::serveRelease(const QString& version)
{
    // Builds release bytes for version; serving any other bytes would not match the length and
    // signature set on the item.
    m_release = ReleaseArchive::bytes(ReleaseArchive::entries(version));
    // Every release is served under one file name, which is also the name the kept copy gets in
    // Downloads.
    UpdateItem item = FeedDocument::item(version, m_server->url() + QStringLiteral("/kesto-viruz-1.3.zip"));
    item.length = m_release.size();
    item.signature = m_key->sign(m_release);
    return item;
}

void TestUpdater::readOnlyInstallKeepsTheUpdateInDownloads()
{
    Updater& updater = make();
    const UpdateItem item = serveRelease(QStringLiteral("130"));
    m_server->enqueue(FakeGemini::Reply::raw(200, FeedDocument::of({item}), "application/rss+xml"));
    m_server->enqueue(FakeGemini::Reply::raw(200, m_release, "application/zip"));
    // The install root stays read-only for as long as this object lives, the rest of the test.
    ReadOnlyFolder readOnly(m_root.path());
    QVERIFY(readOnly.isReadOnly());
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    click("install");
    QTRY_COMPARE(stage(), Stage::kept);
    const QString kept = m_downloads.filePath(QStringLiteral("kesto-viruz-1.3.zip"));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_release);
    QCOMPARE(updater.window()->findChild<TextLabel*>(QStringLiteral("updateTitle"))->text(),
             QStringLiteral("Kesto Viruz 1.130 is in your Downloads folder"));
    QCOMPARE(updater.window()->findChild<TextLabel*>(QStringLiteral("updateSubtitle"))->text(),
             QStringLiteral("This copy cannot replace itself: its folder is read-only. The update was downloaded, "
                            "checked and saved as “kesto-viruz-1.3.zip”."));
    click("showKeptFile");
    // Clicking showKeptFile hands exactly the saved path to host.showFile, once.
    QCOMPARE(m_shownFiles, QStringList{kept});
    QCOMPARE(m_relaunches, 0);
    QCOMPARE(updater.offeredVersion(), QString());
}

void TestUpdater::aRefusedReleaseIsToldAsRefused_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<ReleaseArchive::Hostile>("hostile");
    // Each row adds one entry beyond the release's own; otherLocal's last field is the name its
    // local header carries, not the name in the directory.
    const ReleaseArchive::Hostile bzip2{"share/kesto-viruz/b.bin", "BZh91AY&SY", 12};
    const ReleaseArchive::Hostile otherLocal{"share/kesto-viruz/a.txt", "x", 0, "share/kesto-viruz/b.txt"};
    QTest::newRow("a bzip2 member") << false << bzip2;
    QTest::newRow("a local header naming another file") << false << otherLocal;
    // Not unpacked in place, it is still read through before it is kept.
    QTest::newRow("a local header naming another file, for a read-only install") << true << otherLocal;
}

// A signed release that is not what its directory says is refused wherever
// that shows: the window says so, and offers no file to install by hand.
void TestUpdater::aRefusedReleaseIsToldAsRefused()
{
    QFETCH(bool, readOnly);
    QFETCH(ReleaseArchive::Hostile, hostile);
    Updater& updater = make();
    // The signature covers exactly these bytes, so the archive passes the signature check and can
    // only be refused when its entries are read.
    m_release = ReleaseArchive::handMade(ReleaseArchive::entries(QStringLiteral("130")), {hostile});
    UpdateItem item = FeedDocument::item(QStringLiteral("130"), m_server->url() + QStringLiteral("/kesto-viruz-1.3.zip"));
    item.length = m_release.size();
    item.signature = m_key->sign(m_release);
    m_server->enqueue(FakeGemini::Reply::raw(200, FeedDocument::of({item}), "application/rss+xml"));
    m_server->enqueue(FakeGemini::Reply::raw(200, m_release, "application/zip"));
    // Snapshot of Downloads before the install, to show a refused archive leaves nothing new
    // there.
    const QStringList kept = QDir(m_downloads.path()).entryList(QDir::Files);
    std::unique_ptr<ReadOnlyFolder> folder;
    // Only the read-only row locks the root, so the archive goes to the keep-in-Downloads path and
    // is still read through.
    if (readOnly)
        folder = std::make_unique<ReadOnlyFolder>(m_root.path());
    updater.checkForUpdates();
    QTRY_COMPARE(stage(), Stage::available);
    click("install");
    // Waits until the window leaves every busy stage and available, then requires that the stage
    // it stopped on is failed.
    QTRY_VERIFY(stage() != Stage::downloading && stage() != Stage::verifying && stage() != Stage::installing
                && stage() != Stage::available);
    QCOMPARE(stage(), Stage::failed);
    QCOMPARE(updater.window()->findChild<TextLabel*>(QStringLiteral("updateTitle"))->text(),
             QStringLiteral("Updating did not work"));
    QVERIFY(updater.window()->findChild<TextLabel*>(QStringLiteral("updateSubtitle"))->text().contains(
        QStringLiteral("damaged or was not signed")));
    // A refused archive offers no kept file, whether or not the install root is read-only.
    QVERIFY(!updater.window()->findChild<SButton*>(QStringLiteral("showKeptFile"))->isVisible());
    QCOMPARE(QDir(m_downloads.path()).entryList(QDir::Files), kept);
    QCOMPARE(m_relaunches, 0);
}

QTEST_MAIN(TestUpdater)
#include "TestUpdater.moc"
