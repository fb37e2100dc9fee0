#pragma once

#include "platform/KeySource.h"

#include <QString>

#include <optional>

// Whether another program has grabbed a chord of modifier keys for itself
// (a passive key grab), so that it acts on the talk key as well. Nothing of
// ours keeps a grab: the question is put by trying the same grab on a
// connection of its own and letting go of it at once.
namespace KeyGrabs {

// chord: the keys as KeySource flags (Command is the Right Alt key). True
// when another client holds a grab on one of the chord's keys with the
// others as its modifiers; nothing when it cannot tell, and error says why.
// One thread only (the interface's).
std::optional<bool> takenByAnother(KeySource::Modifiers chord, QString* error = nullptr);

} // namespace KeyGrabs
