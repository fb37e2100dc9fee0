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
    , m_openedMs(clock.monotonicMs())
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
    m_rate = buffer.format().sampleRate();
    const qint64 before = m_frames;
    m_kept.push_back({m_frames, buffer});
    m_frames += frames;
    // A buffer that comes a while after the last one begins a new delivery:
    // the one before it has all come.
    const bool first = !m_anchorMs;
    if (first || now - m_lastPushAt >= deliveryGapMs) {
        m_wholeDeliveryAt = m_deliveryAt;
        m_deliveryAt = now;
    }
    m_lastPushAt = now;
    // Its last frame was captured at the latest now; the server may say it
    // was earlier (read late). Its word is taken only for earlier: between
    // two of its reports a burst of audio looks newer than it is.
    double anchor = double(now) - double(m_frames) * 1000.0 / m_rate;
    if (timing) {
        anchor = std::min(anchor, double(now) - double(timing->ageUs) / 1000.0 - double(before) * 1000.0 / m_rate);
        m_sourceLatencyMs = std::max(m_sourceLatencyMs, timing->sourceLatencyUs / 1000);
    }
    m_anchorMs = first ? anchor : std::min(*m_anchorMs, anchor);
    // Small moves count from where the last big one left it, so that a
    // backlog read in small pieces still moves it.
    if (first || *m_anchorMs < m_movedTo - settleJumpMs) {
        m_movedAt = now;
        m_movedTo = *m_anchorMs;
    }
    dropBacklog();
    flush(now);
    if (m_arrived && m_wishMs && reachedLocked(*m_wishMs)) {
        const std::function<void()> arrived = std::exchange(m_arrived, nullptr);
        m_wishMs.reset();
        guard.unlock();
        arrived();
    }
}

void AudioTimeline::dropBacklog()
{
    const qint64 backlog = frameAt(m_openedMs - m_sourceLatencyMs - backlogSlackMs);
    m_backlog = std::max(m_backlog, std::min(backlog, m_frames));
    if (backlog <= m_keptFrom)
        return;
    m_keptFrom = backlog;
    while (!m_kept.empty() && m_kept.front().end() <= m_keptFrom)
        m_kept.pop_front();
    // A recording that got some of it goes on from its own beginning.
    if (m_written && *m_written < m_keptFrom)
        m_written = std::max(m_keptFrom, m_fromMs ? frameAt(*m_fromMs) : m_keptFrom);
}

void AudioTimeline::whenReached(qint64 ms, std::function<void()> arrived)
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
        m_overshoot = std::max<qint64>({0, past, m_appended - mostFrames()});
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
    // Time alone does not tell: a source with long periods may not have sent
    // its next period yet, and the pieces of one period, read one after
    // another, each place the moments later than the whole does.
    const qint64 whole = nowMs - m_lastPushAt >= deliveryGapMs ? m_deliveryAt : m_wholeDeliveryAt;
    return whole > m_movedAt && nowMs - m_movedAt >= settleMs;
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
    if (!m_written && !m_untilMs && !settled(nowMs))
        return;
    // Where the recording begins is decided with the most moments known: an
    // end whose audio is still to come waits for it.
    if (!m_written && m_untilMs && !m_finished && frameAt(*m_untilMs) > m_frames)
        return;
    if (!m_written) {
        m_begin = std::max(m_keptFrom, m_fromMs ? frameAt(*m_fromMs) : qint64(0));
        // The end never came at its moment: the span the key held ends with
        // the last audio that came, in the order it came.
        if (m_untilMs && frameAt(*m_untilMs) > m_frames)
            m_begin = std::max(m_keptFrom, std::min(m_begin, m_frames - (frameAt(*m_untilMs) - m_begin)));
        m_written = m_begin;
        m_beginMs = m_fromMs ? double(*m_fromMs) : *m_anchorMs + double(m_begin) * 1000.0 / m_rate;
        if (m_fromMs && m_keptFrom == 0 && !m_kept.empty()) {
            const qint64 owed = -frameAt(std::max(*m_fromMs, m_openedMs));
            const qint64 most = qint64(m_keepMs) * m_rate / 1000;
            if (owed > 0) {
                m_appended = std::min(owed, most);
                m_writer->append(silence(m_kept.front().buffer.format(), m_appended));
            }
        }
    }
    // Told in tenths of a second: the moments settle in small steps, and
    // each would have a line of its own saying 0.0 s.
    if (m_backlog - m_backlogTold >= m_rate / 10) {
        Log::write(QStringLiteral("dropped %1 s of audio the source held from before its stream opened")
                       .arg(double(m_backlog - m_backlogTold) / m_rate, 0, 'f', 1));
        m_backlogTold = m_backlog;
    }
    const qint64 limit = frameAt(m_untilMs ? *m_untilMs : nowMs - holdBackMs);
    while (!m_kept.empty()) {
        const Block& block = m_kept.front();
        const qint64 from = std::max(block.first, *m_written);
        qint64 to = std::min(block.end(), limit);
        if (m_untilMs)
            to = std::min(to, from + std::max<qint64>(0, mostFrames() - m_appended));
        if (from < to) {
            m_writer->append(slice(block.buffer, from - block.first, to - block.first));
            m_written = to;
            m_appended += to - from;
        }
        // Once the end is known nothing kept is needed any more; before, the
        // rest of a block waits until it is old enough.
        if (!m_untilMs && block.end() > *m_written)
            break;
        m_kept.pop_front();
    }
}

bool AudioTimeline::reached(qint64 ms) const
{
    std::lock_guard guard(m_lock);
    return reachedLocked(ms);
}

bool AudioTimeline::reachedLocked(qint64 ms) const
{
    return m_anchorMs && momentOf(m_frames) >= ms;
}

std::optional<qint64> AudioTimeline::startMs() const
{
    std::lock_guard guard(m_lock);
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

qint64 AudioTimeline::finish()
{
    std::lock_guard guard(m_lock);
    completeLocked();
    if (!m_writer)
        return 0;
    const qint64 drop = m_rate > 0 ? qint64(std::llround(double(m_overshoot) * recordingRate / m_rate)) : 0;
    return m_writer->finish(drop);
}

bool AudioTimeline::overshot() const
{
    std::lock_guard guard(m_lock);
    return m_overshoot > 0;
}
