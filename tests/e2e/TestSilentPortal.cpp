#include "AppLog.h"
#include "AppProcess.h"
#include "PrivateBus.h"
#include "ScreenWindows.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "screens/MainView.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The built application on a session whose desktop portal is installed but
// never answers (a process owns its bus name and reads nothing), also where
// the session asks for Qt's portal theme: the start does not wait for it,
// the log says it kept us waiting, and a file dialog still opens, the
// application's own. And a portal that takes the file dialog's request and
// never shows it: the window is given back, after a while or at once when
// the user clicks it, and the application's own dialog opens.
class TestSilentPortal final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void startsAndOpensItsFileDialog_data();
    void startsAndOpensItsFileDialog();

private:
    static bool xdotool(const QStringList& arguments, QByteArray* output = nullptr);

    PrivateBus m_bus; // first: the portal's name is claimed on it
    QProcess m_portal;
    QTemporaryDir m_desktop;
};

namespace {

const QSize windowSize(1200, 800);

// Owns the portal's name and never dispatches a message: every call to it
// waits for the bus's time-out.
const char* silentPortal = R"(
import dbus, sys
dbus.SessionBus().request_name('org.freedesktop.portal.Desktop')
print('ready', flush=True)
sys.stdin.read()
)";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

bool TestSilentPortal::xdotool(const QStringList& arguments, QByteArray* output)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished();
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void TestSilentPortal::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    QVERIFY2(m_bus.started(), "no bus of its own");
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    // The portal as a desktop installs it: the bus service and a back end
    // with a file chooser.
    writeFile(m_desktop.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")),
              "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n");
    writeFile(m_desktop.filePath(QStringLiteral("xdg-desktop-portal/portals/gtk.portal")),
              "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gtk\n"
              "Interfaces=org.freedesktop.impl.portal.FileChooser;\n");
}

void TestSilentPortal::cleanup()
{
    m_portal.closeWriteChannel();
    if (!m_portal.waitForFinished(TestTime::ms(3000)))
        m_portal.kill();
    m_portal.waitForFinished();
    KESTO_WAIT_FOR(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                       QStringLiteral("org.freedesktop.portal.Desktop")),
                   5000, QStringLiteral("the portal's name to be free"));
}

void TestSilentPortal::startsAndOpensItsFileDialog_data()
{
    QTest::addColumn<bool>("takesRequests");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("clickWhileWaiting");
    QTest::addColumn<QString>("why");

    QTest::newRow("silent") << false << QString() << false << "the desktop portal has not answered";
    // Qt's portal theme asks the portal while the application object is made.
    QTest::newRow("silent, the session asks for the portal theme")
        << false << QStringLiteral("xdgdesktopportal") << false << "the desktop portal has not answered";
    QTest::newRow("takes the request, never shows the dialog")
        << true << QString() << false << "the desktop's file dialog did not show in 8 s";
    QTest::newRow("takes the request, the user clicks the greyed window")
        << true << QString() << true << "the user left the wait for the desktop's file dialog, which had not shown";
}

void TestSilentPortal::startsAndOpensItsFileDialog()
{
    QFETCH(bool, takesRequests);
    QFETCH(QString, theme);
    QFETCH(bool, clickWhileWaiting);
    QFETCH(QString, why);

    if (takesRequests)
        m_portal.start(qEnvironmentVariable("KESTO_FAKE_FILE_CHOOSER"), {QStringLiteral("never")});
    else
        m_portal.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(silentPortal)});
    QVERIFY2(m_portal.waitForReadyRead(TestTime::ms(10000)) && m_portal.readLine().startsWith("ready"),
             "the portal did not take its name (is python3-dbus installed?)");

    QTemporaryDir data;
    writeFile(data.filePath(QStringLiteral("config.json")), R"({"onboardingDone": true, "apiKey": "test-key"})");
    QProcessEnvironment env = AppProcess::environment(data.path(), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_desktop.path() + QStringLiteral(":/usr/local/share:/usr/share"));
    if (theme.isEmpty())
        env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), theme);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(qEnvironmentVariable("KESTO_APP"), {QStringLiteral("--reopen-screen"), QStringLiteral("vocabulary")});
    QVERIFY(app.waitForStarted());
    // Far below the bus's 25 s time-out that a start waiting on the portal takes.
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral(" ready\n"), 5000),
             qPrintable(QStringLiteral("not ready within 5 s beside a silent portal; log:\n") + AppLog::read(data.path())));
    QVERIFY2(AppLog::waitFor(data.path(),
                             takesRequests ? QStringLiteral("the desktop portal answered; file dialogs are the desktop's")
                                           : QStringLiteral("the desktop portal has not answered in 2 s"),
                             5000),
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

    // Where "Import" is: a twin of the window's content laid out here, on
    // the same display with the same fonts.
    AppState twinState;
    MainView twin(twinState, twinState.actions());
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.resize(windowSize);
    twinState.setScreen(Screen::vocabulary);
    twin.show();
    QCoreApplication::processEvents();
    auto* import = twin.findChild<QWidget*>(QStringLiteral("importWords"));
    QVERIFY(import && import->isVisible());
    const QPoint at = window.frame.topLeft() + import->mapTo(&twin, import->rect().center());
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    QTest::qWait(150);
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    if (clickWhileWaiting) {
        m_portal.setReadChannel(QProcess::StandardError);
        KESTO_WAIT_FOR(m_portal.canReadLine() || m_portal.waitForReadyRead(100), 10000,
                       QStringLiteral("the portal to be asked for the dialog"));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }

    // The window is given back within the time the portal's dialog has to
    // show, and the application's own dialog opens.
    QByteArray found;
    KESTO_WAIT_FOR(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QStringLiteral("^Import words$")},
                           &found),
                   15000, QStringLiteral("the file dialog \"Import words\""));
    const QString log = AppLog::read(data.path());
    QVERIFY2(log.contains(why + QStringLiteral("; the application shows its own file dialog"))
                 || (!takesRequests && log.contains(QStringLiteral("file dialogs are the application's own"))),
             qPrintable(log));
    // Escape as a hand presses it, in the dialog once it has the focus; a
    // dialog that shows before it takes keys (a loaded computer) gets it
    // again until it closes.
    const QString dialog = QString::fromLatin1(found.split('\n').constFirst());
    const auto open = [&] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("^Import words$")});
    };
    const auto escapeCloses = [&] {
        if (!open())
            return true;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return Wait::until([&] { return !open(); }, 2000);
    };
    KESTO_WAIT_FOR(escapeCloses(), 10000, QStringLiteral("the file dialog to close"));
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_MAIN(TestSilentPortal)
#include "TestSilentPortal.moc"
