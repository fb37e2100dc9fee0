#pragma once

#include "updater/UpdateJournal.h"

#include <QString>

#include <optional>

// A swap whose record is damaged, left as it is for the user: what is known
// of it, what it keeps, and whether the user has installed again over it.
// The caller holds the install lock.
namespace DamagedSwap {

// The build the swap puts in, for the user to install again: as its journal
// names it, else as the staged or installed version file does; of a journal
// that cannot be read, what can still be read of it. "" when not known.
QString versionOf(const QString& root, const std::optional<UpdateJournal::Journal>& journal);
// Whether the install under root was installed again since a start last
// found its record damaged: its program and version file changed, and both
// name version (any build when "") or a later one; build is then the one
// they name. The first start to find the record damaged notes what they are.
bool installedAgain(const QString& root, const QString& version, QString* build);
// The staging folder staging under root, absolute, with what it holds.
QString keptIn(const QString& root, const QString& staging);

} // namespace DamagedSwap
