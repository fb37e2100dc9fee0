/*
 * Shows the onboarding step for X11 access. The constructor stacks a permission card, a hint, a
 * three-step trail and a keys-taken line in one column. It then ties refresh() to three AppState
 * signals. refresh() reads AppState first, and asks Capabilities for the reason only when access
 * is not granted. From that it sets the card's icon and status and decides which of the other
 * widgets are shown.
 */
#include "onboarding/AccessibilityStep.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/components/TextLabel.h"
#include "onboarding/PermissionCard.h"
#include "onboarding/StatusLine.h"
#include "onboarding/StepTrail.h"
#include "platform/Capabilities.h"

#include <QVBoxLayout>

AccessibilityStep::AccessibilityStep(AppState& state, Capabilities& capabilities, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_capabilities(capabilities)
    , m_card(new PermissionCard)
    , m_hint(new TextLabel({}, TypeModifier{13, QFont::Normal, 18}, Palette::textSecondary))
    , m_trail(new StepTrail({{L10n::tr("Log out"), {}},
                             {L10n::tr("Choose an X11 session at the login screen"), {}},
                             {L10n::tr("Start Kesto Viruz again"), {}}}))
    , m_keysTaken(new StatusLine(StatusLine::Kind::problem))
{
    m_card->setObjectName(QStringLiteral("accessibilityCard"));
    m_hint->setObjectName(QStringLiteral("accessibilityHint"));
    m_trail->setObjectName(QStringLiteral("accessibilityTrail"));
    m_keysTaken->setObjectName(QStringLiteral("keysTaken"));
    m_hint->setWordWrap(true);
    m_card->setTitle(L10n::tr("X11 session"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_card);
    column->addWidget(m_hint);
    column->addWidget(m_trail);
    column->addWidget(m_keysTaken);
    column->addStretch(1);
    connect(&m_state, &AppState::accessibilityChanged, this, &AccessibilityStep::refresh);
    connect(&m_state, &AppState::talkKeyTakenChanged, this, &AccessibilityStep::refresh);
    connect(&m_state, &AppState::configChanged, this, &AccessibilityStep::refresh);
    // The signals fire only on later changes, so this call sets the first state.
    refresh();
}

QString AccessibilityStep::keysTakenAdvice(HotkeyKind kind)
{
    return L10n::tr("Another program uses %1 too. Choose other keys in the last step, “Try it”.")
        .arg(keycaps(kind).join(QStringLiteral(" + ")));
}

void AccessibilityStep::refresh()
{
    // The text is rebuilt on every refresh, even while hidden. configChanged then keeps it in step
    // with the current hotkey for when talkKeyTaken turns true.
    m_keysTaken->setText(keysTakenAdvice(m_state.config().hotkey));
    m_keysTaken->setVisible(m_state.talkKeyTaken());
    // Once granted, the hint and the trail are both hidden, and the Capabilities check is skipped.
    if (m_state.accessibilityGranted()) {
        m_card->setIcon(QStringLiteral("check"), Tone::green);
        m_card->setStatus(L10n::tr("Allowed"), Palette::positive);
        m_hint->hide();
        m_trail->hide();
        return;
    }
    // The application's check says only yes or no; why comes from here.
    const Permissions::Check check = m_capabilities.accessibility();
    m_card->setIcon(QStringLiteral("keyboard"), Tone::neutral);
    // Logging out into an X11 session helps only where none runs; an X
    // server without an extension the card names instead.
    const bool noDisplay = check.unavailable || check.granted;
    // Both unavailable and granted from this check count as noDisplay. Only then are the logout
    // trail and the "No X11 session" status shown.
    if (noDisplay)
        m_card->setStatus(L10n::tr("No X11 session"), Palette::negative);
    else
        m_card->setStatus(check.reason.isEmpty() ? L10n::tr("Keys cannot be typed in this session") : check.reason,
                          Palette::negative);
    m_hint->setText(check.reason);
    // In the other case the reason already sits in the card's status. So the hint shows only with
    // noDisplay and a non-empty reason.
    m_hint->setVisible(noDisplay && !check.reason.isEmpty());
    m_trail->setVisible(noDisplay);
}
