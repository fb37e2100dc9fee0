/*
 * A card for trying dictation from the history screen that shows the app's dictation state. It
 * holds a heading with either a status word or a running progress sentence, the hotkey's keycaps,
 * a hint for the hotkey mode, and a Try it or Stop button. Each phase, dictation, config or theme
 * change runs refresh, which derives a Look from AppState through look() and applies it to every
 * part. On resize, measureSentences makes one decision for all stage sentences: when they do not
 * fit beside the heading, the heading hides while a sentence shows. The button toggles a dictation
 * aimed at history only.
 */
#include "screens/DictationCard.h"

#include "core/AppState.h"
#include "core/DictationStage.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/ControlStyle.h"
#include "design/components/DictationProgressLabel.h"
#include "design/components/Keycap.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by the status word and the progress sentence, so swapping one for the other keeps the
// same font and row height.
const TypeModifier statusType{12, QFont::DemiBold, 20};

// The status word and the progress sentence take the same colour from the phase.
const ColorToken& statusColour(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return Palette::green600;
    case Phase::recording:
        return Palette::negative;
    case Phase::working:
        return Palette::purple600;
    case Phase::failed:
        return Palette::amber600;
    }
    // Reached only for a value outside the four phases.
    return Palette::textSecondary;
}

// Only a recording aimed at history only belongs to this card. A recording started from anywhere
// else shows as Listening… but gets no Stop button here.
bool ownRecording(const AppState& state)
{
    return state.phase() == Phase::recording && state.target() == Target::historyOnly();
}

} // namespace

DictationCard::DictationCard(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_heading(new TextLabel(L10n::tr("Dictation"), TypeModifier{13, QFont::DemiBold, 20}, Palette::textSecondary, this))
    , m_title(new QHBoxLayout)
    , m_status(new TextLabel({}, statusType, Palette::green600, this))
    , m_progress(new DictationProgressLabel(state.clock(), this))
    , m_keys(new QHBoxLayout)
    , m_hint(new TextLabel({}, TypeModifier{13, QFont::Normal, 18}, Palette::textSecondary, this))
    , m_button(new SButton({}, ButtonVariant::Soft, ControlSize::Sm, this))
{
    setObjectName(QStringLiteral("dictationCard"));
    m_status->setObjectName(QStringLiteral("dictationStatus"));
    m_status->setAlignment(Qt::AlignRight);
    m_progress->setObjectName(QStringLiteral("dictationProgress"));
    m_progress->setFont(statusType.font());
    // Rounded up so a fractional line height is not clipped. The status label gets the same height
    // below.
    m_progress->setFixedHeight(int(std::ceil(statusType.lineHeight())));
    m_progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Never wrapped: the card is narrow, so where a stage's sentence does not
    // fit beside the title, the title gives way to it while it shows.
    m_progress->setWordWrap(false);
    m_progress->setElided(true);
    m_status->setFixedHeight(int(std::ceil(statusType.lineHeight())));
    m_hint->setWordWrap(true);
    m_hint->setObjectName(QStringLiteral("dictationHint"));
    m_button->setObjectName(QStringLiteral("dictationButton"));
    m_button->setBlock(true);
    // It turns into Stop under the pointer: a double click starts one dictation.
    m_button->setActsOncePerGesture(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(12);

    m_title->setSpacing(8);
    m_heading->setObjectName(QStringLiteral("dictationTitle"));
    // The title holds; the status beside it gives way.
    m_heading->setMinimumWidth(m_heading->sizeHint().width());
    m_heading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_title->addWidget(m_heading);
    // Status and sentence (one shows at a time) take all the room beside
    // the title, pushed to its end by their alignment: a spacer would halve it.
    m_title->addWidget(m_status, 1);
    m_title->addWidget(m_progress, 1);
    column->addLayout(m_title);

    m_keys->setSpacing(8);
    column->addLayout(m_keys);
    column->addWidget(m_hint);
    column->addWidget(m_button);

    // The same toggle starts and stops, always with the history-only target that ownRecording
    // checks for.
    connect(m_button, &SButton::clicked, this, [this] { m_state.actions().toggleDictation(Target::historyOnly()); });
    connect(&state, &AppState::phaseChanged, this, &DictationCard::refresh);
    connect(&state, &AppState::dictationChanged, this, &DictationCard::refresh);
    connect(&state, &AppState::configChanged, this, &DictationCard::refresh);
    connect(&Theme::instance(), &Theme::changed, this, &DictationCard::refresh);
    // Applies the state once, so the card is right before any signal arrives.
    refresh();
}

// Working shows a progress sentence in place of a status word. The keys light up during any
// recording. For example, a recording started by the hotkey elsewhere gives Listening…, lit keys
// and a disabled Try it button.
DictationCard::Look DictationCard::look(const AppState& state)
{
    Look look;
    switch (state.phase()) {
    case Phase::idle:
        look.status = L10n::tr("Ready");
        break;
    case Phase::recording:
        look.status = L10n::tr("Listening…");
        break;
    case Phase::working:
        look.progress = true;
        break;
    case Phase::failed:
        look.status = L10n::tr("Error");
        break;
    }
    look.keysActive = state.phase() == Phase::recording;
    if (ownRecording(state)) {
        look.button = Look::Button::stop;
    } else {
        // No second dictation while one from the key, the pill or the phone runs.
        look.buttonEnabled = state.phase() == Phase::idle || state.phase() == Phase::failed;
    }
    return look;
}

QString DictationCard::statusText() const
{
    return m_progress->isHidden() ? m_status->text() : m_progress->text();
}

QList<Keycap*> DictationCard::keycaps() const
{
    QList<Keycap*> caps;
    for (int i = 0; i < m_keys->count(); ++i)
        if (auto* cap = qobject_cast<Keycap*>(m_keys->itemAt(i)->widget()))
            caps.append(cap);
    return caps;
}

QString DictationCard::hint() const
{
    return m_hint->text();
}

void DictationCard::refresh()
{
    const Look now = look(m_state);
    const Phase phase = m_state.phase();
    m_status->setVisible(!now.progress);
    m_progress->setVisible(now.progress);
    // The heading hides only while a sentence shows and the sentences were measured too wide.
    const bool alone = now.progress && m_sentencesCrowd;
    m_heading->setVisible(!alone);
    // A sentence alone in the row starts at the left edge; beside the heading it sits at the right
    // end.
    m_progress->setAlignment((alone ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    m_status->setText(now.status);
    m_status->setColor(statusColour(phase));
    QPalette palette = m_progress->palette();
    // The progress label is coloured through its palette's WindowText rather than a colour setter.
    palette.setColor(QPalette::WindowText, statusColour(phase).color());
    m_progress->setPalette(palette);
    if (now.progress) {
        // The lambda holds a pointer to the state and asks it for the sentence that fits each
        // moment since processing started.
        const AppState* state = &m_state;
        m_progress->setProgress(m_state.processingStarted(),
                                [state](const QDateTime& at) { return state->processingMessage(at); });
    }

    // Returns early when the hotkey's labels are unchanged, so the caps below are the current
    // ones.
    rebuildKeys();
    for (Keycap* cap : keycaps())
        cap->setActive(now.keysActive);

    m_hint->setText(m_state.config().hotkeyMode == HotkeyMode::hold
                        ? L10n::tr("Hold and talk. When you let go, the text is typed where the cursor is.")
                        : L10n::tr("Press once and talk. Press again and the text is typed."));
    const QMargins margins = layout()->contentsMargins();
    // Before the card is laid out its width may not exceed the margins, and a height for a width
    // of zero or less would be meaningless. resizeEvent sets the height once there is room.
    if (width() > margins.left() + margins.right())
        m_hint->setFixedHeight(m_hint->heightForWidth(width() - margins.left() - margins.right()));

    if (now.button == Look::Button::stop) {
        m_button->setText(L10n::tr("Stop"));
        m_button->setVariant(ButtonVariant::Danger);
        m_button->setIcon(QStringLiteral("square"));
    } else {
        m_button->setText(L10n::tr("Try it"));
        m_button->setVariant(ButtonVariant::Soft);
        m_button->setIcon(QStringLiteral("mic"));
    }
    m_button->setEnabled(now.buttonEnabled);
}

void DictationCard::rebuildKeys()
{
    // Taking items until takeAt returns null empties the row, including the trailing stretch,
    // whose widget() is null.
    const QStringList labels = ::keycaps(m_state.config().hotkey);
    if (labels == m_keyLabels)
        return;
    m_keyLabels = labels;
    while (QLayoutItem* item = m_keys->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A plus sign goes between caps, so the labels Ctrl and Space read as Ctrl + Space.
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0)
            m_keys->addWidget(new TextLabel(QStringLiteral("+"), TypeModifier{14, QFont::Normal, {}}, Palette::textTertiary,
                                            this));
        m_keys->addWidget(new Keycap(labels.at(i), true, false, this));
    }
    // The stretch keeps the caps packed at the left.
    m_keys->addStretch(1);
}

void DictationCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The hint wraps to the card's width, never cut.
    const QMargins margins = layout()->contentsMargins();
    // Recomputed on every resize, since the hint's wrapped height depends on the width.
    m_hint->setFixedHeight(m_hint->heightForWidth(width() - margins.left() - margins.right()));
    measureSentences();
}

void DictationCard::measureSentences()
{
    const QMargins margins = layout()->contentsMargins();
    const int row = width() - margins.left() - margins.right();
    // With no room yet, the previous decision stands.
    if (row <= 0)
        return;
    // The room the sentence has beside the heading: a 300-pixel row, a 70-pixel heading and 8 of
    // spacing leave 222.
    const int beside = row - m_heading->minimumWidth() - m_title->spacing();
    // Every sentence of every stage, the later ones of a long wait too.
    const QFontMetrics metrics(m_progress->font());
    int widest = 0;
    for (DictationStage stage : DictationStages::all()) {
        // Measures each stage at every second from 0 to 12, so the longer sentences of a long wait
        // count as well.
        for (int seconds = 0; seconds <= 12; ++seconds)
            widest = std::max(widest, metrics.horizontalAdvance(DictationStages::message(stage, seconds)));
    }
    // One rule for all of them, so the title does not come and go as the
    // sentences take turns.
    const bool crowd = widest > beside;
    // Refreshes only when the decision flips; refresh itself never measures, so this cannot loop.
    if (crowd != m_sentencesCrowd) {
        m_sentencesCrowd = crowd;
        refresh();
    }
}

void DictationCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill and the inner border share a radius of 16.
    ControlPaint::fill(painter, rect(), 16, Palette::surfaceSubtle.color());
    ControlPaint::innerBorder(painter, rect(), 16, Palette::borderDefault.color());
}
