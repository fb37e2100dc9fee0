#pragma once

#include "platform/AudioBackend.h"
#include "platform/linux/PulseConnection.h"
#include "platform/linux/PulseSourceWatch.h"

#include <optional>

// The sound server (PulseAudio or PipeWire): its microphones and its default
// source as the server itself tells them, their streams on a connection of
// our own, made at start, so that opening one costs a single request.
class PulseAudioBackend final : public AudioBackend
{
    Q_OBJECT

public:
    explicit PulseAudioBackend(QObject* parent = nullptr);
    ~PulseAudioBackend() override;

    QList<Input> inputs() const override;
    QString defaultInputId() const override;
    QAudioFormat preferredFormat(const QString& id) const override;
    bool isFormatSupported(const QString& id, const QAudioFormat& format) const override;
    std::unique_ptr<AudioInputStream> openInput(const QString& id, const QAudioFormat& format,
                                                QString* error) override;
    void probeCapture(std::function<void(bool)> answer) override;
    Sources allSources() const override;
    Silenced silenced(const QString& id) const override;

private:
    std::optional<PulseSourceWatch::Source> source(const QString& id) const;

    PulseConnection m_pulse;
    PulseSourceWatch m_sources;
};
