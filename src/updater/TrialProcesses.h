#pragma once

#include <QByteArray>
#include <QString>

// The processes of one trial start of a new version. They carry a mark in
// their environment, which every process they start inherits, so the whole
// tree can be ended, even the part a launcher that does not exec left
// running, and even after the process that started the trial was killed.
namespace TrialProcesses {

// The environment entry ("NAME=value") that marks the processes of the
// trial of the swap whose staging folder is staging.
QByteArray mark(const QString& staging);
// Drops this process's own mark: a version that confirmed itself is the
// user's program, and so is everything it starts from then on.
void leave();

// Kills every process of this user that carries the mark of staging and
// waits up to waitMs for them to be gone; how many are still there.
int end(const QString& staging, int waitMs = 10 * 1000);

} // namespace TrialProcesses
