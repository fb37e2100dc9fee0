/*
 * Draws a control's focus ring from a separate widget placed in the control's host, which is its
 * window or the viewport of an enclosing scroll area. That widget is reach pixels larger than the
 * control on every side. The ring filters events on its control and on each container between the
 * control and the host. A move, resize or reparent of any of them runs follow(), which reparents
 * the ring when the host has changed, repositions it and raises it. paintEvent draws the gap band
 * and the coloured band from the shape callback. It clips away siblings stacked over the control
 * and draws nothing when they cover the control entirely.
 */
#include "design/components/FocusRing.h"

#include "design/Palette.h"
#include "design/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

FocusRing::FocusRing(QWidget* control, std::function<QPainterPath()> shape, std::function<QColor()> colour)
    : QWidget(hostOf(control))
    , m_control(control)
    , m_shape(std::move(shape))
    , m_colour(std::move(colour))
{
    // Clicks go through to whatever lies under the ring, and the ring never takes the focus
    // itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    // The ring lives in another widget than its control: it goes with it.
    connect(control, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    // Colours are read at paint time, so a repaint is all a theme change needs.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    watchContainers();
    follow();
}

QWidget* FocusRing::hostOf(const QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
        // Only the viewport itself counts as a host, not the scroll area's other children such as
        // its scroll bars. A window found first ends the search before any viewport above it.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return w;
    }
    return control->window();
}

bool FocusRing::shownAround(const QWidget* control)
{
    QWidget* host = hostOf(control);
    // Only direct children of the host are looked at, since follow() always places rings there. A
    // ring hidden by its control's Hide counts as not shown.
    for (const FocusRing* ring : host->findChildren<FocusRing*>(Qt::FindDirectChildrenOnly)) {
        if (ring->m_control == control && ring->isVisibleTo(host))
            return true;
    }
    return false;
}

void FocusRing::watchContainers()
{
    // The filters on the old line of containers are removed first, so a reparented ring stops
    // reacting to containers it no longer sits under.
    for (const QPointer<QWidget>& w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (!m_control)
        return;
    // The walk stops at the ring's parent, so the host itself is not watched.
    for (QWidget* w = m_control->parentWidget(); w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    // A reparent of the control or of a container can change the host, and follow() moves the ring
    // to the new one.
    case QEvent::ParentChange:
        follow();
        update();
        break;
    case QEvent::Hide:
        // Only the control's own Hide hides the ring; a container's Hide is left alone.
        if (watched == m_control)
            hide();
        break;
    default:
        break;
    }
    // The event is never consumed, so the control and its containers still receive it.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    if (!m_control)
        return;
    QWidget* host = hostOf(m_control);
    if (host != parentWidget()) {
        // Visibility is read against the old parent and set again afterwards, because setParent
        // hides a widget.
        const bool shown = isVisibleTo(parentWidget());
        setParent(host);
        watchContainers();
        setVisible(shown);
    }
    // For example, a 100×30 control at (40, 10) in the host gives the ring (35, 5) and 110×40,
    // since reach is 5.
    const QRect at(m_control->mapTo(host, QPoint(0, 0)), m_control->size());
    setGeometry(at.adjusted(-reach, -reach, reach, reach));
    // Raising keeps the ring above siblings that were created or raised after it.
    raise();
}

QRegion FocusRing::covered() const
{
    // Widgets stacked above the control's line of containers that lie over
    // the control itself: a panel or overlay, not a neighbour the ring only
    // reaches into. Layers that let the mouse through are not surfaces.
    QWidget* host = parentWidget();
    const QRect control(m_control->mapTo(host, QPoint(0, 0)), m_control->size());
    QRegion region;
    for (QWidget* w = m_control; w && w != host; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        const QObjectList& stack = parent->children();
        // Only siblings after w in its parent's children list are checked, because that list
        // follows stacking order and later widgets lie above.
        for (qsizetype i = stack.indexOf(w) + 1; i < stack.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(stack.at(i));
            if (!above || above == this || qobject_cast<FocusRing*>(above) || above->isWindow() || !above->isVisible()
                || above->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const QRect at(above->mapTo(host, QPoint(0, 0)), above->size());
            if (at.intersects(control))
                region += at.translated(-pos());
        }
    }
    return region;
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!m_control)
        return;
    // A control wholly under another surface shows no ring at all.
    const QRegion hidden = covered();
    const QRect control(QPoint(reach, reach), m_control->size());
    // For example, a visible panel over the whole control leaves nothing of it, so nothing is
    // drawn. A partial overlap draws the ring with the covered part clipped out.
    if (QRegion(control).subtracted(hidden).isEmpty())
        return;
    // The shape comes in control coordinates; shifting it by reach puts it in ring coordinates.
    const QPainterPath shape = m_shape().translated(reach, reach);
    const auto grown = [&shape](qreal by) {
        QPainterPathStroker stroker;
        // A stroke of width 2·by reaches by on each side of the outline. United with the shape, it
        // gives the outline grown outward by by.
        stroker.setWidth(2 * by);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(shape).united(shape);
    };
    const QPainterPath inner = grown(gap);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!hidden.isEmpty())
        painter.setClipRegion(QRegion(rect()).subtracted(hidden));
    // The gap band runs from the shape out to gap, and the coloured band from gap out to reach, so
    // with gap 2 and width 3 it lies 2 to 5 pixels outside the control.
    painter.fillPath(inner.subtracted(shape), Palette::ringGap.color());
    painter.fillPath(grown(reach).subtracted(inner), m_colour ? m_colour() : Palette::ring.color());
}
