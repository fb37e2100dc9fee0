#include "platform/linux/ThreadLatency.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// The kernel's own layout; glibc has no wrapper for sched_setattr.
struct SchedAttr
{
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime; // for SCHED_OTHER: the slice asked for, in ns
    uint64_t deadline;
    uint64_t period;
};

// The shortest slice the kernel grants.
constexpr uint64_t sliceNs = 100000;

} // namespace

void ThreadLatency::wakePromptly()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return;
    SchedAttr attr{};
    attr.size = sizeof(attr);
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = sliceNs;
    ::syscall(SYS_sched_setattr, 0, &attr, 0);
}
