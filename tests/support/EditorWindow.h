#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A text editor of its own toolkit on the test display, with the keyboard
// focus: "Swing" (a Java text area, compiled from the suite's source with
// javac, or run as a single-file source where there is none) or "Emacs" (a
// buffer of its own, no user settings). Its text is read back whole.
class EditorWindow final
{
public:
    EditorWindow() = default;
    ~EditorWindow();

    // Starts it and waits until its window shows and it answers.
    bool start(const QString& kind);
    qint64 processId() const { return m_process.processId(); }
    bool focus();
    QString text();

private:
    QString m_kind;
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_window;
    QString m_server;
};
