#include "FakeClock.h"
#include "GalleryFile.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"
#include "TestTime.h"

#include "core/AppState.h"
#include "design/Onest.h"
#include "onboarding/OnboardingView.h"
#include "shell/AppWindows.h"
#include "shell/HUDPanel.h"
#include "shell/HUDView.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The small laptop screen, and a screen at scale 2 of the same class.
QSize logicalScreen()
{
    return qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? QSize(1280, 720) : QSize(1366, 768);
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// On a small screen under a window manager, at scale 1 and 2, the pill
// never lies over the application's own windows: not over any step of the
// wizard, not over the main window with the settings on any tab, neither
// idle nor at its widest while the user dictates; nor over another
// application's dialog (the desktop's file chooser) that opens over its
// place. Rectangles come from the X server, as the window manager placed and
// framed the windows; a picture of the whole screen for each case goes to
// the gallery.
class TestPillClearOfWindows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void wizard_data();
    void wizard();
    void settings_data();
    void settings();
    void otherApplicationsDialog_data();
    void otherApplicationsDialog();

private:
    void setListening(bool listening);
    void checkClear(QWidget* window, const QString& name);
    void checkClear(const std::function<QRect()>& frame, QWidget* window, const QString& name);

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<HUDPanel> m_hud;
    WindowFactory m_factory = WindowFactory::standard();
    std::unique_ptr<AppWindows> m_windows;
};

void TestPillClearOfWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Onest::registerFaces();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(ManagedScreen::waitForManager(), "openbox did not take the screen within 10 s");
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), logicalScreen());
}

void TestPillClearOfWindows::init()
{
    QFile::remove(MainWindow::settingsPath());
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
    m_state->setAccessibilityGranted(true);
    m_hud = std::make_unique<HUDPanel>(*m_state, [] {}, [] {}, [] {}, *m_clock);
}

void TestPillClearOfWindows::cleanup()
{
    m_windows.reset();
    m_hud.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    QFile::remove(MainWindow::settingsPath());
}

void TestPillClearOfWindows::setListening(bool listening)
{
    if (listening) {
        m_state->setRecordingStarted(m_clock->now().addSecs(-7));
        m_state->setPhase(Phase::recording);
    } else {
        m_state->setPhase(Phase::idle);
    }
    // The width report and the delayed shrink.
    QCoreApplication::processEvents();
    m_clock->advance(HUDPanel::shrinkDelayMs);
    QCoreApplication::processEvents();
    if (listening)
        QTRY_VERIFY2(m_hud->width() > 300, qPrintable(QString::number(m_hud->width())));
    else
        QTRY_COMPARE(m_hud->width(), HUDPanel::height);
}

void TestPillClearOfWindows::checkClear(QWidget* window, const QString& name)
{
    checkClear([window] { return ManagedScreen::frame(window->winId()).value_or(QRect()); }, window, name);
}

void TestPillClearOfWindows::checkClear(const std::function<QRect()>& frame, QWidget* window, const QString& name)
{
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    const QRect screen(QPoint(0, 0), logicalScreen() * scale);
    // The pill as the X server has it, once it has the width of its kind.
    const auto pill = [this, scale] {
        const QRect frame = ManagedScreen::frame(m_hud->winId(), false).value_or(QRect());
        return frame.width() == m_hud->width() * scale ? frame : QRect();
    };
    const auto clear = [&] {
        const QRect p = pill();
        const QRect w = frame();
        return !p.isEmpty() && !w.isEmpty() && !p.intersects(w) && screen.contains(p) && screen.contains(w);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(clear(), qPrintable(QStringLiteral("pill %1, window %2").arg(text(pill()), text(frame()))),
                              10000);
    const QString gallery = qEnvironmentVariable("KESTO_GALLERY_DIR");
    if (!gallery.isEmpty()) {
        // Drawn once the window manager has shown both.
        QVERIFY(!window || QTest::qWaitForWindowExposed(window));
        QVERIFY(QTest::qWaitForWindowExposed(m_hud.get()));
        QCoreApplication::processEvents();
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(picture.save(GalleryFile::path(gallery, QStringLiteral("pill-clear-") + name)));
    }
}

void TestPillClearOfWindows::wizard_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("listening");
    for (int step = 0; step < OnboardingSteps::count; ++step) {
        QTest::addRow("step %d, idle", step + 1) << step << false;
        QTest::addRow("step %d, listening", step + 1) << step << true;
    }
}

void TestPillClearOfWindows::wizard()
{
    QFETCH(int, step);
    QFETCH(bool, listening);
    m_hud->restorePosition(m_state->config());
    m_hud->orderFront();
    m_windows = std::make_unique<AppWindows>(AppWindows::Parts{*m_state, m_factory, [] {}, [] {}, [] {}});
    m_windows->openOnboarding();
    QWidget* window = m_windows->onboardingWindow();
    QVERIFY(window);
    if (auto* view = window->findChild<OnboardingView*>())
        view->go(step);
    setListening(listening);
    if (QTest::currentTestFailed())
        return;
    checkClear(window, QStringLiteral("wizard-%1-%2").arg(step + 1).arg(listening ? "listening" : "idle"));
}

void TestPillClearOfWindows::settings_data()
{
    QTest::addColumn<SettingsTab>("tab");
    QTest::addColumn<bool>("listening");
    for (const SettingsTab tab : {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::ai, SettingsTab::microphone,
                                  SettingsTab::advanced}) {
        const QByteArray name = rawValue(tab).toLatin1();
        QTest::addRow("%s, idle", name.constData()) << tab << false;
        QTest::addRow("%s, listening", name.constData()) << tab << true;
    }
}

void TestPillClearOfWindows::settings()
{
    QFETCH(SettingsTab, tab);
    QFETCH(bool, listening);
    m_hud->restorePosition(m_state->config());
    m_hud->orderFront();
    m_windows = std::make_unique<AppWindows>(AppWindows::Parts{*m_state, m_factory, [] {}, [] {}, [] {}});
    m_windows->openMainWindow(Screen::history, tab);
    setListening(listening);
    if (QTest::currentTestFailed())
        return;
    checkClear(m_windows->mainWindow(),
               QStringLiteral("settings-%1-%2").arg(rawValue(tab), listening ? QStringLiteral("listening") : QStringLiteral("idle")));
}

void TestPillClearOfWindows::otherApplicationsDialog_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("fillsTheScreen");
    QTest::newRow("idle") << false << false;
    QTest::newRow("listening") << true << false;
    // A chooser that knows no scale, at twice its size on a screen at scale
    // 2: no room is left beside it; the idle pill hides until it closes, a
    // dictation shows small.
    QTest::newRow("fills the screen, idle") << false << true;
    QTest::newRow("fills the screen, listening") << true << true;
}

void TestPillClearOfWindows::otherApplicationsDialog()
{
    QFETCH(bool, listening);
    QFETCH(bool, fillsTheScreen);
    m_hud->restorePosition(m_state->config());
    m_hud->orderFront();
    setListening(listening);
    if (QTest::currentTestFailed())
        return;

    // Another program's dialog, opened over the bottom middle of the screen
    // where the pill sits, as a file chooser opens over the window it serves.
    const int scale = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
    const QSize screen = logicalScreen() * scale;
    const QRect asked = fillsTheScreen
        ? QRect(QPoint(0, 0), screen)
        : QRect(screen.width() / 2 - 320 * scale, screen.height() - 280 * scale, 640 * scale, 250 * scale);
    QProcess dialog;
    dialog.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(R"(
import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, Gdk, GLib
x, y, w, h = map(int, sys.argv[1:5])
window = Gtk.Window(title='Open File')
window.set_type_hint(Gdk.WindowTypeHint.DIALOG)
window.set_default_size(w, h)
window.move(x, y)
window.show_all()
print(window.get_window().get_xid(), flush=True)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *a: Gtk.main_quit())
Gtk.main()
)"),
                  QString::number(asked.x()), QString::number(asked.y()), QString::number(asked.width()),
                  QString::number(asked.height())});
    const auto close = qScopeGuard([&dialog] {
        dialog.closeWriteChannel();
        if (!dialog.waitForFinished(TestTime::ms(5000)))
            dialog.kill();
    });
    QVERIFY2(dialog.waitForReadyRead(TestTime::ms(10000)), "the other program's dialog did not open");
    const quint64 id = dialog.readLine().trimmed().toULongLong();
    QVERIFY(id != 0);
    const auto frame = [id] { return ManagedScreen::frame(id).value_or(QRect()); };
    QTRY_VERIFY_WITH_TIMEOUT(frame().intersects(asked), 10000);
    if (!fillsTheScreen) {
        checkClear(frame, nullptr, QStringLiteral("other-dialog-%1").arg(listening ? "listening" : "idle"));
        return;
    }
    if (listening) {
        // The dictation still shows, in the small form: its time, stop and
        // cancel at hand, no wider than it needs.
        QTRY_VERIFY_WITH_TIMEOUT(m_hud->isVisible() && m_hud->view()->compact(), 10000);
        QVERIFY(m_hud->view()->stopButton()->isVisible() && m_hud->view()->cancelButton()->isVisible());
        // Narrowed once the shrink's wait is over.
        QTRY_VERIFY_WITH_TIMEOUT((m_clock->advance(HUDPanel::shrinkDelayMs),
                                  m_hud->width() == m_hud->view()->rowWidth(HUDView::Kind::listening, true)),
                                 10000);
        QVERIFY(m_hud->width() < m_hud->view()->rowWidth(HUDView::Kind::listening, false) * 2 / 3);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!m_hud->isVisible() && !m_hud->shadowWindow()->isVisible(), 10000);
    }
    const QString gallery = qEnvironmentVariable("KESTO_GALLERY_DIR");
    if (!gallery.isEmpty()) {
        QCoreApplication::processEvents();
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(picture.save(GalleryFile::path(
            gallery, QStringLiteral("pill-clear-other-dialog-filling-%1").arg(listening ? "listening" : "idle"))));
    }
    // Back once the dialog is gone.
    dialog.closeWriteChannel();
    QVERIFY(dialog.waitForFinished(TestTime::ms(10000)));
    QTRY_VERIFY_WITH_TIMEOUT(m_hud->isVisible() && !m_hud->view()->compact(), 10000);
    QVERIFY(!m_hud->isAside());
}

int main(int argc, char** argv)
{
    const int scale = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
    ManagedScreen screen;
    if (const QString failed = screen.start(logicalScreen() * scale); !failed.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failed));
        return 1;
    }
    QApplication app(argc, argv);
    TestPillClearOfWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPillClearOfWindows.moc"
