#include "DictationRig.h"

#include "core/Log.h"
#include "engine/HotkeyMonitor.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/StatusLine.h"
#include "onboarding/TryItStep.h"
#include "platform/KeyGrabs.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsShortcutsTab.h"
#include "shell/AppDelegate.h"
#include "shell/DictationStatus.h"
#include "shell/TalkKeyWatch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

// Another program on the X server holds a passive grab on a chord, as a
// desktop's shortcut daemon (a core grab) or shell (an XInput2 grab) does:
// the check finds exactly the chords it covers, and the controller says so
// at start, on a change of talk key and for a grab made while it runs, in
// the settings' key row, the log and, at the first press, the pill; in the
// wizard, with one piece of advice that points to its own select.
class TestTalkKeyGrab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsTheChordsAGrabCovers_data();
    void findsTheChordsAGrabCovers();
    void keyRowWarnsOfAGrabbedTalkKey();
    void findsAGrabMadeAfterStart_data();
    void findsAGrabMadeAfterStart();
    void wizardGivesOnePieceOfAdvice();
};

namespace {

// X keycodes and modifier masks (Xvfb's map: Control is ControlMask 0x4,
// Super Mod4 0x40).
constexpr int superLeft = 133;
constexpr int controlLeft = 37;
constexpr int rightAlt = 108;
constexpr unsigned controlMask = 0x4;
constexpr unsigned superMask = 0x40;

// The grabbing program, holding its grab while it lives.
class Grabber final
{
public:
    Grabber(int keycode, unsigned mask, bool xinput2 = false)
    {
        QStringList arguments{QString::number(keycode), QString::number(mask)};
        if (xinput2)
            arguments << QStringLiteral("xi2");
        m_process.start(qEnvironmentVariable("KESTO_KEY_GRABBER"), arguments);
        m_grabbed = m_process.waitForReadyRead(TestTime::ms(10000)) && m_process.readLine().startsWith("grabbed");
    }
    ~Grabber()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(TestTime::ms(5000)))
            m_process.kill();
    }
    bool grabbed() const { return m_grabbed; }

private:
    QProcess m_process;
    bool m_grabbed = false;
};

// The application on fakes, granted what it asks, its talk keys from a
// fake source (keys, once it is made).
AppDelegate::Host fakeHost(FakeClock& clock, FakeAudioBackend& audio, FakeKeySource*& keys)
{
    AppDelegate::Host host;
    host.clock = &clock;
    host.audio = &audio;
    host.keySource = [&clock, &keys] {
        auto source = std::make_unique<FakeKeySource>(clock);
        keys = source.get();
        return source;
    };
    host.accessibility = [] { return Permissions::Check{true, {}}; };
    host.microphone = [] { return Permissions::Check{true, {}}; };
    host.windows = WindowFactory::plain();
    host.updates = {};
    return host;
}

} // namespace

void TestTalkKeyGrab::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_KEY_GRABBER"), "KESTO_KEY_GRABBER names the grabbing program");
}

void TestTalkKeyGrab::findsTheChordsAGrabCovers_data()
{
    QTest::addColumn<int>("keycode");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QStringList>("taken");

    QTest::newRow("Super with Control held") << superLeft << uint(controlMask) << QStringList{QStringLiteral("controlFn")};
    QTest::newRow("Control with Super held") << controlLeft << uint(superMask) << QStringList{QStringLiteral("controlFn")};
    QTest::newRow("Super alone") << superLeft << 0u << QStringList{QStringLiteral("fn")};
    QTest::newRow("Right Alt with any modifier") << rightAlt << uint(1u << 15) << QStringList{QStringLiteral("rightCommand")};
    QTest::newRow("XInput2: Super with Control held")
        << superLeft << uint(controlMask) << QStringList{QStringLiteral("controlFn")};
    QTest::newRow("XInput2: Right Alt with any modifier")
        << rightAlt << uint(1u << 15) << QStringList{QStringLiteral("rightCommand")};
}

void TestTalkKeyGrab::findsTheChordsAGrabCovers()
{
    QFETCH(int, keycode);
    QFETCH(uint, mask);
    QFETCH(QStringList, taken);
    const bool xinput2 = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("XInput2"));

    for (HotkeyKind kind : allHotkeyKinds())
        QCOMPARE(KeyGrabs::takenByAnother(HotkeyMonitor::chord(kind)), std::optional<bool>(false));
    {
        Grabber grabber(keycode, mask, xinput2);
        QVERIFY(grabber.grabbed());
        for (HotkeyKind kind : allHotkeyKinds()) {
            QString error;
            const std::optional<bool> found = KeyGrabs::takenByAnother(HotkeyMonitor::chord(kind), &error);
            QVERIFY2(found, qPrintable(error));
            QVERIFY2(*found == taken.contains(rawValue(kind)), qPrintable(rawValue(kind)));
        }
    }
    // Asking took nothing for us: a grab the other program makes now succeeds.
    Grabber again(keycode, mask, xinput2);
    QVERIFY(again.grabbed());
    QCOMPARE(KeyGrabs::takenByAnother(HotkeyMonitor::chord(HotkeyKind::fn)), std::optional<bool>(taken.contains(QStringLiteral("fn"))));
}

void TestTalkKeyGrab::keyRowWarnsOfAGrabbedTalkKey()
{
    TempDataDir data;
    data.write(QStringLiteral("config.json"),
               QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                         {QStringLiteral("apiKey"), QStringLiteral("saved-key")}})
                   .toJson());
    Grabber grabber(superLeft, controlMask);
    QVERIFY(grabber.grabbed());

    FakeClock clock;
    FakeAudioBackend audio;
    FakeKeySource* keys = nullptr;
    AppDelegate app(fakeHost(clock, audio, keys));
    app.start();
    AppState& state = app.state();

    SettingsShortcutsTab tab(state);
    auto* row = tab.findChild<SettingsRow*>(QStringLiteral("dictationRow"));
    auto* note = tab.findChild<QWidget*>(QStringLiteral("keysTaken"));
    QVERIFY(row && note);
    QVERIFY(state.talkKeyTaken());
    QVERIFY(note->isVisibleTo(&tab));
    QCOMPARE(row->description(), QStringLiteral("Another program uses these keys too"));
    Log::flush();
    QVERIFY2(QString::fromUtf8(data.read(QStringLiteral("kesto.log")))
                 .contains(QStringLiteral("another program has grabbed the talk key (Ctrl + Super)")),
             data.read(QStringLiteral("kesto.log")).constData());

    // Other keys, which nobody holds: the warning goes; back again, it returns.
    const auto choose = [&](HotkeyKind kind) {
        state.updateConfig([kind](Config& c) { c.hotkey = kind; });
        clock.advance(AppDelegate::saveDelayMs);
        QCoreApplication::processEvents();
    };
    choose(HotkeyKind::rightCommand);
    QVERIFY(!state.talkKeyTaken());
    QVERIFY(!note->isVisibleTo(&tab));
    QCOMPARE(row->description(), QStringLiteral("Hold and talk"));
    choose(HotkeyKind::controlFn);
    QVERIFY(state.talkKeyTaken());
    QVERIFY(note->isVisibleTo(&tab));
    app.shutdown();
}

void TestTalkKeyGrab::findsAGrabMadeAfterStart_data()
{
    QTest::addColumn<bool>("xinput2");
    QTest::addColumn<bool>("waitsForTheCheck");

    QTest::newRow("core grab, found by the regular check") << false << true;
    QTest::newRow("core grab, found at the press") << false << false;
    QTest::newRow("XInput2 grab, found by the regular check") << true << true;
    QTest::newRow("XInput2 grab, found at the press") << true << false;
}

void TestTalkKeyGrab::findsAGrabMadeAfterStart()
{
    QFETCH(bool, xinput2);
    QFETCH(bool, waitsForTheCheck);

    TempDataDir data;
    data.write(QStringLiteral("config.json"),
               QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                         {QStringLiteral("apiKey"), QStringLiteral("saved-key")}})
                   .toJson());
    FakeClock clock;
    FakeAudioBackend audio;
    FakeKeySource* keys = nullptr;
    AppDelegate app(fakeHost(clock, audio, keys));
    app.start();
    AppState& state = app.state();
    QVERIFY(keys && keys->isRunning());
    QVERIFY(!state.talkKeyTaken());

    SettingsShortcutsTab tab(state);
    auto* row = tab.findChild<SettingsRow*>(QStringLiteral("dictationRow"));
    auto* note = tab.findChild<QWidget*>(QStringLiteral("keysTaken"));
    QVERIFY(row && note);
    QVERIFY(!note->isVisibleTo(&tab));

    // Ctrl + Super, taken by another program now that the app runs.
    Grabber grabber(superLeft, controlMask, xinput2);
    QVERIFY(grabber.grabbed());
    if (waitsForTheCheck) {
        clock.advance(TalkKeyWatch::checkMs);
        QCoreApplication::processEvents();
        QVERIFY(state.talkKeyTaken());
        QCOMPARE(state.phase(), Phase::idle);
    }

    // The first press is refused: the pill says why while the keys are
    // held, and after they come up for as long as any failure.
    const QString told = QStringLiteral("Another program uses Ctrl + Super too. Choose other keys in Settings → Shortcuts.");
    keys->press(KeySource::Control);
    keys->press(KeySource::Function);
    QVERIFY(state.talkKeyTaken());
    QCOMPARE(state.phase(), Phase::failed);
    QCOMPARE(state.message(), told);
    clock.advance(DictationStatus::failedMs + 2000);
    QCOMPARE(state.phase(), Phase::failed);
    QVERIFY(audio.streams().isEmpty());
    keys->release(KeySource::Function);
    keys->release(KeySource::Control);
    QCOMPARE(state.message(), told);
    clock.advance(DictationStatus::failedMs);
    QCOMPARE(state.phase(), Phase::idle);

    QVERIFY(note->isVisibleTo(&tab));
    QCOMPARE(row->description(), QStringLiteral("Another program uses these keys too"));
    Log::flush();
    const QString log = QString::fromUtf8(data.read(QStringLiteral("kesto.log")));
    QVERIFY2(log.contains(QStringLiteral("another program has grabbed the talk key (Ctrl + Super)")), qPrintable(log));

    // Told once: the next press dictates, as the other program acts too.
    keys->press(KeySource::Control);
    keys->press(KeySource::Function);
    clock.advance(state.config().holdThresholdMs + 10);
    QCOMPARE(state.phase(), Phase::recording);
    app.shutdown();
}

// The newcomer on the wizard's last step, whose talk key another program
// holds: the step says to choose other keys in its select above, and the
// first press, refused, says the same, once, in the step, the pill and
// nowhere else.
void TestTalkKeyGrab::wizardGivesOnePieceOfAdvice()
{
    TempDataDir data;
    data.write(QStringLiteral("config.json"),
               QJsonDocument(QJsonObject{{QStringLiteral("apiKey"), QStringLiteral("saved-key")}}).toJson());
    FakeClock clock;
    FakeAudioBackend audio;
    RecordingDesktop desktop;
    FakeKeySource* keys = nullptr;
    AppDelegate::Host host = fakeHost(clock, audio, keys);
    host.desktop = &desktop;
    AppDelegate app(host);
    app.start();
    AppState& state = app.state();
    QVERIFY(keys && keys->isRunning());
    QVERIFY(app.onboardingWindow() && app.onboardingWindow()->isVisible());
    auto* wizard = app.onboardingWindow()->findChild<OnboardingView*>();
    QVERIFY(wizard);
    wizard->go(int(OnboardingStep::tryIt));
    auto* step = wizard->findChild<TryItStep*>();
    QVERIFY(step);

    Grabber grabber(superLeft, controlMask);
    QVERIFY(grabber.grabbed());
    clock.advance(TalkKeyWatch::checkMs);
    QCoreApplication::processEvents();
    QVERIFY(state.talkKeyTaken());
    const QString advice = QStringLiteral("Another program uses Ctrl + Super too. Choose other keys above.");
    QVERIFY(step->keysTaken()->isVisibleTo(step));
    QCOMPARE(step->keysTaken()->text(), advice);

    keys->press(KeySource::Control);
    keys->press(KeySource::Function);
    keys->release(KeySource::Function);
    keys->release(KeySource::Control);
    QCOMPARE(state.phase(), Phase::failed);
    // The pill says what the step says.
    QCOMPARE(state.message(), advice);
    QVERIFY(step->keysTaken()->isVisibleTo(step));
    QVERIFY(!step->failure()->isVisibleTo(step));
    QVERIFY(desktop.notifications.isEmpty());
    app.shutdown();
}

QTEST_MAIN(TestTalkKeyGrab)
#include "TestTalkKeyGrab.moc"
