/*
 * Keeps what the pill shows in AppState: the phase, a done text that a timer takes back, a failed
 * message that another timer settles, and a standing failure that stands in for idle. Both timers
 * run on Clock. When either one fires, it goes through settle(), which is setPhase(idle). setPhase
 * swaps in the standing failure whenever no done text is shown. After any change, the HUD is laid
 * out again and statusChanged is emitted.
 */
#include "shell/DictationStatus.h"

#include "core/Format.h"
#include "platform/SoundPlayer.h"
#include "shell/HUDPanel.h"

DictationStatus::DictationStatus(AppState& state, SoundPlayer& sounds, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_sounds(sounds)
    , m_clock(clock)
{
    // The failure a cleared History held is over too.
    connect(&m_state, &AppState::historyChanged, this, [this] {
        // Only a History that ends up empty clears the failure; any other change to it leaves the
        // failed state alone.
        if (m_state.history().entries.isEmpty())
            clearFailure();
    });
}

DictationStatus::~DictationStatus()
{
    cancelTimer(m_doneTimer);
    cancelTimer(m_failedTimer);
}

void DictationStatus::setHUD(HUDPanel* hud)
{
    m_hud = hud;
}

void DictationStatus::setPhase(Phase phase)
{
    // Back to idle, but what is not saved is still not saved; the done
    // state keeps its moment first.
    if (phase == Phase::idle && m_standing && !m_state.doneText()) {
        m_state.setMessage(*m_standing);
        phase = Phase::failed;
    }
    m_state.setPhase(phase);
    if (m_hud)
        m_hud->applyLayout();
    Q_EMIT statusChanged();
}

void DictationStatus::showDone(const QString& text, int words, bool plain)
{
    // With plain set, no word count is added; otherwise, for 12 words, the text gets a middle dot
    // and Format::words(12).
    showDoneText(plain ? text : text + QStringLiteral(" \u00B7 ") + Format::words(words), doneMs);
}

void DictationStatus::showNotice(const QString& text)
{
    showDoneText(text, failedMs);
}

void DictationStatus::showLasting(const QString& text)
{
    m_lasting = text;
    showDoneText(text, std::nullopt);
}

void DictationStatus::endLasting()
{
    // m_lasting is cleared either way; if another done text has replaced it, that text is left
    // showing.
    const std::optional<QString> lasting = std::exchange(m_lasting, std::nullopt);
    if (!lasting || m_state.doneText() != lasting)
        return;
    m_state.setDoneText(std::nullopt);
    if (m_hud)
        m_hud->applyLayout();
    if (m_standing && m_state.phase() == Phase::idle)
        settle();
}

void DictationStatus::showDoneText(const QString& text, std::optional<qint64> forMs)
{
    m_state.setDoneText(text, !forMs);
    setPhase(Phase::idle);
    // A lasting text has no end of its own, so a pending timer from an earlier done text must not
    // clear it.
    if (!forMs) {
        cancelTimer(m_doneTimer);
        return;
    }
    // The QPointer makes the callback do nothing if this object is gone before it fires.
    QPointer<DictationStatus> self(this);
    restartTimer(m_doneTimer, *forMs, [self] {
        if (!self)
            return;
        self->m_doneTimer.reset();
        self->m_state.setDoneText(std::nullopt);
        if (self->m_hud)
            self->m_hud->applyLayout();
        if (self->m_standing && self->m_state.phase() == Phase::idle)
            self->settle();
    });
}

void DictationStatus::fail(const QString& message)
{
    showFailure(message);
    // fail starts the failed time at once, whereas failWhileHeld leaves it for keyReleased.
    startFailedTime();
}

void DictationStatus::failWhileHeld(const QString& message)
{
    showFailure(message);
    cancelTimer(m_failedTimer);
    m_heldFailure = true;
}

void DictationStatus::keyReleased()
{
    // This acts only on a pending held failure, and the flag is cleared in every case.
    if (!std::exchange(m_heldFailure, false))
        return;
    // The timer starts only if that same failure is still shown; a newer message or phase keeps
    // the pill.
    if (m_state.phase() == Phase::failed && m_failure && m_state.message() == *m_failure)
        startFailedTime();
}

void DictationStatus::showFailure(const QString& message)
{
    m_heldFailure = false;
    m_failure = message;
    m_state.setMessage(message);
    setPhase(Phase::failed);
}

void DictationStatus::startFailedTime()
{
    QPointer<DictationStatus> self(this);
    restartTimer(m_failedTimer, failedMs, [self] {
        if (!self)
            return;
        self->m_failedTimer.reset();
        // If the phase has moved on (for example to recording), the expired timer leaves it.
        if (self->m_state.phase() == Phase::failed)
            self->settle();
    });
}

void DictationStatus::setStandingFailure(const std::optional<QString>& message)
{
    const std::optional<QString> before = std::exchange(m_standing, message);
    // Setting the same value again, including none twice, changes nothing.
    if (before == message)
        return;
    const Phase phase = m_state.phase();
    // A dictation under way keeps the pill; it settles here when it ends.
    if (phase == Phase::recording || phase == Phase::working || m_failedTimer || m_heldFailure || m_doneTimer)
        return;
    if (message) {
        settle();
    } else if (phase == Phase::failed && before && m_state.message() == *before) {
        m_state.setMessage(QString());
        setPhase(Phase::idle);
    }
}

void DictationStatus::settle()
{
    setPhase(Phase::idle);
}

void DictationStatus::clearFailure()
{
    // The message is cleared only while it is still this failure's; another message stays.
    if (const std::optional<QString> failure = std::exchange(m_failure, std::nullopt);
        failure && m_state.message() == *failure)
        m_state.setMessage(QString());
    if (m_state.phase() == Phase::failed) {
        cancelTimer(m_failedTimer);
        m_heldFailure = false;
        settle();
    }
}

void DictationStatus::play(const QString& sound)
{
    if (m_state.config().sounds)
        m_sounds.play(sound);
}

void DictationStatus::addToHistory(const HistoryEntry& entry)
{
    const qint64 days = m_state.config().historyDays;
    const QDateTime now = m_clock.now();
    m_state.updateHistory([&](History& history) {
        history.add(entry);
        history.prune(days, now);
    });
}

void DictationStatus::cancelTimer(std::optional<Clock::TimerId>& timer)
{
    if (timer)
        m_clock.cancel(*timer);
    timer.reset();
}

void DictationStatus::restartTimer(std::optional<Clock::TimerId>& timer, qint64 delayMs, std::function<void()> fn)
{
    cancelTimer(timer);
    // Cancelling first keeps at most one pending timer per slot.
    timer = m_clock.schedule(delayMs, this, std::move(fn));
}
