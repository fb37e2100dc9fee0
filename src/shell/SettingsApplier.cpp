/*
 * Applies the stored settings to the running parts and keeps a copy, m_applied, of what it last
 * applied. Each applyConfig call compares the new settings with that copy, so most steps run only
 * on the first apply or when their fields changed. setUpHUD creates the pill, passes it to the
 * dictation controller, and writes the pill's moves back into the settings. updateApplied lets a
 * caller edit the copy so that the next comparison skips a change it has already handled.
 */
#include "shell/SettingsApplier.h"

#include "core/Log.h"
#include "design/Theme.h"
#include "engine/AudioRecorder.h"
#include "engine/HotkeyMonitor.h"
#include "engine/MicLevelMeter.h"
#include "shell/DictationController.h"
#include "shell/HUDPanel.h"
#include "shell/PhoneLinkController.h"

#include <QPointer>

SettingsApplier::SettingsApplier(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_clock(parts.clock)
    , m_recorder(parts.recorder)
    , m_hotkey(parts.hotkey)
    , m_micMeter(parts.micMeter)
    , m_dictation(parts.dictation)
    , m_phoneLink(parts.phoneLink)
    , m_refreshStatusItem(parts.refreshStatusItem)
    , m_talkKey(parts.state, parts.clock)
{
}

SettingsApplier::~SettingsApplier() = default;

void SettingsApplier::updateApplied(const std::function<void(Config&)>& change)
{
    // Before the first apply there is no copy, so the change is dropped.
    if (m_applied)
        change(*m_applied);
}

void SettingsApplier::applyConfig()
{
    // Copied before m_applied is replaced. An empty previous means a first apply, and then every
    // "changed" test below is true.
    const std::optional<Config> previous = m_applied;
    m_applied = m_state.config();
    const Config& config = m_state.config();

    m_hotkey.setKind(config.hotkey);
    m_hotkey.setMode(config.hotkeyMode);
    m_hotkey.setHoldThreshold(double(config.holdThresholdMs) / 1000.0);
    // The kind, mode and threshold are set on every apply, but a running monitor restarts only
    // when the key or mode differs.
    if (m_hotkey.isRunning()
        && (!previous || previous->hotkey != config.hotkey || previous->hotkeyMode != config.hotkeyMode))
        m_hotkey.start();
    if (!previous || previous->hotkey != config.hotkey)
        m_talkKey.watch(config.hotkey);

    if (m_hud) {
        m_hud->applyLayout();
        if (config.hudVisible)
            m_hud->orderFront();
        else
            m_hud->orderOut();
    }
    applyTheme(config.theme);
    m_phoneLink.applyChanges(previous, config);

    // Retention and the key check react only to changes, never to the first apply. For example,
    // historyDays going from 30 to 7 prunes entries older than 7 days from the clock's now; a
    // value of 0 prunes nothing.
    if (previous) {
        if (previous->historyDays != config.historyDays && config.historyDays > 0) {
            const qint64 days = config.historyDays;
            m_state.updateHistory([this, days](History& history) { history.prune(days, m_clock.now()); });
        }
        if (previous->apiKey != config.apiKey) {
            m_state.setKeyStatus({});
            if (!config.apiKey.isEmpty())
                m_state.actions().checkKey();
        }
    }

    // Prepared when noise reduction is newly on, or stays on with a new device: on with device A,
    // then on with device B, prepares B.
    if (config.noiseReduction
        && !(previous && previous->noiseReduction && previous->inputDeviceID == config.inputDeviceID))
        m_recorder.prepareNoiseReduction(config.inputDeviceID);

    // A running mic test is stopped and toggled back on so it takes the new device or noise
    // setting.
    if (previous && m_micMeter.isRunning()
        && (previous->noiseReduction != config.noiseReduction || previous->inputDeviceID != config.inputDeviceID)) {
        m_dictation.stopMicTest();
        m_state.actions().toggleMicTest();
    }
    m_refreshStatusItem();
}

void SettingsApplier::applyTheme(ThemeMode theme)
{
    switch (theme) {
    case ThemeMode::light:
        Theme::instance().setMode(Theme::Mode::Light);
        break;
    case ThemeMode::dark:
        Theme::instance().setMode(Theme::Mode::Dark);
        break;
    case ThemeMode::automatic:
        Theme::instance().setMode(Theme::Mode::Auto);
        break;
    }
}

void SettingsApplier::setUpHUD()
{
    // Each callback checks this pointer, so a call after the applier is destroyed does nothing.
    const QPointer<SettingsApplier> self(this);
    auto onToggle = [self] {
        if (self)
            self->m_state.actions().toggleDictation(Target::frontApp());
    };
    // Submitting ends the recording; toggling a recording stops it.
    auto onSubmit = [self] {
        if (self && self->m_state.phase() == Phase::recording)
            self->m_state.actions().toggleDictation(self->m_state.target());
    };
    auto onCancel = [self] {
        if (self)
            self->m_state.actions().cancelDictation();
    };
    m_hud = std::make_unique<HUDPanel>(m_state, onToggle, onSubmit, onCancel, m_clock);
    m_dictation.setHUD(m_hud.get());
    m_hud->restorePosition(m_state.config());
    if (m_state.config().hudVisible)
        m_hud->orderFront();
    // The pill's bottom centre is its anchor; the debounce turns a drag into
    // one save. A pill that stepped aside from a window keeps its anchor.
    connect(m_hud.get(), &HUDPanel::moved, this, [this] {
        const QRect frame = m_hud->geometry();
        // Without an anchor it falls back to the bottom centre: a frame at (100, 50) sized 200×40
        // gives (200, 90).
        const QPointF anchor = m_hud->anchor().value_or(QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height()));
        m_state.updateConfig([&anchor](Config& config) { config.hudX = anchor.x(); });
        m_state.updateConfig([&anchor](Config& config) { config.hudY = anchor.y(); });
    });
}
