/*
 * Gives Qt menus the application's look. One QProxyStyle, parented to the application and shared
 * by every dressed menu, sizes items from PopupMenu::metrics and the menu font. It paints the
 * panel, frame, separators, highlight, ticks, shortcuts and submenu arrows from palette tokens
 * read at paint time. dress() sets that style and font on a menu, repaints it on each theme
 * change, and dresses its present submenus as well as, through an event filter, submenus added
 * later. PopupMenu deletes itself on close, builds its labels through MenuAnchor::menuText, and
 * can open so that a given item sits at a point.
 */
#include "design/components/PopupMenu.h"

#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/ControlStyle.h"
#include "design/components/MenuAnchor.h"

#include <QActionEvent>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <cmath>

// A single default-constructed set of metrics, shared by the style's sizing and its painting.
const PopupMenu::Metrics PopupMenu::metrics{};

namespace {

// A menu text as shown: a single "&" marks a mnemonic and is not drawn,
// "&&" is a plain "&".
QString withoutMnemonics(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    // For example, "Save && &Quit" becomes "Save & Quit". Each "&" is dropped and the character
    // after it kept, so "&&" leaves one "&". A lone "&" at the very end is kept, since nothing
    // follows it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// The label; Qt puts a key combination after a tab.
QString shownText(const QStyleOptionMenuItem& item)
{
    // section(0, 0) keeps the text before the first tab, or the whole text when there is no tab.
    return withoutMnemonics(item.text.section(u'\t', 0, 0));
}

QString shortcutText(const QStyleOptionMenuItem& item)
{
    // Everything after the first tab; empty when the text has no tab.
    return item.text.section(u'\t', 1);
}

// Draws the menu from the tokens at paint time, so it is always in the
// current theme; sizes and the rest stay the platform style's.
class MenuStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const PopupMenu::Metrics& m = PopupMenu::metrics;
        switch (metric) {
        // The panel border and the item inset both come from the shared metrics, so the size Qt
        // works out matches what the paint code draws.
        case PM_MenuPanelWidth:
            return m.border;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return m.inset;
        case PM_MenuDesktopFrameWidth:
        // Both are 0, so neither adds space to the menu.
        case PM_MenuTearoffHeight:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const PopupMenu::Metrics& m = PopupMenu::metrics;
        // A separator is textX wide and tall enough for a one-pixel line between two insets.
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {m.textX, 2 * m.inset + 1};
        const QFontMetricsF font(MenuAnchor::menuFont());
        // The width is textX, plus the label, plus shortcutGap and the shortcut when there is one,
        // plus half a gap and the arrow for a submenu, plus trailing. The height is always
        // itemHeight. Each advance is rounded up, so fractional text widths are never cut short.
        int text = int(std::ceil(font.horizontalAdvance(shownText(*item))));
        if (const QString keys = shortcutText(*item); !keys.isEmpty())
            text += m.shortcutGap + int(std::ceil(font.horizontalAdvance(keys)));
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            text += m.shortcutGap / 2 + m.arrowSize;
        return {m.textX + text + m.trailing, m.itemHeight};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelMenu:
            // The panel takes the card colour of the current theme each time it is painted.
            painter->fillRect(option->rect, Palette::surfaceCard.color());
            return;
        case PE_FrameMenu: {
            painter->save();
            painter->setPen(Palette::borderStrong.color());
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel pen on whole pixels inside the rect, so the
            // border is sharp and stays within the menu.
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The empty area gets the same card colour, so no platform colour shows between items.
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, Palette::surfaceCard.color());
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Any other element, or an option that is not a menu item, is drawn by the platform style.
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        drawItem(*item, painter);
    }

private:
    static void drawItem(const QStyleOptionMenuItem& item, QPainter* painter)
    {
        const PopupMenu::Metrics& m = PopupMenu::metrics;
        const QRectF box = item.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card colour goes down first, so the highlight and text never sit on the base style's
        // background.
        painter->fillRect(item.rect, Palette::surfaceCard.color());
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            // A separator is a single subtle line across the item at its vertical centre.
            painter->fillRect(QRectF(box.left(), box.center().y(), box.width(), 1), Palette::borderSubtle.color());
            painter->restore();
            return;
        }
        const bool enabled = item.state & State_Enabled;
        // A disabled item never gets the highlight, even while it is hovered.
        if (enabled && (item.state & State_Selected))
            ControlPaint::fill(*painter, box, m.itemRadius, Palette::surfaceSunken.color());
        const QColor ink = (enabled ? Palette::textPrimary : Palette::textTertiary).color();
        // Only checked items get a tick. addItem makes all its items checkable, so an unticked one
        // simply draws nothing here.
        if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked)
            ControlPaint::icon(*painter, QStringLiteral("check"),
                               QPointF(box.left() + m.tickInset, box.center().y() - m.tickSize / 2.0), m.tickSize, ink, 2);
        const QFont font = MenuAnchor::menuFont();
        const QFontMetricsF metrics(font);
        // The baseline centres the font's line box in the item: the item's centre, minus half the
        // font height, plus its ascent.
        const qreal baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
        // end is the right edge still free for content. It moves left past the submenu arrow and
        // then past the shortcut.
        qreal end = box.right() + 1 - m.trailing;
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            ControlPaint::icon(*painter, QStringLiteral("chevron-right"),
                               QPointF(end - m.arrowSize + 4, box.center().y() - m.arrowSize / 2.0), m.arrowSize,
                               Palette::textTertiary.color(), 2);
            end -= m.arrowSize;
        }
        painter->setFont(font);
        if (const QString keys = shortcutText(item); !keys.isEmpty()) {
            const qreal width = metrics.horizontalAdvance(keys);
            painter->setPen(Palette::textTertiary.color());
            painter->drawText(QPointF(end - width, baseline), keys);
            // The shortcut is right-aligned at end, and the label must stop shortcutGap before it.
            end -= width + m.shortcutGap;
        }
        painter->setPen(ink);
        painter->drawText(QPointF(box.left() + m.textX, baseline),
                          metrics.elidedText(shownText(item), Qt::ElideRight, std::max<qreal>(0, end - box.left() - m.textX)));
        painter->restore();
    }
};

QStyle* menuStyle()
{
    // The QPointer notices a style destroyed along with the application, so a later call makes a
    // new one instead of handing out a dangling one.
    static QPointer<MenuStyle> style;
    if (!style) {
        style = new MenuStyle;
        // Goes with the application, never after it.
        style->setParent(qApp);
    }
    return style;
}

// Dresses the submenus a menu gets, whoever adds them.
class SubmenuDresser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded) {
            // A submenu already using the shared style is skipped, so this path never dresses a
            // menu twice.
            if (QMenu* sub = static_cast<QActionEvent*>(event)->action()->menu(); sub && sub->style() != menuStyle())
                PopupMenu::dress(sub);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PopupMenu::PopupMenu(QWidget* parent)
    : QMenu(parent)
{
    // The menu deletes itself once closed, so each PopupMenu serves a single showing.
    setAttribute(Qt::WA_DeleteOnClose);
    dress(this);
}

void PopupMenu::dress(QMenu* menu)
{
    menu->setStyle(menuStyle());
    menu->setFont(MenuAnchor::menuFont());
    // Colours are read at paint time, so an update on each theme change keeps the menu in the
    // current theme.
    connect(&Theme::instance(), &Theme::changed, menu, qOverload<>(&QWidget::update));
    // The filter is parented to the menu and is destroyed with it.
    menu->installEventFilter(new SubmenuDresser(menu));
    // Submenus added before dress() are handled here; later ones are handled by the filter.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu(); sub && sub->style() != menuStyle())
            dress(sub);
    }
}

QAction* PopupMenu::addItem(const QString& label, bool ticked)
{
    // Labels go through MenuAnchor::menuText, as addCommand's do.
    QAction* action = addAction(MenuAnchor::menuText(label));
    // Checkable only to carry the tick; the style draws no box for the others.
    action->setCheckable(true);
    action->setChecked(ticked);
    return action;
}

QAction* PopupMenu::addCommand(const QString& label)
{
    // A command is not checkable, so it never shows a tick.
    return addAction(MenuAnchor::menuText(label));
}

void PopupMenu::popUp(QWidget* anchor, const QPoint& point, QAction* item)
{
    // point is in anchor's coordinates, while popup() takes global ones.
    QPoint corner = anchor->mapToGlobal(point);
    if (item) {
        const QRect geometry = actionGeometry(item);
        // The item goes over the point; the menu's edge stays at its left.
        corner -= QPoint(0, geometry.bottom() + 1);
    }
    popup(corner);
    // Making the item active after popup() opens the menu with that item already highlighted.
    if (item)
        setActiveAction(item);
}
