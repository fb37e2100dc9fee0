/*
 * Turns a phone's uploaded audio bytes into a 16 kHz mono 16-bit PCM WAV file using the
 * dynamically loaded libav functions. convertToWav stores the upload in an owner-only file in the
 * recordings folder. convert then opens it with format and protocol whitelists, checks the
 * stream's codec against a list of phone codecs, decodes packet by packet and resamples each frame
 * into fixed-size blocks that WavOutput appends. WavOutput writes a placeholder header first,
 * rewrites it with the real sizes in finish, and refuses data past the length limit. Problems are
 * thrown as Failure and turned by convertToWav into a Conversion failure kind; the upload copy is
 * removed after success or Failure, and the WAV only on Failure.
 */
#include "phone/PhoneAudio.h"

#include "core/Config.h"
#include "core/RecordingsFolder.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "phone/PhoneHttp.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtEndian>

#include "platform/linux/Libav.h"

#include <memory>
#include <stdexcept>

namespace PhoneAudio {

namespace {

const Libav& lib()
{
    return Libav::loaded();
}

constexpr int targetRate = 16000;
// Output samples per swr_convert call; at 16 kHz mono that is 8192 samples, a little over half a
// second.
constexpr int blockFrames = 8192;

// What phones and their shortcuts upload; nothing else is even probed.
constexpr char allowedFormats[] = "wav,w64,mov,mp4,m4a,3gp,aac,caf,mp3,ogg,matroska,webm,flac,amr";

// A second gate after the format whitelist: even a permitted container is refused in convert
// unless its audio stream uses one of these codecs.
bool isPhoneCodec(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_PCM_S16LE: case AV_CODEC_ID_PCM_S16BE: case AV_CODEC_ID_PCM_S24LE: case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE: case AV_CODEC_ID_PCM_S32BE: case AV_CODEC_ID_PCM_F32LE: case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE: case AV_CODEC_ID_PCM_U8: case AV_CODEC_ID_PCM_ALAW: case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_AAC: case AV_CODEC_ID_AAC_LATM: case AV_CODEC_ID_MP3: case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_OPUS: case AV_CODEC_ID_VORBIS: case AV_CODEC_ID_FLAC: case AV_CODEC_ID_AMR_NB:
    case AV_CODEC_ID_AMR_WB: case AV_CODEC_ID_ADPCM_IMA_QT:
        return true;
    default:
        return false;
    }
}

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Its message names the limit in minutes, so a 1200-second limit reads as 20 minutes. convertToWav
// tells it apart from other Failures by its type.
struct TooLong : Failure
{
    TooLong()
        : Failure("the recording is longer than " + std::to_string(longestSeconds / 60) + " minutes")
    {
    }
};

// 16-bit mono at 16 kHz is 32000 bytes per second, so the 1200-second limit allows 38,400,000
// bytes of samples.
constexpr quint64 longestDataBytes = quint64(longestSeconds) * targetRate * 2;

QString describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    lib().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void check(int code, const char* what)
{
    // Negative values are libav errors; zero and positive results, such as a stream index, pass.
    if (code < 0)
        throw Failure(std::string(what) + ": " + describe(code).toStdString());
}

// unique_ptr deleters for the libav free functions, which take the address of the pointer.
struct FormatCloser { void operator()(AVFormatContext* c) const { lib().avformat_close_input(&c); } };
struct CodecFreer { void operator()(AVCodecContext* c) const { lib().avcodec_free_context(&c); } };
struct SwrFreer { void operator()(SwrContext* c) const { lib().swr_free(&c); } };
struct PacketFreer { void operator()(AVPacket* p) const { lib().av_packet_free(&p); } };
struct FrameFreer { void operator()(AVFrame* f) const { lib().av_frame_free(&f); } };

// A standard 44-byte PCM WAV header: the RIFF size is 36 plus the data size, followed by a 16-byte
// fmt chunk with format 1 (PCM), one channel, 16000 Hz, 32000 bytes per second, 2-byte blocks and
// 16 bits.
QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray header(44, '\0');
    char* h = header.data();
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, h + at); };
    const auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, h + at); };
    memcpy(h, "RIFF", 4);
    put32(4, 36 + dataBytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, targetRate);
    put32(28, targetRate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(h + 36, "data", 4);
    put32(40, dataBytes);
    return header;
}

class WavOutput final
{
public:
    explicit WavOutput(const QString& path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw Failure("the WAV file cannot be written: " + m_file.errorString().toStdString());
        // A placeholder with a zero data size; finish rewrites it once the length is known.
        write(wavHeader(0).constData(), 44);
    }

    void samples(const int16_t* data, int count)
    {
        // Checked before writing, so the file never holds more than the limit; count is in samples
        // of 2 bytes each.
        if (m_dataBytes + quint64(count) * 2 > longestDataBytes)
            throw TooLong();
        write(reinterpret_cast<const char*>(data), qint64(count) * 2);
        m_dataBytes += quint64(count) * 2;
    }

    // 64000 bytes of data give 2.0 seconds.
    double seconds() const { return double(m_dataBytes) / (targetRate * 2); }

    void finish()
    {
        // The RIFF size field is 32 bits and holds 36 plus the data size, so larger data cannot be
        // described.
        if (m_dataBytes > 0xFFFFFFFFull - 36)
            throw Failure("the recording is too long for a WAV file");
        if (!m_file.seek(0))
            throw Failure("the WAV file cannot be written");
        write(wavHeader(quint32(m_dataBytes)).constData(), 44);
        m_file.close();
    }

private:
    void write(const char* data, qint64 size)
    {
        if (m_file.write(data, size) != size)
            throw Failure("the WAV file cannot be written: " + m_file.errorString().toStdString());
    }

    QFile m_file;
    quint64 m_dataBytes = 0;
};

// Returns the length of the written recording in seconds.
double convert(const QString& input, const QString& output)
{
    // Loading comes before any other libav call, and its reason text becomes the failure message.
    if (QString why; !Libav::load(&why))
        throw Failure(why.toStdString());
    // The whitelists restrict probing to the listed containers and reading to local files;
    // avformat_open_input consumes the entries it used, and the rest are freed.
    AVDictionary* options = nullptr;
    lib().av_dict_set(&options, "format_whitelist", allowedFormats, 0);
    lib().av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawFormat = nullptr;
    const int opened = lib().avformat_open_input(&rawFormat, QFile::encodeName(input).constData(), nullptr, &options);
    lib().av_dict_free(&options);
    check(opened, "the audio cannot be opened");
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    check(lib().avformat_find_stream_info(format.get(), nullptr), "the audio cannot be read");

    const AVCodec* codec = nullptr;
    const int stream = lib().av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    check(stream, "no audio in the upload");
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    // A null codec means no decoder is available for the stream.
    if (!codec || !isPhoneCodec(parameters->codec_id))
        throw Failure("the audio is not of a kind a phone sends");

    std::unique_ptr<AVCodecContext, CodecFreer> decoder(lib().avcodec_alloc_context3(codec));
    if (!decoder)
        throw Failure("out of memory");
    check(lib().avcodec_parameters_to_context(decoder.get(), parameters), "the audio cannot be decoded");
    check(lib().avcodec_open2(decoder.get(), codec, nullptr), "the audio cannot be decoded");
    // An unspecified or empty channel layout is replaced with the default layout for that many
    // channels, at least one, so the resampler gets a layout it can mix down to mono.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0) {
        const int channels = std::max(1, decoder->ch_layout.nb_channels);
        lib().av_channel_layout_uninit(&decoder->ch_layout);
        lib().av_channel_layout_default(&decoder->ch_layout, channels);
    }

    WavOutput wav(output);
    std::unique_ptr<SwrContext, SwrFreer> resampler;
    std::vector<int16_t> block(blockFrames);
    // The resampler is made on the first decoded frame, from that frame's sample format and rate;
    // a null frame flushes it.
    const auto drain = [&](const AVFrame* frame) {
        if (!resampler) {
            SwrContext* raw = nullptr;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            check(lib().swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, targetRate, &decoder->ch_layout,
                                            AVSampleFormat(frame ? frame->format : decoder->sample_fmt),
                                            frame ? frame->sample_rate : decoder->sample_rate, 0, nullptr),
                  "the audio cannot be converted");
            resampler.reset(raw);
            check(lib().swr_init(resampler.get()), "the audio cannot be converted");
        }
        const uint8_t** in = frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr;
        int inFrames = frame ? frame->nb_samples : 0;
        // Only the first call feeds the frame; later calls pass no input and collect what swr
        // still buffers, until a call returns less than a full block. An output of 20000 samples
        // comes out as 8192, 8192 and 3616.
        for (;;) {
            uint8_t* out = reinterpret_cast<uint8_t*>(block.data());
            const int made = lib().swr_convert(resampler.get(), &out, blockFrames, in, inFrames);
            check(made, "the audio cannot be converted");
            wav.samples(block.data(), made);
            in = nullptr;
            inFrames = 0;
            if (made < blockFrames)
                break;
        }
    };

    std::unique_ptr<AVPacket, PacketFreer> packet(lib().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(lib().av_frame_alloc());
    if (!packet || !frame)
        throw Failure("out of memory");
    // Takes every frame the decoder has ready; EAGAIN means it needs another packet, and EOF means
    // it is drained.
    const auto receive = [&] {
        for (;;) {
            const int got = lib().avcodec_receive_frame(decoder.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "the audio cannot be decoded");
            drain(frame.get());
            lib().av_frame_unref(frame.get());
        }
    };
    for (;;) {
        const int read = lib().av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        check(read, "the audio cannot be read");
        // Packets from other streams, such as video, are dropped.
        if (packet->stream_index == stream) {
            const int sent = lib().avcodec_send_packet(decoder.get(), packet.get());
            lib().av_packet_unref(packet.get());
            check(sent, "the audio cannot be decoded");
            receive();
        } else {
            lib().av_packet_unref(packet.get());
        }
    }
    // A null packet puts the decoder into draining mode, so receive collects its last frames.
    check(lib().avcodec_send_packet(decoder.get(), nullptr), "the audio cannot be decoded");
    receive();
    // Skipped when no frame was decoded, since there is then no resampler; the WAV is then left
    // with no data and 0 seconds.
    if (resampler)
        drain(nullptr);
    wav.finish();
    return wav.seconds();
}

QString temporaryPath(const QString& extension)
{
    return QDir(RecordingsFolder::forNew()).filePath(RecordingsFolder::newName(QUuid::createUuid(), extension, true));
}

} // namespace

// Picks the stored upload's extension by substring, checked in this order: "audio/x-caf" gives
// caf, "audio/mpeg" gives mp3, and anything unmatched, including an empty type, gives m4a.
QString fileExtension(const QString& contentType)
{
    const QString type = contentType.toLower();
    if (type.contains(QLatin1String("wav")))
        return QStringLiteral("wav");
    if (type.contains(QLatin1String("aac")))
        return QStringLiteral("aac");
    if (type.contains(QLatin1String("caf")))
        return QStringLiteral("caf");
    if (type.contains(QLatin1String("mpeg")) || type.contains(QLatin1String("mp3")))
        return QStringLiteral("mp3");
    return QStringLiteral("m4a");
}

Conversion convertToWav(const QByteArray& data, const QString& contentType)
{
    // Each path gets a fresh UUID name, so the upload and the WAV get distinct files.
    const QString input = temporaryPath(fileExtension(contentType));
    const QString output = temporaryPath(QStringLiteral("wav"));
    Conversion conversion;
    try {
        {
            // Recordings are private: the files are the user's alone.
            QFile file(input);
            // NewOnly refuses to overwrite an existing file; the inner scope closes the file
            // before libav opens it.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                || file.write(data) != data.size())
                throw Failure("the upload cannot be stored: " + file.errorString().toStdString());
        }
        conversion.seconds = convert(input, output);
        conversion.path = output;
    } catch (const Failure& failure) {
        Log::write(QStringLiteral("could not read the phone audio (") + Log::loggable(contentType)
                   + QStringLiteral("): ") + QString::fromStdString(failure.what()));
        QFile::remove(output);
        conversion.failure = dynamic_cast<const TooLong*>(&failure) ? Conversion::Failure::TooLong
                                                                    : Conversion::Failure::Unreadable;
    }
    // The upload copy is removed whether or not the conversion succeeded.
    QFile::remove(input);
    return conversion;
}

QString tooLongText()
{
    // Compilation stops if the limit changes, since the sentence names 20 minutes.
    static_assert(longestSeconds == 20 * 60, "the sentence names the limit");
    return L10n::tr("The recording is longer than 20 minutes.");
}

} // namespace PhoneAudio
