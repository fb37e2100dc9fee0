/*
 * Keeps a copy of the server's sources and its default source, rebuilt on each ready context and
 * updated from subscription events, all on the connection's thread under its lock. connected()
 * subscribes, then asks for the server info and the full source list. learned(), serverInfo() and
 * listed() fill the maps and wake waiters in sources(), while removed() drops entries and runs the
 * lost handlers of watches on that index. changed runs once the first listing ends, on later
 * differences, and when the server goes.
 */
#include "platform/linux/PulseSourceWatch.h"

#include "platform/linux/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/volume.h>

#include <utility>

namespace {

// Maps the server's native sample format to the nearest Qt type: the 24-bit layouts widen to
// Int32, and any format not listed falls to Int16.
QAudioFormat::SampleFormat sampleFormat(pa_sample_format_t format)
{
    switch (format) {
    case PA_SAMPLE_U8:
        return QAudioFormat::UInt8;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
        return QAudioFormat::Int32;
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
        return QAudioFormat::Float;
    default:
        return QAudioFormat::Int16;
    }
}

bool isMonitor(const pa_source_info& info)
{
    // PipeWire names its monitors alike.
    return info.monitor_of_sink != PA_INVALID_INDEX || QByteArray(info.name).endsWith(".monitor");
}

} // namespace

struct PulseSourceWatchCallbacks
{
    // eol is nonzero at the end of a listing or on an error, and only a real entry with a name is
    // kept.
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        if (eol == 0 && info && info->name)
            static_cast<PulseSourceWatch*>(self)->learned(*info);
    }

    // Any end of the full listing, an error included, marks the first picture complete, so a
    // waiter in sources() is not held until its deadline.
    static void sourceList(pa_context* context, const pa_source_info* info, int eol, void* self)
    {
        if (eol == 0)
            sourceInfo(context, info, eol, self);
        else
            static_cast<PulseSourceWatch*>(self)->listed();
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* self)
    {
        if (info)
            static_cast<PulseSourceWatch*>(self)->serverInfo(*info);
    }

    // Events carry only an index, so a new or changed source is asked for again. A removal cannot
    // be asked about, since the source is gone, so it is handled at once. The operations are
    // released right away, and their callbacks still come.
    static void event(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self)
    {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        pa_operation* operation = nullptr;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
            operation = pa_context_get_server_info(context, serverInfo, self);
        else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_REMOVE)
            static_cast<PulseSourceWatch*>(self)->removed(index);
        else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
            operation = pa_context_get_source_info_by_index(context, index, sourceInfo, self);
        if (operation)
            pa_operation_unref(operation);
    }
};

PulseSourceWatch::PulseSourceWatch(PulseConnection& connection, std::function<void()> changed)
    : m_connection(connection)
    , m_changed(std::move(changed))
{
    m_connection.lock();
    // If the context is ready already, setListener calls connected at once, under the lock taken
    // here.
    m_connection.setListener({[this](pa_context* context) { connected(context); }, [this] { disconnected(); }});
    m_connection.unlock();
}

PulseSourceWatch::~PulseSourceWatch()
{
    m_connection.lock();
    // With the listener cleared under the lock, neither connected nor disconnected reaches this
    // object after it is destroyed.
    m_connection.setListener({});
    m_connection.unlock();
}

PulseSourceWatch::Sources PulseSourceWatch::sources(int waitMs) const
{
    Sources result;
    m_connection.lock();
    // The same waitMs is used twice, so waitMs 300 can take about 600 ms in all. Whatever has
    // arrived by then is copied, so a slow server gives a partial or empty list.
    if (m_connection.ready(waitMs, nullptr))
        m_connection.waitFor([this] { return m_listed && m_serverKnown; }, waitMs);
    for (const auto& [index, source] : m_sources)
        result.microphones.append(source);
    for (const auto& [index, monitor] : m_monitors) {
        result.monitors.append(monitor.name);
        result.monitorDescriptions.insert(monitor.name, monitor.description);
    }
    result.defaultName = m_defaultName;
    m_connection.unlock();
    return result;
}

quint64 PulseSourceWatch::watch(uint32_t index, Handler lost)
{
    m_connection.lock();
    // Tokens start at 1 and only grow, so a token that was erased is never handed out again.
    m_watches.emplace(++m_lastToken, Watch{index, std::move(lost)});
    const quint64 token = m_lastToken;
    m_connection.unlock();
    return token;
}

void PulseSourceWatch::unwatch(quint64 token)
{
    m_connection.lock();
    m_watches.erase(token);
    m_connection.unlock();
}

void PulseSourceWatch::connected(pa_context* context)
{
    // The state of the previous context is discarded, so an index from before a restart is not
    // taken for a current one.
    m_live = true;
    m_listed = false;
    m_serverKnown = false;
    m_sources.clear();
    m_monitors.clear();
    m_defaultName.clear();
    pa_context_set_subscribe_callback(context, PulseSourceWatchCallbacks::event, this);
    // Asked in this order, so the events of any change after the listing
    // reach us, and before any stream's request on this context.
    for (pa_operation* operation :
         {pa_context_subscribe(context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                               nullptr, nullptr),
          pa_context_get_server_info(context, PulseSourceWatchCallbacks::serverInfo, this),
          pa_context_get_source_info_list(context, PulseSourceWatchCallbacks::sourceList, this)}) {
        // Only the replies matter, so each operation is released without being watched.
        if (operation)
            pa_operation_unref(operation);
    }
}

void PulseSourceWatch::disconnected()
{
    // The streams of the context that went are told by their own state.
    m_watches.clear();
    // Watches are cleared even when the context never became ready. Only the loss of a context
    // that was ready resets the maps and reports a change.
    if (!std::exchange(m_live, false))
        return;
    m_listed = false;
    m_serverKnown = false;
    m_sources.clear();
    m_monitors.clear();
    m_defaultName.clear();
    if (m_changed)
        m_changed();
}

void PulseSourceWatch::learned(const pa_source_info& info)
{
    if (isMonitor(info)) {
        // A monitor keeps only its name and description, and its format stays empty.
        m_monitors[info.index] = {QString::fromUtf8(info.name), QString::fromUtf8(info.description), {}};
        return;
    }
    QAudioFormat format;
    format.setSampleRate(int(info.sample_spec.rate));
    format.setChannelCount(info.sample_spec.channels);
    format.setSampleFormat(sampleFormat(info.sample_spec.format));
    // A source with no description shows its name. volumeZero looks at the loudest channel, so it
    // holds only when every channel is at the muted volume.
    Source source{QString::fromUtf8(info.name), QString::fromUtf8(info.description ? info.description : info.name),
                  format, info.mute != 0, pa_cvolume_max(&info.volume) == PA_VOLUME_MUTED};
    // A source changes as streams come and go; only what we keep of it counts.
    const auto known = m_sources.find(info.index);
    if (known != m_sources.end() && known->second == source)
        return;
    m_sources[info.index] = std::move(source);
    // During the first listing changed is held back, and listed() reports the whole list once
    // instead.
    if (m_listed && m_changed)
        m_changed();
}

void PulseSourceWatch::listed()
{
    m_listed = true;
    m_connection.signal();
    if (m_changed)
        m_changed();
}

void PulseSourceWatch::serverInfo(const pa_server_info& info)
{
    const QString name = QString::fromUtf8(info.default_source_name ? info.default_source_name : "");
    // The first answer on a context sets the default without reporting. Later answers report only
    // a different name, and a missing default becomes an empty name.
    const bool changed = m_serverKnown && name != m_defaultName;
    m_defaultName = name;
    m_serverKnown = true;
    m_connection.signal();
    if (changed && m_changed)
        m_changed();
}

void PulseSourceWatch::removed(uint32_t index)
{
    // An index is either a monitor or a microphone, and only the loss of a microphone reports a
    // change. Every watch on the index fires once and is erased through the iterator that erase
    // returns.
    m_monitors.erase(index);
    const bool known = m_sources.erase(index) > 0;
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (it->second.index == index) {
            if (it->second.lost)
                it->second.lost();
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    if (known && m_changed)
        m_changed();
}
