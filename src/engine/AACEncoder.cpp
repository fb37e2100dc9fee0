/*
 * Converts audio to AAC inside an M4A file, using the libav (FFmpeg) libraries reached through
 * Libav. It works either on a whole file at once or on a live stream of 16-bit mono samples.
 * M4AOutput owns the encoder, the output file, a resampler and a FIFO: samples are resampled into
 * the FIFO, taken out in encoder-sized frames, and the packets the encoder returns are written to
 * the file. Transcoder decodes the source's best audio track and feeds each decoded frame to its
 * M4AOutput, and m4a() runs it once. Stream keeps one M4AOutput open across write() calls, and its
 * destructor deletes the file unless finish() succeeded. Every step reports failure by returning
 * false after storing a message in a caller-owned error string.
 */
#include "engine/AACEncoder.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include "platform/linux/Libav.h"

#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace AACEncoder {
namespace {

// Each public entry point calls openLibraries() before it reaches any helper that uses this.
const Libav& lib()
{
    return Libav::loaded();
}

// 32 kbit/s AAC output; 16000 Hz is the rate Stream::create declares for its mono 16-bit input.
constexpr int bitRate = 32000;
constexpr int recordingRate = 16000;

// Turns a negative libav error code into readable text, which fail() appends after the step's
// name.
QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lib().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Deleters that let unique_ptr release each libav object through its matching free call; each
// receives a copy of the pointer, so the free calls that null their argument only null that copy.
struct InputCloser { void operator()(AVFormatContext* c) const { lib().avformat_close_input(&c); } };
struct OutputCloser
{
    void operator()(AVFormatContext* c) const
    {
        // The I/O context is closed before the format context is freed. After finish() has closed
        // it, pb is already null, so only the context is freed.
        if (c->pb)
            lib().avio_closep(&c->pb);
        lib().avformat_free_context(c);
    }
};
struct CodecCloser { void operator()(AVCodecContext* c) const { lib().avcodec_free_context(&c); } };
struct SwrCloser { void operator()(SwrContext* c) const { lib().swr_free(&c); } };
struct FifoCloser { void operator()(AVAudioFifo* f) const { lib().av_audio_fifo_free(f); } };
struct FrameCloser { void operator()(AVFrame* f) const { lib().av_frame_free(&f); } };
struct PacketCloser { void operator()(AVPacket* p) const { lib().av_packet_free(&p); } };

// The AAC encoder and the M4A file it writes into, fed with samples of any
// PCM format; each step returns false with error set.
class M4AOutput
{
public:
    explicit M4AOutput(QString* error)
        : m_error(error)
    {
    }

    // The order matters. The output stream copies its parameters from the opened encoder, and the
    // resampler targets the encoder's layout and format. If a step fails, the parts already opened
    // are freed by the members' destructors.
    bool open(const QString& out, const AVChannelLayout& layout, AVSampleFormat format, int sampleRate)
    {
        return openEncoder(layout.nb_channels, sampleRate) && openOutput(out) && openResampler(layout, format, sampleRate);
    }

    // Converts samples (planes as the input format has them) and encodes
    // every whole encoder frame.
    bool write(const uint8_t* const* planes, int samples) { return convert(planes, samples) && encodeFifo(false); }

    // Writes out what the file's buffer holds.
    bool flush()
    {
        // A write error met while flushing, such as a full disk, is left in pb->error and reported
        // here.
        lib().avio_flush(m_out->pb);
        return m_out->pb->error >= 0 || fail("cannot write the M4A file", m_out->pb->error);
    }

    // Encodes the rest, then completes and closes the file.
    bool finish()
    {
        // A null input drains the samples the resampler still holds. Passing last=true then
        // encodes whatever is left in the FIFO as a final, shorter frame.
        if (!convert(nullptr, 0) || !encodeFifo(true))
            return false;
        // m_samples counts every sample that reached the FIFO, so zero means nothing was ever
        // converted.
        if (m_samples == 0)
            return fail(QStringLiteral("the recording holds no audio"));
        // A null frame puts the encoder into draining mode, and writePackets() then collects its
        // delayed packets until EOF.
        lib().avcodec_send_frame(m_encoder.get(), nullptr);
        if (!writePackets())
            return false;
        if (int rc = lib().av_write_trailer(m_out.get()); rc < 0)
            return fail("cannot finish the M4A file", rc);
        // Closing pb here, rather than in the deleter, lets a failed final write surface as an
        // error.
        if (int rc = lib().avio_closep(&m_out->pb); rc < 0)
            return fail("cannot finish the M4A file", rc);
        return true;
    }

    // Stores the message for the caller and returns false, so every step can end with return
    // fail(...).
    bool fail(const QString& why)
    {
        *m_error = why;
        return false;
    }
    // Example: a step of "cannot write the M4A file" gives "cannot write the M4A file: " followed
    // by the library's text for the code.
    bool fail(const char* step, int code) { return fail(QString::fromLatin1(step) + QStringLiteral(": ") + describe(code)); }

private:
    bool openEncoder(int channels, int sampleRate)
    {
        // The library's own AAC encoder takes planar float samples, and the resampler converts
        // every input to that.
        const AVCodec* aac = lib().avcodec_find_encoder_by_name("aac");
        if (!aac)
            return fail(QStringLiteral("no AAC encoder"));
        m_encoder.reset(lib().avcodec_alloc_context3(aac));
        AVCodecContext* e = m_encoder.get();
        e->sample_fmt = AV_SAMPLE_FMT_FLTP;
        e->sample_rate = sampleRate;
        // The channel layout is the default for the channel count, whatever order the input used;
        // the resampler maps between the two.
        lib().av_channel_layout_default(&e->ch_layout, channels);
        e->bit_rate = bitRate;
        // There is one tick per sample, so pts counts samples: at 16000 Hz a 1024-sample frame
        // advances pts by 1024.
        e->time_base = AVRational{1, e->sample_rate};
        e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the MP4 family keeps it in the file header
        if (int rc = lib().avcodec_open2(e, aac, nullptr); rc < 0)
            return fail("the AAC encoder refuses these settings", rc);
        return true;
    }

    bool openOutput(const QString& out)
    {
        AVFormatContext* o = nullptr;
        const QByteArray name = QFile::encodeName(out);
        // The ipod muxer produces the M4A variant of MP4. Here the name only sets the target, and
        // nothing is opened yet.
        if (int rc = lib().avformat_alloc_output_context2(&o, nullptr, "ipod", name.constData()); rc < 0 || !o)
            return fail("cannot create the M4A container", rc);
        m_out.reset(o);
        AVStream* stream = lib().avformat_new_stream(o, nullptr);
        if (!stream)
            return fail(QStringLiteral("out of memory"));
        // This has to follow avcodec_open2, because the global header the stream needs exists only
        // once the encoder is open.
        lib().avcodec_parameters_from_context(stream->codecpar, m_encoder.get());
        stream->time_base = m_encoder->time_base;
        // Made private before the library opens it: what was said is the user's alone.
        if (const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
        if (int rc = lib().avio_open(&o->pb, name.constData(), AVIO_FLAG_WRITE); rc < 0)
            return fail("cannot create the M4A file", rc);
        // The header write needs pb open. It may also change the stream's time base, which
        // writePackets() reads back from streams[0].
        if (int rc = lib().avformat_write_header(o, nullptr); rc < 0)
            return fail("cannot write the M4A header", rc);
        return true;
    }

    bool openResampler(const AVChannelLayout& layout, AVSampleFormat format, int sampleRate)
    {
        SwrContext* swr = nullptr;
        // The rates are equal because the encoder was opened at the input's rate, so only the
        // format and layout change, for example packed S16 mono to planar float mono.
        if (int rc = lib().swr_alloc_set_opts2(&swr, &m_encoder->ch_layout, m_encoder->sample_fmt,
                                               m_encoder->sample_rate, const_cast<AVChannelLayout*>(&layout), format,
                                               sampleRate, 0, nullptr);
            rc < 0)
            return fail("cannot convert the samples", rc);
        m_swr.reset(swr);
        if (int rc = lib().swr_init(swr); rc < 0)
            return fail("cannot convert the samples", rc);
        // The FIFO starts with room for 4096 samples per channel and grows as writes need more.
        m_fifo.reset(lib().av_audio_fifo_alloc(m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels, 4096));
        m_packet.reset(lib().av_packet_alloc());
        if (!m_fifo || !m_packet)
            return fail(QStringLiteral("out of memory"));
        return true;
    }

    // Resamples input (null: the resampler's tail) into the FIFO.
    bool convert(const uint8_t* const* planes, int inSamples)
    {
        // Gives an upper bound on the output for inSamples plus whatever is already buffered. With
        // null input it sizes the flush of the tail, and zero means nothing is left to flush.
        const int capacity = lib().swr_get_out_samples(m_swr.get(), inSamples);
        if (capacity <= 0)
            return true;
        uint8_t** out = nullptr;
        if (int rc = lib().av_samples_alloc_array_and_samples(&out, nullptr, m_encoder->ch_layout.nb_channels, capacity,
                                                              m_encoder->sample_fmt, 0);
            rc < 0)
            return fail("out of memory", rc);
        // made can be smaller than capacity, and only made samples are copied into the FIFO.
        const int made = lib().swr_convert(m_swr.get(), out, capacity, const_cast<const uint8_t**>(planes), inSamples);
        bool ok = made >= 0;
        if (made > 0)
            ok = lib().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(out), made) == made;
        // Frees the sample buffer and then the plane array, both allocated by
        // av_samples_alloc_array_and_samples.
        lib().av_freep(&out[0]);
        lib().av_freep(&out);
        if (!ok)
            return fail(QStringLiteral("cannot convert the samples"));
        // This running total is what finish() tests to detect a recording with no audio.
        m_samples += made;
        return true;
    }

    // Encodes whole encoder frames from the FIFO; at the end also the rest.
    bool encodeFifo(bool last)
    {
        // The encoder reports its frame size once open; 1024 is used if it reports none.
        const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
        const auto held = [this] { return lib().av_audio_fifo_size(m_fifo.get()); };
        // Example with 1024: 2500 held samples give two frames and leave 452 for the next call.
        // With last set, those 452 become a third, shorter frame.
        while (held() >= frameSize || (last && held() > 0)) {
            const int n = std::min(frameSize, held());
            std::unique_ptr<AVFrame, FrameCloser> frame(lib().av_frame_alloc());
            frame->nb_samples = n;
            frame->format = m_encoder->sample_fmt;
            frame->sample_rate = m_encoder->sample_rate;
            lib().av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout);
            if (int rc = lib().av_frame_get_buffer(frame.get(), 0); rc < 0)
                return fail("out of memory", rc);
            if (lib().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), n) != n)
                return fail(QStringLiteral("cannot convert the samples"));
            // pts keeps counting samples across all calls, matching the 1/sampleRate time base.
            frame->pts = m_pts;
            m_pts += n;
            if (int rc = lib().avcodec_send_frame(m_encoder.get(), frame.get()); rc < 0)
                return fail("cannot encode the audio", rc);
            if (!writePackets())
                return false;
        }
        return true;
    }

    bool writePackets()
    {
        while (true) {
            // EAGAIN means the encoder needs more input, and EOF means draining is over. Either
            // one ends this round without an error.
            const int rc = lib().avcodec_receive_packet(m_encoder.get(), m_packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return fail("cannot encode the audio", rc);
            m_packet->stream_index = 0;
            // Timestamps are rescaled from encoder ticks to the stream's time base, which the
            // header write may have changed.
            lib().av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_out->streams[0]->time_base);
            if (int w = lib().av_interleaved_write_frame(m_out.get(), m_packet.get()); w < 0)
                return fail("cannot write the M4A file", w);
        }
    }

    // m_error points at a string owned by the caller; in both uses here, that string is destroyed
    // after this object.
    QString* m_error;
    std::unique_ptr<AVFormatContext, OutputCloser> m_out;
    std::unique_ptr<AVCodecContext, CodecCloser> m_encoder;
    std::unique_ptr<SwrContext, SwrCloser> m_swr;
    std::unique_ptr<AVAudioFifo, FifoCloser> m_fifo;
    std::unique_ptr<AVPacket, PacketCloser> m_packet;
    // m_pts is measured in encoder ticks, that is samples; m_samples counts converted samples for
    // the empty-recording check.
    int64_t m_pts = 0;
    int64_t m_samples = 0;
};

// One transcoding run of a file; each step returns false with error set.
class Transcoder
{
public:
    explicit Transcoder(QString* error)
        : m_output(error)
    {
    }

    // Each step runs only if the previous one succeeded. The output is opened with the decoder's
    // own layout, format and rate, so the resampler changes the sample format and layout but never
    // the rate.
    bool run(const QString& source, const QString& out)
    {
        return openSource(source)
            && m_output.open(out, m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate)
            && openBuffers() && transcode() && m_output.finish();
    }

private:
    bool fail(const QString& why) { return m_output.fail(why); }
    bool fail(const char* step, int code) { return m_output.fail(step, code); }

    bool openSource(const QString& source)
    {
        AVFormatContext* in = nullptr;
        const QByteArray name = QFile::encodeName(source);
        if (int rc = lib().avformat_open_input(&in, name.constData(), nullptr, nullptr); rc < 0)
            return fail("cannot open the recording", rc);
        m_in.reset(in);
        if (int rc = lib().avformat_find_stream_info(in, nullptr); rc < 0)
            return fail("cannot read the recording", rc);
        const AVCodec* decoder = nullptr;
        // Picks the library's preferred audio stream together with its decoder. A negative index
        // or a missing decoder means there is nothing to transcode.
        m_stream = lib().av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (m_stream < 0 || !decoder)
            return fail(QStringLiteral("the file holds no audio track"));
        m_decoder.reset(lib().avcodec_alloc_context3(decoder));
        if (!m_decoder)
            return fail(QStringLiteral("out of memory"));
        lib().avcodec_parameters_to_context(m_decoder.get(), in->streams[m_stream]->codecpar);
        // A layout whose order is unspecified is replaced by the default layout for its channel
        // count, so the resampler receives a layout it can use.
        if (m_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            lib().av_channel_layout_default(&m_decoder->ch_layout, m_decoder->ch_layout.nb_channels);
        if (int rc = lib().avcodec_open2(m_decoder.get(), decoder, nullptr); rc < 0)
            return fail("cannot decode the recording", rc);
        // The rate and channel count are checked only after opening, so whatever the open step
        // fills in is included.
        if (m_decoder->sample_rate <= 0 || m_decoder->ch_layout.nb_channels <= 0)
            return fail(QStringLiteral("the audio track has no usable format"));
        return true;
    }

    bool openBuffers()
    {
        m_frame.reset(lib().av_frame_alloc());
        m_packet.reset(lib().av_packet_alloc());
        if (!m_frame || !m_packet)
            return fail(QStringLiteral("out of memory"));
        return true;
    }

    bool transcode()
    {
        while (true) {
            // Reads every packet in the file; packets that belong to other streams are only
            // released.
            const int rc = lib().av_read_frame(m_in.get(), m_packet.get());
            if (rc == AVERROR_EOF)
                break;
            if (rc < 0)
                return fail("cannot read the recording", rc);
            const bool ours = m_packet->stream_index == m_stream;
            const int sent = ours ? lib().avcodec_send_packet(m_decoder.get(), m_packet.get()) : 0;
            // The packet is unreferenced before any error check, so it is empty for the next read
            // on every path.
            lib().av_packet_unref(m_packet.get());
            if (sent < 0)
                return fail("cannot decode the recording", sent);
            if (ours && !drainDecoder())
                return false;
        }
        // A null packet starts draining. drainDecoder() then hands over the last frames and
        // returns at EOF.
        lib().avcodec_send_packet(m_decoder.get(), nullptr);
        return drainDecoder();
    }

    bool drainDecoder()
    {
        while (true) {
            const int rc = lib().avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return fail("cannot decode the recording", rc);
            // extended_data holds one pointer per plane, or a single pointer for packed formats,
            // which is the layout the resampler expects.
            const bool ok = m_output.write(m_frame->extended_data, m_frame->nb_samples);
            lib().av_frame_unref(m_frame.get());
            if (!ok)
                return false;
        }
    }

    // m_output is declared first, so it is destroyed last, after the input side has been closed.
    M4AOutput m_output;
    std::unique_ptr<AVFormatContext, InputCloser> m_in;
    std::unique_ptr<AVCodecContext, CodecCloser> m_decoder;
    std::unique_ptr<AVFrame, FrameCloser> m_frame;
    std::unique_ptr<AVPacket, PacketCloser> m_packet;
    int m_stream = -1;
};

// Opens the libraries on the first encoding, quieted: their statistics lines
// would only clutter the application's stderr.
bool openLibraries(QString* error)
{
    // call_once sets the log level only after the first successful load, even if several encodings
    // begin at the same time.
    if (!Libav::load(error))
        return false;
    static std::once_flag quiet;
    std::call_once(quiet, [] { lib().av_log_set_level(AV_LOG_ERROR); });
    return true;
}

} // namespace

// Example: /a/b/take.1.wav becomes /a/b/take.1.m4a. A name with no dot, or whose only dot is its
// first character such as .wav, keeps the whole name and gains .m4a.
QString m4aPath(const QString& wav)
{
    const QFileInfo info(wav);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return info.dir().filePath((dot > 0 ? name.left(dot) : name) + QStringLiteral(".m4a"));
}

// Returns the path of the new M4A beside the source, or nullopt, with the message stored when
// error is non-null. An older output is removed first so it cannot pass for this run's result.
std::optional<QString> m4a(const QString& wav, QString* error)
{
    QString why;
    if (!openLibraries(&why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    const QString out = m4aPath(wav);
    QFile::remove(out);
    bool ok = false;
    {
        Transcoder transcoder(&why); // closes its files before a failed one is deleted
        ok = transcoder.run(wav, out);
    }
    // The transcoder has already been destroyed here, so the partial output is removed only after
    // its file is closed.
    if (!ok) {
        QFile::remove(out);
        if (error)
            *error = why;
        return std::nullopt;
    }
    return out;
}

// error is declared before m4a, so the string that m4a writes into outlives it.
struct Stream::Output
{
    QString error;
    M4AOutput m4a{&error};
};

// Opens a live encoder at path for 16000 Hz mono 16-bit samples. On failure it returns nullptr
// with the message, and the destroyed Stream removes the unfinished file.
std::unique_ptr<Stream> Stream::create(const QString& path, QString* error)
{
    if (!openLibraries(error))
        return nullptr;
    QFile::remove(path);
    std::unique_ptr<Stream> stream(new Stream(path));
    AVChannelLayout mono;
    // The default one-channel layout describes the incoming samples, which arrive as a single
    // plane.
    lib().av_channel_layout_default(&mono, 1);
    if (!stream->m_output->m4a.open(path, mono, AV_SAMPLE_FMT_S16, recordingRate)) {
        if (error)
            *error = stream->m_output->error;
        return nullptr;
    }
    return stream;
}

Stream::Stream(QString path)
    : m_path(std::move(path))
    , m_output(std::make_unique<Output>())
{
}

// The output is destroyed first, so its file is closed before an unfinished file is removed.
Stream::~Stream()
{
    const bool complete = m_finished;
    m_output.reset();
    if (!complete)
        QFile::remove(m_path);
}

bool Stream::write(const qint16* samples, qsizetype count, QString* error)
{
    // Mono S16 is one plane, so a pointer to this single pointer serves as the plane array.
    const auto* plane = reinterpret_cast<const uint8_t*>(samples);
    // Written out as it comes: little is left for the end, and a full disk
    // shows while recording rather than at the end.
    if (m_output->m4a.write(&plane, int(count)) && m_output->m4a.flush())
        return true;
    if (error)
        *error = m_output->error;
    return false;
}

bool Stream::finish(QString* error)
{
    // m_finished is set only on success, so the destructor keeps the file only when finishing
    // succeeded.
    if (m_output->m4a.finish()) {
        m_finished = true;
        return true;
    }
    if (error)
        *error = m_output->error;
    return false;
}

} // namespace AACEncoder
