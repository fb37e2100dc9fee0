#include "platform/linux/PulseCaptureStream.h"

#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseSourceWatch.h"

#include <QCoreApplication>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <utility>

namespace {

// How long a stream start waits for a connection still being made.
constexpr int connectWaitMs = 3000;
// The server hands the audio over in parts of this length.
constexpr qint64 fragmentUs = 20000;

pa_sample_format_t sampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return PA_SAMPLE_U8;
    case QAudioFormat::Int16:
        return PA_SAMPLE_S16LE;
    case QAudioFormat::Int32:
        return PA_SAMPLE_S32LE;
    case QAudioFormat::Float:
        return PA_SAMPLE_FLOAT32LE;
    default:
        return PA_SAMPLE_INVALID;
    }
}

} // namespace

struct PulseCaptureCallbacks
{
    static void readable(pa_stream* stream, size_t, void* self) { static_cast<PulseCaptureStream*>(self)->read(stream); }
    static void stateChanged(pa_stream*, void* self) { static_cast<PulseCaptureStream*>(self)->stateChanged(); }
    static void suspended(pa_stream* stream, void* self)
    {
        // Its next audio follows a gap, and what it hands over at once then
        // was held from before.
        if (!pa_stream_is_suspended(stream))
            static_cast<PulseCaptureStream*>(self)->m_resumed = true;
    }
};

PulseCaptureStream::PulseCaptureStream(PulseConnection& connection, PulseSourceWatch& sourceWatch, QString source,
                                       QAudioFormat format)
    : m_connection(connection)
    , m_sourceWatch(sourceWatch)
    , m_source(std::move(source))
    , m_format(std::move(format))
    , m_lost(std::make_shared<std::atomic<bool>>(false))
    , m_context(new QObject)
{
}

PulseCaptureStream::~PulseCaptureStream()
{
    unwatch();
    m_connection.lock();
    close();
    m_connection.unlock();
    delete m_context;
}

bool PulseCaptureStream::start(BufferHandler onBuffer, QString* error)
{
    unwatch();
    *m_lost = false;
    QString why;
    m_connection.lock();
    close();
    pa_context* context = m_connection.ready(connectWaitMs, &why);
    pa_stream* stream = nullptr;
    if (context) {
        const pa_sample_spec spec{sampleFormat(m_format.sampleFormat()), uint32_t(m_format.sampleRate()),
                                  uint8_t(m_format.channelCount())};
        if (pa_sample_spec_valid(&spec))
            stream = pa_stream_new(context, "Dictation", &spec, nullptr);
        if (!stream)
            why = QStringLiteral("The sound server does not take this audio format.");
    }
    if (stream) {
        pa_stream_set_state_callback(stream, PulseCaptureCallbacks::stateChanged, this);
        pa_stream_set_read_callback(stream, PulseCaptureCallbacks::readable, this);
        pa_stream_set_suspended_callback(stream, PulseCaptureCallbacks::suspended, this);
        m_resumed = false;
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(m_format.bytesForDuration(fragmentUs));
        const QByteArray device = m_source.toUtf8();
        // The first audio may come before the answer.
        m_onBuffer = std::move(onBuffer);
        // The server records from the moment it takes this request; the
        // wait below is only for its answer. Its timing, kept up to date,
        // says when each read's audio was captured, however late it is read.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_record(stream, device.constData(), &attributes, flags) == 0) {
            while (pa_stream_get_state(stream) == PA_STREAM_CREATING)
                m_connection.wait();
        }
        if (pa_stream_get_state(stream) == PA_STREAM_READY) {
            m_stream = stream;
            m_running = true;
            // Watched from here on: a source removed before the answer was
            // read is still heard of.
            m_watch = m_sourceWatch.watch(pa_stream_get_device_index(stream), [lost = m_lost, this] {
                *lost = true;
                tell(&AudioInputStream::onLost);
            });
        } else {
            m_onBuffer = nullptr;
            why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
            release(stream);
        }
    }
    m_connection.unlock();
    if (!m_running) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void PulseCaptureStream::stop(std::function<void()> stopped)
{
    unwatch();
    m_connection.lock();
    close();
    m_connection.unlock();
    if (stopped)
        QMetaObject::invokeMethod(qApp, std::move(stopped), Qt::QueuedConnection);
}

void PulseCaptureStream::close()
{
    m_running = false;
    if (pa_stream* stream = std::exchange(m_stream, nullptr)) {
        // What the server already handed over still belongs to the recording.
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            read(stream);
        release(stream);
    }
    m_onBuffer = nullptr;
}

void PulseCaptureStream::release(pa_stream* stream)
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void PulseCaptureStream::read(pa_stream* stream)
{
    const int frameBytes = m_format.bytesPerFrame();
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
            return;
        std::optional<Timing> timing = timingOf(stream);
        if (std::exchange(m_resumed, false)) {
            if (!timing)
                timing = Timing{}; // no age: the arrival places it
            timing->resumed = true;
        }
        // A hole in the server's buffer is silence of that length.
        QByteArray bytes = data ? QByteArray(static_cast<const char*>(data), qsizetype(size))
                                : QByteArray(qsizetype(size), '\0');
        pa_stream_drop(stream);
        // What the server sends once the device is gone comes from elsewhere.
        if (!m_onBuffer || *m_lost || frameBytes <= 0)
            continue;
        bytes.chop(bytes.size() % frameBytes);
        if (!bytes.isEmpty())
            m_onBuffer(QAudioBuffer(bytes, m_format), timing);
    }
}

std::optional<AudioInputStream::Timing> PulseCaptureStream::timingOf(pa_stream* stream)
{
    // From the server's last report: how much audio it had for us then,
    // read up to here since, and how long ago that was. The server's own
    // smoothing of this is made for a clock that runs evenly and strays by
    // seconds on a source that delivers in bursts. The report's time is the
    // server's own moment of it, so how long its answer took to be read is
    // already counted: a report read late (the application held still while
    // it came) would otherwise age every read after it by that much again.
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    if (!info || !spec || info->read_index_corrupt || info->write_index_corrupt || spec->rate == 0)
        return std::nullopt;
    timeval now;
    pa_gettimeofday(&now);
    const qint64 since = pa_timeval_cmp(&now, &info->timestamp) >= 0 ? qint64(pa_timeval_diff(&now, &info->timestamp))
                                                                      : -qint64(pa_timeval_diff(&now, &info->timestamp));
    const qint64 unread = (info->write_index - info->read_index) / qint64(pa_frame_size(spec));
    const qint64 ageUs = since + qint64(info->source_usec) + unread * 1000000 / spec->rate;
    // With nothing unread at the report, this read's audio was not yet in
    // the server then: it was captured then or at any time after, however
    // long a source that dropped out sent nothing.
    return Timing{ageUs, qint64(info->source_usec), false, unread <= 0};
}

void PulseCaptureStream::stateChanged()
{
    m_connection.signal();
    if (!m_stream || !m_running)
        return;
    const pa_stream_state_t state = pa_stream_get_state(m_stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    m_running = false;
    m_onBuffer = nullptr;
    // The sound server itself went away (a crash, a restart): the microphone
    // is gone as if unplugged, and what it heard until then stays.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(pa_stream_get_context(m_stream)))) {
        *m_lost = true;
        tell(&AudioInputStream::onLost);
    } else {
        tell(&AudioInputStream::onInterrupted);
    }
}

void PulseCaptureStream::tell(std::function<void()> AudioInputStream::*handler)
{
    QMetaObject::invokeMethod(
        qApp,
        [guard = QPointer<QObject>(m_context), this, handler] {
            if (guard && this->*handler)
                (this->*handler)();
        },
        Qt::QueuedConnection);
}

void PulseCaptureStream::unwatch()
{
    if (m_watch)
        m_sourceWatch.unwatch(*std::exchange(m_watch, std::nullopt));
}
