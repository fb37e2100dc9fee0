#pragma once

#include <sys/types.h>

// Whether a local process has gone quiet: every thread asleep and none of
// them run since the last look. An event-driven program sleeps only once it
// has handled every event it was sent.
namespace ProcessActivity {

// Waits until the process has been quiet for quietMs, at most timeoutMs;
// true once it is quiet or gone, false when it stayed busy or stopped.
bool waitUntilQuiet(pid_t pid, int quietMs, int timeoutMs);

} // namespace ProcessActivity
