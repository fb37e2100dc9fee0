#include "core/Background.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <QThread>
#include <QtTest>

#include <memory>

class TestBackground final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultArrivesOnTheContextsThread();
    void workFinishingWhileItIsWatchedArrivesOnce();
    void nothingArrivesOnceTheContextIsGone();
    void noSourceAttachesAContinuation();
};

namespace {

// A future finished as the thread pool finishes one, in its two steps, with
// room between them: the state becomes finished, then the continuation
// attached so far runs. A busy computer may stop a pool thread right there.
class SplitFinish final : public QFutureInterface<int>
{
public:
    void finishState() { QFutureInterfaceBase::reportFinished(); }
    void runAttached() { runContinuation(); }
};

} // namespace

void TestBackground::resultArrivesOnTheContextsThread()
{
    QObject context;
    QThread* delivered = nullptr;
    int result = 0;
    Background::run(&context, [] { return 6 * 7; }, [&](int value) {
        delivered = QThread::currentThread();
        result = value;
    });
    QTRY_COMPARE(result, 42);
    QCOMPARE(delivered, context.thread());
}

void TestBackground::workFinishingWhileItIsWatchedArrivesOnce()
{
    QObject context;
    QList<int> results;
    SplitFinish work;
    work.reportStarted();
    work.reportResult(7);
    work.finishState();
    Background::whenFinished(&context, work.future(), [&](int value) { results << value; });
    work.runAttached();
    QTRY_COMPARE(results, QList<int>{7});
    // A second delivery would have been queued beside the first.
    QCoreApplication::processEvents();
    QVERIFY2(results == QList<int>{7}, "the result was handed over more than once");
}

void TestBackground::nothingArrivesOnceTheContextIsGone()
{
    auto context = std::make_unique<QObject>();
    QSemaphore go;
    bool delivered = false;
    Background::run(
        context.get(),
        [&] {
            go.acquire();
            return 1;
        },
        [&](int) { delivered = true; });
    context.reset();
    go.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY2(!delivered, "a result reached an owner that is gone");
}

void TestBackground::noSourceAttachesAContinuation()
{
    // A QFuture continuation is the crash this helper exists to avoid; one
    // put back anywhere passes every test that does not hit the race.
    const QString sources = qEnvironmentVariable("KESTO_SOURCE_DIR");
    QVERIFY2(QFileInfo(sources).isDir(), "KESTO_SOURCE_DIR names the sources");
    const QRegularExpression continuation(QStringLiteral(R"(\.\s*then\s*\()"));
    QStringList found;
    QDirIterator it(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(continuation))
                found << QStringLiteral("%1:%2: %3").arg(it.filePath()).arg(i + 1).arg(lines.at(i).trimmed());
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("use Background::run or Background::whenFinished:\n")
                                         + found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestBackground)
#include "TestBackground.moc"
