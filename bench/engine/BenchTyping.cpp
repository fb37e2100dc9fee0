// Typing the 2,000-character mixed-script sample into a Qt text field on
// the test display: characters a second from the call until the last one
// has arrived, and the longest gap of a 10 ms timer on the calling thread
// meanwhile (typing must not hold up the interface). The same for 2,000
// characters of plain English into a Tk and a GTK text box, each written
// out by the box the moment it has a mark typed after the text.
//
// The goals are on the time next to a reference typist's, measured right
// before and right after each run into the same target (their mean, so that
// a slow spell of the machine on one of them weighs half): the same number of keys through
// XTest, a round trip to the X server after each and no pause of its own
// (ReferenceTypist). It carries what the machine and the target cost, and
// nothing of the typing's own constants, so that longer pauses, more keys
// sent or more CPU in the typing all show in the ratio.
#include "BenchReport.h"
#include "ReferenceTypist.h"
#include "SlowedKeyInjector.h"
#include "engine/TextInjector.h"
#include "platform/ClipboardOffer.h"
#include "platform/Clock.h"

#include "MarkedTextBox.h"
#include "TextWindowClient.h"
#include "TypingSample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

namespace {

TextWindowClient* window = nullptr;
ReferenceTypist* reference = nullptr;
const QString endMark = QStringLiteral("#end#");

// The injector the teeth check may slow down.
SlowedKeyInjector& injector()
{
    static SlowedKeyInjector injector(KeyInjector::system());
    return injector;
}

// Types text as the application does; once it has arrived, the caller says
// so with injector().arrived().
void typeText(const QString& text)
{
    injector().begin();
    TextInjector::insert(text, QStringLiteral("type"), QStringLiteral("shiftReturn"), QString(), injector(),
                         ClipboardOffer::system(), Clock::system());
}

// What a benchmark gathers over its runs.
struct Runs
{
    BenchReport::Steps rates, referenceMs, againstReference;

    void add(double chars, double ms, double referenceTookMs)
    {
        rates.add(chars / (ms / 1000));
        referenceMs.add(referenceTookMs);
        againstReference.add(ms / referenceTookMs);
    }
    void report(benchmark::State& state) const
    {
        using BenchReport::Side;
        BenchReport::counter(state, "chars_per_s", [this](Side side) { return rates.median(side); });
        BenchReport::counter(state, "reference_ms", [this](Side side) { return referenceMs.median(side); });
        BenchReport::counter(state, "reference_ratio", [this](Side side) { return againstReference.median(side); });
    }
};

// The reference typist typing the sample and the mark into the focused
// window, in ms until the window has them; none when they did not arrive.
std::optional<double> referenceIntoWindow(const QString& sample)
{
    window->clear();
    if (!window->focus())
        return std::nullopt;
    const QString expected = reference->arriving(sample + endMark);
    QElapsedTimer timer;
    timer.start();
    reference->type(sample + endMark);
    while (window->text() != expected && timer.elapsed() < 60000)
        QTest::qWait(5);
    return window->text() == expected ? std::optional(timer.nsecsElapsed() / 1e6) : std::nullopt;
}

void BM_TypeMixedScript2000(benchmark::State& state)
{
    const QString sample = TypingSample::text();
    Runs runs;
    std::vector<double> gaps;
    for (auto _ : state) {
        BenchReport::nextStep();
        const std::optional<double> referenceBefore = referenceIntoWindow(sample);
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
        typeText(sample);
        while (window->text() != sample && timer.elapsed() < 60000)
            QTest::qWait(5);
        ticker.stop();
        injector().arrived();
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
        const std::optional<double> referenceAfter = referenceIntoWindow(sample);
        if (!referenceBefore || !referenceAfter) {
            state.SkipWithError("the reference typist's keys did not arrive");
            return;
        }
        runs.add(double(sample.size()), ms, (*referenceBefore + *referenceAfter) / 2);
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
// typed by this typing or by the reference typist; none when what arrived
// differs.
std::optional<double> boxMs(MarkedTextBox& box, const QString& sample, bool byReference)
{
    if (!box.clear() || !box.focus())
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    if (byReference)
        reference->type(sample + endMark);
    else
        typeText(sample + endMark);
    const QString arrived = box.waitForMark(60000);
    if (!byReference)
        injector().arrived();
    const double ms = timer.nsecsElapsed() / 1e6;
    TextInjector::waitForTyping();
    const QString expected = byReference ? reference->arriving(sample + endMark) : sample + endMark;
    if (arrived != expected)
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
        BenchReport::nextStep();
        const std::optional<double> referenceBefore = boxMs(box, sample, true);
        const std::optional<double> ms = boxMs(box, sample, false);
        if (!ms) {
            state.SkipWithError("the typed text did not arrive exactly");
            return;
        }
        const std::optional<double> referenceAfter = boxMs(box, sample, true);
        if (!referenceBefore || !referenceAfter) {
            state.SkipWithError("the reference typist's keys did not arrive");
            return;
        }
        state.SetIterationTime(*ms / 1000);
        runs.add(double(sample.size()), *ms, (*referenceBefore + *referenceAfter) / 2);
    }
    runs.report(state);
}

} // namespace

BENCHMARK(BM_TypeMixedScript2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchReport::iterations(7));
BENCHMARK(BM_TypePlainText2000)->ArgName("gtk")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchReport::iterations(7));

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
    ReferenceTypist typist;
    reference = &typist;
    BenchReport::run(argc, argv);
    const QString times = QStringLiteral("×");
    // The time next to the reference typist's into the same target. Each key
    // costs a round trip to the X server, the look at the user's held keys.
    // The GTK box takes as long for the reference typist's keys as for the
    // typing's, so twice the pauses or the CPU, hidden behind it, may
    // deliver only a little later.
    for (const auto& [name, run] :
         {std::pair{QStringLiteral("typing 2,000 mixed-script characters"), "BM_TypeMixedScript2000"},
          std::pair{QStringLiteral("typing 2,000 plain characters into Tk"), "BM_TypePlainText2000/gtk:0"},
          std::pair{QStringLiteral("typing 2,000 plain characters into GTK"), "BM_TypePlainText2000/gtk:1"}}) {
        BenchReport::headline(name, run, "chars_per_s", QStringLiteral("characters/s"), BenchReport::higherIsBetter());
        BenchReport::headline(name + QStringLiteral(", the reference typist's time"), run, "reference_ms",
                              QStringLiteral("ms"));
        BenchReport::headline(name + QStringLiteral(", time next to the reference typist's"), run, "reference_ratio",
                              times);
    }
    // Typing runs beside the interface: it may cost it a frame or two.
    BenchReport::headline(QStringLiteral("longest timer gap while typing"), "BM_TypeMixedScript2000", "timer_gap_ms",
                          QStringLiteral("ms"));
    return BenchReport::finish();
}
