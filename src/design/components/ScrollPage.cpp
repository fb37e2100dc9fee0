#include "design/components/ScrollPage.h"

#include "design/components/CardHost.h"
#include "design/components/SScrollBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ScrollPage::ScrollPage(int maxWidth, const QMargins& padding, int spacing, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* bar = new SScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Tab goes through the page's controls, which it scrolls into view; a
    // click on empty space still lets the arrow keys scroll it.
    setFocusPolicy(Qt::ClickFocus);

    auto* host = new CardHost;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    m_content = new QWidget;
    m_content->setMaximumWidth(maxWidth);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    row->addWidget(m_content, 1, Qt::AlignTop);
    row->addStretch(0);
    // The bar's room is kept while it is hidden too: a page that comes to
    // scroll, or another page in the same place that does not, moves nothing.
    const auto keepBarRoom = [row, padding](int minimum, int maximum) {
        row->setContentsMargins(padding + QMargins(0, 0, maximum > minimum ? 0 : SScrollBar::thickness, 0));
    };
    connect(bar, &QScrollBar::rangeChanged, host, keepBarRoom);
    keepBarRoom(0, 0);
    setWidget(host);
    host->setAutoFillBackground(false);
}
