/*
 * Starts a terminal running sh -c with a command that turns off canonical input and echo and sends
 * every byte on to a file in a temporary folder, with head stopping after bytes when given. The
 * terminal gets its own XDG_CONFIG_HOME there, holding an xfce4-terminal settings file. start()
 * succeeds only once the window is found and the output file exists.
 */
#include "TerminalWindow.h"

#include "WindowSearch.h"

#include <QDir>
#include <QFile>
#include <QTest>


TerminalWindow::~TerminalWindow()
{
    m_process.terminate();
    // A terminal that ignores the terminate request is killed after the wait.
    if (!m_process.waitForFinished(TestTime::ms(3000))) {
        m_process.kill();
        m_process.waitForFinished(TestTime::ms(3000));
    }
}

bool TerminalWindow::start(const QString& program, const QStringList& arguments, const QString& windowClass,
                           bool confirmPaste, qint64 bytes)
{
    const QString received = m_dir.filePath(QStringLiteral("received"));
    // stdbuf -o0 makes head write each byte on as it arrives instead of buffering it.
    const QString reader = bytes < 0 ? QStringLiteral("cat") : QStringLiteral("stdbuf -o0 head -c %1").arg(bytes);
    const QString printer = m_printing
        ? QStringLiteral("(while :; do echo busy output; done) & ")
        : QString();
    const QString command = QStringLiteral("stty -icanon -echo; %1exec %2 > '%3'").arg(printer, reader, received);
    QDir(m_dir.path()).mkpath(QStringLiteral("xfce4/terminal"));
    QFile settings(m_dir.filePath(QStringLiteral("xfce4/terminal/terminalrc")));
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write(QByteArray("[Configuration]\nMiscShowUnsafePasteDialog=")
                          + (confirmPaste ? "TRUE" : "FALSE") + "\n")
            < 0)
        return false;
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), command});
    if (!m_process.waitForStarted())
        return false;
    m_window = WindowSearch::ofClass(windowClass);
    if (m_window.isEmpty())
        return false;
    // The shell's redirection creates the file, so its appearance shows the shell runs; at most
    // 100 waits of 100 ms.
    for (int attempt = 0; attempt < 100 && !QFile::exists(received); ++attempt)
        QTest::qWait(100);
    return QFile::exists(received);
}

bool TerminalWindow::focus()
{
    return WindowSearch::focus(m_window);
}

QByteArray TerminalWindow::received() const
{
    QFile file(m_dir.filePath(QStringLiteral("received")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
