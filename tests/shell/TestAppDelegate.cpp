/*
 * Tests AppDelegate, the controller, built from a Host of fakes: a fake clock drives its timers,
 * so delayed saves, the permission poll and settings applies happen only when a test advances it.
 * Each test builds a Harness over a fresh data folder, writes config.json, starts the controller
 * and reads back what it saved, logged, showed or put in the tray menu. The host's window
 * factories hand out plain widgets and keep the onboarding and permissions callbacks, so tests can
 * call them as those windows would. The last test leaves the event loop with Ctrl+Q, so it must
 * run last.
 */
#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "FakeKeySource.h"
#include "InterfaceTable.h"
#include "TempDataDir.h"

#include "core/Log.h"
#include "design/Theme.h"
#include "shell/AppDelegate.h"
#include "shell/DictationDesktop.h"
#include "shell/HUDPanel.h"
#include "shell/HUDView.h"
#include "shell/StatusItem.h"
#include "shell/UpdateWindow.h"
#include "shell/Updater.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

// The controller on fake desktop services: what start-up opens, the delayed
// saving of the settings, the typing-permission poll, applying settings, the
// windows and the tray menu's actions.
class TestAppDelegate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupOpens_data();
    void startupOpens();
    void aBurstOfChangesIsSavedOnce();
    void quittingRightAfterAChangeStillSavesIt();
    void damagedFilesAreNamedAtStart();
    void accessibilityPoll();
    void missingSessionWording_data();
    void missingSessionWording();
    void applyingSettings();
    void historyRetention();
    void microphoneTestFollowsTheDevice();
    void phoneLink();
    void pillPositionIsSaved();
    void statusMenuActions();
    void statusPictures_data();
    void statusPictures();
    void windowsAreReused();
    void onboardingCallbacks();
    void updatesItemFollowsTheController();
    // Last: it ends with Ctrl+Q, which stops the event loop.
    void windowKeysInEveryWindow();
};

namespace {

// One controller on fakes, over a fresh data folder.
struct Harness
{
    TempDataDir data;
    FakeClock clock;
    FakeAudioBackend audio;
    // Set by the key source factory each time the controller builds a source, so it always points
    // at the newest one.
    FakeKeySource* keys = nullptr;
    // Read on every call of the fake check, so a test can flip it while the controller is polling.
    bool accessibility = true;
    bool realAccessibility = false; // ask the desktop instead of the flag above
    bool microphone = true;
    // Filled when the controller builds the wizard, so tests can call its save and finish
    // callbacks directly.
    WindowFactory::OnboardingCallbacks onboarding;
    // Filled when the permissions window is built; calling it plays that window's done action.
    std::function<void()> permissionsDone;
    // No updater unless a test gives one a feed.
    UpdateSource updates;
    // Null: the desktop's own.
    DictationDesktop* desktop = nullptr;
    std::unique_ptr<AppDelegate> app;

    void writeConfig(const QJsonObject& config) const { data.write(QStringLiteral("config.json"), QJsonDocument(config).toJson()); }

    // Builds the host from the fields above, hands it to a new AppDelegate and starts it; a
    // controller already held is replaced.
    AppDelegate& start()
    {
        AppDelegate::Host host;
        host.clock = &clock;
        host.audio = &audio;
        // The controller may ask for a new source on each restart; keys follows the latest one.
        host.keySource = [this] {
            auto source = std::make_unique<FakeKeySource>(clock);
            keys = source.get();
            return source;
        };
        // With realAccessibility the hook is left unset, so the desktop's own check runs, which
        // missingSessionWording relies on.
        if (!realAccessibility) {
            host.accessibility = [this] {
                // A refusal carries the message that the start-up rows and the poll test expect in
                // state().message().
                return Permissions::Check{accessibility, accessibility ? QString() : QStringLiteral("No X11 display.")};
            };
        }
        host.microphone = [this] { return Permissions::Check{microphone, {}}; };
        host.windows = WindowFactory::plain();
        host.windows.onboarding = [this](AppState&, WindowFactory::OnboardingCallbacks callbacks) {
            onboarding = std::move(callbacks);
            // An empty widget is enough: the tests only look at the window's state and the kept
            // callbacks.
            return new QWidget;
        };
        host.windows.permissionsAgain = [this](AppState&, std::function<void()> onDone) {
            permissionsDone = std::move(onDone);
            // Some size, so the window is mapped and can be activated.
            auto* content = new QWidget;
            content->setMinimumSize(200, 100);
            return content;
        };
        // An UpdateSource with no feed gives no update controller, as
        // updatesItemFollowsTheController checks.
        host.updates = updates;
        host.desktop = desktop;
        app = std::make_unique<AppDelegate>(host);
        app->start();
        return *app;
    }

    // An empty object when the file is missing or is not JSON.
    QJsonObject savedConfig() const { return QJsonDocument::fromJson(data.read(QStringLiteral("config.json"))).object(); }

    QString log() const
    {
        // Flushed so the file holds everything logged so far.
        Log::flush();
        return QString::fromUtf8(data.read(QStringLiteral("kesto.log")));
    }

    // Null-safe, since windows that were never built are null.
    bool visible(QWidget* window) const { return window && window->isVisible(); }
};

// Records the notifications; the rest of the desktop is left alone.
struct NotifyingDesktop final : DictationDesktop
{
    QList<std::pair<QString, QString>> notifications;
    bool pauseMedia(std::function<void()>) override { return false; }
    void resumeMedia() override {}
    void insert(const QString&, const QString&, const QString&, const QString&, TextInjector::Finished) override {}
    bool notify(const QString& title, const QString& body) override
    {
        notifications << std::pair{title, body};
        return true;
    }
};

// Settings with the wizard done and a key saved, so start-up opens no window and shows no key
// message.
QJsonObject readyConfig()
{
    return {{QStringLiteral("onboardingDone"), true}, {QStringLiteral("apiKey"), QStringLiteral("saved-key")}};
}

// Searches depth-first through submenus; the first action whose text matches exactly wins, so
// callers pass texts with ampersands doubled as Qt stores them.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* inner = findAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Top-level texts only; separators give empty strings.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

// Each row sets the wizard flag, a saved key, an environment key and both permissions, and says
// which windows must show and what message.
void TestAppDelegate::startupOpens_data()
{
    QTest::addColumn<bool>("onboardingDone");
    QTest::addColumn<QString>("savedKey");
    QTest::addColumn<QString>("environmentKey");
    QTest::addColumn<bool>("permissionsGranted");
    QTest::addColumn<bool>("onboarding");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<bool>("permissionsWindow");
    QTest::addColumn<QString>("message");

    const QString keyMessage = QStringLiteral("Add your Gemini API key in Settings.");
    const QString waiting = QStringLiteral("No X11 display.");
    // A fresh launch shows only the wizard; the message is the accessibility refusal, because
    // permissions are off.
    QTest::newRow("first launch shows only the wizard") << false << "" << "" << false << true << false << false << waiting;
    // Wizard done but nothing granted: the main window opens on the AI tab with the key message,
    // together with the permissions window.
    QTest::newRow("no key and no permissions") << true << "" << "" << false << false << true << true << keyMessage;
    // A key from the environment counts as a key: nothing opens.
    QTest::newRow("key from the environment") << true << "" << "env-key" << true << false << false << false << "";
    QTest::newRow("everything in place") << true << "saved" << "" << true << false << false << false << "";
}

void TestAppDelegate::startupOpens()
{
    QFETCH(bool, onboardingDone);
    QFETCH(QString, savedKey);
    QFETCH(QString, environmentKey);
    QFETCH(bool, permissionsGranted);

    Harness h;
    h.writeConfig({{QStringLiteral("onboardingDone"), onboardingDone}, {QStringLiteral("apiKey"), savedKey}});
    h.accessibility = h.microphone = permissionsGranted;
    // The environment is put back right after start, so later rows and tests see the key they had.
    const QByteArray previousKey = qgetenv("GEMINI_API_KEY");
    qputenv("GEMINI_API_KEY", environmentKey.toUtf8());
    AppDelegate& app = h.start();
    qputenv("GEMINI_API_KEY", previousKey);

    QTEST(h.visible(app.onboardingWindow()), "onboarding");
    QTEST(h.visible(app.mainWindow()), "mainWindow");
    QTEST(h.visible(app.permissionsWindow()), "permissionsWindow");
    QTEST(app.state().message(), "message");
    QCOMPARE(app.state().accessibilityGranted(), permissionsGranted);
    if (app.mainWindow()) {
        QVERIFY(app.state().settingsOpen());
        QCOMPARE(app.state().settingsTab(), SettingsTab::ai);
    }
    // The missing permissions are logged, microphone first, exactly when a permissions window was
    // built.
    const bool missingLogged = h.log().contains(QStringLiteral("permissions missing after setup: [\"microphone\", \"accessibility\"]"));
    QCOMPARE(missingLogged, app.permissionsWindow() != nullptr);
}

void TestAppDelegate::aBurstOfChangesIsSavedOnce()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    // With the file removed, its reappearance shows that some later save happened.
    QFile::remove(h.data.filePath(QStringLiteral("config.json")));
    // A second passes with no change; nothing may be written.
    h.clock.advance(1000);
    QVERIFY2(!QFile::exists(h.data.filePath(QStringLiteral("config.json"))), "the settings at start are not saved again");

    // Three changes 50 ms apart: each restarts the delay, so the write is due saveDelayMs after
    // the last one, 100 ms after the first.
    app.state().updateConfig([](Config& c) { c.holdThresholdMs = 450; });
    h.clock.advance(50);
    app.state().updateConfig([](Config& c) { c.sounds = false; });
    h.clock.advance(50);
    app.state().updateConfig([](Config& c) { c.hotkey = HotkeyKind::fn; });
    h.clock.advance(AppDelegate::saveDelayMs - 1);
    QVERIFY(!QFile::exists(h.data.filePath(QStringLiteral("config.json"))));
    // Applying waits with the save, so the hold threshold is still the default 0.3 seconds.
    QCOMPARE(app.hotkey().holdThreshold(), 0.3);

    // One more millisecond reaches the delay: a single write holds all three changes, and the 450
    // ms hold applies as 0.45 seconds.
    h.clock.advance(1);
    const QJsonObject saved = h.savedConfig();
    QCOMPARE(saved.value(QStringLiteral("holdThresholdMs")).toInt(), 450);
    QCOMPARE(saved.value(QStringLiteral("sounds")).toBool(), false);
    QCOMPARE(saved.value(QStringLiteral("hotkey")).toString(), QStringLiteral("fn"));
    QCOMPARE(app.hotkey().holdThreshold(), 0.45);
    // applied() now holds the same config as the state.
    QCOMPARE(app.applied(), std::optional<Config>(app.state().config()));

    QFile::remove(h.data.filePath(QStringLiteral("config.json")));
    // Nothing is pending, so however long the clock runs, no second write comes.
    h.clock.advance(5000);
    QVERIFY2(!QFile::exists(h.data.filePath(QStringLiteral("config.json"))), "one burst, one write");
}

// A change that is only 100 ms into its save delay must still be written by shutdown, which also
// stops the key source.
void TestAppDelegate::quittingRightAfterAChangeStillSavesIt()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    app.state().updateConfig([](Config& c) { c.pauseMedia = true; });
    h.clock.advance(100);
    app.shutdown();
    QCOMPARE(h.savedConfig().value(QStringLiteral("pauseMedia")).toBool(), true);
    QVERIFY(!h.keys->isRunning());
}

void TestAppDelegate::damagedFilesAreNamedAtStart()
{
    {
        // One History entry of the wrong type: the main window opens to say
        // where the file went, though nothing else would open it.
        Harness h;
        h.writeConfig(readyConfig());
        // Only the duration is of the wrong type, so every other part of the file still reads.
        h.data.write(QStringLiteral("history.json"), R"({"entries": [{"duration": "2.0"}]})");
        AppDelegate& app = h.start();
        QVERIFY(h.visible(app.mainWindow()));
        QVERIFY(app.state().toast());
        QCOMPARE(app.state().toast()->title, QStringLiteral("Some data could not be read"));
        // The original is kept beside the new file under a name starting history.json.broken-,
        // found by pattern because the rest of the name is not fixed here.
        const QStringList kept = QDir(h.data.path()).entryList({QStringLiteral("history.json.broken-*")});
        QCOMPARE(kept.size(), 1);
        // The detail gives the count of unreadable entries, the kept name and the folder.
        QCOMPARE(app.state().toast()->detail,
                 QStringLiteral("Entries of history.json that could not be read: 1. The rest is shown, and the file "
                                "as it was is kept as %1 in %2.")
                     .arg(kept.first(), h.data.path()));
    }
    {
        // Damaged settings that did not say the wizard was done bring it
        // back: the desktop is told at once, and what can still be read
        // comes back from the kept copy.
        Harness h;
        NotifyingDesktop desktop;
        h.desktop = &desktop;
        // The keys before theme still parse; the bare dark makes the JSON invalid as a whole, and
        // theme is the one setting listed as lost.
        h.data.write(QStringLiteral("config.json"), R"({"apiKey": "AIza-taken-back",
            "vocabulary": [{"id": "FC30A1B2-C3D4-4E5F-8A9B-0C1D2E3F4A5B", "language": "uz-UZ", "word": "Zarvina"},
                           {"word": "Kesto"}],
            "theme": dark})");
        AppDelegate& app = h.start();
        QVERIFY(h.visible(app.onboardingWindow()));
        QVERIFY(!app.mainWindow());
        const QStringList kept = QDir(h.data.path()).entryList({QStringLiteral("config.json.broken-*")});
        QCOMPARE(kept.size(), 1);
        // Told once through the desktop notification, because no main window is there to hold a
        // toast.
        QCOMPARE(desktop.notifications.size(), 1);
        QCOMPARE(desktop.notifications.first().first, QStringLiteral("Some data could not be read"));
        const QString notice = desktop.notifications.first().second;
        QVERIFY2(notice.startsWith(QStringLiteral("config.json could not be read; it was kept as %1 in %2. The settings "
                                                  "it still held were taken back from it; these could not be read "
                                                  "and are back to their defaults: ")
                                       .arg(kept.first(), h.data.path())),
                 qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("theme")) && !notice.contains(QStringLiteral("apiKey")), qPrintable(notice));
        QCOMPARE(app.state().config().apiKey, QStringLiteral("AIza-taken-back"));
        // Both vocabulary entries come back, including the one with only a word.
        QCOMPARE(app.state().config().vocabulary.size(), 2);
        QCOMPARE(app.state().config().vocabulary.at(0).word, QStringLiteral("Zarvina"));
        // The recovered settings are written back to config.json straight away.
        QCOMPARE(h.savedConfig().value(QStringLiteral("apiKey")).toString(), QStringLiteral("AIza-taken-back"));
        // The notice also waits for the main window.
        QVERIFY(!app.state().toast());
        // Finishing the wizard opens the main window, which then shows the same notice as a toast.
        h.onboarding.onFinish();
        QVERIFY(h.visible(app.mainWindow()));
        QVERIFY(app.state().toast()->detail.startsWith(QStringLiteral("config.json could not be read; it was kept as config.json.broken-")));
    }
    {
        // Damaged settings that still say the wizard was done keep it done:
        // the main window says what was taken back.
        Harness h;
        h.data.write(QStringLiteral("config.json"), R"({"apiKey": "AIza-taken-back", "onboardingDone": true,
            "sounds": false, "theme": dark})");
        AppDelegate& app = h.start();
        QVERIFY(!app.onboardingWindow());
        QVERIFY(h.visible(app.mainWindow()));
        // The recovered sounds value stays false rather than going back to its default.
        QVERIFY(!app.state().config().sounds);
        QVERIFY2(app.state().toast()->detail.contains(QStringLiteral("back to their defaults: ")),
                 qPrintable(app.state().toast()->detail));
    }
    {
        // Nothing to take back: said so without the sentence about it.
        Harness h;
        NotifyingDesktop desktop;
        h.desktop = &desktop;
        // Not JSON at all: nothing can be recovered.
        h.data.write(QStringLiteral("config.json"), "{not json");
        h.start();
        QCOMPARE(desktop.notifications.size(), 1);
        QVERIFY(!desktop.notifications.first().second.contains(QStringLiteral("taken back")));
    }
}

void TestAppDelegate::accessibilityPoll()
{
    Harness h;
    h.writeConfig(readyConfig());
    h.accessibility = false;
    AppDelegate& app = h.start();
    // With typing refused, the key source is not started and a poll begins.
    QVERIFY(!h.keys->isRunning());
    QVERIFY(app.accessibilityPolling());
    QCOMPARE(app.state().message(), QStringLiteral("No X11 display."));
    QCOMPARE(app.statusItem()->menu()->actions().first()->text(), QStringLiteral("Typing and the talk key need X11"));

    // A manual check while the poll runs adds no second timer.
    const int timers = h.clock.pendingTimers();
    app.checkAccessibility();
    QCOMPARE(h.clock.pendingTimers(), timers);

    // Three poll periods of refusal leave the key source stopped.
    h.clock.advance(AppDelegate::accessibilityPollMs * 3);
    QVERIFY(!h.keys->isRunning());
    h.accessibility = true;
    // The grant is only seen at the next tick: one millisecond short of it nothing changes; at the
    // tick the source starts, the message clears and polling ends.
    h.clock.advance(AppDelegate::accessibilityPollMs - 1);
    QVERIFY(!h.keys->isRunning());
    h.clock.advance(1);
    QVERIFY(h.keys->isRunning());
    QVERIFY(app.state().accessibilityGranted());
    QCOMPARE(app.state().message(), QString());
    QVERIFY(!app.accessibilityPolling());
    // The first tray entry turns from the X11 warning into the talk hint.
    QCOMPARE(app.statusItem()->menu()->actions().first()->text(), QStringLiteral("Hold Ctrl + Super to talk"));

    // Five more periods add nothing: the grant is logged once.
    h.clock.advance(AppDelegate::accessibilityPollMs * 5);
    QCOMPARE(h.log().count(QStringLiteral("accessibility granted while waiting")), 1);
}

void TestAppDelegate::missingSessionWording_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");

    // Each row gives the expected tray text and message in that language; an empty wayland value
    // leaves WAYLAND_DISPLAY unset.
    QTest::newRow("English") << "en" << QByteArray() << "Typing and the talk key need X11"
                             << "There is no X11 session, so Kesto Viruz cannot type text or watch the talk key.";
    QTest::newRow("Russian") << "ru" << QByteArray() << "Для набора текста и клавиши записи нужен X11"
                             << "Нет сеанса X11, поэтому Kesto Viruz не может печатать текст и следить за клавишей записи.";
    QTest::newRow("Uzbek") << "uz" << QByteArray() << "Matn yozish va gapirish tugmasi uchun X11 kerak"
                           << "X11 seansi yoʻq, shuning uchun Kesto Viruz matn yoza olmaydi va gapirish tugmasini kuzata olmaydi.";
    // A WAYLAND_DISPLAY value switches to the Wayland wording of the message; the tray text stays
    // the same.
    QTest::newRow("Russian, Wayland") << "ru" << QByteArray("wayland-0")
                                      << "Для набора текста и клавиши записи нужен X11"
                                      << "В этом сеансе Wayland нет дисплея X11, поэтому Kesto Viruz не может печатать "
                                         "текст и следить за клавишей записи.";
}

// The desktop's own check, in a session without an X server, in each
// interface language.
void TestAppDelegate::missingSessionWording()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, wayland);

    InterfaceTable table(language);
    // The row is only meaningful if the language's table could be loaded.
    QVERIFY(table.loaded());
    // An empty value unsets the variable rather than leaving it set but empty.
    auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    set("DISPLAY", {});
    set("WAYLAND_DISPLAY", wayland);
    // Puts both variables back however the test ends, a failed QTEST included.
    auto restore = qScopeGuard([&] {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", waylandDisplay);
    });

    Harness h;
    h.writeConfig(readyConfig());
    // The desktop's own check runs, with DISPLAY gone.
    h.realAccessibility = true;
    AppDelegate& app = h.start();
    QVERIFY(!app.state().accessibilityGranted());
    QTEST(app.statusItem()->menu()->actions().first()->text(), "status");
    QTEST(app.state().message(), "message");
}

void TestAppDelegate::applyingSettings()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    // One start at launch.
    QCOMPARE(h.keys->starts, 1);
    // Each edit is followed by a full save delay, so it is saved and applied before the next
    // check.
    auto change = [&](const std::function<void(Config&)>& edit) {
        app.state().updateConfig(edit);
        h.clock.advance(AppDelegate::saveDelayMs);
    };

    // A new hold time applies without restarting the key source.
    change([](Config& c) { c.holdThresholdMs = 700; });
    QCOMPARE(app.hotkey().holdThreshold(), 0.7);
    QCOMPARE(h.keys->starts, 1);
    // A mode change restarts the key source.
    change([](Config& c) { c.hotkeyMode = HotkeyMode::toggle; });
    QCOMPARE(app.hotkey().mode(), HotkeyMode::toggle);
    QCOMPARE(h.keys->starts, 2);
    // A key change restarts it as well and updates the tray hint.
    change([](Config& c) { c.hotkey = HotkeyKind::rightCommand; });
    QCOMPARE(h.keys->starts, 3);
    QCOMPARE(app.statusItem()->menu()->actions().first()->text(), QStringLiteral("Press Right Alt to talk"));

    QVERIFY(app.hud()->isVisible());
    change([](Config& c) { c.hudVisible = false; });
    QVERIFY(!app.hud()->isVisible());
    change([](Config& c) { c.hudVisible = true; });
    QVERIFY(app.hud()->isVisible());

    // The theme follows each apply, both ways.
    change([](Config& c) { c.theme = ThemeMode::dark; });
    QCOMPARE(Theme::instance().mode(), Theme::Mode::Dark);
    change([](Config& c) { c.theme = ThemeMode::light; });
    QCOMPARE(Theme::instance().mode(), Theme::Mode::Light);

    // A counting checkKey is put into the state's actions to see when the key is checked again.
    int keyChecks = 0;
    AppActions actions = app.state().actions();
    actions.checkKey = [&keyChecks] { ++keyChecks; };
    app.state().setActions(actions);
    // Starting from ok, so the reset to unknown below can be seen.
    app.state().setKeyStatus({KeyStatus::Kind::ok, {}});
    // Clearing the key resets the status to unknown without a check.
    change([](Config& c) { c.apiKey.clear(); });
    QCOMPARE(app.state().keyStatus().kind, KeyStatus::Kind::unknown);
    QCOMPARE(keyChecks, 0);
    // A new key asks for one check.
    change([](Config& c) { c.apiKey = QStringLiteral("new-key"); });
    QCOMPARE(keyChecks, 1);
    // An unrelated change asks for none.
    change([](Config& c) { c.sounds = false; });
    QCOMPARE(keyChecks, 1);
}

void TestAppDelegate::historyRetention()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    app.state().updateHistory([&h](History& history) {
        // Entries 30, 10 and 1 days old, dated against the fake clock.
        for (int daysAgo : {30, 10, 1}) {
            HistoryEntry entry;
            entry.text = QStringLiteral("%1 days ago").arg(daysAgo);
            entry.date = h.clock.now().addDays(-daysAgo);
            history.add(entry);
        }
    });
    // A 7-day limit drops the 30- and 10-day entries once it is applied.
    app.state().updateConfig([](Config& c) { c.historyDays = 7; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(app.state().history().entries.size(), 1);
    // The tray's last text comes from the entry that remains.
    QVERIFY(findAction(app.statusItem()->menu(), QStringLiteral("Last text: 1 days ago")));

    // A limit of 0 removes nothing: the one entry stays.
    app.state().updateConfig([](Config& c) { c.historyDays = 0; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(app.state().history().entries.size(), 1);
}

void TestAppDelegate::microphoneTestFollowsTheDevice()
{
    Harness h;
    h.writeConfig(readyConfig());
    h.audio.setInputs({{QStringLiteral("desk"), QStringLiteral("Desk mic")}, {QStringLiteral("usb"), QStringLiteral("USB mic")}});
    AppDelegate& app = h.start();
    app.state().actions().toggleMicTest();
    QVERIFY(app.micMeter().isRunning());
    // With no device chosen, the meter opens desk, the first input listed.
    QCOMPARE(h.audio.lastStream()->deviceId(), QStringLiteral("desk"));
    app.state().setMicTestLevel(0.5);

    // An unrelated change opens no new stream and keeps the level shown.
    const int opened = h.audio.opened();
    app.state().updateConfig([](Config& c) { c.sounds = false; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(h.audio.opened(), opened);
    QCOMPARE(app.state().micTestLevel(), std::optional<double>(0.5));

    // Choosing another device restarts the meter on it and resets the level to 0.
    app.state().updateConfig([](Config& c) { c.inputDeviceID = QStringLiteral("usb"); });
    h.clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(app.micMeter().isRunning());
    QCOMPARE(h.audio.lastStream()->deviceId(), QStringLiteral("usb"));
    QCOMPARE(app.state().micTestLevel(), std::optional<double>(0.0));

    // Stopping the test clears the level entirely, which is not the same as 0.
    app.state().actions().toggleMicTest();
    QVERIFY(!app.micMeter().isRunning());
    QCOMPARE(app.state().micTestLevel(), std::nullopt);
}

void TestAppDelegate::phoneLink()
{
    Harness h;
    QJsonObject config = readyConfig();
    config.insert(QStringLiteral("phoneServerEnabled"), true);
    config.insert(QStringLiteral("phonePort"), 0); // any free port: a restart takes another
    h.writeConfig(config);
    AppDelegate& app = h.start();
    PhoneServer& server = app.phoneLink().server();
    QVERIFY2(server.isRunning(), qPrintable(server.lastError()));
    const QString token = app.state().config().phoneToken;
    // With no token saved, a 16-character one is made at start and saved.
    QCOMPARE(token.size(), 16);
    QCOMPARE(h.savedConfig().value(QStringLiteral("phoneToken")).toString(), token);
    // phoneRunning only turns true after publishDelayMs.
    h.clock.advance(PhoneLinkController::publishDelayMs);
    QVERIFY(app.state().phoneRunning());

    // The settings apply that follows the new token restarts nothing.
    const quint16 port = server.port();
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(server.port(), port);

    // A new code restarts the link once; a change waiting for its apply
    // is still applied.
    app.state().updateConfig([](Config& c) { c.theme = ThemeMode::dark; });
    // A new code restarts the server at once, before the pending theme change is applied; port 0
    // gives a new port on each start, so the port shows the restart.
    app.state().actions().newPhoneCode();
    const quint16 restarted = server.port();
    QVERIFY(app.state().config().phoneToken != token);
    QCOMPARE(server.token(), app.state().config().phoneToken);
    // The later apply brings the theme change in and restarts nothing.
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(Theme::instance().mode(), Theme::Mode::Dark);
    QCOMPARE(server.port(), restarted);

    // The same addresses after a network change: nothing restarts.
    Q_EMIT app.networkChanged();
    // Same port: the network change restarted nothing.
    QCOMPARE(server.port(), restarted);
    QVERIFY(!h.log().contains(QLatin1String("network changed; restarting the phone server")));

    // Turning the link off stops the server and clears the addresses; turning it on starts it
    // again.
    app.state().updateConfig([](Config& c) { c.phoneServerEnabled = false; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(!server.isRunning());
    QCOMPARE(app.state().phoneURLs(), QStringList());
    app.state().updateConfig([](Config& c) { c.phoneServerEnabled = true; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(server.isRunning());
    // Shutdown stops the server as well.
    app.shutdown();
    QVERIFY(!server.isRunning());
}

void TestAppDelegate::pillPositionIsSaved()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    // Start-up work settles before the drag begins.
    h.clock.advance(1000);

    // A drag moves the window many times, with a pause longer than the save
    // delay in the middle; only where it ends is saved, and it stays there.
    QWidget* view = app.hud()->view();
    const QPoint origin = app.hud()->pos();
    const QPoint grip = view->rect().center();
    // Each event carries the grip's local point and a global point moved by the offset; the window
    // follows the global point.
    auto send = [view, grip, origin](QEvent::Type type, QPoint offset, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(grip), QPointF(origin + grip + offset), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step) {
        send(QEvent::MouseMove, QPoint(-20 * step, -10 * step), Qt::LeftButton);
        // Step 5 pauses 1000 ms, longer than the save delay, in the middle of the drag.
        h.clock.advance(step == 5 ? 1000 : 16);
        QCOMPARE(app.hud()->pos(), origin + QPoint(-20 * step, -10 * step));
    }
    // Released at the last move's place: 10 steps of (-20, -10) give (-200, -100).
    send(QEvent::MouseButtonRelease, QPoint(-200, -100), Qt::NoButton);
    h.clock.advance(AppDelegate::saveDelayMs);

    QCOMPARE(app.hud()->pos(), origin + QPoint(-200, -100));
    const QRect frame = app.hud()->geometry();
    const QJsonObject saved = h.savedConfig();
    // The saved point is the bottom centre of the frame: x plus half the width, and y plus the
    // height.
    QCOMPARE(saved.value(QStringLiteral("hudX")).toDouble(), frame.x() + frame.width() / 2.0);
    QCOMPARE(saved.value(QStringLiteral("hudY")).toDouble(), double(frame.y() + frame.height()));
}

void TestAppDelegate::statusMenuActions()
{
    Harness h;
    h.writeConfig(readyConfig());
    h.audio.setInputs({{QStringLiteral("usb-mic"), QStringLiteral("USB & Desk Mic")}});
    AppDelegate& app = h.start();
    // The first three entries are the talk hint, a separator with empty text and the microphone
    // line.
    QCOMPARE(menuTexts(app.statusItem()->menu()).mid(0, 3),
             (QStringList{QStringLiteral("Hold Ctrl + Super to talk"), QString(), QStringLiteral("Microphone: System default")}));

    // Qt shows && as one &, so the device name appears escaped in the action's text.
    QAction* device = findAction(app.statusItem()->menu(), QStringLiteral("USB && Desk Mic"));
    QVERIFY2(device, "menu texts escape the ampersand");
    QVERIFY(!device->isChecked());
    device->trigger();
    QCOMPARE(app.state().config().inputDeviceID, QStringLiteral("usb-mic"));
    // The log holds the name unescaped.
    QVERIFY(h.log().contains(QStringLiteral("microphone set to USB & Desk Mic")));
    QVERIFY(findAction(app.statusItem()->menu(), QStringLiteral("USB && Desk Mic"))->isChecked());
    QVERIFY(findAction(app.statusItem()->menu(), QStringLiteral("Microphone: USB && Desk Mic")));

    // Hiding the button applies after the save delay, and the entry then offers Show button.
    findAction(app.statusItem()->menu(), QStringLiteral("Hide button"))->trigger();
    h.clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(!app.hud()->isVisible());
    QVERIFY(findAction(app.statusItem()->menu(), QStringLiteral("Show button")));

    // While working, the first entry shows the stage and cannot be clicked.
    app.state().setPhase(Phase::working);
    QCOMPARE(app.statusItem()->menu()->actions().first()->text(), QStringLiteral("Transcribing..."));
    QVERIFY(!app.statusItem()->menu()->actions().first()->isEnabled());
    app.state().setMessage(QStringLiteral("A & B"));
    // The second entry shows the message, escaped in the same way.
    QCOMPARE(app.statusItem()->menu()->actions().at(1)->text(), QStringLiteral("A && B"));
}

namespace {

// The relative luminance and contrast ratio of the accessibility guidelines.
double luminance(const QColor& colour)
{
    // Channels at or below 0.04045 scale linearly; above that they follow a 2.4 power curve; white
    // gives 1 and black 0.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a);
    const double y = luminance(b);
    // Lighter over darker, each plus 0.05: white on black gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The opaque pixels of a picture, counted by colour.
QHash<QRgb, int> opaqueColours(const QImage& image)
{
    QHash<QRgb, int> count;
    // Converted so pixel() returns ARGB with its alpha.
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (qAlpha(rgba.pixel(x, y)) == 255)
                ++count[rgba.pixel(x, y)];
    return count;
}

} // namespace

void TestAppDelegate::statusPictures_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<int>("size");

    // Sizes 16, 22 and 44 cover small, normal and large panels.
    QTest::newRow("idle") << Phase::idle << true << 22;
    QTest::newRow("idle, large") << Phase::idle << true << 44;
    QTest::newRow("idle without typing permission") << Phase::idle << false << 22;
    QTest::newRow("recording") << Phase::recording << true << 22;
    QTest::newRow("working") << Phase::working << true << 22;
    QTest::newRow("failed") << Phase::failed << true << 22;
    QTest::newRow("failed, small") << Phase::failed << true << 16;
}

void TestAppDelegate::statusPictures()
{
    QFETCH(Phase, phase);
    QFETCH(bool, accessibility);
    QFETCH(int, size);

    const QImage image = StatusItem::picture(phase, accessibility).pixmap(size).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // Whatever the panel, the picture's body (its most common colour) stands
    // out from it 3:1 or more, on a black panel and on a white one; and the
    // figure stands out from the body: a good share of the picture is ink of
    // 3:1 or more on it.
    const QHash<QRgb, int> colours = opaqueColours(image);
    QVERIFY(!colours.isEmpty());
    // The most common opaque colour is the body; on a tie, the colour met first in hash order
    // stays.
    QRgb most = colours.constBegin().key();
    int opaque = 0;
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it) {
        opaque += it.value();
        if (it.value() > colours.value(most))
            most = it.key();
    }
    const QColor body = QColor::fromRgb(most);
    for (const QColor& panel : {QColor(Qt::black), QColor(Qt::white)}) {
        QVERIFY2(contrast(body, panel) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(body.name(), panel.name()).arg(contrast(body, panel), 0, 'f', 2)));
    }
    int ink = 0;
    for (auto it = colours.constBegin(); it != colours.constEnd(); ++it)
        ink += contrast(QColor::fromRgb(it.key()), body) >= 3.0 ? it.value() : 0;
    // At least 5% of opaque pixels must be ink: for 400 opaque pixels that is 20.
    QVERIFY2(ink * 100 >= 5 * opaque, qPrintable(QStringLiteral("%1 of %2 pixels").arg(ink).arg(opaque)));
}

void TestAppDelegate::windowsAreReused()
{
    Harness h;
    h.writeConfig(readyConfig());
    AppDelegate& app = h.start();
    // readyConfig opens no window at start.
    QVERIFY(!app.mainWindow());

    // The tab is set before opening, and Settings… keeps it.
    app.state().setSettingsTab(SettingsTab::microphone);
    findAction(app.statusItem()->menu(), QStringLiteral("Settings\u2026"))->trigger();
    QWidget* window = app.mainWindow();
    QVERIFY(h.visible(window));
    QVERIFY(app.state().settingsOpen());
    // A second trigger reuses the same window and tab.
    findAction(app.statusItem()->menu(), QStringLiteral("Settings\u2026"))->trigger();
    QCOMPARE(app.mainWindow(), window);
    QCOMPARE(app.state().settingsTab(), SettingsTab::microphone);

    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY2(!app.state().settingsOpen(), "closing the window closes the settings");
    // Open Kesto Viruz shows the same window without the settings.
    findAction(app.statusItem()->menu(), QStringLiteral("Open Kesto Viruz"))->trigger();
    QCOMPARE(app.mainWindow(), window);
    QVERIFY(window->isVisible());
    QVERIFY(!app.state().settingsOpen());

    // Calling the window's done callback drops it, so permissionsWindow() turns null.
    app.openPermissionsAgain();
    QVERIFY(h.visible(app.permissionsWindow()));
    h.permissionsDone();
    QVERIFY(!app.permissionsWindow());
}

void TestAppDelegate::onboardingCallbacks()
{
    Harness h;
    // With no config written, the wizard opens at start.
    AppDelegate& app = h.start();
    QWidget* wizard = app.onboardingWindow();
    QVERIFY(h.visible(wizard));

    // Closed with its close button, the same wizard comes back.
    wizard->close();
    findAction(app.statusItem()->menu(), QStringLiteral("Set up again"))->trigger();
    QCOMPARE(app.onboardingWindow(), wizard);
    QVERIFY(wizard->isVisible());
    QCOMPARE(wizard->size(), QSize(680, 640));
    // The corner pixel is white before the theme change and a different colour once the dark theme
    // has been applied.
    QCOMPARE(wizard->grab().toImage().pixelColor(10, 10), QColor(Qt::white));
    app.state().updateConfig([](Config& c) { c.theme = ThemeMode::dark; });
    h.clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(wizard->grab().toImage().pixelColor(10, 10), QColor(21, 26, 36));

    Config edited = app.state().config();
    edited.onboardingDone = true;
    edited.hudVisible = false;
    // onSave writes and applies at once, without waiting for the save delay.
    h.onboarding.onSave(edited);
    QCOMPARE(h.savedConfig().value(QStringLiteral("onboardingDone")).toBool(), true);
    QVERIFY2(!app.hud()->isVisible(), "the wizard's settings apply at once");

    app.state().setMessage(QStringLiteral("something"));
    // A QPointer turns null when the wizard is deleted.
    QPointer<QWidget> finished = wizard;
    // Finishing clears the message and lets go of the wizard, which is deleted later, hence
    // QTRY_VERIFY.
    h.onboarding.onFinish();
    QVERIFY(!app.onboardingWindow());
    QCOMPARE(app.state().message(), QString());
    QTRY_VERIFY(!finished);
    // Opening the wizard again builds a new one.
    app.state().actions().openOnboarding();
    QVERIFY(h.visible(app.onboardingWindow()));
}

QTEST_MAIN(TestAppDelegate)
#include "TestAppDelegate.moc"

void TestAppDelegate::updatesItemFollowsTheController()
{
    // Without a feed there is no update controller and no menu item; with one there are both. The
    // feed is on a closed port.
    for (const bool withFeed : {false, true}) {
        Harness h;
        h.writeConfig(readyConfig());
        if (withFeed)
            h.updates = {QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml")), QByteArray(32, 'k'), QStringLiteral("100"),
                         QStringLiteral("1.0.0")};
        AppDelegate& app = h.start();
        QCOMPARE(app.updater().hasController(), withFeed);
        QCOMPARE(menuTexts(app.statusItem()->menu()).contains(QStringLiteral("Check for updates")), withFeed);
    }
}

// Ctrl+M minimizes the wizard, and Ctrl+W hides the wizard, the permissions window and the update
// window; Ctrl+Q in the wizard must end the event loop with 0.
void TestAppDelegate::windowKeysInEveryWindow()
{
    Harness h;
    h.updates = {QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml")), QByteArray(32, 'k'), QStringLiteral("100"),
                 QStringLiteral("1.0.0")};
    AppDelegate& app = h.start();
    auto press = [](QWidget* window, Qt::Key key) {
        // Keys go to the active window, so each press first waits for it to be activated.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, Qt::ControlModifier);
    };

    QWidget* wizard = app.onboardingWindow();
    press(wizard, Qt::Key_M);
    QTRY_VERIFY(wizard->isMinimized());
    app.state().actions().openOnboarding();
    press(wizard, Qt::Key_W);
    QVERIFY(!wizard->isVisible());

    app.openPermissionsAgain();
    press(app.permissionsWindow(), Qt::Key_W);
    QVERIFY(!app.permissionsWindow()->isVisible());

    app.updater().checkForUpdates();
    QWidget* update = app.updater().window();
    QVERIFY(h.visible(update));
    press(update, Qt::Key_W);
    QVERIFY(!update->isVisible());

    // Ctrl+Q in the wizard ends the event loop, as the tray's Quit does.
    app.state().actions().openOnboarding();
    QVERIFY(QTest::qWaitForWindowActive(wizard));
    // Sent from inside the loop, because exec must already be running for the quit to end it.
    QTimer::singleShot(0, wizard, [wizard] { QTest::keyClick(wizard, Qt::Key_Q, Qt::ControlModifier); });
    // A 5-second guard exits with 1, so a Ctrl+Q that does nothing fails the comparison instead of
    // hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
}
