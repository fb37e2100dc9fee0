#pragma once

#include "engine/SampleRateConverter.h"

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Appends captured buffers of any rate, channel count and sample format to a
// recording file (16 kHz mono 16-bit WAV), taking the first channel. Shared by
// the audio thread (append) and the main thread (finish); its own lock keeps
// them apart, so finish() counts every buffer appended before it.
//
// A recording never depends on its disk: what the file cannot take (a full
// disk) is kept in memory and written as soon as the file takes it again; if
// at the end the file still lacks some of it, or its folder went away, the
// whole recording is written anew (its folder made again, else the fallback
// folder of recordings).
class WavWriter final
{
public:
    // Creates the file, in the fallback folder of recordings when path's
    // folder cannot take it. When neither can (the reason in error), the
    // recording is held in memory and written whole at finish(), in path's
    // folder or else the fallback folder.
    static std::shared_ptr<WavWriter> create(const QString& path, QString* error);
    // Writes to an open, seekable device instead of a file of its own.
    explicit WavWriter(std::unique_ptr<QIODevice> device);
    ~WavWriter();

    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Also hands the samples of every block recorded to sink (on the thread
    // that appended them), whether the file has taken them yet or not. Any
    // thread; finish() drops it.
    using Sink = std::function<void(const qint16* samples, qsizetype count)>;
    void setSink(Sink sink);

    // Audio thread.
    void append(const QAudioBuffer& buffer);
    // Drains the resampler, drops the last dropFrames frames (written past
    // the recording's end) and the first dropHeadFrames (written before its
    // beginning), in whose place silenceFrames of silence begin it (the file
    // is then written anew), completes the header, closes the file and
    // returns the 16 kHz frames it keeps. Later calls write nothing and
    // return the same.
    qint64 finish(qint64 dropFrames = 0, qint64 dropHeadFrames = 0, qint64 silenceFrames = 0);

    // Where the recording is: the file it was created as, or where finish()
    // wrote it anew. Empty for a device.
    QString path() const;
    // After finish(): whether every frame is in the file at path(). When not,
    // the missing part is still held in memory (no disk could take it).
    bool isWhole() const;

private:
    void write(const std::vector<float>& samples);
    // Writes what memory holds to the file; false when the file refused.
    bool flushHeld();
    // Whether the file still lies at m_path (its folder was not moved or removed).
    bool fileStillThere() const;
    // Writes the whole recording to a new file of the same name in folder.
    bool writeAnew(const QString& folder, QString* error, qint64 skipBytes = 0, qint64 silenceBytes = 0);
    void relocate();

    mutable std::mutex m_lock;
    std::unique_ptr<QIODevice> m_file;
    QString m_path;
    std::optional<SampleRateConverter> m_converter;
    QAudioFormat m_inputFormat;
    std::vector<float> m_input;
    std::vector<float> m_resampled;
    std::vector<qint16> m_pcm;
    QByteArray m_output;
    QByteArray m_held;     // samples the file has not taken yet, in order
    Sink m_sink;
    qint64 m_frames = 0;    // every frame recorded, in the file or held
    qint64 m_fileBytes = 0; // sample bytes in the file
    bool m_refusing = false; // the file refuses writes; told once per run
    bool m_whole = true;
    bool m_inMemory = false; // no file could be made yet
};
