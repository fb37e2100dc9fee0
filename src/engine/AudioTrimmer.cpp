/*
 * Shortens the long quiet pauses in a WAV file and writes the result beside it, and separately
 * tells whether a file holds nothing above a near-silence level. Levels are measured as RMS
 * decibels over 20 ms windows. Trimming reads only the first channel, one window at a time. Each
 * run of quiet windows at least minPause long keeps head frames from its start and tail frames
 * before its end. When trimming removes nothing, removes everything, or fails, the caller gets no
 * path and keeps the original.
 */
#include "engine/AudioTrimmer.h"

#include "core/Log.h"
#include "engine/WavFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace AudioTrimmer {
namespace {

// For example, "take.wav" gives "take.trimmed.wav" in the same folder, and ".hidden" gives
// ".hidden.trimmed.wav".
QString trimmedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(stem + QStringLiteral(".trimmed.wav"));
}

} // namespace

// count must be at least 1. An all-zero window reports -160 dB instead of taking log10 of zero.
float windowLevel(const float* samples, qint64 count)
{
    float sum = 0.0f;
    for (qint64 i = 0; i < count; ++i)
        sum += samples[i] * samples[i];
    const float rms = std::sqrt(sum / float(count));
    return rms > 0.0f ? 20.0f * std::log10(rms) : -160.0f;
}

// A pause must last keep + 0.3 s, and at least 0.4 s, counted in 20 ms windows. keep is capped at
// the file's length. For example, at 16000 Hz with keep 0.5, window is 320 frames and head and
// tail are 4000 each.
Rule rule(double sampleRate, double keepSeconds, double maxSeconds)
{
    // NaN fails the test too.
    const double keep = keepSeconds >= 0 ? std::min(keepSeconds, maxSeconds) : 0.0;
    Rule r;
    r.window = std::max<qint64>(1, qint64(sampleRate * 0.02));
    r.minPause = qint64(std::ceil(std::max(keep + 0.3, 0.4) / 0.02));
    const qint64 keepFrames = qint64(sampleRate * keep);
    r.head = keepFrames / 2;
    r.tail = keepFrames - r.head;
    return r;
}

// An unreadable or empty file returns false, so it is never taken as silent. Every window of every
// channel must stay below nothingHeardLevel.
bool heardNothing(const QString& path)
{
    WavFile::Stored audio;
    if (!audio.open(path, nullptr) || audio.frames() < 1)
        return false;
    const qint64 frames = audio.frames();
    const qint64 window = std::max<qint64>(1, audio.format().sampleRate / 50);
    std::vector<float> samples(std::size_t(std::min(window, frames)));
    for (int channel = 0; channel < audio.format().channels; ++channel) {
        for (qint64 s = 0; s < frames; s += window) {
            const qint64 count = std::min(window, frames - s);
            audio.decode(channel, s, count, samples.data());
            if (windowLevel(samples.data(), count) >= nothingHeardLevel)
                return false;
        }
    }
    return true;
}

std::optional<QString> trimSilence(const QString& path, double keepSeconds)
{
    QElapsedTimer started;
    started.start();

    WavFile::Stored audio;
    if (!audio.open(path, nullptr) || audio.frames() < 1) {
        Log::write(QStringLiteral("could not read the audio, sending it untrimmed"));
        return std::nullopt;
    }
    const qint64 frames = audio.frames();
    const double sampleRate = audio.format().sampleRate;
    const auto [window, minPause, head, tail] = rule(sampleRate, keepSeconds, double(frames) / sampleRate);
    // The first channel's levels, a window at a time: the samples are never
    // all decoded at once.
    QList<float> levels;
    levels.reserve((frames + window - 1) / window);
    std::vector<float> samples(std::size_t(std::min(window, frames)));
    for (qint64 s = 0; s < frames; s += window) {
        const qint64 count = std::min(window, frames - s);
        audio.decode(0, s, count, samples.data());
        levels.append(windowLevel(samples.data(), count));
    }

    // Half-open frame ranges to keep. cursor is where the next range starts.
    std::vector<std::pair<qint64, qint64>> kept;
    qint64 cursor = 0;
    const qint64 windows = levels.size();
    qint64 i = 0;
    while (i < windows) {
        if (levels[i] >= silenceThreshold) {
            ++i;
            continue;
        }
        qint64 j = i + 1;
        while (j < windows && levels[j] < silenceThreshold)
            ++j;
        if (j - i >= minPause) {
            const qint64 pauseStart = i * window;
            const qint64 pauseEnd = std::min(j * window, frames);
            kept.emplace_back(cursor, std::min(pauseEnd, pauseStart + head));
            // The max keeps the next range from starting before this one ends when a pause is cut
            // short by the file's end.
            cursor = std::max(pauseEnd - tail, pauseStart + head);
        }
        i = j;
    }
    kept.emplace_back(cursor, frames);

    qint64 total = 0;
    for (const auto& [lower, upper] : kept)
        total += std::max<qint64>(0, upper - lower);
    // If total reaches frames, no pause was long enough to shorten.
    if (total < 1 || total >= frames)
        return std::nullopt;

    const QString out = trimmedPath(path);
    QString error;
    if (!audio.writeFrames(out, kept, &error)) {
        // Removes a partly written file.
        QFile::remove(out);
        Log::write(QStringLiteral("could not write the trimmed audio: ") + error);
        return std::nullopt;
    }
    const qint64 ms = started.elapsed();
    // Rounds the kept share down: 640 of 1000 frames reports 36%.
    const qint64 shorter = 100 - (total * 100 / frames);
    Log::write(QStringLiteral("trimmed silence in %1ms, %2% shorter").arg(ms).arg(shorter));
    return out;
}

} // namespace AudioTrimmer
