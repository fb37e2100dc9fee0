#include "platform/ZipArchive.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <sys/stat.h>

// By its folder: libzip's zip.h has the name of minizip's.
#include <minizip/unzip.h>

namespace {

constexpr int unixSystem = 3; // "version made by", high byte
constexpr quint16 unicodePathField = 0x7075;
constexpr uLong encrypted = 1;  // general purpose flag bit
constexpr uLong stored = 0;
constexpr uLong deflated = 8;
constexpr qint64 linkBytes = 4096;

bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

quint16 little16(const char* bytes)
{
    return quint16(uchar(bytes[0]) | uchar(bytes[1]) << 8);
}

// The name a Unicode path field among extra stores when it holds a NUL, else empty.
QByteArray unicodeNameWithNul(const char* extra, qsizetype extraSize)
{
    QByteArray found;
    // Each field: id, size, then for this one a version byte and a CRC before the name.
    for (qsizetype at = 0; at + 4 <= extraSize;) {
        const qsizetype size = little16(extra + at + 2);
        if (little16(extra + at) == unicodePathField && size > 5 && at + 4 + size <= extraSize) {
            const QByteArray name(extra + at + 9, size - 5);
            if (name.contains('\0'))
                found = name;
        }
        at += 4 + size;
    }
    return found;
}

} // namespace

namespace ZipArchive {

std::optional<QList<Entry>> read(const QString& path, QString* error, const Limits& limits)
{
    Reader reader;
    if (!reader.open(path, error, limits))
        return std::nullopt;
    QList<Entry> entries;
    QString why;
    const bool whole = reader.each(
        [&](const Entry& entry) {
            entries.append(entry);
            if (entry.name.endsWith(QLatin1Char('/')) || entry.symlink)
                return true;
            std::optional<QByteArray> bytes = reader.content(entry, entry.size, &why);
            if (bytes)
                entries.last().bytes = std::move(*bytes);
            return bytes.has_value();
        },
        &why);
    if (!whole) {
        refuse(error, why);
        return std::nullopt;
    }
    return entries;
}

struct Reader::Archive
{
    unzFile zip = nullptr;
    // For the local headers, which minizip checks all but the name of.
    QFile file;
    QByteArray name = QByteArray(0x10000, Qt::Uninitialized);
    QByteArray extra = QByteArray(0x10000, Qt::Uninitialized);
    // The entry minizip stands at, by its index.
    qint64 at = -1;
    ~Archive()
    {
        if (zip)
            unzClose(zip);
    }
    // The entry minizip stands at; none when its directory record cannot be read.
    std::optional<Entry> current(qint64 index);
    // Stands at entry; false when its record is no longer what it was.
    bool seek(const Entry& entry);
};

std::optional<Entry> Reader::Archive::current(qint64 index)
{
    unz_file_info64 info;
    unz64_file_pos position;
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), extra.data(), uLong(extra.size()), nullptr, 0)
            != UNZ_OK
        || unzGetFilePos64(zip, &position) != UNZ_OK)
        return std::nullopt;
    at = index;
    const QByteArrayView raw(name.constData(), qsizetype(info.size_filename));
    Entry entry;
    // The name as stored, never guessed at in another code page; what is
    // not UTF-8 is replaced, and the entry is refused for it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    entry.name = utf8(raw);
    const QByteArray unicodeWithNul =
        unicodeNameWithNul(extra.constData(), qsizetype(std::min<uLong>(info.size_file_extra, uLong(extra.size()))));
    // Kept as stored, for the refusal to say.
    if (!unicodeWithNul.isEmpty())
        entry.name = QString::fromUtf8(unicodeWithNul);
    entry.controlInName = utf8.hasError() || !unicodeWithNul.isEmpty()
                          || std::any_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
    entry.size = info.uncompressed_size > quint64(std::numeric_limits<qint64>::max())
                     ? std::numeric_limits<qint64>::max()
                     : qint64(info.uncompressed_size);
    entry.index = index;
    entry.header = qint64(position.pos_in_zip_directory);
    if ((info.version >> 8) == unixSystem) {
        const quint32 attributes = quint32(info.external_fa) >> 16;
        const quint32 type = attributes & S_IFMT;
        entry.mode = attributes & 07777;
        entry.symlink = type == S_IFLNK;
        entry.special = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
    }
    return entry;
}

bool Reader::Archive::seek(const Entry& entry)
{
    if (at == entry.index)
        return true;
    const unz64_file_pos position{ZPOS64_T(entry.header), ZPOS64_T(entry.index)};
    if (entry.header < 0 || unzGoToFilePos64(zip, &position) != UNZ_OK)
        return false;
    at = entry.index;
    unz_file_info64 info;
    return unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK
           && info.uncompressed_size == quint64(entry.size);
}

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const QString& path, QString* error, const Limits& limits)
{
    m_archive.reset();
    m_count = 0;
    m_unpacked = 0;
    auto archive = std::make_unique<Archive>();
    archive->file.setFileName(path);
    // A name at a time: no read-ahead.
    if (!archive->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refuse(error, archive->file.errorString());
    // Reads the end record only: the directory is read one record at a time.
    archive->zip = unzOpen64(QFile::encodeName(path).constData());
    if (!archive->zip)
        return refuse(error, QStringLiteral("the file is not a ZIP archive"));
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive->zip, &global) != UNZ_OK)
        return refuse(error, QStringLiteral("the archive's directory cannot be read"));
    if (global.number_entry > quint64(limits.entries))
        return refuse(error,
                      QStringLiteral("the archive holds %1 entries, more than %2").arg(global.number_entry).arg(limits.entries));
    m_archive = std::move(archive);
    m_count = qint64(global.number_entry);
    // What the directory declares is what copy() gives at most.
    quint64 total = 0;
    QString why;
    const bool whole = walk(
        [&](const Entry& entry) {
            if (quint64(entry.size) > quint64(limits.bytes) - total) {
                why = QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.bytes);
                return false;
            }
            total += quint64(entry.size);
            return true;
        },
        false, &why);
    if (!whole) {
        m_archive.reset();
        m_count = 0;
        return refuse(error, why);
    }
    m_unpacked = qint64(total);
    return true;
}

bool Reader::each(const std::function<bool(const Entry&)>& visit, QString* error)
{
    if (!m_archive)
        return refuse(error, QStringLiteral("no archive is open"));
    return walk(visit, true, error);
}

bool Reader::walk(const std::function<bool(const Entry&)>& visit, bool linkTargets, QString* error)
{
    unzFile zip = m_archive->zip;
    unz64_file_pos previous{};
    for (qint64 index = 0; index < m_count; ++index) {
        int moved = UNZ_OK;
        if (index == 0) {
            moved = unzGoToFirstFile(zip);
        } else {
            // A copy() from inside visit went elsewhere.
            if (m_archive->at != index - 1)
                moved = unzGoToFilePos64(zip, &previous);
            if (moved == UNZ_OK)
                moved = unzGoToNextFile(zip);
        }
        std::optional<Entry> entry = moved == UNZ_OK ? m_archive->current(index) : std::nullopt;
        if (!entry) {
            m_archive->at = -1;
            return refuse(error, QStringLiteral("the archive's directory cannot be read"));
        }
        previous = {ZPOS64_T(entry->header), ZPOS64_T(index)};
        // A link's target is its content: short, and read now.
        if (linkTargets && entry->symlink) {
            std::optional<QByteArray> target = content(*entry, linkBytes, error);
            if (!target)
                return false;
            entry->bytes = std::move(*target);
        }
        if (!visit(*entry))
            return false;
    }
    return true;
}

bool Reader::copy(const Entry& entry, QIODevice& out, QString* error)
{
    if (!m_archive || entry.index < 0)
        return refuse(error, QStringLiteral("no archive is open"));
    unzFile zip = m_archive->zip;
    if (!m_archive->seek(entry))
        return refuse(error, QStringLiteral("the archive's directory cannot be read"));
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, m_archive->name.data(), uLong(m_archive->name.size()), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return refuse(error, QStringLiteral("the archive's directory cannot be read"));
    if (info.flag & encrypted)
        return refuse(error, QStringLiteral("%1 is encrypted").arg(entry.name));
    // minizip would hand over any other method's bytes as they are.
    if (info.compression_method != stored && info.compression_method != deflated)
        return refuse(error, QStringLiteral("%1 is packed by method %2, which is not read").arg(entry.name).arg(info.compression_method));
    const QString mismatch = QStringLiteral("the local header of %1 does not match the archive's directory").arg(entry.name);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return refuse(error, mismatch);
    // minizip compares the local header's name by its length only.
    const qint64 nameSize = qint64(info.size_filename);
    const qint64 nameAt = qint64(unzGetCurrentFileZStreamPos64(zip)) - unzGetLocalExtrafield(zip, nullptr, 0) - nameSize;
    const bool sameName = m_archive->file.seek(nameAt)
                          && m_archive->file.read(nameSize) == m_archive->name.left(nameSize);
    if (!sameName) {
        unzCloseCurrentFile(zip);
        return refuse(error, mismatch);
    }
    qint64 left = entry.size;
    QByteArray piece(qsizetype(std::clamp<qint64>(left, 1, 256 * 1024)), Qt::Uninitialized);
    QString why;
    while (why.isEmpty() && left > 0) {
        const int got = unzReadCurrentFile(zip, piece.data(), unsigned(std::min<qint64>(left, piece.size())));
        if (got == 0)
            why = QStringLiteral("%1 ends early").arg(entry.name);
        else if (got == Z_DATA_ERROR)
            why = QStringLiteral("%1 is damaged: its packed data cannot be unpacked").arg(entry.name);
        else if (got < 0)
            why = QStringLiteral("%1 cannot be read from the archive").arg(entry.name);
        else if (out.write(piece.constData(), got) != got)
            why = out.errorString();
        else
            left -= got;
    }
    // Checks the CRC once all that the directory declares was read.
    const int closed = unzCloseCurrentFile(zip);
    if (why.isEmpty() && closed == UNZ_CRCERROR)
        why = QStringLiteral("%1 is damaged: its CRC does not match").arg(entry.name);
    else if (why.isEmpty() && closed != UNZ_OK)
        why = QStringLiteral("%1 cannot be read from the archive").arg(entry.name);
    return why.isEmpty() || refuse(error, why);
}

std::optional<QByteArray> Reader::content(const Entry& entry, qint64 maxBytes, QString* error)
{
    if (entry.size > maxBytes) {
        refuse(error, QStringLiteral("%1 is larger than %2 bytes").arg(entry.name).arg(maxBytes));
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!copy(entry, buffer, error))
        return std::nullopt;
    return buffer.data();
}

} // namespace ZipArchive
