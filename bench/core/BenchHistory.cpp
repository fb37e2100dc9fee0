#include "BenchReport.h"
#include "core/History.h"

#include "TempDataDir.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

namespace {

// A full History of long dictations, as a heavy user reaches it.
History fullHistory()
{
    const QString paragraph = QStringLiteral(
        "Bugun ertalab jamoa bilan uchrashuvda yangi reja muhokama qilindi, keyin mijozga xat yozdik. "
        "Then we reviewed the release notes, fixed two bugs in the sync code and planned the next sprint. ");
    History history;
    for (int i = 0; i < History::capacity; ++i) {
        HistoryEntry e;
        e.date = QDateTime::currentDateTimeUtc().addSecs(-60 * i);
        e.text = paragraph.repeated(8) + QString::number(i); // about 1,600 characters
        e.duration = 42.5;
        e.model = QStringLiteral("gemini-3.8-flash");
        e.appName = QStringLiteral("Telegram");
        e.appBundleID = QStringLiteral("org.telegram.desktop");
        e.latency = 1.25;
        history.entries.append(e);
    }
    return history;
}

// The peer of both: Qt alone doing the same work on this thread. It reads
// and parses the same file and takes every entry's fields out of it into
// values of their own, as the store makes its entries; for a change it puts
// them back into JSON and writes the file as the store writes (whole,
// synced, renamed). It meets what the machine charges for such work (memory
// faulted in, copied and freed, a file written), which string work does
// not: one machine measured the load at 4.5 ms, another, as fast at string
// work, at 9.5.
double jsonPeerMs(const QString& path, bool write)
{
    const double before = BenchReport::threadCpuMs();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QVariant entries = QJsonDocument::fromJson(file.readAll()).toVariant();
    if (write) {
        QSaveFile copy(path + QStringLiteral(".peer"));
        copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        copy.write(QJsonDocument::fromVariant(entries).toJson(QJsonDocument::Indented));
        ::fdatasync(copy.handle());
        copy.commit();
    }
    benchmark::DoNotOptimize(entries.isValid());
    return BenchReport::threadCpuMs() - before;
}

BenchReport::AgainstYardstick changeSteps([] { return jsonPeerMs(History::filePath(), true); });
BenchReport::AgainstYardstick loadSteps([] { return jsonPeerMs(History::filePath(), false); });

void loadChangeSave(benchmark::State& state)
{
    TempDataDir dir;
    fullHistory().save();
    const qint64 bytes = QFile(History::filePath()).size();
    for (auto _ : state) {
        const double before = BenchReport::threadCpuMs();
        History history = History::load();
        HistoryEntry first = history.entries.first();
        first.text += QStringLiteral(" edited");
        history.update(first);
        benchmark::DoNotOptimize(history.entries.size());
        const double spent = BenchReport::threadCpuMs() - before;
        state.PauseTiming();
        changeSteps.add(spent);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void loadOnly(benchmark::State& state)
{
    TempDataDir dir;
    fullHistory().save();
    for (auto _ : state) {
        const double before = BenchReport::threadCpuMs();
        benchmark::DoNotOptimize(History::load().entries.size());
        const double spent = BenchReport::threadCpuMs() - before;
        state.PauseTiming();
        loadSteps.add(spent);
        state.ResumeTiming();
    }
}

void saveOnly(benchmark::State& state)
{
    TempDataDir dir;
    const History history = fullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(history.save());
}

void encodeOnly(benchmark::State& state)
{
    const History history = fullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(history.encode().size());
}

} // namespace

BENCHMARK(encodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(loadChangeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(loadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(saveOnly)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    // Memory freed stays with the process, whatever its size: otherwise
    // whether a step's megabytes come back from the system, and fault in
    // page by page, changes from step to step and from one process to the
    // next, and on a virtual machine that cost outweighs the work.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    BenchReport::run(argc, argv);
    // Both run on the main thread (a change after every dictation, the load
    // at start); beside Qt's JSON doing the same, which a machine whose
    // memory is slow slows alike.
    BenchReport::headline(QStringLiteral("History of 1000 long entries: load, change one, save, CPU"), "loadChangeSave",
                          BenchReport::cpuTime, QStringLiteral("ms"));
    BenchReport::headline(QStringLiteral("History of 1000 long entries: load, CPU"), "loadOnly", BenchReport::cpuTime,
                          QStringLiteral("ms"));
    BenchReport::againstYardstick(QStringLiteral("History of 1000 long entries: load, change one, save, CPU, next to Qt's JSON doing the same"),
                                  changeSteps);
    BenchReport::againstYardstick(QStringLiteral("History of 1000 long entries: load, CPU, next to Qt's JSON doing the same"), loadSteps);
    return BenchReport::finish();
}
