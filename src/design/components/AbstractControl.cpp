/*
 * Keeps the hover, pressed, keyboard-ring and enabled state of self-painted controls; every change
 * goes through notify(), which calls stateChanged(), updates the focus ring and schedules a
 * repaint. A left press is checked against one file-wide Gesture record, so quick presses in a row
 * count as one gesture tied to the control and item where it began. A release emits clicked() only
 * inside the control, while enabled and for the item that was pressed. Space, Return and Enter
 * press on key down and click on key up. A helper filter re-sends enter and leave after wheel
 * scrolls, since Qt only sends them when the pointer moves.
 */
#include "design/components/AbstractControl.h"

#include "design/Animation.h"
#include "design/Theme.h"
#include "design/Tokens.h"
#include "design/components/FocusGuard.h"
#include "design/components/FocusRing.h"
#include "design/components/TextFieldMenu.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

namespace {

// The left presses in a row of the last mouse gesture: the control (and its
// item) the gesture began on, whether it acted, and the last press.
struct Gesture
{
    // False until the first left press; continuesGesture() needs it before chaining anything.
    bool started = false;
    QPointer<AbstractControl> control;
    // The m_item the starting control had, so a later press notices that the control now shows
    // another item.
    quint64 item = 0;
    bool acted = false;
    quint64 lastTimestamp = 0;
    QPointF lastAt;
};
// One record for the whole application, because a gesture's presses can land on different
// controls.
Gesture gesture;

// A wheel scrolls controls away from under a still pointer, and others in:
// Qt tells them only when the pointer next moves, so each is told here once
// the scroll is done.
class HoverAfterScroll final : public QObject
{
public:
    static void install()
    {
        // Held as a QPointer, so the filter is made again if it was destroyed; with no application
        // object nothing is installed.
        static QPointer<HoverAfterScroll> filter;
        if (filter || !qApp)
            return;
        filter = new HoverAfterScroll(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_due folds a burst of wheel events into one follow() per pass; returning false lets
        // every wheel event through.
        if (event->type() == QEvent::Wheel && watched->isWidgetType() && !m_due) {
            m_due = true;
            // A zero-delay timer runs after the pending events, once the scroll has moved the
            // widgets.
            QTimer::singleShot(0, this, &HoverAfterScroll::follow);
        }
        return false;
    }

private:
    using QObject::QObject;

    void follow()
    {
        m_due = false;
        const QPoint pointer = QCursor::pos();
        QWidget* under = QApplication::widgetAt(pointer);
        // widgetAt() gives the deepest widget; climbing finds the nearest AbstractControl holding
        // it, or null.
        while (under && !qobject_cast<AbstractControl*>(under))
            under = under->parentWidget();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (AbstractControl* control : window->findChildren<AbstractControl*>()) {
                // Every hovered control in a visible window, other than the one now under the
                // pointer, gets a Leave.
                if (control->isHovered() && control != under) {
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(control, &leave);
                }
            }
        }
        auto* control = static_cast<AbstractControl*>(under);
        // Only a control not already hovered gets Enter; local and window positions are both its
        // own coordinates.
        if (control && !control->isHovered()) {
            const QPointF at = control->mapFromGlobal(QPointF(pointer));
            QEnterEvent enter(at, at, QPointF(pointer));
            QCoreApplication::sendEvent(control, &enter);
        }
    }

    bool m_due = false;
};

bool continuesGesture(const QMouseEvent* event)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Chains when a gesture exists, time has not gone backwards (the unsigned difference cannot
    // wrap), and the press falls within the double-click interval and Manhattan distance; e.g.
    // with a 400 ms interval, presses at 1000 and 1300 chain, at 1000 and 1500 do not.
    return gesture.started && event->timestamp() >= gesture.lastTimestamp
        && event->timestamp() - gesture.lastTimestamp <= quint64(hints->mouseDoubleClickInterval())
        && (event->globalPosition() - gesture.lastAt).manhattanLength() <= hints->mouseDoubleClickDistance();
}

} // namespace

AbstractControl::AbstractControl(QWidget* parent)
    : QWidget(parent)
    , m_hover(new AnimatedValue(this))
{
    setAttribute(Qt::WA_Hover);
    // Reached with Tab only: a click acts without taking the keyboard from
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    FocusGuard::install();
    TextFieldMenu::install();
    HoverAfterScroll::install();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

AbstractControl::~AbstractControl()
{
    // The QPointer is null if the ring is already gone, and deleting null does nothing.
    delete m_ring;
}

QPainterPath AbstractControl::focusShape() const
{
    QPainterPath shape;
    shape.addRect(rect());
    return shape;
}

qreal AbstractControl::hoverProgress() const
{
    return m_hover->value();
}

void AbstractControl::applyDisabledOpacity(QPainter& painter) const
{
    // Multiplies, so any opacity the caller already set is kept.
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * Tokens::disabledOpacity);
}

void AbstractControl::showNewItem()
{
    // Raising the item count makes a press still held on the old item give no click on release.
    ++m_item;
    m_keyDown = false;
    setPressed(false);
    if (hasFocus())
        FocusGuard::neutralPlace(this)->setFocus(Qt::OtherFocusReason);
}

void AbstractControl::dropHoverIfPointerLeft()
{
    if (m_hovered && !rect().contains(mapFromGlobal(QCursor::pos())))
        setHovered(false);
}

void AbstractControl::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void AbstractControl::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void AbstractControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const bool continued = continuesGesture(event);
    // The last press moves even when this press is ignored, so each press chains to the one just
    // before it.
    gesture.lastTimestamp = event->timestamp();
    gesture.lastAt = event->globalPosition();
    if (!continued) {
        // A new gesture starts here, recording this control and its current item.
        gesture = {true, this, m_item, false, event->timestamp(), event->globalPosition()};
    } else if (gesture.control != this || gesture.item != m_item || (gesture.acted && m_actsOnce)) {
        // Aimed at what was under the pointer before: a row that went, the
        // item this control showed, or an action already done.
        return;
    }
    // Remembered so the release clicks only if the control still shows the same item.
    m_pressedItem = m_item;
    // A mouse press hides the keyboard ring.
    m_focusRing = false;
    setPressed(true);
}

void AbstractControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as one more press, left to the gesture rules.
    mousePressEvent(event);
}

void AbstractControl::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging off a pressed control releases its pressed look; back on restores it.
    if (event->buttons() & Qt::LeftButton) {
        const bool inside = rect().contains(event->position().toPoint());
        setHovered(inside);
    }
    QWidget::mouseMoveEvent(event);
}

void AbstractControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no press held here, such as one whose press the gesture ignored, is passed
    // on.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    setPressed(false);
    event->accept();
    // Outside, disabled or with the item changed, the pressed look clears but nothing is clicked.
    if (!inside || !isEnabled() || m_pressedItem != m_item)
        return;
    // Marks the gesture acted, so a control that acts once ignores the rest of its presses.
    if (gesture.control == this)
        gesture.acted = true;
    Q_EMIT clicked();
}

void AbstractControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Auto-repeat is ignored, so holding the key gives one press and one click.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        m_keyDown = true;
        setPressed(true);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AbstractControl::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // m_keyDown is needed, so a release whose press was cleared (focus out, disable, new item) or
    // went elsewhere does not click.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() && m_keyDown) {
        m_keyDown = false;
        setPressed(false);
        event->accept();
        if (isEnabled())
            Q_EMIT clicked();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void AbstractControl::focusInEvent(QFocusEvent* event)
{
    // Back from its own pop-up (a select's menu), the control shows the
    // focus as it did before the pop-up opened.
    const bool chosen = property(FocusGuard::ringOnArrival).toBool();
    setProperty(FocusGuard::ringOnArrival, QVariant());
    // A focus taken straight back while this event was on its way shows none.
    if (!hasFocus())
        m_focusRing = false;
    else if (event->reason() == Qt::PopupFocusReason)
        m_focusRing = m_ringBeforePopup;
    else
        m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
            || event->reason() == Qt::ShortcutFocusReason
            || (event->reason() == Qt::ActiveWindowFocusReason && chosen);
    notify();
    QWidget::focusInEvent(event);
}

void AbstractControl::focusOutEvent(QFocusEvent* event)
{
    // Kept only when the focus leaves for a pop-up, for focusInEvent() to restore.
    m_ringBeforePopup = event->reason() == Qt::PopupFocusReason && m_focusRing;
    m_focusRing = false;
    m_keyDown = false;
    setPressed(false);
    notify();
    QWidget::focusOutEvent(event);
}

void AbstractControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) {
            // The fields are cleared directly because notify() below repaints anyway.
            m_pressed = false;
            m_keyDown = false;
        }
        // Jumps to the end value without animating, so a disabled control drops its hover at once.
        m_hover->setValue(showsHover() ? 1.0 : 0.0);
        notify();
    }
    QWidget::changeEvent(event);
}

void AbstractControl::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Animates towards showsHover(), so a disabled control stays at 0 even under the pointer.
    m_hover->animateTo(showsHover() ? 1.0 : 0.0, Tokens::hoverDurationMs);
    notify();
}

void AbstractControl::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    notify();
}

void AbstractControl::notify()
{
    stateChanged();
    updateFocusRing();
    update();
}

void AbstractControl::updateFocusRing()
{
    // The ring needs the keyboard flag, an enabled control and a parent; it is made the first time
    // it is needed, and it asks focusShape() for its outline, so a subclass's shape is used.
    const bool shown = m_focusRing && isEnabled() && parentWidget();
    if (shown && !m_ring)
        m_ring = new FocusRing(this, [this] { return focusShape(); });
    if (!m_ring)
        return;
    // Once made, the ring is only hidden and shown again, never destroyed here.
    m_ring->setVisible(shown && isVisible());
    m_ring->update();
}
