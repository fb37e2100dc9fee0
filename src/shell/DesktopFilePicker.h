#pragma once

#include "design/FilePicker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class FileChooser;

// File dialogs for the running application: the desktop's chooser once its
// portal has answered, the application's own dialog before that and where
// there is none. The portal is asked in the background: the start never
// waits for it, and the log says when it keeps us waiting. Installs itself
// as the picker in use while it lives.
class DesktopFilePicker final : public QObject, public FilePicker
{
    Q_OBJECT

public:
    // How long the portal may take before the log says so.
    static constexpr int momentMs = 2000;

    explicit DesktopFilePicker(QObject* parent = nullptr);
    // With a chooser of the caller's (tests).
    explicit DesktopFilePicker(std::unique_ptr<FileChooser> chooser, QObject* parent = nullptr);
    ~DesktopFilePicker() override;

    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                     const QString& filter) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The desktop's answer, or nothing when it did not take the request or
    // its dialog never showed.
    std::optional<QString> viaDesktop(
        QWidget* parent, const std::function<std::optional<QString>(quint64 window, QString* why)>& choose);
    bool isInWaitingWindow(QObject* object) const;

    std::unique_ptr<FileChooser> m_chooser;
    QTimer m_moment;
    QPointer<QWidget> m_waiting; // the window greyed while the desktop's dialog is due
};
