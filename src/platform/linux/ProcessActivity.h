#pragma once

#include <sys/types.h>

// Whether a local process has gone quiet: every thread asleep and none of
// them run since the last look. An event-driven program sleeps only once it
// has handled every event it was sent.
namespace ProcessActivity {

// Waits until the process has been quiet for quietMs, or longer when this
// thread itself waits long for the processor (so may the programs that feed
// the process), at most timeoutMs; true once it is quiet or gone, false when
// it stayed busy or stopped. The longer wait stays short of a program's own
// periodic work (a blinking cursor), which would otherwise never leave room.
bool waitUntilQuiet(pid_t pid, int quietMs, int timeoutMs);

} // namespace ProcessActivity
