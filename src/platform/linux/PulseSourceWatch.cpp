#include "platform/linux/PulseSourceWatch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

struct PulseSourceWatchCallbacks
{
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        if (eol == 0 && info && info->name)
            static_cast<PulseSourceWatch*>(self)->learned(info->index, info->name);
    }

    static void sourceEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE)
            return;
        switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
        case PA_SUBSCRIPTION_EVENT_NEW:
            if (pa_operation* operation = pa_context_get_source_info_by_index(context, index, sourceInfo, self))
                pa_operation_unref(operation);
            break;
        case PA_SUBSCRIPTION_EVENT_REMOVE:
            static_cast<PulseSourceWatch*>(self)->removed(index);
            break;
        default:
            break;
        }
    }

    static void stateChanged(pa_context* context, void* self)
    {
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        pa_context_set_subscribe_callback(context, sourceEvent, self);
        if (pa_operation* operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
            pa_operation_unref(operation);
        if (pa_operation* operation = pa_context_get_source_info_list(context, sourceInfo, self))
            pa_operation_unref(operation);
    }
};

PulseSourceWatch::PulseSourceWatch()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Kesto Viruz");
    if (m_context) {
        pa_context_set_state_callback(m_context, PulseSourceWatchCallbacks::stateChanged, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
            && pa_threaded_mainloop_start(m_loop) >= 0)
            return;
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

PulseSourceWatch::~PulseSourceWatch()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_stop(m_loop);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

quint64 PulseSourceWatch::watch(const QString& source, Handler lost)
{
    const std::lock_guard lock(m_mutex);
    m_watches.emplace(++m_lastToken, Watch{source, std::move(lost)});
    return m_lastToken;
}

void PulseSourceWatch::unwatch(quint64 token)
{
    const std::lock_guard lock(m_mutex);
    m_watches.erase(token);
}

void PulseSourceWatch::learned(uint32_t index, const char* name)
{
    const std::lock_guard lock(m_mutex);
    m_sources[index] = QString::fromUtf8(name);
}

void PulseSourceWatch::removed(uint32_t index)
{
    const std::lock_guard lock(m_mutex);
    const auto source = m_sources.find(index);
    if (source == m_sources.end())
        return;
    const QString name = source->second;
    m_sources.erase(source);
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (it->second.source == name) {
            if (it->second.lost)
                it->second.lost();
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}
