#pragma once

#include <QProcess>
#include <QString>

// gvim on the test display, in insert mode, with no user settings: there
// Ctrl+V inserts the next key literally instead of pasting. Its buffer is
// read through Vim's own client-server link.
class GvimWindow final
{
public:
    GvimWindow() = default;
    ~GvimWindow();

    // Starts gvim and waits until its window shows and it answers.
    bool start();
    qint64 processId() const { return m_process.processId(); }
    bool focus();
    // The buffer's lines, joined with line breaks.
    QString text() const;

private:
    QProcess m_process;
    QString m_server;
    QString m_window;
};
