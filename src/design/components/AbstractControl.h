#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class AnimatedValue;
class FocusRing;
class QPainter;

// The base of every control that paints itself: it owns the hover, pressed,
// focus and disabled state, repaints on every change of them and of the
// theme, and turns a press released inside (or Space/Return with focus) into
// clicked(). One gesture (presses in a row, each within the double-click
// interval and distance of the one before) acts only where it began: its
// later presses do nothing on another control, on one that has since shown
// another item, or at all once a control that acts once per gesture acted.
// Subclasses paint from the state in paintEvent().
class AbstractControl : public QWidget {
    Q_OBJECT

public:
    explicit AbstractControl(QWidget* parent = nullptr);
    ~AbstractControl() override;

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // Keyboard focus, shown as a ring; a mouse click gives no ring.
    bool hasFocusRing() const { return m_focusRing; }
    // Hover shows only while enabled.
    bool showsHover() const { return m_hovered && isEnabled(); }
    // 0..1, eased over the hover duration (instant with animations off).
    qreal hoverProgress() const;

    // Creating and destructive controls act once per gesture: the later
    // presses of a double or triple click do nothing, wherever they land.
    void setActsOncePerGesture(bool once) { m_actsOnce = once; }
    bool actsOncePerGesture() const { return m_actsOnce; }
    // The control now shows another item: a gesture under way counts it as a
    // new control, and a keyboard focus on it moves to a neutral place, so
    // no key meant for the item before reaches this one.
    void showNewItem();

Q_SIGNALS:
    void clicked();

protected:
    // Called after any state change, before the repaint.
    virtual void stateChanged() {}
    // Paints disabled controls at the shared reduced opacity.
    void applyDisabledOpacity(QPainter& painter) const;
    // The outline the keyboard-focus ring goes around, in this control's
    // coordinates; the whole rectangle unless a control says otherwise.
    virtual QPainterPath focusShape() const;
    // For a control that moves under a still pointer: Qt sends it no leave
    // until the pointer moves, so it would stay lit where the pointer is not.
    void dropHoverIfPointerLeft();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void notify();
    void updateFocusRing();

    AnimatedValue* m_hover;
    QPointer<FocusRing> m_ring;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focusRing = false;
    bool m_ringBeforePopup = false;
    bool m_keyDown = false;
    bool m_actsOnce = false;
    // Counts the items shown; the one a press was aimed at.
    quint64 m_item = 0;
    quint64 m_pressedItem = 0;
};
