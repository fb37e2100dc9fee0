#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// kwrite (a Qt 5 application) on the test display with a text file of its
// own. Its text is read back from the file, saved with Ctrl+S.
class DocumentWindow final
{
public:
    DocumentWindow() = default;
    ~DocumentWindow();

    // Waits until the window shows, and focuses it.
    bool start();
    qint64 processId() const { return m_process.processId(); }
    bool focus();
    // Saves (the window must have the focus) and reads the file; what the
    // file held when no save came.
    QString text();

private:
    QString readFile() const;

    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_window;
};
