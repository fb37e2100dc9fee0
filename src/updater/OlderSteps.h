#pragma once

#include "updater/UpdateJournal.h"

#include <QString>

// The steps file of the versions before this one carries no mark of its
// count: a line it lost shows only against the staging folder and the
// install. Any thread.
namespace OlderSteps {

// What in the staging folder or the install the journal's steps do not
// account for: an old file set aside out of their order, a staged or
// set-aside file no step names, something in a folder the swap made that
// no step put there. "" when all adds up.
QString unaccounted(const QString& root, const UpdateJournal::Journal& journal);

} // namespace OlderSteps
