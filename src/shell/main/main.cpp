#include "core/Config.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"
#include "platform/DesktopNotifications.h"
#include "platform/DisplayLoss.h"
#include "platform/FileChooser.h"
#include "shell/AppDelegate.h"
#include "shell/DesktopFilePicker.h"
#include "shell/Relaunch.h"
#include "shell/SaveRetry.h"
#include "shell/SingleInstance.h"
#include "shell/StaleRecordings.h"
#include "shell/TerminationSignals.h"
#include "shell/UpdateHandover.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateStartup.h"
#include "updater/UpdateTrial.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before anything else starts: an update runs the new program
    // this way to see that it works before it relaunches into it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kesto-viruz %s build %s\n", KESTO_VERSION, KESTO_BUILD);
        return 0;
    }
    // Before anything else, even before the display is opened: an update a
    // killed process left half-way is finished or undone, and what goes on
    // is the program the install then holds. The new version on its trial
    // start leaves that to the old one, which is waiting for it.
    bool onTrial = false;
    for (int i = 1; i < argc; ++i)
        onTrial = onTrial || std::strcmp(argv[i], UpdateTrial::readyOption) == 0;
    // Another process finishing an update is not waited for yet: the user
    // hears of the wait first, once there is an application to say it.
    UpdateStartup::Start start
        = onTrial ? UpdateStartup::withoutRecovery() : UpdateStartup::recover(argv, UpdateHandover::askRunning(), 0);
    // Qt's portal theme would ask the portal before the first window, and a
    // portal still coming up keeps it waiting the whole D-Bus timeout; the
    // desktop's file chooser is asked for in the background instead.
    const bool portalThemeDropped = FileChooser::keepQtOffThePortal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kesto-viruz"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kesto Viruz"));
    QApplication::setApplicationVersion(QStringLiteral(KESTO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("kesto-viruz"));
    if (start.updating) {
        UpdateHandover::sayWaiting();
        start = UpdateStartup::recover(argv, UpdateHandover::askRunning(), UpdateStartup::updateWaitMs);
    }
    const QString installRoot = start.root;

    // This process runs a build the install no longer holds, and the one it
    // holds would not start in its place.
    if (!start.cannotGoOn.isEmpty()) {
        for (const QString& line : UpdateStartup::logLines(start))
            Log::write(line);
        L10n::install();
        DesktopNotifications::show(L10n::tr("Kesto Viruz could not start"),
                                   L10n::tr("The installed program %1 could not be started: %2")
                                       .arg(start.program, start.cannotGoOn));
        // Answered only once the notification before it has left.
        DesktopNotifications::isAvailable(nullptr);
        Log::flush();
        return 1;
    }

    // The install is half one build, half another, and what was changed is
    // not known: nothing of it runs, and the user hears what to do.
    if (start.recovery.kind == UpdateTree::Recovery::Kind::damaged) {
        for (const QString& line : UpdateStartup::logLines(start))
            Log::write(line);
        UpdateHandover::sayDamaged(start.recovery, start.root);
        Log::flush();
        return 1;
    }

    // A restart waits for the instance that started it to be gone.
    if (const std::optional<qint64> previous = Relaunch::waitingFor(app.arguments()))
        Relaunch::waitForExit(*previous);

    int status = 0;
    // What the display's loss saves; gone once the application has ended,
    // for an update's trial start still runs after that.
    AppDelegate* running = nullptr;
    {
        // A second start brings the running one forward and ends here, before it
        // could touch the running one's log.
        SingleInstance instance(DataFolder::path());
        if (!instance.claim()) {
            // Started again after an update that did not start, to find a
            // copy of the app already running: the user still hears of it.
            if (UpdateTrial::wasReverted(app.arguments())) {
                L10n::install();
                DesktopNotifications::show(L10n::tr("The new version did not start."),
                                           L10n::tr("The previous version was put back as it was."));
                DesktopNotifications::isAvailable(nullptr);
            }
            return 0;
        }

        // The log starts afresh, with the launch line first, before the data
        // files load, so that what loading reports (a damaged file set aside)
        // stays in it.
        Log::reset();
        Log::write(QStringLiteral("launched, bundle=") + QCoreApplication::applicationFilePath());
        for (const QString& line : UpdateStartup::logLines(start))
            Log::write(line);
        if (const QStringList abandoned = UpdateInstaller::removeAbandonedDownloads(QDir::tempPath()); !abandoned.isEmpty())
            Log::write(QStringLiteral("removed unfinished update downloads: ") + abandoned.join(QStringLiteral(", ")));
        if (const QStringList sockets = UpdateTrial::removeAbandonedSockets(QDir::tempPath()); !sockets.isEmpty())
            Log::write(QStringLiteral("removed sockets of ended update trials: ") + sockets.join(QStringLiteral(", ")));
        // What an interrupted save left beside the stores (the settings' one
        // holds the API key).
        if (const QStringList stale = StoreFile::removeStaleTemporaries(DataFolder::path()); !stale.isEmpty())
            Log::write(QStringLiteral("removed unfinished saves: ") + stale.join(QStringLiteral(", ")));
        L10n::install();
        Log::write(QStringLiteral("interface language=") + L10n::interfaceLanguage());
        if (portalThemeDropped)
            Log::write(QStringLiteral("QT_QPA_PLATFORMTHEME without xdgdesktopportal: the portal is asked in the background"));
        TerminationSignals::install(app);
        DesktopFilePicker files;

        AppDelegate delegate;
        // Entries kept at the last quit come back before leftovers are read:
        // a recording they link is theirs, not a stranger's.
        SaveRetry::restoreKept(delegate.state());
        const StaleRecordings::Outcome stale = StaleRecordings::tidy(delegate.state(), QDateTime::currentDateTimeUtc());
        if (stale.removed || stale.recovered || stale.kept)
            Log::write(QStringLiteral("recordings left by an earlier run: %1 put in History, %2 kept, %3 copies or "
                                      "empty files removed")
                           .arg(stale.recovered)
                           .arg(stale.kept)
                           .arg(stale.removed));

        QObject::connect(&instance, &SingleInstance::activated, &delegate, &AppDelegate::comeForward);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::shutdown);
        running = &delegate;
        DisplayLoss::watch([&running, claimed = QPointer<SingleInstance>(&instance)] {
            Log::write(QStringLiteral("the X display went away; saving and quitting"));
            if (running)
                running->shutdown();
            // The exit skips the destructors: the socket and lock would stay.
            if (claimed)
                claimed->release();
        });
        delegate.start();
        delegate.reopen(app.arguments());
        // Ready once the event loop turns: what start() posted has run by then.
        QTimer::singleShot(0, &delegate, [installRoot, &instance, &delegate] {
            Log::write(QStringLiteral("ready"));
            const QStringList arguments = QCoreApplication::arguments();
            if (arguments.contains(QLatin1String(UpdateTrial::readyOption))) {
                UpdateHandover::reportReady(arguments, installRoot, QStringLiteral(KESTO_BUILD), instance, &delegate);
            } else if (UpdateTrial::wasReverted(arguments)) {
                DesktopNotifications::show(L10n::tr("The new version did not start."),
                                           L10n::tr("The previous version was put back as it was."));
            }
        });
        status = app.exec();
        // A quit key pressed as the application closed for an update is
        // heard before its windows close and until the trial starts.
        UpdateHandover::closeForTrial();
        running = nullptr;
    }
    // Everything the new version needs is free now.
    UpdateHandover::startTrial();
    return status;
}
