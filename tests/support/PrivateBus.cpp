/*
 * Starts dbus-daemon with the suite's configuration, reads the address it prints as its first
 * output line and exports it as DBUS_SESSION_BUS_ADDRESS; the destructor terminates it, killing it
 * after 3 s.
 */
#include "PrivateBus.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>

#include <algorithm>

PrivateBus::PrivateBus()
{
    ChildProcess::endsWithTest(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" KESTO_TEST_BUS_CONFIG), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(TestTime::ms(10000));
    // Waits at most 10 s, in steps of up to 100 ms, stopping early if the daemon exits; without an
    // address started() stays false and the environment is untouched.
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() != QProcess::NotRunning)
        m_daemon.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
    const QByteArray address = m_daemon.readLine().trimmed();
    if (address.isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    m_started = true;
}

PrivateBus::~PrivateBus()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(TestTime::ms(3000)))
        m_daemon.kill();
    m_daemon.waitForFinished(TestTime::ms(1000));
}
