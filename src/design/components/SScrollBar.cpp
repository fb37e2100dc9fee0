/*
 * Styles a scroll bar with a style sheet. restyle() builds the sheet from the orientation, the
 * fixed thickness, the two insets and two palette colours; it runs at construction, on setInsets()
 * and on every theme change. columnArea() builds a frameless, transparent scroll area whose
 * vertical bar is one of these and which never scrolls sideways.
 */
#include "design/components/SScrollBar.h"

#include "design/Palette.h"
#include "design/Theme.h"

#include <QScrollArea>

SScrollBar::SScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    restyle();
    connect(&Theme::instance(), &Theme::changed, this, &SScrollBar::restyle);
}

void SScrollBar::setInsets(int start, int end)
{
    m_start = start;
    m_end = end;
    restyle();
}

void SScrollBar::restyle()
{
    // A style sheet rather than painting: the thumb that is drawn is then
    // also the one the pointer grabs.
    const bool vertical = orientation() == Qt::Vertical;
    // The same template serves both orientations; these strings pick the pseudo-state and the
    // property names that run across or along the bar.
    const QString bar = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    const QString across = vertical ? QStringLiteral("width") : QStringLiteral("height");
    const QString along = vertical ? QStringLiteral("min-height") : QStringLiteral("min-width");
    const QString lines = vertical ? QStringLiteral("height") : QStringLiteral("width");
    // The %7 property set to 0 removes the arrow buttons. The margin puts the start inset at the
    // top or left and the end inset at the bottom or right: for a horizontal bar, the pattern "0
    // end 0 start" follows CSS order (top, right, bottom, left).
    setStyleSheet(QStringLiteral(
        "QScrollBar:%1 { background: transparent; border: none; %2: %3px; margin: %8; }"
        "QScrollBar::handle:%1 { background: %4; border-radius: 3px; margin: 2px; %5: 28px; }"
        "QScrollBar::handle:%1:hover, QScrollBar::handle:%1:pressed { background: %6; }"
        "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %7: 0; border: none; background: none; }"
        "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
                      .arg(bar, across, QString::number(thickness), Palette::neutral300.color().name(), along,
                           Palette::neutral400.color().name(), lines,
                           vertical ? QStringLiteral("%1px 0 %2px 0").arg(m_start).arg(m_end)
                                    : QStringLiteral("0 %2px 0 %1px").arg(m_start).arg(m_end)));
}

QScrollArea* SScrollBar::columnArea(const QString& objectName, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so only vertical scrolling is ever needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab passes over the area to the controls inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The area becomes the bar's parent, so the bar is destroyed with it.
    scroll->setVerticalScrollBar(new SScrollBar(Qt::Vertical, scroll));
    return scroll;
}
