/*
 * Draws a rounded card for one permission: an icon tile, a bold title, a status line with an
 * optional spinner beside it, and at most one action widget at the right end. Callers fill each
 * part through the setters, and the card holds no permission state of its own. paintEvent draws
 * the rounded fill and inner border behind the laid-out children.
 */
#include "onboarding/PermissionCard.h"

#include "design/Palette.h"
#include "design/components/ControlStyle.h"
#include "design/components/DefaultButton.h"
#include "design/components/IconTile.h"
#include "design/components/TextLabel.h"
#include "onboarding/WaitingSpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One radius for both the fill and the border, so the two outlines match.
constexpr qreal radius = 16;

} // namespace

PermissionCard::PermissionCard(QWidget* parent)
    : QWidget(parent)
    , m_tile(new IconTile({}, Tone::neutral, 40))
    , m_title(new TextLabel({}, TypeModifier{15, QFont::DemiBold, 20}, Palette::textPrimary))
    , m_status(new TextLabel({}, TypeModifier{13, QFont::Normal, 18}, Palette::textSecondary))
    , m_spinner(new WaitingSpinner)
    , m_row(new QHBoxLayout(this))
{
    m_title->setWordWrap(true);
    m_status->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_status->setObjectName(QStringLiteral("cardStatus"));
    m_spinner->setObjectName(QStringLiteral("cardSpinner"));
    m_row->setContentsMargins(17, 17, 17, 17);
    m_row->setSpacing(14);
    m_row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_title);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(7);
    statusRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1, Qt::AlignVCenter);
    column->addLayout(statusRow);
    m_row->addLayout(column, 1);
    // The spinner stays hidden until setWaiting(true).
    m_spinner->hide();
}

void PermissionCard::setIcon(const QString& icon, Tone tone)
{
    m_tile->setIcon(icon);
    m_tile->setTone(tone);
}

void PermissionCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

// The colour token lets the status read as neutral, good or bad by the caller's choice.
void PermissionCard::setStatus(const QString& status, const ColorToken& color)
{
    m_status->setText(status);
    m_status->setColor(color);
}

void PermissionCard::setWaiting(bool waiting)
{
    m_spinner->setVisible(waiting);
}

// Setting the widget already shown does nothing. The previous action loses the focus, leaves the
// row and is hidden, but it is not deleted here. Passing null leaves the card with no action.
void PermissionCard::setAction(QWidget* action)
{
    if (action == m_action)
        return;
    if (m_action) {
        DefaultButton::releaseFocus(m_action);
        m_row->removeWidget(m_action);
        m_action->hide();
    }
    m_action = action;
    if (action) {
        // A fixed size keeps the action from taking room from the title and status column.
        action->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_row->addWidget(action, 0, Qt::AlignVCenter);
        action->show();
    }
}

void PermissionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Antialiasing keeps the rounded corners smooth.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    ControlPaint::fill(painter, box, radius, Palette::surfaceCard.color());
    ControlPaint::innerBorder(painter, box, radius, Palette::borderDefault.color());
}
