// Typing a long mixed-script text into real X11 clients: a Qt text field, a
// GTK terminal, a Tk text box, xterm and a Chromium text area. The keyboard
// map is the English one of the test display, so nearly every character
// goes through remapped spare keycodes, the first one included. Each target
// is also typed into while it stops reading its events for a while, as on a
// busy computer: keys it reads late must keep their meaning.
#include "engine/TextInjector.h"

#include "ProcessStall.h"
#include "TextDifference.h"
#include "TextTarget.h"
#include "TypingSample.h"
#include "WebDriver.h"
#include "WindowSearch.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// Tcl 8.6 keeps text as UTF-16 units of its own and cannot hold characters
// beyond the first plane.
QString firstPlaneOnly(const QString& text)
{
    QString kept;
    for (const uint codePoint : text.toUcs4()) {
        if (codePoint <= 0xffff)
            kept += QChar(char16_t(codePoint));
    }
    return kept;
}

// Waits until read() gives expected, at most timeoutMs; the text last read.
QString waitForText(const std::function<QString()>& read, const QString& expected, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString text = read();
    while (text != expected && !deadline.hasExpired()) {
        QTest::qWait(100);
        text = read();
    }
    return text;
}

// A stall from 150 ms after typing starts, for 1.5 s: in the middle of the
// keys and of the key-map changes.
constexpr int stallAfterMs = 150;
constexpr int stallMs = 1500;

} // namespace

class TestTypingTargets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesExactly_data();
    void typesExactly();
    void stopsWhenTheTargetDoesNotKeepUp_data();
    void stopsWhenTheTargetDoesNotKeepUp();
    void chromiumTextArea();
};

void TestTypingTargets::typesExactly_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("stalled");
    for (const char* target : {"Qt text field", "GTK terminal", "Tk text box", "xterm"}) {
        QTest::addRow("%s", target) << QString::fromLatin1(target) << false;
        QTest::addRow("%s, stalled", target) << QString::fromLatin1(target) << true;
    }
}

void TestTypingTargets::typesExactly()
{
    QFETCH(QString, target);
    QFETCH(bool, stalled);

    QString expected = TypingSample::text();
    if (target == QLatin1String("Tk text box"))
        expected = firstPlaneOnly(expected);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    const qint64 pid = client.processId();
    const std::function<QString()> read = [&client] { return client.text(); };

    std::optional<ProcessStall> stall;
    if (stalled)
        stall.emplace(pid, stallAfterMs, stallMs);
    TextInjector::insert(expected, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
    TextInjector::waitForTyping();
    const QString typed = waitForText(read, expected, 20000);
    QVERIFY2(typed == expected, qPrintable(TextDifference::describe(typed, expected)));
    QVERIFY(!stall || stall->over());
}

void TestTypingTargets::stopsWhenTheTargetDoesNotKeepUp_data()
{
    QTest::addColumn<bool>("answersPings");
    QTest::newRow("Qt text field") << true;
    QTest::newRow("xterm") << false;
}

void TestTypingTargets::stopsWhenTheTargetDoesNotKeepUp()
{
    QFETCH(bool, answersPings);
    // A second stands in for the long wait of a real desktop.
    qputenv("KESTO_TYPING_PROOF_MS", "1000");
    auto restore = qScopeGuard([] { qunsetenv("KESTO_TYPING_PROOF_MS"); });

    const QString expected = TypingSample::text();
    TextTarget client;
    QVERIFY(client.start(answersPings ? QStringLiteral("Qt text field") : QStringLiteral("xterm")));
    const std::function<QString()> read = [&client] { return client.text(); };
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));

    bool stopped = false;
    {
        ProcessStall stall(client.processId(), stallAfterMs, 4000);
        TextInjector::insert(expected, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString(),
                             [&stopped] { stopped = true; });
        TextInjector::waitForTyping();
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(stall.over(), 10000);
    }
    // Every key sent is read with its own meaning once the target goes on;
    // what was not sent is on the clipboard.
    const QString rest = QGuiApplication::clipboard()->text();
    QVERIFY(!rest.isEmpty());
    QVERIFY(expected.endsWith(rest));
    const QString head = expected.chopped(rest.size());
    const QString typed = waitForText(read, head, 20000);
    QVERIFY2(typed == head, qPrintable(TextDifference::describe(typed, head)));
}

void TestTypingTargets::chromiumTextArea()
{
    WebDriver browser;
    QString error;
    QVERIFY2(browser.start({QStringLiteral("--window-size=800,600")}, &error, false), qPrintable(error));
    QVERIFY(browser.open(QStringLiteral("data:text/html,<textarea id=t style='width:90%;height:500px'></textarea>")));
    QVERIFY(WindowSearch::focus(WindowSearch::find({QStringLiteral("--class"), QStringLiteral("chromium")})));
    QVERIFY(browser.click(QStringLiteral("#t")));
    TextInjector::insert(TypingSample::text(), QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
    TextInjector::waitForTyping();
    QVERIFY2(browser.waitFor(QStringLiteral("return document.getElementById('t').value"), TypingSample::text(), 10000),
             qPrintable(browser.execute(QStringLiteral("return document.getElementById('t').value")).toString()));
}

QTEST_MAIN(TestTypingTargets)
#include "TestTypingTargets.moc"
