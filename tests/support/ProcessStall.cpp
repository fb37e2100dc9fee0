/*
 * A worker thread sleeps, stops the process with SIGSTOP, sleeps again and sends SIGCONT, setting
 * two atomic flags that the test thread polls.
 */
#include "ProcessStall.h"

#include <chrono>

#include <signal.h>

ProcessStall::ProcessStall(qint64 pid, int afterMs, int forMs)
    : m_pid(pid)
{
    m_thread = std::thread([this, afterMs, forMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ::kill(pid_t(m_pid), SIGSTOP);
        m_stopped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(forMs));
        ::kill(pid_t(m_pid), SIGCONT);
        m_over = true;
    });
}

ProcessStall::~ProcessStall()
{
    // Joining blocks until the thread has sent its SIGCONT, so destroying a stall early can take
    // up to afterMs plus forMs.
    m_thread.join();
    ::kill(pid_t(m_pid), SIGCONT);
}

bool ProcessStall::stopped() const
{
    return m_stopped;
}

bool ProcessStall::over() const
{
    return m_over;
}
