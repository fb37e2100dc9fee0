// A stand-in for the desktop portal's file chooser, in a process of its own
// so that its answers reach the test over the bus as a real portal's do.
// Usage: FakeFileChooserPortal <response> [<uri>]: every OpenFile or SaveFile
// answers with its request's path, then sends that request's Response with
// <response> (0 chosen, 1 cancelled, 2 ended another way: Escape
// or the close button) and <uri>; with <response> "never" the
// request is taken and never answered, as by a portal whose dialog does not
// show. Each request is told on
// stderr as "<method> title=<title> filters=<name: globs|...> name=<current_name>
// folder=<current_folder>" before its answer.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdio>

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

QString describeFilters(const QVariant& value)
{
    QStringList described;
    const QDBusArgument filters = value.value<QDBusArgument>();
    filters.beginArray();
    while (!filters.atEnd()) {
        QString name;
        QStringList globs;
        filters.beginStructure();
        filters >> name;
        filters.beginArray();
        while (!filters.atEnd()) {
            uint kind = 0;
            QString glob;
            filters.beginStructure();
            filters >> kind >> glob;
            filters.endStructure();
            globs << glob;
        }
        filters.endArray();
        filters.endStructure();
        described << name + QStringLiteral(": ") + globs.join(u' ');
    }
    filters.endArray();
    return described.join(u'|');
}

class Chooser final : public QDBusVirtualObject {
public:
    uint response = 0;
    bool answers = true;
    QString uri;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(3u))));
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.FileChooser"))
            return false;
        const QList<QVariant> args = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(2));
        QByteArray folder = options.value(QStringLiteral("current_folder")).toByteArray();
        folder.chop(folder.endsWith('\0') ? 1 : 0);
        std::fprintf(stderr, "%s title=%s filters=%s name=%s folder=%s\n", qPrintable(message.member()),
                     qPrintable(args.value(1).toString()), qPrintable(describeFilters(options.value(QStringLiteral("filters")))),
                     qPrintable(options.value(QStringLiteral("current_name")).toString()), folder.constData());
        std::fflush(stderr);
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString request = path + QStringLiteral("/request/") + sender + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (!answers)
            return true;
        QDBusMessage answer = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        QVariantMap results;
        if (!uri.isEmpty())
            results.insert(QStringLiteral("uris"), QStringList{uri});
        answer << response << results;
        connection.send(answer);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Chooser chooser;
    const QStringList args = app.arguments();
    chooser.answers = args.value(1) != QLatin1String("never");
    chooser.response = args.value(1).toUInt();
    chooser.uri = args.value(2);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(path, &chooser) || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
