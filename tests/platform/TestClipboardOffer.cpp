#include "platform/linux/X11ClipboardOffer.h"

#include <QSignalSpy>
#include <QtTest>

#include <X11/Xlib.h>

// The desktop's clipboard offer on the test display, against another X
// client that takes the clipboard.
class TestClipboardOffer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void anEarlierOffersLossIsNotTheNewOnes();

private:
    // Another program takes the clipboard; the server has done it on return.
    void takeClipboard();

    Display* m_x = nullptr;
    Window m_window = 0;
};

void TestClipboardOffer::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "this test needs the X display of scripts/test-env");
    m_x = XOpenDisplay(nullptr);
    QVERIFY(m_x);
    m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
}

void TestClipboardOffer::cleanupTestCase()
{
    if (m_x)
        XCloseDisplay(m_x);
}

void TestClipboardOffer::takeClipboard()
{
    XSetSelectionOwner(m_x, XInternAtom(m_x, "CLIPBOARD", False), m_window, CurrentTime);
    XSync(m_x, False);
}

// A text nobody read stays offered until another program takes the
// clipboard; when the next text is offered right after that, before the
// interface thread has heard of it, the loss is the old text's: the new one
// still holds the clipboard, and its paste must not end as if it had been
// taken away.
void TestClipboardOffer::anEarlierOffersLossIsNotTheNewOnes()
{
    X11ClipboardOffer offer;
    QSignalSpy lost(&offer, &ClipboardOffer::lost);
    QString error;
    QVERIFY2(offer.offer(QStringLiteral("first"), false, &error), qPrintable(error));
    takeClipboard();
    QVERIFY2(offer.offer(QStringLiteral("second"), false, &error), qPrintable(error));
    // Whatever the owner's thread reported up to now is queued already.
    QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 0);
    // The new offer's own loss is told.
    takeClipboard();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
}

QTEST_GUILESS_MAIN(TestClipboardOffer)
#include "TestClipboardOffer.moc"
