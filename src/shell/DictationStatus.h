#pragma once

#include "core/AppState.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class HUDPanel;
class SoundPlayer;

// What every step of a dictation shows: the phase, the done state with its
// text, the failed state with its message, the sounds, and the History entry
// it leaves. The pill and the tray follow each change. Main thread only.
class DictationStatus final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 doneMs = 1800;
    static constexpr qint64 failedMs = 4000;

    DictationStatus(AppState& state, SoundPlayer& sounds, Clock& clock, QObject* parent = nullptr);
    ~DictationStatus() override;

    void setHUD(HUDPanel* hud);

    void setPhase(Phase phase);
    void showDone(const QString& text, int words, bool plain);
    // A done text that says how something went, shown as long as a failure.
    void showNotice(const QString& text);
    // A done text that stays while something goes on, until endLasting().
    void showLasting(const QString& text);
    void endLasting();
    void fail(const QString& message);
    // A refusal while the talk key is held: it stays until keyReleased(),
    // then for its full time, so that the user sees it.
    void failWhileHeld(const QString& message);
    void keyReleased();
    // A failure that outlasts dictations (changes that are not being saved):
    // whenever the pill would go back to idle, it shows this instead, until
    // it is taken back with none.
    void setStandingFailure(const std::optional<QString>& message);
    // A dictation or Retry went well after a failure: the failure's message
    // goes (another message stays) and so does the failed state.
    void clearFailure();
    void play(const QString& sound);
    void addToHistory(const HistoryEntry& entry);

Q_SIGNALS:
    // The phase changed: the tray follows.
    void statusChanged();

private:
    // Idle, or the standing failure when there is one.
    void settle();
    void cancelTimer(std::optional<Clock::TimerId>& timer);
    void restartTimer(std::optional<Clock::TimerId>& timer, qint64 delayMs, std::function<void()> fn);
    void showDoneText(const QString& text, std::optional<qint64> forMs);
    void showFailure(const QString& message);
    void startFailedTime();

    AppState& m_state;
    SoundPlayer& m_sounds;
    Clock& m_clock;
    QPointer<HUDPanel> m_hud;
    std::optional<Clock::TimerId> m_doneTimer;
    std::optional<Clock::TimerId> m_failedTimer;
    std::optional<QString> m_failure; // the message fail() showed
    bool m_heldFailure = false;       // it waits for the talk key to come up
    std::optional<QString> m_lasting; // the text showLasting() showed
    std::optional<QString> m_standing;
};
