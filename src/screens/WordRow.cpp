/*
 * Shows one vocabulary word as a list row: the word with a language badge, a "saved" note under
 * it, and a ghost delete button on the right. The button does not delete anything itself; it only
 * emits deleteRequested with the word's id. The row paints its own top border. When it holds focus
 * that did not come from a mouse click, it also paints a focus ring inside its edges. The focus
 * handlers set m_ring and repaint, and a theme change repaints too so the palette colours are read
 * again.
 */
#include "screens/WordRow.h"

#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/components/Badge.h"
#include "design/components/ControlStyle.h"
#include "design/components/IconLabel.h"
#include "design/components/SIconButton.h"
#include "design/components/TextLabel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

WordRow::WordRow(const VocabularyWord& word, QWidget* parent)
    : QWidget(parent)
    , m_word(word)
{
    setObjectName(QStringLiteral("wordRow"));
    // Holds the focus a keyboard deletion leaves in the list; Tab goes on to
    // its button.
    setFocusPolicy(Qt::ClickFocus);
    // Colours are taken from the palette while painting, so a repaint is enough to pick up a new
    // theme.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 11);
    row->setSpacing(12);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* text = new TextLabel(word.word, TypeModifier{15, QFont::Medium, 20}, Palette::textPrimary);
    text->setObjectName(QStringLiteral("word"));
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    top->addWidget(text, 0);
    auto* badge = new Badge(VocabularyWord::languageName(word.language), BadgeTone::Neutral, true);
    badge->setObjectName(QStringLiteral("language"));
    top->addWidget(badge, 0, Qt::AlignVCenter);
    top->addStretch(1);
    lines->addLayout(top);

    auto* saved = new QHBoxLayout;
    saved->setSpacing(5);
    saved->addWidget(new IconLabel(QStringLiteral("check"), 13, Palette::textSecondary, 1.75), 0, Qt::AlignVCenter);
    saved->addWidget(new TextLabel(L10n::tr("Saved on this computer"), TypeModifier{12, QFont::Normal, 20},
                                   Palette::textSecondary), 1);
    lines->addLayout(saved);
    row->addLayout(lines, 1);

    // The delete button is 30 across with a 15 icon, and is centred vertically beside the two text
    // lines.
    m_delete = new SIconButton(QStringLiteral("x"), IconButtonVariant::Ghost, 30);
    m_delete->setObjectName(QStringLiteral("deleteWord"));
    m_delete->setIconSize(15);
    m_delete->setHelp(L10n::tr("Delete"));
    m_delete->setActsOncePerGesture(true);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    // The signal carries only the id; whoever listens decides what deleting means.
    connect(m_delete, &SIconButton::clicked, this, [this] { Q_EMIT deleteRequested(m_word.id); });
}

void WordRow::focusInEvent(QFocusEvent* event)
{
    // Focus by Tab, or focus set from code, draws the ring. A mouse click gives focus without
    // drawing it.
    m_ring = event->reason() != Qt::MouseFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void WordRow::focusOutEvent(QFocusEvent* event)
{
    // Losing focus for any reason clears the ring.
    m_ring = false;
    update();
    QWidget::focusOutEvent(event);
}

void WordRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The top border is drawn on every row, with or without focus.
    Surface::topBorder(painter, QRectF(rect()), Palette::borderSubtle);
    if (m_ring) {
        // Inside the row: rows touch each other and the card's edges.
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = 3;
        // The band is the row inset by 1 with radius 8, minus the row inset by 4 with radius 5.
        // That leaves a ring 3 wide whose curved corners run parallel.
        QPainterPath band = ControlPaint::rounded(QRectF(rect()).adjusted(1, 1, -1, -1), 8);
        band = band.subtracted(ControlPaint::rounded(QRectF(rect()).adjusted(1 + w, 1 + w, -1 - w, -1 - w), 8 - w));
        painter.fillPath(band, Palette::ring.color());
    }
}
