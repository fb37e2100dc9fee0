/*
 * Lays out a titled row for one permission: a status icon painted left of the title, and below it
 * a hint and action widgets, indented past the icon. setAllowed switches the icon between a check
 * and an alert and hides the hint and actions once the permission is there.
 */
#include "onboarding/PermissionRow.h"

#include "design/Icon.h"
#include "design/Palette.h"
#include "design/components/DefaultButton.h"
#include "design/components/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The icon is painted in a box 18 wide and as tall as the title's 22 px line, so it sits on the
// title's line.
constexpr qreal iconSize = 18;
// 26 leaves 8 px between the 18 px icon and the title, and the hint and actions line up with the
// title.
constexpr int indent = 26;
// The title label uses this line height, which the icon's box matches.
constexpr int titleLine = 22;

} // namespace

PermissionRow::PermissionRow(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_hint(new TextLabel({}, TypeModifier{14, QFont::Normal, 20}, Palette::textSecondary))
    , m_actions(new QWidget)
{
    m_hint->setObjectName(QStringLiteral("rowHint"));
    m_hint->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(indent, 0, 0, 0);
    heading->addWidget(new TextLabel(title, TypeModifier{16, QFont::DemiBold, qreal(titleLine)}, Palette::textPrimary));
    column->addLayout(heading);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(indent, 0, 0, 0);
    actions->setSpacing(10);
    actions->addWidget(m_hint);
    column->addWidget(m_actions);
}

// The focus is released before the actions are hidden, so it does not stay on a hidden button.
void PermissionRow::setAllowed(bool allowed)
{
    m_allowed = allowed;
    if (allowed)
        DefaultButton::releaseFocus(m_actions);
    m_actions->setVisible(!allowed);
    // The icon is painted, not a child widget, so a repaint is needed to switch it.
    update();
}

void PermissionRow::setHint(const QString& hint)
{
    m_hint->setText(hint);
    // An empty hint hides its label, so it leaves no gap.
    m_hint->setVisible(!hint.isEmpty());
}

void PermissionRow::addAction(QWidget* action)
{
    // Actions stack below the hint, each held to the left rather than stretched.
    m_actions->layout()->addWidget(action);
    m_actions->layout()->setAlignment(action, Qt::AlignLeft);
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Icon::paint(painter, m_allowed ? QStringLiteral("circle-check") : QStringLiteral("triangle-alert"),
                QRectF(0, 0, iconSize, titleLine), iconSize, m_allowed ? Palette::positive : Palette::negative, 1.75);
}
