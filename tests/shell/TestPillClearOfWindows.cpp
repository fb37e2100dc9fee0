#include "FakeClock.h"
#include "GalleryFile.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "design/Onest.h"
#include "onboarding/OnboardingView.h"
#include "shell/AppWindows.h"
#include "shell/HUDPanel.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QFile>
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
// idle nor at its widest while the user dictates. Rectangles come from the
// X server, as the window manager placed and framed the windows; a picture
// of the whole screen for each case goes to the gallery.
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

private:
    void setListening(bool listening);
    void checkClear(QWidget* window, const QString& name);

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
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
    const QRect screen(QPoint(0, 0), logicalScreen() * scale);
    // The pill as the X server has it, once it has the width of its kind.
    const auto pill = [this, scale] {
        const QRect frame = ManagedScreen::frame(m_hud->winId(), false).value_or(QRect());
        return frame.width() == m_hud->width() * scale ? frame : QRect();
    };
    const auto frame = [window] { return ManagedScreen::frame(window->winId()).value_or(QRect()); };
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
        QVERIFY(QTest::qWaitForWindowExposed(window));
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
