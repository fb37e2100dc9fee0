/*
 * Gathers what a start does around an update handover: asking the running instance its version,
 * telling the user about waiting or a damaged update, reporting the new version's first start, and
 * the closing steps before a trial start. The notices install translations and then show a desktop
 * notification; sayWaiting and sayDamaged then call DesktopNotifications::isAvailable(nullptr),
 * which answers only once the notification has left. closeForTrial runs once the event loop has
 * ended, and startTrial after shutdown; both do nothing unless a trial is pending.
 */
#include "shell/UpdateHandover.h"

#include "core/L10n.h"
#include "platform/DataFolder.h"
#include "platform/DesktopNotifications.h"
#include "shell/QuitRequest.h"
#include "shell/SingleInstance.h"
#include "updater/UpdateConfirmation.h"
#include "updater/UpdateJournal.h"

#include <QApplication>

namespace UpdateHandover {

namespace {

// A running instance answers from its event loop, which a moment of work
// may hold up.
constexpr int answerWaitMs = 3000;

void sayUpdated()
{
    DesktopNotifications::show(L10n::tr("Kesto Viruz was updated"),
                               L10n::tr("You now have version %1.").arg(QStringLiteral(KESTO_VERSION)));
}

} // namespace

UpdateStartup::AskRunning askRunning()
{
    // The lambda asks only when called, and each call is a fresh query that waits up to
    // answerWaitMs for the answer.
    return [] { return UpdateStartup::readVersionAnswer(SingleInstance::askVersion(DataFolder::path(), answerWaitMs)); };
}

void sayWaiting()
{
    // The texts below are translated only once L10n is installed, so that comes first.
    L10n::install();
    DesktopNotifications::show(L10n::tr("Kesto Viruz is finishing an update…"),
                               L10n::tr("It opens as soon as the update is done."));
    // Answered only once the notification before it has left.
    DesktopNotifications::isAvailable(nullptr);
}

void sayDamaged(const UpdateTree::Recovery& recovery, const QString& root)
{
    L10n::install();
    // With no known version, the message cannot name one and only asks to unpack a release over
    // root.
    const QString what = recovery.version.isEmpty()
                             ? L10n::tr("An update was interrupted, and its record of what it changed is damaged, so it "
                                        "could not be undone. Install Kesto Viruz again: unpack its release over %1.")
                                   .arg(root)
                             : L10n::tr("An update to version %1 was interrupted, and its record of what it changed is "
                                        "damaged, so it could not be undone. Install Kesto Viruz %1 again: unpack its "
                                        "release over %2.")
                                   .arg(recovery.version, root);
    // When no files were kept elsewhere, root is named as their place; otherwise the kept paths
    // are joined, for example two paths as "a, b".
    DesktopNotifications::show(
        L10n::tr("Kesto Viruz could not start"),
        what + QLatin1Char(' ')
            + L10n::tr("The next start then goes on. The previous version's files are kept in %1. To start the "
                       "folder as it is instead, delete %2.")
                  .arg(recovery.kept.isEmpty() ? root : recovery.kept.join(QStringLiteral(", ")), recovery.journal));
    DesktopNotifications::isAvailable(nullptr);
}

void reportReady(const QStringList& arguments, const QString& root, const QString& build, SingleInstance& instance,
                 QObject* parent)
{
    const UpdateTrial::Report report = UpdateTrial::reportReady(arguments, root);
    // The version answer is set before anything is said, so a later start that asks gets
    // report.answered from the first moment.
    instance.setVersionAnswer(UpdateStartup::versionAnswer(build, report.answered));
    // Already confirmed: the user is told at once and no confirmation object is made.
    if (report.confirmed) {
        sayUpdated();
        return;
    }
    // Both signals are connected before start(), so none of them is missed; parent owns and
    // deletes the confirmation.
    auto* confirmation = new UpdateConfirmation(root, parent);
    QObject::connect(confirmation, &UpdateConfirmation::confirmed, parent, &sayUpdated);
    QObject::connect(confirmation, &UpdateConfirmation::waiting, parent, [] {
        DesktopNotifications::show(
            L10n::tr("The update is not finished yet"),
            L10n::tr("Kesto Viruz %1 is running, but its folder cannot be written: the disk may be full. The "
                     "update finishes by itself once there is room.")
                .arg(QStringLiteral(KESTO_VERSION)));
    });
    confirmation->start();
}

void closeForTrial()
{
    // No pending trial: an ordinary quit, and the windows are left as they are.
    if (!UpdateTrial::hasPending())
        return;
    QuitRequest::hearPending();
    UpdateJournal::step(QStringLiteral("close the windows"));
    QApplication::closeAllWindows();
}

std::optional<UpdateTrial::Outcome> startTrial(int timeoutMs)
{
    // Nothing pending means no trial runs, and the caller gets nullopt.
    std::optional<UpdateTrial::Plan> trial = UpdateTrial::takePending();
    if (!trial)
        return std::nullopt;
    // QuitRequest::reason is handed in, so a quit asked for meanwhile can keep the trial from
    // starting.
    return UpdateTrial::run(*trial, timeoutMs, &QuitRequest::reason);
}

} // namespace UpdateHandover
