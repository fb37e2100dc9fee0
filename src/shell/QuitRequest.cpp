#include "shell/QuitRequest.h"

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

QString reason()
{
    if (const int signal = TerminationSignals::received())
        return QStringLiteral("signal %1").arg(signal);
    return asked ? QStringLiteral("the Quit item") : QString();
}

} // namespace QuitRequest
