#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <utility>

// Blocking work on the thread pool, its result handed back on the thread of
// a context object. A QFutureWatcher owned by the context carries it, not
// QFuture::then: in Qt 6.4 a continuation attached while the work is
// finishing can run twice, the second time with a spent promise (a crash in
// QFutureInterfaceBase::reportStarted). Nothing is delivered once the
// context is gone; results that may be stale carry their own generation.
namespace Background {

// done(result) on the context's thread once future has finished.
template <typename T, typename Done>
void whenFinished(QObject* context, const QFuture<T>& future, Done&& done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::forward<Done>(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(future);
}

// Runs work() on the thread pool; done(result) as whenFinished.
template <typename Work, typename Done>
void run(QObject* context, Work&& work, Done&& done)
{
    whenFinished(context, QtConcurrent::run(std::forward<Work>(work)), std::forward<Done>(done));
}

} // namespace Background
