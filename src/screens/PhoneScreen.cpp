/*
 * Builds the phone screen as one scrolling column: a header, an error note, the connect card
 * beside the steps card, and the list of recordings that came from the phone. refresh re-reads
 * everything it shows from AppState whenever the config, phone or history signals fire, so the
 * child widgets only show what it pushes into them. watchContact compares each new last-seen time
 * with the one kept in m_lastSeen and raises a toast only for a first contact or one after a long
 * silence. The constructor seeds m_lastSeen from the state, so a contact recorded before the
 * screen existed is never announced.
 */
#include "screens/PhoneScreen.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/components/ScrollPage.h"
#include "design/components/TextLabel.h"
#include "screens/PhoneConnectCard.h"
#include "screens/PhoneErrorNote.h"
#include "screens/PhoneRecordings.h"
#include "screens/PhoneStepsCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Contact after this much silence counts as a new connection.
constexpr qint64 silenceMs = 45000;

} // namespace

PhoneScreen::PhoneScreen(AppState& state, AppActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_lastSeen(state.phoneLastSeen())
{
    setObjectName(QStringLiteral("phoneScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new ScrollPage(900, QMargins(32, 22, 32, 40), 20);
    outer->addWidget(page);
    QVBoxLayout* column = page->column();

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(new TextLabel(L10n::tr("Record from your phone"), TypeModifier{22, QFont::DemiBold, 28, -0.02}));
    header->addWidget(new TextLabel(L10n::tr("Talk even when you are away from the computer — the text appears here."),
                                    TypeModifier{13, QFont::Normal, 20}, Palette::textSecondary));
    column->addLayout(header);

    m_error = new PhoneErrorNote;
    column->addWidget(m_error);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(20);
    m_card = new PhoneConnectCard(state, actions);
    cards->addWidget(m_card, 1);
    m_steps = new PhoneStepsCard;
    cards->addWidget(m_steps, 1);
    column->addLayout(cards);

    m_recordings = new PhoneRecordings;
    column->addWidget(m_recordings);

    // phoneChanged feeds both refresh and watchContact; with direct connections Qt calls them in
    // this order, so the page is updated before any toast.
    connect(&m_state, &AppState::configChanged, this, &PhoneScreen::refresh);
    connect(&m_state, &AppState::phoneChanged, this, &PhoneScreen::refresh);
    connect(&m_state, &AppState::phoneChanged, this, &PhoneScreen::watchContact);
    connect(&m_state, &AppState::historyChanged, this, &PhoneScreen::refresh);
    // Fills the page once, before any signal has fired.
    refresh();
}

void PhoneScreen::refresh()
{
    // An error left over while the link is off is not the user's concern.
    const bool showError = m_state.config().phoneServerEnabled && !m_state.phoneError().isEmpty();
    // The text is cleared as well as hidden, so a stale message never shows when the note next
    // appears.
    m_error->setText(showError ? m_state.phoneError() : QString());
    m_error->setVisible(showError);
    // Nothing to scan while the link is on but nothing listens.
    m_steps->setScanShown(!m_state.config().phoneServerEnabled
                          || (m_state.phoneError().isEmpty() && !m_state.phoneURLs().isEmpty()));

    // The phone list is rebuilt from scratch on every refresh, keeping the order of the history;
    // an entry counts only if its source is exactly "phone".
    QList<HistoryEntry> phone;
    for (const HistoryEntry& entry : m_state.history().entries) {
        if (entry.source == QStringLiteral("phone"))
            phone.append(entry);
    }
    m_recordings->setEntries(phone);
}

void PhoneScreen::watchContact()
{
    const std::optional<QDateTime> seen = m_state.phoneLastSeen();
    // The baseline moves before the early return, so contact made while the screen is hidden
    // becomes the new baseline and is not announced when it next shows.
    const std::optional<QDateTime> before = m_lastSeen;
    m_lastSeen = seen;
    // Kept out of sight, the screen announces nothing and replays nothing later.
    if (!seen || seen == before || !isVisible())
        return;
    // A gap under 45 s is one ongoing connection: before 10:00:00 and seen 10:00:30 gives 30000
    // ms, so no toast; seen 10:01:00 gives 60000 ms and the toast shows. A seen time earlier than
    // before gives a negative gap, which is also silent.
    if (before && before->msecsTo(*seen) < silenceMs)
        return;
    // No toast is raised when there is no earlier contact at all, because before is empty and the
    // silence test is skipped.
    m_state.showToast(L10n::tr("Phone connected"), QString(), ToastTone::success);
}
