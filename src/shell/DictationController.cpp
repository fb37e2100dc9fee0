/*
 * Builds the dictation parts, each given the parts made before it, and passes on their status
 * changes as its own statusChanged. Members are initialised in the header's declaration order:
 * status, delivery, pipeline, recording, actions. That order must stay, or a part would get one
 * not yet built. It also tells the desktop which native windows are its own, which today means
 * only the HUD's.
 */
#include "shell/DictationController.h"

#include "shell/DictationDesktop.h"
#include "shell/HUDPanel.h"

#include <QWindow>

DictationController::DictationController(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_desktop(parts.desktop)
    , m_status(parts.state, parts.sounds, parts.clock)
    , m_delivery(parts.state, parts.frontApp, parts.desktop, parts.clock, m_status)
    , m_pipeline(parts.state, parts.desktop, parts.clock, m_status, m_delivery)
    , m_recording(parts, m_status, m_pipeline)
    , m_actions(parts.state, parts.micMeter, m_pipeline, m_status)
{
    connect(&m_status, &DictationStatus::statusChanged, this, &DictationController::statusChanged);
    connect(&parts.state, &AppState::phaseChanged, this, &DictationController::tellOwnWindows);
    connect(&m_pipeline, &TranscriptionPipeline::statusChanged, this, &DictationController::statusChanged);
}

void DictationController::shutDown()
{
    // Recording is shut down before the pipeline.
    m_recording.shutDown();
    m_pipeline.shutDown();
}

void DictationController::setHUD(HUDPanel* hud)
{
    m_status.setHUD(hud);
    m_hud = hud;
    tellOwnWindows();
}

void DictationController::tellOwnWindows()
{
    // Asked again at each phase, as the pill's window is made when first shown.
    std::vector<quint64> windows;
    // windowHandle is checked first, because winId would create a native window for the HUD if it
    // had none yet.
    if (m_hud && m_hud->windowHandle())
        windows.push_back(quint64(m_hud->winId()));
    // The desktop is told only when the list actually changed.
    if (windows != m_ownWindows) {
        m_ownWindows = windows;
        m_desktop.setOwnWindows(windows);
    }
}
