// The user's keys and the application's meet: the talk key is held or
// tapped through XTest by the test (as a remote desktop's keys come) while a
// dictation is typed or pasted into a real client. No key goes out with the
// user's modifiers, the talk key's watcher never takes the application's own
// keys for the user's, and a text goes only into the window that was in
// front when it was asked for, each key sent inside the look that let it go.
#include "engine/HotkeyMonitor.h"
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "TempDataDir.h"
#include "TextDifference.h"
#include "TextTarget.h"
#include "TypingSample.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/xtestproto.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// What the talk key's watcher reported.
struct Calls
{
    int starts = 0;
    int stops = 0;
    int cancels = 0;
    int toggles = 0;
    int prepares = 0;
};

// The requests every client makes of the X server, in the order the server
// carries them out, through the RECORD extension: the grab, look and send
// order of the key injector is seen as it happened, not inferred from results.
class RequestRecorder final
{
public:
    struct Request
    {
        int major = 0;
        int minor = 0;
    };

    bool start()
    {
        m_control = XOpenDisplay(nullptr);
        m_data = XOpenDisplay(nullptr);
        int major = 0;
        int minor = 0;
        int event = 0;
        int error = 0;
        if (!m_control || !m_data || !XRecordQueryVersion(m_control, &major, &minor)
            || !XQueryExtension(m_control, "XTEST", &m_xtest, &event, &error))
            return false;
        XRecordRange* range = XRecordAllocRange();
        range->core_requests.first = X_GrabServer;
        range->core_requests.last = X_QueryKeymap;
        range->ext_requests.ext_major.first = range->ext_requests.ext_major.last = static_cast<unsigned char>(m_xtest);
        range->ext_requests.ext_minor.first = 0;
        range->ext_requests.ext_minor.last = 255;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        if (!m_context)
            return false;
        m_thread = std::thread([this] { XRecordEnableContext(m_data, m_context, &RequestRecorder::received, reinterpret_cast<XPointer>(this)); });
        // The context is enabled when its data starts: requests sent before
        // that, on a busy machine the first of a text's keys, go unrecorded.
        std::unique_lock lock(m_mutex);
        return m_started.wait_for(lock, std::chrono::seconds(20), [this] { return m_recording; });
    }

    // Everything recorded up to now; recording ends.
    std::vector<Request> stop()
    {
        if (m_context) {
            XRecordDisableContext(m_control, m_context);
            XSync(m_control, False);
            if (m_thread.joinable())
                m_thread.join();
            XRecordFreeContext(m_control, m_context);
            XSync(m_control, False);
            m_context = 0;
        }
        return m_requests;
    }

    int xtest() const { return m_xtest; }

    ~RequestRecorder()
    {
        stop();
        if (m_data)
            XCloseDisplay(m_data);
        if (m_control)
            XCloseDisplay(m_control);
    }

private:
    static void received(XPointer closure, XRecordInterceptData* data)
    {
        auto* self = reinterpret_cast<RequestRecorder*>(closure);
        if (data->category == XRecordStartOfData) {
            std::lock_guard lock(self->m_mutex);
            self->m_recording = true;
            self->m_started.notify_all();
        } else if (data->category == XRecordFromClient && data->data && data->data_len > 0)
            self->m_requests.push_back({data->data[0], data->data[1]});
        XRecordFreeData(data);
    }

    Display* m_control = nullptr;
    Display* m_data = nullptr;
    XRecordContext m_context = 0;
    int m_xtest = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_started;
    bool m_recording = false;
    std::vector<Request> m_requests;
};

} // namespace

class TestDeliveryKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void ownKeysAreNotTheUsers();
    void eachKeyGoesOutInsideItsLook();
    void typingWaitsWhileTheTalkKeyIsHeld_data();
    void typingWaitsWhileTheTalkKeyIsHeld();
    void pasteWaitsForTheKeyUp_data();
    void pasteWaitsForTheKeyUp();
    void toggleTapsDuringTypingStartAndStop();
    void givenUpTextIsNeverPastedIntoALaterWindow();
    void typingGoesOnlyIntoItsWindow_data();
    void typingGoesOnlyIntoItsWindow();
    void interfaceAnswersWhileTypingWaits();

private:
    // The user's hand on the talk key (Ctrl+Super), through the test's own
    // XTest connection.
    void talkKey(bool down);
    void shift(bool down);
    bool userHoldsShift() const;
    Window focused() const;
    void tap();
    // Waits until read() holds at least count characters, at most timeoutMs.
    static bool waitForLength(TextTarget& target, qsizetype count, int timeoutMs);

    TempDataDir m_dataDir;
    Display* m_x = nullptr;
    KeyCode m_control = 0;
    KeyCode m_super = 0;
    std::unique_ptr<HotkeyMonitor> m_monitor;
    Calls m_calls;
};

void TestDeliveryKeys::initTestCase()
{
    m_x = XOpenDisplay(nullptr);
    QVERIFY2(m_x, "no X display: start scripts/test-env");
    m_control = XKeysymToKeycode(m_x, XK_Control_L);
    m_super = XKeysymToKeycode(m_x, XK_Super_L);
    QVERIFY(m_control && m_super);
}

void TestDeliveryKeys::cleanupTestCase()
{
    if (m_x)
        XCloseDisplay(m_x);
}

void TestDeliveryKeys::init()
{
    m_calls = {};
    m_monitor = std::make_unique<HotkeyMonitor>();
    m_monitor->setKind(HotkeyKind::controlFn);
    m_monitor->setMode(HotkeyMode::hold);
    m_monitor->setOnStart([this](qint64) { ++m_calls.starts; });
    m_monitor->setOnStop([this](qint64) { ++m_calls.stops; });
    m_monitor->setOnCancel([this] { ++m_calls.cancels; });
    m_monitor->setOnToggle([this](qint64, qint64) { ++m_calls.toggles; });
    m_monitor->setOnPrepare([this](qint64) { ++m_calls.prepares; });
}

void TestDeliveryKeys::cleanup()
{
    talkKey(false);
    TextInjector::waitForTyping();
    m_monitor.reset();
}

void TestDeliveryKeys::talkKey(bool down)
{
    XTestFakeKeyEvent(m_x, m_control, down ? True : False, CurrentTime);
    XTestFakeKeyEvent(m_x, m_super, down ? True : False, CurrentTime);
    XSync(m_x, False);
}

void TestDeliveryKeys::shift(bool down)
{
    XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, XK_Shift_L), down ? True : False, CurrentTime);
    XSync(m_x, False);
}

bool TestDeliveryKeys::userHoldsShift() const
{
    char keys[32] = {};
    XQueryKeymap(m_x, keys);
    const KeyCode code = XKeysymToKeycode(m_x, XK_Shift_L);
    return keys[code / 8] & (1 << (code % 8));
}

Window TestDeliveryKeys::focused() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_x, &focus, &revert);
    return focus;
}

void TestDeliveryKeys::tap()
{
    talkKey(true);
    QTest::qWait(150);
    talkKey(false);
}

bool TestDeliveryKeys::waitForLength(TextTarget& target, qsizetype count, int timeoutMs)
{
    QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    while (target.text().size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return target.text().size() >= count;
}

// With Ctrl alone as the talk key, the paste chord's Ctrl and the Shift of
// capital letters are the application's own: the watcher does not even
// get ready for a dictation.
void TestDeliveryKeys::ownKeysAreNotTheUsers()
{
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("Qt text field")));
    m_monitor->setKind(HotkeyKind::control);
    m_monitor->setHoldThreshold(0.05);
    m_monitor->start();
    QVERIFY(m_monitor->isRunning());
    const QString appId = FrontApplication::system().current().id;
    const QString pasted = QStringLiteral("Pasted With Ctrl+V.");
    const QString typed = QStringLiteral(" Typed With Shift For Capitals.");
    TextInjector::insert(pasted, QStringLiteral("paste"), QString(), appId);
    TextInjector::insert(typed, QStringLiteral("type"), QString(), appId);
    TextInjector::waitForTyping();
    const QString expected = pasted + typed.trimmed();
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == expected,
                              qPrintable(TextDifference::describe(received, expected)), 10000);
    QTest::qWait(300);
    QCOMPARE(m_calls.prepares, 0);
    QCOMPARE(m_calls.starts, 0);
    QCOMPARE(m_calls.cancels, 0);
}

// Every typed key goes out inside one server grab, after the look at the
// user's keys and at the focus made in that grab: no other client's key or
// focus change can come between the look and the key.
void TestDeliveryKeys::eachKeyGoesOutInsideItsLook()
{
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("Qt text field")));
    RequestRecorder recorder;
    QVERIFY2(recorder.start(), "the X server records no requests");
    const QString text = QStringLiteral("Grab, Look, Send: in that order.");
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id);
    TextInjector::waitForTyping();
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              10000);
    const std::vector<RequestRecorder::Request> requests = recorder.stop();

    bool grabbed = false;
    bool keysSeen = false;
    bool focusSeen = false;
    int keys = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        const RequestRecorder::Request& r = requests[i];
        if (r.major == X_GrabServer) {
            grabbed = true;
            keysSeen = focusSeen = false;
        } else if (r.major == X_UngrabServer) {
            grabbed = false;
        } else if (r.major == X_QueryKeymap) {
            keysSeen = keysSeen || grabbed;
        } else if (r.major == X_GetInputFocus) {
            focusSeen = focusSeen || grabbed;
        } else if (r.major == recorder.xtest() && r.minor == X_XTestFakeInput) {
            ++keys;
            QVERIFY2(grabbed && keysSeen && focusSeen,
                     qPrintable(QStringLiteral("key event %1 (request %2) went out %3").arg(keys).arg(i).arg(
                         !grabbed ? QStringLiteral("outside a grab")
                                  : QStringLiteral("without a look at the %1").arg(keysSeen ? QStringLiteral("focus")
                                                                                            : QStringLiteral("user's keys")))));
        }
    }
    // A press and a release per character at least.
    QVERIFY2(keys >= 2 * text.size(), qPrintable(QStringLiteral("%1 key events recorded").arg(keys)));
}

void TestDeliveryKeys::typingWaitsWhileTheTalkKeyIsHeld_data()
{
    QTest::addColumn<QString>("target");
    // Characters in before the key is held: Chromium takes 2,000 before
    // the test could read 20 of them, so it is held as typing begins.
    QTest::addColumn<int>("holdAfter");
    QTest::newRow("Qt text field") << "Qt text field" << 20;
    QTest::newRow("GTK text view") << "GTK text view" << 20;
    QTest::newRow("Chromium text area") << "Chromium text area" << 0;
    QTest::newRow("xterm") << "xterm" << 20;
    QTest::newRow("GTK terminal") << "GTK terminal" << 20;
}

// Hold mode: dictation 2 is held while dictation 1's 2,000 characters go in.
void TestDeliveryKeys::typingWaitsWhileTheTalkKeyIsHeld()
{
    QFETCH(QString, target);
    QFETCH(int, holdAfter);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    m_monitor->start();
    QVERIFY(m_monitor->isRunning());

    const QString text = TypingSample::plain(2000);
    int waits = 0;
    TextInjector::setWaitingForKeys(
        [&waits](TextInjector::Wait wait) { waits += wait == TextInjector::Wait::keysUp ? 1 : 0; });
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id);
    if (holdAfter > 0)
        QVERIFY2(waitForLength(client, holdAfter, 10000), "typing did not begin");
    talkKey(true);
    const qsizetype whenHeld = client.text().size();
    // The keys sent before the hold are read first, however late a busy
    // target gets to them: until the text stands still for a while.
    qsizetype whileHeld = whenHeld;
    QDeadlineTimer settled(TestTime::ms(15000));
    for (QElapsedTimer still; !settled.hasExpired();) {
        QTest::qWait(50);
        const qsizetype now = client.text().size();
        if (now != whileHeld || !still.isValid())
            still.start();
        whileHeld = now;
        if (still.elapsed() >= TestTime::ms(500))
            break;
    }
    QTest::qWait(700);
    const qsizetype stillHeld = client.text().size();
    talkKey(false);
    TextInjector::waitForTyping();
    TextInjector::setWaitingForKeys({});

    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              20000);
    QVERIFY2(TypingSample::controlBytes(received).isEmpty(), qPrintable(TypingSample::controlBytes(received)));
    // Nothing went in while the key was held, and the wait was told.
    QVERIFY2(whileHeld < text.size(),
             qPrintable(QStringLiteral("%1 characters in when the key was held, all %2 while it was held")
                            .arg(whenHeld)
                            .arg(text.size())));
    QCOMPARE(stillHeld, whileHeld);
    QCOMPARE(waits, 1);
    // Dictation 2 started and stopped as at rest.
    QCOMPARE(m_calls.starts, 1);
    QCOMPARE(m_calls.stops, 1);
    QCOMPARE(m_calls.cancels, 0);
}

// Dictation 1's answer arrives while dictation 2 is held: the paste chord
// goes out after the key-up, and dictation 2 is not cancelled by it.
void TestDeliveryKeys::pasteWaitsForTheKeyUp_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("Qt text field") << "Qt text field";
    QTest::newRow("GTK text view") << "GTK text view";
    QTest::newRow("Chromium text area") << "Chromium text area";
}

void TestDeliveryKeys::pasteWaitsForTheKeyUp()
{
    QFETCH(QString, target);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    m_monitor->start();
    QVERIFY(m_monitor->isRunning());

    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    const QString text = TypingSample::plain(286);
    talkKey(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_calls.starts, 1, 5000);
    TextInjector::insert(text, QStringLiteral("paste"), QString(), FrontApplication::system().current().id);
    QTest::qWait(1000);
    QCOMPARE(client.text(), QString());
    talkKey(false);
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"), 10000);
    QCOMPARE(m_calls.stops, 1);
    QCOMPARE(m_calls.cancels, 0);
}

// Toggle mode: a tap while a text is typed starts a dictation, and the next
// tap stops it.
void TestDeliveryKeys::toggleTapsDuringTypingStartAndStop()
{
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("xterm")));
    m_monitor->setMode(HotkeyMode::toggle);
    m_monitor->start();
    QVERIFY(m_monitor->isRunning());

    const QString text = TypingSample::plain(2000);
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id);
    QVERIFY2(waitForLength(client, 20, 10000), "typing did not begin");
    tap();
    QTRY_COMPARE_WITH_TIMEOUT(m_calls.toggles, 1, 5000);
    QVERIFY2(client.text().size() < text.size(), "typing was over before the tap: the case shows nothing");
    QTest::qWait(300);
    tap();
    QTRY_COMPARE_WITH_TIMEOUT(m_calls.toggles, 2, 5000);
    TextInjector::waitForTyping();
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              20000);
    QVERIFY2(TypingSample::controlBytes(received).isEmpty(), qPrintable(TypingSample::controlBytes(received)));
    // And a tap once all is quiet toggles too.
    tap();
    QTRY_COMPARE_WITH_TIMEOUT(m_calls.toggles, 3, 5000);
    QCOMPARE(m_calls.cancels, 0);
}

// Texts asked for while no window has the focus are left on the clipboard; a
// window that opens afterwards gets only the text asked for in it.
void TestDeliveryKeys::givenUpTextIsNeverPastedIntoALaterWindow()
{
    XSetInputFocus(m_x, None, RevertToNone, CurrentTime);
    XSync(m_x, False);
    using Kind = TextInjector::Outcome::Kind;
    QList<Kind> outcomes;
    const auto note = [&outcomes](const TextInjector::Outcome& outcome) { outcomes << outcome.kind; };
    TextInjector::insert(QStringLiteral("first phone text"), QStringLiteral("paste"), QString(), QString(), note);
    TextInjector::insert(QStringLiteral("second phone text"), QStringLiteral("paste"), QString(), QString(), note);

    TextTarget client;
    QVERIFY(client.start(QStringLiteral("Qt text field")));
    const QString text = QStringLiteral("asked for in the new window");
    TextInjector::insert(text, QStringLiteral("paste"), QString(), FrontApplication::system().current().id, note);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 3, 40000);
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              5000);
    QTest::qWait(500);
    received = client.text();
    QVERIFY2(received == text, qPrintable(TextDifference::describe(received, text)));
    QCOMPARE(outcomes, (QList{Kind::noWindow, Kind::noWindow, Kind::delivered}));
}

// A long text typed into one window while the user brings another to the
// front: nothing after the switch reaches the other window, also when the
// user holds a key there for a while; what was typed stays and the rest is
// on the clipboard.
void TestDeliveryKeys::typingGoesOnlyIntoItsWindow_data()
{
    QTest::addColumn<bool>("holdsKey");
    QTest::newRow("focus moved") << false;
    QTest::newRow("focus moved, Shift held there") << true;
}

void TestDeliveryKeys::typingGoesOnlyIntoItsWindow()
{
    QFETCH(bool, holdsKey);
    TextTarget other;
    QVERIFY(other.start(QStringLiteral("GTK text view")));
    const Window otherWindow = focused();
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("Qt text field")));
    QVERIFY(focused() != otherWindow);

    const QString text = TypingSample::plain(6000);
    std::optional<TextInjector::Outcome> outcome;
    int waits = 0;
    TextInjector::setWaitingForKeys(
        [&waits](TextInjector::Wait wait) { waits += wait == TextInjector::Wait::keysUp ? 1 : 0; });
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength(client, 50, 10000), "typing did not begin");
    XSetInputFocus(m_x, otherWindow, RevertToParent, CurrentTime);
    if (holdsKey) {
        shift(true);
        QTest::qWait(1500);
        shift(false);
    }
    XSync(m_x, False);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    TextInjector::setWaitingForKeys({});
    QTest::qWait(300);
    QCOMPARE(other.text(), QString());
    const QString typed = client.text();
    QVERIFY2(typed.size() < text.size(), "typing was over before the switch: the case shows nothing");
    QVERIFY2(text.startsWith(typed), qPrintable(TextDifference::describe(typed, text.left(typed.size()))));
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(typed.size()));
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::focusLeft);
    QCOMPARE(outcome->typed, typed.size());
    QCOMPARE(waits, holdsKey ? 1 : 0);
}

// The user holds a key for 15 s while a text is typed, and a second
// transcript arrives meanwhile: the interface thread never waits on the
// typing (its timer beats on), and the wait is told.
void TestDeliveryKeys::interfaceAnswersWhileTypingWaits()
{
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("Qt text field")));
    const QString appId = FrontApplication::system().current().id;
    const QString first = TypingSample::plain(2000);
    const QString second = QStringLiteral(" And a second dictation.");
    bool waiting = false;
    bool secondAsked = false;
    // The second transcript comes while the first waits, whenever that is.
    TextInjector::setWaitingForKeys([&](TextInjector::Wait wait) {
        const bool now = wait == TextInjector::Wait::keysUp;
        waiting = now;
        if (now && !std::exchange(secondAsked, true))
            TextInjector::insert(second, QStringLiteral("type"), QString(), appId);
    });
    TextInjector::insert(first, QStringLiteral("type"), QString(), appId);
    QVERIFY2(waitForLength(client, 20, 10000), "typing did not begin");
    // The user's hand, on a connection and a thread of its own: it lets go
    // after 15 s whatever the interface thread does.
    std::thread hand([] {
        Display* x = XOpenDisplay(nullptr);
        const KeyCode key = XKeysymToKeycode(x, XK_Shift_L);
        XTestFakeKeyEvent(x, key, True, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::seconds(15));
        XTestFakeKeyEvent(x, key, False, CurrentTime);
        XCloseDisplay(x);
    });
    QVERIFY(TestTime::waitFor([this] { return userHoldsShift(); }));

    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    connect(&heartbeat, &QTimer::timeout, this,
            [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
    sinceBeat.start();
    heartbeat.start();
    QVERIFY(TestTime::waitFor([&] { return secondAsked; }, 10000));
    QTest::qWait(2000);
    const bool toldWaiting = waiting;
    QVERIFY(TestTime::waitFor([this] { return !userHoldsShift(); }, 20000));
    heartbeat.stop();
    hand.join();
    TextInjector::waitForTyping();
    TextInjector::setWaitingForKeys({});

    QVERIFY2(longestGap < TestTime::ms(100),
             qPrintable(QStringLiteral("the interface did not answer for %1 ms").arg(longestGap)));
    QVERIFY(toldWaiting);
    const QString expected = first + second.trimmed();
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == expected,
                              qPrintable(TextDifference::describe(received, expected)), 20000);
}

QTEST_MAIN(TestDeliveryKeys)
#include "TestDeliveryKeys.moc"
