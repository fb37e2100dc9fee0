#include "engine/AudioTimeline.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double recordingRate = 16000.0;

// Frames [from, to) of a block, as a buffer of their own.
QAudioBuffer slice(const QAudioBuffer& buffer, qint64 from, qint64 to)
{
    const QAudioFormat format = buffer.format();
    const int frameBytes = format.bytesPerFrame();
    const QByteArray bytes(buffer.constData<char>() + from * frameBytes, qsizetype((to - from) * frameBytes));
    return QAudioBuffer(bytes, format);
}

QAudioBuffer silence(const QAudioFormat& format, qint64 frames)
{
    const char zero = format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0);
    return QAudioBuffer(QByteArray(qsizetype(frames * format.bytesPerFrame()), zero), format);
}

} // namespace

AudioTimeline::AudioTimeline(Clock& clock, qint64 keepMs)
    : m_clock(clock)
    , m_keepMs(keepMs)
    , m_streamOpenedMs(clock.monotonicMs())
    , m_openedMs(m_streamOpenedMs)
{
}

qint64 AudioTimeline::frameAt(qint64 ms) const
{
    return qint64(std::llround((double(ms) - *m_anchorMs) * m_rate / 1000.0));
}

qint64 AudioTimeline::momentOf(qint64 frame) const
{
    return qint64(std::llround(*m_anchorMs + double(frame) * 1000.0 / m_rate));
}

void AudioTimeline::push(const QAudioBuffer& buffer, const std::optional<AudioInputStream::Timing>& timing)
{
    const qint64 now = m_clock.monotonicMs();
    std::unique_lock guard(m_lock);
    const qint64 frames = buffer.frameCount();
    if (frames <= 0 || buffer.format().sampleRate() <= 0 || m_finished)
        return;
    if (std::exchange(m_resumed, false) || (timing && timing->resumed))
        startAfresh(now);
    m_format = buffer.format();
    m_rate = m_format.sampleRate();
    const qint64 before = m_frames;
    m_kept.push_back({m_frames, buffer});
    m_frames += frames;
    // A buffer that comes a while after the last one begins a new delivery:
    // the one before it has all come.
    const bool first = !m_anchorMs;
    const bool delivery = first || now - m_lastPushAt >= deliveryGapMs;
    // Audio that was all backlog places nothing after it: a stream opened
    // while its source had dropped out gets what the source held, then
    // nothing for a while. Until the recording's beginning is chosen, the
    // next delivery is placed as a first one; after, a gap tells.
    const bool afresh = delivery && !first && !m_written && before > 0 && m_backlog >= before;
    if (delivery) {
        m_firstDelivery = first;
        m_longestGapMs = std::max(m_longestGapMs, now - (first ? m_openedMs : m_lastPushAt));
        m_wholeDeliveryAt = first ? -1 : m_deliveryAt;
        m_deliveryAt = now;
    }
    m_lastPushAt = now;
    // Its last frame was captured at the latest now; the server may say it
    // was earlier (read late). Its word is taken only for earlier: between
    // two of its reports a burst of audio looks newer than it is.
    const double arrival = double(now) - double(m_frames) * 1000.0 / m_rate;
    double anchor = arrival;
    // An age the server extrapolated from a report older than the audio
    // counts the time the source may have left empty since: after a gap it
    // is not taken until a report as new as the audio comes.
    const bool extrapolated = timing && timing->extrapolated;
    if (afresh)
        m_afterGap = true;
    if (timing && !timing->extrapolated)
        m_afterGap = false;
    if (timing && !(extrapolated && (m_gapFrom || m_afterGap)))
        anchor = std::min(anchor, double(now) - double(timing->ageUs) / 1000.0 - double(before) * 1000.0 / m_rate);
    if (timing)
        m_sourceLatencyMs = std::max(m_sourceLatencyMs, timing->sourceLatencyUs / 1000);
    // Whether the audio is newer than placed: by its arrival, when the
    // server's word on it may be stale.
    const double fresh = extrapolated ? arrival : anchor;
    if (first || afresh) {
        m_anchorMs = anchor;
        m_gapFrom.reset();
        // What the backlog's placement left out beyond it is placed anew.
        m_keptFrom = std::min(m_keptFrom, before);
    } else if (fresh >= *m_anchorMs + dropoutMs) {
        anchor = fresh;
        // Newer than the count places it: a read that has not caught up yet,
        // or the source left a gap. Held apart until a later read tells.
        if (!m_gapFrom && delivery) {
            m_gapFrom = before;
            m_gapAnchorMs = anchor;
            m_gapMovedAt = now;
        } else if (m_gapFrom && anchor < m_gapAnchorMs) {
            if (anchor < m_gapAnchorMs - settleJumpMs)
                m_gapMovedAt = now;
            m_gapAnchorMs = anchor;
        }
    } else {
        // The reads caught up: no audio was missing.
        m_gapFrom.reset();
        m_anchorMs = std::min(*m_anchorMs, anchor);
    }
    // Small moves count from where the last big one left it, so that a
    // backlog read in small pieces still moves it.
    if (first || afresh || *m_anchorMs < m_movedTo - settleJumpMs) {
        m_moveMs = first || afresh ? -1.0 : m_movedTo - *m_anchorMs;
        m_movedAt = now;
        m_movedTo = *m_anchorMs;
    }
    dropBacklog(now);
    flush(now);
    if (m_arrived && m_wishMs && knownLocked(*m_wishMs, now)) {
        const std::function<void()> arrived = std::exchange(m_arrived, nullptr);
        m_wishMs.reset();
        guard.unlock();
        arrived();
    }
}

void AudioTimeline::resumed()
{
    std::lock_guard guard(m_lock);
    m_resumed = true;
}

void AudioTimeline::startAfresh(qint64 nowMs)
{
    if (m_anchorMs) {
        if (m_writer) {
            // All this stretch will ever hold has come.
            closeStretch(nowMs);
        }
        m_backlogSeconds += double(m_backlog) / m_rate;
    }
    m_frames = 0;
    m_anchorMs.reset();
    m_movedAt = 0;
    m_movedTo = 0;
    m_deliveryAt = 0;
    m_wholeDeliveryAt = -1;
    m_kept.clear();
    m_keptFrom = 0;
    m_backlog = 0;
    m_written.reset();
    m_firstDelivery = true;
    m_gapFrom.reset();
    m_resumedAt = nowMs;
    m_openedMs = nowMs;
}

void AudioTimeline::dropBacklog(qint64 nowMs)
{
    // A source that resumed captured nothing before it did, whatever it
    // says it holds.
    const qint64 allowance = m_resumedAt ? 0 : m_sourceLatencyMs + backlogSlackMs;
    qint64 backlog = frameAt(m_openedMs - allowance);
    // A first delivery that was waiting when the stream opened, holds audio
    // from before it (whatever latency the source states: a pipe states what
    // it holds), and whose newest audio its arrival places (nothing says it
    // was read late) was held whole: its newest part too may be from before
    // the stream opened.
    if (m_firstDelivery && frameAt(m_openedMs - backlogSlackMs) > 0 && m_deliveryAt - m_openedMs < waitingMs
        && nowMs - momentOf(m_frames) < backlogSlackMs)
        backlog = m_frames;
    m_backlog = std::max(m_backlog, std::min(backlog, m_frames));
    if (backlog <= m_keptFrom)
        return;
    m_keptFrom = backlog;
    while (!m_kept.empty() && m_kept.front().end() <= m_keptFrom)
        m_kept.pop_front();
}

void AudioTimeline::whenKnown(qint64 ms, std::function<void()> arrived)
{
    std::lock_guard guard(m_lock);
    m_wishMs = ms;
    m_arrived = std::move(arrived);
}

void AudioTimeline::begin(std::shared_ptr<WavWriter> writer, std::optional<qint64> fromMs)
{
    std::lock_guard guard(m_lock);
    m_writer = std::move(writer);
    m_fromMs = fromMs;
    flush(m_clock.monotonicMs());
}

void AudioTimeline::end(qint64 untilMs)
{
    std::lock_guard guard(m_lock);
    m_untilMs = untilMs;
    flush(m_clock.monotonicMs());
    if (m_anchorMs && m_written) {
        const qint64 past = *m_written - std::max(frameAt(untilMs), m_begin);
        m_overshoot = std::max<qint64>({0, past, m_appended - headstart().frames - mostFrames()});
    }
}

qint64 AudioTimeline::mostFrames() const
{
    // The time between the moments and the source's latency, however far
    // the moments moved since the recording began.
    return qint64(std::llround((double(*m_untilMs) - m_beginMs + double(m_sourceLatencyMs)) * m_rate / 1000.0));
}

bool AudioTimeline::settled(qint64 nowMs) const
{
    if (m_gapFrom || nowMs - m_movedAt < settleMs)
        return false;
    // Time alone does not tell: a source with long periods may not have sent
    // its next period yet, and the pieces of one period, read one after
    // another, each place the moments later than the whole does. A move by
    // no more than a read's jitter needs no later delivery to stand.
    const qint64 whole = nowMs - m_lastPushAt >= deliveryGapMs ? m_deliveryAt : m_wholeDeliveryAt;
    return whole > m_movedAt || (m_moveMs >= 0 && m_moveMs <= double(smallMoveMs));
}

bool AudioTimeline::gapConfirmed(qint64 nowMs) const
{
    // After a gap, the audio keeps placing itself at the same later moment.
    // A read held back, or a whole period read late, is followed by one that
    // catches up, and the first reads of any period look new: so that moment
    // must have held for the moments' settling and through a whole delivery
    // that began after it last moved.
    if (!m_gapFrom || nowMs - m_gapMovedAt < settleMs)
        return false;
    const qint64 whole = nowMs - m_lastPushAt >= deliveryGapMs ? m_deliveryAt : m_wholeDeliveryAt;
    return whole > m_gapMovedAt;
}

void AudioTimeline::closeStretch(qint64 nowMs)
{
    if (!m_written)
        chooseBeginning();
    const bool finished = std::exchange(m_finished, true);
    flush(nowMs);
    m_finished = finished;
    m_continueMs = *m_anchorMs + double(*m_written) * 1000.0 / m_rate;
}

void AudioTimeline::splitAtGap(qint64 nowMs)
{
    const qint64 at = *std::exchange(m_gapFrom, std::nullopt);
    std::deque<Block> after;
    while (!m_kept.empty() && m_kept.back().first >= at) {
        after.push_front(std::move(m_kept.back()));
        m_kept.pop_back();
    }
    const qint64 frames = m_frames;
    const double gapFromMs = *m_anchorMs + double(at) * 1000.0 / m_rate;
    // Where the audio after the gap begins, and its frames counted afresh.
    const double anchor = m_gapAnchorMs + double(at) * 1000.0 / m_rate;
    m_gaps.emplace_back(gapFromMs, anchor);
    // The audio before the gap is all that stretch holds.
    m_frames = at;
    closeStretch(nowMs);
    m_backlogSeconds += double(m_backlog) / m_rate;
    m_frames = frames - at;
    for (Block& block : after)
        block.first -= at;
    m_kept = std::move(after);
    m_keptFrom = 0;
    m_backlog = 0;
    m_anchorMs = anchor;
    m_movedAt = m_gapMovedAt;
    m_movedTo = anchor;
    m_moveMs = -1.0;
    m_written.reset();
    m_firstDelivery = false;
    m_afterGap = true;
}

void AudioTimeline::chooseBeginning()
{
    // The first stretch begins at the key's moment; one after a resume goes
    // on where the writer's audio ends.
    const std::optional<qint64> from =
        m_continueMs ? std::optional<qint64>(std::llround(*m_continueMs)) : m_fromMs;
    m_begin = std::max(m_keptFrom, from ? frameAt(*from) : qint64(0));
    m_written = m_begin;
    if (!m_continueMs)
        m_beginMs = m_fromMs ? double(*m_fromMs) : *m_anchorMs + double(m_begin) * 1000.0 / m_rate;
    // The time before the first audio that the source left empty is
    // silence: a source that began to deliver a while after it was opened,
    // or that was suspended. Before the stream opened nothing was heard.
    if (!from)
        return;
    const qint64 emptyFrom = m_continueMs ? *from : std::max(*from, m_streamOpenedMs);
    qint64 emptyUntil = momentOf(m_begin);
    if (m_untilMs)
        emptyUntil = std::min(emptyUntil, *m_untilMs);
    const qint64 owed = (emptyUntil - emptyFrom) * m_rate / 1000;
    if (owed > 0)
        appendSilence(owed);
    // A gap's silence is told with the gap.
    if (!m_continueMs)
        m_lateStartMs = std::max<qint64>(0, emptyUntil - emptyFrom);
}

void AudioTimeline::appendSilence(qint64 frames)
{
    m_writer->append(silence(m_format, frames));
    m_appended += frames;
}

void AudioTimeline::flush(qint64 nowMs)
{
    if (!m_anchorMs)
        return;
    if (!m_writer) {
        const qint64 oldest = frameAt(nowMs - m_keepMs);
        while (!m_kept.empty() && m_kept.front().end() <= oldest) {
            m_keptFrom = m_kept.front().end();
            m_kept.pop_front();
        }
        return;
    }
    // A gap is placed once it is known to be one; until then nothing from
    // it on is written, as where it belongs is not known.
    if (m_gapFrom && (m_finished || gapConfirmed(nowMs)))
        splitAtGap(nowMs);
    // Where the recording begins is chosen with settled moments only, known
    // end or not; once no more audio comes, with what came.
    if (!m_written) {
        if (!m_finished && !settled(nowMs))
            return;
        chooseBeginning();
    }
    // Nothing placed before the span's beginning is written, however far
    // the moments moved since it was chosen.
    const std::optional<qint64> from =
        m_continueMs ? std::optional<qint64>(std::llround(*m_continueMs)) : m_fromMs;
    m_written = std::max({*m_written, m_keptFrom, from ? frameAt(*from) : qint64(0)});
    // Once no more audio comes, all that came is old enough.
    qint64 limit = m_untilMs ? frameAt(*m_untilMs) : m_finished ? m_frames : frameAt(nowMs - holdBackMs);
    if (m_gapFrom)
        limit = std::min(limit, *m_gapFrom);
    // What the writer got before the beginning is left out at the end, and
    // so does not count against the span's length.
    const qint64 outside = m_untilMs ? headstart().frames : 0;
    while (!m_kept.empty()) {
        const Block& block = m_kept.front();
        // What came after a gap is placed anew once the gap is known.
        if (m_gapFrom && block.first >= *m_gapFrom)
            break;
        const qint64 first = std::max(block.first, *m_written);
        qint64 to = std::min(block.end(), limit);
        if (m_untilMs)
            to = std::min(to, first + std::max<qint64>(0, mostFrames() - (m_appended - outside)));
        if (first < to) {
            if (!m_continueMs) {
                if (!m_writtenRanges.empty() && m_writtenRanges.back().to == first)
                    m_writtenRanges.back().to = to;
                else
                    m_writtenRanges.push_back({m_appended, first, to});
            }
            m_writer->append(slice(block.buffer, first - block.first, to - block.first));
            m_written = to;
            m_appended += to - first;
            m_heard += to - first;
        }
        // The rest of a block waits until it is old enough, or until the
        // moments tell whether it is inside the span; once no more audio
        // comes, nothing kept is needed.
        if (!m_finished && block.end() > *m_written)
            break;
        m_kept.pop_front();
    }
}

bool AudioTimeline::known(qint64 ms)
{
    const qint64 now = m_clock.monotonicMs();
    std::lock_guard guard(m_lock);
    flush(now);
    return knownLocked(ms, now);
}

bool AudioTimeline::knownLocked(qint64 ms, qint64 nowMs) const
{
    return m_finished || (m_written && reachedLocked(ms) && settled(nowMs));
}

bool AudioTimeline::reachedLocked(qint64 ms) const
{
    return m_anchorMs && !m_gapFrom && momentOf(m_frames) >= ms;
}

qint64 AudioTimeline::tailWaitMs() const
{
    std::lock_guard guard(m_lock);
    return std::max(m_longestGapMs, m_sourceLatencyMs) + tailMarginMs;
}

std::optional<qint64> AudioTimeline::startMs() const
{
    std::lock_guard guard(m_lock);
    if (m_continueMs)
        return qint64(std::llround(m_beginMs));
    if (!m_anchorMs)
        return std::nullopt;
    qint64 first = m_keptFrom;
    if (m_fromMs)
        first = std::max(first, frameAt(*m_fromMs));
    if (first >= m_frames)
        return std::nullopt;
    return momentOf(first);
}

void AudioTimeline::complete()
{
    std::lock_guard guard(m_lock);
    completeLocked();
}

void AudioTimeline::completeLocked()
{
    m_arrived = nullptr;
    if (m_finished)
        return;
    m_finished = true;
    flush(m_clock.monotonicMs());
}

AudioTimeline::Headstart AudioTimeline::headstart() const
{
    if (!m_fromMs || !m_anchorMs || m_writtenRanges.empty())
        return {};
    // Audio that came later may have placed the first stretch earlier than
    // when its beginning was chosen: what then lies before the key is not
    // the recording's.
    const qint64 start = std::max(frameAt(*m_fromMs), m_keptFrom);
    Headstart head;
    for (const Written& range : m_writtenRanges) {
        if (range.from >= start)
            break;
        head.frames = range.at + std::min(range.to, start) - range.from;
        head.heard += std::min(range.to, start) - range.from;
    }
    // Closer than the moments settle, a start is where it was placed, and
    // the silence before it stays: a move by a rounding step is no reason
    // to take it out.
    if (head.heard < qint64(settleJumpMs * m_rate / 1000))
        return {};
    return head;
}

qint64 AudioTimeline::finish()
{
    std::lock_guard guard(m_lock);
    completeLocked();
    if (!m_writer)
        return 0;
    const Headstart head = m_continueMs ? Headstart{} : headstart();
    m_headstart = head.frames;
    m_headstartHeard = head.heard;
    if (m_headstart > 0) {
        Log::write(QStringLiteral("later audio placed the recording's first %1 s before its beginning; left out")
                       .arg(double(m_headstart) / m_rate, 0, 'f', 2));
    }
    // Told once, with its total: the moments settle in small steps.
    const double backlog = m_backlogSeconds + (m_rate > 0 ? double(m_backlog) / m_rate : 0.0);
    if (backlog >= 0.05) {
        Log::write(QStringLiteral("dropped %1 s of audio the source held from before its stream opened")
                       .arg(backlog, 0, 'f', 1));
    }
    // The span's time the source left empty: its gaps, and the end its
    // audio never reached. Both are silence in the file.
    if (m_untilMs && m_written) {
        const double until = double(*m_untilMs);
        double gaps = 0;
        for (const auto& [from, to] : m_gaps)
            gaps += std::max(0.0, std::min(to, until) - std::max(from, m_beginMs));
        double last = until;
        if (m_anchorMs)
            last = *m_anchorMs + double(m_frames) * 1000.0 / m_rate;
        else if (m_continueMs)
            last = *m_continueMs;
        const double end = std::max(0.0, until - std::max(last, m_beginMs));
        m_missingMs = qint64(std::llround(double(m_lateStartMs) + gaps + end));
        if (m_lateStartMs >= 50) {
            Log::write(QStringLiteral("the microphone's first audio came %1 s into the recording; that time is silence")
                           .arg(double(m_lateStartMs) / 1000.0, 0, 'f', 1));
        }
        if (gaps >= 50) {
            Log::write(QStringLiteral("the microphone sent nothing for %1 s inside the recording; that time is silence")
                           .arg(gaps / 1000.0, 0, 'f', 1));
        }
        if (end >= 50) {
            Log::write(QStringLiteral("the microphone's audio stopped %1 s before the end of the recording")
                           .arg(end / 1000.0, 0, 'f', 1));
        }
    }
    auto inRecording = [this](qint64 frames) {
        return m_rate > 0 ? qint64(std::llround(double(frames) * recordingRate / m_rate)) : 0;
    };
    // The time from the key to the first audio left in is silence.
    qint64 silence = 0;
    if (m_headstart > 0 && m_fromMs) {
        const qint64 start = std::max(frameAt(*m_fromMs), m_keptFrom);
        qint64 until = momentOf(start);
        if (m_untilMs)
            until = std::min(until, *m_untilMs);
        silence = std::max<qint64>(0, (until - std::max(*m_fromMs, m_streamOpenedMs)) * m_rate / 1000);
    }
    return m_writer->finish(inRecording(m_overshoot), inRecording(m_headstart), inRecording(silence));
}

bool AudioTimeline::overshot() const
{
    std::lock_guard guard(m_lock);
    return m_overshoot > 0 || m_headstart > 0;
}

qint64 AudioTimeline::missingMs() const
{
    std::lock_guard guard(m_lock);
    return m_missingMs;
}

bool AudioTimeline::heardAnything() const
{
    std::lock_guard guard(m_lock);
    return m_heard > m_overshoot + m_headstartHeard;
}
