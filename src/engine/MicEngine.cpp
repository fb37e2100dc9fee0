/*
 * Free helpers for capture: inputDevice resolves an id to a device, missingInput explains why none
 * was found, and make builds a capture engine with a suitable format. tapFrames sizes the tap.
 * windowDecibels turns a float buffer into per-window levels, and deliverSpaced hands those levels
 * to a context's thread, spread over the buffer's length. A caller resolves the device, builds the
 * engine (or reports missingInput), and then on each tap buffer computes levels and delivers them
 * spaced.
 */
#include "engine/MicEngine.h"

#include <QMetaObject>
#include <QPointer>

#include <cmath>

namespace MicEngine {

std::optional<QString> inputDevice(AudioBackend& backend, const QString& id)
{
    // The empty id means the backend's default input. An empty default id means there is no
    // device.
    if (id.isEmpty()) {
        const QString fallback = backend.defaultInputId();
        if (fallback.isEmpty())
            return std::nullopt;
        return fallback;
    }
    for (const AudioBackend::Input& input : backend.inputs()) {
        if (input.id == id)
            return id;
    }
    return std::nullopt;
}

AudioFailure missingInput(AudioBackend& backend, const QString& id)
{
    const AudioBackend::Sources all = backend.allSources();
    QStringList listed = all.microphones;
    for (const QString& monitor : all.monitors)
        listed.append(monitor + QStringLiteral(" (monitor)"));
    const QString detail = (listed.isEmpty() ? QStringLiteral("the sound server has no sources")
                                             : QStringLiteral("the sound server has ") + listed.join(QStringLiteral(", ")))
        + QStringLiteral("; its default source is ")
        + (all.defaultName.isEmpty() ? QStringLiteral("none") : all.defaultName);
    // Only a chosen id that is absent, while other microphones are listed, is "chosen missing". An
    // empty id or no microphones at all falls through to "no microphone".
    if (!id.isEmpty() && !all.microphones.isEmpty() && !all.microphones.contains(id))
        return AudioFailure::chosenMissing(detail);
    // Named as the desktop's sound settings name them, never by the server's ids.
    return AudioFailure::noMicrophone(detail, all.monitors.contains(all.defaultName) ? all.describe(all.defaultName) : QString(),
                                      all.microphones.isEmpty() ? QString() : all.describe(all.microphones.constFirst()));
}

std::unique_ptr<CaptureEngine> make(AudioBackend& backend, const QString& device, bool voiceProcessing,
                                    AudioFailure* failure)
{
    const QAudioFormat preferred = backend.preferredFormat(device);
    // A preferred format without a positive rate or channel count is treated as no microphone.
    if (preferred.sampleRate() <= 0 || preferred.channelCount() <= 0) {
        *failure = AudioFailure::noMicrophone();
        return nullptr;
    }
    QAudioFormat format = preferred;
    std::unique_ptr<NoiseSuppressor> suppressor;
    QString error;
    if (voiceProcessing) {
        // Suppression runs on mono 16-bit at one of its own rates; the server converts.
        const int rate = NoiseSuppressor::supportsRate(preferred.sampleRate()) ? preferred.sampleRate() : 48000;
        format.setSampleRate(rate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        suppressor = NoiseSuppressor::create(rate, &error);
        if (!suppressor) {
            *failure = AudioFailure::couldNotStart(AudioFailure::Cause::noiseReduction, error);
            return nullptr;
        }
    } else {
        QAudioFormat asFloat = preferred;
        asFloat.setSampleFormat(QAudioFormat::Float);
        // Without suppression the stream uses float samples if the device accepts them, and
        // otherwise the preferred format unchanged.
        if (backend.isFormatSupported(device, asFloat))
            format = asFloat;
    }
    auto stream = backend.openInput(device, format, &error);
    if (!stream) {
        *failure = AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, error);
        return nullptr;
    }
    // The opened stream's own format is checked, since it can differ from the one requested.
    if (stream->format().sampleRate() <= 0 || stream->format().channelCount() <= 0) {
        *failure = AudioFailure::noMicrophone();
        return nullptr;
    }
    return std::make_unique<CaptureEngine>(device, std::move(stream), std::move(suppressor));
}

quint32 tapFrames(const QAudioFormat& format)
{
    // 48000 Hz gives 4800 frames. A rate under 10, or a negative rate, gives 1.
    return std::max<quint32>(1, quint32(std::max(0, format.sampleRate()) / 10));
}

QList<float> windowDecibels(const QAudioBuffer& buffer, double seconds)
{
    const QAudioFormat format = buffer.format();
    const qint64 n = buffer.frameCount();
    if (n <= 0 || format.sampleFormat() != QAudioFormat::Float || format.sampleRate() <= 0 || seconds <= 0)
        return {};
    // 4800 frames at 48000 Hz with 0.05 s windows give 0.1 / 0.05 = 2 windows. A result of 0 or 1
    // becomes a single window over the whole buffer.
    qint64 count = qint64(std::round(double(n) / format.sampleRate() / seconds));
    if (count < 2)
        count = 1;
    // Ceiling division, so that count windows cover all n frames and the last may be shorter. With
    // n = 4801 and count 2, the windows are 2401 and 2400 frames.
    const qint64 step = (n + count - 1) / count;
    const int stride = format.channelCount();
    const float* samples = buffer.constData<float>();
    QList<float> levels;
    for (qint64 s = 0; s < n; s += step) {
        const qint64 e = std::min(s + step, n);
        float sum = 0.0f;
        for (qint64 i = s; i < e; ++i) {
            // Frames are interleaved, so this reads only the first channel.
            const float x = samples[i * stride];
            sum += x * x;
        }
        const float rms = std::sqrt(sum / float(e - s));
        // Zero RMS gets -160 instead of log10(0).
        levels.append(rms > 0.0f ? 20.0f * std::log10(rms) : -160.0f);
    }
    return levels;
}

void deliverSpaced(const QList<float>& levels, const QAudioBuffer& buffer, QObject* context,
                   std::function<void(float)> callback, Clock& clock)
{
    if (levels.isEmpty() || buffer.format().sampleRate() <= 0)
        return;
    // Seconds between levels: 4800 frames at 48000 Hz in 2 levels gives 0.05.
    const double spacing = double(buffer.frameCount()) / buffer.format().sampleRate() / double(levels.size());
    // The lambda is queued to context's thread. levels and callback are copied in, but clock is
    // held by reference and must outlive the scheduled calls.
    QMetaObject::invokeMethod(
        context,
        [levels, spacing, context, callback = std::move(callback), &clock] {
            for (qsizetype i = 0; i < levels.size(); ++i) {
                const float level = levels[i];
                // Level i is due i × spacing later, so with 0.05 s the second level arrives after
                // 50 ms.
                if (i == 0)
                    callback(level);
                else
                    clock.schedule(qint64(std::llround(double(i) * spacing * 1000.0)), context,
                                   [callback, level] { callback(level); });
            }
        },
        Qt::QueuedConnection);
}

} // namespace MicEngine
