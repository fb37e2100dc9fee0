#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "FakeKeySource.h"
#include "TempDataDir.h"

#include "core/Log.h"
#include "engine/HotkeyMonitor.h"
#include "platform/KeyGrabs.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsShortcutsTab.h"
#include "shell/AppDelegate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

// Another program on the X server holds a passive grab on a chord, as a
// desktop's shortcut daemon does: the check finds exactly the chords it
// covers, and the controller says so at start and on a change of talk key,
// in the settings' key row and the log.
class TestTalkKeyGrab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsTheChordsAGrabCovers_data();
    void findsTheChordsAGrabCovers();
    void keyRowWarnsOfAGrabbedTalkKey();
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
    Grabber(int keycode, unsigned mask)
    {
        m_process.start(qEnvironmentVariable("KESTO_KEY_GRABBER"),
                        {QString::number(keycode), QString::number(mask)});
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
}

void TestTalkKeyGrab::findsTheChordsAGrabCovers()
{
    QFETCH(int, keycode);
    QFETCH(uint, mask);
    QFETCH(QStringList, taken);

    for (HotkeyKind kind : allHotkeyKinds())
        QCOMPARE(KeyGrabs::takenByAnother(HotkeyMonitor::chord(kind)), std::optional<bool>(false));
    {
        Grabber grabber(keycode, mask);
        QVERIFY(grabber.grabbed());
        for (HotkeyKind kind : allHotkeyKinds()) {
            QString error;
            const std::optional<bool> found = KeyGrabs::takenByAnother(HotkeyMonitor::chord(kind), &error);
            QVERIFY2(found, qPrintable(error));
            QVERIFY2(*found == taken.contains(rawValue(kind)), qPrintable(rawValue(kind)));
        }
    }
    // Asking took nothing for us: a grab the other program makes now succeeds.
    Grabber again(keycode, mask);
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
    AppDelegate::Host host;
    host.clock = &clock;
    host.audio = &audio;
    host.keySource = [&clock] { return std::make_unique<FakeKeySource>(clock); };
    host.accessibility = [] { return Permissions::Check{true, {}}; };
    host.microphone = [] { return Permissions::Check{true, {}}; };
    host.windows = WindowFactory::plain();
    host.updates = {};
    AppDelegate app(host);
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

QTEST_MAIN(TestTalkKeyGrab)
#include "TestTalkKeyGrab.moc"
