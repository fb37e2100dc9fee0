#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// LibreOffice Writer on the test display with a new document and a profile
// of its own. Its text is read back by copying the whole document.
class WriterWindow final
{
public:
    WriterWindow() = default;
    ~WriterWindow();

    // Waits (up to two minutes: a first start makes the profile) until the
    // window shows, and focuses it.
    bool start();
    qint64 processId() const { return m_process.processId(); }
    // Selects and copies the document (the window must have the focus); its
    // text, without the line breaks that end it.
    QString text();

private:
    QProcess m_process;
    QTemporaryDir m_profile;
    QString m_window;
};
