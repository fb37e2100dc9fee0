#include "platform/linux/X11TargetProof.h"

#include "platform/linux/ProcessActivity.h"
#include "platform/linux/X11ClientProcess.h"
#include "platform/linux/X11Ping.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>

#include <algorithm>

#include <poll.h>

namespace {

// Longest wait for the proof that a target read the keys; without it by
// then, nothing more that needs a new key meaning is typed into it (the rest
// goes by paste). Long enough for a target on a busy computer to answer,
// short enough that one that never goes quiet gets its text within seconds.
constexpr int proofTimeoutMs = 2500;
// Some clients (browsers) apply a new keyboard map from their own queue a
// moment after handling its notice.
constexpr int settleMs = 8;
// A target that answers no ping has read its keys once its process has
// slept this long without running.
constexpr int quietMs = 15;
// A client on another computer gives neither proof; this long is taken as
// enough for it to catch up.
constexpr int remoteWaitMs = 500;
// How long the display is left to others at a time while the answer is
// awaited (another thread may read it off the connection meanwhile).
constexpr int answerPollMs = 10;

// Sleeps for ms without the lock.
void sleepUnlocked(std::unique_lock<std::mutex>& lock, int ms)
{
    lock.unlock();
    QThread::msleep(ms);
    lock.lock();
}

} // namespace

namespace X11TargetProof {

bool await(Display* display, unsigned long window, bool newMap, unsigned long token,
           std::unique_lock<std::mutex>& lock, const std::function<void(XEvent&)>& other)
{
    // The second round trip comes back only after the server has written
    // out the events that the first one followed, to every client.
    XSync(display, False);
    XSync(display, False);
    Window focus = window;
    if (focus == 0) {
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None)
            return false;
    }
    const Window target = X11Ping::target(display, focus);
    if (!target) {
        const pid_t pid = X11ClientProcess::of(display, focus);
        if (pid != 0) {
            // Quiet twice, with a round trip between: the server may still
            // have held events for it (a full socket), and writes them out
            // before it answers.
            QElapsedTimer waited;
            waited.start();
            for (int pass = 0; pass < 2; ++pass) {
                if (pass > 0)
                    XSync(display, False);
                const int left = int(std::max<qint64>(1, proofTimeoutMs - waited.elapsed()));
                lock.unlock();
                const bool quiet = ProcessActivity::waitUntilQuiet(pid, quietMs, left);
                lock.lock();
                if (!quiet)
                    return false;
            }
            return true;
        }
        sleepUnlocked(lock, remoteWaitMs);
        return true;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    X11Ping::send(display, target, token);
    XFlush(display);

    bool answered = false;
    QElapsedTimer waited;
    waited.start();
    while (!answered && waited.elapsed() < proofTimeoutMs) {
        while (!answered && XPending(display)) {
            XEvent reply;
            XNextEvent(display, &reply);
            answered = X11Ping::isAnswer(display, reply, token);
            if (!answered)
                other(reply);
        }
        if (!answered) {
            lock.unlock();
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, int(std::clamp<qint64>(proofTimeoutMs - waited.elapsed(), 1, answerPollMs)));
            lock.lock();
        }
    }
    XSelectInput(display, root, NoEventMask);
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        other(event);
    }
    if (answered && newMap)
        sleepUnlocked(lock, settleMs);
    return answered;
}

} // namespace X11TargetProof
