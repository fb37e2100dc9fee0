// An input method (IBus, over XIM and over Qt's own module) between the
// keys and the target reads each key with the keyboard map it took itself:
// a mixed Russian, Uzbek and emoji text arrives exact in xterm and in a Qt
// window, or stops with a clean prefix and the rest on the clipboard, told.
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "TempDataDir.h"
#include "TerminalWindow.h"
#include "TextDifference.h"
#include "TextWindowClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <X11/Xlib.h>

#include <optional>

class TestInputMethodTargets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void textArrivesThroughTheInputMethod_data();
    void textArrivesThroughTheInputMethod();

private:
    TempDataDir m_dataDir;
    QProcess m_daemon;
};

void TestInputMethodTargets::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ibus-daemon")).isEmpty(),
             "ibus-daemon is missing: scripts/install-deps installs it");
    Display* x = XOpenDisplay(nullptr);
    QVERIFY2(x, "no X display: start scripts/test-env");
    // The daemon with its XIM server, on the test's own bus and display.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("ibus-daemon"),
                   {QStringLiteral("--xim"), QStringLiteral("--replace"), QStringLiteral("--panel=disable"),
                    QStringLiteral("--emoji-extension=disable")});
    QVERIFY(m_daemon.waitForStarted(TestTime::ms(10000)));
    const Atom server = XInternAtom(x, "@server=ibus", False);
    QTRY_VERIFY_WITH_TIMEOUT(XGetSelectionOwner(x, server) != None, 30000);
    XCloseDisplay(x);
    // An engine of its own in force, as on a desktop: the keys go through
    // it, read with its own keyboard map.
    QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(QStringLiteral("ibus"), {QStringLiteral("engine"),
                                                                       QStringLiteral("xkb:us::eng")}) == 0,
                             30000);
}

void TestInputMethodTargets::cleanupTestCase()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(TestTime::ms(5000)))
        m_daemon.kill();
    m_daemon.waitForFinished(TestTime::ms(5000));
}

void TestInputMethodTargets::textArrivesThroughTheInputMethod_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::newRow("xterm over XIM") << true;
    QTest::newRow("Qt window over its IBus module") << false;
}

void TestInputMethodTargets::textArrivesThroughTheInputMethod()
{
    QFETCH(bool, terminal);
    // Only the targets read keys through the input method.
    qputenv("XMODIFIERS", "@im=ibus");
    qputenv("QT_IM_MODULE", "ibus");
    TerminalWindow xterm;
    TextWindowClient window;
    const bool started = terminal
        ? xterm.start(QStringLiteral("xterm"), {QStringLiteral("-e")}, QStringLiteral("XTerm"))
        : window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW"));
    qunsetenv("XMODIFIERS");
    qunsetenv("QT_IM_MODULE");
    QVERIFY(started);
    QVERIFY(terminal ? xterm.focus() : window.focus());
    const auto received = [&]() {
        return terminal ? QString::fromUtf8(xterm.received()) : window.text();
    };

    const QString text = QStringLiteral("Hello qizgʻaldoq va oʻzbek tilidagi soʻzlar; Привет, мир! Ёлка — "
                                        "tongʻ bogʻ 👍 and the end of it.");
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
    using Kind = TextInjector::Outcome::Kind;
    const bool whole = outcome->kind == Kind::delivered || outcome->kind == Kind::restPasted;
    const QString expected = whole ? text : text.left(outcome->typed);
    QString got;
    QTRY_VERIFY_WITH_TIMEOUT((got = received()).size() >= expected.size(), 20000);
    QTest::qWait(500);
    got = received();
    QVERIFY2(got == expected, qPrintable(TextDifference::describe(got, expected)));
    if (!whole)
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(outcome->typed));
}

QTEST_MAIN(TestInputMethodTargets)
#include "TestInputMethodTargets.moc"
