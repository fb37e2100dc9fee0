#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

// The keyboard-focus ring of a control: a band of the ring colour a small
// gap outside the control's shape. The gap, in the card colour, keeps the
// ring apart from a filled control of a like colour (a primary button, a
// selected chip, a switch that is on). The control keeps its exact size; the ring
// lies over its surroundings. It is drawn by a widget of the control's
// window (or of the scrolled view the control scrolls in, which cuts off
// what is scrolled away), kept above its siblings, so no container edge
// cuts it and no neighbour paints over it. It follows the control wherever
// the control or its containers move, and ignores the mouse. Where a panel
// or overlay lies over the control, the ring is not drawn: it shows only
// what the user can see of its control.
class FocusRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 3;
    static constexpr int gap = 2;
    // How far the ring reaches out of its control.
    static constexpr int reach = gap + width;

    // shape: the control's outline now, in the control's own coordinates;
    // colour: the band's colour now (the ring token when not given).
    FocusRing(QWidget* control, std::function<QPainterPath()> shape, std::function<QColor()> colour = {});

    // Where a ring of control is drawn: the viewport of the nearest scroll
    // area it scrolls in, else its window.
    static QWidget* hostOf(const QWidget* control);
    // Whether control shows its ring now.
    static bool shownAround(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void watchContainers();
    // What lies over the control, in the ring's coordinates.
    QRegion covered() const;

    QPointer<QWidget> m_control;
    std::function<QPainterPath()> m_shape;
    std::function<QColor()> m_colour;
    QList<QPointer<QWidget>> m_watched;
};
