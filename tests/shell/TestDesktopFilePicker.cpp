#include "PortalDesktop.h"
#include "PrivateBus.h"
#include "TempDataDir.h"
#include "TestTime.h"

#include "core/Log.h"
#include "design/components/FocusRing.h"
#include "design/components/SButton.h"
#include "platform/FileChooser.h"
#include "shell/DesktopFilePicker.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

// File dialogs of the running application beside the desktop's portal: a
// cancel in the desktop's chooser, whichever way it came, ends the dialog
// with nothing chosen; a portal that kept its dialog from the user is not
// waited for again; and the control that opened a dialog has the keyboard
// focus back afterwards, with its ring.
class TestDesktopFilePicker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cancelInTheDesktopsChooserIsACancel_data();
    void cancelInTheDesktopsChooserIsACancel();
    void portalLeftByTheUserIsNotAskedAgain();
    void focusComesBackWithItsRing_data();
    void focusComesBackWithItsRing();

private:
    // Starts the fake portal, answering as args say, and waits until it owns its name.
    void startPortal(const QStringList& args);
    // The requests the portal was asked, one line each.
    QStringList portalRequests();
    // Calls whenever the application's own file dialog shows (which it then closes).
    void answerOwnDialogs(const std::function<void()>& shown);
    static QString log();

    PrivateBus m_bus; // first: the portal's name is claimed on it
    QTemporaryDir m_desktop;
    std::unique_ptr<TempDataDir> m_data;
    QProcess m_portal;
    QTimer m_ownDialogs;
    QStringList m_requests;
};

namespace {

// A chooser whose answer the test gives; the control in focus at the
// moment of the question is noted.
class FakeChooser final : public FileChooser
{
public:
    std::optional<QString> answer;
    QPointer<QWidget> focusedWhileAsked = nullptr;
    int asked = 0;

    bool ready() const override { return true; }
    std::optional<QString> openFile(quint64, const QString&, const QString&, QString* why) override
    {
        return respond(why);
    }
    std::optional<QString> saveFile(quint64, const QString&, const QString&, const QString&, QString* why) override
    {
        return respond(why);
    }
    void leave() override {}

private:
    std::optional<QString> respond(QString* why)
    {
        ++asked;
        focusedWhileAsked = QApplication::focusWidget();
        if (!answer && why)
            *why = QStringLiteral("the fake portal did not take it");
        return answer;
    }
};

} // namespace

void TestDesktopFilePicker::initTestCase()
{
    QVERIFY2(m_bus.started(), "no bus of its own");
    QVERIFY(PortalDesktop::install(m_desktop.path()));
    m_ownDialogs.setInterval(20);
}

void TestDesktopFilePicker::init()
{
    m_data = std::make_unique<TempDataDir>();
    Log::reset();
    m_requests.clear();
}

void TestDesktopFilePicker::cleanup()
{
    m_ownDialogs.stop();
    disconnect(&m_ownDialogs, nullptr, this, nullptr);
    if (m_portal.state() != QProcess::NotRunning) {
        m_portal.kill();
        m_portal.waitForFinished();
    }
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.portal.Desktop")));
    m_data.reset();
}

void TestDesktopFilePicker::startPortal(const QStringList& args)
{
    QString owner;
    QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [&owner](const QString&, const QString&, const QString& now) { owner = now; });
    m_portal.setReadChannel(QProcess::StandardOutput);
    m_portal.start(QStringLiteral(KESTO_FAKE_FILE_CHOOSER), args);
    QVERIFY(m_portal.waitForReadyRead(TestTime::ms(10000)) && m_portal.readLine().startsWith("ready"));
    QTRY_VERIFY(!owner.isEmpty());
    m_portal.setReadChannel(QProcess::StandardError);
}

QStringList TestDesktopFilePicker::portalRequests()
{
    while (m_portal.canReadLine())
        m_requests << QString::fromUtf8(m_portal.readLine()).trimmed();
    return m_requests;
}

void TestDesktopFilePicker::answerOwnDialogs(const std::function<void()>& shown)
{
    connect(&m_ownDialogs, &QTimer::timeout, this, [shown] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown();
            dialog->reject();
        }
    });
    m_ownDialogs.start();
}

QString TestDesktopFilePicker::log()
{
    Log::flush();
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestDesktopFilePicker::cancelInTheDesktopsChooserIsACancel_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<bool>("save");
    QTest::newRow("Cancel, opening") << "1" << false;
    QTest::newRow("Cancel, saving") << "1" << true;
    // The desktop's dialog closed with Escape or its close button.
    QTest::newRow("ended another way, opening") << "2" << false;
    QTest::newRow("ended another way, saving") << "2" << true;
}

void TestDesktopFilePicker::cancelInTheDesktopsChooserIsACancel()
{
    QFETCH(QString, response);
    QFETCH(bool, save);
    startPortal({response});
    DesktopFilePicker picker;
    QTRY_VERIFY(log().contains(QStringLiteral("the desktop portal answered")));
    int ownDialogs = 0;
    answerOwnDialogs([&ownDialogs] { ++ownDialogs; });

    QWidget window;
    window.resize(400, 300);
    window.show();
    const QString chosen = save ? picker.saveFile(&window, QStringLiteral("Export words"),
                                                  QDir::temp().filePath(QStringLiteral("words.txt")),
                                                  QStringLiteral("Text files (*.txt)"))
                                : picker.openFile(&window, QStringLiteral("Import words"),
                                                  QStringLiteral("Word lists (*.txt)"));
    QCOMPARE(chosen, QString());
    QCOMPARE(portalRequests().size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(ownDialogs, 0);
    QVERIFY2(!log().contains(QStringLiteral("shows its own file dialog")), qPrintable(log()));
    QVERIFY(window.isEnabled());
}

// The user presses Escape in the window that waits for a desktop's dialog
// that never shows: the application's own opens, and so does it at the
// next dialog at once, without asking the portal again.
void TestDesktopFilePicker::portalLeftByTheUserIsNotAskedAgain()
{
    startPortal({QStringLiteral("never")});
    DesktopFilePicker picker;
    QTRY_VERIFY(log().contains(QStringLiteral("the desktop portal answered")));
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTimer leave;
    connect(&leave, &QTimer::timeout, this, [&] {
        if (!portalRequests().isEmpty() && !window.isEnabled()) {
            leave.stop();
            QTest::keyClick(&window, Qt::Key_Escape);
        }
    });
    leave.start(20);
    int ownDialogs = 0;
    QStringList requestsAtOwnDialog;
    answerOwnDialogs([&] {
        ++ownDialogs;
        requestsAtOwnDialog << QString::number(portalRequests().size());
    });

    QCOMPARE(picker.openFile(&window, QStringLiteral("Import words"), QStringLiteral("Word lists (*.txt)")), QString());
    QCOMPARE(ownDialogs, 1);
    QVERIFY2(log().contains(QStringLiteral("the user left the wait for the desktop's file dialog, which had not shown; "
                                           "the application shows its own file dialog")),
             qPrintable(log()));

    QCOMPARE(picker.saveFile(&window, QStringLiteral("Export words"), QDir::temp().filePath(QStringLiteral("words.txt")),
                             QStringLiteral("Text files (*.txt)")),
             QString());
    QCOMPARE(ownDialogs, 2);
    // The second dialog asked nothing of the portal.
    QCOMPARE(requestsAtOwnDialog, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(portalRequests().size(), 1);
}

void TestDesktopFilePicker::focusComesBackWithItsRing_data()
{
    QTest::addColumn<bool>("desktopAnswers");
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("the desktop's dialog, focus by Tab") << true << true;
    QTest::newRow("the desktop's dialog, focus by a click") << true << false;
    QTest::newRow("the desktop does not take it, our dialog, focus by Tab") << false << true;
}

// The control that opened a dialog keeps the keyboard afterwards, and a
// keyboard user sees where it is as before: with the ring.
void TestDesktopFilePicker::focusComesBackWithItsRing()
{
    QFETCH(bool, desktopAnswers);
    QFETCH(bool, byKeyboard);
    auto chooser = std::make_unique<FakeChooser>();
    FakeChooser* fake = chooser.get();
    if (desktopAnswers)
        fake->answer = QString(); // the user cancelled
    DesktopFilePicker picker(std::move(chooser));
    answerOwnDialogs([] {});

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SButton(QStringLiteral("Add"), ButtonVariant::Primary);
    auto* import = new SButton(QStringLiteral("Import"), ButtonVariant::Secondary);
    column->addWidget(before);
    column->addWidget(import);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (byKeyboard) {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&window, Qt::Key_Tab);
    } else {
        QTest::mouseClick(import, Qt::LeftButton);
        import->setFocus(Qt::MouseFocusReason);
    }
    QCOMPARE(QApplication::focusWidget(), import);
    QCOMPARE(FocusRing::shownAround(import), byKeyboard);

    QCOMPARE(picker.openFile(import, QStringLiteral("Import words"), QStringLiteral("Word lists (*.txt)")), QString());
    QCOMPARE(fake->asked, 1);
    // Our own dialog gone, the window manager gives the window the front again.
    if (!window.isActiveWindow())
        QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::focusWidget(), import);
    QVERIFY(import->hasFocus());
    QCOMPARE(import->hasFocusRing(), byKeyboard);
    QCOMPARE(FocusRing::shownAround(import), byKeyboard);
}

QTEST_MAIN(TestDesktopFilePicker)
#include "TestDesktopFilePicker.moc"
