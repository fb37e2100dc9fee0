#pragma once

#include <QProcess>

namespace ChildProcess {

// The process is killed when the test process ends, however it ends (a
// crash, Qt Test's watchdog): left running, a server of the test's own holds
// ctest's output pipe, and ctest waits on it. Called before start(), from
// the thread that starts it.
void endsWithTest(QProcess& process);

} // namespace ChildProcess
