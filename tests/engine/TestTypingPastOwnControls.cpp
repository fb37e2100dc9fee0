// A long text typed into a real window while the application's own
// controls are used: a click on its own window (the pill, which takes no
// focus) and Escape while Escape cancels a recording act on the recording,
// and the text arrives whole, even when the recording ended right after the
// key, before typing read it. Escape once that is over is the user's key
// again and stops the text, the rest on the clipboard.
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"
#include "platform/KeyInjector.h"

#include "MarkedTextBox.h"
#include "TempDataDir.h"
#include "TextDifference.h"
#include "TestTime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

// Registers the outcome kind as a Qt meta-type, so the data function can hold it in a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TextInjector::Outcome::Kind)

namespace {

// Repeats the sentence until the text has at least length characters, then cuts it to length. The
// result is one line with no breaks. If the cut lands just after a space, trimmed drops that
// space, so the text can come out one character short.
QString longText(int length)
{
    const QString sentence = QStringLiteral("Ikkinchi qator: birinchi, ikkinchi; uchinchi. Salom, Dunyo! ");
    QString text;
    while (text.size() < length)
        text += sentence;
    return text.left(length).trimmed();
}

} // namespace

class TestTypingPastOwnControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void ownControlsLeaveTheText_data();
    void ownControlsLeaveTheText();

private:
    void escape();
    void clickAt(QPoint point);
    static bool waitForLength(MarkedTextBox& box, qsizetype count);

    TempDataDir m_dataDir;
    Display* m_x = nullptr;
};

void TestTypingPastOwnControls::initTestCase()
{
    m_x = XOpenDisplay(nullptr);
    QVERIFY2(m_x, "no X display: start scripts/test-env");
}

void TestTypingPastOwnControls::cleanupTestCase()
{
    if (m_x)
        XCloseDisplay(m_x);
}

void TestTypingPastOwnControls::cleanup()
{
    // Typing must be over before the pill's id and Escape's ownership are cleared, or the next row
    // would start while the last text still ran under them.
    TextInjector::waitForTyping();
    KeyInjector::system().setOwnWindows({});
    KeyInjector::system().setEscapeOwn(false);
}

// Sends a press and a release at the server's current time. XSync makes sure the server has both
// before the test reads the box.
void TestTypingPastOwnControls::escape()
{
    const KeyCode code = XKeysymToKeycode(m_x, XK_Escape);
    XTestFakeKeyEvent(m_x, code, True, CurrentTime);
    XTestFakeKeyEvent(m_x, code, False, CurrentTime);
    XSync(m_x, False);
}

// Moves the pointer to screen coordinates on the current screen (screen -1), then presses and
// releases button 1 there.
void TestTypingPastOwnControls::clickAt(QPoint point)
{
    XTestFakeMotionEvent(m_x, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
    XSync(m_x, False);
}

// Polls every 5 ms until the box holds count characters or the deadline passes. The final check
// decides the result, so a length reached just at the deadline still counts.
bool TestTypingPastOwnControls::waitForLength(MarkedTextBox& box, qsizetype count)
{
    QDeadlineTimer deadline(TestTime::ms(20000));
    while (box.text().size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return box.text().size() >= count;
}

void TestTypingPastOwnControls::ownControlsLeaveTheText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<TextInjector::Outcome::Kind>("outcome");
    // Only the last row expects typing to stop. In every other row the control belongs to the
    // application and the whole text must arrive.
    QTest::newRow("click on the application's own window") << "click" << TextInjector::Outcome::Kind::delivered;
    QTest::newRow("Escape while it cancels a recording") << "Escape" << TextInjector::Outcome::Kind::delivered;
    // The recording ends right after the key, before typing has read it.
    QTest::newRow("Escape that ended the recording") << "Escape, then ended" << TextInjector::Outcome::Kind::delivered;
    QTest::newRow("Escape after the recording") << "Escape after" << TextInjector::Outcome::Kind::keyPressed;
}

void TestTypingPastOwnControls::ownControlsLeaveTheText()
{
    QFETCH(QString, control);
    QFETCH(TextInjector::Outcome::Kind, outcome);

    MarkedTextBox box;
    QVERIFY(box.start(QStringLiteral("GTK"), QString()));
    // The pill: over the box, never focused.
    QWidget pill(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                              | Qt::WindowDoesNotAcceptFocus);
    pill.setAttribute(Qt::WA_ShowWithoutActivating);
    pill.setGeometry(20, 20, 120, 52);
    pill.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pill));
    pill.raise();
    // The pill's id is registered before typing begins, so a click on it is counted as the
    // application's own and not as the user's.
    KeyInjector::system().setOwnWindows({quint64(pill.winId())});
    QVERIFY(box.focus());
    const QString text = longText(6000);
    std::optional<TextInjector::Outcome> done;
    // Every Escape row except "Escape after" makes Escape the application's own before typing
    // starts, as a running recording would.
    if (control.startsWith(QLatin1String("Escape")) && control != QLatin1String("Escape after"))
        KeyInjector::system().setEscapeOwn(true);
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&done](const TextInjector::Outcome& over) { done = over; });
    QVERIFY2(waitForLength(box, 200), "typing did not begin");

    if (control == QLatin1String("click")) {
        clickAt(pill.geometry().center());
    } else if (control == QLatin1String("Escape")) {
        escape();
        // Escape stays owned for 200 ms, so typing reads the key while it still belongs to the
        // recording. The next row clears ownership at once, before typing can read the key.
        QTest::qWait(200);
        KeyInjector::system().setEscapeOwn(false);
    } else if (control == QLatin1String("Escape, then ended")) {
        escape();
        KeyInjector::system().setEscapeOwn(false);
    } else {
        // A recording came and went before the key.
        KeyInjector::system().setEscapeOwn(true);
        KeyInjector::system().setEscapeOwn(false);
        const qsizetype now = box.text().size();
        QVERIFY2(waitForLength(box, now + 100), "typing did not go on");
        escape();
    }
    // This is the box's length when the control was used. Below, it must be short of the full
    // text, or the row tests nothing.
    const qsizetype whenUsed = box.text().size();
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(box.text().size() >= done->typed, 20000);
    QTest::qWait(300);
    const QString typed = box.text();
    QVERIFY2(whenUsed < text.size(), "typing was over before the control: the case shows nothing");
    QCOMPARE(done->kind, outcome);
    if (outcome == TextInjector::Outcome::Kind::delivered) {
        QVERIFY2(typed == text, qPrintable(TextDifference::describe(typed, text)));
        return;
    }
    // Only the keyPressed row gets here. The box must hold a clean prefix, the count told must
    // match it, and the clipboard must hold the rest.
    QVERIFY2(text.startsWith(typed), qPrintable(TextDifference::describe(typed, text.left(typed.size()))));
    QCOMPARE(done->typed, typed.size());
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(typed.size()));
}

QTEST_MAIN(TestTypingPastOwnControls)
#include "TestTypingPastOwnControls.moc"
