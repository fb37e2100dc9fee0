/*
 * Hosts the first-run wizard: a header, a scrolling step area with an intro above the current
 * step's content, and a footer with Back, a step counter and the primary button. go saves the
 * settings and moves to a valid index, then showStep replaces the content widget and updates the
 * intro, header and footer. canContinue is each step's gate, and refreshFooter applies it again
 * whenever the settings, accessibility, microphone or key check change. The KeyCheck and
 * MicrophoneWatch live as long as the view and are handed to the step widgets, so their state
 * outlasts any single step.
 */
#include "onboarding/OnboardingView.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/components/DefaultButton.h"
#include "design/components/FocusChain.h"
#include "design/components/FocusGuard.h"
#include "design/components/SScrollBar.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"
#include "onboarding/AccessibilityStep.h"
#include "onboarding/GeminiStep.h"
#include "onboarding/InfoCard.h"
#include "onboarding/KeyCheck.h"
#include "onboarding/LanguagesStep.h"
#include "onboarding/MicrophoneStep.h"
#include "onboarding/MicrophoneWatch.h"
#include "onboarding/OnboardingArtwork.h"
#include "onboarding/OnboardingHeader.h"
#include "onboarding/StepIntro.h"
#include "onboarding/TryItStep.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used both as the footer's fixed height and in the step area's minimum height.
constexpr int footerHeight = 72;

// The footer's hairline along its top edge.
class Footer final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Paints only the top hairline; the footer's background is the view's card fill.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Surface::topBorder(painter, QRectF(rect()), Palette::borderSubtle);
    }
};

} // namespace

// Everything is built before the final showStep, which needs the header, intro, content frame and
// footer in place.
OnboardingView::OnboardingView(AppState& state, Callbacks callbacks, Capabilities& capabilities, Clock& clock,
                               QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_capabilities(capabilities)
    , m_clock(clock)
    , m_keyCheck(new KeyCheck(state, this))
    , m_microphone(new MicrophoneWatch(capabilities, clock, this))
    , m_header(new OnboardingHeader(OnboardingSteps::count))
    , m_stepArea(new QWidget)
    , m_intro(new StepIntro(m_stepArea))
    , m_footer(new Footer)
    , m_back(new SButton(L10n::tr("Back"), ButtonVariant::Ghost, ControlSize::Md))
    , m_counter(new TextLabel({}, TypeModifier{13, QFont::Normal, 18, 0, true}, Palette::textTertiary))
    , m_primary(new SButton({}, ButtonVariant::Primary, ControlSize::Md))
{
    setObjectName(QStringLiteral("onboarding"));
    // The window sets the size: the design's, or less on a small screen,
    // where the step scrolls between the header and the footer.
    resize(designSize);
    m_header->setObjectName(QStringLiteral("header"));
    m_intro->setObjectName(QStringLiteral("intro"));
    m_back->setObjectName(QStringLiteral("back"));
    m_counter->setObjectName(QStringLiteral("counter"));
    m_primary->setObjectName(QStringLiteral("next"));
    m_back->setIcon(QStringLiteral("arrow-left"));

    // The picture (and its shadow) overhang the intro's slot; the padding
    // makes up for it.
    auto* area = new QVBoxLayout(m_stepArea);
    // With an overhang of, say, 8 on the left, the margin is 32, so the picture reaches into the
    // padding while the intro's own box still starts 40 from the edge.
    area->setContentsMargins(40 - StepIntro::overhang.left(), 20 - StepIntro::overhang.top(), 40, 28);
    area->setSpacing(26);
    area->addWidget(m_intro);
    // The content lines up with the title, not with the overhanging picture.
    m_contentFrame = new QVBoxLayout;
    // Adds the overhang back: (40 − overhang) + overhang puts the content at 40 from the edge, in
    // line with the title.
    m_contentFrame->setContentsMargins(StepIntro::overhang.left(), 0, 0, 0);
    area->addLayout(m_contentFrame, 1);

    auto* footer = new QHBoxLayout(m_footer);
    m_footer->setFixedHeight(footerHeight);
    footer->setContentsMargins(24, 0, 24, 0);
    footer->setSpacing(12);
    footer->addWidget(m_back);
    footer->addStretch(1);
    footer->addWidget(m_counter);
    footer->addWidget(m_primary);

    auto* scroll = SScrollBar::columnArea(QStringLiteral("stepScroll"));
    scroll->setWidget(m_stepArea);
    // Without its own fill, the step area shows the card colour the view paints.
    m_stepArea->setAutoFillBackground(false);
    // The step keeps the room it has at the design size; a shorter window
    // scrolls it rather than squeeze its controls.
    m_stepArea->setMinimumHeight(designSize.height() - m_header->minimumHeight() - footerHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(scroll, 1);
    column->addWidget(m_footer);

    // Only dots before the current step are followed; a later dot is ignored, so the step gate
    // cannot be skipped.
    connect(m_header, &OnboardingHeader::picked, this, [this](int index) {
        if (index < int(m_step))
            go(index);
    });
    connect(m_intro, &StepIntro::infoToggled, this, [this] { m_intro->setInfoOpen(!m_intro->isInfoOpen()); });
    // On the first step this asks for index −1, which go ignores; the button is hidden there too.
    connect(m_back, &SButton::clicked, this, [this] { go(int(m_step) - 1); });
    connect(m_primary, &SButton::clicked, this, &OnboardingView::primaryClicked);
    // Return runs the primary action only when the button is enabled, so the keyboard obeys the
    // same gate as a click.
    new DefaultButton(this, [this] {
        if (m_primary->isEnabled())
            primaryClicked();
    });
    // The subtitle depends on the talk mode, and the languages gate on the stored codes, so both
    // are refreshed on each settings change.
    connect(&m_state, &AppState::configChanged, this, [this] {
        m_intro->setSubtitle(subtitle(m_step, m_state.config().hotkeyMode));
        refreshFooter();
    });
    connect(&m_state, &AppState::accessibilityChanged, this, &OnboardingView::refreshFooter);
    connect(m_microphone, &MicrophoneWatch::changed, this, &OnboardingView::refreshFooter);
    connect(m_keyCheck, &KeyCheck::changed, this, &OnboardingView::refreshFooter);

    // A key saved earlier, or one in the environment, needs no new check.
    m_keyCheck->setChecked(!m_state.config().resolvedApiKey().isEmpty());
    // Before the view is shown this only builds the step; showEvent gives it the focus.
    showStep();
}

OnboardingView::~OnboardingView() = default;

// Each step has a case; the final return is reached only for a value outside the enum.
QString OnboardingView::title(Step step)
{
    switch (step) {
    case Step::languages:
        return L10n::tr("Which languages do you speak?");
    case Step::microphone:
        return L10n::tr("Microphone");
    case Step::accessibility:
        return L10n::tr("Keys and typing");
    case Step::gemini:
        return L10n::tr("Gemini API key");
    case Step::tryIt:
        return L10n::tr("Try it");
    }
    return {};
}

// Only the microphone and try-it texts depend on hold versus press-to-toggle.
QString OnboardingView::subtitle(Step step, HotkeyMode mode)
{
    const bool hold = mode == HotkeyMode::hold;
    switch (step) {
    case Step::languages:
        return L10n::tr("You can pick more than one.");
    case Step::microphone:
        return hold ? L10n::tr("Records only while you hold the key.")
                    : L10n::tr("Records only from one key press to the next.");
    case Step::accessibility:
        return L10n::tr("Needed to type the text where your cursor is.");
    case Step::gemini:
        return L10n::tr("Turning speech into text needs a free key.");
    case Step::tryIt:
        return hold ? L10n::tr("Hold the keys, talk, and let go.") : L10n::tr("Press the keys, talk, and press them again.");
    }
    return {};
}

QString OnboardingView::info(Step step)
{
    switch (step) {
    case Step::languages:
        return L10n::tr("Even if you mix languages in one sentence, Kesto Viruz writes each word in the language it was "
                        "said in.");
    case Step::microphone:
        return L10n::tr("It also records when you press the floating button on the screen. The microphone is not used "
                        "at any other time.");
    case Step::accessibility:
        return L10n::tr("Kesto Viruz notices the talk key and types text in any app through the X11 session. What you "
                        "type is never saved or sent anywhere. A Wayland session without X11 does not allow this.");
    case Step::gemini:
        return L10n::tr("Getting a key takes about a minute. The free tier has a daily limit, and Google may use the "
                        "requests to improve its products. With billing turned on, neither applies.");
    case Step::tryIt:
        return L10n::tr("The text appears where the cursor is — here now, and in any app later. You can also talk with "
                        "the floating button at the bottom of the screen. Everything you say is kept in History.");
    }
    return {};
}

void OnboardingView::go(int index)
{
    // An index outside 0..4 returns here, before anything is saved.
    const std::optional<Step> step = OnboardingSteps::fromIndex(index);
    if (!step)
        return;
    // Saving comes before the step changes, so each move stores what the leaving step set; calling
    // go with the current index saves and rebuilds that step.
    m_callbacks.onSave(m_state.config());
    m_intro->setInfoOpen(false);
    m_step = *step;
    Log::write(QStringLiteral("onboarding step ") + OnboardingArtwork::name(m_step));
    showStep();
}

QString OnboardingView::keysTakenAdvice(HotkeyKind kind) const
{
    // The try-it step gets its own advice; every other step uses the accessibility step's.
    return m_step == Step::tryIt ? TryItStep::keysTakenAdvice(kind) : AccessibilityStep::keysTakenAdvice(kind);
}

bool OnboardingView::canContinue() const
{
    switch (m_step) {
    case Step::languages:
        // The first step needs at least one chosen language.
        return !m_state.config().languageCodes.isEmpty();
    case Step::microphone:
        return m_microphone->granted();
    case Step::accessibility:
        return m_state.accessibilityGranted();
    case Step::gemini:
        return m_keyCheck->isChecked();
    case Step::tryIt:
        // The last step has no condition; "Done" is always open.
        return true;
    }
    return false;
}

// The step widgets are created without a parent; adding one to the content frame makes the step
// area its parent.
QWidget* OnboardingView::makeContent()
{
    switch (m_step) {
    case Step::languages:
        return new LanguagesStep(m_state);
    case Step::microphone:
        return new MicrophoneStep(*m_microphone, m_capabilities);
    case Step::accessibility:
        return new AccessibilityStep(m_state, m_capabilities);
    case Step::gemini:
        // Called each time the gemini step is built, before the new GeminiStep reads the check in
        // its constructor.
        m_keyCheck->resetView();
        return new GeminiStep(m_state, *m_keyCheck);
    case Step::tryIt:
        return new TryItStep(m_state, m_callbacks.onSave, m_clock);
    }
    return nullptr;
}

void OnboardingView::showStep()
{
    // The old content first gives up the focus, so it does not stay on a widget about to go.
    if (m_content) {
        DefaultButton::releaseFocus(m_content);
        m_contentFrame->removeWidget(m_content);
        // The clicked button may still be on the stack.
        m_content->hide();
        // Deletion waits for the event loop, so a handler in the old step that led here can still
        // return into a live object.
        m_content->deleteLater();
    }
    m_content = makeContent();
    m_content->setObjectName(QStringLiteral("stepContent"));
    m_contentFrame->addWidget(m_content, 1);
    // Made after the footer, the step's controls still come before it.
    FocusChain::follow({m_header, m_intro, m_content, m_footer});
    // The info card lies over the step's content.
    m_intro->infoCard()->raiseOverSiblings();
    m_intro->present(m_step, title(m_step), subtitle(m_step, m_state.config().hotkeyMode), info(m_step));
    m_header->setCurrent(int(m_step));
    // Back is about to be hidden on the first step, so it must not keep the focus.
    if (m_step == Step::languages)
        DefaultButton::releaseFocus(m_back);
    m_back->setVisible(m_step != Step::languages);
    const bool last = m_step == Step::tryIt;
    m_primary->setText(last ? L10n::tr("Done") : L10n::tr("Next"));
    m_primary->setIcon(last ? QStringLiteral("check") : QString());
    m_primary->setIconRight(last ? QString() : QStringLiteral("arrow-right"));
    // For the gemini step, index 3, this reads "4 / 5".
    m_counter->setText(QStringLiteral("%1 / %2").arg(int(m_step) + 1).arg(OnboardingSteps::count));
    refreshFooter();
    // A hidden view only builds the step; showEvent shows the focus when it appears.
    if (isVisible()) {
        m_content->show();
        focusStep();
    }
}

// Picks the focus in order: a control already inside the content, the control the step names, the
// first control FocusChain finds in the content, the enabled primary button; otherwise nothing.
void OnboardingView::focusStep()
{
    // The step's first control, so that typing and Return act on the step at
    // once; a step with none leaves the focus by "Next". A step that took the
    // focus itself (a dictation arriving) keeps it.
    if (QWidget* focus = window()->focusWidget(); focus && m_content->isAncestorOf(focus))
        return;
    // A step whose main control is not its first names it.
    QWidget* first = qobject_cast<QWidget*>(m_content->property(OnboardingStepFocus::property).value<QObject*>());
    if (!first)
        first = FocusChain::next(m_content, true, m_content);
    if (!first && m_primary->isEnabled())
        first = m_primary;
    if (first)
        FocusGuard::choose(first);
}

// Called after every state change that a step's gate reads.
void OnboardingView::refreshFooter()
{
    DefaultButton::setEnabled(m_primary, canContinue());
}

void OnboardingView::primaryClicked()
{
    // The button's click signal reaches here with no other check, so the gate is tested again.
    if (!canContinue())
        return;
    if (m_step != Step::tryIt) {
        go(int(m_step) + 1);
        return;
    }
    // The flag is set before onSave, so the stored record already marks the setup finished when
    // onFinish runs.
    m_state.updateConfig([](Config& config) { config.onboardingDone = true; });
    Log::write(QStringLiteral("onboarding finished"));
    m_callbacks.onSave(m_state.config());
    m_callbacks.onFinish();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The microphone watch runs only while the view is shown; hideEvent stops it.
    m_microphone->start();
    focusStep();
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_microphone->stop();
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole view with the card colour, which shows through the step area and the footer.
    painter.fillRect(rect(), Palette::surfaceCard.color());
}
