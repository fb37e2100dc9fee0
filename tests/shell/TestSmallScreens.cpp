/*
 * Runs every window of the application on a small scaled X screen and checks that nothing falls
 * off it. main parses the screen from KESTO_SMALL_SCREEN, sets QT_SCALE_FACTOR and starts a
 * ManagedScreen before QApplication exists, so the application comes up on that screen at that
 * scale. Each test opens one window (the wizard, the main window, settings or the update window)
 * through the lazily built AppWindows or an Updater, then checkWindow compares the window
 * manager's frame with the free area and walks every control through controlOffScreen. init builds
 * a fresh data folder, clock and state per test; cleanup tears them down in reverse; picture
 * optionally saves light and dark grabs.
 */
#include "core/AppState.h"
#include "design/Onest.h"
#include "design/Theme.h"
#include "onboarding/OnboardingView.h"
#include "screens/MainView.h"
#include "shell/AppWindows.h"
#include "shell/MainWindow.h"
#include "shell/UpdateWindow.h"
#include "shell/Updater.h"

#include "FakeCapabilities.h"
#include "FakeClock.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "design/components/AbstractControl.h"
#include "design/components/SButton.h"
#include "design/components/ToastView.h"
#include "design/Elevation.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The screen of this run, from KESTO_SMALL_SCREEN: "<width>x<height>@<scale>+<panel>",
// pixels, the desktop's scale and a panel of that many pixels along the bottom.
struct SmallScreen
{
    // Defaults, used whenever KESTO_SMALL_SCREEN is unset or does not match the pattern in
    // smallScreen.
    QSize pixels{1366, 768};
    double scale = 1.5;
    int panel = 30;

    // Names gallery files; the defaults give "1366x768-1.5".
    QString tag() const
    {
        return QStringLiteral("%1x%2-%3").arg(pixels.width()).arg(pixels.height()).arg(scale);
    }
    // The part of the screen windows may use, in the screen's own pixels.
    QRect area() const { return QRect(QPoint(), pixels).adjusted(0, 0, 0, -panel); }
};

SmallScreen smallScreen()
{
    SmallScreen screen;
    // The pattern must match the whole variable, so a malformed value keeps every default rather
    // than a mix: "1280x720@1+40" gives 1280x720, scale 1, panel 40.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d+)x(\d+)@([\d.]+)\+(\d+)$)"));
    const QRegularExpressionMatch match = pattern.match(qEnvironmentVariable("KESTO_SMALL_SCREEN"));
    if (match.hasMatch()) {
        screen.pixels = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        screen.scale = match.captured(3).toDouble();
        screen.panel = match.captured(4).toInt();
    }
    return screen;
}

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Scroll bars are ruled out first because QScrollBar is also a QAbstractSlider; a scroll area
// itself counts as a control.
bool isControl(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const AbstractControl*>(widget)
        || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
        || qobject_cast<const QAbstractScrollArea*>(widget);
}

// Inside a list or text view that scrolls itself (the view's own business),
// or a part of a larger control.
bool insideOwnScroller(const QWidget* widget, const QWidget* window)
{
    // Walks ancestors up to, but not including, the window. Plain QScrollArea parents do not
    // count, since controlOffScreen scrolls those itself with scrollTo.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) && !qobject_cast<const QScrollArea*>(up))
            return true;
        if (qobject_cast<const AbstractControl*>(up))
            return true;
    }
    return false;
}

// Scrolls area so that the whole of widget shows where it can, as a user
// would (a text view's own wish shows only its cursor's line).
void scrollTo(QScrollArea* area, const QWidget* widget)
{
    // A scroll area without a content widget has nothing to scroll.
    if (!area->widget())
        return;
    // The widget's rectangle in the content widget's coordinates, the same units as the scroll
    // bars' values.
    const QRect place(widget->mapTo(area->widget(), QPoint()), widget->size());
    const QSize view = area->viewport()->size();
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        const bool down = bar == area->verticalScrollBar();
        const int start = down ? place.top() : place.left();
        const int end = down ? place.bottom() : place.right();
        const int room = down ? view.height() : view.width();
        // Bottom first, then top: a widget at 500..559 in a 300-high view with the bar at 0 moves
        // it to 260. One at 500..899 first gives 600, then 500, so a widget taller than the view
        // shows its top.
        if (end >= bar->value() + room)
            bar->setValue(end + 1 - room);
        if (start < bar->value())
            bar->setValue(start);
    }
}

QString nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// Every control of window, each scrolled into view where it lies in a
// scrolled area, must show whole inside available (the screen's available
// area, in the window's coordinates' units); the first that does not, or
// nothing.
QString controlOffScreen(QWidget* window, const QRect& available)
{
    // Guarded pointers because processEvents below can delete children found here; deleted ones
    // read as null and are skipped.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>())
        widgets.append(widget);
    for (const QPointer<QWidget>& widget : std::as_const(widgets)) {
        if (!widget || !isControl(widget) || !widget->isVisibleTo(window) || widget->size().isEmpty()
            || insideOwnScroller(widget, window))
            continue;
        // Every enclosing QScrollArea, innermost first, scrolls the widget in.
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up))
                scrollTo(area, widget);
        }
        // Lets the scrolling take effect before positions are read.
        QCoreApplication::processEvents();
        // Clipped by every ancestor and then the window, so a partly hidden control ends up
        // smaller than its own size.
        QRect shown(widget->mapTo(window, QPoint()), widget->size());
        for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            shown &= QRect(up->mapTo(window, QPoint()), up->size());
        shown &= window->rect();
        // In global coordinates, the same units as the screen's available geometry passed in.
        const QRect global(window->mapToGlobal(shown.topLeft()), shown.size());
        if (shown.size() != widget->size() || !available.contains(global)) {
            QString clip;
            // Names the first ancestor that does not hold the control whole, to point at what cut
            // it.
            for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
                if (!QRect(up->mapTo(window, QPoint()), up->size()).contains(QRect(widget->mapTo(window, QPoint()), widget->size()))) {
                    clip = nameOf(up) + QLatin1Char(' ') + describe(QRect(up->mapTo(window, QPoint()), up->size()));
                    break;
                }
            }
            return QStringLiteral("%1: %2 of %3 shown at %4 on %5%6")
                .arg(nameOf(widget), describe(shown), describe(QRect(widget->mapTo(window, QPoint()), widget->size())),
                     describe(global), describe(available), clip.isEmpty() ? QString() : QStringLiteral(", cut by ") + clip);
        }
    }
    // An empty string means every control showed whole.
    return {};
}

} // namespace

// Every window of the application on a small scaled screen with a panel
// (1366 x 768 at 1.5 and 1.25, 1280 x 720 with a panel): its frame inside the
// screen's free area and every control of it, scrolled to, whole on the
// screen; the wizard's footer on every step, walked through by the mouse;
// the main window on every screen, the settings on every tab and the update
// window. Pictures of each, light and dark, go to the gallery.
class TestSmallScreens final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void wizardStepsByMouse();
    void mainWindowScreens();
    void settingsTabs();
    void updateWindow();

private:
    AppWindows& windows();
    // The window's frame lies inside the free area and every control on the screen.
    void checkWindow(QWidget* window, const QString& what);
    void picture(QWidget* window, const QString& name);
    void click(QWidget* target);

    // Parsed the same way as in main, so both agree on the screen.
    SmallScreen m_screen = smallScreen();
    // Empty means no pictures are taken.
    QString m_gallery = qEnvironmentVariable("KESTO_GALLERY_DIR");
    // Held by pointer so init can make fresh ones per test and cleanup can drop them in order.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    FakeCapabilities m_capabilities;
    WindowFactory m_factory = WindowFactory::standard();
    std::unique_ptr<AppWindows> m_windows;
    // One folder for the whole run, holding the updater's settings, install root and downloads.
    QTemporaryDir m_updates;
    std::unique_ptr<Updater> m_updater;
};

void TestSmallScreens::initTestCase()
{
    // Points QStandardPaths at test locations, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    Onest::registerFaces();
    // Frames and mouse clicks go through the X server, so only xcb will do.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(ManagedScreen::waitForManager(), "openbox did not take the screen within 10 s");
    // Must match the QT_SCALE_FACTOR main set from the same screen.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), m_screen.scale);
    // The panel's strip is kept off the windows' area.
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry().height()
                                 < QGuiApplication::primaryScreen()->geometry().height() - m_screen.panel / 2.0 / m_screen.scale,
                             10000);
    // The lambda reads *m_clock when the wizard is built, so it uses the clock of the test running
    // then.
    m_factory.onboarding = [this](AppState& state, WindowFactory::OnboardingCallbacks callbacks) {
        return new OnboardingView(state, {std::move(callbacks.onSave), std::move(callbacks.onFinish)}, m_capabilities,
                                  *m_clock);
    };
}

void TestSmallScreens::init()
{
    // Nothing a previous run saved for the main window carries over.
    QFile::remove(MainWindow::settingsPath());
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
    Theme::instance().setMode(Theme::Mode::Light);
}

void TestSmallScreens::cleanup()
{
    // Updater and windows go before the state they use, the state before the clock it was built
    // with, the data folder last.
    m_updater.reset();
    m_windows.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    QFile::remove(MainWindow::settingsPath());
}

AppWindows& TestSmallScreens::windows()
{
    // Built on first use, with three callbacks that do nothing.
    if (!m_windows)
        m_windows = std::make_unique<AppWindows>(AppWindows::Parts{*m_state, m_factory, [] {}, [] {}, [] {}});
    return *m_windows;
}

void TestSmallScreens::checkWindow(QWidget* window, const QString& what)
{
    // The frame as the window manager placed it, in screen pixels like m_screen.area().
    const QRect frame = ManagedScreen::managedFrame(window->winId());
    QVERIFY2(!frame.isEmpty(), qPrintable(what + QStringLiteral(": the window manager did not put it up")));
    QVERIFY2(m_screen.area().contains(frame),
             qPrintable(what + QStringLiteral(": frame ") + describe(frame) + QStringLiteral(" on ") + describe(m_screen.area())
                       + QStringLiteral(", window ") + describe(window->geometry()) + QStringLiteral(" at least ")
                       + describe(QRect(QPoint(), window->minimumSize()))));
    // Available geometry is in device-independent units, matching mapToGlobal in controlOffScreen.
    const QString off = controlOffScreen(window, window->screen()->availableGeometry());
    QVERIFY2(off.isEmpty(), qPrintable(what + QStringLiteral(": ") + off));
}

void TestSmallScreens::picture(QWidget* window, const QString& name)
{
    if (m_gallery.isEmpty())
        return;
    QDir().mkpath(m_gallery);
    // Each window is saved light then dark; processEvents repaints with the new theme before the
    // grab, and light is restored after for later checks.
    for (const bool dark : {false, true}) {
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        QCoreApplication::processEvents();
        // For example small-1366x768-1.5-wizard-1-dark.png.
        const QString file = QDir(m_gallery).filePath(QStringLiteral("small-%1-%2-%3.png")
                                                          .arg(m_screen.tag(), name,
                                                               dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QVERIFY2(window->grab().save(file), qPrintable(file));
    }
    Theme::instance().setMode(Theme::Mode::Light);
}

// A real click of the mouse at the middle of target, through the X server.
void TestSmallScreens::click(QWidget* target)
{
    // xdotool works in device pixels: a middle at 400,300 on a 1.5 screen is clicked at 600,450.
    const QPoint middle = target->mapToGlobal(target->rect().center());
    const qreal ratio = target->devicePixelRatioF();
    const QString x = QString::number(qRound(middle.x() * ratio));
    const QString y = QString::number(qRound(middle.y() * ratio));
    // From elsewhere onto it, as a hand would: the button sees the pointer
    // arrive before the press.
    ManagedScreen::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                   QStringLiteral("1"), QStringLiteral("1")});
    // Waiting until the pointer has left ensures an enter event reaches the target on the next
    // move.
    QTRY_VERIFY(!target->underMouse());
    ManagedScreen::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y});
    QTRY_VERIFY(target->underMouse());
    // No wait here; callers wait for the click's effect.
    ManagedScreen::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

void TestSmallScreens::wizardStepsByMouse()
{
    // Preset before opening, so the wizard can be walked by Next alone; the loop still waits for
    // the primary button to be enabled on each step.
    m_state->updateConfig([](Config& config) {
        config.languageCodes = {QStringLiteral("en-US")};
        config.apiKey = QStringLiteral("saved-key");
    });
    m_state->setAccessibilityGranted(true);
    windows().openOnboarding();
    QWidget* window = m_windows->onboardingWindow();
    auto* view = window->findChild<OnboardingView*>();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The last step is checked and pictured but not clicked.
    for (int step = 0; step < OnboardingSteps::count; ++step) {
        QTRY_COMPARE(int(view->step()), step);
        const QString name = OnboardingView::title(view->step());
        checkWindow(window, QStringLiteral("wizard, ") + name);
        // A failed QVERIFY inside a helper only leaves the helper, so the test stops here.
        if (QTest::currentTestFailed())
            return;
        picture(window, QStringLiteral("wizard-%1").arg(step + 1));
        QTRY_VERIFY(view->primaryButton()->isEnabled());
        if (step + 1 == OnboardingSteps::count)
            break;
        click(view->primaryButton());
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(int(view->step()) == step + 1,
                                  qPrintable(QStringLiteral("a click on Next left the wizard on ") + name), 10000);
    }
}

void TestSmallScreens::mainWindowScreens()
{
    windows().openMainWindow();
    QWidget* window = m_windows->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto* view = static_cast<MainWindow*>(window)->view();
    // Each screen is checked only once the view's objectName shows it has switched.
    for (const Screen screen : {Screen::history, Screen::notes, Screen::vocabulary, Screen::phone}) {
        m_state->setScreen(screen);
        QTRY_VERIFY(view->screen()->objectName() == QStringLiteral("screen-") + rawValue(screen));
        checkWindow(window, QStringLiteral("main window, ") + rawValue(screen));
        if (QTest::currentTestFailed())
            return;
        picture(window, QStringLiteral("main-") + rawValue(screen));
    }
    // The toast shows inside the window, so on the screen.
    m_state->showToast(QStringLiteral("Copied"), QString(), ToastTone::success);
    QWidget* toast = nullptr;
    QTRY_VERIFY((toast = window->findChild<QWidget*>(QStringLiteral("toast"))) && toast->isVisible());
    // The card, without the shadow around it, once it has slid in.
    const QMargins shadow = Shadow::margins(static_cast<ToastView*>(toast)->toastStyle().elevation);
    const auto shown = [toast, shadow] { return QRect(toast->mapToGlobal(QPoint()), toast->size()).marginsRemoved(shadow); };
    QTRY_VERIFY2_WITH_TIMEOUT(window->screen()->availableGeometry().contains(shown()), qPrintable(describe(shown())), 5000);
}

void TestSmallScreens::settingsTabs()
{
    windows().openMainWindow(std::nullopt, SettingsTab::general);
    QWidget* window = m_windows->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const SettingsTab tab : {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::ai, SettingsTab::microphone,
                                  SettingsTab::advanced}) {
        m_state->setSettingsTab(tab);
        // The tab switch is applied by processing events before the check.
        QCoreApplication::processEvents();
        checkWindow(window, QStringLiteral("settings, ") + rawValue(tab));
        if (QTest::currentTestFailed())
            return;
        picture(window, QStringLiteral("settings-") + rawValue(tab));
    }
}

void TestSmallScreens::updateWindow()
{
    windows();
    UpdateSource source;
    // Port 9 on the local host, so no real feed answers; the window's content comes from display
    // below.
    source.feed = QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml"));
    source.publicKey = QByteArray(32, 'k');
    source.runningVersion = QStringLiteral("100");
    source.runningDisplayVersion = QStringLiteral("1.0.0");
    Updater::Host host;
    host.clock = m_clock.get();
    host.settingsPath = m_updates.filePath(QStringLiteral("kesto.conf"));
    host.online = [] { return true; };
    host.notify = [](const QString&, const QString&, const QString&, std::function<void()>) {};
    host.showFile = [](const QString&) { return true; };
    UpdateInstaller::Target target;
    target.installRoot = m_updates.path();
    target.program = QStringLiteral("bin/kesto-viruz");
    target.downloads = m_updates.path();
    host.target = target;
    m_updater = std::make_unique<Updater>(source, host);
    // window() must give a window once checkForUpdates has run.
    m_updater->checkForUpdates();
    UpdateWindow* window = m_updater->window();
    QVERIFY(window);
    UpdateWindowState offer;
    offer.stage = UpdateWindowState::Stage::available;
    offer.runningVersion = QStringLiteral("1.0.0");
    offer.newVersion = QStringLiteral("1.1.0");
    // Thirty lines of notes make the content taller than the window has room for.
    offer.notes = QStringLiteral("A change worth reading about.\n").repeated(30);
    window->display(offer);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Waits until the window manager has placed the frame inside the free area.
    QTRY_VERIFY_WITH_TIMEOUT(m_screen.area().contains(ManagedScreen::managedFrame(window->winId())), 10000);
    checkWindow(window, QStringLiteral("update window"));
    picture(window, QStringLiteral("update"));
}

int main(int argc, char** argv)
{
    // The scale is set before QApplication reads QT_SCALE_FACTOR, and the screen is started before
    // the application connects to the display.
    const SmallScreen small = smallScreen();
    qputenv("QT_SCALE_FACTOR", QByteArray::number(small.scale));
    ManagedScreen screen;
    // A non-empty string is the failure; the tests are not run and the exit code is 1.
    if (const QString failed = screen.start(small.pixels, small.panel); !failed.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failed));
        return 1;
    }
    QApplication app(argc, argv);
    TestSmallScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSmallScreens.moc"
