/*
 * Sends the application's open and save dialogs to the desktop's file chooser when it reports
 * ready, and to the application's own dialogs otherwise. The constructor starts a single-shot
 * timer that logs a slow portal, stops that timer when the chooser answers, and installs this
 * object as the FilePicker instance. While a desktop dialog is due, viaDesktop disables the
 * parent's window and filters every event in the application, so that Escape or a click in that
 * window makes the chooser leave. Each dialog call puts the focus back through a FocusReturn.
 */
#include "shell/DesktopFilePicker.h"

#include "core/Log.h"
#include "design/components/FocusReturn.h"
#include "platform/FileChooser.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

DesktopFilePicker::DesktopFilePicker(QObject* parent)
    : DesktopFilePicker(FileChooser::create(), parent)
{
}

DesktopFilePicker::DesktopFilePicker(std::unique_ptr<FileChooser> chooser, QObject* parent)
    : QObject(parent)
    , m_chooser(std::move(chooser))
{
    m_moment.setSingleShot(true);
    // The timer only writes to the log; the dialogs do not wait on it.
    connect(&m_moment, &QTimer::timeout, this, [] {
        Log::write(QStringLiteral("the desktop portal has not answered in %1 s; file dialogs are the "
                                  "application's own until it does")
                       .arg(momentMs / 1000));
    });
    connect(m_chooser.get(), &FileChooser::answered, this, [this](const QString& error) {
        m_moment.stop();
        // An empty error means the desktop's chooser is in use from now on.
        Log::write(error.isEmpty() ? QStringLiteral("the desktop portal answered; file dialogs are the desktop's")
                                   : error + QStringLiteral("; file dialogs are the application's own"));
    });
    m_moment.start(momentMs);
    FilePicker::setInstance(this);
}

DesktopFilePicker::~DesktopFilePicker()
{
    // The instance is cleared only if it is still this object, so a picker installed later is left
    // in place.
    if (&FilePicker::instance() == this)
        FilePicker::setInstance(nullptr);
}

std::optional<QString> DesktopFilePicker::viaDesktop(
    QWidget* parent, const std::function<std::optional<QString>(quint64 window, QString* why)>& choose)
{
    // Until the chooser is ready, nothing is returned and the caller uses its own dialog.
    if (!m_chooser->ready())
        return std::nullopt;
    // The desktop's chooser is another program's window: ours wait for it
    // as they would for a dialog of our own.
    QPointer<QWidget> window = parent ? parent->window() : nullptr;
    // A window that was already disabled stays disabled afterwards.
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(false);
    m_waiting = window;
    // Filtering the whole application catches events for the window's QWindow as well as its
    // widgets.
    qApp->installEventFilter(this);
    QString why;
    // When there is no parent window, the chooser gets 0 as the window id.
    const std::optional<QString> chosen = choose(window ? quint64(window->winId()) : 0, &why);
    // The filter and the disabled window are undone whatever choose returned.
    qApp->removeEventFilter(this);
    m_waiting = nullptr;
    if (window && wasEnabled)
        window->setEnabled(true);
    if (!chosen)
        Log::write(why + QStringLiteral("; the application shows its own file dialog"));
    return chosen;
}

bool DesktopFilePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The greyed window takes nothing while the desktop's dialog is due;
    // Escape or a click there is the user giving up on a dialog not shown.
    const bool escape = event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    const bool click = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // leave is asked for only when the event is in the disabled window. The event itself still
    // passes on.
    if ((escape || click) && m_waiting && isInWaitingWindow(watched))
        m_chooser->leave();
    return QObject::eventFilter(watched, event);
}

bool DesktopFilePicker::isInWaitingWindow(QObject* object) const
{
    // A widget counts when its top-level window is the disabled one. A QWindow counts when it is
    // that window's native handle.
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == m_waiting;
    if (auto* window = qobject_cast<QWindow*>(object))
        return m_waiting->windowHandle() == window;
    return false;
}

QString DesktopFilePicker::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    // The control that asked has the focus again afterwards, whichever dialog showed.
    const FocusReturn focus;
    if (const std::optional<QString> chosen = viaDesktop(
            parent, [&](quint64 window, QString* why) { return m_chooser->openFile(window, title, filter, why); }))
        return *chosen;
    // Nothing from the desktop means the application's own dialog.
    return FilePicker::dialogs().openFile(parent, title, filter);
}

QString DesktopFilePicker::saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                    const QString& filter)
{
    const FocusReturn focus;
    const std::optional<QString> chosen = viaDesktop(
        parent, [&](quint64 window, QString* why) {
            return m_chooser->saveFile(window, title, suggestedPath, filter, why);
        });
    if (!chosen)
        return FilePicker::dialogs().saveFile(parent, title, suggestedPath, filter);
    // A name typed without an extension gets the filter's, as in our own dialog.
    const QString suffix = FilePicker::suffixOf(filter);
    // Example: if suffixOf gives "txt", then "/tmp/notes" becomes "/tmp/notes.txt".
    // "/tmp/notes.md" and an empty answer are returned unchanged.
    if (chosen->isEmpty() || suffix.isEmpty() || !QFileInfo(*chosen).suffix().isEmpty())
        return *chosen;
    return *chosen + u'.' + suffix;
}
