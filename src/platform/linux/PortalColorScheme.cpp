/*
 * Follows the desktop's appearance color-scheme setting through the settings portal and reports
 * whether it is dark. The constructor asks for the current value without blocking and subscribes
 * to changes. Both answers go through set(), which emits changed() only when the flag flips.
 * Without a session bus, or when the read fails, noPreference() is emitted and the scheme stays
 * not dark.
 */
#include "platform/linux/PortalColorScheme.h"

#include "platform/linux/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

bool isDark(const QVariant& value)
{
    // Only 1 counts as dark; any other number, or a value that does not convert (toUInt gives 0),
    // reads as not dark.
    return PortalSettings::unwrap(value).toUInt() == 1;
}

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent)
    : DesktopColorScheme(parent)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        // Queued, so the signal reaches slots connected after the constructor returns.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT noPreference(QStringLiteral("no session bus")); },
                                  Qt::QueuedConnection);
        return;
    }
    m_settings = new PortalSettings(this);
    connect(m_settings, &PortalSettings::SettingChanged, this, &PortalColorScheme::onSettingChanged);
    // Asynchronous: a portal still coming up may take the whole D-Bus
    // timeout, and the first window must not wait for it.
    auto* watcher = new QDBusPendingCallWatcher(m_settings->asyncCall(QStringLiteral("Read"), appearance, colorScheme), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        // deleteLater, since the watcher is still emitting this signal.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            Q_EMIT noPreference(QStringLiteral("no desktop colour scheme (") + reply.error().name() + u')');
        else
            set(isDark(reply.argumentAt(0)));
    });
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearance && key == colorScheme)
        set(isDark(value.variant()));
}

void PortalColorScheme::set(bool dark)
{
    // Repeated values, such as a change signal matching the first read, emit nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed(dark);
}
