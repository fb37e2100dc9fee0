#include "engine/Notifier.h"

#include "core/Log.h"
#include "platform/DesktopNotifications.h"

#include <functional>

namespace Notifier {

namespace {

void send(const std::function<bool()>& show)
{
    QString error;
    if (!DesktopNotifications::isAvailable(&error)) {
        Log::write(QStringLiteral("notification dropped: ") + error);
        return;
    }
    if (!show())
        Log::write(QStringLiteral("notification dropped: the session bus refused it"));
}

} // namespace

void post(const QString& title, const QString& body)
{
    send([&] { return DesktopNotifications::show(title, body); });
}

void postTagged(const QString& tag, const QString& title, const QString& body)
{
    send([&] { return DesktopNotifications::showTagged(tag, title, body); });
}

void withdraw(const QString& tag)
{
    DesktopNotifications::withdraw(tag);
}

} // namespace Notifier
