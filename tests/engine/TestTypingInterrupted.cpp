// A long text typed into a real window while the desktop changes under it:
// the layout group switched by the user's toggle key or locked by another
// program, another client or the window's own context menu taking the
// keyboard, a click into a second field of the same window, a paste while
// another client holds the keyboard, and a terminal pasted into while
// Ctrl+Shift switches the layout. Every character that arrives is the
// text's own, whatever does not is on the clipboard, and the user's layout
// is as they left it.
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "MarkedTextBox.h"
#include "TempDataDir.h"
#include "TextDifference.h"
#include "TextTarget.h"
#include "TypingSample.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

#include <signal.h>

Q_DECLARE_METATYPE(TextInjector::Outcome::Kind)

namespace {

// An Uzbek dictation in Latin letters, with the signs whose keys differ
// between an English and a Russian layout; a line break after every few
// sentences keeps a GTK box's lines narrower than X's widest window.
QString latinText(int length)
{
    const QString sentence = QStringLiteral("Ikkinchi qator: birinchi, ikkinchi; uchinchi. Salom, Dunyo!");
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += sentence + (i % 8 == 0 ? QLatin1Char('\n') : QLatin1Char(' '));
    return text.left(length).trimmed();
}

// The outcome's kind as the log and a failure name it.
const char* kindName(TextInjector::Outcome::Kind kind)
{
    using Kind = TextInjector::Outcome::Kind;
    switch (kind) {
    case Kind::delivered: return "delivered";
    case Kind::restPasted: return "restPasted";
    case Kind::focusLeft: return "focusLeft";
    case Kind::windowClosed: return "windowClosed";
    case Kind::keyPressed: return "keyPressed";
    case Kind::layoutChanged: return "layoutChanged";
    case Kind::clicked: return "clicked";
    case Kind::keyboardTaken: return "keyboardTaken";
    default: return "another outcome";
    }
}

// The test display's keyboard for one test: a layout with its options,
// back to the display's own English one afterwards.
class Layout final
{
public:
    bool set(const QString& layouts, const QString& option)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"),
                                 {QStringLiteral("-layout"), layouts, QStringLiteral("-option"), QString(),
                                  QStringLiteral("-option"), option})
            == 0;
    }
    ~Layout()
    {
        QProcess::execute(QStringLiteral("setxkbmap"),
                          {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"), QString()});
    }
};

} // namespace

class TestTypingInterrupted final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void followsTheLayoutGroup_data();
    void followsTheLayoutGroup();
    void noKeyGoesWhereTheKeyboardIsHeld_data();
    void noKeyGoesWhereTheKeyboardIsHeld();
    void noKeyAfterAClick();
    void pasteWaitsWhileTheKeyboardIsHeld();
    void terminalPasteLeavesTheLayout();
    void stopsWhenTheWindowOrMapGoes_data();
    void stopsWhenTheWindowOrMapGoes();
    void altTapStopsBeforeTheMenuBar();
    void groupToggleWithSuperIsFollowed();

private:
    int group() const;
    void key(KeySym keysym, bool down);
    // Whether a client holds the keyboard, asked without taking it: a grab
    // held even for a moment could refuse the menu's own, and no menu opens.
    bool keyboardHeld();
    static bool waitForLength(const std::function<QString()>& read, qsizetype count);

    TempDataDir m_dataDir;
    Display* m_x = nullptr;
    Window m_clock = 0; // a window of the test's own, for the server's time
};

void TestTypingInterrupted::initTestCase()
{
    m_x = XOpenDisplay(nullptr);
    QVERIFY2(m_x, "no X display: start scripts/test-env");
    m_clock = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(m_x, m_clock, PropertyChangeMask);
}

void TestTypingInterrupted::cleanupTestCase()
{
    if (m_x)
        XCloseDisplay(m_x);
}

void TestTypingInterrupted::cleanup()
{
    TextInjector::waitForTyping();
    XkbLockGroup(m_x, XkbUseCoreKbd, 0);
    XSync(m_x, False);
}

int TestTypingInterrupted::group() const
{
    XkbStateRec state;
    XkbGetState(m_x, XkbUseCoreKbd, &state);
    return state.group;
}

void TestTypingInterrupted::key(KeySym keysym, bool down)
{
    XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, keysym), down ? True : False, CurrentTime);
    XSync(m_x, False);
}

bool TestTypingInterrupted::keyboardHeld()
{
    // The server's time now, from a property change of the test's window.
    const unsigned char nothing = 0;
    XChangeProperty(m_x, m_clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(m_x, m_clock, PropertyChangeMask, &event);
    // A grab for an hour ahead is refused for its time, after the server
    // has looked for another client's grab; it is never granted.
    const Time ahead = event.xproperty.time + 3600000;
    const int status = XGrabKeyboard(m_x, DefaultRootWindow(m_x), False, GrabModeAsync, GrabModeAsync, ahead);
    XSync(m_x, False);
    return status == AlreadyGrabbed || status == GrabFrozen;
}

bool TestTypingInterrupted::waitForLength(const std::function<QString()>& read, qsizetype count)
{
    QDeadlineTimer deadline(TestTime::ms(20000));
    while (read().size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return read().size() >= count;
}

void TestTypingInterrupted::followsTheLayoutGroup_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("switched by the toggle key") << true;
    QTest::newRow("locked by another program") << false;
}

// English and Russian, Ctrl+Shift switching between them: the group moves
// to Russian at character 320 of 6,000. The rest arrives exactly, or stops
// with a clean prefix and the rest on the clipboard; never as the Russian
// keys in the Latin letters' places.
void TestTypingInterrupted::followsTheLayoutGroup()
{
    QFETCH(bool, byKey);
    Layout layout;
    QVERIFY(layout.set(QStringLiteral("us,ru"), QStringLiteral("grp:ctrl_shift_toggle")));
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("GTK text view")));
    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&client] { return client.text(); }, 320), "typing did not begin");
    if (byKey) {
        key(XK_Control_L, true);
        key(XK_Shift_L, true);
        key(XK_Shift_L, false);
        key(XK_Control_L, false);
    } else {
        XkbLockGroup(m_x, XkbUseCoreKbd, 1);
        XSync(m_x, False);
    }
    QCOMPARE(group(), 1);
    QVERIFY2(client.text().size() < text.size(), "typing was over before the switch: the case shows nothing");
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 120000);
    using Kind = TextInjector::Outcome::Kind;
    const bool whole = outcome->kind == Kind::delivered || outcome->kind == Kind::restPasted;
    qInfo("ended as %d after %lld characters typed", int(outcome->kind), qlonglong(outcome->typed));
    // Every key sent is read before the box is looked at.
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()).size() >= (whole ? text.size() : outcome->typed),
                              qPrintable(TextDifference::describe(received, text)), 20000);
    QTest::qWait(300);
    received = client.text();
    if (whole) {
        QVERIFY2(received == text, qPrintable(TextDifference::describe(received, text)));
    } else {
        QVERIFY2(text.startsWith(received), qPrintable(TextDifference::describe(received, text.left(received.size()))));
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(received.size()));
    }
    // The user's layout is as they left it.
    QCOMPARE(group(), 1);
}

void TestTypingInterrupted::noKeyGoesWhereTheKeyboardIsHeld_data()
{
    QTest::addColumn<bool>("ownMenu");
    QTest::addColumn<TextInjector::Outcome::Kind>("told");
    QTest::newRow("another client grabs the keyboard") << false << TextInjector::Outcome::Kind::keyboardTaken;
    // Shift+F10 opens it, as the Menu key does: it takes the keyboard while
    // the focus stays on the window, once GTK has asked what there is to
    // paste. Typing stops at the key.
    QTest::newRow("the window's context menu") << true << TextInjector::Outcome::Kind::keyPressed;
}

// The user's own line is in the box when a long dictation is typed after
// it; something takes the keyboard meanwhile. Not one key goes there: what
// was typed stays, the user's line with it, and the rest is on the
// clipboard.
void TestTypingInterrupted::noKeyGoesWhereTheKeyboardIsHeld()
{
    QFETCH(bool, ownMenu);
    QFETCH(TextInjector::Outcome::Kind, told);
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("GTK text view")));
    const QString appId = FrontApplication::system().current().id;
    const QString own = QStringLiteral("The user's own line.");
    TextInjector::insert(own, QStringLiteral("type"), QString(), appId);
    TextInjector::waitForTyping();
    QTRY_COMPARE_WITH_TIMEOUT(client.text(), own, 10000);

    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), appId,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&client] { return client.text(); }, own.size() + 200), "typing did not begin");
    int keysToGrab = 0;
    if (ownMenu) {
        key(XK_Shift_L, true);
        key(XK_F10, true);
        key(XK_F10, false);
        key(XK_Shift_L, false);
        QTRY_VERIFY_WITH_TIMEOUT(keyboardHeld(), 10000);
    } else {
        XSync(m_x, True);
        QCOMPARE(XGrabKeyboard(m_x, DefaultRootWindow(m_x), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                 GrabSuccess);
        XSync(m_x, False);
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    QTest::qWait(500);
    if (ownMenu) {
        key(XK_Escape, true);
        key(XK_Escape, false);
        QTRY_VERIFY_WITH_TIMEOUT(!keyboardHeld(), 10000);
    } else {
        // Every key sent while the grab held came to its client.
        XSync(m_x, False);
        XEvent event;
        while (XCheckTypedEvent(m_x, KeyPress, &event))
            ++keysToGrab;
        XUngrabKeyboard(m_x, CurrentTime);
        XSync(m_x, False);
    }
    QTRY_VERIFY_WITH_TIMEOUT(client.text().size() >= own.size() + outcome->typed, 20000);
    QTest::qWait(300);
    const QString received = client.text();
    const QString typed = received.mid(own.size());
    QVERIFY2(received.startsWith(own) && text.startsWith(typed),
             qPrintable(TextDifference::describe(received, own + text.left(typed.size()))));
    QVERIFY2(typed.size() < text.size(), "typing was over before the grab: the case shows nothing");
    QCOMPARE(keysToGrab, 0);
    QCOMPARE(outcome->kind, told);
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(typed.size()));
}

// A click into the other field of the same window while a long text is
// typed: nothing more is typed, there or anywhere.
void TestTypingInterrupted::noKeyAfterAClick()
{
    MarkedTextBox box;
    QVERIFY(box.start(QStringLiteral("GTK"), QString(), true));
    QVERIFY(box.focus());
    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&box] { return box.text(); }, 200), "typing did not begin");
    QVERIFY(box.clickSecondField());
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(box.text().size() >= outcome->typed, 20000);
    QTest::qWait(500);
    const QString typed = box.text();
    QCOMPARE(box.secondFieldText(), QString());
    QVERIFY2(typed.size() < text.size(), "typing was over before the click: the case shows nothing");
    QVERIFY2(text.startsWith(typed), qPrintable(TextDifference::describe(typed, text.left(typed.size()))));
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::clicked);
    QCOMPARE(outcome->typed, typed.size());
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(typed.size()));
}

// Another client holds the keyboard when a text is to be pasted: the paste
// key waits, told as that wait, not as the user's keys, and goes out once
// the keyboard is free.
void TestTypingInterrupted::pasteWaitsWhileTheKeyboardIsHeld()
{
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("GTK text view")));
    const QString appId = FrontApplication::system().current().id;
    QList<TextInjector::Wait> waits;
    TextInjector::setWaitingForKeys([&waits](TextInjector::Wait wait) { waits << wait; });
    XSync(m_x, True);
    QCOMPARE(XGrabKeyboard(m_x, DefaultRootWindow(m_x), False, GrabModeAsync, GrabModeAsync, CurrentTime),
             GrabSuccess);
    XSync(m_x, False);
    const QString text = QStringLiteral("Pasted once the menu is closed.");
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), appId,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(!waits.isEmpty(), 10000);
    QTest::qWait(500);
    const QList<TextInjector::Wait> told{TextInjector::Wait::keyboardFree};
    QCOMPARE(waits, told);
    XUngrabKeyboard(m_x, CurrentTime);
    XSync(m_x, False);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 40000);
    TextInjector::setWaitingForKeys({});
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::delivered);
    QTRY_COMPARE_WITH_TIMEOUT(client.text(), text, 10000);
    QCOMPARE(waits, (QList<TextInjector::Wait>{TextInjector::Wait::keyboardFree, TextInjector::Wait::none}));
}

// With Ctrl+Shift as the layout toggle, a terminal's paste chord
// (Ctrl+Shift+V) pastes and leaves the layout as it was.
void TestTypingInterrupted::terminalPasteLeavesTheLayout()
{
    Layout layout;
    QVERIFY(layout.set(QStringLiteral("us,ru"), QStringLiteral("grp:ctrl_shift_toggle")));
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("qterminal")));
    const QString text = QStringLiteral("Pasted into the terminal, Ctrl and Shift notwithstanding.");
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 40000);
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              10000);
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::delivered);
    QCOMPARE(group(), 0);
}

void TestTypingInterrupted::stopsWhenTheWindowOrMapGoes_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::addColumn<TextInjector::Outcome::Kind>("told");
    // A target reads each key with the map it has when it gets to it: a key
    // chosen for a new map may reach it before the map does, and one chosen
    // for the old map after.
    QTest::newRow("keyboard map replaced") << false << TextInjector::Outcome::Kind::layoutChanged;
    // Told as closed, not as another window in front: nothing is to be
    // brought back there.
    QTest::newRow("window closed") << true << TextInjector::Outcome::Kind::windowClosed;
}

// A long text stops where the window or the keyboard map goes mid-text: a
// clean prefix in the window, the rest on the clipboard, and why.
void TestTypingInterrupted::stopsWhenTheWindowOrMapGoes()
{
    QFETCH(bool, closeWindow);
    QFETCH(TextInjector::Outcome::Kind, told);
    Layout layout;
    TextWindowClient window;
    QVERIFY(window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW")));
    QVERIFY(window.focus());
    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&window] { return window.text(); }, 320), "typing did not begin");
    QString typed;
    if (closeWindow) {
        ::kill(pid_t(window.processId()), SIGKILL);
    } else {
        // German: Y and Z change places, and most signs move.
        QVERIFY(layout.set(QStringLiteral("de"), QString()));
        typed = window.text();
        QVERIFY2(typed.size() < text.size(), "typing was over before the map changed: the case shows nothing");
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    QVERIFY2(outcome->kind == told,
             qPrintable(QStringLiteral("told %1 after %2 characters where %3 was due")
                            .arg(QLatin1String(kindName(outcome->kind)))
                            .arg(outcome->typed)
                            .arg(QLatin1String(kindName(told)))));
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(outcome->typed));
    if (!closeWindow) {
        QTRY_VERIFY_WITH_TIMEOUT(window.text().size() >= outcome->typed, 20000);
        QTest::qWait(300);
        typed = window.text();
        QVERIFY2(typed == text.left(outcome->typed), qPrintable(TextDifference::describe(typed, text.left(outcome->typed))));
    }
}

// An Alt tap of the user's mid-text, into a Qt window whose menu bar takes
// the keyboard on Alt's release: typing stops there, not one key goes to
// the menu, and the count told is what the window holds.
void TestTypingInterrupted::altTapStopsBeforeTheMenuBar()
{
    TextWindowClient window;
    qputenv("KESTO_TEXT_WINDOW_MENU_BAR", "1");
    const bool started = window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW"));
    qunsetenv("KESTO_TEXT_WINDOW_MENU_BAR");
    QVERIFY(started);
    QVERIFY(window.focus());
    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&window] { return window.text(); }, 320), "typing did not begin");
    key(XK_Alt_L, true);
    key(XK_Alt_L, false);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(window.text().size() >= outcome->typed,
                              "keys told as typed are not in the window: they went to the menu bar after the Alt tap",
                              20000);
    QTest::qWait(500);
    const QString typed = window.text();
    QVERIFY2(typed.size() < text.size(), "typing was over before the tap: the case shows nothing");
    QVERIFY2(outcome->kind == TextInjector::Outcome::Kind::keyPressed,
             qPrintable(QStringLiteral("an Alt tap was told %1").arg(QLatin1String(kindName(outcome->kind)))));
    QVERIFY2(typed + QGuiApplication::clipboard()->text() == text,
             qPrintable(QStringLiteral("keys went to the menu bar: ")
                        + TextDifference::describe(typed + QGuiApplication::clipboard()->text(), text)));
    QCOMPARE(outcome->typed, typed.size());
}

// Super+Space switching the layout group (as a desktop binds it) mid-text:
// the switch is followed, and the text arrives whole.
void TestTypingInterrupted::groupToggleWithSuperIsFollowed()
{
    Layout layout;
    QVERIFY(layout.set(QStringLiteral("us,ru"), QStringLiteral("grp:win_space_toggle")));
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("GTK text view")));
    const QString text = latinText(6000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QVERIFY2(waitForLength([&client] { return client.text(); }, 320), "typing did not begin");
    key(XK_Super_L, true);
    key(XK_space, true);
    key(XK_space, false);
    key(XK_Super_L, false);
    QCOMPARE(group(), 1);
    QVERIFY2(client.text().size() < text.size(), "typing was over before the switch: the case shows nothing");
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 120000);
    // A busy box gets the rest pasted: whole all the same.
    using Kind = TextInjector::Outcome::Kind;
    QVERIFY2(outcome->kind == Kind::delivered || outcome->kind == Kind::restPasted,
             qPrintable(QStringLiteral("the group switch was taken as %1 after %2 characters")
                            .arg(QLatin1String(kindName(outcome->kind)))
                            .arg(outcome->typed)));
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              20000);
    QCOMPARE(group(), 1);
}

QTEST_MAIN(TestTypingInterrupted)
#include "TestTypingInterrupted.moc"
