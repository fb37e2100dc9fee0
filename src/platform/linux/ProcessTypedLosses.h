#pragma once

#include "platform/KeyInjector.h"

#include <sys/types.h>

// What an application loses of a text typed into it, told by the libraries
// its process has loaded.
namespace ProcessTypedLosses {

KeyInjector::TypedLosses of(pid_t pid);

} // namespace ProcessTypedLosses
