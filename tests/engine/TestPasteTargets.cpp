// Pasting into real X11 clients on the test display. Each terminal family
// gets the key stroke it pastes with, the text arrives byte for byte, and the
// user's clipboard and primary selection come back afterwards; a long
// dictation arrives whole; and a target that stops reading its events for a
// while, as on a busy computer, still gets the dictation and never the
// user's own clipboard; nor does a terminal that asks before it pastes,
// however long the user takes to answer, and its Cancel is no delivery.
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "ProcessStall.h"
#include "TerminalWindow.h"
#include "TextDifference.h"
#include "TempDataDir.h"
#include "TextTarget.h"
#include "TextWindowClient.h"
#include "TypingSample.h"
#include "WindowSearch.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include "RussianGroup.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <functional>
#include <optional>

namespace {

// Busy loops below the test's priority, ended with the object: a computer
// where every process is slow.
class BusyLoad final
{
public:
    explicit BusyLoad(int loops)
    {
        for (int i = 0; i < loops; ++i) {
            auto* loop = new QProcess;
            loop->start(QStringLiteral("nice"), {QStringLiteral("-n"), QStringLiteral("5"), QStringLiteral("sh"),
                                                 QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_loops << loop;
        }
    }
    ~BusyLoad()
    {
        for (QProcess* loop : m_loops) {
            loop->kill();
            loop->waitForFinished();
            delete loop;
        }
    }
    Q_DISABLE_COPY_MOVE(BusyLoad)

private:
    QList<QProcess*> m_loops;
};

// Caps Lock locked for one case when asked, let go of with the object
// whatever happened meanwhile.
class CapsLock final
{
public:
    explicit CapsLock(bool on)
        : m_x(on ? XOpenDisplay(nullptr) : nullptr)
    {
        if (m_x)
            lock(true);
    }
    ~CapsLock()
    {
        if (!m_x)
            return;
        lock(false);
        XCloseDisplay(m_x);
    }
    Q_DISABLE_COPY_MOVE(CapsLock)

private:
    void lock(bool on)
    {
        XkbLockModifiers(m_x, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
        XSync(m_x, False);
    }

    Display* m_x;
};

} // namespace

class TestPasteTargets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pastesIntoRealTerminals_data();
    void pastesIntoRealTerminals();
    void longTextArrivesWhole_data();
    void longTextArrivesWhole();
    void stalledTargetGetsTheDictation_data();
    void stalledTargetGetsTheDictation();
    void confirmationBeforeThePasteIsWaitedOut_data();
    void confirmationBeforeThePasteIsWaitedOut();
    void stalledTargetGetsEachTextOnce_data();
    void stalledTargetGetsEachTextOnce();
    void rxvtQuestionIsAnsweredInPlace_data();
    void rxvtQuestionIsAnsweredInPlace();
    void gvimGetsTheTextNotAControlV();
    void readBeforeThePasteKeyIsNotThePaste();
    void writerReadIsThePaste();
    void stalledChromiumNeverGetsTheUsersClipboard_data();
    void stalledChromiumNeverGetsTheUsersClipboard();

private:
    // The log goes here, not into the user's data folder.
    TempDataDir m_dataDir;
};

void TestPasteTargets::pastesIntoRealTerminals_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("appId"); // as the desktop files installed name them

    QTest::newRow("xterm") << "xterm" << QStringList{"-e"} << "XTerm" << "debian-xterm";
    QTest::newRow("uxterm") << "uxterm" << QStringList{"-e"} << "UXTerm" << "debian-uxterm";
    QTest::newRow("rxvt-unicode") << "urxvt" << QStringList{"-pe", "-confirm-paste", "-e"} << "URxvt"
                                  << "rxvt-unicode";
    QTest::newRow("xfce4-terminal") << "xfce4-terminal" << QStringList{"--disable-server", "-x"} << "Xfce4-terminal"
                                    << "xfce4-terminal";
}

void TestPasteTargets::pastesIntoRealTerminals()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, windowClass);
    QFETCH(QString, appId);

    TerminalWindow terminal;
    QVERIFY2(terminal.start(program, arguments, windowClass), qPrintable(program + QStringLiteral(" did not start")));
    QVERIFY(terminal.focus());
    QTRY_COMPARE_WITH_TIMEOUT(FrontApplication::system().current().id, appId, 5000);

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's clipboard"));
    clipboard->setText(QStringLiteral("the user's selection"), QClipboard::Selection);
    const QString text = QStringLiteral("echo 'Привет, мир' — naïve café 👍\nsecond line\twith a tab $HOME `x`");
    TextInjector::insert(text, QStringLiteral("paste"), QString(), appId);
    QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), text.toUtf8(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QStringLiteral("the user's clipboard"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Selection), QStringLiteral("the user's selection"), 5000);
}

void TestPasteTargets::longTextArrivesWhole_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("Qt text field") << false;
    QTest::newRow("xterm") << true;
}

void TestPasteTargets::longTextArrivesWhole()
{
    QFETCH(bool, terminal);
    // About a megabyte of dictation: words, line breaks and non-Latin letters.
    QString text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += QStringLiteral("Line %1: the quick brown fox, Привет мир, ends here.\n").arg(line);
    text = text.trimmed();
    const QByteArray bytes = text.toUtf8();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));

    if (!terminal) {
        TextWindowClient window;
        QVERIFY(window.start(QString::fromLocal8Bit(qgetenv("KESTO_TEXT_WINDOW"))));
        QVERIFY(window.focus());
        TextInjector::insert(text, QStringLiteral("paste"), QString(), FrontApplication::system().current().id);
        QTRY_VERIFY_WITH_TIMEOUT(window.text().size() >= text.size(), 60000);
        QVERIFY(window.text() == text);
    } else {
        TerminalWindow xterm;
        QVERIFY(xterm.start(QStringLiteral("xterm"), {QStringLiteral("-e")}, QStringLiteral("XTerm"), false,
                            bytes.size()));
        QVERIFY(xterm.focus());
        std::optional<TextInjector::Outcome> outcome;
        TextInjector::insert(text, QStringLiteral("paste"), QString(), FrontApplication::system().current().id,
                             [&outcome](const TextInjector::Outcome& end) { outcome = end; });
        // It goes in pieces, each on the last one's read: the event loop
        // runs as the application's does, without QTest's pauses between
        // turns. Some 9,000 pieces take minutes on a busy computer, so the
        // wait gives up only once nothing more arrived for a while.
        QByteArray received;
        QElapsedTimer sinceMore;
        sinceMore.start();
        while (xterm.running() && received.size() < bytes.size() && sinceMore.elapsed() < TestTime::ms(60000)) {
            QEventLoop turn;
            QTimer::singleShot(50, &turn, &QEventLoop::quit);
            turn.exec();
            const qsizetype before = received.size();
            received = xterm.received();
            if (received.size() != before)
                sinceMore.restart();
        }
        const QString paste = !outcome ? QStringLiteral("the paste was still going")
                                       : QStringLiteral("the paste had ended (outcome %1)").arg(int(outcome->kind));
        QVERIFY2(received.size() == bytes.size(), qPrintable(QStringLiteral("xterm received %1 of %2 bytes, nothing "
                                                                            "more for a minute; %3")
                                                                 .arg(received.size())
                                                                 .arg(bytes.size())
                                                                 .arg(paste)));
        QVERIFY2(received == bytes, "xterm received as many bytes as were pasted, but other ones");
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::delivered);
    }
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"), 10000);
}

void TestPasteTargets::stalledTargetGetsTheDictation_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("Qt text field") << "Qt text field";
    QTest::newRow("Tk text box") << "Tk text box";
    QTest::newRow("xterm") << "xterm";
    // Asks before it pastes several lines; answered "Paste".
    QTest::newRow("xfce4-terminal") << "GTK terminal";
}

void TestPasteTargets::stalledTargetGetsTheDictation()
{
    QFETCH(QString, target);

    TextTarget client;
    QVERIFY2(client.start(target, true), qPrintable(target + QStringLiteral(" did not start")));
    const qint64 pid = client.processId();
    const std::function<QString()> read = [&client] { return client.text(); };
    const QString appId = FrontApplication::system().current().id;

    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    clipboard->setText(secret);
    clipboard->setText(secret, QClipboard::Selection);
    const QString text = QStringLiteral("Привет, Ørsted! Señora Núñez, Žižkov — «à bientôt».\n"
                                        "Oʻzbekiston, ещё раз: ¿qué tal?");
    {
        // Stopped before the key stroke, well past the moment the clipboard
        // used to be given back.
        ProcessStall stall(pid, 0, 1500);
        QTRY_VERIFY_WITH_TIMEOUT(stall.stopped(), 5000);
        TextInjector::insert(text, QStringLiteral("paste"), QString(), appId);
        QTRY_VERIFY_WITH_TIMEOUT(stall.over(), 5000);
    }
    if (target == QLatin1String("GTK terminal")) {
        QVERIFY(WindowSearch::focus(WindowSearch::find({QStringLiteral("--name"), QStringLiteral("Unsafe Paste")})));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+p")}), 0);
    }
    QString pasted;
    QTRY_VERIFY2_WITH_TIMEOUT((pasted = read()) == text, qPrintable(TextDifference::describe(pasted, text)), 20000);
    // The user's clipboard comes back only once the text was read (after
    // the question, where the terminal asks one), and nothing of it reaches
    // the target.
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), secret, 10000);
    if (target == QLatin1String("xterm"))
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Selection), secret, 10000);
    pasted = read();
    QVERIFY2(pasted == text, qPrintable(TextDifference::describe(pasted, text)));
}

void TestPasteTargets::confirmationBeforeThePasteIsWaitedOut_data()
{
    QTest::addColumn<QString>("answer"); // xdotool's name of the key
    QTest::newRow("Paste") << "alt+p";
    QTest::newRow("Cancel") << "Escape";
}

void TestPasteTargets::confirmationBeforeThePasteIsWaitedOut()
{
    QFETCH(QString, answer);
    const bool pastes = answer == QLatin1String("alt+p");
    TextTarget client;
    QVERIFY(client.start(QStringLiteral("GTK terminal"), true));
    const QString appId = FrontApplication::system().current().id;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    clipboard->setText(secret);
    // Several lines: xfce4-terminal asks before it pastes them.
    const QString text = QStringLiteral("echo 'Привет, Oʻzbekiston' — naïve €5 «ок» 👍\nsecond line");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), appId,
                         [&outcome](const TextInjector::Outcome& o) { outcome = o.kind; });
    const QString question = WindowSearch::find({QStringLiteral("--name"), QStringLiteral("Unsafe Paste")});
    QVERIFY(!question.isEmpty());
    // The user reads the question for a while, well past the moment the
    // clipboard comes back after a plain paste.
    QTest::qWait(1500);
    QVERIFY(!outcome.has_value());
    QVERIFY(WindowSearch::focus(question));
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), answer}), 0);
    // A Cancel is no delivery: the pill must not say the text went in.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    QCOMPARE(*outcome, pastes ? TextInjector::Outcome::Kind::delivered : TextInjector::Outcome::Kind::declined);
    if (pastes) {
        QString pasted;
        QTRY_VERIFY2_WITH_TIMEOUT((pasted = client.text()) == text, qPrintable(TextDifference::describe(pasted, text)),
                                  10000);
    }
    // Once the question is over the user's clipboard comes back.
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), secret, 10000);
    // And nothing else arrives: a key typed afterwards comes right after.
    QVERIFY(WindowSearch::focus(WindowSearch::ofClass(QStringLiteral("Xfce4-terminal"))));
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("#")}), 0);
    const QString expected = (pastes ? text : QString()) + QLatin1Char('#');
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()).endsWith(QLatin1Char('#')),
                              qPrintable(TextDifference::describe(received, expected)), 10000);
    QVERIFY2(received == expected, qPrintable(TextDifference::describe(received, expected)));
}

void TestPasteTargets::stalledTargetGetsEachTextOnce_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<QString>("method");
    QTest::newRow("Qt text field, 10 s") << "Qt text field" << 10000 << "paste";
    // Longer than a paste waits to be read.
    QTest::newRow("Qt text field, 40 s") << "Qt text field" << 40000 << "paste";
    QTest::newRow("Tk text box, 40 s") << "Tk text box" << 40000 << "paste";
    // Typing gives up on it and pastes the rest, which it reads only after
    // the wait: the second text's keys must not go into that paste.
    QTest::newRow("Tk text box, typed, 40 s") << "Tk text box" << 40000 << "type";
    // Chromium reads the clipboard of its own accord as it wakes.
    QTest::newRow("Chromium text area, 10 s") << "Chromium text area" << 10000 << "paste";
}

// Two dictations into a target that stopped reading: when it wakes it gets
// each once, in order, and never the user's clipboard.
void TestPasteTargets::stalledTargetGetsEachTextOnce()
{
    QFETCH(QString, target);
    QFETCH(int, stallMs);
    QFETCH(QString, method);
    TextTarget client;
    QVERIFY2(client.start(target), qPrintable(target + QStringLiteral(" did not start")));
    const QString appId = FrontApplication::system().current().id;
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    QGuiApplication::clipboard()->setText(secret);
    const QString first = QStringLiteral("Первая диктовка, naïve café.");
    const QString second = QStringLiteral("Second dictation, Oʻzbekiston.");
    QList<TextInjector::Outcome::Kind> outcomes;
    const auto note = [&outcomes](const TextInjector::Outcome& outcome) { outcomes << outcome.kind; };
    {
        ProcessStall stall(client.processId(), 0, stallMs);
        // The stall's thread may start late on a busy computer: the key
        // goes out once the target is stopped, as this case means.
        QTRY_VERIFY_WITH_TIMEOUT(stall.stopped(), 5000);
        TextInjector::insert(first, method, QStringLiteral("shiftReturn"), appId, note);
        QTest::qWait(5000);
        TextInjector::insert(second, method, QStringLiteral("shiftReturn"), appId, note);
        QTRY_VERIFY_WITH_TIMEOUT(stall.over(), stallMs + 5000);
    }
    QString expected = first + second;
    QString received;
    if (target == QLatin1String("Chromium text area")) {
        // Chromium's first read as it wakes comes long after the key and may
        // be one of its own accord: the text stays on the clipboard, in
        // doubt, and the next waits for a read of it. On a busy computer its
        // paste may give up on the read. A text told delivered arrives; one
        // told left on the clipboard arrives or is still there; each comes
        // once, in order.
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, 70000);
        const auto left = [](TextInjector::Outcome::Kind kind) {
            return kind == TextInjector::Outcome::Kind::unsure || kind == TextInjector::Outcome::Kind::onClipboard;
        };
        for (const TextInjector::Outcome::Kind kind : outcomes)
            QVERIFY2(kind == TextInjector::Outcome::Kind::delivered || left(kind), "a text was neither delivered nor left");
        QStringList allowed;
        for (const QString& a : {first, QString()}) {
            for (const QString& b : {second, QString()}) {
                if ((!a.isEmpty() || left(outcomes.at(0))) && (!b.isEmpty() || left(outcomes.at(1))))
                    allowed << a + b;
            }
        }
        QTRY_VERIFY2_WITH_TIMEOUT(allowed.contains(received = client.text()),
                                  qPrintable(TextDifference::describe(received, expected)), 20000);
        expected = received;
        // The clipboard holds one text: the last that did not arrive.
        const QString missing = !received.endsWith(second) ? second : !received.startsWith(first) ? first : QString();
        if (!missing.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), missing, 10000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == expected,
                              qPrintable(TextDifference::describe(received, expected)), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, 10000);
    // Nothing more comes, the user's clipboard least of all.
    QTest::qWait(1000);
    received = client.text();
    QVERIFY2(received == expected, qPrintable(TextDifference::describe(received, expected)));
}

void TestPasteTargets::rxvtQuestionIsAnsweredInPlace_data()
{
    QTest::addColumn<QString>("answer"); // the key the user presses
    QTest::addColumn<bool>("capsLock");
    QTest::addColumn<bool>("russian"); // in the Russian group, whose key of N types Т
    QTest::newRow("y") << "y" << false << false;
    QTest::newRow("n") << "n" << false << false;
    // urxvt swallows any other key and keeps asking: the next dictation's
    // first keys would answer it.
    QTest::newRow("Escape") << "Escape" << false << false;
    QTest::newRow("Return") << "Return" << false << false;
    QTest::newRow("Y") << "shift+y" << false << false;
    // The application's n closes it as the lower-case letter it takes, not
    // as the N that Caps Lock would make of it, nor as the letter of the
    // Russian group on its key.
    QTest::newRow("Escape, Caps Lock on") << "Escape" << true << false;
    QTest::newRow("Escape, Russian group") << "Escape" << false << true;
}

// rxvt-unicode asks in the terminal before it pastes a line break: y pastes
// and n declines; a question the user's key left open is answered n by the
// application. Either way the next dictation reaches the shell exactly.
void TestPasteTargets::rxvtQuestionIsAnsweredInPlace()
{
    QFETCH(QString, answer);
    QFETCH(bool, capsLock);
    QFETCH(bool, russian);
    const bool pastes = answer == QLatin1String("y");
    const RussianGroup group(russian);
    QVERIFY(group.ready());
    TerminalWindow terminal;
    QVERIFY(terminal.start(QStringLiteral("urxvt"), {QStringLiteral("-e")}, QStringLiteral("URxvt")));
    QVERIFY(terminal.focus());
    QTRY_COMPARE_WITH_TIMEOUT(FrontApplication::system().current().id, QStringLiteral("rxvt-unicode"), 5000);
    const CapsLock locked(capsLock);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's clipboard"));
    clipboard->setText(QStringLiteral("the user's selection"), QClipboard::Selection);
    // Longer than a piece that xterm is pasted in.
    QString text = QStringLiteral("echo 'Привет, Oʻzbekiston' — naïve €5\n");
    while (text.size() < 280)
        text += QStringLiteral(" more words of the dictation");
    text += QStringLiteral("\nlast line");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), QStringLiteral("rxvt-unicode"),
                         [&](const TextInjector::Outcome& o) { outcome = o.kind; });
    // The user reads the question for a while.
    QTest::qWait(1500);
    QVERIFY(!outcome);
    QCOMPARE(terminal.received(), QByteArray());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), answer}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(outcome, 10000);
    QCOMPARE(*outcome, pastes ? TextInjector::Outcome::Kind::delivered : TextInjector::Outcome::Kind::declined);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QStringLiteral("the user's clipboard"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(QClipboard::Selection), QStringLiteral("the user's selection"), 5000);
    // The question is over: the next dictation goes to the shell, whole.
    const QString next = QStringLiteral("Play the next song");
    std::optional<TextInjector::Outcome::Kind> nextOutcome;
    TextInjector::insert(next, QStringLiteral("type"), QString(), QStringLiteral("rxvt-unicode"),
                         [&](const TextInjector::Outcome& o) { nextOutcome = o.kind; });
    TextInjector::waitForTyping();
    QTRY_VERIFY_WITH_TIMEOUT(nextOutcome, 10000);
    QCOMPARE(*nextOutcome, TextInjector::Outcome::Kind::delivered);
    const QByteArray expected = (pastes ? text.toUtf8() : QByteArray()) + next.toUtf8();
    QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), expected, 10000);
    // Nothing more comes.
    QTest::qWait(1000);
    QCOMPARE(terminal.received(), expected);
}

// In Vim's insert mode Ctrl+V inserts the next key literally: a dictation
// asked to be pasted there is typed instead.
void TestPasteTargets::gvimGetsTheTextNotAControlV()
{
    TextTarget client;
    QVERIFY2(client.start(QStringLiteral("gvim")), "gvim did not start");
    const QString appId = FrontApplication::system().current().id;
    QCOMPARE(appId, QStringLiteral("gvim"));
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    const QString text = QStringLiteral("Привет, Oʻzbekiston — naïve €5.\nSecond line, «ок».");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QStringLiteral("shiftReturn"), appId,
                         [&outcome](const TextInjector::Outcome& o) { outcome = o.kind; });
    TextInjector::waitForTyping();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    QCOMPARE(*outcome, TextInjector::Outcome::Kind::delivered);
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = client.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              10000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
}

// A target that reads every new clipboard of its own accord, stamped with
// the clipboard's own time, and only later reads what its paste key pastes:
// the early read is no paste, and the user's clipboard must not come back
// before the real one.
void TestPasteTargets::readBeforeThePasteKeyIsNotThePaste()
{
    QProcess reader;
    reader.start(qEnvironmentVariable("KESTO_EARLY_READER"), {QStringLiteral("1500")});
    QVERIFY(reader.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(reader.canReadLine(), 10000);
    QCOMPARE(reader.readLine().trimmed(), QByteArray("ready"));
    const QString appId = FrontApplication::system().current().id;
    QCOMPARE(appId, QStringLiteral("kesto-early-reader"));
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    QGuiApplication::clipboard()->setText(secret);
    const QString text = QStringLiteral("Привет, Oʻzbekiston — naïve €5.");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), appId,
                         [&outcome](const TextInjector::Outcome& o) { outcome = o.kind; });
    QTRY_VERIFY_WITH_TIMEOUT(reader.canReadLine(), 20000);
    QCOMPARE(QString::fromUtf8(reader.readLine().trimmed()), QStringLiteral("pasted ") + text);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    QCOMPARE(*outcome, TextInjector::Outcome::Kind::delivered);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), secret, 5000);
    reader.kill();
    reader.waitForFinished();
}

// LibreOffice reads the clipboard through an X connection of its own, not
// the one of its windows, and stamps no time on its reads.
void TestPasteTargets::writerReadIsThePaste()
{
    TextTarget writer;
    QVERIFY2(writer.start(QStringLiteral("LibreOffice Writer")), "LibreOffice Writer did not start");
    const QString appId = FrontApplication::system().current().id;
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    QGuiApplication::clipboard()->setText(secret);
    const QString text = QStringLiteral("Привет, Oʻzbekiston — naïve café «ок».");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, QStringLiteral("paste"), QString(), appId,
                         [&outcome](const TextInjector::Outcome& o) { outcome = o.kind; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 40000);
    QCOMPARE(*outcome, TextInjector::Outcome::Kind::delivered);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), secret, 5000);
    QCOMPARE(writer.text(), text);
}

void TestPasteTargets::stalledChromiumNeverGetsTheUsersClipboard_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::newRow("20 s") << 20000;
    QTest::newRow("26 s") << 26000;
}

// Typing into Chromium, which stops mid-typing on a busy computer: the rest
// goes by paste, and whatever Chromium reads as it wakes, the user's own
// clipboard never lands in the text area.
void TestPasteTargets::stalledChromiumNeverGetsTheUsersClipboard()
{
    QFETCH(int, stallMs);
    BusyLoad load(4);
    TextTarget client;
    QVERIFY2(client.start(QStringLiteral("Chromium text area")), "Chromium did not start");
    const QString appId = FrontApplication::system().current().id;
    const QString secret = QStringLiteral("OLD-CLIPBOARD-SECRET");
    QGuiApplication::clipboard()->setText(secret);
    const QString text = TypingSample::text();
    std::optional<TextInjector::Outcome> outcome;
    {
        // Stopped in the middle of its keys.
        ProcessStall stall(client.processId(), 150, stallMs);
        TextInjector::insert(text, QStringLiteral("type"), QStringLiteral("shiftReturn"), appId,
                             [&outcome](const TextInjector::Outcome& o) { outcome = o; });
        QTRY_VERIFY_WITH_TIMEOUT(stall.over(), stallMs + 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    // What it reads late comes in late: the text settles first.
    QString received = client.text();
    for (QString last; received != last; received = client.text()) {
        last = received;
        QTest::qWait(2000);
    }
    QVERIFY2(outcome->typed < text.size(), "the stall came after the typing");
    QVERIFY2(!received.contains(secret), qPrintable(received));
    if (outcome->kind == TextInjector::Outcome::Kind::unsure) {
        // Read only as it woke: the text stays on the clipboard, in case
        // its paste did not go in whole.
        QVERIFY2(text.startsWith(received), qPrintable(TextDifference::describe(received, text)));
        QVERIFY(text.endsWith(QGuiApplication::clipboard()->text()));
    } else {
        QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::restPasted);
        QVERIFY2(received == text, qPrintable(TextDifference::describe(received, text)));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), secret, 5000);
    }
}

QTEST_MAIN(TestPasteTargets)
#include "TestPasteTargets.moc"
