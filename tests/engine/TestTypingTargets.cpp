// Typing a long mixed-script text into real X11 clients: a Qt text field, a
// GTK terminal, a Tk text box, xterm and a Chromium text area. The keyboard
// map is the English one of the test display, so nearly every character
// goes through remapped spare keycodes, the first one included. Each target
// is also typed into while it stops reading its events for a while, as on a
// busy computer: keys it reads late must keep their meaning. A text with a
// tab arrives whole in a browser, a terminal that prints all along gets its
// text within seconds, and dictations asked while one is still typing
// arrive after it, in order.
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "ProcessStall.h"
#include "TextDifference.h"
#include "TempDataDir.h"
#include "TextTarget.h"
#include "TypingSample.h"
#include "WebDriver.h"
#include "WindowSearch.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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
    QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    QString text = read();
    while (text != expected && !deadline.hasExpired()) {
        QTest::qWait(100);
        text = read();
    }
    return text;
}

// A dictation as users make them: Russian, Uzbek Latin with its own
// apostrophes, accented Latin, signs, quotes and an emoji.
QString transcript(int part)
{
    const QString text = QStringLiteral(
        "Ёлки-палки, съешь ещё этих мягких булок! Oʻzbekiston poytaxti Toshkent, maʼlumot va oʻqish. "
        "Café déjà vu, naïve façade, Ångström, Straße — €5 «в кавычках» 👍 часть %1.");
    return text.arg(part);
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
    void goesOnByPasteWhenTheTargetDoesNotKeepUp_data();
    void goesOnByPasteWhenTheTargetDoesNotKeepUp();
    void chromiumTextArea_data();
    void chromiumTextArea();
    void dictationsGoInWholeAndInOrder_data();
    void dictationsGoInWholeAndInOrder();
    void capsLockChangesNothing_data();
    void capsLockChangesNothing();
    void eachTargetGetsKeysThatMeanTheText_data();
    void eachTargetGetsKeysThatMeanTheText();

private:
    // The log goes here, not into the user's data folder.
    TempDataDir m_dataDir;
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

void TestTypingTargets::goesOnByPasteWhenTheTargetDoesNotKeepUp_data()
{
    QTest::addColumn<bool>("answersPings");
    QTest::newRow("Qt text field") << true;
    QTest::newRow("xterm") << false;
}

void TestTypingTargets::goesOnByPasteWhenTheTargetDoesNotKeepUp()
{
    QFETCH(bool, answersPings);
    const QString expected = TypingSample::text();
    TextTarget client;
    QVERIFY(client.start(answersPings ? QStringLiteral("Qt text field") : QStringLiteral("xterm")));
    const QString appId = FrontApplication::system().current().id;
    const std::function<QString()> read = [&client] { return client.text(); };
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));

    // Stopped once its first keys were read, for longer than typing waits
    // for a sign that keys were read: every key sent is read with its own
    // meaning once the target goes on, and what was not typed is pasted
    // after them.
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(expected, QStringLiteral("type"), QStringLiteral("shiftReturn"), appId,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(!read().isEmpty(), 10000);
    {
        ProcessStall stall(client.processId(), 0, 4000);
        QTRY_VERIFY_WITH_TIMEOUT(stall.over(), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::restPasted);
    QVERIFY(outcome->typed > 0);
    const QString typed = waitForText(read, expected, 20000);
    QVERIFY2(typed == expected, qPrintable(TextDifference::describe(typed, expected)));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"), 5000);
}

void TestTypingTargets::chromiumTextArea_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("mixed script") << TypingSample::text();
    // Typed as the Tab key, a tab would move the focus out of the box.
    QTest::newRow("with a tab") << transcript(1) + QStringLiteral("\t") + transcript(2);
}

void TestTypingTargets::chromiumTextArea()
{
    QFETCH(QString, text);
    WebDriver browser;
    QString error;
    QVERIFY2(browser.start({QStringLiteral("--window-size=800,600")}, &error, false), qPrintable(error));
    QVERIFY(browser.open(QStringLiteral("data:text/html,<textarea id=t style='width:90%;height:500px'></textarea>"
                                        "<input id=next>")));
    QVERIFY(WindowSearch::focus(WindowSearch::find({QStringLiteral("--class"), QStringLiteral("chromium")})));
    QVERIFY(browser.click(QStringLiteral("#t")));
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    TextInjector::insert(text, QStringLiteral("type"), QStringLiteral("shiftReturn"),
                         FrontApplication::system().current().id);
    TextInjector::waitForTyping();
    QVERIFY2(browser.waitFor(QStringLiteral("return document.getElementById('t').value"), text, 10000),
             qPrintable(browser.execute(QStringLiteral("return document.getElementById('t').value")).toString()));
    QCOMPARE(browser.execute(QStringLiteral("return document.activeElement.id")).toString(), QStringLiteral("t"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"), 5000);
}

void TestTypingTargets::dictationsGoInWholeAndInOrder_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("methods");
    // It never goes quiet, so no sign comes that it read the keys.
    QTest::newRow("busy xterm, one dictation") << "busy xterm" << QStringList{"type"};
    QTest::newRow("busy xterm, two dictations") << "busy xterm" << QStringList{"type", "type"};
    QTest::newRow("Qt text field, typed, pasted, typed") << "Qt text field" << QStringList{"type", "paste", "type"};
}

void TestTypingTargets::dictationsGoInWholeAndInOrder()
{
    QFETCH(QString, target);
    QFETCH(QStringList, methods);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    const QString appId = FrontApplication::system().current().id;
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    QGuiApplication::clipboard()->setText(secret);
    QGuiApplication::clipboard()->setText(secret, QClipboard::Selection);

    // Each answered while the one before is still going in.
    QString expected;
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    for (qsizetype i = 0; i < methods.size(); ++i) {
        const QString text = transcript(int(i + 1)) + QLatin1Char(' ');
        expected += text.trimmed();
        TextInjector::insert(text, methods[i], QStringLiteral("shiftReturn"), appId);
    }
    const std::function<QString()> read = [&client] { return client.text(); };
    const QString arrived = waitForText(read, expected, 60000);
    QVERIFY2(arrived == expected, qPrintable(TextDifference::describe(arrived, expected)));
    qInfo("%s: every text in after %lld ms", qPrintable(target), sinceAnswer.elapsed());
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), secret, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(QClipboard::Selection), secret, 10000);
}

void TestTypingTargets::capsLockChangesNothing_data()
{
    QTest::addColumn<QString>("target");
    // The Caps Lock key locks Shift itself there (caps:shiftlock).
    QTest::addColumn<bool>("shiftLock");
    // The user taps the lock key once typing has begun, to turn it off.
    QTest::addColumn<bool>("tapped");
    QTest::newRow("GTK text view") << "GTK text view" << false << false;
    QTest::newRow("xterm") << "xterm" << false << false;
    QTest::newRow("GTK text view, Shift Lock") << "GTK text view" << true << false;
    QTest::newRow("xterm, Shift Lock") << "xterm" << true << false;
    QTest::newRow("GTK text view, tapped off") << "GTK text view" << false << true;
    QTest::newRow("GTK text view, Shift Lock tapped off") << "GTK text view" << true << true;
}

// Caps Lock (or Shift Lock) on while a text is typed: every letter arrives
// as it is in the text, and the lock is as the user left it afterwards: on,
// or off when they tapped it meanwhile.
void TestTypingTargets::capsLockChangesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, shiftLock);
    QFETCH(bool, tapped);
    Display* x = XOpenDisplay(nullptr);
    QVERIFY2(x, "no X display: start scripts/test-env");
    const unsigned int lockMask = shiftLock ? ShiftMask : LockMask;
    const auto locked = [x, lockMask] {
        XkbStateRec state;
        XkbGetState(x, XkbUseCoreKbd, &state);
        return (state.locked_mods & lockMask) != 0;
    };
    // The user's key: Caps Lock, or Shift Lock where the option makes it so.
    const auto tap = [x] {
        const KeyCode key = 66;
        XTestFakeKeyEvent(x, key, True, CurrentTime);
        XTestFakeKeyEvent(x, key, False, CurrentTime);
        XSync(x, False);
    };
    const auto option = [](const QString& value) {
        return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us"),
                                                               QStringLiteral("-option"), QString(),
                                                               QStringLiteral("-option"), value});
    };
    const auto unlock = [x] {
        XkbLockModifiers(x, XkbUseCoreKbd, LockMask | ShiftMask, 0);
        XSync(x, False);
    };
    // The display as the other tests have it, whatever becomes of this one.
    const auto restore = qScopeGuard([&] {
        unlock();
        option(QString());
        XCloseDisplay(x);
    });
    QCOMPARE(option(shiftLock ? QStringLiteral("caps:shiftlock") : QString()), 0);
    unlock();
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    tap();
    const bool lockedBefore = locked();

    const QString expected = TypingSample::text();
    TextInjector::insert(expected, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
    if (tapped) {
        QTRY_VERIFY_WITH_TIMEOUT(client.text().size() >= 20, 20000);
        tap();
    }
    const bool typingWasOn = client.text().size() < expected.size();
    TextInjector::waitForTyping();
    const QString typed = waitForText([&client] { return client.text(); }, expected, 20000);
    const bool lockedAfter = locked();
    QVERIFY(lockedBefore);
    QVERIFY2(typed == expected, qPrintable(TextDifference::describe(typed, expected)));
    QVERIFY2(!tapped || typingWasOn, "typing was over before the tap: the case shows nothing");
    QCOMPARE(lockedAfter, !tapped);
}

void TestTypingTargets::eachTargetGetsKeysThatMeanTheText_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("text");
    // Shift+Return is ESC O M there.
    QTest::newRow("line break into qterminal") << "qterminal" << "type" << "Birinchi qator\nikkinchi qator";
    // A Qt 5 application drops typed characters beyond the first plane.
    QTest::newRow("emoji into kwrite")
        << "kwrite" << "type" << QStringLiteral("Done \U0001F600 and \U0001F469\u200D\U0001F4BB, ok.");
    QTest::newRow("tabs into gvim, typed") << "gvim" << "type" << "Ism\tYosh\tShahar";
    QTest::newRow("tabs into gvim, asked to paste") << "gvim" << "paste" << "Ism\tYosh\tShahar";
    // Two strokes of one key in the same moment look like the key's own
    // repeat, which Writer drops. No quotes, line breaks or lower-case
    // sentence starts, which its automatic corrections would change.
    QTest::newRow("doubled letters into LibreOffice Writer")
        << "LibreOffice Writer" << "type"
        << "Bookkeeper Anna and the committee of engineers agreed: all good, see room 2200 tomorrow.";
}

// Each target gets the text as it is, whatever its own keys mean.
void TestTypingTargets::eachTargetGetsKeysThatMeanTheText()
{
    QFETCH(QString, target);
    QFETCH(QString, method);
    QFETCH(QString, text);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, method, QStringLiteral("shiftReturn"), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 40000);
    const QString arrived = waitForText([&client] { return client.text(); }, text, 20000);
    QVERIFY2(arrived == text, qPrintable(TextDifference::describe(arrived, text)));
}

QTEST_MAIN(TestTypingTargets)
#include "TestTypingTargets.moc"
