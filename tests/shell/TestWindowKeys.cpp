#include "shell/WindowKeys.h"

#include <QWidget>
#include <QtTest>

// Ctrl+W and Ctrl+M act on a press, never on the repeats of a key held
// down: a keyboard repeats a held key as press after press with no release
// between, each flagged as a repeat, and a window that comes forward while
// the keys are still down (a later start's) gets only those.
class TestWindowKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repeatsOfAHeldKeyDoNothing_data();
    void repeatsOfAHeldKeyDoNothing();
    void unflaggedRepeatIsKnownByItsTime_data();
    void unflaggedRepeatIsKnownByItsTime();
};

void TestWindowKeys::repeatsOfAHeldKeyDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("minimises");
    QTest::newRow("Ctrl+W closes") << int(Qt::Key_W) << false;
    QTest::newRow("Ctrl+M minimises") << int(Qt::Key_M) << true;
}

void TestWindowKeys::repeatsOfAHeldKeyDoNothing()
{
    QFETCH(int, key);
    QFETCH(bool, minimises);
    QWidget window;
    window.resize(200, 100);
    WindowKeys::install(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto acted = [&] { return minimises ? window.isMinimized() : !window.isVisible(); };

    for (int repeat = 0; repeat < 5; ++repeat)
        QTest::simulateEvent(window.windowHandle(), true, key, Qt::ControlModifier, QString(), true);
    QVERIFY2(!acted(), "the repeats of a held key acted as a press");

    // What a hand does next: lets go and presses again.
    QTest::simulateEvent(window.windowHandle(), false, key, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(window.windowHandle(), true, key, Qt::ControlModifier, QString(), false);
    QTRY_VERIFY2(acted(), "a press did nothing");
}

void TestWindowKeys::unflaggedRepeatIsKnownByItsTime_data()
{
    QTest::addColumn<ulong>("pressedAt"); // the release came at 5000
    QTest::addColumn<bool>("repeat");
    QTest::newRow("at its release's time: a repeat") << ulong(5000) << true;
    QTest::newRow("later: a press") << ulong(5090) << false;
}

// On a loaded computer Qt may miss that a press is a repeat (it looks for
// the press queued behind the key's release, which may not be read yet):
// the press's own time, the same as the release's, tells it instead, and
// the window takes such a key before any shortcut can act on it.
void TestWindowKeys::unflaggedRepeatIsKnownByItsTime()
{
    QFETCH(ulong, pressedAt);
    QFETCH(bool, repeat);
    QWidget window;
    WindowKeys::install(&window);
    const quint32 scanCodeOfW = 25;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::ControlModifier, scanCodeOfW, 0, 0);
    release.setTimestamp(5000);
    QCoreApplication::sendEvent(&window, &release);
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier, scanCodeOfW, 0, 0);
    press.setTimestamp(pressedAt);
    press.ignore();
    QCoreApplication::sendEvent(&window, &press);
    QCOMPARE(press.isAccepted(), repeat);
}

QTEST_MAIN(TestWindowKeys)
#include "TestWindowKeys.moc"
