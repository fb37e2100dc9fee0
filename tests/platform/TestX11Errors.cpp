#include "platform/KeyGrabs.h"
#include "platform/linux/X11Display.h"

#include <QtTest>

#include <atomic>
#include <thread>

// Last: Xlib's macros (Bool, None...) clash with Qt's headers.
#include <X11/Xlib.h>

// Protocol errors are told to the connection that made them: the process's
// threads check their own requests at the same time (the talk-key check, the
// typing, the clipboard), and another thread's error, or its clearing of
// one, must not answer for them.
class TestX11Errors final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void anErrorIsItsConnectionsOwn();
    void aTakenKeyIsFoundWhileAnotherThreadErrs();
};

namespace {

// The id of a window that was made and destroyed: a request on it fails
// with BadWindow.
Window goneWindow(Display* display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    XSync(display, False);
    return window;
}

// Asks about a window that is gone, so that an error is recorded on display.
void provokeError(Display* display, Window gone)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, gone, &attributes);
    XSync(display, False);
}

} // namespace

void TestX11Errors::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
}

void TestX11Errors::anErrorIsItsConnectionsOwn()
{
    Display* first = X11Display::open(nullptr);
    Display* second = X11Display::open(nullptr);
    QVERIFY(first && second);
    provokeError(first, goneWindow(first));
    QVERIFY2(X11Display::takeLastError(second) == 0, "another connection's error was told to this one");
    QVERIFY2(X11Display::takeLastError(first) == BadWindow, "clearing another connection's error cleared this one's");
    QCOMPARE(X11Display::takeLastError(first), 0);
    X11Display::close(second);
    X11Display::close(first);
}

void TestX11Errors::aTakenKeyIsFoundWhileAnotherThreadErrs()
{
    // Another client holds Super alone, as a desktop's shortcut daemon does.
    Display* other = XOpenDisplay(nullptr);
    QVERIFY(other);
    const KeyCode superLeft = XKeysymToKeycode(other, XStringToKeysym("Super_L"));
    QVERIFY(superLeft != 0);
    XGrabKey(other, superLeft, 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    // Meanwhile a thread of this process keeps meeting and clearing errors
    // on its own connection.
    std::atomic<bool> stop{false};
    std::thread erring([&stop] {
        Display* display = X11Display::open(nullptr);
        if (!display)
            return;
        const Window gone = goneWindow(display);
        while (!stop) {
            X11Display::takeLastError(display);
            provokeError(display, gone);
            X11Display::takeLastError(display);
        }
        X11Display::close(display);
    });
    int missed = 0;
    constexpr int checks = 1000;
    for (int i = 0; i < checks; ++i) {
        const std::optional<bool> taken = KeyGrabs::takenByAnother(KeySource::Function);
        if (taken != std::optional<bool>(true))
            ++missed;
    }
    stop = true;
    erring.join();
    XCloseDisplay(other);
    QVERIFY2(missed == 0, qPrintable(QStringLiteral("the key another client holds went unseen in %1 of %2 checks, "
                                                    "its error taken by another thread")
                                         .arg(missed)
                                         .arg(checks)));
}

QTEST_GUILESS_MAIN(TestX11Errors)
#include "TestX11Errors.moc"
