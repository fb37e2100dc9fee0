#include "TestMicrophone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

TestMicrophone::TestMicrophone(const QString& fifo, int chunkMs, Stall stall)
    : m_fifo(fifo)
    , m_chunkMs(chunkMs)
    , m_stall(stall)
{
}

TestMicrophone::~TestMicrophone()
{
    stop();
}

void TestMicrophone::say(const QByteArray& pcm)
{
    std::lock_guard lock(m_mutex);
    m_queue += pcm;
}

void TestMicrophone::playAt(const QByteArray& pcm, std::chrono::steady_clock::time_point at)
{
    std::unique_lock lock(m_mutex);
    m_beganCondition.wait_for(lock, std::chrono::seconds(30), [this] { return m_begun; });
    m_timed = pcm;
    m_timedFrom = std::chrono::duration_cast<std::chrono::microseconds>(at - m_started).count() * 16 / 1000;
}

void TestMicrophone::dropOut(std::chrono::steady_clock::time_point at, qint64 ms)
{
    std::unique_lock lock(m_mutex);
    m_beganCondition.wait_for(lock, std::chrono::seconds(30), [this] { return m_begun; });
    m_dropFrom = std::chrono::duration_cast<std::chrono::microseconds>(at - m_started).count() * 16 / 1000;
    m_dropTo = m_dropFrom + ms * 16;
}

std::chrono::steady_clock::time_point TestMicrophone::started()
{
    std::unique_lock lock(m_mutex);
    m_beganCondition.wait_for(lock, std::chrono::seconds(30), [this] { return m_begun; });
    return m_started;
}

void TestMicrophone::begin()
{
    {
        std::lock_guard lock(m_mutex);
        m_started = std::chrono::steady_clock::now();
        m_begun = true;
    }
    m_beganCondition.notify_all();
}

void TestMicrophone::stop()
{
    m_stop = true;
    if (isRunning())
        wait();
}

void TestMicrophone::run()
{
    // What cannot be written now is dropped, as a real microphone's samples
    // are gone when nobody takes them, and the pipe holds little, so that a
    // recording starts with what is said now, not with a backlog of earlier
    // audio. It still holds half a second: a sound server slowed down by a
    // busy computer reads it late rather than losing what was said.
    // A microphone delivers in real time however busy the computer is: its
    // feeder runs at the sound server's own priority (where that is allowed).
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), -11);
    const int pipe = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (pipe < 0) {
        begin();
        return;
    }
    const qint64 bytesPerSecond = 16000 * 2;
    const qint64 chunk = bytesPerSecond * m_chunkMs / 1000;
    // A burst, or what a stall held, goes in whole.
    ::fcntl(pipe, F_SETPIPE_SZ, int(std::max<qint64>({16384, chunk, bytesPerSecond * (m_stall.pauseMs + 500) / 1000})));
    QElapsedTimer clock;
    clock.start();
    begin();
    qint64 written = 0;
    // Longer chunks come as a device with long periods delivers them: each
    // once its last sample is due.
    const bool bursts = m_chunkMs > 20;
    while (!m_stop) {
        if (bursts) {
            const qint64 due = (written + chunk) * 1000 / bytesPerSecond - clock.elapsed();
            if (due > 0)
                msleep(ulong(due));
        }
        if (m_stall.everyMs > 0) {
            const qint64 into = clock.elapsed() % m_stall.everyMs;
            if (into >= m_stall.everyMs - m_stall.pauseMs)
                msleep(ulong(m_stall.everyMs - into));
        }
        QByteArray block;
        bool dropped = false;
        {
            std::lock_guard lock(m_mutex);
            block = m_queue.left(chunk);
            m_queue.remove(0, block.size());
            block.append(QByteArray(chunk - block.size(), '\0'));
            // The timed samples that fall into this block, in place.
            const qint64 first = written / 2;
            const qint64 from = std::max(first, m_timedFrom);
            const qint64 to = std::min(first + chunk / 2, m_timedFrom + m_timed.size() / 2);
            if (from < to)
                std::memcpy(block.data() + (from - first) * 2, m_timed.constData() + (from - m_timedFrom) * 2,
                            size_t((to - from) * 2));
            dropped = first < m_dropTo && first + chunk / 2 > m_dropFrom;
        }
        if (!dropped && ::write(pipe, block.constData(), size_t(block.size())) < 0 && errno != EAGAIN)
            break;
        written += chunk;
        const qint64 ahead = written * 1000 / bytesPerSecond - clock.elapsed();
        if (ahead > 0)
            msleep(ulong(ahead));
    }
    ::close(pipe);
}

QByteArray TestMicrophone::speech(double seconds)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    const QString raw = dir.filePath(QStringLiteral("speech.raw"));
    if (QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-w"), wav, QStringLiteral("Hello from the test microphone")})
        != 0)
        return {};
    if (QProcess::execute(QStringLiteral("sox"),
                          {wav, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                           QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"),
                           QStringLiteral("signed-integer"), QStringLiteral("-t"), QStringLiteral("raw"), raw})
        != 0)
        return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray once = file.readAll();
    QByteArray out = once;
    // Speech with short pauses, as people talk.
    const QByteArray pause(16000 * 2 * 3 / 10, '\0');
    while (!once.isEmpty() && out.size() < qint64(seconds * 16000 * 2))
        out += pause + once;
    return out;
}
