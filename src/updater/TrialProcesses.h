#pragma once

#include "updater/UpdateJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The processes of one trial start of a new version, found however they
// started: below the process that runs the trial, which adopts whatever
// they leave without a parent; by a mark in their environment, which every
// process they start inherits; and by the file they run, when it is one the
// swap brought in, which no launcher can take away. So the whole tree can
// be ended, even the part a launcher that does not exec left running, and
// even after the process that started the trial was killed.
namespace TrialProcesses {

// The environment entry ("NAME=value") that marks the processes of the
// trial of the swap whose staging folder is staging.
QByteArray mark(const QString& staging);
// Drops this process's own mark for good, from what /proc shows of its
// environment too: a version that confirmed itself is the user's program,
// and so is everything it starts from then on.
void leave();

// Makes this process the parent of every process below it that loses its
// own, so that nothing the trial starts leaves the tree. False when the
// system does not allow it.
bool adopt();
// Stops every process below this one that is not stopped already, and
// waits up to waitMs for them to be: what they have done is then all they
// do while their fate is decided. Those it stopped.
QList<qint64> holdDescendants(int waitMs = 2000);
// Lets processes holdDescendants() stopped go on.
void release(const QList<qint64>& held);
// Kills every process below this one, reaps those that are its children,
// and waits up to waitMs for them to be gone; how many are still there.
int endDescendants(int waitMs = 10 * 1000);

// Kills every process of this user, other than this one and those it was
// started by, that carries the mark of the journal's staging folder or runs
// a file the swap under root brought in for the trial, and waits up to
// waitMs for them to be gone; how many are still there.
int end(const QString& root, const UpdateJournal::Journal& journal, int waitMs = 10 * 1000);
// Whether process pid runs a file the swap under root brought in.
bool runsNewFile(qint64 pid, const QString& root, const UpdateJournal::Journal& journal);

} // namespace TrialProcesses
