#include "shell/DesktopFilePicker.h"

#include "core/Log.h"
#include "platform/FileChooser.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

DesktopFilePicker::DesktopFilePicker(QObject* parent)
    : QObject(parent)
    , m_chooser(FileChooser::create())
{
    m_moment.setSingleShot(true);
    connect(&m_moment, &QTimer::timeout, this, [] {
        Log::write(QStringLiteral("the desktop portal has not answered in %1 s; file dialogs are the "
                                  "application's own until it does")
                       .arg(momentMs / 1000));
    });
    connect(m_chooser.get(), &FileChooser::answered, this, [this](const QString& error) {
        m_moment.stop();
        Log::write(error.isEmpty() ? QStringLiteral("the desktop portal answered; file dialogs are the desktop's")
                                   : error + QStringLiteral("; file dialogs are the application's own"));
    });
    m_moment.start(momentMs);
    FilePicker::setInstance(this);
}

DesktopFilePicker::~DesktopFilePicker()
{
    if (&FilePicker::instance() == this)
        FilePicker::setInstance(nullptr);
}

std::optional<QString> DesktopFilePicker::viaDesktop(
    QWidget* parent, const std::function<std::optional<QString>(quint64 window)>& choose)
{
    if (!m_chooser->ready())
        return std::nullopt;
    // The desktop's chooser is another program's window: ours wait for it
    // as they would for a dialog of our own.
    QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(false);
    const std::optional<QString> chosen = choose(window ? quint64(window->winId()) : 0);
    if (window && wasEnabled)
        window->setEnabled(true);
    if (!chosen)
        Log::write(QStringLiteral("the desktop portal did not take a file dialog; the application shows its own"));
    return chosen;
}

QString DesktopFilePicker::openFile(QWidget* parent, const QString& title, const QString& filter)
{
    if (const std::optional<QString> chosen = viaDesktop(
            parent, [&](quint64 window) { return m_chooser->openFile(window, title, filter); }))
        return *chosen;
    return FilePicker::dialogs().openFile(parent, title, filter);
}

QString DesktopFilePicker::saveFile(QWidget* parent, const QString& title, const QString& suggestedPath,
                                    const QString& filter)
{
    const std::optional<QString> chosen = viaDesktop(
        parent, [&](quint64 window) { return m_chooser->saveFile(window, title, suggestedPath, filter); });
    if (!chosen)
        return FilePicker::dialogs().saveFile(parent, title, suggestedPath, filter);
    // A name typed without an extension gets the filter's, as in our own dialog.
    const QString suffix = FilePicker::suffixOf(filter);
    if (chosen->isEmpty() || suffix.isEmpty() || !QFileInfo(*chosen).suffix().isEmpty())
        return *chosen;
    return *chosen + u'.' + suffix;
}
