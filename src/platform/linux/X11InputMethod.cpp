#include "platform/linux/X11InputMethod.h"

#include "platform/linux/X11ClientProcess.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Whether the XIM server of this name runs (owns its selection).
bool ximServerRuns(Display* display, const QByteArray& name)
{
    const QByteArray selection = "@server=" + name;
    const Atom atom = XInternAtom(display, selection.constData(), True);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

// Whether any XIM server has put itself in the root window's list.
bool anyXimServer(Display* display)
{
    const Atom list = XInternAtom(display, "XIM_SERVERS", True);
    if (list == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data)
            != Success
        || !data)
        return false;
    bool running = false;
    const Atom* servers = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !running; ++i)
        running = XGetSelectionOwner(display, servers[i]) != None;
    XFree(data);
    return running;
}

// A toolkit's input module that reads keys itself: not its built-in
// composing, and not XIM (told by XMODIFIERS).
bool ownModule(const QByteArray& name)
{
    static const QList<QByteArray> builtIn{"", "simple", "none", "gtk-im-context-simple", "compose", "xim"};
    return !builtIn.contains(name);
}

} // namespace

namespace X11InputMethod {

bool between(Display* display, quint64 window)
{
    const pid_t pid = window ? X11ClientProcess::of(display, window) : 0;
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (pid <= 0 || !environment.open(QIODevice::ReadOnly))
        return anyXimServer(display);
    QByteArray modifiers;
    bool module = false;
    for (const QByteArray& entry : environment.readAll().split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray name = entry.left(equals);
        const QByteArray value = entry.mid(equals + 1).trimmed();
        if (name == "XMODIFIERS")
            modifiers = value;
        else if (name == "GTK_IM_MODULE" || name == "QT_IM_MODULE")
            module = module || ownModule(value);
    }
    if (module)
        return true;
    // "@im=name"; "@im=none" and no server of that name: no input method.
    const qsizetype at = modifiers.indexOf("@im=");
    if (at < 0)
        return false;
    QByteArray name = modifiers.mid(at + 4);
    name = name.left(name.indexOf('@') < 0 ? name.size() : name.indexOf('@'));
    return !name.isEmpty() && name != "none" && ximServerRuns(display, name);
}

} // namespace X11InputMethod
