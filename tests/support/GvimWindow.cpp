/*
 * Runs gvim as a child process under a Vim server name, finds its window, and reads its buffer by
 * launching gvim again as a remote client of that name. start() must succeed before focus() or
 * text(), which use the window id and server name it stores. The destructor kills the process and
 * waits up to 3 s.
 */
#include "GvimWindow.h"

#include "WindowSearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

GvimWindow::~GvimWindow()
{
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(3000));
}

bool GvimWindow::start()
{
    // The name carries this test process's id, so suites running side by side address different
    // gvim instances.
    m_server = QStringLiteral("KESTO%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale for the editor, matching text(), which decodes the client's reply as UTF-8.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("gvim"), {QStringLiteral("-f"), QStringLiteral("-u"), QStringLiteral("NONE"),
                                             QStringLiteral("-U"), QStringLiteral("NONE"), QStringLiteral("-N"),
                                             QStringLiteral("-i"), QStringLiteral("NONE"), QStringLiteral("-n"),
                                             QStringLiteral("--servername"), m_server, QStringLiteral("-c"),
                                             QStringLiteral("set encoding=utf-8 | startinsert")});
    if (!m_process.waitForStarted())
        return false;
    m_window = WindowSearch::ofClass(QStringLiteral("Gvim"));
    if (m_window.isEmpty())
        return false;
    // The server name is registered once the window is up; the buffer is
    // readable from then on.
    QDeadlineTimer deadline(TestTime::ms(10000));
    while (!deadline.hasExpired()) {
        QProcess ask;
        ask.start(QStringLiteral("gvim"), {QStringLiteral("--servername"), m_server, QStringLiteral("--remote-expr"),
                                           QStringLiteral("mode()")});
        // Ready only once mode() answers "i", meaning the -c command has put gvim in insert mode;
        // otherwise the query is retried every 100 ms until 10 s have passed.
        if (ask.waitForFinished(TestTime::ms(5000)) && ask.readAllStandardOutput().trimmed() == "i")
            return true;
        QTest::qWait(100);
    }
    return false;
}

bool GvimWindow::focus()
{
    return WindowSearch::focus(m_window);
}

QString GvimWindow::text() const
{
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("gvim"), {QStringLiteral("--servername"), m_server, QStringLiteral("--remote-expr"),
                                       QStringLiteral("join(getline(1, '$'), \"\\n\")")});
    // A client that does not finish within 5 s yields an empty string, indistinguishable from an
    // empty buffer.
    if (!ask.waitForFinished(TestTime::ms(5000)))
        return {};
    QString text = QString::fromUtf8(ask.readAllStandardOutput());
    // The answer ends with the line break of the reply itself.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
