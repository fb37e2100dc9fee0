/*
 * Draws a round, icon-only button. Its colours come from ButtonColors, chosen by an
 * IconButtonVariant, and its diameter sets both the circle and, unless overridden, the icon's
 * size. The widget is fixed-size: its size is the diameter plus shadow room on each side. Painting
 * and the focus shape both use a circle centred in the widget's rect. Colours are cached in
 * m_colors and refreshed only by setVariant.
 */
#include "design/components/SIconButton.h"

#include "design/Palette.h"
#include "design/Tokens.h"

#include <QPainter>

#include <cmath>

// No variant here sets a pressed fill, so pressing only scales the circle.
ButtonColors SIconButton::colorsOf(IconButtonVariant variant)
{
    using namespace Palette;
    switch (variant) {
    case IconButtonVariant::Ghost:
        return {.text = textBody, .textHot = textPrimary, .fill = ControlPaint::clear, .fillHot = surfaceSunken};
    case IconButtonVariant::Outline:
        return {.text = textBody, .textHot = textPrimary, .fill = surfaceCard, .fillHot = surfaceHover,
                .border = borderStrong, .borderHot = textSecondary, .shadow = Elevation::Xs};
    case IconButtonVariant::Primary:
        return {.text = white, .textHot = white, .fill = brand, .fillHot = brandHover};
    }
    return {};
}

int SIconButton::defaultIconSize(int size)
{
    // The icon takes 48% of the diameter, rounded: 40 gives 19.2, so 19; 32 gives 15.36, so 15.
    return int(std::lround(size * 0.48));
}

SIconButton::SIconButton(const QString& icon, IconButtonVariant variant, int size, QWidget* parent)
    : AbstractControl(parent)
    , m_icon(icon)
    , m_variant(variant)
    , m_size(size)
    , m_colors(colorsOf(variant))
{
    // Both directions are fixed, so layouts use sizeHint as the size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SIconButton::sizeHint() const
{
    // A square with the diameter plus shadow room on each side; for example, a diameter of 32 and
    // a room of 3 give 38 by 38.
    const int side = m_size + 2 * ControlPaint::shadowRoom(m_colors.shadow);
    return QSize(side, side);
}

void SIconButton::setIcon(const QString& name)
{
    // The icon does not affect size, so a repaint is enough.
    m_icon = name;
    update();
}

void SIconButton::setVariant(IconButtonVariant variant)
{
    m_variant = variant;
    // The Outline variant adds a shadow, which changes the shadow room in sizeHint, so geometry is
    // refreshed.
    m_colors = colorsOf(variant);
    updateGeometry();
    update();
}

void SIconButton::setDiameter(int size)
{
    m_size = size;
    updateGeometry();
    update();
}

void SIconButton::setIconSize(std::optional<int> size)
{
    // std::nullopt goes back to the size derived from the diameter.
    m_iconSize = size;
    update();
}

int SIconButton::iconSize() const
{
    return m_iconSize.value_or(defaultIconSize(m_size));
}

void SIconButton::setHelp(const QString& help)
{
    // With no visible caption, the help text serves as both tooltip and accessible name.
    setToolTip(help);
    setAccessibleName(help);
}

void SIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyDisabledOpacity(painter);

    // Whatever the widget has beyond the diameter is split evenly around the circle; that margin
    // holds the shadow.
    const QRectF circle(QPointF((width() - m_size) / 2.0, (height() - m_size) / 2.0), QSizeF(m_size, m_size));
    ControlPaint::scaleAbout(painter, circle, isPressed() && isEnabled() ? Tokens::pressedScaleIcon : 1.0);
    const qreal hover = isEnabled() ? hoverProgress() : 0.0;
    const qreal radius = m_size / 2.0;
    Shadow::paint(painter, circle, radius, m_colors.shadow);
    ControlPaint::fill(painter, circle, radius, ControlPaint::hot(m_colors.fill, m_colors.fillHot, hover));
    ControlPaint::innerBorder(painter, circle, radius, ControlPaint::hot(m_colors.border, m_colors.borderHot, hover));
    const qreal side = iconSize();
    // The icon's square is centred on the circle's centre.
    ControlPaint::icon(painter, m_icon, circle.center() - QPointF(side / 2, side / 2), side,
                       ControlPaint::hot(m_colors.text, m_colors.textHot, hover), 1.75);
}

QPainterPath SIconButton::focusShape() const
{
    QPainterPath circle;
    // The same centred circle that paintEvent draws, so the focus ring matches it.
    circle.addEllipse(QRectF(QPointF((width() - m_size) / 2.0, (height() - m_size) / 2.0), QSizeF(m_size, m_size)));
    return circle;
}
