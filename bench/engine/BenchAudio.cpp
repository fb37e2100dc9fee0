// Trimming and encoding a minute of speech, the same encode by the ffmpeg
// command line for comparison, and the WAV writer's resampling throughput.
#include "BenchReport.h"
#include "engine/AACEncoder.h"
#include "engine/AudioTrimmer.h"
#include "engine/WavWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// Points at the QTemporaryDir that main() owns; main() sets it before makeSpeech() and before any
// benchmark runs, since every file path here is taken from it.
QTemporaryDir* work = nullptr;
QString speech; // 60 s, 16 kHz mono 16-bit

// Sums of each trim's real seconds and the count of trims; main() divides one by the other for the
// mean trim, which it adds to the mean encode.
double trimSeconds = 0, trimRuns = 0;
// Each trim's CPU time, beside streaming the same file through memory just
// before it.
BenchReport::AgainstYardstick trimCpu([] { return BenchReport::streamRunMs(speech); });
// The same sums for our encode and for the ffmpeg command line; a step that fails returns before
// adding, so only finished encodes are counted.
double oursSeconds = 0, oursRuns = 0;
double cliSeconds = 0, cliRuns = 0;

// Speaks the text to a raw WAV, then has sox convert it to 16 kHz mono 16-bit, repeat it and cut
// it to its first 60 s; false if either tool fails or cannot be started, and sox is not run once
// espeak-ng has failed.
bool makeSpeech()
{
    const QString text = QStringLiteral(
        "Good morning everyone. Let's go over the plan for this week. "
        "First, the release candidate goes out on Tuesday, so please finish your reviews by Monday evening. "
        "Second, the design team wants feedback on the new onboarding screens. "
        "Take a look when you have a moment, and write your notes in the shared document. "
        "Finally, remember that the office is closed on Friday afternoon. Thanks, and have a good week.");
    const QString raw = work->filePath("speech-raw.wav");
    speech = work->filePath("speech60.wav");
    return QProcess::execute("espeak-ng", {"-w", raw, text}) == 0
        && QProcess::execute("sox", {raw, "-r", "16000", "-c", "1", "-b", "16", speech, "repeat", "9", "trim", "0", "60"})
        == 0;
}

// Each step streams the file as a yardstick first and then trims it, timing the trim's thread CPU
// and real time.
void BM_TrimSpeech60s(benchmark::State& state)
{
    for (auto _ : state) {
        BenchReport::nextStep();
        // The yardstick run sits outside the benchmark's timing, so only the trim is counted.
        state.PauseTiming();
        trimCpu.before();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = BenchReport::threadCpuMs();
        benchmark::DoNotOptimize(AudioTrimmer::trimSilence(speech, 0.25));
        BenchReport::slowDown("trim", cpuBefore);
        const double spent = BenchReport::threadCpuMs() - cpuBefore;
        state.PauseTiming();
        trimCpu.add(spent);
        state.ResumeTiming();
        trimSeconds += timer.nsecsElapsed() / 1e9;
        ++trimRuns;
    }
}

void BM_EncodeSpeech60s(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        // On the first failed encode the benchmark is skipped and stops, leaving earlier runs in
        // the sums.
        if (!AACEncoder::m4a(speech, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        oursSeconds += timer.nsecsElapsed() / 1e9;
        ++oursRuns;
    }
}

void BM_FfmpegCommandLineEncode60s(benchmark::State& state)
{
    const QString out = work->filePath("cli.m4a");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The same target as our encoder: AAC at 32 kb/s, 16 kHz mono, in the ipod (MP4) muxer;
        // any non-zero result, including a program that could not be started, skips the benchmark.
        const int rc = QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", speech, "-c:a", "aac",
                                                    "-b:a", "32000", "-ar", "16000", "-ac", "1", "-f", "ipod", out});
        if (rc != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        cliSeconds += timer.nsecsElapsed() / 1e9;
        ++cliRuns;
    }
}

// 48 kHz stereo float, as a desktop microphone delivers it, in 100 ms taps.
void BM_WavWriterResample48kStereo(benchmark::State& state)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    // 4800 frames at 48 kHz are 100 ms; interleaved, both channels carry the same 440 Hz sine at
    // half scale, 38,400 bytes in all.
    const int frames = 4800;
    QByteArray bytes(frames * 2 * int(sizeof(float)), '\0');
    auto* x = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < frames; ++i)
        x[2 * i] = x[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
    const QAudioBuffer buffer(bytes, format);
    const QString path = work->filePath("resampled.wav");
    auto writer = WavWriter::create(path, nullptr);
    qint64 processed = 0;
    for (auto _ : state) {
        // The same buffer is appended every step, so the writer's output grows with the iteration
        // count.
        writer->append(buffer);
        processed += frames;
    }
    writer->finish();
    state.SetItemsProcessed(processed);
    // Seconds of sound written, as a rate over the elapsed time: 100 appends are 10 s of sound,
    // and in 0.05 s that reads as 200 times real time.
    state.counters["x_realtime"] =
        benchmark::Counter(double(processed) / 48000.0, benchmark::Counter::kIsRate);
}

} // namespace

// Real time, not the main thread's CPU, decides the iteration count, since the encode benchmarks
// also wait on a child process; MinTime keeps each benchmark going at least that many seconds.
BENCHMARK(BM_TrimSpeech60s)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EncodeSpeech60s)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FfmpegCommandLineEncode60s)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WavWriterResample48kStereo)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    work = &dir;
    // Without the speech file nothing can run, so only the missing note is reported.
    if (!makeSpeech()) {
        BenchReport::missing(QStringLiteral("could not make the speech with espeak-ng and sox"));
        return BenchReport::finish();
    }
    BenchReport::run(argc, argv);
    // A recording that could not be encoded while it was made waits for these
    // after the talk key: a minute of speech.
    BenchReport::headline(QStringLiteral("AAC encode of 60 s of speech, CPU"), "BM_EncodeSpeech60s", BenchReport::cpuTime,
                          QStringLiteral("ms"));
    BenchReport::againstYardstick(QStringLiteral("trim of 60 s of speech, CPU, next to streaming the file"), trimCpu);
    // The writer runs on the audio thread: far faster than the sound comes in.
    BenchReport::headline(QStringLiteral("WAV writer, 48 kHz stereo to 16 kHz mono"), "BM_WavWriterResample48kStereo", "x_realtime",
                          QStringLiteral("× real time"), BenchReport::higherIsBetter());
    // Ours over the command line's mean: 0.3 s against 0.6 s gives 0.5, and above 1 ours is
    // slower.
    if (oursRuns > 0 && cliRuns > 0) {
        BenchReport::figure(QStringLiteral("AAC encode, next to the ffmpeg command line"),
                            (oursSeconds / oursRuns) / (cliSeconds / cliRuns), QStringLiteral("×"));
        const double ours = oursSeconds / oursRuns, cli = cliSeconds / cliRuns;
        std::printf("AAC encode of 60 s: ours %.3f s, ffmpeg command line %.3f s, ratio ours/ffmpeg %.2f\n", ours,
                    cli, ours / cli);
        if (trimRuns > 0) {
            // The mean trim plus the mean encode, as if run one after the other: 0.05 + 0.3 = 0.35
            // s, which against a 0.6 s ffmpeg encode is 0.58.
            const double trimmed = trimSeconds / trimRuns + ours;
            std::printf("trim and encode of 60 s: ours %.3f s, ratio to the ffmpeg encode %.2f\n", trimmed,
                        trimmed / cli);
        }
    }
    return BenchReport::finish();
}
