#include "platform/linux/X11ClipboardOffer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <X11/Xlib.h>

#include <memory>

// The application's clipboard offer lives until the process exits, after
// the application object: it still gives up its window, and with it the
// clipboard, when it goes then.
class TestClipboardOfferExit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesUpTheClipboardAfterTheApplication();
};

void TestClipboardOfferExit::givesUpTheClipboardAfterTheApplication()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "this test needs the X display of scripts/test-env");
    Display* x = XOpenDisplay(nullptr);
    QVERIFY(x);
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);

    int argc = 1;
    char name[] = "TestClipboardOfferExit";
    char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    auto offer = std::make_unique<X11ClipboardOffer>();
    QString error;
    QVERIFY2(offer->offer(QStringLiteral("kesto"), false, &error), qPrintable(error));
    QVERIFY(XGetSelectionOwner(x, clipboard) != None);

    app.reset();
    offer.reset();
    // The server hears the offer's connection close on its own time.
    const QDeadlineTimer deadline(10000);
    while (XGetSelectionOwner(x, clipboard) != None && !deadline.hasExpired())
        QThread::msleep(20);
    const bool released = XGetSelectionOwner(x, clipboard) == None;
    XCloseDisplay(x);
    QVERIFY2(released, "the clipboard is still held 10 s after the offer went: its X connection stayed open once "
                       "the application object was gone");
}

QTEST_APPLESS_MAIN(TestClipboardOfferExit)
#include "TestClipboardOfferExit.moc"
