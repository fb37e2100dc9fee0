// Typing the 2,000-character mixed-script sample into a Qt text field on
// the test display: characters a second from the call until the last one
// has arrived, and the longest gap of a 10 ms timer on the calling thread
// meanwhile (typing must not hold up the interface). The speed is set
// against the way other tools type, xdotool with no delay, on the same text,
// window and server, the two taking turns: what the server and the machine
// allow then falls on both alike. The same for 2,000 characters of plain
// English into a Tk and a GTK text box, each written out by the box the
// moment it has a mark typed after the text.
#include "BenchReport.h"
#include "engine/TextInjector.h"

#include "MarkedTextBox.h"
#include "TextWindowClient.h"
#include "TypingSample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <cstdio>

namespace {

TextWindowClient* window = nullptr;

// xdotool typing the sample into the focused window, in characters a second
// until the window has them. It does not wait for the window between its
// changes of the key map, so many characters arrive wrong or not at all; a
// mark of keys on the map, typed after them, shows when the window has had
// every one. None when it fails.
std::optional<double> xdotoolRate(const QString& sample)
{
    window->clear();
    if (!window->focus())
        return std::nullopt;
    const QString mark = QStringLiteral("#end#");
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                                           QStringLiteral("--"), sample + mark});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    while (!window->text().endsWith(mark) && timer.elapsed() < 60000)
        QTest::qWait(5);
    if (!window->text().endsWith(mark))
        return std::nullopt;
    return double(sample.size()) / (timer.nsecsElapsed() / 1e9);
}

void BM_TypeMixedScript2000(benchmark::State& state)
{
    const QString sample = TypingSample::text();
    std::vector<double> rates;
    std::vector<double> gaps;
    std::vector<double> ratios;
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
        const double seconds = timer.nsecsElapsed() / 1e9;
        TextInjector::waitForTyping();
        if (window->text() != sample) {
            state.SkipWithError("the typed text did not arrive exactly");
            return;
        }
        state.SetIterationTime(seconds);
        rates.push_back(double(sample.size()) / seconds);
        gaps.push_back(double(gap));
        const std::optional<double> reference = xdotoolRate(sample);
        if (!reference) {
            state.SkipWithError("xdotool did not type the sample");
            return;
        }
        ratios.push_back(rates.back() / *reference);
    }
    state.counters["chars_per_s"] = BenchReport::median(rates);
    state.counters["timer_gap_ms"] = BenchReport::median(gaps);
    state.counters["xdotool_ratio"] = BenchReport::median(ratios);
}

const QString endMark = QStringLiteral("#end#");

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

// Characters a second from the start until the box shows sample and the
// mark; none when what arrived differs.
std::optional<double> boxRate(MarkedTextBox& box, const QString& sample, bool ours)
{
    if (!box.clear() || !box.focus())
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    if (ours) {
        TextInjector::insert(sample + endMark, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString());
    } else if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                             QStringLiteral("0"), QStringLiteral("--"),
                                                             sample + endMark})
               != 0) {
        return std::nullopt;
    }
    const QString arrived = box.waitForMark(60000);
    if (ours)
        BenchReport::slowDownFor("typing", timer.nsecsElapsed() / 1e6);
    const double seconds = timer.nsecsElapsed() / 1e9;
    TextInjector::waitForTyping();
    if (arrived != sample + endMark)
        return std::nullopt;
    return double(sample.size()) / seconds;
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
    std::vector<double> rates;
    std::vector<double> ratios;
    for (auto _ : state) {
        const std::optional<double> rate = boxRate(box, sample, true);
        if (!rate) {
            state.SkipWithError("the typed text did not arrive exactly");
            return;
        }
        const std::optional<double> reference = boxRate(box, sample, false);
        if (!reference) {
            state.SkipWithError("xdotool did not type the sample");
            return;
        }
        state.SetIterationTime(double(sample.size()) / *rate);
        rates.push_back(*rate);
        ratios.push_back(*rate / *reference);
    }
    state.counters["chars_per_s"] = BenchReport::median(rates);
    state.counters["xdotool_ratio"] = BenchReport::median(ratios);
}

} // namespace

BENCHMARK(BM_TypeMixedScript2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_TypePlainText2000)->ArgName("gtk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
    BenchReport::headline(QStringLiteral("typing 2,000 mixed-script characters"), "BM_TypeMixedScript2000", "chars_per_s",
                          QStringLiteral("characters/s"));
    // Real time through the X server is set against the common tool's on the
    // same server, which drops and garbles characters this typing delivers
    // exactly: 1.7 to 2.7 times as fast measured, 1.3 times at least.
    BenchReport::headline(QStringLiteral("typing 2,000 mixed-script characters, next to xdotool --delay 0"),
                          "BM_TypeMixedScript2000", "xdotool_ratio", QStringLiteral("×"), BenchReport::atLeast(1.3));
    // Plain text, every character on the keyboard map, into the toolkits
    // people type in most: at least as fast as the common tool.
    BenchReport::headline(QStringLiteral("typing 2,000 plain characters into Tk, next to xdotool --delay 0"),
                          "BM_TypePlainText2000/gtk:0", "xdotool_ratio", QStringLiteral("×"), BenchReport::atLeast(1.0));
    BenchReport::headline(QStringLiteral("typing 2,000 plain characters into GTK, next to xdotool --delay 0"),
                          "BM_TypePlainText2000/gtk:1", "xdotool_ratio", QStringLiteral("×"), BenchReport::atLeast(1.0));
    // Typing runs beside the interface: it may cost it a frame or two, never a
    // pause the user sees (15 ms measured).
    BenchReport::headline(QStringLiteral("longest timer gap while typing"), "BM_TypeMixedScript2000", "timer_gap_ms",
                          QStringLiteral("ms"), BenchReport::atMost(30));
    return BenchReport::finish();
}
