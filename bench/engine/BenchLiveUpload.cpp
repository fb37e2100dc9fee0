// From the end of a recording to its upload being ready, for the upload made
// while recording and for the one made from the finished file, in one run;
// what the live path costs in CPU while recording; and the peak memory of a
// ten-minute dictation on either path, each in a process of its own.
#include "BenchReport.h"
#include "TestMicrophone.h"

#include "engine/AACEncoder.h"
#include "engine/AudioTrimmer.h"
#include "engine/LiveUpload.h"
#include "engine/Upload.h"
#include "engine/WavFile.h"
#include "engine/WavWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

QTemporaryDir* work = nullptr;
QString self;
bool failed = false;

constexpr int blockSamples = 160; // 10 ms, as a capture hands them over
// The live path is fed faster than real time so the runs stay short: the
// finish's benchmarks wait until the worker has caught up before the last
// second, so they may feed faster than it encodes; the peak memory's child
// feeds no faster than it encodes, or the backlog would be the peak.
constexpr double feedSpeedup = 60.0;
constexpr double peakFeedSpeedup = 30.0;
// The recordings whose upload is also made afterwards from the finished
// file, to set the finish beside: encoding while recording must spare most
// of that work, in the CPU it costs and in the time the user waits.
const std::set<int> againstFile{10, 300};

// Speech with short pauses and, every few sentences, a long one to cut.
QByteArray dictation(double seconds)
{
    static const QByteArray words = TestMicrophone::speech(4.0);
    QByteArray pcm;
    for (int i = 0; pcm.size() < qint64(seconds * 32000); ++i)
        pcm += words + QByteArray(i % 3 == 2 ? 32000 * 3 / 2 : 32000 * 3 / 10, '\0');
    return pcm.left(qint64(seconds * 32000));
}

QString writeWav(const QString& name, const QByteArray& pcm)
{
    const QString path = work->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(WavFile::header(WavFile::recording, quint32(pcm.size())));
    file.write(pcm);
    return path;
}

double cpuMs();

// Waits until this process uses no CPU for a while: the feeding thread sleeps,
// so the worker has taken in all it was given.
void waitUntilIdle()
{
    double last = cpuMs();
    for (int still = 0, round = 0; still < 3 && round < 2000; ++round) {
        QThread::usleep(10000);
        const double now = cpuMs();
        still = now - last < 0.5 ? still + 1 : 0;
        last = now;
    }
}

// What finishing an upload cost: its real time, and the CPU of the whole
// process meanwhile (the live path's worker does the work while the caller
// waits; the file path works on the caller's thread).
struct Finish
{
    double ms = 0;
    double cpuMs = 0;
};

// The live path wakes its worker for every 20 ms of sound; a recording here
// ends 50 ms past a whole second, so that the finish always takes in the
// same tail and then ends the file, as on average after a microphone. Were
// the end where a wake-up falls, the finish would race the worker for the
// last of the sound, and its cost would vary twice over.
constexpr qsizetype tailSamples = 800;
constexpr qsizetype wakeSamples = 1600;

// A recording of seconds and its tail, as the benchmarks of the finish feed it.
QByteArray recording(int seconds)
{
    return dictation(seconds + 1).left((qint64(seconds) * 16000 + tailSamples) * 2);
}

// Feeds the live path (speedup 0: in 10 ms blocks, as fast as it takes
// them) and finishes it; finish gets what the finish took. With a speedup,
// the sound goes in a wake-up's worth at a time, so the worker always takes
// in whole ones: all but the last second sped up, the last second at the
// pace of speech after the worker has caught up (a busy computer may not
// keep up with the sped-up feed, but it does with a microphone, and the
// wait measured is the user's); then, once the worker has taken in
// everything, the tail in 10 ms blocks. What the finish does is the same
// every time. beforeTail, if any, runs while the worker is idle, right
// before the tail: a yardstick run there meets the machine the finish meets.
std::optional<Upload> feedLive(const QString& wav, const QByteArray& pcm, double speedup, Finish* finish = nullptr,
                               const std::function<void()>& beforeTail = {})
{
    LiveUpload live(wav, {true, 0.25});
    const LiveUpload::Input input = live.input();
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const bool paced = speedup > 0;
    const qsizetype lastSecond = paced ? count - 16000 - tailSamples : count;
    if (paced && (lastSecond < 0 || lastSecond % wakeSamples != 0))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    bool tailPacedAlone = false;
    for (qsizetype at = 0; at < count;) {
        if (paced && (at == lastSecond || at == count - tailSamples)) {
            waitUntilIdle();
            if (at == lastSecond)
                clock.restart();
            if (at == count - tailSamples && beforeTail) {
                beforeTail();
                // The tail keeps the pace of speech from here, not from the
                // last second's start.
                clock.restart();
                tailPacedAlone = true;
            }
        }
        const qsizetype block = std::min<qsizetype>(paced && at < count - tailSamples ? wakeSamples : blockSamples, count - at);
        input(samples + at, block);
        at += block;
        const double pace = at <= lastSecond ? speedup : 1.0;
        const qsizetype from = at <= lastSecond ? 0 : tailPacedAlone ? count - tailSamples : lastSecond;
        const qint64 due = qint64(double(at - from) / 16000.0 * 1e9 / pace);
        // Read once: a second reading later than the test would sleep for
        // a negative time taken as centuries.
        const qint64 ahead = due - clock.nsecsElapsed();
        if (paced && ahead > 0)
            QThread::usleep(ulong(ahead / 1000));
    }
    const double cpuBefore = BenchReport::processCpuMs();
    QElapsedTimer finishing;
    finishing.start();
    std::optional<Upload> upload = live.finish(count);
    if (finish) {
        const double took = double(finishing.nsecsElapsed()) / 1e6;
        BenchReport::slowDownFor("upload ready CPU", BenchReport::processCpuMs() - cpuBefore);
        BenchReport::slowDownByWaiting("upload ready wait", took);
        finish->ms = double(finishing.nsecsElapsed()) / 1e6;
        finish->cpuMs = BenchReport::processCpuMs() - cpuBefore;
    }
    return upload;
}

// Each length's live steps against the yardstick, for main().
std::map<int, BenchReport::AgainstYardstick> readySteps;

// The upload made afterwards from the finished file: trimmed, then encoded.
std::optional<Upload> fromFile(const QString& wav, Finish* ready)
{
    const double cpuBefore = BenchReport::processCpuMs();
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> trimmed = AudioTrimmer::trimSilence(wav, 0.25);
    std::optional<Upload> upload = Upload::of(trimmed.value_or(wav));
    *ready = {double(clock.nsecsElapsed()) / 1e6, BenchReport::processCpuMs() - cpuBefore};
    if (trimmed)
        QFile::remove(*trimmed);
    return upload;
}

// The upload encoded while recording and, for the lengths set beside it, the
// one made afterwards from the same recording, run in each step right before
// the live finish, while the live worker is idle: the two meet the same
// machine, and each step's ratio of the two holds where the machine's pace
// changes from one step to the next. Run a second apart, or after the
// finish, the one afterwards measured some 30 % slower beside a slowed
// finish on a busy machine, which hid as much of the finish's own change.
void BM_ReadyAfterRecording(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const QByteArray pcm = recording(seconds);
    if (pcm.isEmpty()) {
        state.SkipWithError("no speech: espeak-ng or sox missing");
        failed = true;
        return;
    }
    // Lengths without a goal next to afterwards make only the live upload.
    const bool withFile = againstFile.count(seconds) > 0;
    BenchReport::AgainstYardstick& steps = readySteps[seconds];
    BenchReport::Steps waits, cpu, fileWaits, fileCpu, waitRatios, cpuRatios;
    for (auto _ : state) {
        BenchReport::nextStep();
        const QString wav = writeWav(QStringLiteral("rec.wav"), pcm);
        const QString fileWav = withFile ? writeWav(QStringLiteral("file.wav"), pcm) : QString();
        Finish ready, fileReady;
        std::optional<Upload> fileUpload;
        const auto afterwards = [&] { fileUpload = fromFile(fileWav, &fileReady); };
        // Everything but the live finish happens while the user speaks.
        const std::optional<Upload> upload =
            feedLive(wav, pcm, feedSpeedup, &ready, withFile ? std::function<void()>(afterwards) : nullptr);
        if (!upload || upload->format != Upload::Format::m4a
            || (withFile && (!fileUpload || fileUpload->format != Upload::Format::m4a))) {
            state.SkipWithError("no M4A came out");
            failed = true;
            return;
        }
        QFile::remove(upload->path);
        waits.add(ready.ms);
        cpu.add(ready.cpuMs);
        if (withFile) {
            QFile::remove(fileUpload->path);
            fileWaits.add(fileReady.ms);
            fileCpu.add(fileReady.cpuMs);
            waitRatios.add(ready.ms / fileReady.ms);
            cpuRatios.add(ready.cpuMs / fileReady.cpuMs);
        }
        state.SetIterationTime(ready.ms / 1000.0);
        state.PauseTiming();
        steps.add(ready.cpuMs);
        state.ResumeTiming();
    }
    using BenchReport::Side;
    BenchReport::counter(state, "median_ms", [&](Side side) { return waits.median(side); });
    BenchReport::counter(state, "median_cpu_ms", [&](Side side) { return cpu.median(side); });
    BenchReport::counter(state, "file_median_ms", [&](Side side) { return fileWaits.median(side); });
    BenchReport::counter(state, "file_median_cpu_ms", [&](Side side) { return fileCpu.median(side); });
    BenchReport::counter(state, "ratio_ms", [&](Side side) { return waitRatios.median(side); });
    BenchReport::counter(state, "ratio_cpu_ms", [&](Side side) { return cpuRatios.median(side); });
}

// The process's CPU time (user and system) in milliseconds.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void BM_LiveCpuPerMinuteOfSpeech(benchmark::State& state)
{
    const QByteArray pcm = dictation(60.0);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const QString wav = writeWav(QStringLiteral("cpu.wav"), pcm);
        const double before = cpuMs();
        const std::optional<Upload> upload = feedLive(wav, pcm, 0);
        total += cpuMs() - before;
        ++runs;
        if (!upload) {
            state.SkipWithError("no M4A came out");
            failed = true;
            return;
        }
        QFile::remove(upload->path);
    }
    state.counters["cpu_ms_per_min"] = total / runs;
}

// The peak resident memory of a child that makes one ten-minute dictation's
// upload, minus what it held before starting (MB).
double peakOfChild(const QString& path)
{
    QProcess child;
    child.start(self, {QStringLiteral("--peak"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("peak_mb=([0-9.]+)")).match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_PeakMemoryTenMinutes(benchmark::State& state)
{
    const QString wav = writeWav(QStringLiteral("ten.wav"), dictation(600.0));
    double live = -1, file = -1;
    for (auto _ : state) {
        live = peakOfChild(QStringLiteral("live:") + wav);
        file = peakOfChild(QStringLiteral("file:") + wav);
    }
    if (live < 0 || file < 0) {
        state.SkipWithError("a child did not report its peak");
        failed = true;
        return;
    }
    state.counters["live_peak_mb"] = live;
    state.counters["file_peak_mb"] = file;
}

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The child: records the file through the writer as the microphone would
// (live) or makes the upload from the finished file (file).
int peak(const QString& task)
{
    const bool live = task.startsWith(QStringLiteral("live:"));
    const QString source = task.section(QLatin1Char(':'), 1);
    QTemporaryDir dir;
    // The codec libraries are opened once in a process's life, on its first
    // encoding, and stay: the application's cost, not this dictation's.
    {
        QString ignored;
        AACEncoder::Stream::create(dir.filePath(QStringLiteral("first.m4a")), &ignored);
    }
    const qint64 before = statusKb("VmRSS:");
    std::optional<Upload> upload;
    if (live) {
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        in.seek(WavFile::headerBytes);
        const QString wav = dir.filePath(QStringLiteral("rec.wav"));
        auto stream = std::make_unique<LiveUpload>(wav, LiveUpload::Settings{true, 0.25});
        std::shared_ptr<WavWriter> writer = WavWriter::create(wav, nullptr);
        writer->setSink(stream->input());
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        QElapsedTimer clock;
        clock.start();
        qint64 fed = 0;
        while (!in.atEnd()) {
            const QByteArray block = in.read(blockSamples * 2);
            writer->append(QAudioBuffer(block, format));
            fed += block.size() / 2;
            const qint64 due = qint64(double(fed) / 16000.0 * 1e9 / peakFeedSpeedup);
            if (const qint64 ahead = due - clock.nsecsElapsed(); ahead > 0)
                QThread::usleep(ulong(ahead / 1000));
        }
        writer->finish();
        upload = stream->finish(fed);
    } else {
        const QString wav = dir.filePath(QStringLiteral("rec.wav"));
        QFile::copy(source, wav);
        const std::optional<QString> trimmed = AudioTrimmer::trimSilence(wav, 0.25);
        upload = Upload::of(trimmed.value_or(wav));
    }
    if (!upload || upload->format != Upload::Format::m4a)
        return 1;
    std::printf("peak_mb=%.1f\n", double(statusKb("VmHWM:") - before) / 1024.0);
    return 0;
}

} // namespace

// Short recordings are quick to make: more of them.
BENCHMARK(BM_ReadyAfterRecording)->ArgName("seconds")->Arg(10)->UseManualTime()->Iterations(BenchReport::iterations(9))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadyAfterRecording)
    ->ArgName("seconds")
    ->Arg(60)
    ->Arg(300)
    ->UseManualTime()
    ->Iterations(BenchReport::iterations(5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveCpuPerMinuteOfSpeech)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return peak(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    work = &dir;
    BenchReport::run(argc, argv);
    using BenchReport::atMost;
    const QString ms = QStringLiteral("ms");
    // The talk key up to the upload, part of the wait for the request: the
    // CPU the finish costs, next to the yardstick, and its real time.
    for (const int seconds : {10, 60, 300}) {
        const QString name = QStringLiteral("upload ready after a %1 s recording, encoded while recording").arg(seconds);
        BenchReport::headline(name, "BM_ReadyAfterRecording/seconds:" + std::to_string(seconds), "median_ms", ms);
        BenchReport::againstYardstick(name + QStringLiteral(", CPU"), readySteps[seconds]);
    }
    for (const int seconds : againstFile) {
        const std::string run = "BM_ReadyAfterRecording/seconds:" + std::to_string(seconds);
        for (const auto& [what, counter] : {std::pair{QStringLiteral("CPU"), "cpu_ms"},
                                            std::pair{QStringLiteral("real time"), "ms"}}) {
            const QString name = QStringLiteral("upload ready after a %1 s recording, encoded while recording next to "
                                                "afterwards, %2")
                                     .arg(seconds)
                                     .arg(what);
            // The median of each step's ratio, not a ratio of medians.
            BenchReport::figure(name, [&run, counter](BenchReport::Side side) {
                return BenchReport::measured(run, std::string("ratio_") + counter, side).value_or(std::nan(""));
            }, QStringLiteral("×"));
        }
    }
    BenchReport::headline(QStringLiteral("CPU of encoding while recording, a minute of speech"), "BM_LiveCpuPerMinuteOfSpeech",
                          "cpu_ms_per_min", ms);
    // Ten minutes of sound are 19 MB, never held whole (3.1 to 3.4 MB
    // measured).
    BenchReport::headline(QStringLiteral("peak memory of a 10-minute dictation"), "BM_PeakMemoryTenMinutes", "live_peak_mb",
                          QStringLiteral("MB"), atMost(15));
    if (failed)
        BenchReport::missing(QStringLiteral("a recording gave no upload"));
    return BenchReport::finish();
}
