#pragma once

#include <QList>

#include <functional>

class QKeyEvent;
class QWidget;

// Moving the keyboard focus along a window's Tab chain by hand: within one
// part of the window (a modal panel), past parts that must not take it (what
// lies under an open card), and out of a multi-line editor with Ctrl+Tab.
namespace FocusChain {

// Whether w may take the focus by Tab now.
bool tabbable(const QWidget* w);

// The next (or previous) widget after from in the Tab chain that is tabbable,
// inside scope, and accepted (when given); wraps around. Null when none.
QWidget* next(QWidget* from, bool forward, QWidget* scope, const std::function<bool(QWidget*)>& accepted = {});

// A text editor that keeps a plain Tab for itself (tabulated text).
bool keepsTab(const QWidget* w);

// Tab or Shift+Tab (forward tells which), with or without Ctrl; false for
// any other key. A plain Tab in an editor that keeps it is no move.
bool isFocusMove(const QKeyEvent* event, const QWidget* focus, bool* forward);

// Moves the focus from from the way Tab does, within scope; true when it moved.
bool move(QWidget* from, bool forward, QWidget* scope, const std::function<bool(QWidget*)>& accepted = {});

// Puts the Tab stops of parts (controls or containers) one after the other
// in the window's Tab chain, in the order given, each part's own stops in
// their order; the first part's first stop stays where it is. Qt appends
// what is made or moved into a window later, wherever it shows.
void follow(const QList<QWidget*>& parts);

} // namespace FocusChain
