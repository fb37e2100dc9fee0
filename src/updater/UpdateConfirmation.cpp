#include "updater/UpdateConfirmation.h"

#include "core/Log.h"
#include "updater/UpdateJournal.h"
#include "updater/UpdateTree.h"

#include <QDir>
#include <QLockFile>
#include <QTimer>

namespace {

// Cheap to try: a look at the journal and, once the process that installed
// is gone, an unlink.
constexpr int retryMs = 2000;

} // namespace

UpdateConfirmation::UpdateConfirmation(const QString& root, QObject* parent)
    : QObject(parent)
    , m_root(root)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(retryMs);
    connect(m_timer, &QTimer::timeout, this, &UpdateConfirmation::attempt);
}

void UpdateConfirmation::start()
{
    m_timer->start();
    attempt();
}

void UpdateConfirmation::attempt()
{
    if (m_confirmed)
        return;
    QString reason;
    if (UpdateJournal::present(QDir(m_root).filePath(UpdateJournal::fileName))) {
        // The process that installed holds the install until it has ended.
        bool busy = false;
        const std::shared_ptr<QLockFile> held = UpdateTree::lock(m_root, &busy);
        if (!held && busy)
            return;
        if (!held || !UpdateTree::commit(m_root, &reason)) {
            if (!held)
                reason = QStringLiteral("no lock can be made in ") + m_root;
            if (!m_told) {
                m_told = true;
                Log::write(QStringLiteral("the update is not finished yet, tried again while the app runs: ") + reason);
                Q_EMIT waiting(reason);
            }
            return;
        }
    }
    m_confirmed = true;
    m_timer->stop();
    Log::write(QStringLiteral("the update is finished"));
    Q_EMIT confirmed();
}
