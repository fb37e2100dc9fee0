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
#include <vector>

// The audio of one open microphone stream placed on the application's clock,
// and the part of it between two moments written to a recording. A sample's
// moment comes from counting the stream's frames from the earliest start any
// buffer's arrival, or the sound server's timing of its read (how long before
// the read its audio was captured), allows; so a buffer read late by a busy
// audio thread does not move it. Nothing captured before the stream opened is
// kept: audio a source delivers beyond what it could have captured since then
// (a source that sat idle holding audio) is backlog, dropped oldest first.
// No recording holds more than the time between its moments and the
// source's latency. Until a recording takes it, the last keepMs of audio are
// kept, so that a recording can begin at a moment already past.
//
// The span is decided by time, never by which read came first: a recording's
// first sample is chosen only once the moments have settled, whether or not
// its end is known by then (the first reads of a burst place it later than
// the rest of the burst does), and its stop waits until the audio up to the
// end has come and settled too. The writer gets audio only once it is
// holdBackMs old. Audio that cannot be placed inside the span is left out:
// an end whose audio never came ends the recording with the last audio that
// came after its beginning, never with earlier audio. Time the source did not
// fill is silence: the while a source takes to deliver after its stream
// opened, the time it was suspended, after which its audio is placed afresh
// (what it then hands over at once from before is backlog too), and the
// time it dropped out: audio that comes after a gap, newer than counting the
// frames places it, and never followed by a read that catches up, is placed
// at its own moment, never moved earlier to close the gap.
// push() and resumed() run on the audio thread, everything else on the main
// thread.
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
    // A first delivery that comes this soon after the stream opened was
    // waiting for it.
    static constexpr qint64 waitingMs = 100;
    // How much longer than the source's longest gap between deliveries, or
    // its stated latency, a stop waits for the audio up to its end.
    static constexpr qint64 tailMarginMs = 3000;
    // Audio newer than the stream's count places it by this much, for as
    // long as the moments take to settle, follows a gap in the source.
    static constexpr qint64 dropoutMs = 300;
    // A move of the moments this small does not wait for another delivery
    // to confirm it: a source whose deliveries come seconds apart would
    // otherwise hold a stop that long.
    static constexpr qint64 smallMoveMs = 30;

    AudioTimeline(Clock& clock, qint64 keepMs);

    void push(const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing = std::nullopt);
    // The source delivers again after it was suspended.
    void resumed();

    // From now on the audio from fromMs on (none: all that is kept) goes to
    // writer.
    void begin(std::shared_ptr<WavWriter> writer, std::optional<qint64> fromMs);
    // Nothing captured after untilMs goes to the writer; what came before
    // it goes now.
    void end(qint64 untilMs);
    // Whether the recording's span up to ms is known: its beginning chosen,
    // the audio captured up to ms arrived, and the moments settled.
    bool known(qint64 ms);
    // Calls arrived once (on the audio thread) when a push makes the span up
    // to ms known; replaces an earlier wish.
    void whenKnown(qint64 ms, std::function<void()> arrived);
    // How long a stop may wait for the audio up to its end: the source's
    // longest gap between deliveries so far, or its stated latency, and a
    // margin.
    qint64 tailWaitMs() const;
    // When the recording's first sample was captured; none while no audio
    // from its beginning on has arrived.
    std::optional<qint64> startMs() const;
    // No more audio comes: what it holds for the writer goes to it now.
    void complete();
    // Completes the writer's file without what it got past the end (read
    // late), and returns the 16 kHz frames it keeps. Called once no more
    // audio comes. Logs the backlog dropped, once.
    qint64 finish();
    // The writer got audio outside the span before the span was known (past
    // the end, or before a beginning that later audio placed later), and so
    // did anything fed from it.
    bool overshot() const;
    // Whether the recording got any of the source's own audio: none when
    // nothing came from its beginning on, only silence for time unfilled.
    bool heardAnything() const;
    // How much of the recording's span the source left empty, once finished:
    // its dropouts, and the end its audio never reached.
    qint64 missingMs() const;

private:
    // Stream frames [from, to) went to the writer at its frame at.
    struct Written
    {
        qint64 at;
        qint64 from;
        qint64 to;
    };
    struct Block
    {
        qint64 first; // the stream's frame number of its first frame
        QAudioBuffer buffer;
        qint64 end() const { return first + buffer.frameCount(); }
    };

    qint64 frameAt(qint64 ms) const;
    qint64 momentOf(qint64 frame) const;
    // The most frames a recording may hold, once its end is known.
    qint64 mostFrames() const;
    // What the writer got before the span's beginning, as the moments place
    // it now: its frames, silence for time left empty included, and of them
    // the source's own. Nothing while that audio is closer to the beginning
    // than the moments settle.
    struct Headstart
    {
        qint64 frames = 0;
        qint64 heard = 0;
    };
    Headstart headstart() const;
    // Drops what is placed before the stream could have captured it.
    void dropBacklog(qint64 nowMs);
    bool settled(qint64 nowMs) const;
    // Audio after a gap kept placing itself later than the count does, long
    // enough that no late read explains it.
    bool gapConfirmed(qint64 nowMs) const;
    // The stream's audio before the gap goes to the writer; what came from
    // the gap on is placed at its own moments, after silence.
    void splitAtGap(qint64 nowMs);
    bool reachedLocked(qint64 ms) const;
    bool knownLocked(qint64 ms, qint64 nowMs) const;
    void completeLocked();
    // Chooses where the recording's audio of this stretch of the stream
    // begins, with silence for the time before it the source left empty.
    void chooseBeginning();
    void flush(qint64 nowMs);
    // Writes out the current stretch whole; later audio continues after it.
    void closeStretch(qint64 nowMs);
    void appendSilence(qint64 frames);
    // The stream's audio so far is done with: the writer gets its part, and
    // what comes next is placed afresh, opened at nowMs.
    void startAfresh(qint64 nowMs);

    Clock& m_clock;
    const qint64 m_keepMs;
    const qint64 m_streamOpenedMs;    // when the stream was asked to start
    qint64 m_openedMs;                // the same, or when the source last resumed
    std::optional<qint64> m_resumedAt; // when it last resumed
    mutable std::mutex m_lock;
    QAudioFormat m_format;            // of the last buffer
    int m_rate = 0;
    qint64 m_frames = 0;              // frames pushed since it was opened or resumed
    std::optional<double> m_anchorMs; // the moment of frame 0
    qint64 m_movedAt = 0;             // when a buffer last moved it
    double m_movedTo = 0;             // where that buffer put it
    double m_moveMs = -1;             // by how much; -1 for its first placement
    qint64 m_lastPushAt = 0;          // when the last buffer came
    qint64 m_deliveryAt = 0;          // when the last delivery's first buffer came
    qint64 m_wholeDeliveryAt = -1;    // the same for the last one known to have all come
    qint64 m_longestGapMs = 0;        // between deliveries, or from opening to the first
    qint64 m_sourceLatencyMs = 0;     // the most the source stated
    bool m_resumed = false;           // the next buffer is the first since the source resumed
    bool m_firstDelivery = true;      // the buffers so far came in one delivery
    std::deque<Block> m_kept;
    qint64 m_keptFrom = 0;            // the first frame not dropped
    qint64 m_backlog = 0;             // the frames before it that came are backlog
    double m_backlogSeconds = 0;      // of stretches before a resume
    std::shared_ptr<WavWriter> m_writer;
    std::optional<qint64> m_fromMs;
    std::optional<qint64> m_untilMs;
    // Where this stretch's audio for the writer goes on from, once a stretch
    // before it had its beginning chosen: the moment the writer's audio ends.
    std::optional<double> m_continueMs;
    qint64 m_begin = 0;               // the first frame the writer gets
    double m_beginMs = 0;             // the moment the recording's span begins at
    qint64 m_appended = 0;            // frames the writer got, silence included
    qint64 m_heard = 0;               // of them, the source's own
    std::optional<qint64> m_written;  // the next frame the writer gets, once the first is known
    qint64 m_overshoot = 0;           // frames written past the end
    qint64 m_headstart = 0;           // frames written before the beginning, as it was placed at last
    qint64 m_headstartHeard = 0;      // of them, the source's own
    std::vector<Written> m_writtenRanges; // of the first stretch
    bool m_finished = false;          // no more audio comes
    // A gap not yet confirmed: the first frame after it, where the audio
    // from there on places the anchor, and when that last moved.
    std::optional<qint64> m_gapFrom;
    double m_gapAnchorMs = 0;
    qint64 m_gapMovedAt = 0;
    bool m_afterGap = false; // split at a gap, with no timing as new as its audio since
    // The moments the source left empty, [from, to), and when its audio ended.
    std::vector<std::pair<double, double>> m_gaps;
    qint64 m_lateStartMs = 0; // from the span's beginning to the source's first audio
    qint64 m_missingMs = 0;
    std::optional<qint64> m_wishMs;
    std::function<void()> m_arrived;
};
