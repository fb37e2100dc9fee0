#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>
#include <vector>

// Reading and writing whole PCM WAV files as per-channel float samples (full
// scale 1.0). Reads 8-bit unsigned, 16/24/32-bit signed and 32-bit float
// PCM, walking the chunk list; writes back in any of those stored formats.
namespace WavFile {

struct StoredFormat
{
    int sampleRate = 16000;
    int channels = 1;
    int bitsPerSample = 16;
    bool isFloat = false;
    bool operator==(const StoredFormat&) const = default;
};

// The recording format: 16 kHz, mono, 16-bit signed little-endian.
inline constexpr StoredFormat recording{};
inline constexpr int headerBytes = 44;

struct Audio
{
    StoredFormat format;
    std::vector<std::vector<float>> channels; // one array per channel, equal lengths
    qint64 frames() const { return channels.empty() ? 0 : qint64(channels.front().size()); }
};

// The canonical 44-byte header for dataBytes bytes of samples.
QByteArray header(const StoredFormat& format, quint32 dataBytes);

// Sets the sizes in the header of a recording (the recording format, one
// data chunk after the canonical header) to what the file holds, as a
// crash leaves them at 0; a half sample at the end is cut. Returns whether
// the header was changed; false with a reason in error when it is not such
// a file or cannot be written.
bool mendHeader(const QString& path, bool* changed, QString* error);

// A WAV file's samples as they are stored, mapped from the file (read
// whole where it cannot be mapped), for work that does not need them all
// as floats at once.
class Stored
{
public:
    // False with a reason in error as for read().
    bool open(const QString& path, QString* error);
    const StoredFormat& format() const { return m_format; }
    qint64 frames() const { return m_frames; }
    // count samples of channel from frame from on, full scale 1.0.
    void decode(int channel, qint64 from, qint64 count, float* out) const;
    // Writes a WAV file of these frames in this format, byte for byte: each
    // range [first, second) in turn.
    bool writeFrames(const QString& path, const std::vector<std::pair<qint64, qint64>>& ranges,
                     QString* error) const;

private:
    int frameBytes() const;

    QFile m_file;
    QByteArray m_owned;
    StoredFormat m_format;
    const uchar* m_data = nullptr;
    qint64 m_frames = 0;
};

// False with a reason in error when the file is missing, not a WAV, or in a
// format this reader does not know. A data chunk cut short yields the whole
// frames that are there.
bool read(const QString& path, Audio* audio, QString* error);
// Writes all frames in the given stored format (channels as in audio).
bool write(const QString& path, const StoredFormat& format, const std::vector<std::vector<float>>& channels,
           QString* error);

} // namespace WavFile
