/*
 * Links finding, offering and installing updates to the user. UpdateController checks the feed and
 * keeps the pending update, UpdateInstaller downloads, checks and installs it, and an
 * UpdateWindow, made on first need, shows each step. A check the user starts opens the window in
 * the checking stage and sets m_waitingForCheck, while a scheduled check that finds an update only
 * sends a notification with an action. m_shownItem holds the update the window offers; installer
 * progress and outcomes reach the window only while it is set. Closing the window, seen by the
 * event filter, cancels any download and drops an awaited check.
 */
#include "shell/Updater.h"

#include "core/InterfaceLanguage.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "platform/DesktopNotifications.h"
#include "platform/FileManager.h"
#include "shell/QuitRequest.h"
#include "shell/UpdateWindow.h"
#include "shell/WindowFactory.h"
#include "shell/WindowFrame.h"
#include "shell/WindowKeys.h"
#include "updater/UpdateTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QNetworkInformation>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

using Stage = UpdateWindowState::Stage;

bool networkReachable()
{
    // Without a backend the network counts as always there.
    const QNetworkInformation* network = QNetworkInformation::instance();
    // Only a reported Disconnected counts as offline; Unknown or Local reachability is treated as
    // online.
    return !network || network->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// A copy installed from a release replaces that release's whole tree; any
// other copy only its own folder.
UpdateInstaller::Target installedCopy(const UpdateSource& source)
{
    // The program a user starts, which may start the file that runs.
    const UpdateTree::Install install = UpdateTree::installOf(QCoreApplication::applicationFilePath());
    const QDir root(install.root);
    UpdateInstaller::Target target;
    target.publicKey = source.publicKey;
    target.installRoot = root.absolutePath();
    target.program = root.relativeFilePath(install.program);
    // The installer is given relaunch as its way to hand over to the new version.
    target.relaunch = &Updater::relaunch;
    // The Downloads folder, where an update that cannot be installed in place is kept.
    target.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return target;
}

} // namespace

UpdateSource Updater::builtIn()
{
    UpdateSource source;
    source.feed = QUrl(QStringLiteral(KESTO_UPDATE_FEED_URL));
    // The key comes base64-encoded from the build and is decoded here; the feed and versions also
    // come from the build.
    source.publicKey = QByteArray::fromBase64(QByteArrayLiteral(KESTO_UPDATE_PUBLIC_KEY));
    source.runningVersion = QStringLiteral(KESTO_BUILD);
    source.runningDisplayVersion = QStringLiteral(KESTO_VERSION);
    return source;
}

bool Updater::relaunch(const UpdateTrial::Plan& plan)
{
    // The new version starts once this one has shut down and let go of the
    // talk key, the phone port and the single-instance lock; until it
    // reports that it runs, the old files wait (main()). A quit key pressed
    // meanwhile is heard before the trial starts, and keeps it from starting:
    // the loop ends without a quit, which would close the windows that take
    // the key.
    UpdateTrial::setPending(plan);
    QuitRequest::listenUntilTrial();
    // Exiting is put off to the next turn of the event loop, so that relaunch first returns true
    // to its caller.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

Updater::Updater(const UpdateSource& source, Host host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    // With an invalid source, controller and installer stay null, and checkForUpdates,
    // showPendingUpdate and offeredVersion return early.
    if (!source.isValid()) {
        // Only a feed that was given and refused is logged; an empty feed silently leaves updating
        // off.
        if (!source.feed.isEmpty())
            Log::write(QStringLiteral("update feed refused: %1 is not an https address, or the key is not 32 bytes")
                           .arg(source.feed.toString()));
        return;
    }
    // Each hook the host left empty gets its default here.
    if (!m_host.online)
        m_host.online = &networkReachable;
    if (m_host.settingsPath.isEmpty())
        m_host.settingsPath = InterfaceLanguage::settingsPath();
    if (!m_host.notify) {
        m_host.notify = [this](const QString& title, const QString& body, const QString& action,
                               std::function<void()> onAction) {
            // A notification that could not be shown is only logged, and the update stays pending.
            if (!DesktopNotifications::showWithAction(title, body, action, this, std::move(onAction)))
                Log::write(QStringLiteral("update notification not shown: no session bus"));
        };
    }
    // A target from the host replaces the installed copy, but the key and running version always
    // come from source.
    UpdateInstaller::Target target = m_host.target ? *m_host.target : installedCopy(source);
    target.publicKey = source.publicKey;
    target.runningVersion = source.runningVersion;
    m_controller = std::make_unique<UpdateController>(source, *m_host.clock, m_host.settingsPath, m_host.online);
    m_installer = std::make_unique<UpdateInstaller>(std::move(target));
    connect(m_controller.get(), &UpdateController::checkFinished, this, &Updater::checkFinished);
    connect(m_controller.get(), &UpdateController::pendingChanged, this, &Updater::offerChanged);
    connect(m_installer.get(), &UpdateInstaller::finished, this, &Updater::installFinished);
    connect(m_installer.get(), &UpdateInstaller::progress, this, [this](qint64 received, qint64 total) {
        // Progress is dropped while no window exists or no update is offered; the rest of the
        // shown state, such as the versions, is kept.
        if (!m_window || !m_shownItem)
            return;
        UpdateWindowState state = m_window->shown();
        state.stage = Stage::downloading;
        state.received = received;
        state.total = total;
        m_window->display(state);
    });
    const auto showStage = [this](Stage stage) {
        // Unlike progress, these stage changes do not depend on an offered update, only on a
        // window.
        if (!m_window)
            return;
        UpdateWindowState state = m_window->shown();
        state.stage = stage;
        m_window->display(state);
    };
    connect(m_installer.get(), &UpdateInstaller::verifying, this, [showStage] { showStage(Stage::verifying); });
    connect(m_installer.get(), &UpdateInstaller::installing, this, [showStage] { showStage(Stage::installing); });
    // The updater starts with the application.
    m_controller->start();
}

Updater::~Updater() = default;

void Updater::checkForUpdates()
{
    if (!m_controller)
        return;
    Log::write(QStringLiteral("checking for updates"));
    // A busy installer keeps its download on screen; a check would replace it, so the window is
    // only brought forward.
    if (m_installer->isBusy()) {
        openWindow();
        return;
    }
    // Cleared so installer progress and outcomes stay off the checking window until an update is
    // offered.
    m_shownItem.reset();
    UpdateWindowState state;
    state.stage = Stage::checking;
    state.runningVersion = m_controller->source().runningDisplayVersion;
    ensureWindow().display(state);
    openWindow();
    m_waitingForCheck = true;
    m_controller->check(true);
}

void Updater::showPendingUpdate()
{
    if (!m_controller)
        return;
    if (m_installer->isBusy()) {
        openWindow();
        return;
    }
    // With nothing pending, nothing happens and no window opens.
    if (const std::optional<UpdateItem>& pending = m_controller->pending())
        offer(*pending);
}

QString Updater::offeredVersion() const
{
    // Empty when updating is off or nothing is pending.
    return m_controller && m_controller->pending() ? m_controller->pending()->displayVersion : QString();
}

void Updater::checkFinished(const UpdateController::Result& result)
{
    if (!result.userInitiated) {
        // A scheduled find never opens a window over the user's work.
        if (result.kind == UpdateController::Result::Kind::update) {
            // The notification may be clicked after the updater is gone; the guarded pointer makes
            // the click do nothing then.
            const QPointer<Updater> self(this);
            m_host.notify(L10n::tr("Kesto Viruz %1 is available").arg(result.update->displayVersion),
                          L10n::tr("You have version %1.").arg(m_controller->source().runningDisplayVersion),
                          L10n::tr("Show update"), [self] {
                              if (self)
                                  self->showPendingUpdate();
                          });
        }
        return;
    }
    // A user check's result is dropped when nobody waits for it any longer or the window is not
    // visible.
    if (!m_waitingForCheck || !m_window || !m_window->isVisible())
        return;
    m_waitingForCheck = false;
    UpdateWindowState state;
    state.runningVersion = m_controller->source().runningDisplayVersion;
    switch (result.kind) {
    case UpdateController::Result::Kind::upToDate:
        state.stage = Stage::upToDate;
        break;
    case UpdateController::Result::Kind::update:
        // An update found by a user check opens the offer in place of the checking stage.
        offer(*result.update);
        return;
    case UpdateController::Result::Kind::error:
        state.stage = Stage::checkFailed;
        state.error = result.error;
        break;
    }
    m_window->display(state);
}

void Updater::offer(const UpdateItem& item)
{
    m_waitingForCheck = false;
    m_shownItem = item;
    UpdateWindowState state;
    state.stage = Stage::available;
    state.runningVersion = m_controller->source().runningDisplayVersion;
    state.newVersion = item.displayVersion;
    state.notes = item.notes;
    ensureWindow().display(state);
    openWindow();
}

void Updater::installFinished(const UpdateInstaller::Outcome& outcome)
{
    using Kind = UpdateInstaller::Outcome::Kind;
    // The pending update is cleared only when it was installed or kept; cancelled or failed, it
    // stays pending to be offered again.
    if (outcome.kind == Kind::relaunching || outcome.kind == Kind::kept)
        m_controller->clearPending();
    if (!m_window || !m_shownItem)
        return;
    UpdateWindowState state = m_window->shown();
    switch (outcome.kind) {
    case Kind::relaunching:
        // The application is about to exit for the new version, so the window is left as it is.
        return;
    case Kind::kept:
        state.stage = Stage::kept;
        state.keptFile = outcome.keptFile;
        state.packageManaged = outcome.packageManaged;
        state.error = outcome.error;
        break;
    case Kind::cancelled:
        // A cancelled download returns to the offer, with its versions and notes from the shown
        // state.
        state.stage = Stage::available;
        break;
    case Kind::failed:
        state.stage = Stage::failed;
        state.error = outcome.error;
        break;
    }
    m_window->display(state);
}

UpdateWindow& Updater::ensureWindow()
{
    if (m_window)
        return *m_window;
    // A top-level window with no parent, owned by m_window.
    m_window = std::make_unique<UpdateWindow>();
    m_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->setWindowTitle(L10n::tr("Software Update"));
    // Lets eventFilter see the window's Close events.
    m_window->installEventFilter(this);
    // Its height follows what it shows; growing, it stays on the screen.
    WindowFrame::keepOnScreen(m_window.get());
    WindowKeys::install(m_window.get());
    // Install and skip act only on an offered update; putting it off needs none.
    connect(m_window.get(), &UpdateWindow::install, this, [this] {
        if (m_shownItem)
            m_installer->install(*m_shownItem);
    });
    connect(m_window.get(), &UpdateWindow::remindLater, this, [this] {
        Log::write(QStringLiteral("update put off until the next check"));
        m_controller->remindLater();
        closeWindow();
    });
    connect(m_window.get(), &UpdateWindow::skip, this, [this] {
        if (m_shownItem)
            m_controller->skip(*m_shownItem);
        closeWindow();
    });
    connect(m_window.get(), &UpdateWindow::cancelDownload, m_installer.get(), &UpdateInstaller::cancel);
    connect(m_window.get(), &UpdateWindow::showKeptFile, this, [this] {
        const QString path = m_window->shown().keptFile;
        if (!(m_host.showFile ? m_host.showFile(path) : FileManager::showFile(path)))
            Log::write(QStringLiteral("no file manager showed ") + path);
    });
    connect(m_window.get(), &UpdateWindow::closeRequested, this, &Updater::closeWindow);
    return *m_window;
}

void Updater::openWindow()
{
    UpdateWindow& window = ensureWindow();
    // Centred only when it opens; an open window keeps its place.
    if (!window.isVisible())
        WindowFrame::centre(&window);
    WindowFactory::bringForward(&window);
}

void Updater::closeWindow()
{
    if (m_window)
        m_window->close();
}

bool Updater::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the window stops a download; nothing of it stays behind.
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // A check nobody waits for is dropped too: the next one starts afresh.
        if (m_waitingForCheck)
            m_controller->abandonUserCheck();
        m_waitingForCheck = false;
        // Every close cancels the installer, whatever the stage.
        m_installer->cancel();
    }
    // The Close event is not consumed, so the window still closes.
    return QObject::eventFilter(watched, event);
}
