#include "platform/linux/X11ClientProcess.h"

#include <QFile>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace X11ClientProcess {

pid_t of(Display* display, unsigned long window)
{
    int event = 0;
    int error = 0;
    if (window <= PointerRoot || !XResQueryExtension(display, &event, &error))
        return 0;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &spec, &count, &values) != Success)
        return 0;
    pid_t pid = 0;
    for (long i = 0; i < count; ++i) {
        if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID)
            pid = XResGetClientPid(&values[i]);
    }
    XResClientIdsDestroy(count, values);
    return pid > 0 ? pid : 0;
}

QStringList arguments(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QByteArray& argument : file.readAll().split('\0'))
        result << QString::fromLocal8Bit(argument);
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

} // namespace X11ClientProcess
