/*
 * Checks FileChooser::portalInstalled against data folders built for each row in two temporary
 * folders: the portal's service file goes in one and the back end's portal file in the other. The
 * call gets a bus address and the list of folders to search. Each row drops one of the three
 * inputs or changes the back end's interface list.
 */
#include "platform/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Whether the desktop's file chooser portal is there to ask, read from the
// data folders before the application connects to anything.
class TestFileChooser final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portalInstalled_data();
    void portalInstalled();
};

void TestFileChooser::portalInstalled_data()
{
    QTest::addColumn<QByteArray>("bus");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QByteArray>("backEnd");
    QTest::addColumn<bool>("expected");
    const QByteArray bus = "unix:path=/run/user/1000/bus";
    const QByteArray gtk = "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gtk\n"
                           "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.AppChooser;\n";
    QTest::newRow("portal with a file chooser") << bus << true << gtk << true;
    // The file chooser must be a whole item of the Interfaces list. As the last item, with no
    // separator after it, it still counts.
    QTest::newRow("file chooser last in the list")
        << bus << true << QByteArray("[portal]\nInterfaces=org.freedesktop.impl.portal.Print;org.freedesktop.impl.portal.FileChooser\n")
        << true;
    // A longer interface name that begins with FileChooser is not a file chooser, so this row
    // expects false.
    QTest::newRow("back end without a file chooser")
        << bus << true << QByteArray("[portal]\nInterfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.FileChooserX;\n")
        << false;
    QTest::newRow("no back end") << bus << true << QByteArray() << false;
    QTest::newRow("no portal service") << bus << false << gtk << false;
    // An empty bus address gives false even when both files are in place.
    QTest::newRow("no session bus") << QByteArray() << true << gtk << false;
}

void TestFileChooser::portalInstalled()
{
    QFETCH(QByteArray, bus);
    QFETCH(bool, service);
    QFETCH(QByteArray, backEnd);
    QFETCH(bool, expected);
    // The service and the back end may lie in different data folders.
    QTemporaryDir system;
    QTemporaryDir local;
    if (service) {
        QVERIFY(QDir(system.path()).mkpath(QStringLiteral("dbus-1/services")));
        QFile file(system.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")));
        // The service file is opened and left empty: only its presence matters to the check.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!backEnd.isEmpty()) {
        QVERIFY(QDir(local.path()).mkpath(QStringLiteral("xdg-desktop-portal/portals")));
        QFile file(local.filePath(QStringLiteral("xdg-desktop-portal/portals/gtk.portal")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(backEnd);
    }
    // The list starts with an empty path. The rows that expect true show that an empty entry does
    // not stop the search of the folders after it.
    QCOMPARE(FileChooser::portalInstalled(bus, {QString(), local.path(), system.path()}), expected);
}

QTEST_GUILESS_MAIN(TestFileChooser)
#include "TestFileChooser.moc"
