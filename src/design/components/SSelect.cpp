/*
 * Shows a drop-down field with the label of the option whose value equals m_selection; a click
 * opens a PopupMenu listing the options, with the current one ticked. Picking an item calls
 * setSelection() and emits activated. setSelection() emits selectionChanged only when the value
 * actually changes. fieldRect() keeps shadow room above and below and is shared by painting, the
 * focus shape and the menu's placement, and the accessible name follows the shown label.
 */
#include "design/components/SSelect.h"

#include "design/Elevation.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/components/PopupMenu.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

SelectStyle SelectStyle::of(ControlSize size)
{
    using namespace Palette;
    SelectStyle style;
    // Each step of the size's integer value adds 8 px of height.
    style.height = 32 + 8 * int(size);
    style.text = textPrimary;
    style.icon = textTertiary;
    style.fill = surfaceCard;
    style.border = borderStrong;
    style.borderHot = textSecondary;
    return style;
}

SSelect::SSelect(const ChoiceOptions& options, const QVariant& selection, ControlSize size, QWidget* parent)
    : AbstractControl(parent)
    , m_options(options)
    , m_selection(selection)
    , m_size(size)
    , m_style(SelectStyle::of(size))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label());
    // The click signal from AbstractControl is what opens the menu.
    connect(this, &AbstractControl::clicked, this, &SSelect::openMenu);
}

void SSelect::setOptions(const ChoiceOptions& options)
{
    m_options = options;
    // New options can change which label the selection maps to.
    setAccessibleName(label());
    update();
}

void SSelect::setSelection(const QVariant& value)
{
    if (value == m_selection)
        return;
    m_selection = value;
    // The accessible name is updated before selectionChanged is emitted, so listeners see it
    // already current.
    setAccessibleName(label());
    update();
    Q_EMIT selectionChanged(value);
}

void SSelect::setControlSize(ControlSize size)
{
    m_size = size;
    m_style = SelectStyle::of(size);
    updateGeometry();
    update();
}

void SSelect::setIcon(const QString& name)
{
    m_icon = name;
    update();
}

QString SSelect::label() const
{
    for (const ChoiceOption& option : m_options) {
        if (option.value == m_selection)
            return option.label;
    }
    // A selection matching no option shows an empty label.
    return {};
}

void SSelect::openMenu()
{
    // A menu that is still open is closed before a new one is built.
    if (m_menu)
        m_menu->close();
    auto* menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("selectMenu"));
    // The chosen item lies over the field, so the menu is at least as wide.
    menu->setMinimumWidth(int(fieldRect().width()));
    QAction* positioning = nullptr;
    // The options as they are now: a later change of them does not move picks.
    const ChoiceOptions options = m_options;
    for (const ChoiceOption& option : options) {
        const bool chosen = option.value == m_selection;
        QAction* action = menu->addItem(option.label, chosen);
        // With equal values, every one is ticked and the last one places the menu.
        if (chosen)
            positioning = action;
        // Each item captures its own value by copy, so it sets the value it was built with.
        connect(action, &QAction::triggered, this, [this, value = option.value] {
            setSelection(value);
            Q_EMIT activated(value);
        });
    }
    m_menu = menu;
    const QRectF field = fieldRect();
    // The menu is anchored at the field's lower-left corner, moved up 4 px. positioning is null
    // when no option matches the selection.
    menu->popUp(this, QPoint(int(field.left()), int(field.bottom()) - 4), positioning);
}

QSize SSelect::sizeHint() const
{
    const QFontMetricsF metrics(Onest::font(m_style.textSize, QFont::Normal));
    qreal widest = 0;
    for (const ChoiceOption& option : m_options)
        widest = std::max(widest, metrics.horizontalAdvance(option.label));
    // Width comes from the widest label, not the shown one, so the field does not resize when the
    // selection changes.
    int width = int(std::ceil(widest)) + 2 * m_style.padding + m_style.trailingPadding;
    if (!m_icon.isEmpty())
        width += m_style.iconSize + m_style.spacing;
    // The shadow is always Xs here, so the room it needs is fixed.
    const int room = 2 * ControlPaint::shadowRoom(Elevation::Xs);
    return QSize(width, m_style.height + room);
}

QSize SSelect::minimumSizeHint() const
{
    const int room = 2 * ControlPaint::shadowRoom(Elevation::Xs);
    // The minimum keeps only padding and the chevron's trailing room; the label then elides.
    return QSize(2 * m_style.padding + m_style.trailingPadding, m_style.height + room);
}

void SSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    applyDisabledOpacity(painter);
    const QRectF box = fieldRect();
    Shadow::paint(painter, box, m_style.radius, Elevation::Xs);
    ControlPaint::fill(painter, box, m_style.radius, m_style.fill.color());
    // Hover changes only the border, at once.
    ControlPaint::innerBorder(painter, box, m_style.radius,
                              (showsHover() ? m_style.borderHot : m_style.border).color());

    qreal x = box.left() + m_style.padding;
    if (!m_icon.isEmpty()) {
        ControlPaint::icon(painter, m_icon, QPointF(x, box.center().y() - m_style.iconSize / 2.0), m_style.iconSize,
                           m_style.icon.color(), 1.75);
        x += m_style.iconSize + m_style.spacing;
    }
    const QFont font = Onest::font(m_style.textSize, QFont::Normal);
    const QFontMetricsF metrics(font);
    // Text room runs from after the icon to before the trailing padding, floored at zero when
    // elided.
    const qreal room = box.right() - m_style.padding - m_style.trailingPadding - x;
    painter.setFont(font);
    painter.setPen(m_style.text.color());
    painter.drawText(QPointF(x, box.center().y() - metrics.height() / 2 + metrics.ascent()),
                     metrics.elidedText(label(), Qt::ElideRight, std::max<qreal>(0, room)));
    // The chevron's right edge sits chevronInset from the field's right edge, and it is vertically
    // centred.
    const QPointF chevron(box.right() - m_style.chevronInset - m_style.chevronSize,
                          box.center().y() - m_style.chevronSize / 2.0);
    ControlPaint::icon(painter, QStringLiteral("chevron-down"), chevron, m_style.chevronSize, m_style.icon.color(), 1.75);
}

QMenu* SSelect::menu() const
{
    return m_menu;
}

QPainterPath SSelect::focusShape() const
{
    return ControlPaint::rounded(fieldRect(), m_style.radius);
}

QRectF SSelect::fieldRect() const
{
    // Room for the shadow above and below only: the field reaches the
    // control's sides, in line with the other controls of a column.
    const int room = ControlPaint::shadowRoom(Elevation::Xs);
    const QRectF area = QRectF(rect()).adjusted(0, room, 0, -room);
    // Vertically centred in the area inside the shadow room, the same way SButton::boxRect()
    // places its box.
    return QRectF(area.left(), area.top() + (area.height() - m_style.height) / 2.0, area.width(), m_style.height);
}
