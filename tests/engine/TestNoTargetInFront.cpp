// A text asked for while none of the user's applications is in front, on a
// screen with a window manager: the manager's own window (where it keeps the
// focus when no application has it) or the desktop. Keys sent there would
// act on the desktop: the text is left on the clipboard at once, and the
// next one is not held behind it.
#include "engine/TextInjector.h"

#include "FakeClock.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"
#include "TextWindowClient.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <optional>

class TestNoTargetInFront final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textIsLeftOnTheClipboard_data();
    void textIsLeftOnTheClipboard();

private:
    TempDataDir m_dataDir;
};

void TestNoTargetInFront::initTestCase()
{
    QVERIFY2(ManagedScreen::waitForManager(), "openbox did not take the screen within 10 s");
}

void TestNoTargetInFront::textIsLeftOnTheClipboard_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("method");
    QTest::newRow("window manager's window, paste") << false << "paste";
    QTest::newRow("window manager's window, type") << false << "type";
    QTest::newRow("desktop, paste") << true << "paste";
    QTest::newRow("desktop, type") << true << "type";
}

void TestNoTargetInFront::textIsLeftOnTheClipboard()
{
    QFETCH(bool, desktop);
    QFETCH(QString, method);
    TextWindowClient window;
    if (desktop) {
        QVERIFY(window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW")));
        QCOMPARE(QProcess::execute(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), QString::number(window.windowId()), QStringLiteral("-f"),
                                    QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("32a"),
                                    QStringLiteral("-set"), QStringLiteral("_NET_WM_WINDOW_TYPE"),
                                    QStringLiteral("_NET_WM_WINDOW_TYPE_DESKTOP")}),
                 0);
        QVERIFY(window.focus());
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    FakeClock clock;
    QList<TextInjector::Outcome> outcomes;
    const auto note = [&outcomes](const TextInjector::Outcome& outcome) { outcomes << outcome; };
    const QString first = QStringLiteral("Первая диктовка, naïve café.");
    const QString second = QStringLiteral("Second dictation, Oʻzbekiston.");
    TextInjector::insert(first, method, QStringLiteral("shiftReturn"), QString(), KeyInjector::system(),
                         ClipboardOffer::system(), clock, note);
    TextInjector::insert(second, method, QStringLiteral("shiftReturn"), QString(), KeyInjector::system(),
                         ClipboardOffer::system(), clock, note);
    TextInjector::waitForTyping();
    // Nothing waits for a read or a window: both are over at once.
    QTRY_COMPARE(outcomes.size(), 2);
    QCOMPARE(clock.pendingTimers(), 0);
    const TextInjector::Outcome none{TextInjector::Outcome::Kind::noWindow, 0};
    QCOMPARE(outcomes, (QList<TextInjector::Outcome>{none, none}));
    // The latest text is there to paste by hand.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), second);
    if (desktop)
        QCOMPARE(window.text(), QString());
}

int main(int argc, char** argv)
{
    ManagedScreen screen;
    if (const QString failed = screen.start(QSize(1024, 768)); !failed.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failed));
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestNoTargetInFront test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestNoTargetInFront.moc"
