#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

// A target that stops reading its events for a while, as one left without
// the processor on a busy computer: after afterMs the process is stopped
// (SIGSTOP), forMs later it goes on (SIGCONT). Runs on a thread of its own,
// so the test's own thread may block meanwhile; the process always goes on
// again, at the latest when the stall is destroyed.
class ProcessStall final
{
public:
    ProcessStall(qint64 pid, int afterMs, int forMs);
    ~ProcessStall();

    ProcessStall(const ProcessStall&) = delete;
    ProcessStall& operator=(const ProcessStall&) = delete;

    // Whether the process has been stopped: from then on it runs nothing
    // until it goes on again.
    bool stopped() const;
    // Whether the process has been stopped and has gone on again.
    bool over() const;

private:
    std::thread m_thread;
    qint64 m_pid;
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_over{false};
};
