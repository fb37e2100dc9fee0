#include "AppLog.h"
#include "AppProcess.h"
#include "ScreenWindows.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/components/FocusRing.h"
#include "screens/MainView.h"
#include "settings/SettingsPanel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The built application restarted into its settings, as a language switch
// restarts it: what the X server shows around the search field, which lies
// under the open settings, is what a twin of the window laid out here with
// nothing focused shows: no focus ring of the window below is drawn over the
// panel or its shade.
class TestReopenedSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noRingOfTheWindowBelow();
};

namespace {

const QSize windowSize(1200, 800);

QImage onScreen(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

} // namespace

void TestReopenedSettings::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
}

void TestReopenedSettings::noRingOfTheWindowBelow()
{
    QTemporaryDir data;
    {
        QFile config(data.filePath(QStringLiteral("config.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"onboardingDone": true, "apiKey": "test-key"})");
    }
    QProcess app;
    app.setProcessEnvironment(AppProcess::environment(data.path(), QStringLiteral("http://127.0.0.1:9")));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(qEnvironmentVariable("KESTO_APP"), {QStringLiteral("--reopen-screen"), QStringLiteral("history"),
                                                  QStringLiteral("--reopen-settings"), QStringLiteral("general")});
    QVERIFY(app.waitForStarted());
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("reopening the window of the previous run"), 20000),
             qPrintable(AppLog::read(data.path())));

    ScreenWindows::Window window;
    KESTO_WAIT_FOR(([&] {
                       for (const ScreenWindows::Window& shown : ScreenWindows::ofProcess(app.processId())) {
                           if (shown.frame.size() == windowSize)
                               window = shown;
                       }
                       return !window.id.isEmpty();
                   }()),
                   10000, QStringLiteral("the main window"));
    // The window takes the keyboard, as a restarted one does on a desktop.
    QVERIFY(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.id}) == 0);

    AppState twinState;
    MainView twin(twinState, twinState.actions(),
                  [&twinState](QWidget* parent) { return new SettingsPanel(twinState, twinState.actions(), parent); },
                  true);
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.resize(windowSize);
    twinState.setSettingsTab(SettingsTab::general);
    twinState.setSettingsOpen(true);
    twin.show();
    QCoreApplication::processEvents();
    auto* search = twin.findChild<QWidget*>(QStringLiteral("search"));
    QVERIFY(search);
    // Where the search field's ring would lie.
    const QRect band = QRect(search->mapTo(&twin, QPoint(0, 0)), search->size())
                           .adjusted(-FocusRing::reach, -FocusRing::reach, FocusRing::reach, FocusRing::reach);
    const QImage expected = twin.grab(band).toImage();

    // Once the panel has settled in, the band stays as the twin has it.
    int differing = 0;
    const bool settled = Wait::until(
        [&] {
            differing = ScreenWindows::differingPixels(onScreen(band.translated(window.frame.topLeft())), expected);
            return differing < 40;
        },
        5000, 200);
    QTest::qWait(1000);
    differing = ScreenWindows::differingPixels(onScreen(band.translated(window.frame.topLeft())), expected);
    QVERIFY2(settled && differing < 40,
             qPrintable(QStringLiteral("%1 pixels around the search field under the settings differ from a window "
                                       "with nothing focused: a focus ring of the window below shows")
                            .arg(differing)));
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_MAIN(TestReopenedSettings)
#include "TestReopenedSettings.moc"
