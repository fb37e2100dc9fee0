/*
 * Runs the fake portal as a child process that speaks in lines. It prints "ready" on stdout once
 * started, answers each "<group> <key> <value>" line on stdin with "sent", and logs "read <group>
 * <key>" lines on stderr. A bus service watcher records the portal name's owner, so construction
 * waits for the name to be taken and destruction waits for it to be released.
 */
#include "FakePortalProcess.h"

#include "Wait.h"

#include <QDBusConnection>
#include <QtTest>

FakePortalProcess::FakePortalProcess(const QString& program, const QStringList& arguments)
    : m_watcher(QStringLiteral("org.freedesktop.portal.Desktop"), QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForOwnerChange)
{
    QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, &m_watcher,
                     [this](const QString&, const QString&, const QString& owner) { m_owner = owner; });
    m_process.start(program, arguments);
    // Without the ready line m_ready stays false, and the name is not waited for.
    if (!m_process.waitForReadyRead(TestTime::ms(5000)) || !m_process.readLine().startsWith("ready"))
        return;
    // The owner is checked every 10 ms for up to 5 s.
    m_ready = Wait::until([this] { return !m_owner.isEmpty(); }, 5000, 10);
    if (!m_ready)
        qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the fake portal to own its bus name"), 5000)));
}

FakePortalProcess::~FakePortalProcess()
{
    // Closing stdin tells the portal to exit; it is killed if it is still running after 3 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(TestTime::ms(3000)))
        m_process.kill();
    m_process.waitForFinished(TestTime::ms(1000));
    // This spins the event loop until the watcher hears the name released.
    QTRY_VERIFY(m_owner.isEmpty());
}

void FakePortalProcess::change(const QString& group, const QString& key, const QString& value)
{
    m_process.write((group + u' ' + key + u' ' + value + u'\n').toUtf8());
    m_process.waitForBytesWritten(TestTime::ms(1000));
    // Waits up to 5 s for a complete reply line on stdout.
    if (!Wait::until([this] { return m_process.canReadLine(); }, 5000)
        || !m_process.readLine().startsWith("sent"))
        qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the fake portal to send ") + key, 5000)));
}

QStringList FakePortalProcess::reads()
{
    // Reads switch to stderr and back afterwards, because the ready and sent replies are read from
    // stdout. m_reads keeps earlier lines, so each call returns every read so far.
    m_process.setReadChannel(QProcess::StandardError);
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("read ")))
            m_reads.append(line.mid(5));
    }
    m_process.setReadChannel(QProcess::StandardOutput);
    return m_reads;
}
