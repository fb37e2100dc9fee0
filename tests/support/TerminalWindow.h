#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A terminal emulator on the test display whose shell writes every byte it
// gets, without a line discipline's editing or echo, to a file. It runs in a
// UTF-8 locale as on a desktop, with settings of its own: xfce4-terminal
// asks before pasting several lines only when confirmPaste is set.
class TerminalWindow final
{
public:
    TerminalWindow() = default;
    ~TerminalWindow();

    // program with its arguments up to the one that takes the command (-e,
    // -x); waits until its window shows and the shell runs. bytes, when
    // given, ends the shell after that many bytes.
    bool start(const QString& program, const QStringList& arguments, const QString& windowClass,
               bool confirmPaste = false, qint64 bytes = -1);
    // Before start: the shell also prints lines as fast as it can all along,
    // as a build or a log does, so the terminal never goes quiet.
    void setPrinting(bool printing) { m_printing = printing; }
    qint64 processId() const { return m_process.processId(); }
    QString window() const { return m_window; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Gives it the keyboard focus.
    bool focus();
    QByteArray received() const;

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_window;
    bool m_printing = false;
};
