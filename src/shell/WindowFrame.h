#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

// Where a top-level window lies on the desktop: always whole on one screen,
// whatever size that screen is or was when the window was last open.
namespace WindowFrame {

// The frame moved, and shrunk towards minimum, so that it lies inside
// available. When even the minimum is larger, its top left corner (the title
// band) stays inside.
QRect fitted(const QRect& frame, const QSize& minimum, const QRect& available);

// The screen a window belongs to: the one holding most of its frame, else
// the one under the mouse pointer, else the primary one.
QScreen* screenOf(const QRect& frame);

// The frame as the window manager drew it around a shown window; before it
// shows, the window's own rectangle.
QRect frameOf(const QWidget* window);

// Where the floating pill is on a screen's available area, at its widest;
// windows are placed clear of it where they fit beside it. Empty: no pill.
using PillRoom = std::function<std::optional<QRect>(const QRect& available)>;
void setPillRoom(PillRoom room);

// Of available, the part a window of size (frame included) is placed in:
// above or below the pill's band, else beside the pill, when the window fits
// there; else all of it.
QRect roomFor(const QSize& size, const QRect& available);

// A window's size as designed, fixed or its least size. It holds where the
// screen holds it; elsewhere it is capped to the screen's available area,
// frame included, each time the window is placed, and the window's content
// scrolls instead, so that every control stays on the screen.
void setDesignedSize(QWidget* window, const QSize& size, bool fixed);

// Of the designed size, what a screen's available area holds for a window
// with a frame of extra around it.
QSize capped(const QSize& designed, const QSize& extra, const QRect& available);

// Fits a window's frame into its screen's available area.
void fit(QWidget* window);

// Centres a window that is about to show on over when that is on the
// screen, else on the screen under the mouse pointer, and fits it there.
void centre(QWidget* window, const QWidget* over = nullptr);

// Fits the window again whenever it grows while it is shown, so that a
// window that changes its height never reaches past the screen.
void keepOnScreen(QWidget* window);

} // namespace WindowFrame
