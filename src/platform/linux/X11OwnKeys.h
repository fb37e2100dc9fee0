#pragma once

#include "platform/KeyInjector.h"

struct _XDisplay;
class X11KeyboardLayout;

// The keys the injector sends for itself (a paste chord's, an answer),
// chosen by keysym rather than by keycode, so that they mean the same in
// every layout group.
namespace X11OwnKeys {

unsigned long keysymOf(KeyInjector::Key key);
// The keycode that types keysym without Shift in group (the one in force),
// or else in the first group that has it (a Latin letter in a Cyrillic
// layout): lockGroup becomes the group to lock around the key, counted from
// lockedGroup, or -1 for the one in force. 0 when no key types it.
int keycodeFor(_XDisplay* display, X11KeyboardLayout& layout, unsigned long keysym, int group, int lockedGroup,
               int& lockGroup);

} // namespace X11OwnKeys
