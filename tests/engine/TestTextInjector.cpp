#include "engine/TextInjector.h"

#include "core/Log.h"

#include "FakeClipboardOffer.h"
#include "FakeClock.h"
#include "RecordingKeyInjector.h"
#include "TempDataDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

using namespace TextInjector;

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
            QString key = QStringLiteral("K:Return");
            if (action.modifiers & KeySource::Shift)
                key += QStringLiteral("+Shift");
            if (action.modifiers & KeySource::Option)
                key += QStringLiteral("+Alt");
            out << key;
            break;
        }
        case Action::Kind::pause:
            out << QStringLiteral("P:%1").arg(action.pauseMs);
            break;
        }
    }
    return out;
}

QImage sampleImage()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setPixel(2, 1, qRgb(250, 10, 20));
    return image;
}

} // namespace

class TestTextInjector final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void typingActions_data();
    void typingActions();
    void chunksKeepGraphemesWhole_data();
    void chunksKeepGraphemesWhole();
    void methodAndTrimming_data();
    void methodAndTrimming();
    void pasteChordFollowsTheFrontApplication_data();
    void pasteChordFollowsTheFrontApplication();
    void pasteRestoresEveryFormat_data();
    void pasteRestoresEveryFormat();
    void emptyClipboardKeepsThePastedText();
    void textsGoInOneAfterAnother();
    void questionBeforeThePasteIsWaitedOut_data();
    void questionBeforeThePasteIsWaitedOut();
    void voidRestoreIsTriedAgain();
    void pasteNobodyReadsStaysOnTheClipboard_data();
    void pasteNobodyReadsStaysOnTheClipboard();
    void typingTheTargetDoesNotKeepUpWithGoesOnByPaste_data();
    void typingTheTargetDoesNotKeepUpWithGoesOnByPaste();
    void longPasteGoesToXtermInPieces_data();
    void longPasteGoesToXtermInPieces();
    void textTypingCannotDeliverIsPasted_data();
    void textTypingCannotDeliverIsPasted();
    void missingDisplayIsLogged();
    void pasteKeyWaitsForTheUsersKeys();
    void textGoesOnlyToItsWindow_data();
    void textGoesOnlyToItsWindow();
    void unreadPasteKeyIsNeverSentTwice_data();
    void unreadPasteKeyIsNeverSentTwice();

private:
    QByteArray log();
    // Runs the clock and the event loop (where one text hands over to the next).
    void advance(qint64 ms);

    // What the texts of a case told when they were over.
    QList<Outcome> m_outcomes;
    Finished m_record = [this](const Outcome& outcome) { m_outcomes << outcome; };
    TempDataDir m_dataDir;
    FakeClock m_clock;
    RecordingKeyInjector m_injector;
    FakeClipboardOffer m_offer;
};

void TestTextInjector::advance(qint64 ms)
{
    m_clock.advance(ms);
    QCoreApplication::processEvents();
}

void TestTextInjector::init()
{
    // Lets any paste of an earlier case finish.
    waitForTyping();
    advance(30050);
    advance(30050);
    m_outcomes.clear();
    m_injector = RecordingKeyInjector();
    // Each case pastes into a window of its own, as a new target would be.
    static quint64 window = 1;
    m_injector.window = ++window;
    m_offer.offers.clear();
    m_offer.voidClaims = 0;
    QGuiApplication::clipboard()->clear();
    Log::flush();
    Log::reset();
}

QByteArray TestTextInjector::log()
{
    Log::flush();
    return m_dataDir.read(QStringLiteral("kesto.log"));
}

void TestTextInjector::typingActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("newline");
    QTest::addColumn<QStringList>("actions");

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
    QTest::newRow("CRLF and lone CR are one break each")
        << "a\r\nb\rc" << "return"
        << QStringList{"T:a", "P:4", "K:Return", "P:20", "T:b", "P:4", "K:Return", "P:20", "T:c", "P:4"};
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

void TestTextInjector::chunksKeepGraphemesWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("chunks");

    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one family emoji
    const QString accented = QStringLiteral("e\u0301");                                   // e and a combining acute
    QTest::newRow("empty") << QString() << 16 << QStringList();
    QTest::newRow("exactly one chunk") << QStringLiteral("0123456789abcdef") << 16 << QStringList{"0123456789abcdef"};
    QTest::newRow("joined emoji stays whole")
        << QStringLiteral("abcdefghijklmno") + family + QStringLiteral("x") << 16
        << QStringList{QStringLiteral("abcdefghijklmno") + family, QStringLiteral("x")};
    QTest::newRow("combining mark stays with its letter")
        << accented + accented + accented << 2 << QStringList{accented + accented, accented};
    QTest::newRow("Cyrillic and CJK") << QStringLiteral("Привет世界") << 4
                                      << QStringList{QStringLiteral("Прив"), QStringLiteral("ет世界")};
}

void TestTextInjector::chunksKeepGraphemesWhole()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QStringList, chunks);
    QCOMPARE(chunked(text, size), chunks);
    QCOMPARE(chunked(text, size).join(QString()), text);
}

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
    QGuiApplication::clipboard()->setText(QStringLiteral("user text"));
    insert(text, method, QStringLiteral("shiftReturn"), QString(), m_injector, m_offer, m_clock);
    waitForTyping();
    m_clock.advance(50);
    QCOMPARE(m_injector.calls, calls);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestTextInjector::pasteChordFollowsTheFrontApplication_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("chord");
    QTest::newRow("editor") << "org.gnome.TextEditor" << "key:V+Ctrl";
    QTest::newRow("no front application") << "" << "key:V+Ctrl";
    QTest::newRow("GNOME Console") << "org.gnome.Console" << "key:V+Ctrl+Shift";
    QTest::newRow("xterm") << "xterm" << "key:Insert+Shift";
    QTest::newRow("xterm by its desktop file") << "debian-xterm" << "key:Insert+Shift";
    QTest::newRow("uxterm by its class") << "UXTerm" << "key:Insert+Shift";
    QTest::newRow("rxvt-unicode") << "rxvt-unicode" << "key:Insert+Shift";
    QTest::newRow("urxvt by its class") << "URxvt" << "key:Insert+Shift";
    QTest::newRow("xfce4-terminal") << "xfce4-terminal" << "key:V+Ctrl+Shift";
    QTest::newRow("Alacritty by its class") << "Alacritty" << "key:V+Ctrl+Shift";
    QTest::newRow("Konsole") << "org.kde.konsole" << "key:V+Ctrl+Shift";
    // Vim's insert mode reads Ctrl+V as "the next key literally": typed.
    QTest::newRow("gvim") << "gvim" << "text:ls";
    QTest::newRow("gvim by its class") << "Gvim" << "text:ls";
}

void TestTextInjector::pasteChordFollowsTheFrontApplication()
{
    QFETCH(QString, app);
    QFETCH(QString, chord);
    insert(QStringLiteral("ls"), QStringLiteral("paste"), QString(), app, m_injector, m_offer, m_clock);
    if (chord.startsWith(QLatin1String("text:"))) {
        waitForTyping();
        QCOMPARE(m_injector.calls, QStringList{chord});
        QCOMPARE(m_offer.offers, QStringList());
        return;
    }
    m_clock.advance(49);
    QVERIFY(m_injector.calls.isEmpty());
    m_clock.advance(1);
    QCOMPARE(m_injector.calls, QStringList{chord});
}

void TestTextInjector::pasteRestoresEveryFormat_data()
{
    QTest::addColumn<bool>("image");
    QTest::newRow("text and HTML") << false;
    QTest::newRow("image") << true;
}

void TestTextInjector::pasteRestoresEveryFormat()
{
    QFETCH(bool, image);
    auto* previous = new QMimeData;
    if (image) {
        previous->setImageData(sampleImage());
    } else {
        previous->setText(QStringLiteral("before"));
        previous->setHtml(QStringLiteral("<b>before</b>"));
    }
    QGuiApplication::clipboard()->setMimeData(previous);

    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    // However long the application takes to read it, the text stays.
    m_clock.advance(20000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    m_offer.read();
    m_clock.advance(399);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    m_clock.advance(1);

    const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
    QVERIFY(restored);
    if (image) {
        QVERIFY(restored->hasImage());
        QCOMPARE(qvariant_cast<QImage>(restored->imageData()).convertToFormat(QImage::Format_RGB32), sampleImage());
        QVERIFY(!restored->hasText());
    } else {
        QCOMPARE(restored->text(), QStringLiteral("before"));
        QCOMPARE(restored->html(), QStringLiteral("<b>before</b>"));
    }
}

void TestTextInjector::emptyClipboardKeepsThePastedText()
{
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(50);
    m_offer.read();
    m_clock.advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
}

void TestTextInjector::textsGoInOneAfterAnother()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    const Finished record = m_record;
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock, record);
    advance(200);
    insert(QStringLiteral("second"), QStringLiteral("type"), QString(), QString(), m_injector, m_offer, m_clock, record);
    insert(QStringLiteral("third"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock, record);
    // The first is not over until its text was read and the clipboard given back.
    advance(20000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first"));
    m_offer.read();
    advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    waitForTyping();
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "text:second"}));
    QTRY_COMPARE(m_offer.offers, (QStringList{"first", "third"}));
    advance(50);
    m_offer.read();
    advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "text:second", "key:V+Ctrl"}));
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{}, Outcome{Outcome::Kind::delivered, 6}, Outcome{}}));
    QCOMPARE(log().count("text delivered: the application read the pasted text"), 2);
}

void TestTextInjector::questionBeforeThePasteIsWaitedOut_data()
{
    QTest::addColumn<bool>("pastes"); // how the user answers
    QTest::newRow("paste") << true;
    QTest::newRow("decline") << false;
}

void TestTextInjector::questionBeforeThePasteIsWaitedOut()
{
    QFETCH(bool, pastes);
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    m_offer.ask();
    // The user answers long after the wait for a mere read would have ended.
    advance(60000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    if (pastes)
        m_offer.read();
    else
        m_offer.decline();
    advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{pastes ? Outcome::Kind::delivered : Outcome::Kind::declined, 0}}));
    const QByteArray written = log();
    QCOMPARE(written.count("the application asks before it pastes"), 1);
    QCOMPARE(written.count("text delivered"), pastes ? 1 : 0);
    QCOMPARE(written.count("text not pasted: the user declined the paste"), pastes ? 0 : 1);
    QVERIFY(!written.contains("text not taken"));
}

void TestTextInjector::voidRestoreIsTriedAgain()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    m_offer.voidClaims = 2;
    m_offer.takenBy = QStringLiteral("copied by the target");
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(50);
    m_offer.read();
    m_clock.advance(400);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied by the target"));
    m_clock.advance(200);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
}

void TestTextInjector::pasteNobodyReadsStaysOnTheClipboard_data()
{
    QTest::addColumn<bool>("takenOver");
    QTest::addColumn<QString>("line");
    QTest::newRow("no application reads it") << false
                                             << "text not taken: no application read it within 30 s; it stays on the clipboard";
    QTest::newRow("another program copies first") << true << "text not pasted: another program took the clipboard first";
}

void TestTextInjector::pasteNobodyReadsStaysOnTheClipboard()
{
    QFETCH(bool, takenOver);
    QFETCH(QString, line);
    QGuiApplication::clipboard()->setText(QStringLiteral("OLD-CLIPBOARD-SECRET"));
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(50);
    if (takenOver) {
        m_offer.takeOver();
        QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
    } else {
        m_clock.advance(30000);
    }
    // A read that comes later still finds the text, never the old clipboard.
    m_offer.read();
    m_clock.advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), takenOver ? QStringLiteral("copied meanwhile") : QStringLiteral("dictated"));
    const QByteArray written = log();
    QCOMPARE(written.count(line.toUtf8()), 1);
    QVERIFY(!written.contains("text delivered"));
}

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
    insert(QStringLiteral("abcdefghijklmnopqrstu\nsecond line"), QStringLiteral("type"), QString(), QString("xterm"),
           m_injector, m_offer, m_clock, m_record);
    waitForTyping();
    QCOMPARE(m_offer.offers, QStringList{rest});
    advance(50);
    QCOMPARE(m_injector.calls.last(), QStringLiteral("key:Insert+Shift"));
    if (read)
        m_offer.read();
    advance(read ? 400 : 30000);
    QTRY_COMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first(), (Outcome{read ? Outcome::Kind::restPasted : Outcome::Kind::onClipboard, typed}));
    QCOMPARE(QGuiApplication::clipboard()->text(), read ? QStringLiteral("mine") : rest);
    const QByteArray written = log();
    QCOMPARE(written.count("typing went on by paste after"), 1);
    QCOMPARE(written.count("typing stopped: the application did not keep up"), read ? 0 : 1);
}

void TestTextInjector::longPasteGoesToXtermInPieces_data()
{
    QTest::addColumn<int>("readPieces"); // pieces the terminal reads before it stops
    QTest::addColumn<bool>("takenOver"); // another program then takes the clipboard
    QTest::newRow("every piece read") << 99 << false;
    QTest::newRow("a middle piece is never read") << 2 << false;
    QTest::newRow("another program takes the clipboard meanwhile") << 1 << true;
}

// xterm writes at most 128 bytes of a paste at once and the rest only when
// it is idle, so a long text goes as several pastes of that size.
void TestTextInjector::longPasteGoesToXtermInPieces()
{
    QFETCH(int, readPieces);
    QFETCH(bool, takenOver);
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Oʻzbek ёж € 😀👩‍💻 %1 ").arg(i);
    text = text.trimmed();
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    insert(text, QStringLiteral("paste"), QString(), QStringLiteral("xterm"), m_injector, m_offer, m_clock,
           m_record);
    int read = 0;
    for (;;) {
        advance(read == 0 ? 50 : 0);
        QCOMPARE(m_injector.calls.size(), m_offer.offers.size());
        QCOMPARE(m_injector.calls.last(), QStringLiteral("key:Insert+Shift"));
        QVERIFY2(m_offer.offers.last().toUtf8().size() <= 128, qPrintable(m_offer.offers.last()));
        if (read == readPieces || m_offer.offers.join(QString()) == text)
            break;
        m_offer.read();
        ++read;
    }
    const QString untaken = text.mid(m_offer.offers.join(QString()).size() - m_offer.offers.last().size());
    const bool whole = read < readPieces;
    if (whole)
        m_offer.read();
    else if (takenOver)
        m_offer.takeOver();
    advance(whole ? 400 : 30000);
    QTRY_COMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first().kind, whole ? Outcome::Kind::delivered : Outcome::Kind::onClipboard);
    if (whole) {
        QVERIFY(m_offer.offers.size() > 3);
        QCOMPARE(m_offer.offers.join(QString()), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    } else if (takenOver) {
        QCOMPARE(m_offer.offers.size(), readPieces + 1);
    } else {
        // Nothing is lost: what was not read stays on the clipboard whole.
        QCOMPARE(m_offer.offers.last(), untaken);
        QCOMPARE(QGuiApplication::clipboard()->text(), untaken);
    }
}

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
    m_injector.failure = QStringLiteral("no X display (DISPLAY is not set)");
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    insert(QStringLiteral("hello"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    QVERIFY(m_injector.calls.isEmpty());
    QCOMPARE(log().count("text not inserted: no X display (DISPLAY is not set)"), 1);
}

void TestTextInjector::pasteKeyWaitsForTheUsersKeys()
{
    QList<bool> waits;
    setWaitingForKeys([&waits](bool waiting) { waits << waiting; });
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    m_injector.userKeys = true;
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    // Held far beyond the time a paste waits to be read.
    for (int i = 0; i < 100; ++i)
        advance(500);
    QCOMPARE(m_injector.calls, QStringList());
    QCOMPARE(waits, QList<bool>{true});
    m_injector.userKeys = false;
    advance(20);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(waits, (QList<bool>{true, false}));
    m_offer.read();
    advance(400);
    QCOMPARE(m_outcomes, QList<Outcome>{Outcome{}});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    setWaitingForKeys({});
}

void TestTextInjector::textGoesOnlyToItsWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<quint64>("asked");    // the window in front when the text is asked for
    QTest::addColumn<quint64>("atItsTurn"); // and when its turn comes
    QTest::newRow("paste, no window") << "paste" << quint64(0) << quint64(0);
    QTest::newRow("paste, no window, then one") << "paste" << quint64(0) << quint64(7);
    QTest::newRow("paste, another window by its turn") << "paste" << quint64(5) << quint64(7);
    QTest::newRow("type, another window by its turn") << "type" << quint64(5) << quint64(7);
}

void TestTextInjector::textGoesOnlyToItsWindow()
{
    QFETCH(QString, method);
    QFETCH(quint64, asked);
    QFETCH(quint64, atItsTurn);
    // A first text not read yet holds the second one back.
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    m_injector.window = asked;
    insert(QStringLiteral("second"), method, QString(), QString(), m_injector, m_offer, m_clock, m_record);
    m_injector.window = atItsTurn;
    m_offer.read();
    advance(400);
    waitForTyping();
    advance(1000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QTRY_COMPARE(m_outcomes, (QList<Outcome>{Outcome{}, Outcome{Outcome::Kind::onClipboard, 0}}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
    QCOMPARE(log().count("text not inserted: the window it was meant for is not in front; it is on the clipboard"), 1);
}

void TestTextInjector::unreadPasteKeyIsNeverSentTwice_data()
{
    QTest::addColumn<bool>("wakes"); // the window reads the first text while the second waits
    QTest::newRow("the window wakes") << true;
    QTest::newRow("the window sleeps on") << false;
}

void TestTextInjector::unreadPasteKeyIsNeverSentTwice()
{
    QFETCH(bool, wakes);
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    advance(30000);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}}));
    insert(QStringLiteral("second"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(5000);
    // The window still has the first paste key to read: no second one.
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(m_offer.offers, QStringList{"first"});
    if (wakes) {
        m_offer.read();
        advance(50);
        QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "key:V+Ctrl"}));
        m_offer.read();
        advance(400);
        QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{}}));
        return;
    }
    advance(25000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{Outcome::Kind::onClipboard, 0}}));
    // Should the window wake, its one paste key pastes the second text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

QTEST_MAIN(TestTextInjector)
#include "TestTextInjector.moc"
