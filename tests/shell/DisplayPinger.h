#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

// A client of the X display of its own that asks the server for an answer
// again and again, on a thread of its own, and keeps the longest time it
// went without one.
class DisplayPinger final
{
public:
    // A display that answers nothing for stallMs ends the test there, with
    // a message: the process's own threads may be the ones stuck.
    explicit DisplayPinger(qint64 stallMs);
    ~DisplayPinger();
    DisplayPinger(const DisplayPinger&) = delete;
    DisplayPinger& operator=(const DisplayPinger&) = delete;

    // Makes Xlib thread-safe, as the application's X platform does at its
    // start (with a lock over the whole library for opening a connection);
    // before any other call of Xlib's in the process.
    static void initThreads();

    bool started() const { return m_display != nullptr; }
    void stop();
    qint64 answers() const { return m_answers; }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    void run();
    void watch();

    void* m_display = nullptr;
    std::thread m_thread;
    std::thread m_watchdog;
    qint64 m_stallMs = 0;
    std::atomic<qint64> m_lastAnswerMs{0};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_answers{0};
    std::atomic<qint64> m_longestGapMs{0};
};
