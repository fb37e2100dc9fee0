#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Feeds the test environment's microphone (the pipe named by
// KESTO_TEST_MIC_FIFO) in real time, 20 ms at a time (or chunkMs, for a
// microphone that delivers in bursts, each once its last sample is due):
// queued speech first, silence otherwise, so the microphone always delivers
// audio.
class TestMicrophone final : public QThread
{
public:
    // A microphone that stalls: every everyMs it delivers nothing for
    // pauseMs, then all it captured meanwhile at once.
    struct Stall
    {
        int everyMs;
        int pauseMs;
    };
    explicit TestMicrophone(const QString& fifo = qEnvironmentVariable("KESTO_TEST_MIC_FIFO"), int chunkMs = 20,
                            Stall stall = {0, 0});
    ~TestMicrophone() override;

    // Queues raw s16le 16 kHz mono samples.
    void say(const QByteArray& pcm);
    // Plays raw s16le 16 kHz mono samples from the moment at on, to the
    // sample, over what is queued. Waits until it has begun.
    void playAt(const QByteArray& pcm, std::chrono::steady_clock::time_point at);
    // From the moment at on, for ms, the microphone delivers nothing and
    // never will: the audio of that time is lost, as from a source that
    // drops out (or, for long enough, stops). Its moments go on.
    void dropOut(std::chrono::steady_clock::time_point at, qint64 ms);
    // When its first sample was due: a burst of chunkMs is written each
    // chunkMs from then. Waits until it has begun.
    std::chrono::steady_clock::time_point started();
    void stop();

    // "Hello from the test microphone" spoken by espeak-ng, repeated to fill
    // at least the given seconds; empty when espeak-ng or sox is missing.
    static QByteArray speech(double seconds = 0);

protected:
    void run() override;

private:
    // Its first sample is due now.
    void begin();

    QString m_fifo;
    int m_chunkMs;
    Stall m_stall;
    std::mutex m_mutex;
    QByteArray m_queue;
    QByteArray m_timed;              // what playAt() asked for
    qint64 m_timedFrom = 0;          // its first sample's number, counted from the start
    qint64 m_dropFrom = 0;           // the samples [m_dropFrom, m_dropTo) are never written
    qint64 m_dropTo = 0;
    std::chrono::steady_clock::time_point m_started;
    // The thread may begin long after start() on a starved machine.
    bool m_begun = false;
    std::condition_variable m_beganCondition;
    std::atomic<bool> m_stop = false;
};
