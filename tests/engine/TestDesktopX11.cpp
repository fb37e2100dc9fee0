#include "engine/HotkeyMonitor.h"
#include "engine/TextInjector.h"
#include "platform/KeyInjector.h"

#include "FakeClock.h"
#include "TempDataDir.h"
#include "TextWindowClient.h"
#include "Wait.h"
#include "WatchedClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <chrono>
#include <optional>
#include <thread>

namespace {

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Right Alt by its keycode: xdotool would hold the left Alt key with it.
bool fakeKey(const QStringList& steps)
{
    return QProcess::execute(qEnvironmentVariable("KESTO_FAKE_KEY"), steps) == 0;
}

} // namespace

// The talk key and text injection on a real X display: keys sent with XTest
// reach the monitor, and transcripts reach a focused window of another
// process.
class TestDesktopX11 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void realKeysReachTheCallbacks();
    void tapReadAfterOwnKeysIsTheUsers();
    void transcriptReachesTheFocusedWindow_data();
    void transcriptReachesTheFocusedWindow();
    void pasteGivesBackTheUsersClipboard_data();
    void pasteGivesBackTheUsersClipboard();
    void typingWithNoWindowFocusedIsNotDelivered();

private:
    TempDataDir m_dataDir;
    TextWindowClient m_window;
};

void TestDesktopX11::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "this test needs the X display of scripts/test-env");
    QVERIFY(m_window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW")));
    QVERIFY(m_window.focus());
}

void TestDesktopX11::realKeysReachTheCallbacks()
{
    FakeClock clock;
    HotkeyMonitor monitor(clock);
    QStringList calls;
    monitor.setOnStart([&](qint64) { calls << QStringLiteral("start"); });
    monitor.setOnStop([&](qint64) { calls << QStringLiteral("stop"); });
    monitor.setOnCancel([&] { calls << QStringLiteral("cancel"); });
    monitor.setOnToggle([&](qint64, qint64) { calls << QStringLiteral("toggle"); });
    // Starting twice leaves one watcher: every key is reported once.
    monitor.start();
    monitor.start();
    QVERIFY(monitor.isRunning());

    // Hold Ctrl+Super past the threshold, then let go.
    QVERIFY(xdotool({"keydown", "Control_L", "Super_L"}));
    QTRY_COMPARE(clock.pendingTimers(), 1);
    clock.advance(300);
    QCOMPARE(calls, QStringList{"start"});
    QVERIFY(xdotool({"keyup", "Super_L", "Control_L"}));
    QTRY_COMPARE(calls, (QStringList{"start", "stop"}));

    // Escape cancels a dictation that records.
    monitor.setExternalRecording(true);
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_COMPARE(calls, (QStringList{"start", "stop", "cancel"}));
    monitor.setExternalRecording(false);

    // Toggle mode with the Right Alt key: one tap, one toggle.
    monitor.setKind(HotkeyKind::rightCommand);
    monitor.setMode(HotkeyMode::toggle);
    monitor.start();
    QVERIFY(fakeKey({"108+", "108-"}));
    QTRY_COMPARE(calls.size(), 4);
    QCOMPARE(calls.last(), QStringLiteral("toggle"));
    // A tap with a letter (X) typed meanwhile is not one. The keys reach
    // the monitor in the order sent, so Escape (a cancel while a dictation
    // records) after them shows everything they caused before it.
    QVERIFY(fakeKey({"108+", "53+", "53-", "108-"}));
    QVERIFY(fakeKey({"108+", "108-"}));
    monitor.setExternalRecording(true);
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_COMPARE(calls, (QStringList{"start", "stop", "cancel", "toggle", "toggle", "cancel"}));
    monitor.setExternalRecording(false);

    // Keys still count while another client grabs the keyboard, as desktops
    // do for their own shortcuts.
    QVERIFY(fakeKey({"grab", "108+", "108-"}));
    QTRY_COMPARE(calls.size(), 7);
    QCOMPARE(calls.last(), QStringLiteral("toggle"));

    // A stopped monitor hears nothing; started again, it hears only the
    // keys after its start.
    monitor.stop();
    QVERIFY(!monitor.isRunning());
    QVERIFY(fakeKey({"108+", "108-"}));
    monitor.start();
    monitor.setExternalRecording(true);
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_COMPARE(calls.size(), 8);
    QCOMPARE(calls.mid(6), (QStringList{"toggle", "cancel"}));
    monitor.stop();
}

// A tap of Ctrl+Super made just before the paste chord (Ctrl+V) went out,
// but read only after it, by an interface thread that was busy meanwhile as
// on a loaded computer: the user's Ctrl is not taken for the chord's, and
// the tap toggles.
void TestDesktopX11::tapReadAfterOwnKeysIsTheUsers()
{
    // What the chord pastes comes from the window itself.
    QVERIFY(m_window.setClipboardText(QStringLiteral("pasted")));
    QVERIFY(m_window.clear());
    QVERIFY(m_window.focus());
    KeyInjector& injector = KeyInjector::system();
    QVERIFY(injector.isAvailable(nullptr));
    HotkeyMonitor monitor;
    monitor.setMode(HotkeyMode::toggle);
    int toggles = 0;
    int prepares = 0;
    monitor.setOnToggle([&](qint64, qint64) { ++toggles; });
    monitor.setOnPrepare([&](qint64) { ++prepares; });
    monitor.start();
    QVERIFY(monitor.isRunning());

    // No event is read between these steps.
    const QStringList tap{"37+", "133+", "133-", "37-"};
    QVERIFY(fakeKey(tap));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCOMPARE(injector.pressKey(KeyInjector::Key::V, KeySource::Control), KeyInjector::Press::sent);
    QTRY_COMPARE(toggles, 1);
    QTRY_COMPARE(m_window.text(), QStringLiteral("pasted"));
    // The chord's own keys started nothing, and left no key down behind.
    QVERIFY(fakeKey(tap));
    QTRY_COMPARE(toggles, 2);
    QCOMPARE(prepares, 2);
    monitor.stop();
}

void TestDesktopX11::transcriptReachesTheFocusedWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("newline");
    QTest::newRow("paste") << "paste" << "shiftReturn";
    QTest::newRow("type, Shift+Return") << "type" << "shiftReturn";
    QTest::newRow("type, Return") << "type" << "return";
}

void TestDesktopX11::transcriptReachesTheFocusedWindow()
{
    QFETCH(QString, method);
    QFETCH(QString, newline);
    const QString mine = QStringLiteral("the user's own words");
    const QString transcript = QStringLiteral(
        "Café déjà vu, naïve façade.\nПривет, мир! Съешь ещё этих булок.\n東京で会いましょう。\n"
        "Done \U0001F600 and \U0001F469\u200D\U0001F4BB, Ångström ß €5.");
    // A key pressed again later would paste the user's own words.
    QVERIFY(m_window.setClipboardText(mine));
    QVERIFY(m_window.clear());
    QVERIFY(m_window.focus());
    WatchedClock clock;
    TextInjector::insert(QStringLiteral("  \n") + transcript + QStringLiteral("\n "), method, newline, QString(),
                         KeyInjector::system(), ClipboardOffer::system(), clock);
    QTRY_COMPARE_WITH_TIMEOUT(m_window.text(), transcript, 10000);
    // Nothing more arrives later (a doubled key, a late restore pasted): once
    // the injector has nothing left to do, the transcript typed once more
    // lands right after it, and any key it sent late before that.
    KESTO_WAIT_FOR(clock.pending() == 0, 10000, QStringLiteral("the injector to have nothing left to do"));
    TextInjector::waitForTyping();
    QCOMPARE(m_window.clipboardText(), mine);
    TextInjector::insert(transcript, QStringLiteral("type"), newline, QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_window.text(), transcript + transcript, 10000);
}

void TestDesktopX11::pasteGivesBackTheUsersClipboard_data()
{
    QTest::addColumn<bool>("image");
    QTest::newRow("text") << false;
    QTest::newRow("image") << true;
}

void TestDesktopX11::pasteGivesBackTheUsersClipboard()
{
    QFETCH(bool, image);
    const QString mine = QStringLiteral("the user's own words");
    QVERIFY(image ? m_window.setClipboardImage() : m_window.setClipboardText(mine));
    QVERIFY(m_window.clear());
    QVERIFY(m_window.focus());

    QElapsedTimer clock;
    clock.start();
    TextInjector::insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString());
    QTRY_COMPARE(m_window.text(), QStringLiteral("dictated"));
    if (image)
        QTRY_COMPARE(m_window.clipboardImageKey(), TextWindowClient::sampleImageKey());
    else
        QTRY_COMPARE(m_window.clipboardText(), mine);
    QVERIFY(clock.elapsed() >= 440);
    QCOMPARE(m_window.text(), QStringLiteral("dictated"));
}

void TestDesktopX11::typingWithNoWindowFocusedIsNotDelivered()
{
    // The server drops keys while no window has the focus: what typing
    // could not give anyone stays on the clipboard at once, never
    // "delivered".
    const QString transcript = QStringLiteral("Ёлки, naïve façade 👍 and plain words");
    QVERIFY(m_window.clear());
    QVERIFY(fakeKey({"nofocus"}));
    FakeClock clock;
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(transcript, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString(),
                         KeyInjector::system(), ClipboardOffer::system(), clock,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    TextInjector::waitForTyping();
    // Nothing is sent into no window, and nothing waits for one to come.
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(clock.pendingTimers(), 0);
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::noWindow);
    QCOMPARE(outcome->typed, 0);
    // Qt stamps its read with the last event time it has seen, and an owner
    // refuses a read older than its claim: the read counts once this side
    // has seen the claim, as a user's paste key always comes after it.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), transcript);
    QVERIFY(m_window.text().isEmpty());
    QVERIFY(m_window.focus());
}

QTEST_MAIN(TestDesktopX11)
#include "TestDesktopX11.moc"
