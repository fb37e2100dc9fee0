/*
 * Keeps the tray status item in step with AppState and carries out its menu choices. create() must
 * run first: it makes the StatusItem, sends each chosen item to perform(), draws it once and then
 * redraws on phase, message and history changes. Each redraw gathers a fresh StatusMenuInput from
 * the state, config, recorder and updater and hands what StatusMenu::build makes of it to the
 * item.
 */
#include "shell/StatusItemController.h"

#include "core/Log.h"
#include "engine/AudioRecorder.h"
#include "shell/QuitRequest.h"
#include "shell/StatusItem.h"
#include "shell/Updater.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

StatusItemController::StatusItemController(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_recorder(parts.recorder)
    , m_updater(parts.updater)
    , m_openMainWindow(parts.openMainWindow)
    , m_openOnboarding(parts.openOnboarding)
{
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::create()
{
    m_statusItem = std::make_unique<StatusItem>();
    // The StatusItem is held by this controller's unique_ptr, so the captured this stays valid as
    // long as the callback can run.
    m_statusItem->onChosen = [this](const StatusMenuItem& item) { perform(item); };
    refreshStatusItem();
    // The picture and the menu follow the phase, the message and the last text.
    connect(&m_state, &AppState::phaseChanged, this, [this] {
        // A phase signal that leaves the phase as last drawn rebuilds nothing; message and history
        // changes always redraw.
        if (m_state.phase() != m_shownPhase)
            refreshStatusItem();
    });
    connect(&m_state, &AppState::messageChanged, this, &StatusItemController::refreshStatusItem);
    connect(&m_state, &AppState::historyChanged, this, &StatusItemController::refreshStatusItem);
}

StatusMenuInput StatusItemController::statusMenuInput() const
{
    const Config& config = m_state.config();
    StatusMenuInput input;
    input.phase = m_state.phase();
    input.accessibilityGranted = m_state.accessibilityGranted();
    input.message = m_state.message();
    input.hotkey = config.hotkey;
    input.hotkeyMode = config.hotkeyMode;
    input.hudVisible = config.hudVisible;
    input.lastTranscript = m_state.lastTranscript();
    input.inputDeviceID = config.inputDeviceID;
    // The shown name is the recorder's for the configured device id; every input the recorder
    // reports follows as an id and name pair to pick from.
    input.microphoneName = m_recorder.name(config.inputDeviceID);
    for (const AudioRecorder::Input& device : m_recorder.inputs())
        input.inputs.append({device.id, device.name});
    input.updaterAvailable = m_updater.hasController();
    input.updateOffer = m_updater.offeredVersion();
    return input;
}

void StatusItemController::refreshStatusItem()
{
    // Before create() there is nothing to draw into, so this returns quietly.
    if (!m_statusItem)
        return;
    // Remembered so that the phaseChanged filter in create() can skip a redraw for the same phase.
    m_shownPhase = m_state.phase();
    m_statusItem->refresh(m_state.phase(), m_state.accessibilityGranted(), StatusMenu::build(statusMenuInput()));
}

void StatusItemController::perform(const StatusMenuItem& item)
{
    using Action = StatusMenuItem::Action;
    switch (item.action) {
    case Action::none:
        break;
    case Action::showMainWindow:
        m_openMainWindow(std::nullopt, std::nullopt);
        break;
    case Action::showSettings:
        // Opens the main window at the settings tab AppState holds.
        m_openMainWindow(std::nullopt, m_state.settingsTab());
        break;
    case Action::showOnboarding:
        m_openOnboarding();
        break;
    case Action::toggleHUD:
        m_state.updateConfig([](Config& config) { config.hudVisible = !config.hudVisible; });
        break;
    case Action::copyLast:
        QGuiApplication::clipboard()->setText(m_state.lastTranscript());
        break;
    case Action::insertLast:
        m_state.actions().insert(m_state.lastTranscript());
        break;
    case Action::checkForUpdates:
        m_updater.checkForUpdates();
        break;
    case Action::showUpdate:
        m_updater.showPendingUpdate();
        break;
    case Action::openLog:
        QDesktopServices::openUrl(QUrl::fromLocalFile(Log::filePath()));
        break;
    case Action::quit:
        QuitRequest::ask();
        break;
    case Action::pickMicrophone:
        // item.data carries the chosen device id. No connection made in create() follows config
        // changes, so the menu is rebuilt here to show the new choice.
        m_state.updateConfig([&item](Config& config) { config.inputDeviceID = item.data; });
        Log::write(QStringLiteral("microphone set to ") + m_recorder.name(item.data));
        refreshStatusItem();
        break;
    }
}
