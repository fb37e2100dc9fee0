/*
 * Lists and opens microphones for the rest of the application. Devices come from Qt Multimedia's
 * list with the monitors of outputs filtered out, and opening one makes a PulseCaptureStream on
 * the shared sound-server connection and source watch. Changes to Qt's input list are passed on as
 * inputsChanged. system() makes one backend, owned by the application object, the first time it is
 * asked.
 */
#include "platform/linux/QtAudioBackend.h"

#include "platform/linux/PulseCaptureStream.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

bool isMonitor(const QAudioDevice& device)
{
    // Qt leaves PulseAudio's monitors out already; PipeWire names them alike.
    return device.id().endsWith(".monitor");
}

// Every lookup below goes through this filtered list, so the id of a monitor is never found,
// offered or opened.
QList<QAudioDevice> microphones()
{
    QList<QAudioDevice> result;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (!isMonitor(device))
            result.append(device);
    }
    return result;
}

} // namespace

QtAudioBackend::QtAudioBackend(QObject* parent)
    : AudioBackend(parent)
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &AudioBackend::inputsChanged);
}

QtAudioBackend::~QtAudioBackend() = default;

QList<AudioBackend::Input> QtAudioBackend::inputs() const
{
    QList<Input> result;
    for (const QAudioDevice& device : microphones())
        result.append({QString::fromUtf8(device.id()), device.description()});
    return result;
}

QString QtAudioBackend::defaultInputId() const
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    // A monitor set as the server's default counts as no default, and the result is empty.
    if (device.isNull() || isMonitor(device))
        return {};
    return QString::fromUtf8(device.id());
}

QAudioDevice QtAudioBackend::device(const QString& id) const
{
    for (const QAudioDevice& device : microphones()) {
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return {};
}

QAudioFormat QtAudioBackend::preferredFormat(const QString& id) const
{
    const QAudioDevice found = device(id);
    return found.isNull() ? QAudioFormat() : found.preferredFormat();
}

bool QtAudioBackend::isFormatSupported(const QString& id, const QAudioFormat& format) const
{
    const QAudioDevice found = device(id);
    return !found.isNull() && found.isFormatSupported(format);
}

std::unique_ptr<AudioInputStream> QtAudioBackend::openInput(const QString& id, const QAudioFormat& format,
                                                            QString* error)
{
    const QAudioDevice found = device(id);
    if (found.isNull()) {
        if (error)
            *error = QStringLiteral("There is no microphone with the id \"%1\".").arg(id);
        return nullptr;
    }
    // Only the device's id and the format go on: the stream records from the server's source of
    // that name.
    return std::make_unique<PulseCaptureStream>(m_pulse, m_sourceWatch, QString::fromUtf8(found.id()), format);
}

void QtAudioBackend::probeCapture(std::function<void(bool)> answer)
{
    bool ok = false;
    const QString id = defaultInputId();
    if (!id.isEmpty()) {
        // A brief start and stop on the default microphone with its preferred format. ok stays
        // false when there is no default or it cannot be opened.
        if (auto stream = openInput(id, preferredFormat(id), nullptr)) {
            ok = stream->start([](const QAudioBuffer&) {}, nullptr);
            stream->stop(nullptr);
        }
    }
    // The answer waits for the event loop, so it arrives after probeCapture returns, and not at
    // all if this backend is destroyed first.
    QTimer::singleShot(0, this, [answer = std::move(answer), ok] { answer(ok); });
}

AudioBackend& AudioBackend::system()
{
    // QPointer clears itself if the application object deletes the backend, so a later call makes
    // a new one.
    static QPointer<QtAudioBackend> backend;
    if (!backend)
        backend = new QtAudioBackend(QCoreApplication::instance());
    return *backend;
}
