#pragma once

// The threads that hear the talk key and open the microphone ask the
// kernel to run them soon after they wake, even on a busy computer: a
// short time slice, which the kernel's fair scheduler (EEVDF) uses to pick
// and preempt for the thread sooner. Their share of the processor stays
// what it was, and no privilege is needed; older kernels ignore the request.
namespace ThreadLatency {

// For the calling thread. Keeps its nice value; failure changes nothing.
void wakePromptly();

} // namespace ThreadLatency
