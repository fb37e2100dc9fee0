#include "shell/WindowFrame.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// The window manager's frame around the window, once it is known.
QMargins decoration(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void place(QWidget* window, QRect frame, const QScreen* screen)
{
    if (!screen)
        return;
    const QMargins margins = decoration(window);
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect target = WindowFrame::fitted(frame, window->minimumSize() + extra, screen->availableGeometry());
    if (target.size() != frame.size())
        window->resize(target.size() - extra);
    if (target.topLeft() != window->frameGeometry().topLeft())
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

void fit(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    place(window, frame, screenOf(frame));
}

void centre(QWidget* window, const QWidget* over)
{
    QRect frame = window->frameGeometry();
    const bool onScreen = over && over->isVisible() && !over->isMinimized();
    QScreen* screen = onScreen ? screenOf(over->frameGeometry()) : screenUnderPointer();
    if (!screen)
        return;
    frame.moveCenter(onScreen ? over->frameGeometry().center() : screen->availableGeometry().center());
    place(window, frame, screen);
}

void keepOnScreen(QWidget* window)
{
    new ScreenKeeper(window);
}

} // namespace WindowFrame
