/*
 * Serves the desktop notification interface on a session bus connection of its own, exporting its
 * slots and signals. Notify() records each call and returns the notification's 1-based position as
 * its id, and invokeAction() uses the same numbering when it emits ActionInvoked.
 */
#include "FakeNotificationServer.h"

namespace {

const QString connectionName = QStringLiteral("kesto-fake-notifications");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    // Registered only when both steps succeed; if the object fails, && skips claiming the service.
    m_registered = m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
    // Dropping the named connection lets a later instance connect again under the same name.
    QDBusConnection::disconnectFromBus(connectionName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints,
                                    int timeout)
{
    notifications.append({appName, icon, summary, body, hints, timeout, actions});
    // replacesId is ignored, so every call gets a new id: the third notification gets 3.
    return uint(notifications.size());
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed.append(id);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("body")};
}

void FakeNotificationServer::invokeAction(int index, const QString& key)
{
    // Index 0 maps to id 1, the first Notify() result.
    Q_EMIT ActionInvoked(uint(index + 1), key);
}
