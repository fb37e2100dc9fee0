/*
 * Measures memory growth through /proc/self: the constructor resets the kernel's peak resident
 * size via clear_refs, then records VmRSS, and growthKiB() subtracts that from the VmHWM peak.
 */
#include "PeakMemory.h"

#include <QFile>

#include <cstring>

namespace {

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

PeakMemory::PeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1)
        m_before = statusKiB("VmRSS:");
}

qint64 PeakMemory::growthKiB() const
{
    return statusKiB("VmHWM:") - m_before;
}
