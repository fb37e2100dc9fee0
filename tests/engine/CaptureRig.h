#pragma once

#include "PrivateBus.h"
#include "PrivateSoundServer.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

class AudioRecorder;
class TestMicrophone;

// A sound server of the test program's own whose default source is a pipe
// microphone, "spanmic", and takes recorded from it with a talk key's
// moments while marker tones play around them. Made first, as a member of
// the test object: everything after talks to its server, not the shared one.
class CaptureRig final
{
public:
    // How far each tone keeps from the key's moments.
    static constexpr qint64 guardMs = 50;
    // What the span may be off by at its ends: the server's fragments.
    static constexpr qint64 slackMs = 40;

    struct Key
    {
        qint64 downMs;    // the microphone opens
        qint64 startAtMs; // the start is asked for
        qint64 fromMs;    // the span
        qint64 untilMs;
    };
    struct Take
    {
        QString path;                  // empty when nothing was handed over
        qint64 askedMs;                // when the microphone was asked to open
        qint64 openedMs;               // when it was open
        std::optional<qint64> audioMs; // where the recorder placed its first audio, once it said
        qint64 doneMs = 0;             // when the recording was handed over
        double missing = 0;            // what the recording says its source left empty
    };

    // Adds the pipe microphone and makes it the default source; false with
    // the reason in why.
    bool setUp(QString* why);
    QString fifo() const { return m_fifo; }

    // The recorder's clock against the microphone's.
    std::chrono::steady_clock::time_point steady(qint64 ms) const;
    qint64 monotonic(std::chrono::steady_clock::time_point at) const;
    // Runs the event loop until the recorder's clock reaches ms.
    static void waitUntil(qint64 ms);
    static QString logEnd();

    // What the microphone hears around the key: the tone before it, what is
    // said, and the tone after, from downMs - 1000 on.
    void playAround(TestMicrophone& mic, const Key& key) const;
    // Records with the key's moments.
    static Take record(AudioRecorder& recorder, const Key& key);

private:
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    QString m_fifo;
    qint64 m_clockAt = 0;
    std::chrono::steady_clock::time_point m_steadyAt;
};
