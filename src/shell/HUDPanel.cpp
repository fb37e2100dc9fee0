#include "shell/HUDPanel.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "platform/CompositorWatcher.h"
#include "platform/OtherDialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/HUDView.h"
#include "shell/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace {

// Room around the pill for its shadow: 32 left and right, 48 below, 16 above.
const QMargins shadowRoom(32, 16, 32, 48);

void makeFloating(QWidget* window)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_NoSystemBackground);
    window->setFocusPolicy(Qt::NoFocus);
    // The pill is never the active window, and Qt shows tooltips only for
    // the active one unless told.
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
}

// The pill follows the user from one virtual desktop to the next, and is no
// window of the taskbar or the pager.
void showEverywhere(QWidget* window)
{
    window->winId();
    WindowPlacement::onAllDesktops(window->windowHandle());
    WindowPlacement::outOfTaskbar(window->windowHandle());
    window->show();
}

// Space kept between the pill and a window it steps aside from.
constexpr int windowGap = 8;

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

qint64 covered(const QRect& frame, const QList<QRect>& windows)
{
    qint64 total = 0;
    for (const QRect& window : windows)
        total += area(frame.intersected(window));
    return total;
}

} // namespace

HUDPanel::HUDPanel(AppState& state, std::function<void()> onToggle, std::function<void()> onSubmit,
                   std::function<void()> onCancel, Clock& clock)
    : m_state(state)
    , m_clock(clock)
{
    makeFloating(this);
    setWindowTitle(QStringLiteral("Kesto Viruz"));
    setObjectName(QStringLiteral("hudPanel"));

    m_shadowWindow = new QWidget(nullptr);
    makeFloating(m_shadowWindow);
    m_shadowWindow->setWindowFlag(Qt::WindowTransparentForInput);
    m_shadowWindow->setObjectName(QStringLiteral("hudShadow"));
    m_shadowView = new HUDView(state, HUDView::Layer::Shadow, clock, m_shadowWindow);
    m_shadowView->setContentsMargins(shadowRoom);

    m_view = new HUDView(state, HUDView::Layer::Content, clock, this);
    m_view->onToggle = std::move(onToggle);
    m_view->onSubmit = std::move(onSubmit);
    m_view->onCancel = std::move(onCancel);
    m_view->onDragEnded = [this] { anchorToFrame(); };
    m_view->onCapsuleChanged = [this] { updateMask(); };
    // Width changes are applied from the event loop so that the window never
    // resizes in the middle of the view's own update.
    m_view->onWidth = [this](int width) {
        QMetaObject::invokeMethod(this, [this, width] { pillWidthChanged(width); }, Qt::QueuedConnection);
    };

    // A compositing manager may start or stop at any time (a desktop
    // setting, a game turning it off).
    auto* compositor = new CompositorWatcher(this);
    m_composited = compositor->isRunning();
    connect(compositor, &CompositorWatcher::changed, this, &HUDPanel::setComposited);
    // Other applications' dialogs (the desktop's file chooser) too.
    m_otherDialogs = new OtherDialogs(this);
    connect(m_otherDialogs, &OtherDialogs::changed, this, &HUDPanel::applyLayout);
    resize(m_panelWidth, height);
    m_view->setGeometry(rect());
    connect(qApp, &QGuiApplication::screenAdded, this, &HUDPanel::applyLayout);
    connect(qApp, &QGuiApplication::screenRemoved, this, &HUDPanel::applyLayout);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &HUDPanel::applyLayout);
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, &HUDPanel::applyLayout);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &HUDPanel::applyLayout);
    });
    // The application's own windows opening, moving or closing may uncover
    // the pill's place or take it.
    qApp->installEventFilter(this);
    WindowFrame::setPillRoom([this](const QRect& available) { return pillRoom(available); });
}

HUDPanel::~HUDPanel()
{
    WindowFrame::setPillRoom({});
    if (m_shrinkTimer)
        m_clock.cancel(*m_shrinkTimer);
    delete m_shadowWindow;
}

void HUDPanel::setComposited(bool composited)
{
    m_composited = composited;
    updateMask();
    syncShadow();
}

void HUDPanel::restorePosition(const Config& config)
{
    if (config.hudX && config.hudY) {
        m_anchor = QPointF(*config.hudX, *config.hudY);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_anchor = QPointF(available.x() + available.width() / 2.0, available.y() + available.height() - 24.0);
    } else {
        m_anchor.reset();
    }
    applyLayout();
}

QRect HUDPanel::frameFor(QPointF anchor, int width, const std::optional<QRect>& available)
{
    qreal x = anchor.x() - width / 2.0;
    qreal bottom = anchor.y();
    if (available) {
        const QRectF v(*available);
        x = std::min(std::max(x, v.left()), v.right() - width);
        bottom = std::min(std::max(bottom, v.top() + height), v.bottom());
    }
    // Whole pixels, rounded outward.
    const int left = int(std::floor(x));
    const int right = int(std::ceil(x + width));
    const int top = int(std::floor(bottom - height));
    return QRect(left, top, right - left, height);
}

void HUDPanel::applyLayout()
{
    // The hand wins over a layout in the middle of a drag; the drop sets the anchor.
    if (m_view->dragging())
        return;
    const QRect current = geometry();
    const QPointF p = m_anchor.value_or(QPointF(current.x() + current.width() / 2.0, current.y() + current.height()));
    QScreen* screen = nullptr;
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (QRectF(candidate->geometry()).contains(p)) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    std::optional<QRect> available;
    if (screen)
        available = screen->availableGeometry();
    QRect frame = frameFor(p, m_panelWidth, available);
    if (available)
        frame = clearOfWindows(frame, *available);
    if (frame != current)
        setGeometry(frame);
    placeShadow();
    // Another program's dialog too large to step aside from (a file chooser
    // that fills the screen): the pill hides until it goes.
    setAside(covered(frame, m_otherDialogs->frames()) > 0);
}

void HUDPanel::setAside(bool aside)
{
    if (aside == m_aside)
        return;
    m_aside = aside;
    if (aside)
        hide();
    else if (m_ordered && !isVisible())
        showEverywhere(this);
    syncShadow();
}

QList<QRect> HUDPanel::appWindowFrames() const
{
    QList<QRect> frames;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || window == m_shadowWindow || !window->isVisible() || window->isMinimized())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        // Qt's own frame when it knows the window manager's borders; asking
        // the X server costs a connection, so only when it does not.
        QRect frame = window->frameGeometry();
        if (frame == window->geometry() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
            frame = WindowFrame::frameOf(window);
        frames << frame;
    }
    return frames + m_otherDialogs->frames();
}

QRect HUDPanel::clearOfWindows(const QRect& wanted, const QRect& available) const
{
    const QList<QRect> windows = appWindowFrames();
    if (covered(wanted, windows) == 0)
        return wanted;
    // Beside, above or below each window in the way, kept on the screen; the
    // place that covers least of the windows, then the one nearest the
    // wanted place.
    const auto onScreen = [&available](QRect frame) {
        frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
        frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
        return frame;
    };
    QList<QRect> places{wanted};
    for (const QRect& window : windows) {
        places << onScreen(wanted.translated(window.left() - windowGap - wanted.right() - 1, 0))
               << onScreen(wanted.translated(window.right() + 1 + windowGap - wanted.left(), 0))
               << onScreen(wanted.translated(0, window.top() - windowGap - wanted.bottom() - 1))
               << onScreen(wanted.translated(0, window.bottom() + 1 + windowGap - wanted.top()));
    }
    QRect best = wanted;
    qint64 bestCovered = covered(wanted, windows);
    qint64 bestDistance = 0;
    for (const QRect& place : places) {
        const QPoint moved = place.center() - wanted.center();
        const qint64 distance = qint64(moved.x()) * moved.x() + qint64(moved.y()) * moved.y();
        const qint64 cover = covered(place, windows);
        if (cover < bestCovered || (cover == bestCovered && distance < bestDistance)) {
            best = place;
            bestCovered = cover;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<QRect> HUDPanel::pillRoom(const QRect& available) const
{
    if (!m_state.config().hudVisible)
        return std::nullopt;
    const QPointF p = m_anchor.value_or(QPointF(available.center().x(), available.bottom() + 1 - 24.0));
    if (!available.contains(p.toPoint()))
        return std::nullopt;
    // The widest the pill is while the user dictates.
    const int widest = std::max(m_panelWidth, m_view->rowWidth(HUDView::Kind::listening));
    return frameFor(p, widest, available);
}

bool HUDPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (watched != this && watched != m_shadowWindow && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow() && !m_layoutPending) {
            m_layoutPending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_layoutPending = false;
                applyLayout();
            }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HUDPanel::anchorToFrame()
{
    const QRect frame = geometry();
    m_anchor = QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height());
    applyLayout();
    Q_EMIT moved();
}

void HUDPanel::orderFront()
{
    m_ordered = true;
    if (!isVisible() && !m_aside)
        showEverywhere(this);
    raise();
    syncShadow();
}

void HUDPanel::orderOut()
{
    m_ordered = false;
    hide();
    syncShadow();
}

void HUDPanel::pillWidthChanged(int width)
{
    m_pillWidth = width;
    if (m_shrinkTimer) {
        m_clock.cancel(*m_shrinkTimer);
        m_shrinkTimer.reset();
    }
    if (width >= m_panelWidth) {
        m_panelWidth = width;
        applyLayout();
        return;
    }
    m_shrinkTimer = m_clock.schedule(shrinkDelayMs, this, [this] {
        m_shrinkTimer.reset();
        m_panelWidth = m_pillWidth;
        applyLayout();
    });
}

QRect HUDPanel::shadowFrame() const
{
    return geometry().marginsAdded(shadowRoom);
}

void HUDPanel::placeShadow()
{
    if (!m_shadowWindow)
        return;
    const QRect frame = shadowFrame();
    if (m_shadowWindow->geometry() != frame)
        m_shadowWindow->setGeometry(frame);
    m_shadowView->setGeometry(0, 0, frame.width(), frame.height());
}

void HUDPanel::syncShadow()
{
    if (m_syncingShadow || !m_shadowWindow)
        return;
    m_syncingShadow = true;
    if (isVisible() && m_composited) {
        placeShadow();
        if (!m_shadowWindow->isVisible()) {
            showEverywhere(m_shadowWindow);
            // The pill stays above its shadow.
            raise();
        }
    } else if (m_shadowWindow->isVisible()) {
        m_shadowWindow->hide();
    }
    m_syncingShadow = false;
}

void HUDPanel::updateMask()
{
    if (m_composited) {
        clearMask();
        return;
    }
    // Without a compositor the transparent corners would show black: cut the
    // window to the capsule instead.
    QPainterPath capsule;
    const qreal w = m_view->capsuleWidth();
    const QRectF pill((width() - w) / 2.0, 0, w, height);
    capsule.addRoundedRect(pill, height / 2.0, height / 2.0);
    setMask(QRegion(capsule.toFillPolygon().toPolygon()));
}

void HUDPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeShadow();
    Q_EMIT moved();
}

void HUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    updateMask();
    placeShadow();
}
