// Typing the 2,000-character mixed-script sample into a Qt text field on
// the test display: characters a second from the call until the last one
// has arrived, and the longest gap of a 10 ms timer on the calling thread
// meanwhile (typing must not hold up the interface). The same for 2,000
// characters of plain English into a Tk and a GTK text box, each written
// out by the box the moment it has a mark typed after the text.
//
// The goals are on the time next to a yardstick measured right after each
// run: the typing's own pauses between its pieces, slept alone on this
// thread. Most of a typing's time is those pauses, and a busy machine
// lengthens every one; set against them, the rest of the time, the typing's
// own work and the target's, holds from run to run. Beside it, without a
// goal, the speed next to xdotool's with no delay on the same text, window
// and server: a tool that does not wait for the target, whose own speed
// varies two and a half times within a run.
#include "BenchReport.h"
#include "engine/TextInjector.h"

#include "MarkedTextBox.h"
#include "TextWindowClient.h"
#include "TypingSample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

TextWindowClient* window = nullptr;
const QString endMark = QStringLiteral("#end#");

// The yardstick: the pauses typing text makes between its pieces, slept one
// after another on this thread, in ms.
double pausesMs(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    for (const TextInjector::Action& action : TextInjector::typingActions(text, TextInjector::NewlineMode::shiftReturn)) {
        if (action.kind == TextInjector::Action::Kind::pause)
            QThread::msleep(ulong(action.pauseMs));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// What a benchmark gathers over its runs.
struct Runs
{
    std::vector<double> rates, toolRates, againstPauses;

    void add(double rate, double ms, double pauses, double toolRate)
    {
        rates.push_back(rate);
        toolRates.push_back(toolRate);
        againstPauses.push_back(ms / pauses);
    }
    void report(benchmark::State& state) const
    {
        state.counters["chars_per_s"] = BenchReport::median(rates);
        state.counters["pause_ratio"] = BenchReport::median(againstPauses);
        state.counters["xdotool_ratio"] = BenchReport::median(rates) / BenchReport::median(toolRates);
    }
};

// xdotool with no delay typing text into the focused window; false when it
// fails or takes more than a minute.
bool xdotoolTypes(const QString& text)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                                           QStringLiteral("--"), text});
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// xdotool typing the sample and a mark into the focused window, in
// characters a second until the window has the mark. It does not wait for
// the window between its changes of the key map, so many characters arrive
// wrong or not at all. None when it fails.
std::optional<double> xdotoolRate(const QString& sample)
{
    window->clear();
    if (!window->focus())
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    if (!xdotoolTypes(sample + endMark))
        return std::nullopt;
    while (!window->text().endsWith(endMark) && timer.elapsed() < 60000)
        QTest::qWait(5);
    if (!window->text().endsWith(endMark))
        return std::nullopt;
    return double(sample.size()) / (timer.nsecsElapsed() / 1e9);
}

void BM_TypeMixedScript2000(benchmark::State& state)
{
    const QString sample = TypingSample::text();
    Runs runs;
    std::vector<double> gaps;
    for (auto _ : state) {
        window->clear();
        if (!window->focus()) {
            state.SkipWithError("the text window did not take the keyboard focus");
            return;
        }
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.restart());
        });
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        ticker.start();
        TextInjector::insert(sample, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
        while (window->text() != sample && timer.elapsed() < 30000)
            QTest::qWait(5);
        ticker.stop();
        BenchReport::slowDownFor("typing", timer.nsecsElapsed() / 1e6);
        const double ms = timer.nsecsElapsed() / 1e6;
        TextInjector::waitForTyping();
        if (const QString arrived = window->text(); arrived != sample) {
            qsizetype same = 0;
            while (same < std::min(arrived.size(), sample.size()) && arrived[same] == sample[same])
                ++same;
            state.SkipWithError(qPrintable(QStringLiteral("the typed text did not arrive exactly: %1 of %2 characters, "
                                                          "the first %3 as sent, then \"%4\" for \"%5\"")
                                               .arg(arrived.size()).arg(sample.size()).arg(same)
                                               .arg(arrived.mid(same, 12), sample.mid(same, 12))));
            return;
        }
        state.SetIterationTime(ms / 1000);
        gaps.push_back(double(gap));
        const double pauses = pausesMs(sample);
        const std::optional<double> reference = xdotoolRate(sample);
        if (!reference) {
            state.SkipWithError("xdotool did not type the sample");
            return;
        }
        runs.add(double(sample.size()) / (ms / 1000), ms, pauses, *reference);
    }
    runs.report(state);
    state.counters["timer_gap_ms"] = BenchReport::median(gaps);
}

// 2,000 characters of English prose: every one on the keyboard map.
QString plainSample()
{
    const QString sentence = QStringLiteral(
        "The quick brown fox jumps over the lazy dog, and then it rests: 42 times in 7 days (really!). ");
    QString text;
    while (text.size() < 2000)
        text += sentence;
    text.truncate(2000);
    return text.trimmed();
}

// Milliseconds from the start until the box shows sample and the mark,
// typed by this typing or (tool) by xdotool; none when what arrived differs.
std::optional<double> boxMs(MarkedTextBox& box, const QString& sample, bool tool)
{
    if (!box.clear() || !box.focus())
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    if (!tool) {
        TextInjector::insert(sample + endMark, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
    } else if (!xdotoolTypes(sample + endMark)) {
        return std::nullopt;
    }
    const QString arrived = box.waitForMark(60000);
    if (!tool)
        BenchReport::slowDownFor("typing", timer.nsecsElapsed() / 1e6);
    const double ms = timer.nsecsElapsed() / 1e6;
    TextInjector::waitForTyping();
    if (arrived != sample + endMark)
        return std::nullopt;
    return ms;
}

void BM_TypePlainText2000(benchmark::State& state)
{
    const QString toolkit = state.range(0) == 0 ? QStringLiteral("Tk") : QStringLiteral("GTK");
    MarkedTextBox box;
    if (!box.start(toolkit, endMark)) {
        state.SkipWithError("the text box did not start");
        return;
    }
    const QString sample = plainSample();
    Runs runs;
    for (auto _ : state) {
        const std::optional<double> ms = boxMs(box, sample, false);
        if (!ms) {
            state.SkipWithError("the typed text did not arrive exactly");
            return;
        }
        const double pauses = pausesMs(sample + endMark);
        const std::optional<double> reference = boxMs(box, sample, true);
        if (!reference) {
            state.SkipWithError("xdotool did not type the sample");
            return;
        }
        state.SetIterationTime(*ms / 1000);
        runs.add(double(sample.size()) / (*ms / 1000), *ms, pauses, double(sample.size()) / (*reference / 1000));
    }
    runs.report(state);
}

} // namespace

BENCHMARK(BM_TypeMixedScript2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_TypePlainText2000)->ArgName("gtk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

int main(int argc, char** argv)
{
    // The typing target (a child process) needs the real display.
    qunsetenv("QT_QPA_PLATFORM");
    QCoreApplication app(argc, argv);
    TextWindowClient client;
    if (!client.start(QString::fromLocal8Bit(qgetenv("KESTO_TEXT_WINDOW")))) {
        BenchReport::missing(QStringLiteral("the text window did not start (KESTO_TEXT_WINDOW, DISPLAY)"));
        return BenchReport::finish();
    }
    window = &client;
    BenchReport::run(argc, argv);
    const QString times = QStringLiteral("×");
    for (const auto& [name, run] : {std::pair{QStringLiteral("typing 2,000 mixed-script characters"), "BM_TypeMixedScript2000"},
                                    std::pair{QStringLiteral("typing 2,000 plain characters into Tk"), "BM_TypePlainText2000/gtk:0"},
                                    std::pair{QStringLiteral("typing 2,000 plain characters into GTK"), "BM_TypePlainText2000/gtk:1"}}) {
        BenchReport::headline(name, run, "chars_per_s", QStringLiteral("characters/s"));
        BenchReport::headline(name + QStringLiteral(", next to xdotool --delay 0"), run, "xdotool_ratio", times);
    }
    // The time next to the typing's own pauses, about a third to a half
    // above the figures measured (2.3 to 2.5, 1.09 to 1.11, 1.4 to 1.9), so
    // that twice as slow misses.
    BenchReport::headline(QStringLiteral("typing 2,000 mixed-script characters, time next to its pauses"),
                          "BM_TypeMixedScript2000", "pause_ratio", times, BenchReport::atMost(3.3));
    BenchReport::headline(QStringLiteral("typing 2,000 plain characters into Tk, time next to its pauses"),
                          "BM_TypePlainText2000/gtk:0", "pause_ratio", times, BenchReport::atMost(1.6));
    BenchReport::headline(QStringLiteral("typing 2,000 plain characters into GTK, time next to its pauses"),
                          "BM_TypePlainText2000/gtk:1", "pause_ratio", times, BenchReport::atMost(2.6));
    // Typing runs beside the interface: it may cost it a frame or two, never a
    // pause the user sees (15 ms measured).
    BenchReport::headline(QStringLiteral("longest timer gap while typing"), "BM_TypeMixedScript2000", "timer_gap_ms",
                          QStringLiteral("ms"), BenchReport::atMost(30));
    return BenchReport::finish();
}
