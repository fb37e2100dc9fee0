#pragma once

class QCoreApplication;

// SIGTERM, SIGINT and SIGHUP quit the event loop like the Quit item does, so
// a terminated application still runs its shutdown (the settings are saved,
// paused media plays again).
namespace TerminationSignals {

void install(QCoreApplication& app);
// The last of these signals this process received, 0 for none; safe to ask
// once the event loop has ended.
int received();

} // namespace TerminationSignals
