// The pill's tooltip and the short texts it shows: what the key is, what a
// failure says in a few words.
#include "shell/HUDView.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "core/L10n.h"
#include "design/ToolTipText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

QString HUDView::keyName(const Config& config)
{
    return hotkeyTitle(config.hotkey);
}

QString HUDView::idleToolTip(const Config& config)
{
    const QString key = keyName(config);
    if (config.hotkeyMode == HotkeyMode::toggle)
        return L10n::tr("Click to record, or press %1").arg(key);
    return L10n::tr("Click to record, or hold %1").arg(key);
}

bool HUDView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_layer == Layer::Content) {
        showToolTip(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::event(event);
}

QWidget* HUDView::shownToolTip() const
{
    if (m_toolTipShown.isEmpty() || !QToolTip::isVisible())
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible())
            return top;
    }
    return nullptr;
}

void HUDView::showToolTip(const QPoint& globalPos)
{
    const QString text = toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        m_toolTipShown.clear();
        return;
    }
    QToolTip::showText(globalPos, text, this, rect());
    m_toolTipShown = text;
    auto* tip = qobject_cast<QLabel*>(shownToolTip());
    if (!tip)
        return;
    // A long failure reads as lines of a comfortable width, not a narrow
    // column; the tip sits above the capsule (below it at the top of the
    // screen), never over its text.
    constexpr int widest = 360;
    constexpr int gap = 8;
    if (tip->wordWrap()) {
        const QMargins margins = tip->contentsMargins();
        QTextDocument measure;
        measure.setDefaultFont(tip->font());
        measure.setHtml(text);
        measure.setDocumentMargin(tip->margin());
        const int natural = int(std::ceil(measure.idealWidth())) + margins.left() + margins.right() + 2 * tip->margin();
        const int width = std::min(widest, natural);
        tip->resize(width, tip->heightForWidth(width));
    }
    const QRect capsule(mapToGlobal(capsuleRect().topLeft().toPoint()), capsuleRect().size().toSize());
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(capsule.center(), QSize());
    int y = capsule.top() - gap - tip->height();
    if (y < screen.top())
        y = capsule.bottom() + 1 + gap;
    const int x = std::clamp(capsule.center().x() - tip->width() / 2, screen.left(),
                             std::max(screen.left(), screen.right() + 1 - tip->width()));
    tip->move(x, y);
}

QString HUDView::toolTipFor(Kind kind) const
{
    switch (kind) {
    case Kind::idle:
        return idleToolTip(m_state.config());
    case Kind::failed:
        return m_state.message().trimmed().isEmpty() ? L10n::tr("Something went wrong")
                                                     : ToolTipText::plain(m_state.message().trimmed());
    case Kind::thinking:
    case Kind::done:
        // The small form shows only the icon.
        if (m_compact)
            return ToolTipText::plain(rowText(kind));
        break;
    case Kind::listening:
        break;
    }
    return {};
}

QString HUDView::shortMessage(const QString& message)
{
    // The whole message on one line of words: its end often says what to do
    // ("The rest is on the clipboard"), so nothing of it is dropped; the row
    // wraps it instead.
    const QString text = message.simplified();
    return text.isEmpty() ? L10n::tr("Something went wrong") : text;
}
