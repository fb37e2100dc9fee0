#include "shell/WindowFrame.h"

#include "platform/WindowPlacement.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Where a span of length starts inside room beginning at from: as near to
// start as fits, and at from when it does not fit at all.
int placed(int start, int length, int from, int room)
{
    if (length >= room)
        return from;
    return std::clamp(start, from, from + room - length);
}

QScreen* screenUnderPointer()
{
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// A shown window's handle; before a window shows, its frame is not known.
QWindow* shownHandle(const QWidget* window)
{
    QWindow* handle = window->windowHandle();
    return handle && window->isVisible() ? handle : nullptr;
}

// Before the window manager frames a window, room for the title band it will
// add (none for the frameless main window).
QSize titleBand(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QSize(0, 0) : QSize(2, 32);
}

WindowFrame::PillRoom& pillRoom()
{
    static WindowFrame::PillRoom room;
    return room;
}

// A screen's available area in whole pixels of the screen: at a fractional
// scale, the last part-pixel is left out, so a window as large as the area
// never reaches past it by rounding.
QRect usableArea(const QScreen* screen)
{
    QRect area = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -1, -1);
    return area;
}

const char* const designedSizeKey = "kestoDesignedSize";
const char* const designedFixedKey = "kestoDesignedFixed";

// A designed size the screen cannot hold gives way to it.
void capToScreen(QWidget* window, const QSize& extra, const QRect& available)
{
    const QVariant designed = window->property(designedSizeKey);
    if (!designed.isValid())
        return;
    const QSize size = WindowFrame::capped(designed.toSize(), extra, available);
    if (window->property(designedFixedKey).toBool()) {
        if (window->minimumSize() != size || window->maximumSize() != size)
            window->setFixedSize(size);
    } else if (window->minimumSize() != size) {
        window->setMinimumSize(size);
    }
}

void place(QWidget* window, const QRect& frame, const QScreen* screen)
{
    if (!screen)
        return;
    QWindow* handle = shownHandle(window);
    const QMargins margins = handle ? WindowPlacement::frameExtents(handle) : QMargins();
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    capToScreen(window, handle ? extra : titleBand(window), usableArea(screen));
    // A window about to open goes clear of the pill where it fits; one on
    // show stays where the user has it (the pill steps aside).
    const QRect available = handle ? usableArea(screen)
                                   : WindowFrame::roomFor(window->minimumSize() + titleBand(window), usableArea(screen));
    const QRect target = WindowFrame::fitted(frame, window->minimumSize() + extra, available);
    if (target.size() != frame.size())
        window->resize(target.size() - extra);
    if (target.topLeft() == WindowFrame::frameOf(window).topLeft())
        return;
    if (handle)
        handle->setPosition(target.topLeft() + QPoint(margins.left(), margins.top()));
    else
        window->move(target.topLeft());
}

// Fits its window again each time the window changes size while shown.
class ScreenKeeper final : public QObject
{
public:
    explicit ScreenKeeper(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize && m_window->isVisible())
            WindowFrame::fit(m_window);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

} // namespace

namespace WindowFrame {

QRect frameOf(const QWidget* window)
{
    if (const QWindow* handle = shownHandle(window))
        return handle->geometry().marginsAdded(WindowPlacement::frameExtents(handle));
    return window->frameGeometry();
}

void setPillRoom(PillRoom room)
{
    pillRoom() = std::move(room);
}

QRect roomFor(const QSize& size, const QRect& available)
{
    const std::optional<QRect> pill = pillRoom() ? pillRoom()(available) : std::nullopt;
    if (!pill)
        return available;
    // A little air between a window and the pill.
    constexpr int gap = 4;
    QRect above = available;
    above.setBottom(pill->top() - gap - 1);
    QRect below = available;
    below.setTop(pill->bottom() + gap + 1);
    QRect left = available;
    left.setRight(pill->left() - gap - 1);
    QRect right = available;
    right.setLeft(pill->right() + gap + 1);
    // The pill steps aside to whichever side has room for it at its widest.
    QRect besideLeft = available;
    besideLeft.setRight(available.right() - pill->width() - 2 * gap);
    QRect besideRight = available;
    besideRight.setLeft(available.left() + pill->width() + 2 * gap);
    for (const QRect& room : {above, below, left, right, besideLeft, besideRight}) {
        if (room.width() >= size.width() && room.height() >= size.height())
            return room;
    }
    return available;
}

QRect fitted(const QRect& frame, const QSize& minimum, const QRect& available)
{
    const int width = std::max(std::min(frame.width(), available.width()), minimum.width());
    const int height = std::max(std::min(frame.height(), available.height()), minimum.height());
    return {placed(frame.x(), width, available.x(), available.width()),
            placed(frame.y(), height, available.y(), available.height()), width, height};
}

QScreen* screenOf(const QRect& frame)
{
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : screenUnderPointer();
}

void setDesignedSize(QWidget* window, const QSize& size, bool fixed)
{
    window->setProperty(designedSizeKey, size);
    window->setProperty(designedFixedKey, fixed);
    if (fixed)
        window->setFixedSize(size);
    else
        window->setMinimumSize(size);
}

QSize capped(const QSize& designed, const QSize& extra, const QRect& available)
{
    const QSize room = (available.size() - extra).expandedTo(QSize(1, 1));
    return designed.boundedTo(room);
}

void fit(QWidget* window)
{
    const QRect frame = frameOf(window);
    place(window, frame, screenOf(frame));
}

void centre(QWidget* window, const QWidget* over)
{
    const QRect overFrame = over ? frameOf(over) : QRect();
    const bool onScreen = over && over->isVisible() && !over->isMinimized();
    QScreen* screen = onScreen ? screenOf(overFrame) : screenUnderPointer();
    if (!screen)
        return;
    // Centred at the size the screen holds.
    const QWindow* handle = shownHandle(window);
    const QMargins margins = handle ? WindowPlacement::frameExtents(handle) : QMargins();
    capToScreen(window, handle ? QSize(margins.left() + margins.right(), margins.top() + margins.bottom()) : titleBand(window),
                usableArea(screen));
    QRect frame = frameOf(window);
    frame.moveCenter(onScreen ? overFrame.center()
                              : roomFor(frame.size() + titleBand(window), usableArea(screen)).center());
    place(window, frame, screen);
}

void keepOnScreen(QWidget* window)
{
    new ScreenKeeper(window);
}

} // namespace WindowFrame
