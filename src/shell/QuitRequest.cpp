/*
 * Keeps one flag for a quit that the user asked for, set by ask() or by a quit key reported
 * through the display events. reason() names a received termination signal first, then that flag.
 */
#include "shell/QuitRequest.h"

#include "platform/DisplayEvents.h"
#include "shell/TerminationSignals.h"

#include <QCoreApplication>

namespace QuitRequest {

namespace {

bool asked = false;

} // namespace

void ask()
{
    asked = true;
    QCoreApplication::quit();
}

void listenUntilTrial()
{
    DisplayEvents::watchCtrlKey(Qt::Key_Q);
}

void hearPending()
{
    DisplayEvents::takeInPending();
    // Once set, the flag stays set; a later call without the key does not clear it.
    asked = asked || DisplayEvents::watchedKeyPressed();
}

QString reason()
{
    hearPending();
    if (const int signal = TerminationSignals::received())
        return QStringLiteral("signal %1").arg(signal);
    return asked ? QStringLiteral("the Quit item") : QString();
}

} // namespace QuitRequest
