#pragma once

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a benchmark program reports, in one form that `make bench` gathers
// into its summary table (bench/README.md describes it).
//
// A program runs its benchmarks through run(), names its headline figures
// with headline() or figure(), and returns finish() from main(). Any
// benchmark that errors or skips, any headline that was not measured or
// misses its goal, and any missing() makes the program exit 1: a time-out or
// a dead process is never passed off as a figure.
namespace BenchReport {

// Which way a figure is good: for its goal, and for bench/compare, which
// fails a figure that moved the bad way beyond its runs' noise.
enum class Better { lower, higher };

// A goal decides the exit status; only a figure a user feels has one, set at
// what the user feels. A figure without one is shown and compared.
struct Goal
{
    std::optional<double> value;
    Better better;
};

inline Goal atMost(double value) { return {value, Better::lower}; }
inline Goal atLeast(double value) { return {value, Better::higher}; }
// No goal, only the way the figure is good (lower, unless said).
inline Goal higherIsBetter() { return {std::nullopt, Better::higher}; }

// The two sides of a path measured by turns in the teeth check (below).
enum class Side { unslowed, slowed };

// Runs the registered Google Benchmark cases with the console reporter,
// noting each run and each error.
void run(int& argc, char** argv);

// As a counter: the run's CPU time per iteration of the measuring thread, in
// the run's unit. For work done on one thread it is what that thread costs,
// whatever else the machine is busy with, where real time is not.
inline const std::string cpuTime = "cpu_time";

// A finished run's figure: its real time per iteration in the run's unit
// (counter empty), its CPU time (cpuTime) or one of its counters, the
// unslowed side's unless asked (a counter's slowed side, set by counter()).
// None when the run errored, was skipped or never ran.
std::optional<double> measured(const std::string& run, const std::string& counter = {}, Side side = Side::unslowed);

// Reports a measured figure as a headline; a missing one, and one that misses
// its goal, is a failure. By turns, a counter's slowed side is reported
// beside it.
void headline(const QString& name, const std::string& run, const std::string& counter, const QString& unit,
              std::optional<Goal> goal = std::nullopt);

// Reports a figure computed by the program itself; not finite, or missing its
// goal, is a failure. KESTO_BENCH_IMPOSSIBLE_GOAL=<name> makes the goal of the
// figure of that name one that nothing can meet, to show that a miss fails.
void figure(const QString& name, double value, const QString& unit, std::optional<Goal> goal = std::nullopt);

// Reports a figure of steps on either side: value(Side::unslowed) as above
// and, by turns, value(Side::slowed) beside it, for the teeth check only.
void figure(const QString& name, const std::function<double(Side)>& value, const QString& unit,
            std::optional<Goal> goal = std::nullopt);

// The calling thread's CPU time so far, in milliseconds: to time work of the
// interface thread by what it costs there, which other programs on the
// machine do not change.
double threadCpuMs();

// The whole process's CPU time so far, in milliseconds: for a step whose work
// is done by a thread of the code under test while the caller waits.
double processCpuMs();

// The teeth check (fails-when-broken.sh) shows that each figure moves with
// its own path. KESTO_BENCH_SLOWDOWN=<path> (or a list, comma-separated)
// makes the process measure that path both ways by turns: a step unslowed,
// two slowed, two unslowed and so on, so that whatever else the machine
// does falls on both sides alike. A slowed step of the path is twice as
// slow: the calls below spend or wait as long again as the step took. Each
// figure of the path is reported for both sides, the slowed one beside the
// figure.

// Whether KESTO_BENCH_SLOWDOWN names path: this process measures it by turns.
bool slowsPath(const char* path);

// Begins a measured step: by turns, the side it is on. Every loop of steps
// whose figure has a slowed side calls it first thing in each step. By
// turns, each benchmark's first step is a warm-up, unslowed and counted on
// neither side: what a process or a target does once, the first time
// (libraries loaded, a first connection, a window's first layout), would
// fall on one side only and hide as much of the other's change.
void nextStep();

// Whether the step under way is the warm-up; Steps leave its values out.
bool warmingUp();

// The side of the step under way: unslowed unless a path is measured by
// turns.
Side side();

// Whether the step under way slows path: it is named and on the slowed side.
bool slowed(const char* path);

// In a slowed step of path, spins the calling thread for as much CPU time
// as it spent since sinceCpuMs (a threadCpuMs()).
void slowDown(const char* path, double sinceCpuMs);

// The same for a step whose cost was measured otherwise (another thread's
// CPU, a real time): spins the calling thread for that many ms of its CPU
// time. More than 10 s is refused and reported as missing: a reading from
// the wrong clock (a real time where a CPU time belongs) would spin for as
// long as the thread has run, doubling at each step.
void slowDownFor(const char* path, double ms);

// The same by waiting: sleeps ms of real time, for a step the user waits
// out whatever its CPU (a finish waiting on its worker, a start). More than
// 10 s is refused as for slowDownFor().
void slowDownByWaiting(const char* path, double ms);

// A figure's values, one a step, each kept on the side of its step.
class Steps
{
public:
    void add(double value);
    const std::vector<double>& values(Side side = Side::unslowed) const;
    double median(Side side = Side::unslowed) const;
    // All steps, of either side.
    size_t count() const { return m_values[0].size() + m_values[1].size(); }

private:
    std::vector<double> m_values[2];
};

// Sets the benchmark's counter to value(Side::unslowed) and, by turns, the
// counter of its slowed side (the name with slowedCounter after it) to
// value(Side::slowed); headline() reports both.
inline const std::string slowedCounter = "@slowed";
void counter(benchmark::State& state, const std::string& name, const std::function<double(Side)>& value);

// The yardstick: the calling thread's CPU time, in milliseconds, for one run
// of a fixed piece of work of the kind the interface thread does (making,
// sorting and hashing 20,000 short strings). A CPU or time figure divided by
// it holds on any machine of one class, whatever else runs there, and still
// shows its own path slowing down (bench/README.md).
double yardstickRunMs();

// A yardstick for a step that streams a file through memory (the trim): the
// calling thread's CPU time, in milliseconds, to map the file afresh, read
// its 16-bit samples as floats in 20 ms windows summing their squares, and
// write its bytes to a new file. It costs what such a step costs (pages
// faulted in, memory streamed, a file written), which string work does not.
double streamRunMs(const QString& path);

// Steps of one path, each beside a yardstick run made right before or right
// after it on the same thread, so both meet the same machine.
class AgainstYardstick
{
public:
    // The yardstick run beside each step: yardstickRunMs() unless given.
    AgainstYardstick();
    explicit AgainstYardstick(std::function<double()> yardstick);

    // Runs the yardstick for the next step, right before it. Run after the
    // step, it meets what the step left behind: on a busy machine a step
    // twice as long leaves its caches colder, and the yardstick measured 5
    // to 13 % more after it, which hid as much of the step's own change.
    void before();
    // Notes a step's time in ms, on its side, beside the yardstick run
    // before it, or else runs the yardstick now.
    void add(double valueMs);
    bool empty() const { return m_ratios.count() == 0; }

private:
    friend void againstYardstick(const QString&, const AgainstYardstick&, std::optional<Goal>);
    std::function<double()> m_yardstick;
    std::optional<double> m_before;
    Steps m_values, m_yardsticks, m_ratios;
};

// Reports the median of the steps' ratios to their yardstick as the figure
// `name` (unit "× yardstick"), with the goal on it; the median time and
// yardstick are written beside it.
void againstYardstick(const QString& name, const AgainstYardstick& steps, std::optional<Goal> goal = std::nullopt);

// The iterations a benchmark registers: n, or fewer where
// KESTO_BENCH_ITERATIONS says so (the teeth check, whose medians of a few
// runs need only tell twice as slow apart); by turns, as many for each side
// and the warm-up.
int iterations(int n);

// The middle of several runs' values (the mean of the middle two for an even
// count): one noisy run decides nothing. Not a number when there are none.
double median(std::vector<double> values);

// A measurement that could not be made.
void missing(const QString& why);

// Writes the end of the report; 0 when everything was measured, else 1.
int finish();

} // namespace BenchReport
