#include "BenchReport.h"
#include "core/History.h"

#include "TempDataDir.h"

#include <QFile>

#include <benchmark/benchmark.h>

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

void loadChangeSave(benchmark::State& state)
{
    TempDataDir dir;
    fullHistory().save();
    const qint64 bytes = QFile(History::filePath()).size();
    for (auto _ : state) {
        History history = History::load();
        HistoryEntry first = history.entries.first();
        first.text += QStringLiteral(" edited");
        history.update(first);
        benchmark::DoNotOptimize(history.entries.size());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void loadOnly(benchmark::State& state)
{
    TempDataDir dir;
    fullHistory().save();
    for (auto _ : state)
        benchmark::DoNotOptimize(History::load().entries.size());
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
    BenchReport::run(argc, argv);
    // Both run on the main thread (a change after every dictation, the load at
    // start): some 18 and 6 ms measured, twice that at most.
    BenchReport::headline(QStringLiteral("History of 1000 long entries: load, change one, save, CPU"), "loadChangeSave",
                          BenchReport::cpuTime, QStringLiteral("ms"), BenchReport::atMost(35));
    BenchReport::headline(QStringLiteral("History of 1000 long entries: load, CPU"), "loadOnly", BenchReport::cpuTime,
                          QStringLiteral("ms"), BenchReport::atMost(13));
    return BenchReport::finish();
}
