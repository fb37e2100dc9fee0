/*
 * Opens, raises and tracks the main window, the onboarding wizard and the permissions window. Each
 * is made once from the window factory on first request, and later requests only bring it forward.
 * A notice set while the main window is hidden waits in m_notice and becomes a warning toast the
 * next time the main window opens. An event filter on the main window stops the microphone test
 * when the window is closed or minimised, and closing also shuts the settings panel. The callbacks
 * given to the windows hold a QPointer to this object, so they do nothing once it is gone.
 */
#include "shell/AppWindows.h"

#include "shell/AppIcon.h"
#include "shell/OnboardingWindow.h"
#include "shell/WindowFrame.h"
#include "shell/WindowKeys.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

AppWindows::AppWindows(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_windows(parts.windows)
    , m_stopMicTest(parts.stopMicTest)
    , m_applyConfig(parts.applyConfig)
    , m_refreshStatusItem(parts.refreshStatusItem)
{
    // Every window of the application, the update window too, shows it.
    QGuiApplication::setWindowIcon(AppIcon::icon());
}

AppWindows::~AppWindows() = default;

QWidget* AppWindows::onboardingWindow() const
{
    return m_onboardingWindow.get();
}

// Either argument changes the state before the window is made or raised, so a new window starts on
// the chosen screen and settings tab. Asking for a tab also marks the settings panel open.
void AppWindows::openMainWindow(std::optional<Screen> screen, std::optional<SettingsTab> settings)
{
    if (screen)
        m_state.setScreen(*screen);
    if (settings) {
        m_state.setSettingsTab(*settings);
        m_state.setSettingsOpen(true);
    }
    if (!m_mainWindow) {
        m_mainWindow.reset(m_windows.mainWindow(m_state));
        // Closing only hides the window. m_mainWindow keeps owning it, so the widget must not
        // delete itself, and later calls raise the same window again.
        m_mainWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_mainWindow->setObjectName(QStringLiteral("mainWindow"));
        // Watched so that a close or a minimise stops the microphone test, and given the shared
        // window keys.
        watchMainWindow(m_mainWindow.get());
    }
    WindowFactory::bringForward(m_mainWindow.get());
    // Nothing behind the settings panel keeps typing.
    if (settings) {
        if (QWidget* focus = m_mainWindow->focusWidget())
            focus->clearFocus();
    }
    // A notice stored while the window was not showing appears now.
    showNotice();
}

// Only the newest notice is kept, so an earlier one not yet shown is replaced. While the window is
// hidden, the notice waits for the next openMainWindow.
void AppWindows::setNotice(const QString& title, const QString& detail)
{
    m_notice = {title, detail};
    if (m_mainWindow && m_mainWindow->isVisible())
        showNotice();
}

void AppWindows::showNotice()
{
    // std::exchange empties m_notice as it reads it, so each notice is shown at most once.
    if (const auto notice = std::exchange(m_notice, std::nullopt))
        m_state.showToast(notice->first, notice->second, ToastTone::warning);
}

void AppWindows::watchMainWindow(QWidget* window)
{
    window->installEventFilter(this);
    WindowKeys::install(window);
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event)
{
    // Only the main window's events are looked at. The base result is returned, so every event
    // still reaches the window.
    if (m_mainWindow && watched == m_mainWindow.get()) {
        if (event->type() == QEvent::Close) {
            m_stopMicTest();
            m_state.setSettingsOpen(false);
        } else if (event->type() == QEvent::WindowStateChange && m_mainWindow->isMinimized()) {
            m_stopMicTest();
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppWindows::openOnboarding()
{
    // At most one wizard exists at a time; asking again raises it.
    if (m_onboardingWindow) {
        WindowFactory::bringForward(m_onboardingWindow.get());
        return;
    }
    // The callbacks can outlive this object, so each one checks the guarded pointer first.
    const QPointer<AppWindows> self(this);
    WindowFactory::OnboardingCallbacks callbacks;
    callbacks.onSave = [self](const Config& edited) {
        if (!self)
            return;
        // The edited config replaces the whole config, and is then saved and then applied, in that
        // order.
        self->m_state.updateConfig([&edited](Config& config) { config = edited; });
        self->m_state.config().save();
        self->m_applyConfig();
    };
    callbacks.onFinish = [self] {
        if (self)
            self->finishOnboarding();
    };
    m_onboardingWindow = std::make_unique<OnboardingWindow>(m_windows.onboarding(m_state, callbacks));
    m_onboardingWindow->setObjectName(QStringLiteral("onboardingWindow"));
    WindowKeys::install(m_onboardingWindow.get());
    WindowFrame::centre(m_onboardingWindow.get(), m_mainWindow.get());
    WindowFactory::bringForward(m_onboardingWindow.get());
}

void AppWindows::finishOnboarding()
{
    // The state's message is cleared when onboarding ends, whether or not the wizard still exists.
    m_state.setMessage(QString());
    if (m_onboardingWindow) {
        m_onboardingWindow->close();
        // The wizard's own button may be on the stack.
        m_onboardingWindow.release()->deleteLater();
    }
    m_refreshStatusItem();
    // A notice set during onboarding opens the main window, so that the notice is shown.
    if (m_notice)
        openMainWindow();
}

void AppWindows::openPermissionsAgain()
{
    if (m_permissionsWindow) {
        WindowFactory::bringForward(m_permissionsWindow.get());
        return;
    }
    const QPointer<AppWindows> self(this);
    // The content's own done action closes the window through the guarded pointer.
    QWidget* content = m_windows.permissionsAgain(m_state, [self] {
        if (self)
            self->closePermissionsAgain();
    });
    // A top-level window whose frame has only a title and a close button, because
    // CustomizeWindowHint limits the decorations to the hints given.
    auto* window
        = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("permissionsWindow"));
    WindowKeys::install(window);
    window->setWindowTitle(QStringLiteral("Kesto Viruz"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the content's fixed size and cannot be stretched.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    // The window is sized before it is centred, so centring uses its final size.
    window->adjustSize();
    WindowFrame::centre(window, m_mainWindow.get());
    m_permissionsWindow.reset(window);
    WindowFactory::bringForward(window);
}

void AppWindows::closePermissionsAgain()
{
    // Nothing is open, so a second call from the content's button does nothing.
    if (!m_permissionsWindow)
        return;
    m_permissionsWindow->close();
    // Released, not reset, and deleted later, as the call can come from a button inside this
    // window.
    m_permissionsWindow.release()->deleteLater();
}
