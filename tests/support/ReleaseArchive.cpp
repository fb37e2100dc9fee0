/*
 * Builds ZIP release archives for tests in three ways: through ZipArchive::write, with entries
 * marked special turned into pipes afterwards through libzip; byte by byte with handMade, for
 * layouts libzip never writes; and padded with a huge zero-filled file streamed from a libzip
 * source callback. It also makes shell-script programs that report a build, installs one, and
 * reads their logs back. Opened writes archive bytes into its own temporary folder and keeps a
 * ZipArchive::Reader open on them for its whole life.
 */
#include "ReleaseArchive.h"

#include "ZipBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <zip.h>

namespace {

using ZipBytes::put;

// A libzip source of zero bytes, so much as asked for.
struct Zeros
{
    // Total bytes the source yields.
    zip_uint64_t size = 0;
    // Bytes still to hand out since the last ZIP_SOURCE_OPEN.
    zip_uint64_t left = 0;
    // Error reported back to libzip through ZIP_SOURCE_ERROR.
    zip_error_t error;
};

// libzip source callback over a Zeros state; it deletes that state itself on ZIP_SOURCE_FREE, so
// nobody else may delete it once the source exists.
zip_int64_t zeros(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->left = source->size;
        return 0;
    case ZIP_SOURCE_READ: {
        // Reads never overrun the size: asked for 4096 with 1000 left, it zeroes and returns 1000,
        // and returns 0 once nothing is left, which libzip takes as the end of the data.
        const zip_uint64_t piece = std::min(length, source->left);
        std::memset(data, 0, piece);
        source->left -= piece;
        return zip_int64_t(piece);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = source->size;
        stat->valid |= ZIP_STAT_SIZE;
        // The size of the filled stat structure tells libzip the answer is complete.
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Advertises exactly the commands handled here; -1 ends the list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // Any other command fails, with ZIP_ER_INVAL kept for ZIP_SOURCE_ERROR to report.
        zip_error_set(&source->error, ZIP_ER_INVAL, 0);
        return -1;
    }
}

// Writes entries at path, those marked special as pipes, which the
// application never writes; false with why.
bool writeMarked(const QString& path, const QList<ZipArchive::Entry>& entries, QString* error)
{
    // The archive is written normally first and reopened only when some entry needs the pipe mark.
    if (!ZipArchive::write(path, entries, error))
        return false;
    // With no special entry the file stays as ZipArchive::write left it.
    if (std::none_of(entries.cbegin(), entries.cend(), [](const ZipArchive::Entry& e) { return e.special; }))
        return true;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!archive) {
        *error = QStringLiteral("cannot open %1 again (libzip error %2)").arg(path).arg(code);
        return false;
    }
    bool marked = true;
    // The position in entries is used as the archive index of the same entry.
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // The Unix mode goes in the high 16 bits of the external attributes; S_IFIFO with 0644
        // makes the entry a named pipe.
        if (entries.at(index).special)
            marked = marked && zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                                (S_IFIFO | 0644) << 16) == 0;
    }
    // zip_close writes the changed attributes; on failure the error is read before the archive is
    // discarded.
    if (!marked || zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

namespace ReleaseArchive {

QByteArray handMade(const QList<ZipArchive::Entry>& entries, const QList<Hostile>& hostile)
{
    // Ordinary entries become Hostile records first: a name ending in '/' gets directory type
    // bits, any other gets regular-file bits, and 0644 fills a zero mode, so a file with mode 0755
    // gets 0100755.
    QList<Hostile> all;
    for (const ZipArchive::Entry& entry : entries) {
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        all.append({entry.name.toUtf8(), entry.bytes, 0, {}, {}, (folder ? 040000u : 0100000u) | (entry.mode ? entry.mode : 0644)});
    }
    // Hostile entries follow the ordinary ones, in their given order.
    all += hostile;
    QByteArray out;
    QByteArray directory;
    for (const Hostile& file : all) {
        QByteArray extraFields;
        QByteArray& extra = extraFields;
        // Unicode path extra field: its tag, a data length of 5 plus the name (one version byte
        // and a 4-byte CRC), version 1, the CRC of the stored name or of unicodeCrcOf, then the
        // Unicode name.
        if (!file.unicodeName.isEmpty()) {
            put(extra, 0x7075, 2);
            put(extra, quint64(5 + file.unicodeName.size()), 2);
            put(extra, 1, 1);
            put(extra, ZipBytes::crc32(file.unicodeCrcOf.isEmpty() ? file.name : file.unicodeCrcOf), 4);
            extra += file.unicodeName;
        }
        // Flipping the lowest bit gives a stored CRC that can never match the bytes.
        const quint32 crc = ZipBytes::crc32(file.bytes) ^ (file.crcDamaged ? 1u : 0u);
        const auto header = [&](bool local, const QByteArray& name) -> QByteArray {
            // With unicodeOnlyInLocal the central directory header carries no extra field, while
            // the local header still does.
            const QByteArray extra = local || !file.unicodeOnlyInLocal ? extraFields : QByteArray();
            QByteArray h;
            put(h, local ? 0x04034b50 : 0x02014b50, 4);
            if (!local)
                put(h, 3 << 8 | 20, 2); // made on Unix
            put(h, 20, 2);
            put(h, 0x800, 2); // UTF-8 names
            put(h, file.method, 2);
            put(h, 0, 2);
            put(h, 0x21, 2);
            put(h, crc, 4);
            // Compressed and uncompressed sizes both equal the stored bytes, whatever method
            // claims.
            put(h, quint64(file.bytes.size()), 4);
            put(h, quint64(file.bytes.size()), 4);
            put(h, quint64(name.size()), 2);
            put(h, quint64(extra.size()), 2);
            if (!local) {
                put(h, 0, 2);
                put(h, 0, 2);
                put(h, 0, 2);
                put(h, quint64(file.mode) << 16, 4);
                // The local header's offset is out.size() at this point, because the directory
                // header is built before this file's local header is appended to out.
                put(h, quint64(out.size()), 4);
            }
            return h + name + extra;
        };
        // This call has to come before out grows, or the recorded offset would point past this
        // file's local header.
        directory += header(false, file.name);
        // localName, when set, gives the local header a different name from the central directory.
        out += header(true, file.localName.isEmpty() ? file.name : file.localName) + file.bytes;
    }
    // Offset of the central directory, needed in the end record.
    const quint64 at = quint64(out.size());
    out += directory;
    // End of central directory record: signature, zero disk numbers, the entry count for this disk
    // and in all, the directory's size and offset, and an empty comment.
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, quint64(all.size()), 2);
    put(out, quint64(all.size()), 2);
    put(out, quint64(directory.size()), 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

// The script prints the version line and exits; 400 padding comment lines, about 4 KB, follow exit
// and never run.
QByteArray program(const QString& build)
{
    // Long enough that a download arrives in several pieces.
    return QStringLiteral("#!/bin/sh\necho \"kesto-viruz 1.%1 build %1\"\nexit 0\n").arg(build).toUtf8()
           + QByteArray("# padding\n").repeated(400);
}

// --version answers without logging; any other call appends the build and its arguments as one
// line to log, then runs tail, and log sits inside single quotes in the script.
QByteArray scriptProgram(const QString& build, const QString& log, const QString& tail)
{
    return QStringLiteral("#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"kesto-viruz 1.%1 build %1\"; exit 0; fi\n"
                          "echo \"%1 $*\" >> '%2'\n%3\n")
        .arg(build, log, tail)
        .toUtf8();
}

QStringList loggedLines(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so a trailing newline adds no entry.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool installProgram(const QString& root, const QString& build)
{
    if (!QDir().mkpath(root + QStringLiteral("/bin")))
        return false;
    QFile file(root + QStringLiteral("/bin/kesto-viruz"));
    if (!file.open(QIODevice::WriteOnly) || file.write(program(build)) < 0)
        return false;
    file.close();
    // Only the owner may read, write and run the program.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<ZipArchive::Entry> entries(const QString& build, const QString& programBuild)
{
    // The folder entry has no bytes, and programBuild lets the program report a build other than
    // the one in the version file.
    return {{QStringLiteral("bin/kesto-viruz"), program(programBuild.isEmpty() ? build : programBuild), 0755},
            {QStringLiteral("share/applications/"), {}, 0755},
            {QStringLiteral("share/applications/kesto-viruz.desktop"), "[Desktop Entry]\nName=Kesto Viruz\n", 0644},
            {QStringLiteral("share/kesto-viruz/version"), build.toUtf8() + '\n', 0644}};
}

QByteArray bytes(const QList<ZipArchive::Entry>& entries)
{
    // The archive's temporary folder is removed on return, so only the bytes survive; any failure
    // aborts the run through qFatal.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("release.zip"));
    QString error;
    if (!writeMarked(path, entries, &error))
        qFatal("cannot write the archive: %s", qPrintable(error));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the archive back");
    return file.readAll();
}

bool writePadded(const QString& path, const QList<ZipArchive::Entry>& entries, const QString& padName,
                 qint64 padBytes, QString* error)
{
    if (!ZipArchive::write(path, entries, error))
        return false;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!archive) {
        *error = QStringLiteral("cannot open %1 again (libzip error %2)").arg(path).arg(code);
        return false;
    }
    // zip_source_function makes the source own the state; the state is deleted here only when that
    // call fails, and zip_source_free releases both if zip_file_add refuses the source.
    auto* state = new Zeros;
    state->size = zip_uint64_t(padBytes);
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, zeros, state);
    if (!source)
        delete state;
    const bool added = source && zip_file_add(archive, padName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
    if (source && !added)
        zip_source_free(source);
    // zip_close pulls the zeros through the callback piece by piece while writing, so padBytes
    // never sit in memory at once.
    if (!added || zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// Builds the archive bytes first, then takes the bytes constructor's path.
Opened::Opened(const QList<ZipArchive::Entry>& entries)
    : Opened(bytes(entries))
{
}

Opened::Opened(const QByteArray& bytes)
{
    // The file lives in m_dir, which is declared before m_reader, so the reader is destroyed
    // before the folder goes.
    QFile file(m_dir.filePath(QStringLiteral("release.zip")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the archive");
    file.close();
    QString error;
    // Any failure aborts through qFatal, so a constructed Opened always has an open reader.
    if (!m_reader.open(file.fileName(), &error))
        qFatal("cannot open the archive: %s", qPrintable(error));
}

} // namespace ReleaseArchive
