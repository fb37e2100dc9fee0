/*
 * Writes a Tcl script into a temporary directory, runs wish on it and finds the Tk window by its
 * class. The script dumps the text box into a file every 250 ms, and text() reads that file back,
 * so what it returns lags behind the keys by up to that long. start() must succeed first: focus()
 * needs the window it found, and text() gives "" until the first dump.
 */
#include "TkTextWindow.h"

#include "WindowSearch.h"

#include <QFile>
#include <QTest>

TkTextWindow::~TkTextWindow()
{
    // Killed outright even when it never started; the wait is bounded so a hung wish cannot hold
    // the test.
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(3000));
}

bool TkTextWindow::start()
{
    // The script and the text file both live in m_dir and go away with this object.
    const QString script = m_dir.filePath(QStringLiteral("box.tcl"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The text goes out whole through a file renamed into place.
    file.write(QStringLiteral(
                   "text .t -width 80 -height 30\n"
                   "pack .t\n"
                   "focus .t\n"
                   "proc dump {} {\n"
                   "  set f [open {%1.new} w]\n"
                   "  fconfigure $f -encoding utf-8\n"
                   "  puts -nonewline $f [.t get 1.0 {end - 1c}]\n"
                   "  close $f\n"
                   "  file rename -force {%1.new} {%1}\n"
                   "  after 250 dump\n"
                   "}\n"
                   "dump\n")
                   .arg(m_dir.filePath(QStringLiteral("text")))
                   .toUtf8());
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Tk takes the window class from -name with its first letter in capitals, hence the search for
    // Kestotk below.
    m_process.start(QStringLiteral("wish"), {script, QStringLiteral("-name"), QStringLiteral("kestotk")});
    if (!m_process.waitForStarted())
        return false;
    // ofClass polls for up to ten seconds; an empty id means no window showed, and start fails.
    m_window = WindowSearch::ofClass(QStringLiteral("Kestotk"));
    return !m_window.isEmpty();
}

bool TkTextWindow::focus()
{
    return WindowSearch::focus(m_window);
}

QString TkTextWindow::text() const
{
    // Thanks to the rename, the read sees either a whole dump or the one before it, never half a
    // file.
    QFile file(m_dir.filePath(QStringLiteral("text")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
