/*
 * Drives the settings panel against a controller started by a ControllerRig and checks what
 * reaches the user through badges, selects, toasts and the log. keyCheck points KESTO_GEMINI_URL
 * at a FakeGemini, or at a port nothing listens on, before the rig starts, so the controller's
 * requests go there; cleanup unsets it after every row. The language tests replace the rig's
 * relaunch hook to count restarts and to say whether one started, and read relaunchArguments to
 * see what the new process would be told. Relaunch's static helpers are also tested on their own,
 * against a real child process and an unreaped one.
 */
#include "ControllerRig.h"
#include "FakeGemini.h"
#include "SettingsTestSupport.h"

#include "core/InterfaceLanguage.h"
#include "core/Log.h"
#include "design/Onest.h"
#include "design/components/Badge.h"
#include "design/components/SButton.h"
#include "settings/SettingsPanel.h"
#include "shell/Relaunch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>

using namespace SettingsTest;

// The panel on the real controller: the key check against a fake Gemini
// service, a new talk key applied to the key watcher, and a language change
// whose restart cannot start.
class TestSettingsWiring final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test, so every panel in the suite is built after it.
    void initTestCase() { Onest::registerFaces(); }
    // Runs after every row, so a URL set by keyCheck never reaches a later test that would then
    // talk to the fake or to the closed port.
    void cleanup() { qunsetenv("KESTO_GEMINI_URL"); }
    void keyCheck_data();
    void keyCheck();
    void newTalkKeyIsAppliedAndSaved();
    void languageWaitsWhenNoNewProcessStarts();
    void languageThatCannotBeStoredSaysSo();
    void restartWaitsForTheOldProcess();
    void restartOpensTheSameWindowAndTab();
};

void TestSettingsWiring::keyCheck_data()
{
    // The reply is wrapped in a QVariant so that an invalid variant can stand for the row with no
    // service at all.
    QTest::addColumn<QVariant>("reply"); // FakeGemini::Reply; invalid: nothing listens
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("model");

    // Three models are offered, one of them an embedding model; the Connected check at the end
    // expects only the two Gemini chat models in the select, under their display names, with the
    // flash model still chosen.
    QTest::newRow("working key") << QVariant::fromValue(FakeGemini::Reply::models(
        {QStringLiteral("gemini-2.5-pro"), QStringLiteral("text-embedding-004"), QStringLiteral("gemini-3.8-flash")}))
                                 << QStringLiteral("Connected") << QString() << QStringLiteral("Gemini 3.8 Flash");
    // A 400 reply: the badge's tooltip must carry both the status code and the service's own
    // message.
    QTest::newRow("refused key") << QVariant::fromValue(FakeGemini::Reply::error(400, QStringLiteral("API key not valid.")))
                                 << QStringLiteral("Error") << QStringLiteral("Gemini returned 400: API key not valid.")
                                 << QStringLiteral("Gemini 3.8 Flash");
    // The help "*" only asks for some non-empty tooltip, because the wording of a refused
    // connection is not pinned down here.
    QTest::newRow("no network") << QVariant() << QStringLiteral("Error") << QStringLiteral("*") << QStringLiteral("Gemini 3.8 Flash");
}

void TestSettingsWiring::keyCheck()
{
    QFETCH(QVariant, reply);
    QFETCH(QString, badge);
    QFETCH(QString, help);
    QFETCH(QString, model);
    // Built in every row so that it outlives the panel; in the no-network row it never listens.
    FakeGemini gemini;
    if (reply.isValid()) {
        QVERIFY(gemini.listen());
        // The fallback answers every request the fake has no other reply for.
        gemini.setFallback(reply.value<FakeGemini::Reply>());
        // Set before rig.start, so the controller built there already sees the fake's address.
        qputenv("KESTO_GEMINI_URL", gemini.url().toUtf8());
    } else {
        // A port nothing listens on.
        qputenv("KESTO_GEMINI_URL", "http://127.0.0.1:9");
    }
    ControllerRig rig;
    // A saved key is needed: the badge below waits for the controller's check of that key.
    AppDelegate& app = rig.start({{QStringLiteral("apiKey"), QStringLiteral("the-key")}});
    // Both are set before the panel is built, so it is built already showing the AI tab.
    app.state().setSettingsTab(SettingsTab::ai);
    app.state().setSettingsOpen(true);
    SettingsPanel panel(app.state(), app.state().actions());

    auto* shown = find<Badge>(&panel, QStringLiteral("keyBadge"));
    // The check goes over loopback and finishes later, so the badge text is polled for up to 10
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(shown->text(), badge, 10000);
    // Three cases of help: "*" needs any tooltip, an empty help checks nothing, and any other text
    // must appear inside the tooltip.
    if (help == QStringLiteral("*"))
        QVERIFY(!shown->toolTip().isEmpty());
    else if (!help.isEmpty())
        QVERIFY2(shown->toolTip().contains(help), qPrintable(shown->toolTip()));
    // Every row keeps the flash model chosen, even when no model list came back.
    QCOMPARE(find<SSelect>(&panel, QStringLiteral("model"))->label(), model);
    if (reply.isValid()) {
        // The key is sent in the x-goog-api-key header; first() is used because the badge only
        // changes after at least one request reached the fake.
        QCOMPARE(gemini.requests().first().header("x-goog-api-key"), QByteArray("the-key"));
        if (badge == QStringLiteral("Connected"))
            QCOMPARE(labels(find<SSelect>(&panel, QStringLiteral("model"))),
                     (QStringList{QStringLiteral("Gemini 2.5 Pro"), QStringLiteral("Gemini 3.8 Flash")}));
    }
}

// Picking a new talk key from the Change keys menu and a 500 ms hold time must, after a quiet
// period, restart the key watcher with both and write them to config.json.
void TestSettingsWiring::newTalkKeyIsAppliedAndSaved()
{
    ControllerRig rig;
    AppDelegate& app = rig.start({{QStringLiteral("apiKey"), QStringLiteral("the-key")}});
    app.state().setSettingsTab(SettingsTab::shortcuts);
    app.state().setSettingsOpen(true);
    SettingsPanel panel(app.state(), app.state().actions());
    panel.show();
    // The default talk key, before anything is changed.
    QCOMPARE(app.hotkey().kind(), HotkeyKind::controlFn);

    auto* button = find<SButton>(&panel, QStringLiteral("changeKeys"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The click opens the key menu; triggering its fourth entry selects Right Command, as the
    // comparisons below show.
    QMenu* menu = openMenu(button);
    QVERIFY(menu);
    menu->actions().at(3)->trigger();
    // The menu is closed by hand after the trigger, so it does not stay open over the rest of the
    // test.
    menu->close();
    QVERIFY(pick(find<SSelect>(&panel, QStringLiteral("holdTime")), QStringLiteral("500 ms")));

    // Nothing is applied before the settings have been still for 250 ms.
    rig.clock.advance(200);
    // After 200 ms, less than the 250 ms quiet time, the old key is still in force.
    QCOMPARE(app.hotkey().kind(), HotkeyKind::controlFn);
    // 200 + 100 = 300 ms, which passes 250 ms, so the next comparison sees the new key applied.
    rig.clock.advance(100);
    QCOMPARE(app.hotkey().kind(), HotkeyKind::rightCommand);
    // The watcher is running again after the change.
    QVERIFY(app.hotkey().isRunning());
    // 500 ms is held as 0.5 seconds.
    QCOMPARE(app.hotkey().holdThreshold(), 0.5);
    // The save has already happened by this same point on the clock.
    const QJsonObject saved = QJsonDocument::fromJson(rig.data.read(QStringLiteral("config.json"))).object();
    QCOMPARE(saved.value(QStringLiteral("hotkey")).toString(), QStringLiteral("rightCommand"));
    QCOMPARE(saved.value(QStringLiteral("holdThresholdMs")).toInt(), 500);
}

// A relaunch hook that returns false stands for a new process that did not start: the choice stays
// stored, a warning toast says it takes effect at the next start, and the failure is logged.
void TestSettingsWiring::languageWaitsWhenNoNewProcessStarts()
{
    ControllerRig rig;
    int starts = 0;
    rig.relaunch = [&starts] {
        ++starts;
        return false;
    };
    AppDelegate& app = rig.start({{QStringLiteral("apiKey"), QStringLiteral("the-key")}});
    app.state().setSettingsOpen(true);
    SettingsPanel panel(app.state(), app.state().actions());
    QVERIFY(pick(find<SSelect>(&panel, QStringLiteral("language")), QStringLiteral(u"Русский")));

    // Exactly one restart was tried.
    QCOMPARE(starts, 1);
    // The choice is stored before the restart is tried, so it outlives the failed start.
    QCOMPARE(InterfaceLanguage::chosen(), std::optional<QString>(QStringLiteral("ru")));
    QVERIFY(app.state().toast());
    QCOMPARE(app.state().toast()->title, QStringLiteral("The language changes at the next start"));
    QCOMPARE(app.state().toast()->tone, ToastTone::warning);
    // The select keeps the new language, since that is the one the next start will use.
    QCOMPARE(find<SSelect>(&panel, QStringLiteral("language"))->label(), QStringLiteral(u"Русский"));
    // Flushed so the log file holds the line before it is read.
    Log::flush();
    QVERIFY(rig.data.read(QStringLiteral("kesto.log")).contains("relaunch failed"));

    // The same language again asks for nothing.
    QVERIFY(pick(find<SSelect>(&panel, QStringLiteral("language")), QStringLiteral(u"Русский")));
    // Still one: choosing the language already stored asks for no restart.
    QCOMPARE(starts, 1);
}

// The hook would report success, but the choice cannot be saved, so no restart may be asked for, a
// danger toast names the settings path, and the select falls back to System.
void TestSettingsWiring::languageThatCannotBeStoredSaysSo()
{
    ControllerRig rig;
    int starts = 0;
    rig.relaunch = [&starts] {
        ++starts;
        return true;
    };
    AppDelegate& app = rig.start({{QStringLiteral("apiKey"), QStringLiteral("the-key")}});
    // The settings folder cannot be written: a file holds its place (a
    // read-only mode would not stop the root user the suite may run as).
    QFile blocker(QDir(rig.configHome.path()).filePath(QStringLiteral("kesto-viruz")));
    // Opening it WriteOnly creates the empty file that takes the folder's place.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app.state().setSettingsOpen(true);
    SettingsPanel panel(app.state(), app.state().actions());
    auto* language = find<SSelect>(&panel, QStringLiteral("language"));
    QVERIFY(pick(language, QStringLiteral(u"Русский")));

    // No restart is tried when the choice was not stored.
    QCOMPARE(starts, 0);
    // Events queued by the choice run here, so a quit posted by it would show; the application
    // must still not be closing.
    QCoreApplication::processEvents();
    QVERIFY(!QCoreApplication::closingDown());
    QVERIFY(app.state().toast());
    QCOMPARE(app.state().toast()->title, QStringLiteral("The language was not changed"));
    // The detail names the settings path so the user can find the place that could not be written.
    QVERIFY2(app.state().toast()->detail.contains(InterfaceLanguage::settingsPath()), qPrintable(app.state().toast()->detail));
    QCOMPARE(app.state().toast()->tone, ToastTone::danger);
    // The select goes back to the language still in force.
    QCOMPARE(language->label(), QStringLiteral("System"));
    // nullopt: no language is stored at all.
    QCOMPARE(InterfaceLanguage::chosen(), std::nullopt);
    Log::flush();
    QVERIFY(rig.data.read(QStringLiteral("kesto.log")).contains("interface language not stored"));
}

// waitingFor reads the old process id from an --after pair; with no pair, or a value that is not a
// number, it gives nullopt.
void TestSettingsWiring::restartWaitsForTheOldProcess()
{
    QCOMPARE(Relaunch::waitingFor({QStringLiteral("kesto-viruz")}), std::nullopt);
    QCOMPARE(Relaunch::waitingFor({QStringLiteral("kesto-viruz"), QStringLiteral("--after"), QStringLiteral("4242")}),
             std::optional<qint64>(4242));
    QCOMPARE(Relaunch::waitingFor({QStringLiteral("kesto-viruz"), QStringLiteral("--after"), QStringLiteral("x")}),
             std::nullopt);

    // A running process: the wait lasts until it has ended.
    QProcess old;
    // A child that lives about 0.6 seconds.
    old.start(QStringLiteral("sleep"), {QStringLiteral("0.6")});
    QVERIFY(old.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    Relaunch::waitForExit(old.processId());
    // 500 rather than 600 leaves room for the time the child already ran before the wait began.
    QVERIFY(waited.elapsed() >= 500);
    old.waitForFinished();

    // An ended process nobody has reaped holds nothing: no wait.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    siginfo_t ended{};
    // WNOWAIT leaves the child a zombie: it has ended, but its pid is still taken.
    QCOMPARE(::waitid(P_PID, id_t(zombie), &ended, WEXITED | WNOWAIT), 0); // ended, not reaped
    waited.restart();
    Relaunch::waitForExit(zombie);
    // Under a second: waitForExit treats the zombie as ended and does not wait on a pid that still
    // exists.
    QVERIFY(waited.elapsed() < 1000);
    ::waitpid(zombie, nullptr, 0);

    // A restart that cannot start says so.
    QVERIFY(!Relaunch::start(QStringLiteral("/nonexistent/kesto-viruz")));
}

QTEST_MAIN(TestSettingsWiring)
// The language changed in the settings' General tab over the Notes screen:
// the new process opens the main window on Notes with the settings on
// General again. A change made with no window on show opens nothing.
void TestSettingsWiring::restartOpensTheSameWindowAndTab()
{
    // The same config is used for both starts, so the second controller starts just like the
    // first.
    ControllerRig rig;
    const QJsonObject config{{QStringLiteral("apiKey"), QStringLiteral("the-key")}};
    AppDelegate& app = rig.start(config);
    app.openMainWindow(Screen::notes, SettingsTab::general);
    QVERIFY(app.mainWindow()->isVisible());
    // Choosing a language while the window is on show must leave relaunchArguments non-empty.
    QVERIFY(pick(find<SSelect>(app.mainWindow(), QStringLiteral("language")), QStringLiteral(u"Русский")));
    QVERIFY(!rig.relaunchArguments.isEmpty());
    // A command line as the new process would get it: a program name and an --after pair in front
    // of what the rig recorded.
    const QStringList arguments = QStringList{QStringLiteral("kesto-viruz"), QStringLiteral("--after"),
                                              QStringLiteral("4242")} + rig.relaunchArguments;
    // The recorded arguments must not hide the --after value in front of them.
    QCOMPARE(Relaunch::waitingFor(arguments), std::optional<qint64>(4242));

    // Destroys the first controller, so a second one can start on the same rig and data folder.
    rig.app.reset();
    AppDelegate& again = rig.start(config);
    // A plain start opens no main window; only reopen with the arguments may bring it back.
    QVERIFY(!again.mainWindow() || !again.mainWindow()->isVisible());
    again.reopen(arguments);
    QVERIFY(again.mainWindow() && again.mainWindow()->isVisible());
    QCOMPARE(again.state().screen(), Screen::notes);
    QVERIFY(again.state().settingsOpen());
    QCOMPARE(again.state().settingsTab(), SettingsTab::general);
    QVERIFY(find<SSelect>(again.mainWindow(), QStringLiteral("language")));

    // Chosen with the window closed: the new process opens no window.
    again.mainWindow()->close();
    // A sentinel, so an empty list afterwards shows the choice overwrote it.
    rig.relaunchArguments = {QStringLiteral("not asked")};
    again.chooseInterfaceLanguage(QStringLiteral("en"));
    QCOMPARE(rig.relaunchArguments, QStringList());
    // An empty list reopens nothing.
    QCOMPARE(Relaunch::reopening(rig.relaunchArguments), std::nullopt);
}

#include "TestSettingsWiring.moc"
