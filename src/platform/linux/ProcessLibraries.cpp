/*
 * Searches the maps text for '/' followed by each name, so any mapped path containing it matches.
 */
#include "platform/linux/ProcessLibraries.h"

#include <QFile>

namespace ProcessLibraries {

bool loadedAny(pid_t pid, const QStringList& names)
{
    if (pid <= 0)
        return false;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    for (const QString& name : names) {
        // A longer name such as a versioned file also matches.
        if (all.contains(QByteArray('/' + name.toUtf8())))
            return true;
    }
    return false;
}

} // namespace ProcessLibraries
