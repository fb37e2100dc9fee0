/*
 * Asks the kernel to kill the child with SIGKILL when its parent thread ends.
 */
#include "ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>

namespace ChildProcess {

void endsWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace ChildProcess
