/*
 * Starts LibreOffice Writer through its launcher with a profile in a temporary directory, waits
 * for the window by its title and focuses it. text() reads the document by sending Ctrl+A and
 * Ctrl+C, then reading the clipboard from this process, so it needs this process's QGuiApplication
 * and Writer to have the focus.
 */
#include "WriterWindow.h"

#include "WindowSearch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

WriterWindow::~WriterWindow()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The launcher's office process first, which it does not end itself.
    QProcess::execute(QStringLiteral("pkill"),
                      {QStringLiteral("-KILL"), QStringLiteral("-P"), QString::number(m_process.processId())});
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(5000));
}

bool WriterWindow::start()
{
    m_process.start(QStringLiteral("/usr/lib/libreoffice/program/oosplash"),
                    {QStringLiteral("--writer"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                     QStringLiteral("-env:UserInstallation=file://") + m_profile.path()});
    if (!m_process.waitForStarted())
        return false;
    const bool shown = QTest::qWaitFor(
        [this] {
            // Each find() itself polls for up to ten seconds, all within the two-minute limit.
            m_window = WindowSearch::find({QStringLiteral("--name"), QStringLiteral("LibreOffice Writer")});
            return !m_window.isEmpty();
        },
        TestTime::ms(120000));
    return shown && WindowSearch::focus(m_window);
}

QString WriterWindow::text()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString marker = QStringLiteral("kesto-writer-copy-marker");
    // A marker first, so a copy that changed nothing can be told apart from one that did; an empty
    // document leaves the marker in place, and text() returns "".
    clipboard->setText(marker);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    // An empty document copies nothing: the marker stays.
    if (!QTest::qWaitFor([&] { return clipboard->text() != marker; }, TestTime::ms(5000)))
        return {};
    QString text = clipboard->text();
    // Strips every trailing \n and \r: "abc\r\n" becomes "abc".
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}
