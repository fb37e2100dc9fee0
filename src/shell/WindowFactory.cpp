/*
 * Builds the window contents the controller shows. plain() gives a bare titled main window plus
 * the onboarding and permissions-again views on the system capabilities and clock; standard()
 * starts from plain() and replaces only the main window with MainWindow, whose settings overlay is
 * made by settingsPanel each time it opens.
 */
#include "shell/WindowFactory.h"

#include "core/AppState.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionsAgainView.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "settings/SettingsPanel.h"
#include "shell/MainWindow.h"
#include "shell/WindowFrame.h"


namespace {

// The content of the settings overlay, made each time the settings open.
QWidget* settingsPanel(AppState& state, QWidget* parent)
{
    return new SettingsPanel(state, state.actions(), parent);
}

} // namespace

void WindowFactory::bringForward(QWidget* window)
{
    // A minimised window is restored, not merely shown.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

WindowFactory WindowFactory::plain()
{
    WindowFactory factory;
    factory.mainWindow = [](AppState&) {
        auto* window = new QWidget;
        window->setWindowTitle(QStringLiteral("Kesto Viruz"));
        // Not fixed: 960 by 640 is the least size, capped where the screen is smaller.
        WindowFrame::setDesignedSize(window, QSize(960, 640), false);
        WindowFrame::centre(window);
        return window;
    };
    factory.onboarding = [](AppState& state, OnboardingCallbacks callbacks) {
        return new OnboardingView(state, {std::move(callbacks.onSave), std::move(callbacks.onFinish)},
                                  Capabilities::system(), Clock::system());
    };
    factory.permissionsAgain = [](AppState& state, std::function<void()> onDone) {
        return new PermissionsAgainView(state, std::move(onDone), Capabilities::system(), Clock::system());
    };
    return factory;
}

WindowFactory WindowFactory::standard()
{
    WindowFactory factory = plain();
    factory.mainWindow = [](AppState& state) {
        // The settings factory captures state by reference, so it relies on that AppState still
        // existing whenever the settings open.
        return new MainWindow(state, state.actions(), [&state](QWidget* parent) { return settingsPanel(state, parent); });
    };
    return factory;
}
