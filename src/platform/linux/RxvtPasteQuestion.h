#pragma once

#include <sys/types.h>

struct _XDisplay;

// rxvt-unicode's confirm-paste extension: before it pastes a text with a
// control character it asks in the terminal itself ("Pasting 1 control
// characters, continue? (y/n)"): the y key pastes, n declines, and any other
// key is swallowed with the question still open. The extension is on unless
// the terminal's perl-ext-common or perl-ext (its resources or its command
// line) leave it out.
namespace RxvtPasteQuestion {

bool enabled(_XDisplay* display, pid_t pid);

} // namespace RxvtPasteQuestion
