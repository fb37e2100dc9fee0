/*
 * Keeps an Xlib connection of its own busy on a background thread, so a test can tell whether the
 * X server kept answering other clients while the application worked. The worker sends a no-op
 * request every 5 ms and waits for its answer, keeping the longest gap between answers and
 * stamping the time of the last one. A watchdog thread ends the process once that stamp is older
 * than the stall limit. Both threads start only when the display opens, and stop() joins them
 * before the destructor closes the connection.
 */
#include "DisplayPinger.h"

#include <QtGlobal>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>

void DisplayPinger::initThreads()
{
    XInitThreads();
}

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

DisplayPinger::DisplayPinger(qint64 stallMs)
    : m_display(XOpenDisplay(nullptr))
    , m_stallMs(stallMs)
{
    m_lastAnswerMs = nowMs();
    if (m_display) {
        m_thread = std::thread([this] { run(); });
        m_watchdog = std::thread([this] { watch(); });
    }
}

void DisplayPinger::watch()
{
    while (!m_stop) {
        if (nowMs() - m_lastAnswerMs > m_stallMs)
            qFatal("the display answered no other client for %lld ms: it froze while the text was typed",
                   qlonglong(nowMs() - m_lastAnswerMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

DisplayPinger::~DisplayPinger()
{
    stop();
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

void DisplayPinger::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void DisplayPinger::run()
{
    using Clock = std::chrono::steady_clock;
    Display* display = static_cast<Display*>(m_display);
    auto last = Clock::now();
    while (!m_stop) {
        XNoOp(display);
        // XSync waits for the server's reply, so the time taken after it is the time of an answer.
        XSync(display, False);
        const auto now = Clock::now();
        const qint64 gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        m_longestGapMs = std::max<qint64>(m_longestGapMs, gap);
        last = now;
        m_lastAnswerMs = nowMs();
        ++m_answers;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
