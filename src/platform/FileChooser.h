#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// The desktop's own file chooser: the portal's
// (org.freedesktop.portal.FileChooser). Whether the portal answers is asked
// in the background, never while the application starts, for a portal can
// take the whole D-Bus timeout to come up; until it has answered the
// application shows a dialog of its own.
class FileChooser : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the portal can answer: a session bus to reach it on, the portal
    // service, and a portal back end with a file chooser, in one of the data
    // folders (XDG_DATA_DIRS). Read from files, without asking the bus.
    static bool portalInstalled(const QByteArray& busAddress, const QStringList& dataFolders);

    // Takes Qt's portal platform theme out of QT_QPA_PLATFORMTHEME: it asks
    // the portal synchronously while the application object is made. Call
    // before that; true when the variable named it.
    static bool keepQtOffThePortal();

    // The desktop's chooser; when the portal is installed it is asked at
    // once, without waiting, whether it answers (answered() tells).
    // Ready only once the event loop runs.
    static std::unique_ptr<FileChooser> create();

    // The portal has answered that it is there, and has shown every dialog
    // asked of it since: one that kept a dialog from the user (it never
    // showed it) is not asked again in this run.
    virtual bool ready() const = 0;

    // Shows the desktop's chooser over the window parentWindow (an X window
    // id) and waits, in an event loop of its own, for the user. The path the
    // user chose; empty when they cancelled; nothing when the desktop did not
    // take the request or its dialog never showed, so that the caller shows
    // its own dialog; why then says why, in lower case for the log. filter as
    // for QFileDialog ("Text (*.txt)"). The wait lasts while the desktop's
    // dialog is on screen; without one it ends after unseenDialogMs.
    virtual std::optional<QString> openFile(quint64 parentWindow, const QString& title, const QString& filter,
                                            QString* why) = 0;
    virtual std::optional<QString> saveFile(quint64 parentWindow, const QString& title, const QString& suggestedPath,
                                            const QString& filter, QString* why) = 0;

    // The user pressed Escape or clicked the window that waits: a wait
    // whose dialog is not on screen ends at once, as a time-out does.
    virtual void leave() = 0;

    static constexpr int unseenDialogMs = 8000;

Q_SIGNALS:
    // The first question's outcome, sent once: error is empty when the
    // portal is there, else a lower-case sentence saying why not.
    void answered(const QString& error);
};
