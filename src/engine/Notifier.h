#pragma once

#include <QString>

// Desktop notifications for failed dictations. Main thread.
namespace Notifier {

// Shows a notification; without a server it is dropped, with a log line,
// and false comes back.
bool post(const QString& title, const QString& body);
// The same, replacing the one posted under tag, until withdraw(tag).
void postTagged(const QString& tag, const QString& title, const QString& body);
void withdraw(const QString& tag);

} // namespace Notifier
