#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keyboard focus where the user put it. When the focused control is
// hidden or disabled, Qt hands the focus to the next control of the tab chain
// as if Tab had been pressed, so a key meant for a button that is gone would
// reach its neighbour (often a Delete). Such a move is turned back to a
// neutral place of the same view instead: the nearest visible container that
// a click on empty space would focus (a list, a screen), else the window.
// The same holds for the first control Qt focuses in a window brought to
// the front in which nothing had the focus yet. The Menu key and Shift+F10
// open the context menu of the focused widget, as a right click does.
// Installed once for the whole application by the first control made.
class FocusGuard final : public QObject
{
    Q_OBJECT

public:
    static void install();
    // Where the focus goes when the focused widget can no longer hold it.
    static QWidget* neutralPlace(QWidget* from);
    // Gives control the focus as the view's own choice (a step's first
    // control on arrival): it keeps it when its window comes to the front,
    // and shows its ring then as it would now.
    static void choose(QWidget* control);
    // Set on a control chosen while its window was not active: its focus
    // arrives with the window, as if by Tab.
    static constexpr const char* ringOnArrival = "kestoRingOnArrival";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusGuard(QObject* parent);

    QPointer<QWidget> m_focused;
};
