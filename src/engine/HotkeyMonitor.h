#pragma once

#include "core/Config.h"
#include "platform/Clock.h"
#include "platform/KeySource.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The global talk key: turns presses of the chosen modifier combination into
// start, stop, cancel and toggle. In hold mode a press longer than the hold
// threshold starts and its release stops; in toggle mode a short clean tap
// toggles; Escape cancels a running dictation in both. Main thread only; the
// callbacks are called there.
class HotkeyMonitor final : public QObject
{
    Q_OBJECT

public:
    // Without a source the desktop's own is used.
    explicit HotkeyMonitor(Clock& clock = Clock::system(), std::unique_ptr<KeySource> source = nullptr,
                           QObject* parent = nullptr);
    ~HotkeyMonitor() override;

    // Moments are the clock's monotonic milliseconds at which the keys
    // moved, not when their events were read: on a busy computer these can
    // be far apart.
    using Moment = std::function<void(qint64 atMs)>;
    // The hold was reached at atMs.
    void setOnStart(Moment callback) { m_onStart = std::move(callback); }
    // The combination went up at atMs after the hold was reached.
    void setOnStop(Moment callback) { m_onStop = std::move(callback); }
    void setOnCancel(std::function<void()> callback) { m_onCancel = std::move(callback); }
    // A clean tap: down at downMs, up at upMs.
    void setOnToggle(std::function<void(qint64 downMs, qint64 upMs)> callback) { m_onToggle = std::move(callback); }
    // The combination went down at atMs: a dictation may follow.
    void setOnPrepare(Moment callback) { m_onPrepare = std::move(callback); }
    // The press that was prepared for can no longer start anything.
    void setOnAbandon(std::function<void()> callback) { m_onAbandon = std::move(callback); }
    // Another key or a mouse button went down: the user is doing something
    // else than dictating.
    void setOnOtherInput(std::function<void()> callback) { m_onOtherInput = std::move(callback); }

    HotkeyKind kind() const { return m_kind; }
    void setKind(HotkeyKind kind) { m_kind = kind; }
    HotkeyMode mode() const { return m_mode; }
    void setMode(HotkeyMode mode) { m_mode = mode; }
    // Seconds; used from the next press on.
    double holdThreshold() const { return m_holdThreshold; }
    void setHoldThreshold(double seconds) { m_holdThreshold = seconds; }
    // Set by the controller while a dictation records, however it started.
    bool externalRecording() const { return m_externalRecording; }
    void setExternalRecording(bool recording) { m_externalRecording = recording; }

    // Starts watching the keyboard (after stop()); a display that cannot be
    // watched is logged and leaves the monitor idle.
    void start();
    void stop();
    // Whether the keyboard is being watched.
    bool isRunning() const;

    // The key source's events.
    void handleFlags(KeySource::Modifiers flags, bool rightCommandKey, qint64 atMs);
    void handleKeyDown(bool escape);
    void handleMouseDown();

    // Whether the combination of kind is down for these flags.
    static bool isDown(HotkeyKind kind, KeySource::Modifiers flags);
    // The keys of kind's combination.
    static KeySource::Modifiers chord(HotkeyKind kind);

private:
    void handleHoldFlags(KeySource::Modifiers flags, bool rightCommandKey, qint64 atMs);
    void handleToggleFlags(KeySource::Modifiers flags, bool rightCommandKey, qint64 atMs);
    void handleOtherKey(bool mouse, bool escape);
    bool isPress(KeySource::Modifiers flags, bool rightCommandKey) const;
    void cancelPendingStart();
    void holdReached();
    void startDictation();
    void prepare(qint64 atMs);
    void abandon();
    void forget();

    Clock& m_clock;
    std::unique_ptr<KeySource> m_source;
    Moment m_onStart;
    Moment m_onStop;
    std::function<void()> m_onCancel;
    std::function<void(qint64, qint64)> m_onToggle;
    Moment m_onPrepare;
    std::function<void()> m_onAbandon;
    std::function<void()> m_onOtherInput;
    HotkeyKind m_kind = HotkeyKind::controlFn;
    HotkeyMode m_mode = HotkeyMode::hold;
    double m_holdThreshold = 0.3;
    std::optional<HotkeyKind> m_heldKind;
    bool m_recording = false;
    std::optional<Clock::TimerId> m_pendingStart;
    qint64 m_holdAt = 0;             // when the held combination reaches the hold (hold mode)
    bool m_prepared = false;         // onPrepare was called and nothing took it yet
    std::optional<qint64> m_tapStarted;
    bool m_tapSpoiled = false;
    bool m_externalRecording = false;
};
