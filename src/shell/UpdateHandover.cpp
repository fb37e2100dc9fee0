#include "shell/UpdateHandover.h"

#include "core/L10n.h"
#include "platform/DataFolder.h"
#include "platform/DesktopNotifications.h"
#include "shell/SingleInstance.h"
#include "updater/UpdateConfirmation.h"
#include "updater/UpdateTrial.h"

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
    return [] { return UpdateStartup::readVersionAnswer(SingleInstance::askVersion(DataFolder::path(), answerWaitMs)); };
}

void sayWaiting()
{
    L10n::install();
    DesktopNotifications::show(L10n::tr("Kesto Viruz is finishing an update…"),
                               L10n::tr("It opens as soon as the update is done."));
    // Answered only once the notification before it has left.
    DesktopNotifications::isAvailable(nullptr);
}

void reportReady(const QStringList& arguments, const QString& root, const QString& build, SingleInstance& instance,
                 QObject* parent)
{
    const UpdateTrial::Report report = UpdateTrial::reportReady(arguments, root);
    instance.setVersionAnswer(UpdateStartup::versionAnswer(build, report.answered));
    if (report.confirmed) {
        sayUpdated();
        return;
    }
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

} // namespace UpdateHandover
