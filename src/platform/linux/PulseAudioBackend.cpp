/*
 * Answers microphone questions from a PulseSourceWatch that shares this backend's own
 * PulseConnection. Each query asks the watch for its sources, waiting up to two seconds, and
 * filters the microphones by name. openInput hands both connection and watch to a
 * PulseCaptureStream. Change notices from the watch come back as queued inputsChanged signals, and
 * system() lazily makes one instance parented to the application object.
 */
#include "platform/linux/PulseAudioBackend.h"

#include "platform/linux/PulseCaptureStream.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// How long a question to the sound server waits for a connection still
// being made, or made again after the server restarted.
constexpr int answerWaitMs = 2000;

} // namespace

PulseAudioBackend::PulseAudioBackend(QObject* parent)
    : AudioBackend(parent)
    , m_sources(m_pulse, [this] {
        // Queued, so inputsChanged is emitted from this object's event loop rather than inside the
        // watch's callback.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT inputsChanged(); }, Qt::QueuedConnection);
    })
{
}

PulseAudioBackend::~PulseAudioBackend()
{
    // The watch's callbacks stop before it goes.
    m_pulse.close();
}

QList<AudioBackend::Input> PulseAudioBackend::inputs() const
{
    QList<Input> result;
    for (const PulseSourceWatch::Source& source : m_sources.sources(answerWaitMs).microphones)
        result.append({source.name, source.description});
    return result;
}

QString PulseAudioBackend::defaultInputId() const
{
    // Asked of the server: the default a desktop's sound settings chose,
    // never merely the first microphone listed. A monitor is no microphone.
    const PulseSourceWatch::Sources sources = m_sources.sources(answerWaitMs);
    // Empty when the server's default is a monitor or not listed, which probeCapture then reports
    // as failure.
    for (const PulseSourceWatch::Source& source : sources.microphones) {
        if (source.name == sources.defaultName)
            return source.name;
    }
    return {};
}

AudioBackend::Sources PulseAudioBackend::allSources() const
{
    const PulseSourceWatch::Sources sources = m_sources.sources(answerWaitMs);
    Sources all;
    for (const PulseSourceWatch::Source& source : sources.microphones) {
        all.microphones.append(source.name);
        all.descriptions.insert(source.name, source.description);
    }
    all.monitors = sources.monitors;
    all.descriptions.insert(sources.monitorDescriptions);
    all.defaultName = sources.defaultName;
    return all;
}

AudioBackend::Silenced PulseAudioBackend::silenced(const QString& id) const
{
    const std::optional<PulseSourceWatch::Source> found = source(id);
    // An unknown id reads as not silenced. Mute is reported ahead of zero volume.
    if (!found)
        return Silenced::no;
    if (found->muted)
        return Silenced::muted;
    return found->volumeZero ? Silenced::volumeZero : Silenced::no;
}

std::optional<PulseSourceWatch::Source> PulseAudioBackend::source(const QString& id) const
{
    // Each lookup asks the watch afresh, so every caller here may wait up to answerWaitMs.
    for (const PulseSourceWatch::Source& source : m_sources.sources(answerWaitMs).microphones) {
        if (source.name == id)
            return source;
    }
    return std::nullopt;
}

QAudioFormat PulseAudioBackend::preferredFormat(const QString& id) const
{
    const std::optional<PulseSourceWatch::Source> found = source(id);
    return found ? found->format : QAudioFormat();
}

bool PulseAudioBackend::isFormatSupported(const QString& id, const QAudioFormat& format) const
{
    // The server converts a source's audio to whatever a stream asks for.
    return format.isValid() && format.sampleFormat() != QAudioFormat::Unknown && source(id).has_value();
}

std::unique_ptr<AudioInputStream> PulseAudioBackend::openInput(const QString& id, const QAudioFormat& format,
                                                            QString* error)
{
    if (!source(id)) {
        // error may be null, in which case the reason is dropped.
        if (error)
            *error = QStringLiteral("There is no microphone with the id \"%1\".").arg(id);
        return nullptr;
    }
    return std::make_unique<PulseCaptureStream>(m_pulse, m_sources, id, format);
}

void PulseAudioBackend::probeCapture(std::function<void(bool)> answer)
{
    bool ok = false;
    const QString id = defaultInputId();
    if (!id.isEmpty()) {
        if (auto stream = openInput(id, preferredFormat(id), nullptr)) {
            // Start connects synchronously. The handler discards every buffer, and stop follows at
            // once, so only whether the stream reached the ready state is tested.
            ok = stream->start([](const QAudioBuffer&, const std::optional<AudioInputStream::Timing>&) {}, nullptr);
            stream->stop(nullptr);
        }
    }
    // Deferred through the event loop so answer never runs before probeCapture returns.
    QTimer::singleShot(0, this, [answer = std::move(answer), ok] { answer(ok); });
}

AudioBackend& AudioBackend::system()
{
    // The QPointer clears if the application object deletes the backend, so a later call builds a
    // new one.
    static QPointer<PulseAudioBackend> backend;
    if (!backend)
        backend = new PulseAudioBackend(QCoreApplication::instance());
    return *backend;
}
