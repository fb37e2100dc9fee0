/*
 * Draws a fixed 220-point square that frames a 190-point child. The child is either a QRCodeView
 * of the link or a QRPlaceholder. setLink swaps that child and, in the same call, updates the
 * tooltip, the focus policy and the background colour. The context menu and the focus ring only
 * come into play when there is a link. m_shown marks that setLink has run once, so the
 * constructor's call always builds a child.
 */
#include "screens/QRBox.h"

#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/ToolTipText.h"
#include "design/components/ControlStyle.h"
#include "design/components/FocusRing.h"
#include "design/components/PopupMenu.h"
#include "screens/QRCodeView.h"
#include "screens/QRPlaceholder.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QRBox::QRBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrBox"));
    setFixedSize(220, 220);
    setAccessibleName(L10n::tr("QR code for the phone"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // After this call m_content is set, so later code never meets a box without a child.
    setLink(std::nullopt, true);
}

void QRBox::setLink(const std::optional<QString>& url, bool still)
{
    // Repeating the same link is skipped, so the child is not rebuilt and a spinning placeholder
    // does not start over.
    if (m_shown && url == m_url && still == m_still)
        return;
    m_shown = true;
    m_url = url;
    m_still = still;
    setToolTip(ToolTipText::plain(url.value_or(QString())));
    // Focus is dropped before the box stops taking focus, so a box left without a link does not
    // keep keyboard focus.
    if (!url)
        clearFocus();
    setFocusPolicy(url ? Qt::TabFocus : Qt::NoFocus);
    QWidget* next = nullptr;
    // QRCode::cached may give no code for a link; the box then shows a placeholder even though it
    // has a link.
    const std::optional<QRCode> code = url ? QRCode::cached(*url) : std::nullopt;
    m_showsCode = code.has_value();
    if (code)
        next = new QRCodeView(*code);
    else
        next = new QRPlaceholder(still);
    // The background depends on m_showsCode, so the box repaints whenever that may have changed.
    update();
    next->setFixedSize(190, 190);
    // The new child is fully built before the old one is removed and deleted.
    if (m_content) {
        layout()->removeWidget(m_content);
        delete m_content;
    }
    m_content = next;
    layout()->addWidget(m_content);
}

QMenu* QRBox::makeMenu()
{
    auto* menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("qrMenu"));
    if (m_url) {
        // The link is copied into the lambda, so the action copies the link as it was when the
        // menu was built.
        const QString link = *m_url;
        connect(menu->addCommand(L10n::tr("Copy link")), &QAction::triggered, menu,
                [link] { QGuiApplication::clipboard()->setText(link); });
    }
    return menu;
}

void QRBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu();
    // Without a link the menu has no actions; it is deleted and nothing pops up.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

void QRBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The ring is made on first focus and reused after that. Its 16-point corners match the fill
    // and border painted below.
    if (!m_ring) {
        m_ring = new FocusRing(this, [this] {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 16, 16);
            return shape;
        });
    }
    m_ring->show();
}

void QRBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_ring)
        m_ring->hide();
}

void QRBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // A code is on white in both themes, to read the same to a camera; the
    // placeholder follows the theme, no bright square in the dark one.
    ControlPaint::fill(painter, box, 16, m_showsCode ? Palette::white.color() : Palette::surfaceCard.color());
    ControlPaint::innerBorder(painter, box, 16, Palette::borderDefault.color());
}
