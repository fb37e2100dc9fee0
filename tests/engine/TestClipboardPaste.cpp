#include "engine/TextInjector.h"

#include "InjectorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

using namespace TextInjector;

namespace {

QImage sampleImage()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setPixel(2, 1, qRgb(250, 10, 20));
    return image;
}

} // namespace

// Texts pasted through the clipboard: the paste key, the wait for the read,
// the user's clipboard given back, and a text nobody reads.
class TestClipboardPaste final : public QObject, private InjectorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { reset(); }
    void pasteChordFollowsTheFrontApplication_data();
    void pasteChordFollowsTheFrontApplication();
    void pasteRestoresEveryFormat_data();
    void pasteRestoresEveryFormat();
    void emptyClipboardKeepsThePastedText();
    void questionBeforeThePasteIsWaitedOut_data();
    void questionBeforeThePasteIsWaitedOut();
    void questionLeftOpenIsAnsweredNo();
    void voidRestoreIsTriedAgain();
    void pasteNobodyReadsStaysOnTheClipboard_data();
    void pasteNobodyReadsStaysOnTheClipboard();
    void lateReadLeavesTheTextOnTheClipboard();
    void longPasteGoesToXtermInPieces_data();
    void longPasteGoesToXtermInPieces();
    void pasteKeyWaitsForTheUsersKeys_data();
    void pasteKeyWaitsForTheUsersKeys();
    void unreadPasteKeyIsNeverSentTwice_data();
    void unreadPasteKeyIsNeverSentTwice();
    void anotherWindowsReadLeavesTheUnreadKey();
};

void TestClipboardPaste::pasteChordFollowsTheFrontApplication_data()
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
    // Ctrl+V scrolls in Emacs; Ctrl+Y yanks the new clipboard.
    QTest::newRow("Emacs") << "emacs" << "key:Y+Ctrl";
    QTest::newRow("Emacs by its class") << "Emacs" << "key:Y+Ctrl";
    // Vim's insert mode reads Ctrl+V as "the next key literally": typed.
    QTest::newRow("gvim") << "gvim" << "text:ls";
    QTest::newRow("gvim by its class") << "Gvim" << "text:ls";
}

void TestClipboardPaste::pasteChordFollowsTheFrontApplication()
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

void TestClipboardPaste::pasteRestoresEveryFormat_data()
{
    QTest::addColumn<bool>("image");
    QTest::newRow("text and HTML") << false;
    QTest::newRow("image") << true;
}

void TestClipboardPaste::pasteRestoresEveryFormat()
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

void TestClipboardPaste::emptyClipboardKeepsThePastedText()
{
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock);
    m_clock.advance(50);
    m_offer.read();
    m_clock.advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
}

void TestClipboardPaste::questionBeforeThePasteIsWaitedOut_data()
{
    QTest::addColumn<bool>("pastes"); // how the user answers
    QTest::newRow("paste") << true;
    QTest::newRow("decline") << false;
}

void TestClipboardPaste::questionBeforeThePasteIsWaitedOut()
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

// A question that the user's key left open (a terminal that takes only y or
// n) would take the next text's keys as its answer: it is answered n, once
// the user's keys are up and while its window is in front, once; the paste
// is declined only when the question is over.
void TestClipboardPaste::questionLeftOpenIsAnsweredNo()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    const quint64 terminal = m_injector.window;
    insert(QStringLiteral("dictated\nlines"), QStringLiteral("paste"), QString(), QStringLiteral("rxvt-unicode"),
           m_injector, m_offer, m_clock, m_record);
    advance(50);
    QCOMPARE(m_injector.calls, QStringList{"key:Insert+Shift"});
    m_offer.ask();
    m_injector.userKeys = true;
    m_injector.window = terminal + 1000;
    m_offer.leaveOpen();
    advance(1000);
    QCOMPARE(m_injector.calls.size(), 1);
    m_injector.userKeys = false;
    advance(1000);
    QCOMPARE(m_injector.calls.size(), 1);
    m_injector.window = terminal;
    advance(100);
    QCOMPARE(m_injector.calls, (QStringList{"key:Insert+Shift", "key:N"}));
    // Not over until the terminal shows it is.
    QVERIFY(m_outcomes.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated\nlines"));
    m_offer.leaveOpen();
    advance(1000);
    QCOMPARE(m_injector.calls.size(), 2);
    m_offer.decline();
    advance(400);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::declined, 0}}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
}

void TestClipboardPaste::voidRestoreIsTriedAgain()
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

void TestClipboardPaste::pasteNobodyReadsStaysOnTheClipboard_data()
{
    QTest::addColumn<bool>("takenOver");
    QTest::addColumn<QString>("line");
    QTest::newRow("no application reads it") << false
                                             << "text not taken: no application read it within 30 s; it stays on the clipboard";
    QTest::newRow("another program copies first") << true << "text not pasted: another program took the clipboard first";
}

void TestClipboardPaste::pasteNobodyReadsStaysOnTheClipboard()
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

// A target that reads unstamped long after the paste key (waking from a
// stall) may read again for the paste itself: the user's clipboard, given
// back now, would be what it pastes.
void TestClipboardPaste::lateReadLeavesTheTextOnTheClipboard()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("OLD-CLIPBOARD-SECRET"));
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    m_offer.readLate();
    advance(1000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::unsure, 0}}));
    // The next text for that window waits for the paste's own read, so as
    // not to take the clipboard from under it.
    insert(QStringLiteral("next"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(5000);
    QCOMPARE(m_offer.offers, QStringList{"dictated"});
    m_offer.readLate();
    advance(50);
    QCOMPARE(m_offer.offers, (QStringList{"dictated", "next"}));
    m_offer.read();
    advance(400);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::unsure, 0}, Outcome{}}));
    // What the clipboard held before this one: the text left there.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dictated"));
    const QByteArray written = log();
    QCOMPARE(written.count("text left on the clipboard: the application read it only long after the paste key"), 1);
    QVERIFY(!written.contains("text not taken"));
}

void TestClipboardPaste::longPasteGoesToXtermInPieces_data()
{
    QTest::addColumn<int>("readPieces"); // pieces the terminal reads before it stops
    QTest::addColumn<bool>("takenOver"); // another program then takes the clipboard
    QTest::newRow("every piece read") << 99 << false;
    QTest::newRow("a middle piece is never read") << 2 << false;
    QTest::newRow("another program takes the clipboard meanwhile") << 1 << true;
}

// xterm writes at most 128 bytes of a paste at once and the rest only when
// it is idle, so a long text goes as several pastes of that size.
void TestClipboardPaste::longPasteGoesToXtermInPieces()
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

void TestClipboardPaste::pasteKeyWaitsForTheUsersKeys_data()
{
    QTest::addColumn<bool>("menu"); // another program holds the keyboard, not the user's hand
    QTest::newRow("the user holds a key") << false;
    QTest::newRow("an open menu holds the keyboard") << true;
}

// The paste key waits for as long as it would go astray, and the wait is
// told with its own reason.
void TestClipboardPaste::pasteKeyWaitsForTheUsersKeys()
{
    QFETCH(bool, menu);
    QList<Wait> waits;
    setWaitingForKeys([&waits](Wait wait) { waits << wait; });
    QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
    bool& held = menu ? m_injector.keyboardTaken : m_injector.userKeys;
    held = true;
    insert(QStringLiteral("dictated"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    // Held far beyond the time a paste waits to be read.
    for (int i = 0; i < 100; ++i)
        advance(500);
    QCOMPARE(m_injector.calls, QStringList());
    const Wait reason = menu ? Wait::keyboardFree : Wait::keysUp;
    QCOMPARE(waits, QList<Wait>{reason});
    held = false;
    advance(20);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(waits, (QList<Wait>{reason, Wait::none}));
    m_offer.read();
    advance(400);
    QCOMPARE(m_outcomes, QList<Outcome>{Outcome{}});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    setWaitingForKeys({});
}

void TestClipboardPaste::unreadPasteKeyIsNeverSentTwice_data()
{
    QTest::addColumn<QString>("method"); // how the second text goes in
    QTest::addColumn<bool>("wakes"); // the window reads the first text while the second waits
    QTest::newRow("pasted, the window wakes") << "paste" << true;
    QTest::newRow("pasted, the window sleeps on") << "paste" << false;
    // Its keys would land in the middle of the first text's paste.
    QTest::newRow("typed, the window wakes") << "type" << true;
    QTest::newRow("typed, the window sleeps on") << "type" << false;
}

void TestClipboardPaste::unreadPasteKeyIsNeverSentTwice()
{
    QFETCH(QString, method);
    QFETCH(bool, wakes);
    const bool typed = method == QLatin1String("type");
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    advance(30000);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}}));
    insert(QStringLiteral("second"), method, QString(), QString(), m_injector, m_offer, m_clock, m_record);
    advance(5000);
    // The window still has the first paste key to read: nothing more goes in.
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(m_offer.offers, QStringList{"first"});
    if (wakes) {
        m_offer.read();
        advance(50);
        if (typed) {
            waitForTyping();
            QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "text:second"}));
            advance(0);
        } else {
            QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "key:V+Ctrl"}));
            m_offer.read();
            advance(400);
        }
        QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{Outcome::Kind::delivered, typed ? 6 : 0}}));
        return;
    }
    advance(25000);
    QCOMPARE(m_injector.calls, QStringList{"key:V+Ctrl"});
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{Outcome::Kind::onClipboard, 0}}));
    // Should the window wake, its one paste key pastes the second text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

// A window that left its paste key unread may still wake and read: a read
// in another window meanwhile does not spend that key, so the next text for
// the sleeping window waits for its own read rather than sending it a second
// key, which would paste twice.
void TestClipboardPaste::anotherWindowsReadLeavesTheUnreadKey()
{
    const quint64 sleeper = m_injector.window;
    const quint64 other = sleeper + 100000; // no other case's window
    insert(QStringLiteral("first"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    advance(30000);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}}));
    m_injector.window = other;
    insert(QStringLiteral("second"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(50);
    m_offer.read();
    advance(400);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{}}));
    m_injector.window = sleeper;
    insert(QStringLiteral("third"), QStringLiteral("paste"), QString(), QString(), m_injector, m_offer, m_clock,
           m_record);
    advance(5000);
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "key:V+Ctrl"}));
    QCOMPARE(m_offer.offers, (QStringList{"first", "second"}));
    // The sleeper wakes: its one key spent, the third text goes in.
    m_offer.read();
    advance(50);
    QCOMPARE(m_injector.calls, (QStringList{"key:V+Ctrl", "key:V+Ctrl", "key:V+Ctrl"}));
    m_offer.read();
    advance(400);
    QCOMPARE(m_outcomes, (QList<Outcome>{Outcome{Outcome::Kind::onClipboard, 0}, Outcome{}, Outcome{}}));
}

QTEST_MAIN(TestClipboardPaste)
#include "TestClipboardPaste.moc"
