/*
 * Turns a microphone stream's buffers into float blocks of a fixed frame count for one tap. Shared
 * holds, under one mutex, the tap, the output format, the optional suppressor and the samples
 * carried between buffers. The stream's callback reaches it through a weak pointer in consume(),
 * which converts, suppresses and cuts blocks; stop() keeps it alive until flush() hands on the
 * remainder. The constructor fixes the output format: the input's rate, one channel with
 * suppression or else the input's channels, and always Float.
 */
#include "engine/CaptureEngine.h"

#include <algorithm>
#include <mutex>
#include <vector>

struct CaptureEngine::Shared
{
    std::mutex lock;
    Tap tap;
    quint32 tapFrames = 1;
    QAudioFormat output;
    std::unique_ptr<NoiseSuppressor> suppressor;
    std::vector<qint16> frame;   // samples waiting for a full 10 ms suppression frame
    std::vector<float> pending;  // interleaved output samples waiting for a full tap block
    bool resumed = false;        // the source resumed: the next block follows a gap

    void consume(const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing)
    {
        std::lock_guard guard(lock);
        const QAudioFormat format = buffer.format();
        const qsizetype samples = buffer.sampleCount();
        // The blocks handed on begin with what waited from earlier buffers,
        // captured that much before this one. Without the server's timing,
        // this buffer's last frame was captured at the latest now: the
        // blocks say so, since what they leave waiting would not.
        std::optional<AudioInputStream::Timing> first = timing;
        // With no timing, the buffer's first frame is taken as old as the buffer is long: 480
        // frames at 48000 Hz give 10000 us.
        if (!first && format.sampleRate() > 0)
            first = AudioInputStream::Timing{buffer.frameCount() * 1000000 / format.sampleRate(), 0};
        // The gap before a resumed source's audio comes before the next block.
        if (first && std::exchange(first->resumed, false))
            resumed = true;
        if (first && output.sampleRate() > 0) {
            // Frames captured before this buffer but not yet delivered: 320 mono floats pending
            // plus 160 samples in frame at 16000 Hz are 480 frames, adding 30000 us.
            const qint64 waiting = qint64(pending.size()) / std::max(1, output.channelCount()) + qint64(frame.size());
            first->ageUs += waiting * 1000000 / output.sampleRate();
        }
        // The suppressor takes only whole frames of frameSamples; a partial frame stays in frame
        // for the next buffer.
        if (suppressor && format.sampleFormat() == QAudioFormat::Int16 && format.channelCount() == 1) {
            const qint16* in = buffer.constData<qint16>();
            const std::size_t n = std::size_t(suppressor->frameSamples());
            for (qsizetype i = 0; i < samples; ++i) {
                frame.push_back(in[i]);
                if (frame.size() == n) {
                    suppressor->process(frame.data());
                    for (qint16 s : frame)
                        pending.push_back(float(s) / 32768.0f);
                    frame.clear();
                }
            }
        } else {
            const char* data = buffer.constData<char>();
            for (qsizetype i = 0; i < samples; ++i) {
                switch (format.sampleFormat()) {
                case QAudioFormat::UInt8:
                    // Unsigned bytes centre on 128: 0 gives -1.0, 128 gives 0.0.
                    pending.push_back((float(quint8(data[i])) - 128.0f) / 128.0f);
                    break;
                case QAudioFormat::Int16:
                    pending.push_back(float(reinterpret_cast<const qint16*>(data)[i]) / 32768.0f);
                    break;
                case QAudioFormat::Int32:
                    // Dividing by 2^31 in double maps the full 32-bit range onto -1.0 up to just
                    // below 1.0.
                    pending.push_back(float(double(reinterpret_cast<const qint32*>(data)[i]) / 2147483648.0));
                    break;
                case QAudioFormat::Float:
                    pending.push_back(reinterpret_cast<const float*>(data)[i]);
                    break;
                // Other sample formats add nothing to pending.
                default:
                    break;
                }
            }
        }
        // A block counts interleaved floats: 480 frames in stereo make 960.
        const std::size_t block = std::size_t(tapFrames) * std::size_t(output.channelCount());
        std::size_t at = 0;
        // Whole blocks go out in order; fewer than a block's floats stay in pending for the next
        // buffer or flush().
        while (pending.size() - at >= block) {
            std::optional<AudioInputStream::Timing> blockTiming = first;
            if (blockTiming && output.sampleRate() > 0)
                blockTiming->ageUs -= qint64(at) / std::max(1, output.channelCount()) * 1000000 / output.sampleRate();
            if (blockTiming)
                blockTiming->resumed = std::exchange(resumed, false);
            deliver(at, block, blockTiming);
            at += block;
        }
        // Erasing once after the loop moves the leftover only once per buffer.
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(at));
    }

    void flush()
    {
        std::lock_guard guard(lock);
        // The last few milliseconds are speech too: a short frame is padded
        // with silence for the suppressor and only its own samples kept.
        if (suppressor && !frame.empty()) {
            const std::size_t kept = frame.size();
            frame.resize(std::size_t(suppressor->frameSamples()), 0);
            suppressor->process(frame.data());
            for (std::size_t i = 0; i < kept; ++i)
                pending.push_back(float(frame[i]) / 32768.0f);
        }
        // The final, possibly short block goes out without timing.
        if (!pending.empty())
            deliver(0, pending.size(), std::nullopt);
        pending.clear();
        frame.clear();
    }

    // Lock held.
    void deliver(std::size_t at, std::size_t count, const std::optional<AudioInputStream::Timing>& timing)
    {
        if (!tap)
            return;
        // The block is copied into its own bytes, so erasing pending later leaves the tap's buffer
        // intact.
        const QByteArray bytes(reinterpret_cast<const char*>(pending.data() + at), qsizetype(count * sizeof(float)));
        tap(QAudioBuffer(bytes, output), timing);
    }
};

CaptureEngine::CaptureEngine(QString deviceId, std::unique_ptr<AudioInputStream> stream,
                             std::unique_ptr<NoiseSuppressor> suppressor)
    : m_deviceId(std::move(deviceId))
    , m_stream(std::move(stream))
    , m_shared(std::make_shared<Shared>())
{
    const QAudioFormat in = m_stream->format();
    m_shared->output.setSampleRate(in.sampleRate());
    m_shared->output.setChannelCount(suppressor ? 1 : in.channelCount());
    m_shared->output.setSampleFormat(QAudioFormat::Float);
    m_shared->suppressor = std::move(suppressor);
    // The stream's callbacks forward to this engine's handlers; the destructor resets the stream
    // first so they cannot outlive it.
    m_stream->onInterrupted = [this] {
        if (onInterrupted)
            onInterrupted();
    };
    m_stream->onLost = [this] {
        if (onLost)
            onLost();
    };
}

CaptureEngine::~CaptureEngine()
{
    m_stream.reset(); // stops delivery before the shared state may go
}

bool CaptureEngine::voiceProcessing() const
{
    return m_shared->suppressor != nullptr;
}

QAudioFormat CaptureEngine::outputFormat() const
{
    return m_shared->output;
}

void CaptureEngine::installTap(quint32 frames, Tap tap)
{
    std::lock_guard guard(m_shared->lock);
    // A frame count of zero becomes one.
    m_shared->tapFrames = std::max<quint32>(1, frames);
    m_shared->tap = std::move(tap);
    // A new tap starts with none of the samples left for the previous one.
    m_shared->pending.clear();
    m_shared->frame.clear();
}

void CaptureEngine::removeTap()
{
    std::lock_guard guard(m_shared->lock);
    m_shared->tap = nullptr;
}

bool CaptureEngine::start(QString* error)
{
    // Only a weak reference goes to the stream, so a callback that arrives after the engine is
    // gone drops its buffer.
    std::weak_ptr<Shared> shared = m_shared;
    m_started = m_stream->start(
        [shared](const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing) {
            if (auto s = shared.lock())
                s->consume(buffer, timing);
        },
        error);
    return m_started;
}

void CaptureEngine::stop(std::function<void()> stopped)
{
    m_started = false;
    // A strong reference keeps Shared alive until the stream reports it stopped and flush() has
    // run.
    std::shared_ptr<Shared> shared = m_shared;
    m_stream->stop([shared, stopped = std::move(stopped)] {
        shared->flush();
        if (stopped)
            stopped();
    });
}

bool CaptureEngine::isRunning() const
{
    // The stream can stop on its own after a successful start, so both must hold.
    return m_started && m_stream->isRunning();
}
