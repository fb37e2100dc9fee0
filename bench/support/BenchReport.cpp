/*
 * Gathers a benchmark program's figures and writes each as one JSON line to a file per program. It
 * also drives the teeth check, which measures a path unslowed and slowed by turns. run() feeds
 * every Google Benchmark run through Reporter, which notes real time, CPU time and counters in a
 * process-wide map that measured() and headline() read later. figure(), missing() and finish()
 * share the failed flag, so any missing figure or missed goal sets the exit status to 1.
 * nextStep() advances a shared step count, from which warmingUp(), side() and slowed() decide
 * where each step falls; Steps and AgainstYardstick file their values by that side.
 */
#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include <time.h>

namespace BenchReport {

namespace {

// What one finished run left behind: its adjusted real and CPU time per iteration, and the last
// value of each counter.
struct Noted
{
    double realTime = 0;
    double cpuTime = 0;
    std::map<std::string, double> counters;
};

// Keyed by the full benchmark name. It is a function-local static, so it is built on first use
// whatever order other statics start in.
std::map<std::string, Noted>& runs()
{
    static std::map<std::string, Noted> all;
    return all;
}

// Set by any missing figure or missed goal; finish() turns it into the exit status.
bool failed = false;
QString programName; // from argv[0]: a program may run without a QCoreApplication

// run() sets the name from argv[0]. Only when run() was never called does a running
// QCoreApplication supply the name; with neither, the name stays empty.
QString program()
{
    if (programName.isEmpty() && QCoreApplication::instance())
        programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return programName;
}

// One JSON object a line in $KESTO_BENCH_FIGURES/<program>.jsonl; nothing
// when the variable is unset (a benchmark run by hand).
void write(QJsonObject record, bool truncate = false)
{
    const QString folder = qEnvironmentVariable("KESTO_BENCH_FIGURES");
    if (folder.isEmpty())
        return;
    // mkpath makes the whole chain of folders. When the file cannot be opened, the record is
    // dropped without any report.
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(program() + QStringLiteral(".jsonl")));
    // run() truncates once, with its start event, so each run of the program begins a fresh file
    // and every later record is appended.
    if (!file.open(QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append)))
        return;
    // The program name is inserted after the caller's keys, so it overwrites any bench key the
    // caller set.
    record.insert(QStringLiteral("bench"), program());
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
}

const QStringList& slowedPaths()
{
    // Read once per process. An unset or empty variable gives no paths, and empty items between
    // commas are dropped.
    static const QStringList paths = qEnvironmentVariable("KESTO_BENCH_SLOWDOWN").split(u',', Qt::SkipEmptyParts);
    return paths;
}

// By turns means some path is slowed, not only the one a step asks about; iterations() and the
// step sides follow it.
bool turnsOn()
{
    return !slowedPaths().isEmpty();
}

// A figure's slowed side, which only the teeth check reads: the summary and
// the comparison of two trees know figures by "name". One not measured is
// left out, and the teeth check says so.
void writeSlowed(const QString& name, double value, const QString& unit)
{
    if (std::isfinite(value))
        write({{QStringLiteral("slowed"), name}, {QStringLiteral("value"), value}, {QStringLiteral("unit"), unit}});
}

// Steps begun in the benchmark under way; its first one, in turns, is a
// warm-up that counts on neither side.
int stepsBegun = 0;

// Notes each run before the console prints it. An errored run becomes a missing measurement, while
// aggregate rows and runs with no iterations are skipped.
class Reporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        // The next benchmark's steps begin with a warm-up of their own.
        stepsBegun = 0;
        for (const Run& report : reports) {
            if (report.error_occurred) {
                missing(QString::fromStdString(report.benchmark_name() + ": " + report.error_message));
                continue;
            }
            if (report.run_type != Run::RT_Iteration || report.iterations <= 0)
                continue;
            // A repeated name overwrites the earlier note, so the last run of that name is the one
            // reported.
            Noted& noted = runs()[report.benchmark_name()];
            noted.realTime = report.GetAdjustedRealTime();
            noted.cpuTime = report.GetAdjustedCPUTime();
            for (const auto& [name, counter] : report.counters)
                noted.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

// The figures file is truncated with a start event before Google Benchmark parses its flags, so a
// run that fails in Initialize still leaves a started file.
void run(int& argc, char** argv)
{
    programName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    write({{QStringLiteral("event"), QStringLiteral("start")}}, true);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    // When no case runs, for example because a filter matches none, that counts as a missing
    // measurement.
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0)
        missing(QStringLiteral("no benchmark ran"));
    benchmark::Shutdown();
}

// Looks up the exact name first, then the first noted name in sorted order that begins with run
// and a slash. For example, "Open" finds "Open/iterations:3" but never "OpenAll". Real and CPU
// time exist only on the unslowed side; a slowed side is always read from a counter whose name has
// slowedCounter after it, such as "ms@slowed".
std::optional<double> measured(const std::string& run, const std::string& counter, Side side)
{
    // The name as registered; Google Benchmark may add "/iterations:3" and the like.
    auto it = runs().find(run);
    if (it == runs().end()) {
        it = std::find_if(runs().begin(), runs().end(),
                          [&run](const auto& noted) { return noted.first.rfind(run + '/', 0) == 0; });
    }
    if (it == runs().end())
        return std::nullopt;
    if (side == Side::unslowed && counter.empty())
        return it->second.realTime;
    if (side == Side::unslowed && counter == cpuTime)
        return it->second.cpuTime;
    const auto value = it->second.counters.find(side == Side::slowed ? counter + slowedCounter : counter);
    if (value == it->second.counters.end())
        return std::nullopt;
    return value->second;
}

// The unslowed side decides whether the figure is missing and whether it meets its goal. The
// slowed side, when found, is only written for the teeth check and carries no goal.
void headline(const QString& name, const std::string& run, const std::string& counter, const QString& unit,
              std::optional<Goal> goal)
{
    if (const std::optional<double> value = measured(run, counter))
        figure(name, *value, unit, goal);
    else
        missing(name + QStringLiteral(" was not measured"));
    if (const std::optional<double> value = measured(run, counter, Side::slowed))
        writeSlowed(name, *value, unit);
}

void figure(const QString& name, const std::function<double(Side)>& value, const QString& unit,
            std::optional<Goal> goal)
{
    // value is asked for the slowed side only by turns, so a caller never has to produce a side it
    // did not measure.
    figure(name, value(Side::unslowed), unit, goal);
    if (turnsOn())
        writeSlowed(name, value(Side::slowed), unit);
}

void figure(const QString& name, double value, const QString& unit, std::optional<Goal> goal)
{
    // A NaN or infinite value, such as the median of no steps, is reported as missing instead of
    // written.
    if (!std::isfinite(value)) {
        missing(name + QStringLiteral(" was not measured"));
        return;
    }
    // A figure without a goal counts lower as better.
    const Better better = goal ? goal->better : Better::lower;
    // goal is a copy, so only this report sees the impossible aim. Only a goal that has a value is
    // changed, and the environment name must equal the figure name exactly.
    if (goal && goal->value && qEnvironmentVariable("KESTO_BENCH_IMPOSSIBLE_GOAL") == name) {
        // Every figure here is a time, a size, a count or a ratio: none is
        // below zero or near 10^300.
        goal->value = better == Better::lower ? -1 : 1e300;
    }
    QJsonObject record{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}, {QStringLiteral("unit"), unit},
                       {QStringLiteral("better"), better == Better::lower ? QStringLiteral("lower") : QStringLiteral("higher")}};
    if (goal && goal->value) {
        const double aim = *goal->value;
        // For example, with lower better, an aim of 200 and a value of 210, the goal is not met:
        // the record keeps aim and met, and the process will exit 1.
        const bool met = better == Better::lower ? value <= aim : value >= aim;
        record.insert(QStringLiteral("goal"), aim);
        record.insert(QStringLiteral("met"), met);
        if (!met) {
            failed = true;
            std::fprintf(stderr, "goal missed: %s: %g %s, goal %s %g\n", qPrintable(name), value, qPrintable(unit),
                         better == Better::lower ? "at most" : "at least", aim);
        }
    }
    write(record);
}

double threadCpuMs()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time. Seconds and nanoseconds are
    // joined into milliseconds, so 2 s and 500000 ns give 2000.5.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void slowDown(const char* path, double sinceCpuMs)
{
    // sinceCpuMs must come from threadCpuMs() on this same thread; spinning as long as the step
    // took doubles the step.
    slowDownFor(path, threadCpuMs() - sinceCpuMs);
}

int iterations(int n)
{
    bool set = false;
    const int most = qEnvironmentVariableIntValue("KESTO_BENCH_ITERATIONS", &set);
    // For example, n of 50 with KESTO_BENCH_ITERATIONS=5 gives 5 steps, and by turns 11: one
    // warm-up and five on each side. A value that is unset, or zero or less, leaves n as it is.
    const int steps = set && most > 0 ? std::min(n, most) : n;
    return turnsOn() ? 2 * steps + 1 : steps;
}

bool slowsPath(const char* path)
{
    return slowedPaths().contains(QLatin1String(path));
}

void nextStep()
{
    // The count is kept only by turns; otherwise it stays 0 and side() always gives unslowed.
    if (turnsOn())
        ++stepsBegun;
}

bool warmingUp()
{
    // Step 1 is the first step after ReportRuns reset the count, or the first step of the process.
    return turnsOn() && stepsBegun == 1;
}

Side side()
{
    // After the warm-up: unslowed, slowed, slowed, unslowed, ...: each side
    // comes after either side as often, and a steady drift of the machine's
    // pace falls on both.
    return stepsBegun > 1 && ((stepsBegun - 1) / 2) % 2 == 1 ? Side::slowed : Side::unslowed;
}

bool slowed(const char* path)
{
    return side() == Side::slowed && slowsPath(path);
}

void Steps::add(double value)
{
    // Warm-up values are dropped. The rest go into the vector of their step's side, indexed by the
    // Side value: 0 for unslowed, 1 for slowed.
    if (warmingUp())
        return;
    m_values[int(side())].push_back(value);
}

const std::vector<double>& Steps::values(Side side) const
{
    return m_values[int(side)];
}

double Steps::median(Side side) const
{
    return BenchReport::median(values(side));
}

void counter(benchmark::State& state, const std::string& name, const std::function<double(Side)>& value)
{
    state.counters[name] = value(Side::unslowed);
    // The slowed counter is set only by turns; otherwise headline() finds no slowed side and
    // writes nothing for it.
    if (turnsOn())
        state.counters[name + slowedCounter] = value(Side::slowed);
}

namespace {

// Whether a slowdown of ms may go ahead. No step measured here takes
// seconds; a reading from the wrong clock would, and would double at every
// step.
bool slowdownAllowed(const char* path, double ms)
{
    // Zero, negative and NaN values never slow anything, since !(ms > 0) holds for NaN.
    if (!slowed(path) || !(ms > 0))
        return false;
    static std::atomic<bool> refused = false;
    // After one request over 10 s, every later slowdown in the process is refused as well, however
    // short, and only that first request is reported.
    if (ms > 10000 && !refused.exchange(true))
        missing(QStringLiteral("the slowdown of %1 was asked for %2 ms, more than any step takes").arg(QLatin1String(path)).arg(ms));
    return !refused;
}

} // namespace

void slowDownFor(const char* path, double ms)
{
    if (!slowdownAllowed(path, ms))
        return;
    // The spin runs on this thread's CPU clock, so time during which the thread is descheduled
    // does not count toward ms.
    const double until = threadCpuMs() + ms;
    while (threadCpuMs() < until) {
    }
}

void slowDownByWaiting(const char* path, double ms)
{
    if (slowdownAllowed(path, ms))
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(ms * 1000)));
}

double yardstickRunMs()
{
    const double start = threadCpuMs();
    QStringList words;
    words.reserve(20000);
    quint32 seed = 2166136261u;
    // Each seed is derived from the one before, so every run builds the same 20,000 words and does
    // equal work.
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        words << QStringLiteral("entry %1 of the yardstick").arg(seed % 100000);
    }
    words.sort(Qt::CaseInsensitive);
    size_t hash = 0;
    for (const QString& word : std::as_const(words))
        hash ^= qHash(word.toLower());
    // The hash goes to DoNotOptimize so that the sort and the hashing are kept.
    benchmark::DoNotOptimize(hash);
    return threadCpuMs() - start;
}

double streamRunMs(const QString& path)
{
    const double start = threadCpuMs();
    QFile in(path);
    // Returns NaN when the file cannot be opened or mapped. The companion file, with .stream
    // appended to the name, is written and removed within this call.
    if (!in.open(QIODevice::ReadOnly))
        return std::nan("");
    const qint64 size = in.size();
    const uchar* bytes = in.map(0, size);
    if (!bytes)
        return std::nan("");
    // 20 ms windows of 16 kHz mono, the trim's own, as floats.
    constexpr qint64 window = 320;
    // Two bytes make a sample, so an odd trailing byte is ignored. For example, 64,000 bytes give
    // 32,000 samples, which is 100 windows of 320.
    const qint64 samples = size / 2;
    float levels = 0;
    for (qint64 s = 0; s < samples; s += window) {
        float sum = 0;
        // The last window may be short; std::min keeps it inside the samples.
        for (qint64 i = s; i < std::min(samples, s + window); ++i) {
            qint16 sample;
            // memcpy reads each sample without needing the mapped bytes to be aligned for qint16.
            std::memcpy(&sample, bytes + 2 * i, 2);
            const float x = float(sample) / 32768.0f;
            sum += x * x;
        }
        levels += std::sqrt(sum);
    }
    benchmark::DoNotOptimize(levels);
    QFile out(path + QStringLiteral(".stream"));
    if (out.open(QIODevice::WriteOnly))
        out.write(reinterpret_cast<const char*>(bytes), size);
    out.close();
    in.unmap(const_cast<uchar*>(bytes));
    out.remove();
    return threadCpuMs() - start;
}

AgainstYardstick::AgainstYardstick() : m_yardstick(yardstickRunMs) {}

AgainstYardstick::AgainstYardstick(std::function<double()> yardstick) : m_yardstick(std::move(yardstick)) {}

void AgainstYardstick::before()
{
    m_before = m_yardstick();
}

void AgainstYardstick::add(double valueMs)
{
    // A yardstick taken by before() is used once and then cleared. With none waiting, the
    // yardstick runs now, after the step.
    const double yardstick = m_before ? *m_before : m_yardstick();
    m_before.reset();
    // All three Steps are added during the same step, so they share its warm-up and side. For
    // example, 12 ms beside a 4 ms yardstick adds a ratio of 3.
    m_values.add(valueMs);
    m_yardsticks.add(yardstick);
    m_ratios.add(valueMs / yardstick);
}

void againstYardstick(const QString& name, const AgainstYardstick& steps, std::optional<Goal> goal)
{
    // empty() counts ratios of either side, so a run that held only a warm-up is reported as
    // missing.
    if (steps.empty()) {
        missing(name + QStringLiteral(" was not measured"));
        return;
    }
    // Only the ratio carries the goal and a slowed side. The raw median time and yardstick,
    // unslowed only, go into a separate record keyed raw.
    write({{QStringLiteral("raw"), name}, {QStringLiteral("value"), steps.m_values.median()},
           {QStringLiteral("unit"), QStringLiteral("ms")}, {QStringLiteral("yardstick"), steps.m_yardsticks.median()}});
    figure(name, [&steps](Side side) { return steps.m_ratios.median(side); }, QStringLiteral("× yardstick"), goal);
}

// Works on a copy, so the caller's order is kept. For example, 3, 1, 4, 2 sorts to 1, 2, 3, 4 and
// gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void missing(const QString& why)
{
    // The failure always affects the exit status. The reason always goes to stderr, and it goes to
    // the figures file only when that folder is set.
    failed = true;
    std::fprintf(stderr, "measurement missing: %s\n", qPrintable(why));
    write({{QStringLiteral("missing"), why}});
}

int finish()
{
    // A file with a start record but no end record means finish() was never reached.
    write({{QStringLiteral("event"), QStringLiteral("end")}, {QStringLiteral("ok"), !failed}});
    return failed ? 1 : 0;
}

} // namespace BenchReport
