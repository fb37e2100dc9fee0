/*
 * Fakes audio capture for tests. FakeAudioBackend offers two inputs by default, opens a
 * FakeInputStream for any known id and counts the opens. A stream hands buffers the test feeds it
 * to the handler given to start(). Each stream adds itself to the backend's m_streams when built
 * and removes itself when destroyed, so the backend must outlive its streams. Stop reports either
 * run queued on the backend or wait in m_heldStops until releaseStop() sends them one at a time,
 * oldest first. FakeAudio builds formats and interleaved sine buffers to feed.
 */
#include "FakeAudioBackend.h"

#include "FakeClock.h"

#include <QTimer>

#include <cmath>

FakeInputStream::FakeInputStream(FakeAudioBackend* backend, QString deviceId, QAudioFormat format)
    : m_backend(backend)
    , m_deviceId(std::move(deviceId))
    , m_format(std::move(format))
{
    m_backend->m_streams.append(this);
}

FakeInputStream::~FakeInputStream()
{
    m_backend->m_streams.removeOne(this);
}

bool FakeInputStream::start(BufferHandler onBuffer, QString* error)
{
    // With failStart unset, every start succeeds.
    if (m_backend->failStart && m_backend->failStart(m_format)) {
        if (error)
            *error = QStringLiteral("The device did not start.");
        return false;
    }
    m_onBuffer = std::move(onBuffer);
    m_running = true;
    return true;
}

void FakeInputStream::stop(std::function<void()> stopped)
{
    m_running = false;
    // Dropping the handler makes any later feed() a no-op until the next start().
    m_onBuffer = nullptr;
    if (!stopped)
        return;
    if (m_backend->holdStops)
        m_backend->m_heldStops.append(std::move(stopped));
    else
        QTimer::singleShot(0, m_backend, std::move(stopped));
}

void FakeInputStream::feed(const QAudioBuffer& buffer, const std::optional<Timing>& timing)
{
    // A stream that is stopped, interrupted or lost drops fed buffers silently.
    if (m_running && m_onBuffer)
        m_onBuffer(buffer, timing);
}

void FakeInputStream::hear(FakeClock& clock, double seconds, double amplitude)
{
    const int rate = m_format.sampleRate();
    const qint64 frames = qint64(seconds * rate);
    // A stream at 48000 Hz hearing 0.05 s gets 2400 frames in pieces of 960, 960 and 480, and the
    // clock advances 20, 20 and 10 ms. ceil rounds a partial millisecond up.
    for (qint64 at = 0; at < frames; at += rate / 50) {
        const qint64 piece = std::min<qint64>(rate / 50, frames - at);
        clock.advance(qint64(std::ceil(double(piece) * 1000.0 / rate)));
        feed(FakeAudio::sine(m_format, piece, 440, amplitude));
    }
}

void FakeInputStream::interrupt()
{
    // State is cleared before the callback, so the callback already sees a stream that is not
    // running.
    m_running = false;
    m_onBuffer = nullptr;
    if (onInterrupted)
        onInterrupted();
}

void FakeInputStream::lose()
{
    m_running = false;
    m_onBuffer = nullptr;
    if (onLost)
        onLost();
}

FakeAudioBackend::FakeAudioBackend(QObject* parent)
    : AudioBackend(parent)
    , m_preferred(FakeAudio::format(48000, 1, QAudioFormat::Float))
{
    // The first input becomes the default microphone.
    m_inputs = {{QStringLiteral("mic-a"), QStringLiteral("Desk microphone")},
                {QStringLiteral("mic-b"), QStringLiteral("Headset")}};
    m_defaultId = m_inputs.first().id;
}

QAudioFormat FakeAudioBackend::preferredFormat(const QString& id) const
{
    // Every known id shares one preferred format; an unknown id gets an invalid format, which
    // isFormatSupported() and openInput() read as no such device.
    for (const Input& input : m_inputs) {
        if (input.id == id)
            return m_preferred;
    }
    return {};
}

bool FakeAudioBackend::isFormatSupported(const QString& id, const QAudioFormat& format) const
{
    // For a known device any valid format is accepted.
    return preferredFormat(id).isValid() && format.isValid();
}

std::unique_ptr<AudioInputStream> FakeAudioBackend::openInput(const QString& id, const QAudioFormat& format,
                                                              QString* error)
{
    if (!preferredFormat(id).isValid()) {
        if (error)
            *error = QStringLiteral("no such device");
        return nullptr;
    }
    // Only successful opens are counted.
    ++m_opened;
    return std::make_unique<FakeInputStream>(this, id, format);
}

void FakeAudioBackend::probeCapture(std::function<void(bool)> answer)
{
    // Capture is reported possible only while there is a default microphone, so after
    // setServerDefault() names a monitor the probe answers false, queued.
    const bool ok = !m_defaultId.isEmpty();
    QTimer::singleShot(0, this, [answer = std::move(answer), ok] { answer(ok); });
}

AudioBackend::Sources FakeAudioBackend::allSources() const
{
    // The monitors and names set by the test are added to the base sources, and the server default
    // replaces the base default only when it has been set.
    Sources all = AudioBackend::allSources();
    all.monitors = monitors;
    all.descriptions.insert(monitorNames);
    if (!m_serverDefault.isEmpty())
        all.defaultName = m_serverDefault;
    return all;
}

void FakeAudioBackend::setServerDefault(const QString& name)
{
    m_serverDefault = name;
    // The default microphone is kept only when the name matches an input id; a monitor's name
    // leaves it empty.
    m_defaultId.clear();
    for (const Input& input : m_inputs) {
        if (input.id == name)
            m_defaultId = name;
    }
    Q_EMIT inputsChanged();
}

void FakeAudioBackend::setInputs(const QList<Input>& inputs)
{
    m_inputs = inputs;
    // An empty list leaves no default microphone.
    m_defaultId = inputs.isEmpty() ? QString() : inputs.first().id;
    Q_EMIT inputsChanged();
}

void FakeAudioBackend::releaseStop()
{
    // With no held report, nothing happens.
    if (!m_heldStops.isEmpty())
        QTimer::singleShot(0, this, m_heldStops.takeFirst());
}

namespace FakeAudio {

QAudioFormat format(int sampleRate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat f;
    f.setSampleRate(sampleRate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

QAudioBuffer sine(const QAudioFormat& format, qint64 frames, double frequency, double amplitude)
{
    // The buffer is sized from the format, e.g. 960 mono Float frames take 3840 bytes,
    // zero-filled.
    QByteArray bytes(qsizetype(format.bytesForFrames(qint32(frames))), '\0');
    const int channels = format.channelCount();
    for (qint64 i = 0; i < frames; ++i) {
        // Sample i is the same on every channel, at phase 2π·frequency·i/sampleRate from zero.
        const double x = amplitude * std::sin(2.0 * M_PI * frequency * double(i) / format.sampleRate());
        for (int c = 0; c < channels; ++c) {
            const qint64 at = i * channels + c;
            switch (format.sampleFormat()) {
            case QAudioFormat::Int16:
                // Amplitude 0.3 gives an Int16 peak of lround(9830.1) = 9830.
                reinterpret_cast<qint16*>(bytes.data())[at] = qint16(std::lround(x * 32767.0));
                break;
            case QAudioFormat::Float:
                reinterpret_cast<float*>(bytes.data())[at] = float(x);
                break;
            case QAudioFormat::Int32:
                reinterpret_cast<qint32*>(bytes.data())[at] = qint32(std::lround(x * 2147483647.0));
                break;
            case QAudioFormat::UInt8:
                // UInt8 is centred on 128, so amplitude 0 writes 128, which is silence.
                reinterpret_cast<quint8*>(bytes.data())[at] = quint8(std::lround(128.0 + x * 127.0));
                break;
            // Any other sample format leaves the buffer all zeros.
            default:
                break;
            }
        }
    }
    return QAudioBuffer(bytes, format);
}

} // namespace FakeAudio
