#include "DocumentWindow.h"

#include "WindowSearch.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

DocumentWindow::~DocumentWindow()
{
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(5000));
}

bool DocumentWindow::start()
{
    m_file = m_dir.filePath(QStringLiteral("document.txt"));
    QFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("kwrite"), {m_file});
    if (!m_process.waitForStarted())
        return false;
    // The title names the file once the document is loaded.
    m_window = WindowSearch::find({QStringLiteral("--name"), QFileInfo(m_file).fileName()});
    return !m_window.isEmpty() && focus();
}

bool DocumentWindow::focus()
{
    return WindowSearch::focus(m_window);
}

QString DocumentWindow::readFile() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The editor ends the file with a line break of its own.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString DocumentWindow::text()
{
    const QDateTime before = QFileInfo(m_file).lastModified();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+s")});
    // It saves to a new file put in place of the old one: a changed file is
    // whole. An unchanged document is not saved again.
    if (!QTest::qWaitFor([&] { return QFileInfo(m_file).lastModified() != before; }, TestTime::ms(5000)))
        qInfo("%s was not saved again", qPrintable(m_file));
    return readFile();
}
