/*
 * Lays out one stored snippet as a row. A 170-point trigger column holds a TriggerChip and an
 * arrow, the expanded text wraps in the space left, and a delete button sits at the end, all
 * aligned to the top. The chip paints itself clipped to its rounded shape, so a long trigger is
 * cut at its edge; the tooltip keeps the whole trigger. The row removes nothing itself: the delete
 * button only emits deleteRequested with the snippet's id. setDivider turns the hairline along the
 * bottom on or off.
 */
#include "screens/SnippetRow.h"

#include "core/L10n.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/ToolTipText.h"
#include "design/components/ControlStyle.h"
#include "design/components/IconLabel.h"
#include "design/components/SIconButton.h"
#include "design/components/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The trigger on a soft brand pill, cut at its right edge when too long.
class TriggerChip final : public QWidget {
public:
    explicit TriggerChip(const QString& trigger)
        : m_trigger(trigger)
    {
        setObjectName(QStringLiteral("trigger"));
        // The chip's size never changes, so a long trigger is cut and the tooltip carries the
        // whole of it.
        setFixedSize(130, 24);
        setToolTip(ToolTipText::plain(trigger));
        QObject::connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QPainterPath shape = ControlPaint::rounded(box, 6);
        // The clip keeps the text inside the rounded corners. The border is drawn last, over both
        // the fill and the text.
        painter.setClipPath(shape);
        ControlPaint::fill(painter, box, 6, Palette::surfaceBrandSoft.color());
        painter.setFont(Onest::font(13, QFont::DemiBold));
        painter.setPen(Palette::brand.color());
        // The text has a 10-point inset on the left and none on the right, so a long trigger runs
        // to the clip and is cut there.
        painter.drawText(box.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_trigger);
        ControlPaint::innerBorder(painter, box, 6, Palette::blue200.color());
    }

private:
    QString m_trigger;
};

} // namespace

SnippetRow::SnippetRow(const Snippet& snippet, QWidget* parent)
    : QWidget(parent)
    , m_snippet(snippet)
{
    setObjectName(QStringLiteral("snippetRow"));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 14, 0, 15);
    row->setSpacing(14);

    auto* trigger = new QWidget;
    // The fixed width holds the chip (130), the spacing (8), the arrow (15) and a stretch. Because
    // it never changes, the text column starts at the same x on every row.
    trigger->setFixedWidth(170);
    auto* triggerRow = new QHBoxLayout(trigger);
    triggerRow->setContentsMargins(0, 1, 0, 0);
    triggerRow->setSpacing(8);
    m_chip = new TriggerChip(snippet.trigger);
    triggerRow->addWidget(m_chip, 0, Qt::AlignVCenter);
    triggerRow->addWidget(new IconLabel(QStringLiteral("arrow-right"), 15, Palette::textTertiary, 1.75), 0,
                          Qt::AlignVCenter);
    triggerRow->addStretch(1);
    row->addWidget(trigger, 0, Qt::AlignTop);

    auto* text = new TextLabel(snippet.text, TypeModifier{14, QFont::Normal, 21}, Palette::textBody);
    text->setObjectName(QStringLiteral("snippetText"));
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignTop);

    m_delete = new SIconButton(QStringLiteral("x"), IconButtonVariant::Ghost, 30);
    m_delete->setObjectName(QStringLiteral("deleteSnippet"));
    m_delete->setIconSize(15);
    m_delete->setHelp(L10n::tr("Delete"));
    m_delete->setActsOncePerGesture(true);
    row->addWidget(m_delete, 0, Qt::AlignTop);
    // The id comes from the row's stored copy of the snippet.
    connect(m_delete, &SIconButton::clicked, this, [this] { Q_EMIT deleteRequested(m_snippet.id); });
}

void SnippetRow::setDivider(bool divider)
{
    // The hairline is painted, not laid out, so a repaint is all it takes.
    m_divider = divider;
    update();
}

void SnippetRow::paintEvent(QPaintEvent*)
{
    // The row has no background of its own, so without a divider it paints nothing.
    if (!m_divider)
        return;
    QPainter painter(this);
    Surface::bottomBorder(painter, QRectF(rect()), Palette::borderSubtle);
}
