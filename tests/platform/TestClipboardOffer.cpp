#include "platform/linux/X11ClipboardOffer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The desktop's clipboard offer on the test display, against another X
// client that takes the clipboard, and against reads of the text: only the
// read that the focused window's own program makes after the paste key is
// the paste, and an unstamped one long after the key is in doubt.
class TestClipboardOffer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void anEarlierOffersLossIsNotTheNewOnes();
    void anotherProgramsReadIsNotThePaste();
    void unstampedReadBeforeTheKeyIsNotThePaste();
    void lateUnstampedReadIsInDoubt();
    void ownAccordReadAfterTheKeyIsNotThePaste_data();
    void ownAccordReadAfterTheKeyIsNotThePaste();

private:
    // An offer to the focused test window, with its reports counted.
    struct Offer
    {
        X11ClipboardOffer offer;
        QSignalSpy taken{&offer, &ClipboardOffer::taken};
        QSignalSpy inDoubt{&offer, &ClipboardOffer::takenInDoubt};

        bool of(const QString& text)
        {
            QString error;
            const bool offered = offer.offer(text, false, &error);
            if (!offered)
                qWarning("%s", qPrintable(error));
            return offered;
        }
    };

    // Another program takes the clipboard; the server has done it on return.
    void takeClipboard();
    // The test's own window takes the keyboard focus: its program is the
    // target of the offers made next.
    void focusTarget();
    // The target asks for the clipboard's text, stamped with time (or
    // CurrentTime); the server has passed the request on when it returns.
    void askAsTarget(Time time);
    // The answer to that request, while the offer's reports come in.
    QByteArray targetsAnswer();
    // Both: the text the target reads, stamped with time.
    QByteArray readAsTarget(Time time);
    // The server's time now.
    Time serverTime();

    Display* m_x = nullptr;
    Window m_window = 0;
    Window m_target = 0;
};

void TestClipboardOffer::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "this test needs the X display of scripts/test-env");
    m_x = XOpenDisplay(nullptr);
    QVERIFY(m_x);
    m_window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
    m_target = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(m_x, m_target, PropertyChangeMask);
    XMapWindow(m_x, m_target);
    XSync(m_x, False);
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

void TestClipboardOffer::focusTarget()
{
    XSetInputFocus(m_x, m_target, RevertToParent, CurrentTime);
    XSync(m_x, False);
}

Time TestClipboardOffer::serverTime()
{
    const Atom stamp = XInternAtom(m_x, "KESTO_TEST_TIME", False);
    XChangeProperty(m_x, m_target, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    do
        XWindowEvent(m_x, m_target, PropertyChangeMask, &event);
    while (event.xproperty.atom != stamp);
    return event.xproperty.time;
}

void TestClipboardOffer::askAsTarget(Time time)
{
    XConvertSelection(m_x, XInternAtom(m_x, "CLIPBOARD", False), XInternAtom(m_x, "UTF8_STRING", False),
                      XInternAtom(m_x, "KESTO_TEST_READ", False), m_target, time);
    XSync(m_x, False);
}

QByteArray TestClipboardOffer::targetsAnswer()
{
    XEvent event;
    QDeadlineTimer deadline(TestTime::ms(5000));
    while (!XCheckTypedWindowEvent(m_x, m_target, SelectionNotify, &event)) {
        if (deadline.hasExpired())
            return {};
        QTest::qWait(5);
    }
    if (event.xselection.property == None)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray value;
    if (XGetWindowProperty(m_x, m_target, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data)
            == Success
        && data)
        value = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return value;
}

QByteArray TestClipboardOffer::readAsTarget(Time time)
{
    askAsTarget(time);
    return targetsAnswer();
}

// A clipboard manager (or any other program) reading the new clipboard
// right after the paste key gets the text, but the target has not pasted:
// the user's clipboard must not come back before the target's own read.
void TestClipboardOffer::anotherProgramsReadIsNotThePaste()
{
    focusTarget();
    Offer offer;
    QVERIFY(offer.of(QStringLiteral("Привет, the text")));
    offer.offer.keySent();
    QProcess reader;
    reader.start(qEnvironmentVariable("KESTO_CLIPBOARD_READER"), QStringList());
    QVERIFY(reader.waitForFinished(TestTime::ms(10000)));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("Привет, the text"));
    QTest::qWait(500);
    QCOMPARE(offer.taken.count() + offer.inDoubt.count(), 0);
    QCOMPARE(QString::fromUtf8(readAsTarget(CurrentTime)), QStringLiteral("Привет, the text"));
    QTRY_COMPARE_WITH_TIMEOUT(offer.taken.count(), 1, 5000);
}

// A target that reads a new clipboard of its own accord, with no time, is
// not pasting, even when its read reaches the owner only after the paste
// key went out; its read after the key is the paste.
void TestClipboardOffer::unstampedReadBeforeTheKeyIsNotThePaste()
{
    focusTarget();
    Offer offer;
    QVERIFY(offer.of(QStringLiteral("the text")));
    askAsTarget(CurrentTime);
    offer.offer.keySent();
    QCOMPARE(targetsAnswer(), QByteArray("the text"));
    QTest::qWait(500);
    QCOMPARE(offer.taken.count() + offer.inDoubt.count(), 0);
    QCOMPARE(readAsTarget(CurrentTime), QByteArray("the text"));
    QTRY_COMPARE_WITH_TIMEOUT(offer.taken.count(), 1, 5000);
    QCOMPARE(offer.inDoubt.count(), 0);
}

// A target that wakes long after the paste key and reads with no time may
// be reading of its own accord, or making the first of several reads of its
// paste: the text stays offered, in doubt; its read stamped after the key
// is the paste.
void TestClipboardOffer::lateUnstampedReadIsInDoubt()
{
    focusTarget();
    Offer offer;
    QVERIFY(offer.of(QStringLiteral("the text")));
    offer.offer.keySent();
    // Longer than a target that keeps up takes.
    QTest::qWait(3000);
    QCOMPARE(readAsTarget(CurrentTime), QByteArray("the text"));
    QTRY_COMPARE_WITH_TIMEOUT(offer.inDoubt.count(), 1, 5000);
    QCOMPARE(offer.taken.count(), 0);
    QCOMPARE(readAsTarget(serverTime()), QByteArray("the text"));
    QTRY_COMPARE_WITH_TIMEOUT(offer.taken.count(), 1, 5000);
}

void TestClipboardOffer::ownAccordReadAfterTheKeyIsNotThePaste_data()
{
    QTest::addColumn<bool>("afterStall");
    QTest::newRow("read before an earlier key") << false;
    QTest::newRow("read twice after a stall") << true;
}

// Chromium reads every new clipboard of its own accord, with no time; on a
// busy computer that read reaches the owner after the paste key, and taken
// for the paste it would give the clipboard back before the real read. Once
// the target has shown it reads so, its first read of each text is no paste.
void TestClipboardOffer::ownAccordReadAfterTheKeyIsNotThePaste()
{
    QFETCH(bool, afterStall);
    focusTarget();
    Offer offer;
    QVERIFY(offer.of(QStringLiteral("the earlier text")));
    if (afterStall) {
        offer.offer.keySent();
        // Woken long after the key, it reads twice: of its own accord and
        // for the paste, in either order.
        QTest::qWait(3000);
        QCOMPARE(readAsTarget(CurrentTime), QByteArray("the earlier text"));
        QTRY_COMPARE_WITH_TIMEOUT(offer.inDoubt.count(), 1, 5000);
        QCOMPARE(readAsTarget(CurrentTime), QByteArray("the earlier text"));
        QTRY_COMPARE_WITH_TIMEOUT(offer.inDoubt.count(), 2, 5000);
    } else {
        QCOMPARE(readAsTarget(CurrentTime), QByteArray("the earlier text"));
        offer.offer.keySent();
        QCOMPARE(readAsTarget(CurrentTime), QByteArray("the earlier text"));
        QTRY_COMPARE_WITH_TIMEOUT(offer.taken.count(), 1, 5000);
    }
    const int taken = offer.taken.count();
    QVERIFY(offer.of(QStringLiteral("the text")));
    offer.offer.keySent();
    QCOMPARE(readAsTarget(CurrentTime), QByteArray("the text"));
    QTest::qWait(500);
    QCOMPARE(offer.taken.count(), taken);
    QCOMPARE(readAsTarget(CurrentTime), QByteArray("the text"));
    QTRY_COMPARE_WITH_TIMEOUT(offer.taken.count(), taken + 1, 5000);
}

QTEST_GUILESS_MAIN(TestClipboardOffer)
#include "TestClipboardOffer.moc"
