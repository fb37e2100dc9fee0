#pragma once

#include "engine/WavWriter.h"
#include "platform/AudioBackend.h"
#include "platform/Clock.h"

#include <QAudioBuffer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The audio of one open microphone stream placed on the application's clock,
// and the part of it between two moments written to a recording. A sample's
// moment comes from counting the stream's frames from the earliest start any
// buffer's arrival, or the sound server's timing of its read (how long before
// the read its audio was captured), allows; so a buffer read late by a busy
// audio thread does not move it. Nothing captured before the stream opened is
// kept: audio a source delivers beyond what it could have captured since then
// (a source that sat idle holding audio) is backlog, dropped oldest first.
// No recording holds more than the time between its moments and the
// source's latency. Until a recording takes it, the last keepMs of audio are kept,
// so that a recording can begin at a moment already past. The writer gets
// audio only once it is holdBackMs old: the end of a recording is usually
// known before its later audio would have been written. Its first audio
// waits too, until the moments have settled: a backlog read late, in parts,
// places its first part too late until the rest has come, and a source that
// hands its audio over in long periods may have its first period read late
// and only the next one on time.
// Nothing that came is lost to the moments: when a recording's end has not
// come by the time it is finished (a source that hands its audio over in
// blocks of seconds, a clock that jumped), its span of the key's length ends
// with the last audio that did come. A source that begins to deliver only
// a while after its stream was opened (a monitor whose sink renders seconds
// ahead) owes the recording that while: it is silence, as a hole in the
// server's buffer is, so that the recording keeps the key's length.
// push() runs on the audio thread, everything else on the main thread.
class AudioTimeline final
{
public:
    static constexpr qint64 holdBackMs = 100;
    // The moments have settled when they have not moved by more than
    // settleJumpMs for settleMs, and a whole delivery of audio came after
    // they last moved. Buffers less than deliveryGapMs apart are one
    // delivery.
    static constexpr qint64 settleMs = 250;
    static constexpr double settleJumpMs = 5.0;
    static constexpr qint64 deliveryGapMs = 5;

    // What a source's timing may place before the stream opened, beyond
    // its stated latency, without being taken for backlog.
    static constexpr qint64 backlogSlackMs = 20;

    AudioTimeline(Clock& clock, qint64 keepMs);

    void push(const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing = std::nullopt);

    // From now on the audio from fromMs on (none: all that is kept) goes to
    // writer.
    void begin(std::shared_ptr<WavWriter> writer, std::optional<qint64> fromMs);
    // Nothing captured after untilMs goes to the writer; what came before
    // it goes now.
    void end(qint64 untilMs);
    // Whether the audio captured up to ms has arrived.
    bool reached(qint64 ms) const;
    // Calls arrived once (on the audio thread) when the audio captured up to
    // ms has arrived; replaces an earlier wish.
    void whenReached(qint64 ms, std::function<void()> arrived);
    // When the recording's first sample was captured; none while no audio
    // from its beginning on has arrived.
    std::optional<qint64> startMs() const;
    // No more audio comes: what it holds for the writer goes to it now.
    void complete();
    // Completes the writer's file without what it got past the end (read
    // late), and returns the 16 kHz frames it keeps. Called once no more
    // audio comes.
    qint64 finish();
    // The writer got audio past the end before the end was known, and so did
    // anything fed from it.
    bool overshot() const;

private:
    struct Block
    {
        qint64 first; // the stream's frame number of its first frame
        QAudioBuffer buffer;
        qint64 end() const { return first + buffer.frameCount(); }
    };

    qint64 frameAt(qint64 ms) const;
    // The most frames a recording may hold, once its end is known.
    qint64 mostFrames() const;
    // Drops what is placed before the stream could have captured it.
    void dropBacklog();
    bool settled(qint64 nowMs) const;
    bool reachedLocked(qint64 ms) const;
    void completeLocked();
    qint64 momentOf(qint64 frame) const;
    void flush(qint64 nowMs);

    Clock& m_clock;
    const qint64 m_keepMs;
    const qint64 m_openedMs; // when the stream was asked to start
    mutable std::mutex m_lock;
    int m_rate = 0;
    qint64 m_frames = 0;              // frames pushed so far
    std::optional<double> m_anchorMs; // the moment of frame 0
    qint64 m_movedAt = 0;             // when a buffer last moved it
    double m_movedTo = 0;             // where that buffer put it
    qint64 m_lastPushAt = 0;          // when the last buffer came
    qint64 m_deliveryAt = 0;          // when the last delivery's first buffer came
    qint64 m_wholeDeliveryAt = -1;    // the same for the last one known to have all come
    qint64 m_sourceLatencyMs = 0;     // the most the source stated
    std::deque<Block> m_kept;
    qint64 m_keptFrom = 0;            // the first frame not dropped
    qint64 m_backlog = 0;             // the frames before it that came are backlog
    qint64 m_backlogTold = 0;         // of them, those the log has heard of
    std::shared_ptr<WavWriter> m_writer;
    std::optional<qint64> m_fromMs;
    std::optional<qint64> m_untilMs;
    qint64 m_begin = 0;               // the first frame the writer gets
    double m_beginMs = 0;             // the moment the recording's span begins at
    qint64 m_appended = 0;            // frames the writer got, silence included
    std::optional<qint64> m_written;  // the next frame the writer gets, once the first is known
    qint64 m_overshoot = 0;           // frames written past the end
    bool m_finished = false;          // no more audio comes
    std::optional<qint64> m_wishMs;
    std::function<void()> m_arrived;
};
