/*
 * Builds a text button's look from a variant, which picks the colours, and a size, which picks the
 * metrics, and caches the pair in m_style through restyle(). Size hints, the painted box and the
 * focus shape are all derived from that cached style. Setters for variant, size and block go
 * through restyle(), which also resets the size policy; the text and icon setters only ask for new
 * geometry and a repaint. paintEvent centres an optional left icon, the caption and an optional
 * right icon inside the box, and elides the caption when the box is narrower than its content.
 */
#include "design/components/SButton.h"

#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

// One aggregate per size; an enum value outside the three cases falls through to a
// value-initialised ButtonMetrics.
ButtonMetrics ButtonMetrics::of(ControlSize size)
{
    switch (size) {
    case ControlSize::Sm:
        return {32, 13, 8, 13, 16};
    case ControlSize::Md:
        return {40, 17, 10, 14, 18};
    case ControlSize::Lg:
        return {48, 21, 12, 16, 20};
    }
    return {};
}

// Fields not named here keep the defaults declared in ButtonColors. Only Secondary sets a border
// and an Xs shadow, and only Primary has a pressed fill.
ButtonColors ButtonColors::of(ButtonVariant variant)
{
    using namespace Palette;
    switch (variant) {
    case ButtonVariant::Primary:
        return {.text = white, .textHot = white, .fill = brand, .fillHot = brandHover, .fillPressed = brandPress};
    case ButtonVariant::Secondary:
        return {.text = textPrimary, .textHot = textPrimary, .fill = surfaceCard, .fillHot = surfaceHover,
                .border = borderStrong, .borderHot = textSecondary, .shadow = Elevation::Xs};
    case ButtonVariant::Soft:
        return {.text = brand, .textHot = brand, .fill = surfaceBrandSoft, .fillHot = blue100};
    case ButtonVariant::Ghost:
        return {.text = textBody, .textHot = textPrimary, .fill = ControlPaint::clear, .fillHot = surfaceSunken};
    case ButtonVariant::Danger:
        return {.text = white, .textHot = white, .fill = red600, .fillHot = red700};
    }
    return {};
}

ButtonStyle ButtonStyle::of(ButtonVariant variant, ControlSize size)
{
    return {ButtonMetrics::of(size), ButtonColors::of(variant)};
}

SButton::SButton(const QString& text, ButtonVariant variant, ControlSize size, QWidget* parent)
    : AbstractControl(parent)
    , m_text(text)
    , m_variant(variant)
    , m_size(size)
{
    // The accessible name tracks the visible caption; setText keeps the two in step.
    setAccessibleName(text);
    // Fills m_style before any size hint or paint reads it.
    restyle();
}

void SButton::setText(const QString& text)
{
    // An unchanged caption skips the relayout and repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The caption's width feeds sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

void SButton::setVariant(ButtonVariant variant)
{
    // Changing the variant can change the shadow, and with it the shadow room counted in the size
    // hints, so this goes through restyle() rather than a bare repaint.
    m_variant = variant;
    restyle();
}

void SButton::setControlSize(ControlSize size)
{
    m_size = size;
    restyle();
}

void SButton::setIcon(const QString& name)
{
    // A non-empty icon adds iconSize + spacing to both the content width and the minimum width.
    m_icon = name;
    updateGeometry();
    update();
}

void SButton::setIconRight(const QString& name)
{
    m_iconRight = name;
    updateGeometry();
    update();
}

void SButton::setBlock(bool block)
{
    // Only the horizontal size policy depends on this flag.
    m_block = block;
    restyle();
}

void SButton::restyle()
{
    m_style = ButtonStyle::of(m_variant, m_size);
    // Not block: hugs the label and may shrink (the caption then truncates).
    setSizePolicy(m_block ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QFont SButton::captionFont() const
{
    return Onest::font(m_style.metrics.captionSize, QFont::DemiBold);
}

qreal SButton::contentWidth() const
{
    const ButtonMetrics& m = m_style.metrics;
    // Rounds the caption's advance up so the integer size hint never cuts off a fraction of a
    // glyph.
    qreal width = std::ceil(QFontMetricsF(captionFont()).horizontalAdvance(m_text));
    if (!m_icon.isEmpty())
        width += m.iconSize + m.spacing;
    if (!m_iconRight.isEmpty())
        width += m.iconSize + m.spacing;
    return width;
}

QRectF SButton::boxRect() const
{
    const ButtonMetrics& m = m_style.metrics;
    // Room for the shadow above and below only: the box reaches the
    // control's sides, in line with the other controls of a column.
    const int room = ControlPaint::shadowRoom(m_style.colors.shadow);
    const QRectF area = QRectF(rect()).adjusted(0, room, 0, -room);
    // The box is vertically centred in what is left after the shadow room. For example, with a
    // widget height of 48, a room of 4 and a metrics height of 40, the top is 4 + (40 - 40) / 2 =
    // 4.
    return QRectF(area.left(), area.top() + (area.height() - m.height) / 2.0, area.width(), m.height);
}

QSize SButton::sizeHint() const
{
    const ButtonMetrics& m = m_style.metrics;
    const int room = 2 * ControlPaint::shadowRoom(m_style.colors.shadow);
    // Width is the content plus padding on both sides; height is the metrics height plus shadow
    // room above and below. For example, a 61 px caption, one 16 px icon with spacing 8 and
    // padding 12 give 85 + 24 = 109.
    return QSize(int(contentWidth()) + 2 * m.padding, m.height + room);
}

QSize SButton::minimumSizeHint() const
{
    const ButtonMetrics& m = m_style.metrics;
    int icons = 0;
    if (!m_icon.isEmpty())
        icons += m.iconSize + m.spacing;
    if (!m_iconRight.isEmpty())
        icons += m.iconSize + m.spacing;
    const int room = 2 * ControlPaint::shadowRoom(m_style.colors.shadow);
    // Leaves the caption out entirely, so a layout may shrink the button down to its icons and
    // padding; the caption then elides.
    return QSize(icons + 2 * m.padding, m.height + room);
}

void SButton::paintEvent(QPaintEvent*)
{
    const ButtonMetrics& m = m_style.metrics;
    const ButtonColors& c = m_style.colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyDisabledOpacity(painter);

    const QRectF box = boxRect();
    // A disabled button never shows as pressed, so it neither shrinks nor takes the pressed fill.
    const bool held = isPressed() && isEnabled();
    // The painter scales about the box itself, so a pressed button shrinks in place.
    ControlPaint::scaleAbout(painter, box, held ? Tokens::pressedScaleText : 1.0);

    const qreal hover = isEnabled() ? hoverProgress() : 0.0;
    // The pressed fill is used only when the variant defines one; otherwise a held button keeps
    // the hover blend.
    const QColor fill = held && c.fillPressed ? c.fillPressed->color() : ControlPaint::hot(c.fill, c.fillHot, hover);
    Shadow::paint(painter, box, m.radius, c.shadow);
    ControlPaint::fill(painter, box, m.radius, fill);
    ControlPaint::innerBorder(painter, box, m.radius, ControlPaint::hot(c.border, c.borderHot, hover));

    // The content is centred; a caption too long for the width truncates.
    const QColor ink = ControlPaint::hot(c.text, c.textHot, hover);
    const qreal room = box.width() - 2 * m.padding;
    // Content wider than the box less its padding is clamped, so centring never pushes it outside
    // the padding.
    const qreal content = std::min(contentWidth(), room);
    qreal x = box.left() + (box.width() - content) / 2;
    const qreal iconTop = box.center().y() - m.iconSize / 2.0;
    if (!m_icon.isEmpty()) {
        ControlPaint::icon(painter, m_icon, QPointF(x, iconTop), m.iconSize, ink, 2.0);
        x += m.iconSize + m.spacing;
    }
    // The caption gets whatever the icons leave of the clamped content width, floored at zero.
    qreal captionWidth = content;
    if (!m_icon.isEmpty())
        captionWidth -= m.iconSize + m.spacing;
    if (!m_iconRight.isEmpty())
        captionWidth -= m.iconSize + m.spacing;
    captionWidth = std::max<qreal>(0, captionWidth);
    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ink);
    // The half-pixel of slack keeps a caption whose ceiled width exactly fills its slot from being
    // elided by rounding.
    const QString caption = metrics.elidedText(m_text, Qt::ElideRight, captionWidth + 0.5);
    // Centres the font's line height on the box's centre and then drops to the ascent to find the
    // baseline.
    const qreal baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), caption);
    // Moves by the caption's slot rather than the elided text's width, so the right icon stays at
    // the end of the content.
    x += captionWidth;
    if (!m_iconRight.isEmpty())
        ControlPaint::icon(painter, m_iconRight, QPointF(x + m.spacing, iconTop), m.iconSize, ink, 2.0);
}

QPainterPath SButton::focusShape() const
{
    // The focus ring follows the rounded box, not the widget's full rect with its shadow room.
    return ControlPaint::rounded(boxRect(), m_style.metrics.radius);
}
