/*
 * Shows a rounded box for a saved recording: a glyph, a title, a detail line with the duration,
 * and a retry button whose clicks go out as retryClicked. Each setLook call applies a Look to the
 * texts, the button and the box's colours. The glyph is rebuilt only when its icon, spinning or
 * warning changes, and a spinning look swaps the still Glyph for an IconSpinner. The warning flag
 * turns the glyph, the fill and the border amber.
 */
#include "screens/AudioBox.h"

#include "core/Format.h"
#include "core/L10n.h"
#include "design/Icon.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/ControlStyle.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"
#include "screens/IconSpinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int glyphSize = 18;

// Amber on a warning, otherwise the secondary text colour, so the glyph matches the fill the box
// paints for the same flag.
const ColorToken& glyphColour(bool warning)
{
    return warning ? Palette::amber600 : Palette::textSecondary;
}

// A still line icon.
class Glyph final : public QWidget {
public:
    Glyph(const QString& icon, const ColorToken& color, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(color)
    {
        setFixedSize(glyphSize, glyphSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Icon::paint(painter, m_icon, QPointF(0, 0), glyphSize, m_color, 1.75);
    }

private:
    QString m_icon;
    ColorToken m_color;
};

} // namespace

AudioBox::AudioBox(const Look& look, double duration, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new TextLabel({}, TypeModifier{14, QFont::DemiBold, 20}, Palette::textPrimary, this))
    , m_detail(new TextLabel({}, TypeModifier{13, QFont::Normal, 20}, Palette::textSecondary, this))
    , m_button(new SButton({}, ButtonVariant::Secondary, ControlSize::Sm, this))
{
    setObjectName(QStringLiteral("audioBox"));
    m_button->setObjectName(QStringLiteral("retryButton"));
    m_button->setIcon(QStringLiteral("rotate-cw"));
    m_row->setContentsMargins(13, 11, 13, 11);
    m_row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(m_title);
    text->addWidget(m_detail);
    m_row->addLayout(text, 1);
    m_row->addWidget(m_button);
    connect(m_button, &SButton::clicked, this, &AudioBox::retryClicked);
    // The box's colours are read only when it paints, so a theme change needs a repaint.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    setLook(look, duration);
}

void AudioBox::setLook(const Look& look, double duration)
{
    // On the first call from the constructor m_glyph is null, so a glyph is always built then. The
    // comparison reads m_look before it is overwritten below.
    const bool glyphChanged = !m_glyph || look.icon != m_look.icon || look.spinning != m_look.spinning
        || look.warning != m_look.warning;
    m_look = look;
    if (glyphChanged) {
        // The old glyph goes before the new one takes index 0, the place before the text column.
        delete m_glyph;
        if (look.spinning)
            m_glyph = new IconSpinner(look.icon, glyphSize, glyphColour(look.warning), this);
        else
            m_glyph = new Glyph(look.icon, glyphColour(look.warning), this);
        m_glyph->setObjectName(QStringLiteral("audioGlyph"));
        m_row->insertWidget(0, m_glyph, 0, Qt::AlignVCenter);
    }
    m_title->setText(look.title);
    // A missing file gets its own sentence; both sentences end with the formatted duration.
    m_detail->setText(look.missing ? L10n::tr("The audio file is missing · %1").arg(Format::duration(duration))
                                   : L10n::tr("Audio saved on your computer · %1").arg(Format::duration(duration)));
    m_button->setText(look.button);
    // While the button rests, the box keeps the keyboard for it: the focus
    // stays where the user left it rather than move on through the window.
    if (!look.canRetry && m_button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_button->setEnabled(look.canRetry);
    // This is the other half of the handoff above: once retry is allowed again, the box passes the
    // focus it kept back to the button.
    if (look.canRetry && hasFocus())
        m_button->setFocus(Qt::OtherFocusReason);
    // Hidden when the file is missing, since there is nothing to retry.
    m_button->setVisible(!look.missing);
    update();
}

QString AudioBox::detail() const
{
    return m_detail->text();
}

void AudioBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill and the inner border share a radius of 12 so they trace the same outline.
    ControlPaint::fill(painter, rect(), 12, (m_look.warning ? Palette::tintAmberBg : Palette::surfaceSubtle).color());
    ControlPaint::innerBorder(painter, rect(), 12,
                              (m_look.warning ? Palette::tintAmberBorder : Palette::borderDefault).color());
}
