/*
 * Drives the microphone test's level display. start() resolves the device and tries a
 * noise-reduced capture, falling back to plain capture if that fails. The engine's tap turns each
 * buffer into 50 ms decibel levels, which are delivered spaced to onLevel. m_run is bumped by
 * every listen and stop, and each callback checks the run it was made for, so levels from a
 * replaced or stopped engine are dropped. The QPointer covers a meter that is already gone.
 */
#include "engine/MicLevelMeter.h"

#include "core/Log.h"
#include "engine/MicEngine.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

MicLevelMeter::MicLevelMeter(AudioBackend& backend, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_clock(clock)
{
}

MicLevelMeter::~MicLevelMeter()
{
    stop();
}

double MicLevelMeter::levelFor(float decibels)
{
    // -50 dB maps to 0, -25 dB to 0.5, and 0 dB to 1. The -160 used for silence clamps to 0.
    const double level = (double(decibels) + 50.0) / 50.0;
    if (std::isnan(level))
        return 0.0;
    return std::max(0.0, std::min(1.0, level));
}

std::optional<AudioFailure> MicLevelMeter::start(const QString& deviceId, bool noiseReduction)
{
    // Any earlier engine is stopped and its run invalidated before a new one is built.
    stop();
    const std::optional<QString> device = MicEngine::inputDevice(m_backend, deviceId);
    if (!device)
        return MicEngine::missingInput(m_backend, deviceId);
    if (noiseReduction) {
        const std::optional<AudioFailure> failure = listen(*device, true);
        // A failed noise-reduced start is logged, then capture is retried without it.
        if (!failure)
            return std::nullopt;
        Log::write(QStringLiteral("mic test: noise reduction did not start, listening without it: ")
                   + failure->logText());
    }
    const std::optional<AudioFailure> failure = listen(*device, false);
    if (failure && !failure->detail.isEmpty())
        Log::write(QStringLiteral("mic test: microphone did not start: ") + failure->logText());
    return failure;
}

std::optional<AudioFailure> MicLevelMeter::listen(const QString& device, bool voiceProcessing)
{
    AudioFailure failure;
    std::unique_ptr<CaptureEngine> engine = MicEngine::make(m_backend, device, voiceProcessing, &failure);
    if (!engine)
        return failure;
    // The run number this engine's levels must match to reach onLevel.
    const quint64 run = ++m_run;
    QPointer<MicLevelMeter> self = this;
    Clock* clock = &m_clock;
    engine->installTap(MicEngine::tapFrames(engine->outputFormat()), [self, run, clock](const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>&) {
        const QList<float> levels = MicEngine::windowDecibels(buffer, 0.05);
        MicEngine::deliverSpaced(levels, buffer, self.data(), [self, run](float decibels) {
            if (self && self->m_run == run && self->onLevel)
                self->onLevel(levelFor(decibels));
        }, *clock);
    });
    QString error;
    if (!engine->start(&error)) {
        // On a failed start the engine is dropped without replacing m_engine, which stop() already
        // cleared.
        engine->removeTap();
        return AudioFailure::couldNotStart(AudioFailure::Cause::soundServer, error);
    }
    m_engine = std::move(engine);
    m_isRunning = true;
    Log::write(QStringLiteral("mic test started, noise reduction ") + (voiceProcessing ? "on" : "off"));
    return std::nullopt;
}

void MicLevelMeter::stop()
{
    // Levels still scheduled from the old engine are now ignored by the run check.
    ++m_run;
    m_isRunning = false;
    if (m_engine) {
        std::unique_ptr<CaptureEngine> engine = std::move(m_engine);
        engine->removeTap();
        engine->stop();
    }
}
