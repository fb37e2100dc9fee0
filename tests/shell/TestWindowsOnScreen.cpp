/*
 * Starts a window-managed X screen of 1366 by 768 in main, before QApplication exists, then opens
 * each window the shell makes and reads back what the window manager did with it. Helpers go
 * through ManagedScreen for the managed frame, the _NET_WM_ICON pictures, and the size hints and
 * allowed actions that mark a fixed window. Main-window rows write a kept frame into MainWindow's
 * settings file before opening. Secondary-window rows open the wizard, the permissions window over
 * a placed main window, or an update window, and each must lie inside the screen and be centred on
 * the screen or the main window.
 */
#include "core/AppState.h"
#include "design/Onest.h"
#include "shell/AppIcon.h"
#include "shell/AppWindows.h"
#include "shell/MainWindow.h"
#include "shell/UpdateWindow.h"
#include "shell/Updater.h"

#include "FakeClock.h"
#include "ManagedScreen.h"
#include "TempDataDir.h"

#include <QApplication>
#include <QDataStream>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <memory>

namespace {

// initTestCase requires the available geometry to equal this, so frames can be checked against the
// whole screen.
const QRect screenArea(0, 0, 1366, 768);

QString windowProperty(const QWidget* window, const char* name, const QString& format = {})
{
    return ManagedScreen::property(window->winId(), name, format);
}

// The frame once the window manager has put the window up and framed it.
QRect managedFrame(const QWidget* window)
{
    return ManagedScreen::managedFrame(window->winId());
}

// One picture of _NET_WM_ICON (width, height, then ARGB pixels, per size).
QMap<int, QImage> windowIcons(const QWidget* window)
{
    // Reads the property as 32-bit numbers; it may hold several pictures back to back.
    const QList<int> data = ManagedScreen::numbers(windowProperty(window, "_NET_WM_ICON", QStringLiteral("32c")));
    QMap<int, QImage> icons;
    // Each turn uses at least the two header numbers, so the loop always ends.
    for (qsizetype at = 0; at + 2 <= data.size();) {
        const int width = data[at];
        const int height = data[at + 1];
        at += 2;
        // A non-positive size, or a picture longer than what is left, ends the reading and keeps
        // the pictures already read; a 16 by 16 picture needs 256 numbers after its header.
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > data.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, quint32(data[at++]));
        }
        // Keyed by width only, so a later picture of the same width replaces an earlier one.
        icons.insert(width, image);
    }
    return icons;
}

// Qt's kept frame, version 3, as a window kept on a larger screen wrote it.
QByteArray keptFrame(const QRect& frame, int screenWidth)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps QRect and the integers in the layout Qt reads back.
    stream.setVersion(QDataStream::Qt_4_0);
    // The frame goes in three times beside the screen width; only the rectangle and the width
    // change between rows.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << frame << qint32(0) << quint8(0)
           << quint8(0) << qint32(screenWidth) << frame;
    return bytes;
}

} // namespace

// Every window on a 1366 x 768 screen under a window manager: the main
// window's first and kept frames, the wizard, the permissions window and the
// update window lie whole on the screen, secondary windows centred; each
// carries the application's icon; windows of one size are fixed for the
// window manager, which then offers neither maximising nor resizing.
class TestWindowsOnScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowOpensWhole_data();
    void mainWindowOpensWhole();
    void secondaryWindowsOpenCentredAndFixed_data();
    void secondaryWindowsOpenCentredAndFixed();

private:
    AppWindows& windows();
    void checkIcon(const QWidget* window);
    void checkFixed(const QWidget* window);

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    WindowFactory m_factory = WindowFactory::standard();
    std::unique_ptr<AppWindows> m_windows;
    QTemporaryDir m_updates;
    std::unique_ptr<Updater> m_updater;
};

void TestWindowsOnScreen::initTestCase()
{
    // Test mode points QStandardPaths at test locations rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Registers the Onest faces before any window lays out text.
    Onest::registerFaces();
    // Window properties are read from X, so only the xcb platform can run these tests.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(ManagedScreen::waitForManager(), "openbox did not take the screen within 10 s");
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), screenArea);
}

void TestWindowsOnScreen::init()
{
    // Removing the main window's settings makes each row open as a first opening unless the row
    // writes a kept frame.
    QFile::remove(MainWindow::settingsPath());
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
}

void TestWindowsOnScreen::cleanup()
{
    // Updater and windows go before the state and clock they were built from.
    m_updater.reset();
    m_windows.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    QFile::remove(MainWindow::settingsPath());
}

AppWindows& TestWindowsOnScreen::windows()
{
    if (!m_windows)
        m_windows = std::make_unique<AppWindows>(AppWindows::Parts{*m_state, m_factory, [] {}, [] {}, [] {}});
    return *m_windows;
}

void TestWindowsOnScreen::checkIcon(const QWidget* window)
{
    const QMap<int, QImage> icons = windowIcons(window);
    QStringList sizes;
    // Sizes are collected only so a failure message says which sizes were there.
    for (const int size : icons.keys())
        sizes << QString::number(size);
    for (const int size : {16, 24, 32, 48, 64})
        QVERIFY2(icons.contains(size), qPrintable(window->objectName() + QStringLiteral(" has icons of ") + sizes.join(u',')));
    // The 32-pixel picture must equal the shipped icon rendered at 32, pixel for pixel in ARGB32.
    const QImage shipped = AppIcon::icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icons.value(32), shipped);
    // The shipped picture: a brand-blue tile.
    QCOMPARE(icons.value(32).pixelColor(4, 16).name(), QStringLiteral("#2563eb"));
}

void TestWindowsOnScreen::checkFixed(const QWidget* window)
{
    const QString hints = windowProperty(window, "WM_NORMAL_HINTS");
    // Matches the minimum and maximum sizes in the hints text, across line breaks.
    const QRegularExpression pattern(QStringLiteral(R"(minimum size: (\d+) by (\d+)[\s\S]*maximum size: (\d+) by (\d+))"));
    const QRegularExpressionMatch match = pattern.match(hints);
    QVERIFY2(match.hasMatch(), qPrintable(hints));
    // Equal minimum and maximum, both equal to the widget's size, is what makes the window fixed
    // for the manager.
    QCOMPARE(match.captured(1), match.captured(3));
    QCOMPARE(match.captured(2), match.captured(4));
    QCOMPARE(match.captured(1).toInt(), window->width());
    QCOMPARE(match.captured(2).toInt(), window->height());
    const QString actions = windowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    // Close stays offered while horizontal and vertical maximise and resize are not.
    for (const char* offered : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(offered)), qPrintable(actions));
}

void TestWindowsOnScreen::mainWindowOpensWhole_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QSize>("size");
    // With nothing kept the window opens 1200 wide and is cut to the screen's 768 height.
    QTest::newRow("first opening, taller than the screen") << QByteArray() << QSize(1200, 768);
    // A 1200 by 800 frame kept far right on a 2560 screen comes back 1200 by 768, inside this
    // screen.
    QTest::newRow("kept on a 2560 x 1440 screen") << keptFrame(QRect(1300, 560, 1200, 800), 2560) << QSize(1200, 768);
    // 1500 by 860 kept on a 1600 screen shrinks to the whole 1366 by 768.
    QTest::newRow("kept on a 1600 x 900 screen, lower right")
        << keptFrame(QRect(420, 180, 1500, 860), 1600) << QSize(1366, 768);
    // A 1000 by 700 frame starting at x -700 keeps its size and must still land inside the screen.
    QTest::newRow("kept off the screen's left edge")
        << keptFrame(QRect(-700, 100, 1000, 700), 1366) << QSize(1000, 700);
}

void TestWindowsOnScreen::mainWindowOpensWhole()
{
    QFETCH(QByteArray, kept);
    QFETCH(QSize, size);
    // An empty row writes nothing, so the file init removed stays absent.
    if (!kept.isEmpty())
        QSettings(MainWindow::settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("MainWindow"), kept);
    windows().openMainWindow();
    QWidget* window = m_windows->mainWindow();
    checkIcon(window);
    const QRect frame = managedFrame(window);
    QVERIFY2(screenArea.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
    QCOMPARE(frame.size(), size);
}

void TestWindowsOnScreen::secondaryWindowsOpenCentredAndFixed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("overMain");
    QTest::newRow("wizard") << "onboarding" << false;
    QTest::newRow("permissions, over the main window") << "permissions" << true;
    QTest::newRow("update window, growing with the notes") << "update" << false;
}

void TestWindowsOnScreen::secondaryWindowsOpenCentredAndFixed()
{
    QFETCH(QString, name);
    QFETCH(bool, overMain);
    // Windows are centred on the screen unless opened over the main window, whose frame then
    // becomes the target.
    QRect over = screenArea;
    if (overMain) {
        // A kept frame that fits the screen, so the main window is expected exactly where it was
        // kept.
        QSettings(MainWindow::settingsPath(), QSettings::IniFormat)
            .setValue(QStringLiteral("MainWindow"), keptFrame(QRect(300, 60, 1000, 660), 1366));
        windows().openMainWindow();
        over = managedFrame(m_windows->mainWindow());
        QCOMPARE(over, QRect(300, 60, 1000, 660));
    }
    QWidget* window = nullptr;
    if (name == QLatin1String("onboarding")) {
        windows().openOnboarding();
        window = m_windows->onboardingWindow();
    } else if (name == QLatin1String("permissions")) {
        windows().openPermissionsAgain();
        window = m_windows->permissionsWindow();
    } else {
        windows();
        UpdateSource source;
        // The check only has to bring the window up; its contents are set directly by display()
        // below.
        source.feed = QUrl(QStringLiteral("http://127.0.0.1:9/feed.xml"));
        source.publicKey = QByteArray(32, 'k');
        source.runningVersion = QStringLiteral("100");
        source.runningDisplayVersion = QStringLiteral("1.0.0");
        Updater::Host host;
        host.clock = m_clock.get();
        host.settingsPath = m_updates.filePath(QStringLiteral("kesto.conf"));
        host.online = [] { return true; };
        // Notifications and shown files are dropped; only the window is examined.
        host.notify = [](const QString&, const QString&, const QString&, std::function<void()>) {};
        host.showFile = [](const QString&) { return true; };
        UpdateInstaller::Target target;
        target.installRoot = m_updates.path();
        target.program = QStringLiteral("bin/kesto-viruz");
        target.downloads = m_updates.path();
        host.target = target;
        m_updater = std::make_unique<Updater>(source, host);
        m_updater->checkForUpdates();
        window = m_updater->window();
        QVERIFY(window);
        const QRect first = managedFrame(window);
        QVERIFY(!first.isEmpty());
        // First opened, the window is centred vertically within 20 pixels.
        QVERIFY(qAbs(first.center().y() - over.center().y()) <= 20);
        // Moved down near the bottom, as a user may, an offer with notes then
        // makes it much taller where it stands.
        window->move(first.x(), screenArea.bottom() - first.height() - 20);
        // The move must be applied before the window grows, so the growth starts from the low
        // position.
        QTRY_VERIFY2_WITH_TIMEOUT(managedFrame(window).bottom() > screenArea.bottom() - 60, "the window was not moved",
                                  10000);
        UpdateWindowState offer;
        offer.stage = UpdateWindowState::Stage::available;
        offer.runningVersion = QStringLiteral("1.0.0");
        offer.newVersion = QStringLiteral("1.1.0");
        // Thirty lines of notes make the offer much taller than the first frame.
        offer.notes = QStringLiteral("A change worth reading about.\n").repeated(30);
        m_updater->window()->display(offer);
        // More than 100 pixels taller, and the checks below still require the taller frame to lie
        // inside the screen.
        QTRY_VERIFY2_WITH_TIMEOUT(managedFrame(window).height() > first.height() + 100, "the window did not grow", 10000);
    }
    QVERIFY(window);
    const QRect frame = managedFrame(window);
    QVERIFY2(!frame.isEmpty(), "the window manager did not put the window up within 10 s");
    QVERIFY2(screenArea.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
    // Centred to within the title band, which is not known before it shows.
    QVERIFY2(qAbs(frame.center().x() - over.center().x()) <= 2, qPrintable(QString::number(frame.center().x())));
    // The update window's vertical centre was checked before it grew; after growing only
    // containment and horizontal centring are required.
    if (name != QLatin1String("update"))
        QVERIFY2(qAbs(frame.center().y() - over.center().y()) <= 20, qPrintable(QString::number(frame.center().y())));
    checkIcon(window);
    checkFixed(window);
}

int main(int argc, char** argv)
{
    // The managed screen starts before QApplication so Qt connects to its display; it stays up
    // until main returns.
    ManagedScreen screen;
    if (const QString failed = screen.start(screenArea.size()); !failed.isEmpty()) {
        // A failed start is reported and ends the run with 1 before any test runs.
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(failed));
        return 1;
    }
    QApplication app(argc, argv);
    TestWindowsOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowsOnScreen.moc"
