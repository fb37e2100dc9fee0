/*
 * Reads and writes WAV audio for recordings. StoredFormat describes the sample layout, and header
 * builds the fixed canonical header for it. Stored opens a file by mapping it, walks its RIFF
 * chunks to find the format and data, and then decodes single channels or copies frame ranges
 * straight from the map into a new file. read and write convert whole files to and from
 * per-channel float vectors, with decode and encode doing the per-sample conversion. mendHeader
 * repairs the two size fields of a recording that was left unfinished.
 */
#include "engine/WavFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace WavFile {
namespace {

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xFFFE;

// Only 8, 16, 24 and 32-bit integer PCM and 32-bit float are accepted. Zero or negative rates and
// channel counts are rejected, which later code relies on.
bool supported(const StoredFormat& f)
{
    if (f.sampleRate <= 0 || f.channels <= 0)
        return false;
    if (f.isFloat)
        return f.bitsPerSample == 32;
    return f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
}

float decode(const uchar* p, const StoredFormat& f)
{
    switch (f.bitsPerSample) {
    case 8:
        // 8-bit samples are unsigned around 128, so 0 gives -1.0, 128 gives 0 and 255 gives about
        // 0.992.
        return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
        return float(qFromLittleEndian<qint16>(p)) / 32768.0f;
    case 24: {
        // The three bytes are placed in the top 24 bits and then shifted back arithmetically to
        // extend the sign. For example, FF FF FF becomes 0xFFFFFF00 >> 8, which is -1.
        const qint32 v = qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
        return float(v) / 8388608.0f;
    }
    default:
        if (f.isFloat)
            return qFromLittleEndian<float>(p);
        // The division is done in double because a float cannot hold every 32-bit value exactly.
        return float(double(qFromLittleEndian<qint32>(p)) / 2147483648.0);
    }
}

void encode(float x, uchar* p, const StoredFormat& f)
{
    auto scaled = [x](double full, double low, double high) {
        // The value is rounded and then clamped, so full scale does not overflow. At 16 bits, x =
        // 1.0 gives 32768, which is clamped to 32767, while -1.0 gives -32768.
        return std::clamp(std::nearbyint(double(x) * full), low, high);
    };
    switch (f.bitsPerSample) {
    case 8:
        // 128 is added back to make the sample unsigned, so x = 0 is stored as 128.
        p[0] = uchar(scaled(128.0, -128.0, 127.0) + 128.0);
        return;
    case 16:
        qToLittleEndian<qint16>(qint16(scaled(32768.0, -32768.0, 32767.0)), p);
        return;
    case 24: {
        const qint32 v = qint32(scaled(8388608.0, -8388608.0, 8388607.0));
        p[0] = uchar(v & 0xFF);
        p[1] = uchar((v >> 8) & 0xFF);
        p[2] = uchar((v >> 16) & 0xFF);
        return;
    }
    default:
        if (f.isFloat)
            qToLittleEndian<float>(x, p);
        else
            qToLittleEndian<qint32>(qint32(scaled(2147483648.0, -2147483648.0, 2147483647.0)), p);
    }
}

// Audio is what the user said: theirs alone, wherever it lies.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QByteArray header(const StoredFormat& f, quint32 dataBytes)
{
    QByteArray h(headerBytes, '\0');
    auto* p = reinterpret_cast<uchar*>(h.data());
    const quint16 blockAlign = quint16(f.channels * f.bitsPerSample / 8);
    memcpy(p, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes, that is, dataBytes plus 36. It is
    // capped at the 32-bit maximum.
    qToLittleEndian<quint32>(quint32(std::min<quint64>(quint64(dataBytes) + 36, 0xFFFFFFFFu)), p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(f.isFloat ? formatFloat : formatPcm, p + 20);
    qToLittleEndian<quint16>(quint16(f.channels), p + 22);
    qToLittleEndian<quint32>(quint32(f.sampleRate), p + 24);
    // The byte rate is the sample rate times the block align. For example, 16000 Hz mono 16-bit
    // has a block align of 2 and a byte rate of 32000.
    qToLittleEndian<quint32>(quint32(f.sampleRate) * blockAlign, p + 28);
    qToLittleEndian<quint16>(blockAlign, p + 32);
    qToLittleEndian<quint16>(quint16(f.bitsPerSample), p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return h;
}

bool mendHeader(const QString& path, bool* changed, QString* error)
{
    *changed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(error, file.errorString());
    const QByteArray old = file.read(headerBytes);
    // Both headers use the recording format, so a file is taken as a recording only when bytes 0
    // to 3 and 8 to 39 match exactly. The RIFF size at 4 and the data size at 40 are free to
    // differ.
    const QByteArray blank = header(recording, 0);
    // Everything but the two sizes must be the recorder's own header.
    if (old.size() != headerBytes || old.left(4) != blank.left(4) || old.mid(8, 32) != blank.mid(8, 32))
        return fail(error, QStringLiteral("not a recording"));
    const qint64 blockAlign = recording.channels * recording.bitsPerSample / 8;
    // The data length is whatever follows the header, limited so that the header plus the data
    // still fits a 32-bit size.
    const qint64 data = std::min<qint64>(file.size() - headerBytes, 0xFFFFFFFFll - headerBytes);
    // A torn trailing frame is dropped. For example, 1001 data bytes with a block align of 2
    // become 1000, and the file is cut to match.
    const qint64 whole = data - data % blockAlign;
    const QByteArray mended = header(recording, quint32(whole));
    // When the sizes already agree, nothing is written and changed stays false.
    if (mended == old && file.size() == headerBytes + whole)
        return true;
    if (!file.seek(0) || file.write(mended) != mended.size() || !file.resize(headerBytes + whole) || !file.flush())
        return fail(error, file.errorString());
    ::fsync(file.handle());
    *changed = true;
    return true;
}

bool Stored::open(const QString& path, QString* error)
{
    // m_file stays open for as long as this Stored exists, because m_data points into its map or
    // into m_owned.
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(error, m_file.errorString());
    const qint64 size = m_file.size();
    // Mapped, the samples cost no copy and no fresh memory.
    const uchar* map = size > 0 ? m_file.map(0, size) : nullptr;
    // When mapping fails, the whole file is read into m_owned instead, and the rest of the parse
    // reads from that copy the same way.
    if (!map && size > 0) {
        m_owned = m_file.readAll();
        map = reinterpret_cast<const uchar*>(m_owned.constData());
    }
    if (size < 12 || memcmp(map, "RIFF", 4) != 0 || memcmp(map + 8, "WAVE", 4) != 0)
        return fail(error, QStringLiteral("not a WAV file"));

    bool haveFormat = false;
    qint64 at = 12;
    while (at + 8 <= size) {
        const QByteArray id(reinterpret_cast<const char*>(map + at), 4);
        const qint64 length = qFromLittleEndian<quint32>(map + at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            // The first 16 bytes of the format chunk must be present both by its declared length
            // and in the file.
            if (length < 16 || body + 16 > size)
                return fail(error, QStringLiteral("the format chunk is cut short"));
            quint16 tag = qFromLittleEndian<quint16>(map + body);
            m_format.channels = qFromLittleEndian<quint16>(map + body + 2);
            m_format.sampleRate = int(qFromLittleEndian<quint32>(map + body + 4));
            m_format.bitsPerSample = qFromLittleEndian<quint16>(map + body + 14);
            // The extensible format keeps the real tag in the first two bytes of its sub-format at
            // offset 24. That is read only when the chunk is long enough to hold it.
            if (tag == formatExtensible && length >= 40 && body + 26 <= size)
                tag = qFromLittleEndian<quint16>(map + body + 24); // sub-format's first two bytes
            if (tag != formatPcm && tag != formatFloat)
                return fail(error, QStringLiteral("the audio is not PCM (format %1)").arg(tag));
            m_format.isFloat = tag == formatFloat;
            if (!supported(m_format))
                return fail(error, QStringLiteral("unsupported PCM layout"));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, QStringLiteral("the data comes before the format"));
            // Streams written without a final size say 0 or 0xFFFFFFFF: take what is there.
            qint64 bytes = size - body;
            // A declared length is trusted only as an upper bound on the bytes actually present.
            if (length != 0xFFFFFFFF && length > 0)
                bytes = std::min(bytes, length);
            // Frames are counted by integer division, so a partial final frame is ignored.
            m_frames = bytes / frameBytes();
            m_data = map + body;
            return true;
        }
        // Chunks are padded to an even length. For example, a chunk at 12 with length 17 is
        // followed by the next chunk at 12 + 8 + 17 + 1 = 38.
        at = body + length + (length & 1);
    }
    return fail(error, haveFormat ? QStringLiteral("no audio data") : QStringLiteral("no format chunk"));
}

int Stored::frameBytes() const
{
    return m_format.bitsPerSample / 8 * m_format.channels;
}

void Stored::decode(int channel, qint64 from, qint64 count, float* out) const
{
    const int stride = frameBytes();
    // Frames are interleaved, so the walk starts at the channel's offset inside frame from and
    // steps a whole frame each time. from + count must not exceed frames(), because nothing checks
    // it here.
    const uchar* p = m_data + from * stride + channel * (m_format.bitsPerSample / 8);
    for (qint64 i = 0; i < count; ++i, p += stride)
        out[i] = WavFile::decode(p, m_format);
}

bool Stored::writeFrames(const QString& path, const std::vector<std::pair<qint64, qint64>>& ranges,
                         QString* error) const
{
    quint64 dataBytes = 0;
    // Ranges are half-open frame spans, lower included and upper excluded. Empty or reversed
    // ranges add nothing and are skipped when copying.
    for (const auto& [lower, upper] : ranges)
        dataBytes += quint64(std::max<qint64>(0, upper - lower)) * quint64(frameBytes());
    if (dataBytes > 0xFFFFFFFFull - headerBytes)
        return fail(error, QStringLiteral("too long for a WAV file"));
    QFile file(path);
    // The ranges go straight from the map to the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, ownerOnly)
        || !file.setPermissions(ownerOnly))
        return fail(error, file.errorString());
    const QByteArray head = header(m_format, quint32(dataBytes));
    if (file.write(head) != head.size())
        return fail(error, file.errorString());
    for (const auto& [lower, upper] : ranges) {
        if (upper <= lower)
            continue;
        const qint64 bytes = (upper - lower) * frameBytes();
        if (file.write(reinterpret_cast<const char*>(m_data + lower * frameBytes()), bytes) != bytes)
            return fail(error, file.errorString());
    }
    return true;
}

bool read(const QString& path, Audio* audio, QString* error)
{
    Stored stored;
    if (!stored.open(path, error))
        return false;
    audio->format = stored.format();
    // Each channel becomes its own float vector of frames() samples, filled below by
    // deinterleaving.
    audio->channels.assign(std::size_t(stored.format().channels), std::vector<float>(std::size_t(stored.frames())));
    for (int c = 0; c < stored.format().channels; ++c)
        stored.decode(c, 0, stored.frames(), audio->channels[std::size_t(c)].data());
    return true;
}

bool write(const QString& path, const StoredFormat& format, const std::vector<std::vector<float>>& channels,
           QString* error)
{
    StoredFormat f = format;
    f.channels = int(channels.size());
    // supported rejects zero channels, so channels.front() below always has a channel to read.
    if (!supported(f))
        return fail(error, QStringLiteral("unsupported PCM layout"));
    // The frame count comes from the first channel, so every other channel must hold at least that
    // many samples.
    const std::size_t frames = channels.front().size();
    const int bytesPerSample = f.bitsPerSample / 8;
    const quint64 dataBytes = quint64(frames) * quint64(bytesPerSample) * quint64(f.channels);
    if (dataBytes > 0xFFFFFFFFull - headerBytes)
        return fail(error, QStringLiteral("too long for a WAV file"));

    QByteArray bytes = header(f, quint32(dataBytes));
    // The buffer is sized to the header plus all samples so that the encode loop can write in
    // place.
    bytes.resize(qsizetype(headerBytes + dataBytes));
    auto* p = reinterpret_cast<uchar*>(bytes.data()) + headerBytes;
    // Samples are interleaved frame by frame, one sample from each channel in turn.
    for (std::size_t i = 0; i < frames; ++i) {
        for (const auto& channel : channels) {
            encode(channel[i], p, f);
            p += bytesPerSample;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, file.errorString());
    return true;
}

} // namespace WavFile
