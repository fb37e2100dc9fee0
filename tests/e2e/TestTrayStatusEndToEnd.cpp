// The built application's tray menu, read as a desktop's panel reads it
// (StatusNotifierItem and its exported menu, on a session bus of the test's
// own): a failed dictation puts its error there, and a Retry that succeeds,
// clicked on the History card, takes it away again.
#include "AppLog.h"
#include "AppProcess.h"
#include "FakeGemini.h"
#include "PrivateBus.h"
#include "ScreenWindows.h"
#include "TestMicrophone.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "screens/MainView.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Stands in for the panel's watcher: takes the items that register.
class FakeStatusNotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Always answers true, so anything reading the property sees a host ready to show items.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // Services in the order they registered, repeats included. menuLabels asks the last one.
    QStringList items;

public Q_SLOTS:
    // Records the caller-given name as is. No signal is sent from here.
    void RegisterStatusNotifierItem(const QString& service) { items << service; }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
};

class TestTrayStatusEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void successfulRetryClearsTheError();

private:
    // The labels of the tray menu, top to bottom, as the panel gets them.
    QStringList menuLabels() const;
    QJsonArray history() const;

    PrivateBus m_bus; // first: everything after talks to it
    QTemporaryDir m_data;
    FakeStatusNotifierWatcher m_watcher;
};

namespace {

// Walks one dbusmenu layout node depth-first: a structure of id, property map and array of
// children. Labels come out parent before children, top to bottom. A node without a "label" adds
// only its children's.
void collectLabels(const QDBusArgument& item, QStringList* labels)
{
    // The reads must nest in this order, structure then the array inside it, or the argument fails
    // to demarshal.
    item.beginStructure();
    int id = 0;
    QVariantMap properties;
    item >> id >> properties;
    if (properties.contains(QStringLiteral("label")))
        *labels << properties.value(QStringLiteral("label")).toString();
    item.beginArray();
    while (!item.atEnd()) {
        QDBusVariant child;
        item >> child;
        // Each child is wrapped in a variant holding another marshalled node, so it is unwrapped
        // before recursing.
        collectLabels(child.variant().value<QDBusArgument>(), labels);
    }
    item.endArray();
    item.endStructure();
}

} // namespace

QStringList TestTrayStatusEndToEnd::menuLabels() const
{
    // Before any item registered there is no one to ask. The empty list lets the polling checks
    // keep waiting.
    if (m_watcher.items.isEmpty())
        return {};
    // The newest registration is asked, at the /MenuBar path where the call expects the exported
    // menu.
    QDBusMessage call = QDBusMessage::createMethodCall(m_watcher.items.last(), QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"),
                                                       QStringLiteral("GetLayout"));
    // Parent 0 is the root, depth -1 asks for the whole tree, and an empty name list asks for all
    // properties.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // The reply carries a revision, then the layout. An error or a short reply gives an empty
    // list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    QStringList labels;
    collectLabels(reply.arguments().at(1).value<QDBusArgument>(), &labels);
    return labels;
}

QJsonArray TestTrayStatusEndToEnd::history() const
{
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("history.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing file or unparsable JSON gives an empty array, so polls on its size read 0 until
    // the application writes it.
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
}

void TestTrayStatusEndToEnd::successfulRetryClearsTheError()
{
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "KESTO_TEST_MIC_FIFO"})
        QVERIFY2(qEnvironmentVariableIsSet(name),
                 qPrintable(QStringLiteral("%1 is not set: start scripts/test-env").arg(QLatin1String(name))));
    QVERIFY2(m_bus.started(), "the test's own session bus did not start");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The fake watcher must be on the test's bus under its well-known name before the application
    // starts, so it is there when the application looks for it.
    QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                   | QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    TestMicrophone mic;
    mic.start();
    FakeGemini gemini;
    QVERIFY(gemini.listen());
    // Models requests always get the fallback. The two POSTs are answered in order: the first
    // dictation is refused with 403, and the retry gets text.
    gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));
    gemini.enqueue(FakeGemini::Reply::error(403, QStringLiteral("Permission denied")).on(QStringLiteral("POST")));
    gemini.enqueue(FakeGemini::Reply::text(QStringLiteral("Hello from the test microphone")).on(QStringLiteral("POST")));

    QFile settings(QDir(m_data.path()).filePath(QStringLiteral("config.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Onboarding is skipped. In toggle mode one key press starts recording and the next stops it.
    settings.write(R"({"onboardingDone": true, "apiKey": "test-key", "hotkeyMode": "toggle", "phoneServerEnabled": false})");
    settings.close();
    const QProcessEnvironment env = AppProcess::environment(m_data.path(), gemini.url());
    QProcess app;
    QVERIFY(AppProcess::start(app, env));
    QVERIFY2(AppLog::waitFor(m_data.path(), QStringLiteral("ready"), 20000), qPrintable(AppLog::read(m_data.path())));
    // First an item must register, then its menu must be readable with the Quit entry.
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher.items.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(menuLabels().contains(QStringLiteral("Quit")), 10000);

    // A dictation the service refuses: its error shows in the menu.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}), 0);
    QVERIFY2(AppLog::waitFor(m_data.path(), QStringLiteral("recording started"), 10000),
             qPrintable(AppLog::read(m_data.path())));
    // 1.5 s of speech, with the stop sent after that much time.
    mic.say(TestMicrophone::speech(1.5));
    QTest::qWait(1500);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+super")}), 0);
    // The refused dictation leaves exactly one history entry, carrying the error message.
    QTRY_COMPARE_WITH_TIMEOUT(history().size(), 1, 20000);
    const QString error = history().first().toObject().value(QStringLiteral("error")).toString();
    QVERIFY(!error.isEmpty());
    // Labels are joined so the error can be found as a substring of any one of them.
    QTRY_VERIFY_WITH_TIMEOUT(menuLabels().join(QLatin1Char(' ')).contains(error), 10000);

    // Retry on the History card, where a twin of the main window's content
    // over a copy of the same data says the button is.
    const std::optional<ScreenWindows::Window> window = AppProcess::bringMainWindowForward(app, env);
    QVERIFY(window);
    // The twin reads a copy of config, history and the entry's audio file, so it lays out the same
    // History card without touching the running application's data.
    QTemporaryDir twinData;
    for (const QString& name : {QStringLiteral("config.json"), QStringLiteral("history.json")})
        QVERIFY(QFile::copy(QDir(m_data.path()).filePath(name), QDir(twinData.path()).filePath(name)));
    const QString audio = history().first().toObject().value(QStringLiteral("audioFile")).toString();
    QVERIFY(QDir(twinData.path()).mkpath(QStringLiteral("audio")));
    QVERIFY(QFile::copy(QDir(m_data.path()).filePath(QStringLiteral("audio/") + audio),
                        QDir(twinData.path()).filePath(QStringLiteral("audio/") + audio)));
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    // Points the twin's data folder at the copy before its AppState is made.
    qputenv("KESTO_DATA_DIR", twinData.path().toLocal8Bit());
    AppState twinState;
    MainView twin(twinState, twinState.actions(), [](QWidget* parent) { return new QWidget(parent); }, true);
    // Laid out and shown off screen, at the real frame's size, so its geometry matches the real
    // window.
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.resize(window->frame.size());
    twin.show();
    QWidget* retry = nullptr;
    QTRY_VERIFY((retry = twin.findChild<QWidget*>(QStringLiteral("retryButton"))) && retry->isVisible());
    // The screen point is the frame's top-left plus the button's centre in twin coordinates. A
    // frame at (100, 50) and a centre at (300, 400) give a click at (400, 450).
    const QPoint at = window->frame.topLeft() + retry->mapTo(&twin, retry->rect().center());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    // The retried entry turns "done".
    QTRY_COMPARE_WITH_TIMEOUT(history().first().toObject().value(QStringLiteral("status")).toString(),
                              QStringLiteral("done"), 20000);
    // Exactly two POSTs: the refused dictation and the retry.
    QCOMPARE(gemini.requests(QStringLiteral("POST")).size(), 2);

    // The menu follows: no error line, and no failure in the status line.
    QStringList labels;
    // The last labels read are kept, so a timeout prints the menu as it was last seen.
    auto clear = [&] {
        labels = menuLabels();
        return labels.contains(QStringLiteral("Quit")) && !labels.join(QLatin1Char(' ')).contains(error)
            && !labels.contains(QStringLiteral("Something went wrong"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(clear(), qPrintable(labels.join(u'|')), 10000);

    mic.stop();
    // The process's ending is printed when it does not stop cleanly.
    QVERIFY2(AppProcess::stop(app), qPrintable(AppProcess::ending(app)));
}

QTEST_MAIN(TestTrayStatusEndToEnd)
#include "TestTrayStatusEndToEnd.moc"
