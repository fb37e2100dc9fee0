/*
 * Decides whether a given rxvt-unicode process pastes with the question, from the X server's
 * resource string and that process's -xrm and -pe options. Each line is split at its first colon.
 * The last perl-ext-common wins, and the two lists are joined into one that is searched for the
 * extension's name, where an explicit removal overrides everything else.
 */
#include "platform/linux/RxvtPasteQuestion.h"

#include "platform/linux/X11ClientProcess.h"

#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace RxvtPasteQuestion {

namespace {

// The X resources the server holds for every client.
QStringList serverResources(Display* display)
{
    // The length is counted in 32-bit units, so up to 4 MiB are read. Format 8 means that count is
    // in bytes.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QStringList lines;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING,
                           &type, &format, &count, &after, &data)
            == Success
        && data && format == 8)
        lines = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), int(count)).split(QLatin1Char('\n'));
    if (data)
        XFree(data);
    return lines;
}

} // namespace

bool enabled(Display* display, pid_t pid)
{
    QStringList lines = serverResources(display);
    const QStringList arguments = X11ClientProcess::arguments(pid);
    QString extensions;
    // -xrm lines are appended after the server's, so they win for perl-ext-common below. -pe sets
    // the extensions first, so any perl-ext resource is then ignored.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-xrm"))
            lines << arguments[i + 1];
        else if (arguments[i] == QLatin1String("-pe"))
            extensions = arguments[i + 1];
    }
    // Without perl-ext-common, the common list is default, which turns the extension on.
    QString common = QStringLiteral("default");
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        // Keys are matched by their ending, so URxvt.perl-ext-common, URxvt*perl-ext-common and
        // *perl-ext-common all count.
        if (key.endsWith(QLatin1String("perl-ext-common")))
            common = value;
        else if (key.endsWith(QLatin1String("perl-ext")) && extensions.isEmpty())
            extensions = value;
    }
    QStringList names;
    for (const QString& name : QString(common + QLatin1Char(',') + extensions).split(QLatin1Char(',')))
        names << name.trimmed();
    // For example, a common list of default with the extensions -confirm-paste gives false, while
    // an empty common list with the extensions confirm-paste gives true.
    if (names.contains(QLatin1String("-confirm-paste")))
        return false;
    return names.contains(QLatin1String("default")) || names.contains(QLatin1String("confirm-paste"));
}

} // namespace RxvtPasteQuestion
