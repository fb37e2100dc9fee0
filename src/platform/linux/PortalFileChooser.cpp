#include "platform/linux/PortalFileChooser.h"

#include "platform/linux/X11Display.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString serviceFile = QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service");
// The chooser's method answers with its request at once, whatever the user
// then does; a portal that has not by then is not going to.
constexpr int methodTimeoutMs = 5000;

// How often the wait looks for the portal's dialog on screen.
constexpr int lookMs = 250;
// A dialog closed answers at once; after this long without an answer none
// is coming.
constexpr int closedDialogMs = 2000;

// Whether a window the desktop shows for parent (one that names it as the
// window it belongs to) is on screen: the portal's dialog. Window managers
// put a client's window in a frame or two of their own.
bool shownFor(Display* display, Window window, Window parent, int depth)
{
    Window transientFor = 0;
    XWindowAttributes attributes;
    if (XGetTransientForHint(display, window, &transientFor) && transientFor == parent
        && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        return true;
    if (depth == 0)
        return false;
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &up, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = shownFor(display, children[i], parent, depth - 1);
    if (children)
        XFree(children);
    return found;
}

// A back end's description lists what it implements, e.g.
// "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.Print;".
bool offersFileChooser(const QString& portalFile)
{
    QFile file(portalFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*Interfaces\s*=.*\borg\.freedesktop\.impl\.portal\.FileChooser\s*(;|$))"),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).hasMatch();
}

// One pattern of a filter as the portal takes it, (us): 0 means a glob.
struct PortalGlob {
    uint kind = 0;
    QString pattern;
};

// One filter: a name and its patterns, (sa(us)).
struct PortalFilter {
    QString name;
    QList<PortalGlob> globs;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalGlob& glob)
{
    argument.beginStructure();
    argument << glob.kind << glob.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalGlob& glob)
{
    argument.beginStructure();
    argument >> glob.kind >> glob.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.globs;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.globs;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalGlob)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

// "Text (*.txt *.text);;All (*)" -> one portal filter per entry.
QList<PortalFilter> portalFilters(const QString& filter)
{
    static const QRegularExpression entry(QStringLiteral(R"(^(.*?)\s*\(([^)]*)\)\s*$)"));
    QList<PortalFilter> filters;
    for (const QString& part : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = entry.match(part);
        const QString name = match.hasMatch() ? match.captured(1) : part.trimmed();
        const QStringList patterns = match.hasMatch() ? match.captured(2).split(u' ', Qt::SkipEmptyParts)
                                                      : QStringList{part.trimmed()};
        PortalFilter one{name, {}};
        for (const QString& pattern : patterns)
            one.globs.append({0, pattern});
        filters.append(one);
    }
    return filters;
}

void addFilters(QVariantMap& options, const QString& filter)
{
    const QList<PortalFilter> filters = portalFilters(filter);
    if (filters.isEmpty())
        return;
    options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.constFirst()));
}

// The portal takes folders as bytes ending in a zero byte.
QByteArray folderBytes(const QString& folder)
{
    QByteArray bytes = QFile::encodeName(folder);
    bytes.append('\0');
    return bytes;
}

} // namespace

PortalRequest::PortalRequest(const QString& path, QObject* parent)
    : QDBusAbstractInterface(portalService, path, "org.freedesktop.portal.Request", QDBusConnection::sessionBus(),
                             parent)
{
}

PortalFileChooser::PortalFileChooser(QObject* parent)
    : FileChooser(parent)
{
    qDBusRegisterMetaType<PortalGlob>();
    qDBusRegisterMetaType<QList<PortalGlob>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

void PortalFileChooser::ask()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT answered(QStringLiteral("no session bus")); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << chooserInterface << QStringLiteral("version");
    // The bus's own timeout: a portal still coming up is taken when it does.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            Q_EMIT answered(QStringLiteral("the desktop portal has no file chooser (") + reply.error().name() + u')');
            return;
        }
        m_ready = true;
        Q_EMIT answered({});
    });
}

std::optional<QString> PortalFileChooser::openFile(quint64 parentWindow, const QString& title, const QString& filter,
                                                   QString* why)
{
    QVariantMap options;
    addFilters(options, filter);
    return choose(QStringLiteral("OpenFile"), parentWindow, title, options, why);
}

std::optional<QString> PortalFileChooser::saveFile(quint64 parentWindow, const QString& title,
                                                   const QString& suggestedPath, const QString& filter, QString* why)
{
    const QFileInfo suggested(suggestedPath);
    QVariantMap options;
    addFilters(options, filter);
    options.insert(QStringLiteral("current_name"), suggested.fileName());
    if (!suggested.path().isEmpty())
        options.insert(QStringLiteral("current_folder"), folderBytes(suggested.absolutePath()));
    return choose(QStringLiteral("SaveFile"), parentWindow, title, options, why);
}

void PortalFileChooser::leave()
{
    // A dialog on screen is the user's to answer; only one that never
    // showed is left behind, and with it the portal: the next dialog is ours
    // at once rather than another wait for one that does not come.
    if (m_waiting && !m_dialogShown()) {
        m_ready = false;
        abandon(QStringLiteral("the user left the wait for the desktop's file dialog, which had not shown"));
    }
}

void PortalFileChooser::abandon(const QString& why)
{
    m_why = why;
    if (m_waiting)
        m_waiting->quit();
}

std::optional<QString> PortalFileChooser::choose(const QString& method, quint64 parentWindow, const QString& title,
                                                 QVariantMap options, QString* why)
{
    if (!m_ready || m_waiting) {
        if (why)
            *why = m_ready ? QStringLiteral("another file dialog of the desktop is open")
                           : QStringLiteral("the desktop portal has not answered");
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request's path is known before the call, so its answer cannot
    // arrive before we listen: /org/freedesktop/portal/desktop/request/<sender>/<token>.
    const QString token = QStringLiteral("kesto%1").arg(++m_requests);
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);

    QEventLoop loop;
    std::optional<QString> chosen;
    QPointer<PortalRequest> request;
    const auto listen = [&](const QString& path) {
        delete request;
        request = new PortalRequest(path, &loop);
        connect(request, &PortalRequest::Response, &loop, [&](uint response, const QVariantMap& results) {
            // 0: chosen; 1: cancelled; 2: ended another way, which is how
            // the desktop's dialog answers Escape or its close button. The
            // user has seen the dialog and left it: nothing chosen, and no
            // second dialog of ours.
            if (response == 0) {
                const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
                chosen = uris.isEmpty() ? QString() : QUrl(uris.constFirst()).toLocalFile();
            } else {
                chosen = QString();
            }
            loop.quit();
        });
    };
    listen(portalPath + QStringLiteral("/request/") + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method);
    call << (parentWindow ? QStringLiteral("x11:") + QString::number(parentWindow, 16) : QString()) << title << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, methodTimeoutMs), &loop);
    connect(watcher, &QDBusPendingCallWatcher::finished, &loop, [&, watcher] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            m_ready = false;
            m_why = QStringLiteral("the desktop portal refused the file dialog (") + reply.error().name() + u')';
            loop.quit();
        } else if (reply.value().path() != request->path()) {
            // Older portals choose the path themselves.
            listen(reply.value().path());
        }
    });

    // A portal that took the request may still never show its dialog (it
    // opened on another display, or it hangs): the window that waits must
    // not stay locked, so the wait lasts only while the dialog is on screen.
    QString displayError;
    Display* display = parentWindow ? X11Display::open(&displayError) : nullptr;
    m_dialogShown = [display, parentWindow] {
        return display && shownFor(display, DefaultRootWindow(display), Window(parentWindow), 3);
    };
    QElapsedTimer unseen;
    unseen.start();
    bool seen = false;
    // The portal's front process gone while its dialog is open: what the
    // user chooses there can no longer reach us.
    bool frontGone = false;
    QDBusServiceWatcher front(portalService, bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(&front, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        frontGone = true;
        // A dialog that went with it leaves the choice unmade: asked again
        // at once, by our own dialog.
        if (!m_dialogShown())
            abandon(QStringLiteral("the desktop portal ended while its file dialog was open, before a choice"));
    });
    QTimer look;
    connect(&look, &QTimer::timeout, &loop, [&] {
        if (m_dialogShown()) {
            seen = true;
            unseen.restart();
        } else if (frontGone) {
            abandon(seen ? QStringLiteral("the desktop portal ended while its file dialog was open; the choice "
                                          "made in it could not arrive")
                         : QStringLiteral("the desktop portal ended before its file dialog showed"));
        } else if (seen && unseen.elapsed() >= closedDialogMs) {
            // Shown, closed, and no answer came: the portal lost it.
            abandon(QStringLiteral("the desktop's file dialog closed without an answer from the portal"));
        } else if (unseen.elapsed() >= unseenDialogMs) {
            // Later dialogs are the application's own: this portal does not show them.
            m_ready = false;
            abandon(QStringLiteral("the desktop's file dialog did not show in %1 s").arg(unseenDialogMs / 1000));
        }
    });
    look.start(lookMs);

    m_why.clear();
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
    m_dialogShown = {};
    if (display)
        X11Display::close(display);
    if (!chosen && why)
        *why = m_why;
    return chosen;
}

bool FileChooser::portalInstalled(const QByteArray& busAddress, const QStringList& dataFolders)
{
    if (busAddress.isEmpty())
        return false;
    bool hasService = false;
    bool hasBackEnd = false;
    for (const QString& folder : dataFolders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        hasService = hasService || QFileInfo::exists(dir.filePath(serviceFile));
        const QDir portals(dir.filePath(QStringLiteral("xdg-desktop-portal/portals")));
        for (const QString& name : portals.entryList({QStringLiteral("*.portal")}, QDir::Files))
            hasBackEnd = hasBackEnd || offersFileChooser(portals.filePath(name));
    }
    return hasService && hasBackEnd;
}

bool FileChooser::keepQtOffThePortal()
{
    const QString themes = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    QStringList kept = themes.split(u':', Qt::SkipEmptyParts);
    if (kept.removeAll(QStringLiteral("xdgdesktopportal")) == 0 && kept.removeAll(QStringLiteral("flatpak")) == 0)
        return false;
    if (kept.isEmpty())
        qunsetenv("QT_QPA_PLATFORMTHEME");
    else
        qputenv("QT_QPA_PLATFORMTHEME", kept.join(u':').toLocal8Bit());
    return true;
}

std::unique_ptr<FileChooser> FileChooser::create()
{
    auto chooser = std::make_unique<PortalFileChooser>();
    QString folders = qEnvironmentVariable("XDG_DATA_DIRS");
    if (folders.isEmpty())
        folders = QStringLiteral("/usr/local/share:/usr/share");
    // Without an address the bus is the user's one under the runtime folder.
    QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString userBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (bus.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && QFileInfo::exists(userBus))
        bus = "unix:path=" + QFile::encodeName(userBus);
    if (portalInstalled(bus, folders.split(u':'))) {
        chooser->ask();
    } else {
        QMetaObject::invokeMethod(
            chooser.get(),
            [chooser = chooser.get()] {
                Q_EMIT chooser->answered(QStringLiteral("no desktop portal with a file chooser is installed"));
            },
            Qt::QueuedConnection);
    }
    return chooser;
}
