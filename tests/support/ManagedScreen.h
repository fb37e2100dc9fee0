#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <optional>

#include <sys/types.h>

// An X server of a given size with a window manager (openbox), started
// before the test's application connects to it and ended with the test; and
// where that window manager shows a window.
class ManagedScreen final
{
public:
    ManagedScreen() = default;
    ManagedScreen(const ManagedScreen&) = delete;
    ManagedScreen& operator=(const ManagedScreen&) = delete;
    ~ManagedScreen();

    // Starts Xvfb of pixels and openbox and points DISPLAY at them; why not,
    // when not. A bottom panel of that many pixels is kept clear of windows,
    // as a desktop's panel is (the screen's available area ends above it).
    QString start(QSize pixels, int bottomPanel = 0);

    // Waits up to 10 s for the window manager to take the screen; false
    // when it did not.
    static bool waitForManager();
    // The numbers of a property as xprop prints it (after its "=").
    static QList<int> numbers(const QString& property);
    // A program's standard output, empty when it did not end within 10 s.
    static QString run(const QString& program, const QStringList& arguments);
    // A property of window id as xprop prints it.
    static QString property(qulonglong id, const char* name, const QString& format = {});
    // The window's frame as the X server has it: the window where xwininfo
    // puts it, with the borders and title band the window manager added
    // around it; none while it is not viewable or (when framed is asked) not
    // yet framed.
    static std::optional<QRect> frame(qulonglong id, bool framed = true);
    // The frame once the window manager has put the window up (and framed
    // it), waiting up to 10 s; empty when it did not.
    static QRect managedFrame(qulonglong id, bool framed = true);

private:
    // Its standard error goes to errors when given, else nowhere.
    static pid_t spawn(std::initializer_list<const char*> arguments, const QByteArray& errors = {});

    QTemporaryDir m_config;
    pid_t m_server = 0;
    pid_t m_manager = 0;
};
