#include "FakeClock.h"
#include "GalleryFile.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "design/Onest.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingView.h"
#include "shell/AppWindows.h"
#include "shell/HUDPanel.h"
#include "shell/HUDView.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// A 1366 × 768 laptop at scale 1.5 (910 × 512 points) or 1.25 (1092 × 614):
// less than the wizard and the main window want, so the pill finds no place
// clear of them. The gallery's run at 2 takes 1.5, its run at 1 takes 1.25.
const QSize pixels(1366, 768);

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a user clicks or types into in a window, where it shows on the
// screen: buttons, fields, text areas, switches.
QList<std::pair<QString, QRect>> controlsOf(QWidget* window)
{
    QList<std::pair<QString, QRect>> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisible()
            || (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget)))
            continue;
        // A page that holds controls is no control itself.
        const QList<QWidget*> inside = widget->findChildren<QWidget*>();
        if (std::any_of(inside.begin(), inside.end(),
                        [](QWidget* w) { return w->isVisible() && w->focusPolicy() != Qt::NoFocus; }))
            continue;
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        controls << std::pair{name, QRect(widget->mapToGlobal(shown.topLeft()), shown.size())};
    }
    return controls;
}

} // namespace

// On a small screen at scale 1.5 or 1.25 the wizard and the main window leave the
// pill no free place: it then lies beside their controls, never over one,
// idle or while the user dictates; and over another program's dialog that
// fills the screen it still shows a dictation, small.
class TestPillBesideControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void besideControls_data();
    void besideControls();

private:
    void setListening(bool listening);

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<HUDPanel> m_hud;
    WindowFactory m_factory = WindowFactory::standard();
    std::unique_ptr<AppWindows> m_windows;
};

void TestPillBesideControls::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Onest::registerFaces();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(ManagedScreen::waitForManager(), "openbox did not take the screen within 10 s");
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY2(ratio == 1.5 || ratio == 1.25, qPrintable(QString::number(ratio)));
}

void TestPillBesideControls::init()
{
    QFile::remove(MainWindow::settingsPath());
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
    m_state->setAccessibilityGranted(true);
    m_hud = std::make_unique<HUDPanel>(*m_state, [] {}, [] {}, [] {}, *m_clock);
    m_hud->restorePosition(m_state->config());
    m_hud->orderFront();
    m_windows = std::make_unique<AppWindows>(AppWindows::Parts{*m_state, m_factory, [] {}, [] {}, [] {}});
}

void TestPillBesideControls::cleanup()
{
    m_windows.reset();
    m_hud.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    QFile::remove(MainWindow::settingsPath());
}

void TestPillBesideControls::setListening(bool listening)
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
}

void TestPillBesideControls::besideControls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("named"); // the control the pill lay over before: the try box, "Turn on"
    for (const bool listening : {false, true}) {
        const char* state = listening ? "listening" : "idle";
        QTest::addRow("wizard's try step, %s", state) << QStringLiteral("wizard") << listening << QStringLiteral("sampleBox");
        QTest::addRow("Phone screen, %s", state) << QStringLiteral("phone") << listening << QStringLiteral("turnOn");
    }
}

void TestPillBesideControls::besideControls()
{
    QFETCH(QString, window);
    QFETCH(bool, listening);
    QFETCH(QString, named);
    QWidget* shown = nullptr;
    if (window == QLatin1String("wizard")) {
        m_windows->openOnboarding();
        shown = m_windows->onboardingWindow();
        QVERIFY(shown);
        shown->findChild<OnboardingView*>()->go(int(OnboardingStep::tryIt));
    } else {
        m_windows->openMainWindow(Screen::phone);
        shown = m_windows->mainWindow();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    setListening(listening);
    QWidget* namedControl = shown->findChild<QWidget*>(named);
    QVERIFY(namedControl && namedControl->isVisible());

    // No free place: the window covers the pill's whole row.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(shown->frameGeometry().width() + 2 * HUDPanel::height > available.width()
                 || shown->frameGeometry().height() + HUDPanel::height > available.height(),
             qPrintable(text(shown->frameGeometry())));

    const auto overlaps = [&] {
        QStringList names;
        const QRect pill = m_hud->geometry();
        const QRect namedRect(namedControl->mapToGlobal(QPoint(0, 0)), namedControl->size());
        QList<std::pair<QString, QRect>> controls = controlsOf(shown);
        controls << std::pair{named, namedRect};
        for (const auto& [name, rect] : controls) {
            if (pill.intersects(rect))
                names << name + u' ' + text(rect);
        }
        return names;
    };
    // The pill as the X server has it, in points.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const auto onScreen = [&] {
        const QRect frame = ManagedScreen::frame(m_hud->winId(), false).value_or(QRect());
        const QRect expected = m_hud->geometry();
        return std::abs(frame.x() - expected.x() * ratio) <= 2 && std::abs(frame.y() - expected.y() * ratio) <= 2
            && std::abs(frame.width() - expected.width() * ratio) <= 2;
    };
    const auto settled = [&] {
        return m_hud->isVisible() && overlaps().isEmpty() && available.contains(m_hud->geometry()) && onScreen();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(QStringLiteral("pill %1 over: %2")
                                                        .arg(text(m_hud->geometry()), overlaps().join(QStringLiteral(", ")))),
                              10000);
    // While dictating, its stop and cancel stay at hand.
    if (listening) {
        QCOMPARE(m_hud->view()->kind(), HUDView::Kind::listening);
        QVERIFY(m_hud->view()->stopButton()->isVisible());
        QVERIFY(m_hud->view()->cancelButton()->isVisible());
    }
    const QString gallery = qEnvironmentVariable("KESTO_GALLERY_DIR");
    if (!gallery.isEmpty()) {
        QVERIFY(QTest::qWaitForWindowExposed(m_hud.get()));
        QCoreApplication::processEvents();
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(picture.save(GalleryFile::path(
            gallery, QStringLiteral("pill-beside-controls-%1-%2").arg(window, listening ? "listening" : "idle"))));
    }
}

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 1 ? "1.25" : "1.5");
    ManagedScreen screen;
    if (const QString failed = screen.start(pixels); !failed.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failed));
        return 1;
    }
    QApplication app(argc, argv);
    TestPillBesideControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPillBesideControls.moc"
