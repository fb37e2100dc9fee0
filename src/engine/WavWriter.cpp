#include "engine/WavWriter.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"
#include "engine/WavFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int recordingRate = 16000;

// What the user said is theirs alone, wherever it waits.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Channel 0 of interleaved samples as floats at full scale 1.0.
void firstChannel(const QAudioBuffer& buffer, std::vector<float>& out)
{
    const QAudioFormat format = buffer.format();
    const qsizetype frames = buffer.frameCount();
    const int stride = format.channelCount();
    out.resize(std::size_t(frames));
    const char* data = buffer.constData<char>();
    for (qsizetype i = 0; i < frames; ++i) {
        const qsizetype at = i * stride;
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            out[std::size_t(i)] = (float(reinterpret_cast<const quint8*>(data)[at]) - 128.0f) / 128.0f;
            break;
        case QAudioFormat::Int16:
            out[std::size_t(i)] = float(reinterpret_cast<const qint16*>(data)[at]) / 32768.0f;
            break;
        case QAudioFormat::Int32:
            out[std::size_t(i)] = float(double(reinterpret_cast<const qint32*>(data)[at]) / 2147483648.0);
            break;
        case QAudioFormat::Float:
            out[std::size_t(i)] = reinterpret_cast<const float*>(data)[at];
            break;
        default:
            break;
        }
    }
}

} // namespace

std::shared_ptr<WavWriter> WavWriter::create(const QString& path, QString* error)
{
    auto open = [](const QString& at, QString* why) -> std::unique_ptr<QFile> {
        auto file = std::make_unique<QFile>(at);
        // Unbuffered, so a full disk shows at the append that hit it; readable,
        // so that what it holds can be written anew elsewhere.
        if (!DataFolder::ensure(QFileInfo(at).absolutePath())
            || !file->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered, ownerOnly)) {
            *why = file->errorString();
            return nullptr;
        }
        const QByteArray header = WavFile::header(WavFile::recording, 0);
        if (file->write(header) != header.size()) {
            *why = file->errorString();
            file->close();
            QFile::remove(at);
            return nullptr;
        }
        return file;
    };
    QString why;
    QString at = path;
    std::unique_ptr<QFile> file = open(at, &why);
    const QString fallback = QDir(Config::fallbackRecordingsDirectory()).filePath(QFileInfo(path).fileName());
    if (!file && fallback != path) {
        Log::write(QStringLiteral("could not create the recording in %1: %2; it goes to %3")
                       .arg(QFileInfo(path).absolutePath(), why, QFileInfo(fallback).absolutePath()));
        at = fallback;
        file = open(at, &why);
    }
    if (!file) {
        // The recording starts all the same: held in memory, and written
        // whole where there is room once it ends.
        Log::write(QStringLiteral("could not create the recording in %1 either: %2; it is held in memory")
                       .arg(QFileInfo(at).absolutePath(), why));
        auto memory = std::make_unique<QBuffer>();
        memory->open(QIODevice::ReadWrite);
        auto writer = std::make_shared<WavWriter>(std::move(memory));
        writer->m_path = path;
        writer->m_inMemory = true;
        StoreFile::noteWrite(path, why);
        if (error)
            *error = why;
        return writer;
    }
    auto writer = std::make_shared<WavWriter>(std::move(file));
    writer->m_path = at;
    return writer;
}

WavWriter::WavWriter(std::unique_ptr<QIODevice> device)
    : m_file(std::move(device))
{
    if (m_file && m_file->pos() == 0)
        m_file->write(WavFile::header(WavFile::recording, 0));
}

WavWriter::~WavWriter()
{
    finish();
}

void WavWriter::append(const QAudioBuffer& buffer)
{
    std::lock_guard lock(m_lock);
    // A buffer with frames always has a valid format.
    if (!m_file || buffer.frameCount() <= 0)
        return;
    const QAudioFormat format = buffer.format();
    if (!m_converter || m_inputFormat != format) {
        if (m_converter) { // a new format: the old tail belongs before it
            m_resampled.clear();
            m_converter->finish(m_resampled);
            write(m_resampled);
        }
        m_converter.emplace(format.sampleRate(), recordingRate);
        m_inputFormat = format;
    }
    firstChannel(buffer, m_input);
    m_resampled.clear();
    m_converter->process(m_input.data(), m_input.size(), m_resampled);
    write(m_resampled);
}

void WavWriter::setSink(Sink sink)
{
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
}

QString WavWriter::path() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

bool WavWriter::isWhole() const
{
    std::lock_guard lock(m_lock);
    return m_whole;
}

qint64 WavWriter::finish(qint64 dropFrames, qint64 dropHeadFrames, qint64 silenceFrames)
{
    std::lock_guard lock(m_lock);
    if (!m_file)
        return m_frames;
    if (m_converter) {
        m_resampled.clear();
        m_converter->finish(m_resampled);
        write(m_resampled);
    }
    if (dropFrames > 0) {
        const qint64 dropBytes = std::min(dropFrames, m_frames) * 2;
        m_frames -= dropBytes / 2;
        const qint64 fromHeld = std::min<qint64>(dropBytes, m_held.size());
        m_held.chop(qsizetype(fromHeld));
        if (dropBytes > fromHeld) {
            m_fileBytes = std::max<qint64>(0, m_fileBytes - (dropBytes - fromHeld));
            if (auto* file = qobject_cast<QFileDevice*>(m_file.get()))
                file->resize(WavFile::headerBytes + m_fileBytes);
        }
    }
    flushHeld();
    // The header tells what the file holds, so it reads as a whole WAV
    // even when memory holds the rest.
    const quint32 dataBytes = quint32(std::min<qint64>(m_fileBytes, 0xFFFFFFFFll - WavFile::headerBytes));
    const QByteArray header = WavFile::header(WavFile::recording, dataBytes);
    if (m_file->seek(0))
        m_file->write(header);
    const qint64 head = std::min(dropHeadFrames, m_frames);
    bool rewritten = false;
    if (head > 0 && !m_path.isEmpty() && !m_inMemory && fileStillThere()) {
        m_frames += silenceFrames - head;
        QString why;
        rewritten = writeAnew(QFileInfo(m_path).absolutePath(), &why, head * 2, silenceFrames * 2);
        if (!rewritten) {
            m_frames -= silenceFrames - head;
            Log::write(QStringLiteral("could not leave out the start of the recording: ") + why);
        }
    }
    // A file written anew is whole at its path.
    if (!rewritten && !m_path.isEmpty() && (m_inMemory || !m_held.isEmpty() || !fileStillThere()))
        relocate();
    else if (!rewritten && !m_held.isEmpty())
        m_whole = false; // a device of its own: nowhere else to go
    m_file->close();
    m_file.reset();
    m_converter.reset();
    m_sink = nullptr;
    return m_frames;
}

void WavWriter::write(const std::vector<float>& samples)
{
    if (samples.empty())
        return;
    m_pcm.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        m_pcm[i] = qint16(std::clamp(std::nearbyint(samples[i] * 32768.0f), -32768.0f, 32767.0f));
    m_output.resize(qsizetype(m_pcm.size() * 2));
    qToLittleEndian<qint16>(m_pcm.data(), qsizetype(m_pcm.size()), m_output.data());
    m_frames += qint64(samples.size());
    // Every sample recorded, whether the file took it yet or not: a full
    // disk holds the file back, never what is made from the recording.
    if (m_sink)
        m_sink(m_pcm.data(), qsizetype(m_pcm.size()));
    m_held.append(m_output);
    flushHeld();
}

bool WavWriter::flushHeld()
{
    while (!m_held.isEmpty()) {
        const qint64 n = m_file->write(m_held);
        if (n <= 0) {
            if (!m_refusing) {
                m_refusing = true;
                const QString why = m_file->errorString();
                Log::write(QStringLiteral("could not write the recording: %1; what follows is kept in memory").arg(why));
                if (!m_path.isEmpty())
                    StoreFile::noteWrite(m_path, why);
            }
            return false;
        }
        m_fileBytes += n;
        m_held.remove(0, qsizetype(n));
    }
    if (m_refusing) {
        m_refusing = false;
        Log::write(QStringLiteral("the recording is written to its file again"));
        if (!m_path.isEmpty())
            StoreFile::noteWrite(m_path, QString());
    }
    return true;
}

bool WavWriter::fileStillThere() const
{
    auto* file = qobject_cast<QFileDevice*>(m_file.get());
    if (!file || file->handle() < 0)
        return true;
    struct stat open {};
    struct stat named {};
    if (::fstat(file->handle(), &open) != 0)
        return true;
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && named.st_dev == open.st_dev
           && named.st_ino == open.st_ino;
}

bool WavWriter::writeAnew(const QString& folder, QString* error, qint64 skipBytes, qint64 silenceBytes)
{
    const QString target = QDir(folder).filePath(QFileInfo(m_path).fileName());
    const QString partial = target + QStringLiteral(".part");
    if (!DataFolder::ensure(folder)) {
        *error = QStringLiteral("could not create the folder ") + folder;
        return false;
    }
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, ownerOnly)) {
        *error = out.errorString();
        return false;
    }
    bool ok = out.write(WavFile::header(WavFile::recording,
                                        quint32(std::min<qint64>(m_frames * 2, 0xFFFFFFFFll - WavFile::headerBytes))))
              == WavFile::headerBytes;
    // What the old file holds, then what memory holds. The old file is read
    // through its own descriptor, else by its name where that still opens.
    // Less what the recording leaves out at its start, with silence there.
    ok = ok && out.write(QByteArray(qsizetype(silenceBytes), '\0')) == silenceBytes;
    const qint64 skipFile = std::min(skipBytes, m_fileBytes);
    QFile byName(m_path);
    QIODevice* source = m_file.get();
    if (!source->isReadable() || !source->seek(WavFile::headerBytes + skipFile)
        || source->peek(1).size() != (m_fileBytes > skipFile ? 1 : 0)) {
        source = &byName;
        ok = ok && byName.open(QIODevice::ReadOnly) && byName.seek(WavFile::headerBytes + skipFile);
    }
    qint64 copied = skipFile;
    while (ok && copied < m_fileBytes) {
        const QByteArray chunk = source->read(std::min<qint64>(1 << 16, m_fileBytes - copied));
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        copied += chunk.size();
    }
    const QByteArray held = m_held.mid(qsizetype(skipBytes - skipFile));
    ok = ok && out.write(held) == held.size();
    ok = ok && ::fdatasync(out.handle()) == 0;
    if (!ok)
        *error = out.errorString();
    out.close();
    ok = ok && ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        QFile::remove(partial);
        return false;
    }
    // The old file, where it still lies, holds less than the new one.
    if (target != m_path && !m_inMemory && fileStillThere())
        QFile::remove(m_path);
    // Leaving out its start keeps it where it was: its caller says why.
    if (target != m_path)
        Log::write(QStringLiteral("the recording could not stay in its folder; it now lies at ") + target);
    StoreFile::noteWrite(m_path, QString());
    m_path = target;
    m_fileBytes = m_frames * 2;
    m_held.clear();
    m_refusing = false;
    m_inMemory = false;
    return true;
}

void WavWriter::relocate()
{
    QStringList folders;
    // Its own folder first when it went away (moved, removed), or was never
    // made: made (again) there.
    if (m_inMemory || !fileStillThere())
        folders << QFileInfo(m_path).absolutePath();
    folders << Config::fallbackRecordingsDirectory();
    for (const QString& folder : std::as_const(folders)) {
        QString why;
        if (writeAnew(folder, &why))
            return;
        Log::write(QStringLiteral("could not write the recording anew in %1: %2").arg(folder, why));
    }
    m_whole = false;
    Log::write(QStringLiteral("the end of the recording is only in memory: %1 s").arg(double(m_held.size()) / 32000.0, 0, 'f', 1));
}
