/*
 * Posts desktop notifications and logs why any is dropped. post and postTagged both go through
 * send, which checks that a notification server is available before calling the platform show
 * function. withdraw calls the platform directly.
 */
#include "engine/Notifier.h"

#include "core/Log.h"
#include "platform/DesktopNotifications.h"

#include <functional>

namespace Notifier {

namespace {

bool send(const std::function<bool()>& show)
{
    QString error;
    if (!DesktopNotifications::isAvailable(&error)) {
        Log::write(QStringLiteral("notification dropped: ") + error);
        return false;
    }
    // show runs only after the server check passes, so a false here means the session bus refused
    // the notification.
    if (!show()) {
        Log::write(QStringLiteral("notification dropped: the session bus refused it"));
        return false;
    }
    return true;
}

} // namespace

bool post(const QString& title, const QString& body)
{
    return send([&] { return DesktopNotifications::show(title, body); });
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
