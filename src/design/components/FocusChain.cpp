/*
 * Walks the window's Tab ring by hand. next() steps along nextInFocusChain or previousInFocusChain
 * from a start inside scope, skipping widgets outside scope, widgets that are not tabbable, and
 * widgets the filter rejects. move() gives the found widget the focus with a Tab or Backtab
 * reason. isFocusMove() uses keepsTab() to sort a key event: a plain Tab stays in an editor that
 * keeps it, and Ctrl+Tab moves only out of such an editor. follow() rebuilds part of the ring by
 * collecting Tab stops and chaining them with setTabOrder.
 */
#include "design/components/FocusChain.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace FocusChain {

bool tabbable(const QWidget* w)
{
    // A widget with a focus proxy is passed over because its proxy is the stop. StrongFocus
    // contains the TabFocus bit, so it passes the mask test too.
    return w && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisible()
        && w->isEnabled();
}

QWidget* next(QWidget* from, bool forward, QWidget* scope, const std::function<bool(QWidget*)>& accepted)
{
    if (!scope)
        return nullptr;
    // When from is null or outside scope, the walk starts at scope, so the first candidate is
    // whatever follows scope in the ring.
    QWidget* start = from && (from == scope || scope->isAncestorOf(from)) ? from : scope;
    QWidget* w = start;
    // The chain is a ring over the whole window; one round at most.
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // scope itself is never returned, even when it is tabbable.
        if (w != scope && scope->isAncestorOf(w) && tabbable(w) && (!accepted || accepted(w)))
            return w;
    } while (w && w != start);
    return nullptr;
}

bool keepsTab(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(w))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return !edit->tabChangesFocus() && !edit->isReadOnly();
    return false;
}

bool isFocusMove(const QKeyEvent* event, const QWidget* focus, bool* forward)
{
    // Shift is dropped here because it only sets the direction; Ctrl is the one modifier left that
    // counts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool back = event->key() == Qt::Key_Backtab
        || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return false;
    // For example, Alt+Tab is refused here, while Ctrl+Shift+Tab gets through with back true.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    // A plain Tab in a tabulated-text editor is typed; Ctrl+Tab leaves it.
    if (modifiers == Qt::NoModifier && keepsTab(focus))
        return false;
    // Elsewhere Ctrl+Tab belongs to whatever uses it (tab bars).
    if (modifiers == Qt::ControlModifier && !keepsTab(focus))
        return false;
    // forward may be null when the caller only needs the yes or no.
    if (forward)
        *forward = !back;
    return true;
}

bool move(QWidget* from, bool forward, QWidget* scope, const std::function<bool(QWidget*)>& accepted)
{
    QWidget* to = next(from, forward, scope, accepted);
    if (!to)
        return false;
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void follow(const QList<QWidget*>& parts)
{
    QList<QWidget*> stops;
    for (QWidget* part : parts) {
        if (!part)
            continue;
        QWidget* window = part->window();
        QWidget* w = window;
        do {
            // Each part's stops are taken in the ring's present order, not the widget tree's. A
            // stop shared by two parts is kept once, under the first part. Visibility is not
            // checked here.
            if ((w == part || part->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
                && !w->focusProxy() && !stops.contains(w))
                stops << w;
            w = w->nextInFocusChain();
        } while (w && w != window);
    }
    // Linking each pair leaves the first stop where it is and pulls the rest in after it. With one
    // stop or none, nothing changes.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

} // namespace FocusChain
