/*
 * Builds the application's long-lived objects from a Host of desktop services and wires them
 * together. A null pointer or empty function in Host falls back to the system's own service. The
 * constructor only builds the parts and connects their signals. start() then runs the start-up
 * sequence: fonts and tooltip look, the action table, history pruning, the tray item, the pill,
 * the first apply, the debounced save, store watching, talk-key callbacks, the network monitor,
 * data-file notices and the first-run and permission checks. Config changes flow from AppState
 * into one delayed save-and-apply. Failed and recovered saves show in the pill and in one tagged
 * desktop notification. shutdown() stops the parts and saves one last time.
 */
#include "shell/AppDelegate.h"

#include "core/InterfaceLanguage.h"
#include "core/L10n.h"
#include "core/FileError.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "design/Onest.h"
#include "design/ToolTipLook.h"
#include "onboarding/OnboardingView.h"
#include "platform/DataFolder.h"
#include "platform/FrontApplication.h"
#include "platform/SoundPlayer.h"
#include "shell/DictationDesktop.h"
#include "shell/Relaunch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QPointer>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace {

// The recorder and the level meter both take the backend chosen here; a null host.audio means the
// system backend.
AudioBackend& backendOf(const AppDelegate::Host& host)
{
    return host.audio ? *host.audio : AudioBackend::system();
}

// Each null Host pointer is replaced by the matching system instance, so the controller always
// receives real references.
DictationController::Parts dictationParts(const AppDelegate::Host& host, AppState& state, AudioRecorder& recorder,
                                          HotkeyMonitor& hotkey, MicLevelMeter& meter, Clock& clock)
{
    return {state,
            recorder,
            hotkey,
            meter,
            host.sounds ? *host.sounds : SoundPlayer::system(),
            host.frontApp ? *host.frontApp : FrontApplication::system(),
            host.desktop ? *host.desktop : DictationDesktop::system(),
            clock};
}

// An empty keySource function gives HotkeyMonitor a null source.
std::unique_ptr<KeySource> keySourceOf(const AppDelegate::Host& host)
{
    return host.keySource ? host.keySource() : nullptr;
}

// Only the clock is set; every other Updater::Host field keeps its default.
Updater::Host updaterHost(Clock& clock)
{
    Updater::Host host;
    host.clock = &clock;
    return host;
}

// What is missing and what the application therefore cannot do.
QString waitingMessage(const QString& reason)
{
    // An empty reason from the permission check falls back to the general message.
    return reason.isEmpty() ? L10n::tr("Kesto Viruz cannot type text or watch the talk key without X11.") : reason;
}

// Every save-failure notification uses this one tag, so a later failure replaces the earlier one
// and savesCaughtUp can withdraw it.
const QString saveNotificationTag = QStringLiteral("unsaved");

} // namespace

AppDelegate::AppDelegate()
    : AppDelegate(Host{})
{
}

// m_clock dereferences m_host.clock, so the Host clock must not be null. Members are built in
// their declaration order. The lambdas given to m_phoneLink and m_status refer to m_settings and
// m_windows, which are built later, so those callbacks must not run during construction.
AppDelegate::AppDelegate(Host host)
    : m_host(std::move(host))
    , m_clock(*m_host.clock)
    , m_state(m_clock)
    , m_saveRetry(m_state, m_clock)
    , m_storeWatch(m_state, m_clock)
    , m_recorder(backendOf(m_host), m_clock)
    , m_hotkey(m_clock, keySourceOf(m_host))
    , m_micMeter(backendOf(m_host), m_clock)
    , m_dictation(dictationParts(m_host, m_state, m_recorder, m_hotkey, m_micMeter, m_clock))
    , m_phoneLink({m_state, m_dictation, m_clock,
                   [this](const std::function<void(Config&)>& change) { m_settings.updateApplied(change); }})
    , m_updater(m_host.updates, updaterHost(m_clock))
    , m_status({m_state, m_recorder, m_updater,
                [this](std::optional<Screen> screen, std::optional<SettingsTab> settings) {
                    openMainWindow(screen, settings);
                },
                [this] { openOnboarding(); }})
    , m_settings({m_state, m_clock, m_recorder, m_hotkey, m_micMeter, m_dictation, m_phoneLink,
                  [this] { refreshStatusItem(); }})
    , m_windows({m_state, m_host.windows, [this] { m_dictation.stopMicTest(); }, [this] { applyConfig(); },
                 [this] { refreshStatusItem(); }})
{
    connect(&m_updater, &Updater::offerChanged, this, &AppDelegate::refreshStatusItem);
    connect(this, &AppDelegate::networkChanged, &m_phoneLink, &PhoneLinkController::networkChanged);
    // Dictation asks this on demand; the main window counts as key only when it exists and is the
    // active window.
    m_dictation.setMainWindowIsKey([this] {
        QWidget* window = m_windows.mainWindow();
        return window && window->isActiveWindow();
    });
    m_dictation.setMainWindowOnScreen([this] { return mainWindowOnScreen(); });
    // In the wizard the talk key is chosen in its last step, not in the settings.
    m_dictation.setKeysTakenAdvice([this](HotkeyKind kind) -> std::optional<QString> {
        // Advice comes only while the wizard is visible and not minimized, and only from its
        // OnboardingView. Otherwise nullopt is returned.
        const QWidget* wizard = m_windows.onboardingWindow();
        const auto* view = wizard && wizard->isVisible() && !wizard->isMinimized()
            ? wizard->findChild<OnboardingView*>()
            : nullptr;
        if (!view)
            return std::nullopt;
        return view->keysTakenAdvice(kind);
    });
    connect(&m_dictation, &DictationController::statusChanged, this, &AppDelegate::refreshStatusItem);
    connect(&m_state, &AppState::saveFailed, this, &AppDelegate::tellAwayFromWindow);
    connect(&m_state, &AppState::savesCaughtUp, this, &AppDelegate::savesCaughtUp);
    connect(&m_state, &AppState::dataFolderMerged, this, [this](const QString& message, const QString& detail) {
        // The merge message goes to the desktop only when the main window is not on screen.
        if (!mainWindowOnScreen())
            desktop().notify(message, detail);
    });
    // Told at once, wherever the user is, not at the next start.
    connect(&m_state, &AppState::storesSetAside, this, [this] { noticeSetAsideFiles(true); });
}

AppDelegate::~AppDelegate()
{
    // Pending timers are cancelled because their callbacks capture this.
    if (m_permissionTimer)
        m_clock.cancel(*m_permissionTimer);
    if (m_saveTimer)
        m_clock.cancel(*m_saveTimer);
}

void AppDelegate::start()
{
    Onest::registerFaces();
    ToolTipLook::install();
    // A tray application: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    installActions();
    // Pruning is skipped when historyDays is zero or negative.
    if (m_state.config().historyDays > 0) {
        m_state.updateHistory([this](History& history) { history.prune(m_state.config().historyDays, m_clock.now()); });
    }
    m_status.create();
    m_settings.setUpHUD();
    applyConfig();
    subscribeToSettings();
    // The other computer's dictations, notes and words appear as they arrive.
    m_storeWatch.start();
    // Each hotkey callback holds a QPointer and does nothing once the delegate is gone.
    const QPointer<AppDelegate> self(this);
    // A press of keys another program holds too is refused the first time,
    // until it comes up.
    m_hotkey.setOnPrepare([self](qint64) {
        if (self)
            self->m_dictation.talkKeyDown([self] { return self->m_settings.talkKey().refusesPress(); });
    });
    // When endRefusedPress reports a refused press, that press is closed and the recording is left
    // alone; otherwise the recording is abandoned.
    m_hotkey.setOnAbandon([self] {
        if (self && !self->m_dictation.endRefusedPress())
            self->m_dictation.abandonRecording();
    });
    m_hotkey.setOnStart([self](qint64 atMs) {
        if (self && !self->m_dictation.pressRefused())
            self->m_dictation.startRecording(QStringLiteral("mac"), Target::frontApp(), atMs);
    });
    m_hotkey.setOnStop([self](qint64 atMs) {
        if (self && !self->m_dictation.endRefusedPress())
            self->m_dictation.finishRecording(atMs);
    });
    // A tap starts and finishes at its press: what is said while the key
    // comes up is part of the dictation.
    m_hotkey.setOnToggle([self](qint64 downMs, qint64) {
        if (self && !self->m_dictation.endRefusedPress())
            self->m_dictation.toggleRecording(Target::frontApp(), downMs, downMs);
    });
    m_hotkey.setOnCancel([self] {
        if (self)
            self->m_state.actions().cancelDictation();
    });
    connect(&m_recorder, &AudioRecorder::failed, &m_dictation, &DictationController::recordingFailed);
    startNetworkMonitor();
    // false: at start-up the desktop is told only while onboarding is not done.
    noticeSetAsideFiles(false);
    checkDataFolder();
    // Comes last, so the wizard or the main window opens after every notice has been recorded.
    checkFirstRunAndPermissions();
    // The user hears of a damaged file even when no window would open.
    if (m_windows.hasNotice() && !m_windows.onboardingWindow())
        openMainWindow();
}

// Collects one or more sentences per set-aside store file and shows them joined as a single
// notice. A file with lost > 0 gets the partial-read sentence. Any other file gets the
// unreadable-file sentence. When that file is the config file and settings were salvaged from it,
// a salvage sentence follows. For example, an unreadable config file kept under another name, with
// one setting lost, yields two sentences.
void AppDelegate::noticeSetAsideFiles(bool running)
{
    QStringList details;
    const QString folder = QDir::toNativeSeparators(Config::directory());
    const std::optional<SalvagedConfig> salvaged = Config::takeSalvaged();
    for (const StoreFile::SetAside& file : StoreFile::takeSetAside()) {
        if (file.lost > 0) {
            const QString lost = QString::number(file.lost);
            details << (file.keptAs.isEmpty()
                            ? L10n::tr("Entries of %1 that could not be read: %2. The rest is shown; the file is left as "
                                       "it is, and changes to it are not saved.")
                                  .arg(file.name, lost)
                            : L10n::tr("Entries of %1 that could not be read: %2. The rest is shown, and the file as it "
                                       "was is kept as %3 in %4.")
                                  .arg(file.name, lost, file.keptAs, folder));
            continue;
        }
        details << (file.keptAs.isEmpty()
                        ? L10n::tr("%1 could not be read and was left as it is; changes to it are not saved.")
                              .arg(file.name)
                        : L10n::tr("%1 could not be read; it was kept as %2 in %3.").arg(file.name, file.keptAs, folder));
        // The salvage sentence applies only to the config file, and only when some settings were
        // taken back from it.
        if (file.name != QFileInfo(Config::filePath()).fileName() || !salvaged || salvaged->taken.isEmpty())
            continue;
        details << (salvaged->lost.isEmpty()
                        ? L10n::tr("Every setting it held was taken back from it.")
                        : L10n::tr("The settings it still held were taken back from it; these could not be read and "
                                   "are back to their defaults: %1.")
                              .arg(salvaged->lost.join(QStringLiteral(", "))));
    }
    if (details.isEmpty())
        return;
    const QString title = L10n::tr("Some data could not be read");
    m_windows.setNotice(title, details.join(QLatin1Char(' ')));
    // The first-run wizard opens instead of the main window when the
    // settings were lost, and while running the main window may be closed:
    // the notice goes to the desktop.
    if (!m_state.config().onboardingDone || (running && !mainWindowOnScreen()))
        desktop().notify(title, details.join(QLatin1Char(' ')));
}

// Two checks run in turn. If the folder cannot be ensured, the error code comes from
// FileError::writeCause on config.json, with EACCES as the fallback. Otherwise a temporary probe
// file is created; if it opens, the folder is writable and nothing is said. When the probe fails,
// the code is read from its error text, or from writeCause on the template when that text yields
// 0.
void AppDelegate::checkDataFolder()
{
    const QString folder = Config::directory();
    QString why;
    int code = 0;
    if (!DataFolder::ensure(folder)) {
        code = FileError::writeCause(QDir(folder).filePath(QStringLiteral("config.json")), EACCES);
        why = QString::fromLocal8Bit(std::strerror(code));
    } else {
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kesto-viruz-probe-XXXXXX")));
        if (probe.open())
            return;
        why = probe.errorString();
        code = FileError::codeOf(why);
        if (code == 0)
            code = FileError::writeCause(probe.fileTemplate(), 0);
    }
    const QString fallback = Config::fallbackDirectory();
    Log::write(QStringLiteral("the data folder cannot be written: %1; what it cannot take waits in %2").arg(why, fallback));
    const QString title = L10n::tr("The data folder cannot be written: %1").arg(FileError::describe(code, why));
    const QString detail = L10n::tr("Dictation goes on; recordings and unsaved changes wait in %1.")
                               .arg(QDir::toNativeSeparators(fallback));
    m_windows.setNotice(title, detail);
    // The pill shows the failure as well as the notice and the notification.
    m_dictation.fail(title);
    desktop().notify(title, detail);
}

void AppDelegate::tellAwayFromWindow(const QString& title, const QString& detail)
{
    // The pill says so until everything is saved, whatever dictations come
    // between; it does not break into one under way.
    m_dictation.setStandingFailure(title);
    if (mainWindowOnScreen())
        return;
    desktop().notifyTagged(saveNotificationTag, title, detail);
}

void AppDelegate::savesCaughtUp()
{
    m_dictation.setStandingFailure(std::nullopt);
    // The failed phase is cleared only when its message is exactly the save-failure text, so other
    // failures stay on screen.
    if (m_state.phase() == Phase::failed && m_state.message() == L10n::tr("Changes are not being saved")) {
        m_dictation.setPhase(Phase::idle);
        m_state.setMessage(QString());
    }
    desktop().withdraw(saveNotificationTag);
}

bool AppDelegate::mainWindowOnScreen() const
{
    const QWidget* window = m_windows.mainWindow();
    return window && window->isVisible() && !window->isMinimized();
}

DictationDesktop& AppDelegate::desktop() const
{
    return m_host.desktop ? *m_host.desktop : DictationDesktop::system();
}

// The actions the controller answers itself; dictation and the phone link
// add theirs to the same table.
void AppDelegate::installActions()
{
    const QPointer<AppDelegate> self(this);
    AppActions actions;
    actions.toggleDictation = [self](const Target& target) {
        if (self)
            self->m_dictation.toggleRecording(target);
    };
    actions.cancelDictation = [self] {
        if (self)
            self->m_dictation.cancelRecording();
    };
    actions.retry = [self](const QUuid& id) {
        if (self)
            self->m_dictation.retry(id);
    };
    actions.insert = [self](const QString& text) {
        if (self)
            self->m_dictation.insert(text);
    };
    actions.checkKey = [self] {
        if (self)
            self->m_dictation.checkKey();
    };
    actions.listModels = [self](const Config& config, const std::function<void(const ModelList&)>& done) {
        if (self)
            self->m_dictation.listModels(config, done);
    };
    actions.toggleMicTest = [self] {
        if (self)
            self->m_dictation.toggleMicTest();
    };
    actions.newPhoneCode = [self] {
        if (self)
            self->m_phoneLink.newPhoneCode();
    };
    actions.openOnboarding = [self] {
        if (self)
            self->openOnboarding();
    };
    actions.microphones = [self] {
        QList<Microphone> list;
        if (self) {
            for (const AudioRecorder::Input& input : self->m_recorder.inputs())
                list.append({input.id, input.name});
        }
        return list;
    };
    actions.chooseInterfaceLanguage = [self](const std::optional<QString>& code) {
        if (self)
            self->chooseInterfaceLanguage(code);
    };
    m_state.setActions(std::move(actions));
}

// Example: three changes 100 ms apart produce one save and apply, 250 ms after the last change.
void AppDelegate::subscribeToSettings()
{
    // Every change restarts the wait, so a burst of changes (a drag of the
    // pill, typing in a field) costs one write and one apply.
    connect(&m_state, &AppState::configChanged, this, [this] {
        if (m_saveTimer)
            m_clock.cancel(*m_saveTimer);
        // The id is reset before saving so a change made during saveAndApply schedules a fresh
        // timer.
        m_saveTimer = m_clock.schedule(saveDelayMs, this, [this] {
            m_saveTimer.reset();
            saveAndApply();
        });
    });
}

void AppDelegate::saveAndApply()
{
    m_state.saveConfig();
    applyConfig();
}

void AppDelegate::startNetworkMonitor()
{
    // Without NetworkManager there is no backend: the network then counts as
    // always there and never changes.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        Log::write(QStringLiteral("network monitor unavailable"));
        return;
    }
    QNetworkInformation* network = QNetworkInformation::instance();
    connect(network, &QNetworkInformation::reachabilityChanged, this, &AppDelegate::networkChanged);
    connect(network, &QNetworkInformation::transportMediumChanged, this, &AppDelegate::networkChanged);
}

void AppDelegate::checkFirstRunAndPermissions()
{
    // On first run the wizard takes over the remaining checks; accessibility is still read first
    // so the talk key can start or polling can begin.
    if (!m_state.config().onboardingDone) {
        checkAccessibility();
        openOnboarding();
        return;
    }
    // The missing list is built before checkAccessibility and is logged, for example, as
    // ["microphone", "accessibility"].
    QStringList missing;
    if (!m_host.microphone().granted)
        missing << QStringLiteral("microphone");
    if (!m_host.accessibility().granted)
        missing << QStringLiteral("accessibility");
    checkAccessibility();
    // An empty resolved key opens the main window on the AI settings tab.
    if (m_state.config().resolvedApiKey().isEmpty()) {
        m_state.setMessage(L10n::tr("Add your Gemini API key in Settings."));
        openMainWindow(std::nullopt, SettingsTab::ai);
    }
    if (!missing.isEmpty()) {
        Log::write(QStringLiteral("permissions missing after setup: [\"") + missing.join(QStringLiteral("\", \""))
                   + QStringLiteral("\"]"));
        openPermissionsAgain();
    }
}

void AppDelegate::checkAccessibility()
{
    const Permissions::Check check = m_host.accessibility();
    m_state.setAccessibilityGranted(check.granted);
    Log::write(QStringLiteral("accessibility granted=") + (check.granted ? QStringLiteral("true") : QStringLiteral("false")));
    if (check.granted) {
        m_hotkey.start();
        // A pending poll is cancelled once permission is granted.
        if (m_permissionTimer) {
            m_clock.cancel(*m_permissionTimer);
            m_permissionTimer.reset();
        }
        refreshStatusItem();
        return;
    }
    m_state.setMessage(waitingMessage(check.reason));
    refreshStatusItem();
    // A poll is started only when none is pending, so repeated calls never stack timers.
    if (!m_permissionTimer)
        schedulePoll();
}

void AppDelegate::schedulePoll()
{
    // The id is reset before polling, so schedulePoll can store a fresh one and
    // accessibilityPolling stays true while waiting.
    m_permissionTimer = m_clock.schedule(accessibilityPollMs, this, [this] {
        m_permissionTimer.reset();
        pollAccessibility();
    });
}

void AppDelegate::pollAccessibility()
{
    // Not yet granted: try again after another accessibilityPollMs, which is 2000 ms.
    if (!m_host.accessibility().granted) {
        schedulePoll();
        return;
    }
    Log::write(QStringLiteral("accessibility granted while waiting"));
    m_state.setAccessibilityGranted(true);
    m_state.setMessage(QString());
    m_hotkey.start();
    refreshStatusItem();
}

void AppDelegate::shutdown()
{
    // The flag makes a second call do nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Open views store their pending edits first.
    m_state.announceQuit();
    // The talk key stops before dictation shuts down, so no new recording starts mid-shutdown.
    m_hotkey.stop();
    // Media paused for a recording plays again; a recording still running
    // is kept in History, as a cancelled one is.
    m_dictation.shutDown();
    m_phoneLink.stop();
    // The delayed save is cancelled because the config is saved directly next, after announceQuit
    // has let views store their edits.
    if (m_saveTimer) {
        m_clock.cancel(*m_saveTimer);
        m_saveTimer.reset();
    }
    m_state.saveConfig();
    // What only memory holds (History, notes, a recording to keep) gets a
    // last chance; whatever ends the run comes through here.
    m_saveRetry.lastAttempt();
    Log::write(QStringLiteral("terminated"));
    Log::flush();
}

void AppDelegate::chooseInterfaceLanguage(const std::optional<QString>& code)
{
    // The callback builds the reopen arguments only while the main window is on screen, with the
    // current screen and the open settings tab. It then starts a new process through
    // Host::relaunch when set, or Relaunch::start otherwise.
    const InterfaceLanguage::Outcome outcome = InterfaceLanguage::choose(code, [this] {
        // The new process opens the window and the settings tab the user is in.
        QStringList reopen;
        const QWidget* main = m_windows.mainWindow();
        if (main && main->isVisible() && !main->isMinimized()) {
            Relaunch::Reopen where;
            where.screen = m_state.screen();
            if (m_state.settingsOpen())
                where.settings = m_state.settingsTab();
            reopen = Relaunch::arguments(where);
        }
        const bool started = m_host.relaunch ? m_host.relaunch(reopen)
                                             : Relaunch::start(QCoreApplication::applicationFilePath(), reopen);
        if (started) {
            Log::write(QStringLiteral("relaunching for the interface language"));
            // The quit is queued, so it happens only after control returns to the event loop.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
        Log::write(QStringLiteral("relaunch failed; the interface language applies at the next start"));
        m_state.showToast(L10n::tr("The language changes at the next start"),
                          L10n::tr("Kesto Viruz could not restart by itself."), ToastTone::warning);
    });
    // notStored means the choice could not be written, so the user is told which path failed.
    if (outcome == InterfaceLanguage::Outcome::notStored) {
        const QString path = InterfaceLanguage::settingsPath();
        Log::write(QStringLiteral("interface language not stored: cannot write ") + path);
        m_state.showToast(L10n::tr("The language was not changed"),
                          L10n::tr("Kesto Viruz cannot write to %1.").arg(QDir::toNativeSeparators(path)),
                          ToastTone::danger);
    }
}

void AppDelegate::reopen(const QStringList& arguments)
{
    const std::optional<Relaunch::Reopen> reopen = Relaunch::reopening(arguments);
    // Arguments that name nothing are ignored, and so is the request while the onboarding window
    // exists.
    if (!reopen || m_windows.onboardingWindow())
        return;
    Log::write(QStringLiteral("reopening the window of the previous run"));
    openMainWindow(reopen->screen, reopen->settings);
}

void AppDelegate::comeForward()
{
    Log::write(QStringLiteral("asked to come forward by a later start"));
    if (m_windows.onboardingWindow())
        openOnboarding();
    else
        openMainWindow();
}

// The operations the parts carry out.

void AppDelegate::applyConfig()
{
    // These methods forward to the owned part, keeping callers independent of which part does the
    // work.
    m_settings.applyConfig();
}

void AppDelegate::openMainWindow(std::optional<Screen> screen, std::optional<SettingsTab> settings)
{
    m_windows.openMainWindow(screen, settings);
}

void AppDelegate::openOnboarding()
{
    m_windows.openOnboarding();
}

void AppDelegate::openPermissionsAgain()
{
    m_windows.openPermissionsAgain();
}

void AppDelegate::refreshStatusItem()
{
    m_status.refreshStatusItem();
}
