// The talk key held where the sound server has no microphone, only the
// speakers' monitor: the pill says what the permissions window says; with a
// monitor as its default beside a microphone, it names that microphone and
// how to use it. Sources are named as people know them. The message stays
// after the key is let go as other failures do, however long it was held;
// the log lists the server's sources, and with the main window away a
// notification says it too.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "Wait.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "platform/Clock.h"
#include "shell/HUDView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestNoMicrophone final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void talkKeyWithoutAMicrophone_data();
    void talkKeyWithoutAMicrophone();

private:
    // The width of the app's pill window (52 high); 0 when none shows.
    static int pillWidth();

    // Made first: everything after talks to these, not the shared ones.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
};

namespace {

const QString monitor = QStringLiteral("testspeaker.monitor");
const QString words = QStringLiteral("No microphone found. Plug one in or turn one on.");

} // namespace

int TestNoMicrophone::pillWidth()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--classname"), QStringLiteral("kesto-viruz"),
                                             QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
    search.waitForFinished();
    static const QRegularExpression geometry(QStringLiteral(R"(Geometry: (\d+)x52\b)"));
    const QRegularExpressionMatch match = geometry.match(QString::fromUtf8(search.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void TestNoMicrophone::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    QVERIFY2(m_sound.started(), "the test's own sound server did not start");
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
}

void TestNoMicrophone::talkKeyWithoutAMicrophone_data()
{
    QTest::addColumn<bool>("microphoneBeside");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("only the speakers' monitor") << false << 800;
    QTest::newRow("a monitor as the default beside a microphone") << true << 800;
    // Far past the time a failure shows: it is still there when the key comes up.
    QTest::newRow("only the speakers' monitor, held 6 s") << false << 6000;
}

void TestNoMicrophone::talkKeyWithoutAMicrophone()
{
    QFETCH(bool, microphoneBeside);
    QFETCH(int, holdMs);
    QString module;
    const auto unload = qScopeGuard([&module] {
        if (!module.isEmpty())
            PrivateSoundServer::pactl({QStringLiteral("unload-module"), module});
    });
    if (microphoneBeside) {
        module = PrivateSoundServer::addPipeMicrophone(QStringLiteral("besidemic"),
                                                       m_dir.filePath(QStringLiteral("besidemic.fifo")));
        QVERIFY(!module.isEmpty());
    }
    // The names the sound server gives its sources, as the desktop's sound
    // settings show them.
    QString sources;
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("list"), QStringLiteral("sources")}, &sources));
    const auto described = [&sources](const QString& name) {
        const QRegularExpression entry(QStringLiteral("Name: ") + QRegularExpression::escape(name)
                                       + QStringLiteral("\\n\\s*Description: ([^\\n]+)"));
        return entry.match(sources).captured(1).trimmed();
    };
    const QString monitorName = described(monitor);
    const QString microphoneName = microphoneBeside ? described(QStringLiteral("besidemic")) : QString();
    QVERIFY(!monitorName.isEmpty() && monitorName != monitor);
    QVERIFY(!microphoneBeside || (!microphoneName.isEmpty() && microphoneName != QStringLiteral("besidemic")));
    QVERIFY(PrivateSoundServer::pactl({QStringLiteral("set-default-source"), monitor}));

    FakeNotificationServer notifications;
    QVERIFY(notifications.isRegistered());
    QTemporaryDir data;
    {
        QFile config(data.filePath(QStringLiteral("config.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"onboardingDone": true, "apiKey": "test-key"})");
    }
    QProcess app;
    QVERIFY(AppProcess::start(app, AppProcess::environment(data.path(), QStringLiteral("http://127.0.0.1:9"))));
    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral(" ready\n"), 20000), qPrintable(AppLog::read(data.path())));
    KESTO_WAIT_FOR(pillWidth() == HUDView::height, 10000, QStringLiteral("the idle pill"));

    // What the pill shows for the message: a twin laid out here.
    const QString heard = QStringLiteral("The system default input, %1, only hears what the computer plays.").arg(monitorName);
    const QString message = microphoneBeside
        ? QString(QStringLiteral("To dictate, choose %1 in Settings → Microphone or in the tray's Microphone menu. ")
                      .arg(microphoneName)
                  + heard)
        : QString(words + u' ' + heard);
    AppState twinState;
    twinState.setMessage(message);
    twinState.setPhase(AppState::Phase::failed);
    HUDView twin(twinState, HUDView::Layer::Content, Clock::system());
    const int failedWidth = twin.rowWidth(HUDView::Kind::failed);
    QCOMPARE(twin.messageLinesShown(HUDView::Kind::failed).join(u' '), message);

    // Held as a dictation is: past the hold time, then let go.
    QElapsedTimer held;
    held.start();
    QVERIFY(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+super")}) == 0);
    if (holdMs > 1000) {
        KESTO_WAIT_FOR(pillWidth() == failedWidth, 10000, QStringLiteral("the pill saying why while the key is held"));
        QTest::qWait(int(std::max<qint64>(0, holdMs - held.elapsed())));
    } else {
        QTest::qWait(holdMs);
    }
    QVERIFY(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+super")}) == 0);

    QVERIFY2(AppLog::waitFor(data.path(), QStringLiteral("recording did not start: ") + message, 10000),
             qPrintable(AppLog::read(data.path())));
    const QString log = AppLog::read(data.path());
    QVERIFY2(log.contains(monitor + QStringLiteral(" (monitor)"))
                 && log.contains(QStringLiteral("its default source is ") + monitor)
                 && log.contains(QStringLiteral("besidemic")) == microphoneBeside,
             qPrintable(log));
    KESTO_WAIT_FOR(pillWidth() == failedWidth, 5000,
                   QStringLiteral("the pill saying \"No microphone found\" (%1 wide, %2 now)").arg(failedWidth).arg(pillWidth()));
    // Let go, it is still there a moment later, and then goes by itself.
    QTest::qWait(1500);
    QVERIFY2(pillWidth() == failedWidth, "the failure left the pill as soon as the key was let go");
    KESTO_WAIT_FOR(pillWidth() == HUDView::height, 10000, QStringLiteral("the pill back to its idle circle"));

    // The main window is not on screen: the desktop says it too.
    KESTO_WAIT_FOR(!notifications.notifications.isEmpty(), 5000, QStringLiteral("a notification"));
    QCOMPARE(notifications.notifications.constFirst().summary, QStringLiteral("Recording did not start"));
    QCOMPARE(notifications.notifications.constFirst().body, message);

    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_MAIN(TestNoMicrophone)
#include "TestNoMicrophone.moc"
