/*
 * A custom-painted list of phone recording entries. Each entry gets one fixed-height line with a
 * phone icon tile, the text on one line, and the day and time aligned right. The widget's height
 * is fixed to lineHeight times the entry count, at least one line for the empty message, so an
 * enclosing scroll area does the scrolling. m_current is a keyboard cursor moved with Up and Down.
 * A FocusRing made on first focus draws around its line, and keyboard menus and scrolling follow
 * it, while tooltips and mouse menus find their line through lineAt.
 */
#include "screens/PhoneRecordingList.h"

#include "core/Format.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/ToolTipText.h"
#include "design/TypeModifier.h"
#include "design/components/FocusRing.h"
#include "design/components/IconTile.h"
#include "design/components/PopupMenu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// tile is the icon tile's side. gap separates the tile from the text and the text from the time.
constexpr int tile = 34;
constexpr int gap = 12;
const TypeModifier textType{14, QFont::Normal, 20};
const TypeModifier timeType{12, QFont::Normal, 20, -0.01};

} // namespace

PhoneRecordingList::PhoneRecordingList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("phoneRecordingList"));
    // The height is fixed from sizeHint here and again only when the entry count changes.
    setFixedHeight(sizeHint().height());
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PhoneRecordingList::setEntries(const QList<HistoryEntry>& entries)
{
    // An equal list returns at once, with no relayout or repaint.
    if (entries == m_entries)
        return;
    const bool resized = entries.size() != m_entries.size();
    m_entries = entries;
    if (resized)
        setFixedHeight(sizeHint().height());
    // Keeps the cursor on a real line. For example, cursor 5 with the list shrunk to 3 entries
    // gives 2, and an empty list gives 0.
    m_current = std::clamp<int>(m_current, 0, std::max<int>(0, int(m_entries.size()) - 1));
    if (m_entries.isEmpty())
        clearFocus();
    // With no entries the list takes no Tab focus.
    setFocusPolicy(m_entries.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (m_ring)
        m_ring->update();
    update();
}

int PhoneRecordingList::lineAt(int y) const
{
    // y / lineHeight is rounded down. A negative y or a line past the last entry gives -1.
    if (y < 0 || m_entries.isEmpty())
        return -1;
    const int line = y / lineHeight;
    return line < m_entries.size() ? line : -1;
}

QMenu* PhoneRecordingList::makeMenu(int line)
{
    auto* menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("recordingMenu"));
    // The text is copied into the lambda, so Copy still works if the entries change while the menu
    // is open.
    const QString text = m_entries.value(line).text;
    connect(menu->addCommand(L10n::tr("Copy text")), &QAction::triggered, menu,
            [text] { QGuiApplication::clipboard()->setText(text); });
    return menu;
}

QSize PhoneRecordingList::sizeHint() const
{
    // At least one line, so the empty message has room.
    return QSize(400, lineHeight * std::max<int>(1, int(m_entries.size())));
}

QSize PhoneRecordingList::minimumSizeHint() const
{
    // 34 + 2·12 + 80 = 138 pixels wide: the tile, two gaps and room for text.
    return QSize(tile + 2 * gap + 80, sizeHint().height());
}

bool PhoneRecordingList::event(QEvent* event)
{
    // Tooltips are handled here and never passed on. A line with no text hides any tip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int line = lineAt(help->pos().y());
        if (line < 0 || m_entries.at(line).text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ToolTipText::plain(m_entries.at(line).text), this,
                               QRect(0, line * lineHeight, width(), lineHeight));
        return true;
    }
    return QWidget::event(event);
}

void PhoneRecordingList::contextMenuEvent(QContextMenuEvent* event)
{
    const bool byKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // A keyboard request uses the cursor line and a mouse request uses the line under the pointer.
    // -1 opens no menu.
    const int line = byKeyboard ? (m_entries.isEmpty() ? -1 : m_current) : lineAt(event->pos().y());
    if (line < 0)
        return;
    QMenu* menu = makeMenu(line);
    // A keyboard menu opens at the middle of the cursor line.
    menu->popup(byKeyboard ? mapToGlobal(lineRect(line).center()) : event->globalPos());
}

void PhoneRecordingList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!m_ring) {
        // The shape reads m_current each time it is drawn, so updating the ring after a cursor
        // move is enough to move it.
        m_ring = new FocusRing(this, [this] {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(lineRect(m_current)), 8, 8);
            return shape;
        });
    }
    m_ring->show();
    m_ring->update();
}

void PhoneRecordingList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_ring)
        m_ring->hide();
}

void PhoneRecordingList::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    // Other keys, any modifier, or an empty list go to the base class, which leaves Tab navigation
    // working.
    if (step == 0 || event->modifiers() != Qt::NoModifier || m_entries.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_current = std::clamp<int>(m_current + step, 0, int(m_entries.size()) - 1);
    // The page scrolls to keep the picked line in view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QPoint middle = mapTo(area->widget(), lineRect(m_current).center());
            // The margin of half a line plus FocusRing::reach keeps the whole line and its ring
            // visible.
            area->ensureVisible(middle.x(), middle.y(), 0, lineHeight / 2 + FocusRing::reach);
            break;
        }
    }
    if (m_ring)
        m_ring->update();
    event->accept();
}

void PhoneRecordingList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    // Draws a line's tile and divider and returns a 20-high text box centred on the tile. The box
    // starts 12 + (34 − 20) / 2 = 19 below the line top.
    auto frame = [&](int line, Tone tone) {
        const QRectF box(0, line * lineHeight, w, lineHeight);
        IconTile::paint(painter, QRectF(0, box.top() + 12, tile, tile), QStringLiteral("smartphone"),
                        IconTileStyle::of(tone, tile));
        // Dividers go between lines, none under the last.
        if (line + 1 < m_entries.size())
            Surface::bottomBorder(painter, box, Palette::borderSubtle);
        return QRectF(tile + gap, box.top() + 12 + (tile - 20) / 2.0, w - tile - gap, 20);
    };
    if (m_entries.isEmpty()) {
        const QRectF text = frame(0, Tone::neutral);
        textType.draw(painter, text, L10n::tr("No recordings from the phone yet."), Palette::textSecondary,
                      Qt::AlignLeft, false);
        return;
    }
    // Only the lines in the repainted area are drawn.
    const int first = std::max(0, event->rect().top() / lineHeight);
    const int last = std::min<int>(int(m_entries.size()) - 1, event->rect().bottom() / lineHeight);
    const QDateTime now = QDateTime::currentDateTime();
    for (int line = first; line <= last; ++line) {
        const HistoryEntry& entry = m_entries.at(line);
        const QRectF text = frame(line, Tone::green);
        const QString when = Format::day(entry.date, now) + QStringLiteral(", ") + Format::time(entry.date);
        // Rounded up so the time is not clipped by a fractional width.
        const qreal whenWidth = std::ceil(timeType.measure(when).width());
        timeType.draw(painter, QRectF(text.right() - whenWidth, text.top(), whenWidth, text.height()), when,
                      Palette::textSecondary, Qt::AlignLeft, false);
        QString oneLine = entry.text;
        // Newlines become spaces so the entry fits on one line.
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The text width is whatever the time leaves, never negative.
        textType.draw(painter, QRectF(text.left(), text.top(), std::max<qreal>(0, text.width() - whenWidth - gap), text.height()),
                      oneLine, Palette::textPrimary, Qt::AlignLeft, false);
    }
}
