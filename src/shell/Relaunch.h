#pragma once

#include "core/AppStateTypes.h"

#include <QString>
#include <QStringList>

#include <optional>

// Restarting the application in a new process (a new interface language).
// The new process is started first, so a failure leaves this one running; it
// then waits until this one has ended, and with it released the
// single-instance lock, the talk key and the phone port, before it starts.
namespace Relaunch {

// What the new process opens again: the main window on a screen, with the
// settings on a tab when they were open.
struct Reopen
{
    Screen screen = Screen::history;
    std::optional<SettingsTab> settings;

    friend bool operator==(const Reopen&, const Reopen&) = default;
};

// Starts program with "--after <this process's id>" and the arguments of
// what to open again; false when it could not start.
bool start(const QString& program, const QStringList& reopen = {});
// The arguments that ask a new process to open reopen again.
QStringList arguments(const Reopen& reopen);
// What a started process is asked to open again, when anything.
std::optional<Reopen> reopening(const QStringList& arguments);
// The process id a started process waits for, when it was given one.
std::optional<qint64> waitingFor(const QStringList& arguments);
// Returns once process pid has ended (a zombie counts as ended), or after a
// minute, when the usual single-instance rules take over.
void waitForExit(qint64 pid);

} // namespace Relaunch
