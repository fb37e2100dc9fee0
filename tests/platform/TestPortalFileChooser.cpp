/*
 * Runs FileChooser against the portal program named by KESTO_FAKE_FILE_CHOOSER on the test's own
 * bus. Each test starts that program, waits until it owns the portal's bus name, creates a chooser
 * and waits for its first answered signal before calling openFile or saveFile. The program's
 * standard output says when it is ready. Its standard error carries one line describing the
 * request it got, which the test compares with the expected text. Killing the program and waiting
 * until the name has no owner keeps one row's portal from answering the next.
 */
#include "PortalDesktop.h"
#include "PrivateBus.h"

#include "platform/FileChooser.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The desktop's file chooser asked over the bus, against a portal process
// that answers as the real one does: the request names the dialog's title,
// filters, name and folder, and the chosen file, or a cancel, comes back.
class TestPortalFileChooser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void asksThePortalAndTakesItsAnswer_data();
    void asksThePortalAndTakesItsAnswer();
    void leavesAPortalThatNeverShowsItsDialog_data();
    void leavesAPortalThatNeverShowsItsDialog();

private:
    PrivateBus m_bus;
    QTemporaryDir m_desktop;
};

// The private bus must be running before anything here looks up the session bus, or the tests
// would talk to the desktop's own portal.
void TestPortalFileChooser::initTestCase()
{
    QVERIFY2(m_bus.started(), "no bus of its own");
    QVERIFY(PortalDesktop::install(m_desktop.path()));
}

void TestPortalFileChooser::asksThePortalAndTakesItsAnswer_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("chosen");

    // The response is the portal's code: 0 for a choice, 1 for a cancel and 2 for any other end.
    // The request line shows Qt's filter syntax rewritten, for example "Word lists (*.txt
    // *.csv);;All (*)" becomes "Word lists: *.txt *.csv|All: *". The URI's %20 comes back as a
    // space in the chosen path.
    QTest::newRow("open") << false << "0" << "file:///tmp/my%20words.txt"
                          << "OpenFile title=Import words filters=Word lists: *.txt *.csv|All: * name= folder="
                          << "/tmp/my words.txt";
    // For a save, the suggested path is split into name=words.txt and folder=/home/u/Documents.
    QTest::newRow("save") << true << "0" << "file:///home/u/Export/words.txt"
                          << "SaveFile title=Export words filters=Text files: *.txt name=words.txt folder=/home/u/Documents"
                          << "/home/u/Export/words.txt";
    QTest::newRow("cancelled") << false << "1" << ""
                               << "OpenFile title=Import words filters=Word lists: *.txt *.csv|All: * name= folder="
                               << "";
    // Escape or the close button of the desktop's dialog.
    QTest::newRow("ended another way") << true << "2" << ""
                                       << "SaveFile title=Export words filters=Text files: *.txt name=words.txt folder=/home/u/Documents"
                                       << "";
}

void TestPortalFileChooser::asksThePortalAndTakesItsAnswer()
{
    QFETCH(bool, save);
    QFETCH(QString, response);
    QFETCH(QString, uri);
    QFETCH(QString, request);
    QFETCH(QString, chosen);

    QString owner;
    // The owner is tracked to know when the portal program has taken the name, and later when it
    // is gone.
    QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [&owner](const QString&, const QString&, const QString& now) { owner = now; });
    QProcess portal;
    portal.start(QStringLiteral(KESTO_FAKE_FILE_CHOOSER), {response, uri});
    // The program prints a ready line before it serves anything, so nothing is asked of a portal
    // that is not listening yet.
    QVERIFY(portal.waitForReadyRead(TestTime::ms(10000)) && portal.readLine().startsWith("ready"));
    QTRY_VERIFY(!owner.isEmpty());

    const auto chooser = FileChooser::create();
    QSignalSpy answered(chooser.get(), &FileChooser::answered);
    // The first answered signal, with an empty string, reports that the chooser found the portal.
    // Only then is it ready.
    QVERIFY(answered.wait());
    QCOMPARE(answered.constFirst().constFirst().toString(), QString());
    QVERIFY(chooser->ready());

    const std::optional<QString> result =
        save ? chooser->saveFile(0, QStringLiteral("Export words"), QStringLiteral("/home/u/Documents/words.txt"),
                                 QStringLiteral("Text files (*.txt)"), nullptr)
             : chooser->openFile(0, QStringLiteral("Import words"), QStringLiteral("Word lists (*.txt *.csv);;All (*)"),
                                 nullptr);
    QCOMPARE(result, std::optional<QString>(chosen));
    // The request line comes on standard error, apart from the ready line on standard output.
    portal.setReadChannel(QProcess::StandardError);
    QTRY_VERIFY(portal.canReadLine());
    QCOMPARE(QString::fromUtf8(portal.readLine()).trimmed(), request);

    portal.kill();
    portal.waitForFinished();
    // Waiting until the name is released keeps this row's portal from being the one the next row
    // reaches.
    QTRY_VERIFY(owner.isEmpty());
}

void TestPortalFileChooser::leavesAPortalThatNeverShowsItsDialog_data()
{
    QTest::addColumn<bool>("userLeaves");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("readyAfter");

    // In both rows the chooser expects to end up not ready.
    QTest::newRow("no dialog in time") << false << "the desktop's file dialog did not show in 8 s" << false;
    QTest::newRow("the user leaves")
        << true << "the user left the wait for the desktop's file dialog, which had not shown" << false;
}

// A portal that takes the request and never answers (its dialog opened on
// another display, or it hangs) must not keep the caller waiting for good.
void TestPortalFileChooser::leavesAPortalThatNeverShowsItsDialog()
{
    QFETCH(bool, userLeaves);
    QFETCH(QString, why);
    QFETCH(bool, readyAfter);

    QString owner;
    QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange);
    connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [&owner](const QString&, const QString&, const QString& now) { owner = now; });
    QProcess portal;
    // The "never" argument makes the program take the request and never answer.
    portal.start(QStringLiteral(KESTO_FAKE_FILE_CHOOSER), {QStringLiteral("never")});
    QVERIFY(portal.waitForReadyRead(TestTime::ms(10000)) && portal.readLine().startsWith("ready"));
    QTRY_VERIFY(!owner.isEmpty());

    const auto chooser = FileChooser::create();
    QSignalSpy answered(chooser.get(), &FileChooser::answered);
    QVERIFY(answered.wait());
    QVERIFY(chooser->ready());

    // The user leaves once the portal has the request.
    portal.setReadChannel(QProcess::StandardError);
    QTimer leave;
    // openFile has not returned when the timer fires, so the timer runs only while openFile
    // handles events. Checking canReadLine each 50 ms makes the leave come after the request line,
    // not before the portal has it.
    connect(&leave, &QTimer::timeout, this, [&] {
        if (userLeaves && portal.canReadLine())
            chooser->leave();
    });
    leave.start(50);
    QString reason;
    // In the row without a leave, the timer does nothing and openFile ends on its own wait, with
    // the 8 s reason.
    const std::optional<QString> result =
        chooser->openFile(0, QStringLiteral("Import words"), QStringLiteral("Word lists (*.txt)"), &reason);
    QCOMPARE(result, std::optional<QString>());
    QCOMPARE(reason, why);
    QCOMPARE(chooser->ready(), readyAfter);

    portal.kill();
    portal.waitForFinished();
    QTRY_VERIFY(owner.isEmpty());
}

QTEST_MAIN(TestPortalFileChooser)
#include "TestPortalFileChooser.moc"
