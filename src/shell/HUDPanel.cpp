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
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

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
    m_controlsSettle = new QTimer(this);
    m_controlsSettle->setSingleShot(true);
    connect(m_controlsSettle, &QTimer::timeout, this, &HUDPanel::applyLayout);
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
    // Whole pixels, the pill's own width: a frame wider than the pill (a
    // centre between two pixels rounded outward) leaves a column the pill
    // never paints, a dark sliver at a fractional scale.
    int left = int(std::lround(anchor.x() - width / 2.0));
    int bottom = int(std::lround(anchor.y()));
    if (available) {
        left = std::min(std::max(left, available->left()), available->right() + 1 - width);
        bottom = std::min(std::max(bottom, available->top() + height), available->bottom() + 1);
    }
    return QRect(left, bottom - height, width, height);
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
    if (!available) {
        const QRect frame = frameFor(p, m_panelWidth, available);
        if (frame != current)
            setGeometry(frame);
        placeShadow();
        return;
    }
    // The whole pill where it covers no control and no other program's
    // dialog; else its small form. The controls are looked for only when no
    // place is clear of every window.
    const HUDView::Kind kind = m_view->kind();
    const QRect wholeWanted = frameFor(p, m_view->rowWidth(kind, false), available);
    Obstacles in = obstacles(false);
    QRect whole = placeFor(wholeWanted, *available, in);
    if (covered(whole, in.windows) > 0) {
        in = obstacles(true);
        whole = placeFor(wholeWanted, *available, in);
    }
    const bool compact = covered(whole, in.controls) > 0 || covered(whole, in.dialogs) > 0;
    m_view->setCompact(compact);
    m_shadowView->setCompact(compact);
    const QRect frame = placeFor(frameFor(p, m_panelWidth, available), *available, in);
    if (frame != current)
        setGeometry(frame);
    placeShadow();
    // Another program's dialog that leaves no room (a file chooser that
    // fills the screen): the idle pill hides until it goes; a dictation
    // keeps showing, small.
    setAside(kind == HUDView::Kind::idle && covered(frame, in.dialogs) > 0);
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

namespace {

bool takesInput(const QWidget* widget)
{
    return widget->isVisible()
        && (widget->focusPolicy() != Qt::NoFocus || widget->focusProxy() || widget->inherits("QAbstractButton")
            || widget->inherits("QAbstractSlider"));
}

// What the user works with in a window: a widget that takes the keyboard or
// a click and holds no such widget itself (the button, not the page it sits
// on), or the area that stands for it (a box whose focus goes to the field
// in it); where it shows: a control scrolled half out of its page leaves the
// rest free.
QList<QRect> controlsOf(QWidget* window, const QRect& frame)
{
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    QSet<const QWidget*> holders;
    for (const QWidget* widget : widgets) {
        // A text area's own scroll bar leaves it a control.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        for (const QWidget* up = widget->parentWidget(); up && up != window && !holders.contains(up);
             up = up->parentWidget())
            holders.insert(up);
    }
    QList<QRect> controls;
    for (QWidget* widget : widgets) {
        if (widget->window() != window || !widget->isEnabled() || !takesInput(widget))
            continue;
        QWidget* area = widget;
        while (area->parentWidget() && area->parentWidget() != window && area->parentWidget()->focusProxy() == area)
            area = area->parentWidget();
        if (area == widget && holders.contains(widget))
            continue;
        const QRect shown = area->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            controls << QRect(area->mapToGlobal(shown.topLeft()), shown.size()).intersected(frame);
    }
    return controls;
}

} // namespace

HUDPanel::Obstacles HUDPanel::obstacles(bool withControls) const
{
    Obstacles in;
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
        in.windows << frame;
        if (withControls)
            in.controls << controlsOf(window, frame);
    }
    in.dialogs = m_otherDialogs->frames();
    return in;
}

QRect HUDPanel::placeFor(const QRect& wanted, const QRect& available, const Obstacles& in) const
{
    const QList<QRect> windows = in.windows + in.dialogs;
    if (covered(wanted, windows) == 0)
        return wanted;
    // Beside, above or below each window, dialog or control in the way,
    // kept on the screen.
    const auto onScreen = [&available](QRect frame) {
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height())));
        return frame;
    };
    QList<QRect> places{wanted};
    for (const QList<QRect>* list : {&windows, &in.controls}) {
        for (const QRect& window : *list) {
            places << onScreen(wanted.translated(window.left() - windowGap - wanted.right() - 1, 0))
                   << onScreen(wanted.translated(window.right() + 1 + windowGap - wanted.left(), 0))
                   << onScreen(wanted.translated(0, window.top() - windowGap - wanted.bottom() - 1))
                   << onScreen(wanted.translated(0, window.bottom() + 1 + windowGap - wanted.top()));
        }
    }
    // Beside a control, and beside it along the line it was moved to: a
    // place between two controls.
    const qsizetype first = places.size();
    for (qsizetype i = 1; i < first; ++i) {
        for (const QRect& control : in.controls) {
            if (!places[i].intersects(control))
                continue;
            places << onScreen(places[i].translated(control.left() - windowGap - places[i].right() - 1, 0))
                   << onScreen(places[i].translated(control.right() + 1 + windowGap - places[i].left(), 0));
        }
    }
    // Least of other programs' dialogs, then of the controls, then of the
    // windows; then the nearest.
    using Cost = std::tuple<qint64, qint64, qint64, qint64>;
    const auto cost = [&](const QRect& place) {
        const QPoint moved = place.center() - wanted.center();
        return Cost{covered(place, in.dialogs), covered(place, in.controls), covered(place, windows),
                    qint64(moved.x()) * moved.x() + qint64(moved.y()) * moved.y()};
    };
    QRect best = wanted;
    Cost bestCost = cost(wanted);
    for (const QRect& place : places) {
        const Cost c = cost(place);
        if (c < bestCost) {
            best = place;
            bestCost = c;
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
    const int widest = std::max(m_panelWidth, m_view->rowWidth(HUDView::Kind::listening, false));
    return frameFor(p, widest, available);
}

bool HUDPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange: {
        if (!watched->isWidgetType() || watched == this || watched == m_shadowWindow)
            break;
        const auto* widget = static_cast<QWidget*>(watched);
        const QWidget* window = widget->window();
        if (window == this || window == m_shadowWindow)
            break;
        // A window at once; its controls (a step of the wizard, a page
        // scrolled) once they settle.
        scheduleLayout(widget->isWindow() ? 0 : 60);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HUDPanel::scheduleLayout(int delayMs)
{
    if (delayMs > 0) {
        if (!m_controlsSettle->isActive())
            m_controlsSettle->start(delayMs);
        return;
    }
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_layoutPending = false;
        applyLayout();
    }, Qt::QueuedConnection);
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
