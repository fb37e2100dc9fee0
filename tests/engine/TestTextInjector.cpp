/*
 * Checks TextInjector through the fixture's injector, offer and clock. typingActions and chunked
 * are compared directly against expected lists. insert is driven through time with advance and
 * waitForTyping, and is judged by the injector's recorded calls, the texts offered on the
 * clipboard, the clipboard content, the collected outcomes and the log. A pasted text holds later
 * texts back until m_offer.read() marks it read and the clipboard is given back. Typing goes over
 * to paste when the target falls behind or the text holds characters that typing cannot deliver,
 * and it stops with the rest on the clipboard when another window comes to the front.
 */
#include "engine/TextInjector.h"

#include "InjectorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace TextInjector;

// Registers Outcome::Kind with the meta-type system so that textGoesOnlyToItsWindow_data can use
// it as a QTest column type.
Q_DECLARE_METATYPE(Outcome::Kind)

namespace {

// Actions written compactly: "T:<chunk>", "K:Return+Shift", "P:20".
QStringList describe(const QList<Action>& actions)
{
    QStringList out;
    for (const Action& action : actions) {
        switch (action.kind) {
        case Action::Kind::text:
            out << QStringLiteral("T:") + action.text;
            break;
        case Action::Kind::key: {
            // Every key action is written as Return, since only the modifiers are looked at: Shift
            // adds +Shift and Option adds +Alt, so Shift alone gives K:Return+Shift and no
            // modifier gives K:Return.
            QString key = QStringLiteral("K:Return");
            if (action.modifiers & KeySource::Shift)
                key += QStringLiteral("+Shift");
            if (action.modifiers & KeySource::Option)
                key += QStringLiteral("+Alt");
            out << key;
            break;
        }
        case Action::Kind::pause:
            // The pause length is in milliseconds, so pauseMs 20 becomes P:20.
            out << QStringLiteral("P:%1").arg(action.pauseMs);
            break;
        }
    }
    return out;
}

} // namespace

// Typing, the choice between typing and pasting, and the queue of texts;
// the paste itself is in TestClipboardPaste.
class TestTextInjector final : public QObject, private InjectorFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so each case starts from
    // the fixture state that reset() leaves.
    void init() { reset(); }
    void typingActions_data();
    void typingActions();
    void chunksKeepGraphemesWhole_data();
    void chunksKeepGraphemesWhole();
    void methodAndTrimming_data();
    void methodAndTrimming();
    void textsGoInOneAfterAnother();
    void typingTheTargetDoesNotKeepUpWithGoesOnByPaste_data();
    void typingTheTargetDoesNotKeepUpWithGoesOnByPaste();
    void textTypingCannotDeliverIsPasted_data();
    void textTypingCannotDeliverIsPasted();
    void missingDisplayIsLogged();
    void textGoesOnlyToItsWindow_data();
    void textGoesOnlyToItsWindow();
    void typingStopsWhereTheFocusLeaves_data();
    void typingStopsWhereTheFocusLeaves();
};

// Each text chunk is followed by P:4 and each line break key by P:20. Mode names are matched
// exactly, so Return in another letter case or an empty name falls back to Shift+Return. Space
// mode types a space chunk in place of the break.
void TestTextInjector::typingActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("newline");
    QTest::addColumn<QStringList>("actions");

    // With 16-character chunks, a through p fill the first chunk and q alone makes the second.
    const QString seventeen = QStringLiteral("abcdefghijklmnopq");
    QTest::newRow("17 characters are two chunks")
        << seventeen << "shiftReturn" << QStringList{"T:abcdefghijklmnop", "P:4", "T:q", "P:4"};
    QTest::newRow("Shift+Return") << "a\nb" << "shiftReturn" << QStringList{"T:a", "P:4", "K:Return+Shift", "P:20", "T:b", "P:4"};
    QTest::newRow("Alt+Return") << "a\nb" << "optionReturn" << QStringList{"T:a", "P:4", "K:Return+Alt", "P:20", "T:b", "P:4"};
    QTest::newRow("plain Return") << "a\nb" << "return" << QStringList{"T:a", "P:4", "K:Return", "P:20", "T:b", "P:4"};
    QTest::newRow("space: three chunks, no long pause")
        << "one\ntwo" << "space" << QStringList{"T:one", "P:4", "T: ", "P:4", "T:two", "P:4"};
    QTest::newRow("unknown mode is Shift+Return") << "a\nb" << "Return" << QStringList{"T:a", "P:4", "K:Return+Shift", "P:20", "T:b", "P:4"};
    QTest::newRow("empty mode is Shift+Return") << "a\nb" << "" << QStringList{"T:a", "P:4", "K:Return+Shift", "P:20", "T:b", "P:4"};
    // A \r\n pair is one break and a lone \r is another, giving two Return keys between three
    // chunks.
    QTest::newRow("CRLF and lone CR are one break each")
        << "a\r\nb\rc" << "return"
        << QStringList{"T:a", "P:4", "K:Return", "P:20", "T:b", "P:4", "K:Return", "P:20", "T:c", "P:4"};
    // Consecutive breaks give back-to-back key actions with no empty text chunk between them.
    QTest::newRow("two LF: two breaks, nothing between")
        << "a\n\nb" << "return" << QStringList{"T:a", "P:4", "K:Return", "P:20", "K:Return", "P:20", "T:b", "P:4"};
}

void TestTextInjector::typingActions()
{
    QFETCH(QString, text);
    QFETCH(QString, newline);
    QFETCH(QStringList, actions);
    QCOMPARE(describe(TextInjector::typingActions(text, newlineModeFromRaw(newline))), actions);
}

// The size counts grapheme clusters, not UTF-16 units: three e-plus-acute pairs at size 2 split as
// two and one, although the first chunk is four code units long.
void TestTextInjector::chunksKeepGraphemesWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("chunks");

    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one family emoji
    const QString accented = QStringLiteral("e\u0301");                                   // e and a combining acute
    QTest::newRow("empty") << QString() << 16 << QStringList();
    QTest::newRow("exactly one chunk") << QStringLiteral("0123456789abcdef") << 16 << QStringList{"0123456789abcdef"};
    // Fifteen letters plus the family emoji are sixteen graphemes, so they fill one chunk although
    // the emoji alone is eight UTF-16 units; x starts the next chunk.
    QTest::newRow("joined emoji stays whole")
        << QStringLiteral("abcdefghijklmno") + family + QStringLiteral("x") << 16
        << QStringList{QStringLiteral("abcdefghijklmno") + family, QStringLiteral("x")};
    QTest::newRow("combining mark stays with its letter")
        << accented + accented + accented << 2 << QStringList{accented + accented, accented};
    // Size 4 splits the six Cyrillic letters after the fourth, so the second chunk holds two
    // Cyrillic letters and two CJK characters.
    QTest::newRow("Cyrillic and CJK") << QStringLiteral("Привет世界") << 4
                                      << QStringList{QStringLiteral("Прив"), QStringLiteral("ет世界")};
}

void TestTextInjector::chunksKeepGraphemesWhole()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QStringList, chunks);
    QCOMPARE(chunked(text, size), chunks);
    // Joining the chunks must give the input back, so no character may be dropped or repeated at a
    // boundary.
    QCOMPARE(chunked(text, size).join(QString()), text);
}

// Only the exact method name type types; any other name, including Type and the empty one, pastes.
// Blank text sends nothing and leaves the clipboard as it was, while pasted text stays on the
// clipboard because nothing reads it here.
void TestTextInjector::methodAndTrimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("blank text does nothing") << " \n\t \r\n" << "paste" << QStringList() << "user text";
    QTest::newRow("blank text typed does nothing") << "  \n" << "type" << QStringList() << "user text";
    QTest::newRow("typing trims the ends") << "\n  hi there \n" << "type" << QStringList{"text:hi there"} << "user text";
    QTest::newRow("inner breaks stay") << " a\nb " << "type"
                                       << QStringList{"text:a", "key:Return+Shift", "text:b"} << "user text";
    QTest::newRow("pasting trims the ends") << "\n hi \n" << "paste" << QStringList{"key:V+Ctrl"} << "hi";
    QTest::newRow("another letter case pastes") << "hi" << "Type" << QStringList{"key:V+Ctrl"} << "hi";
    QTest::newRow("empty method pastes") << "hi" << "" << QStringList{"key:V+Ctrl"} << "hi";
}

void TestTextInjector::methodAndTrimming()
{
    QFETCH(QString, text);
    QFETCH(QString, method);
    QFETCH(QStringList, calls);
    QFETCH(QString, clipboard);
    // Seeds the clipboard so each row can tell whether insert replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("user text"));
    insert(text, method, QStringLiteral("shiftReturn"), QString(), m_injector, m_offer, m_clock);
    waitForTyping();
    // Moves the clock 50 ms so that paste rows have sent their paste key before the calls are
    // compared.
    m_clock.advance(50);
    QCOMPARE(m_injector.calls, calls);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestTextInjector::textsGoInOneAfterAnother()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    // Passing the fixture's Finished callback collects each text's Outcome in m_outcomes, which is
    // compared at the end in finishing order.
    const Finished record = m_record;
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock, record);
    advance(200);
    // Both of these queue behind the unread first paste; neither is delivered until that paste is
    // read.
    insert(QStringLiteral("second"), QStringLiteral("type"), QString(), QString(), m_injector, m_offer, m_clock, record);
    insert(QStringLiteral("third"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock, record);
    // The first is not over until its text was read and the clipboard given back.
    advance(20000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first"));
    // Marks the first paste as read by the target; 400 ms later the clipboard holds the user's
    // text again and the queue moves on.
    m_offer.read();
    advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    waitForTyping();
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "text:second"}));
    // The third text is offered only after second has been typed in full.
    QTRY_COMPARE(m_offer.offers, (QStringList{"first", "third"}));
    advance(50);
    m_offer.read();
    advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "text:second", "key:V+Ctrl"}));
    // A pasted text that was read yields a default Outcome, while the typed one is delivered with
    // 6 characters, the length of second.
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{}, Outcome{Outcome::Kind::delivered, 6}, Outcome{}}));
    QCOMPARE(log().count("text delivered: the application read the pasted text"), 2);
}

// keepsUpFor counts typed text characters before the target falls behind, while typed also counts
// the line break key. At 24 the target takes the 21 letters and sec, so typed is 21 + 1 + 3 = 25
// and the rest starts at ond.
void TestTextInjector::typingTheTargetDoesNotKeepUpWithGoesOnByPaste_data()
{
    QTest::addColumn<int>("keepsUpFor");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("typed"); // the line break counts
    QTest::newRow("within the first chunk") << 3 << "defghijklmnopqrstu\nsecond line" << true << 3;
    QTest::newRow("after a line break") << 21 << "second line" << true << 22;
    QTest::newRow("on the second line") << 24 << "ond line" << true << 25;
    QTest::newRow("nothing reads the rest") << 24 << "ond line" << false << 25;
}

void TestTextInjector::typingTheTargetDoesNotKeepUpWithGoesOnByPaste()
{
    QFETCH(int, keepsUpFor);
    QFETCH(QString, rest);
    QFETCH(bool, read);
    QFETCH(int, typed);
    m_injector.keepsUpFor = keepsUpFor;
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    // The xterm argument makes the paste key Shift+Insert instead of Ctrl+V.
    insert(QStringLiteral("abcdefghijklmnopqrstu\nsecond line"), QStringLiteral("type"), QString(), QString("xterm"),
           m_injector, m_offer, m_clock, m_record);
    waitForTyping();
    // The untyped rest is already offered before the clock moves on to the paste key.
    QCOMPARE(m_offer.offers, QStringList{rest});
    advance(50);
    QCOMPARE(m_injector.calls.last(), QStringLiteral("key:Insert+Shift"));
    if (read)
        m_offer.read();
    // If it is read, the text ends as restPasted and the user's text returns. If it is unread
    // after 30000 ms, it ends as onClipboard with the rest left there and the stop is logged.
    advance(read ? 400 : 30000);
    QTRY_COMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first(), (Outcome{read ? Outcome::Kind::restPasted : Outcome::Kind::onClipboard, typed}));
    QCOMPARE(QGuiApplication::clipboard()->text(), read ? QStringLiteral("mine") : rest);
    const QByteArray written = log();
    QCOMPARE(written.count("typing went on by paste after"), 1);
    QCOMPARE(written.count("typing stopped: the application did not keep up"), read ? 0 : 1);
}

// Tab, escape and C1 controls make needsPaste true; CR/LF breaks and letters of any script do not.
void TestTextInjector::textTypingCannotDeliverIsPasted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("a tab") << "name\tvalue" << true;
    QTest::newRow("an escape") << "a\x1b[Ab" << true;
    QTest::newRow("a C1 control") << QStringLiteral("a\u0085b") << true;
    QTest::newRow("line breaks are typed") << "one\r\ntwo\nthree" << false;
    QTest::newRow("letters of any script") << "Oʻzbek ёж €" << false;
}

void TestTextInjector::textTypingCannotDeliverIsPasted()
{
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QCOMPARE(needsPaste(text), pasted);
    if (!pasted)
        return;
    // Although typing was asked for, the whole text is offered and pasted with Ctrl+V, ending as
    // pastedInstead with nothing typed.
    insert(text, QStringLiteral("type"), QString(), QString(), m_injector, m_offer, m_clock, m_record);
    waitForTyping();
    QCOMPARE(m_offer.offers, QStringList{text});
    advance(50);
    m_offer.read();
    advance(400);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::pastedInstead, 0}}));
    QCOMPARE(log().count("text pasted, not typed"), 1);
}

void TestTextInjector::missingDisplayIsLogged()
{
    // When the injector reports a failure, nothing is sent, the clipboard is untouched, and the
    // failure text is logged after the words text not inserted.
    m_injector.failure = QStringLiteral("no X display (DISPLAY is not set)");
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    insert(QStringLiteral("hello"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    QVERIFY(m_injector.calls.isEmpty());
    QCOMPARE(log().count("text not inserted: no X display (DISPLAY is not set)"), 1);
}

// A window id of 0 when the text is asked for ends as noWindow, even if a window appears by its
// turn. A different id at its turn ends as focusLeft. In both cases the second text is left on the
// clipboard and no paste key is sent for it.
void TestTextInjector::textGoesOnlyToItsWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<quint64>("asked");    // the window in front when the text is asked for
    QTest::addColumn<quint64>("atItsTurn"); // and when its turn comes
    QTest::addColumn<Outcome::Kind>("kind");
    QTest::newRow("paste, no window") << "paste" << quint64(0) << quint64(0) << Outcome::Kind::noWindow;
    QTest::newRow("paste, no window, then one") << "paste" << quint64(0) << quint64(7) << Outcome::Kind::noWindow;
    QTest::newRow("paste, another window by its turn") << "paste" << quint64(5) << quint64(7) << Outcome::Kind::focusLeft;
    QTest::newRow("type, another window by its turn") << "type" << quint64(5) << quint64(7) << Outcome::Kind::focusLeft;
}

void TestTextInjector::textGoesOnlyToItsWindow()
{
    QFETCH(QString, method);
    QFETCH(quint64, asked);
    QFETCH(quint64, atItsTurn);
    QFETCH(Outcome::Kind, kind);
    // A first text not read yet holds the second one back.
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    // This id is the window the second text is meant for.
    m_injector.window = asked;
    insert(QStringLiteral("second"), method, QString(), QString(), m_injector, m_offer, m_clock, m_record);
    // The id is changed before the first paste is read, so the check at the second text's turn
    // sees this one.
    m_injector.window = atItsTurn;
    m_offer.read();
    advance(400);
    waitForTyping();
    advance(1000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{}, Outcome{kind, 0}}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
    QCOMPARE(log().count(kind == Outcome::Kind::noWindow
                             ? "text not inserted: no application window was in front; it is on the clipboard"
                             : "text not inserted: the window it was meant for is not in front; it is on the clipboard"),
             1);
}

// At 21 the two chunks have gone but the break has not, so the rest begins with it; at 24 the
// break and sec were typed as well.
void TestTextInjector::typingStopsWhereTheFocusLeaves_data()
{
    QTest::addColumn<int>("movesAfter"); // characters typed before another window comes to the front
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("rest");
    QTest::newRow("within the first chunk") << 3 << QStringList{"text:abc"} << "defghijklmnopqrstu\nsecond line";
    QTest::newRow("before a line break") << 21 << QStringList{"text:abcdefghijklmnop", "text:qrstu"}
                                         << "\nsecond line";
    QTest::newRow("on the second line")
        << 24 << QStringList{"text:abcdefghijklmnop", "text:qrstu", "key:Return+Shift", "text:sec"} << "ond line";
}

// Nothing more is typed, anywhere, and the rest is left on the clipboard
// (no paste key: it would go into the other window).
void TestTextInjector::typingStopsWhereTheFocusLeaves()
{
    QFETCH(int, movesAfter);
    QFETCH(QStringList, calls);
    QFETCH(QString, rest);
    m_injector.focusMovesAfter = movesAfter;
    // Adding 1000 gives an id other than the target's, so the move counts as leaving it.
    m_injector.otherWindow = m_injector.window + 1000;
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    insert(QStringLiteral("abcdefghijklmnopqrstu\nsecond line"), QStringLiteral("type"), QString(), QString(),
           m_injector, m_offer, m_clock, m_record);
    waitForTyping();
    advance(1000);
    QCOMPARE(m_injector.calls, calls);
    QCOMPARE(m_offer.offers, QStringList{rest});
    // The typed count follows from the rest: the text is 33 characters, so a rest of ond line (8)
    // means 25 typed, which is the 21 letters, the break and sec.
    const qsizetype typed = QStringLiteral("abcdefghijklmnopqrstu\nsecond line").size() - rest.size();
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::focusLeft, typed}}));
    QCOMPARE(log().count("typing stopped after"), 1);
}

// QTEST_MAIN creates the application object that the clipboard calls need and runs every private
// slot.
QTEST_MAIN(TestTextInjector)
#include "TestTextInjector.moc"
