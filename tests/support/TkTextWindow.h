#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Tk text box (wish) on the test display. Tk reads its keys and the
// clipboard with Xlib and answers no window-manager ping.
class TkTextWindow final
{
public:
    TkTextWindow() = default;
    ~TkTextWindow();

    // Starts wish and waits until its window shows.
    bool start();
    qint64 processId() const { return m_process.processId(); }
    // Gives it the keyboard focus.
    bool focus();
    // The text in the box, as Tk last wrote it out (every 250 ms).
    QString text() const;

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_window;
};
