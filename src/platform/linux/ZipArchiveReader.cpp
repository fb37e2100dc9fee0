/*
 * Reads ZIP archives. open finds the end record, checks the entry count, and walks the directory
 * to check the declared total against the limits. walk turns each directory record into an Entry
 * and refuses encrypted entries, unknown methods and data outside the archive. unpack rereads the
 * record, compares it with its local header, copies or inflates the data in window-sized pieces,
 * and checks size and CRC. open must succeed before each, copy or verify.
 */
#include "platform/ZipArchive.h"

#include "platform/linux/ZipRecords.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using ZipRecords::Record;

// A high byte of 3 means the external attributes carry a Unix mode in their upper 16 bits.
constexpr int unixSystem = 3; // "version made by", high byte
// This is the longest link target walk reads; a longer one fails the walk.
constexpr qint64 linkBytes = 4096;
// This is both the least size of a directory read-ahead and the size of each unpacking piece.
constexpr qsizetype window = 256 * 1024;

// It returns false so that callers can write return refuse(...).
bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// A name as a reader shows it: its Unicode path field when it has one, else
// the name stored; never guessed at in another code page. controlInName
// says it held what no file name may: bytes that are not UTF-8 (replaced
// here), NUL or another control character.
void nameEntry(ZipArchive::Entry& entry, const Record& record)
{
    // The stateless decoder flags invalid UTF-8 through hasError. Example: a raw name "a\x01b"
    // decodes cleanly but still sets controlInName, as does 0x7f.
    const QByteArray& raw = record.unicodeName.isEmpty() ? record.rawName : record.unicodeName;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    entry.name = utf8(raw);
    entry.controlInName = utf8.hasError() || std::any_of(raw.cbegin(), raw.cend(), [](char c) {
                              return uchar(c) < 0x20 || c == 0x7f;
                          });
}

ZipArchive::Entry entryOf(const Record& record, qint64 index, qint64 at)
{
    ZipArchive::Entry entry;
    nameEntry(entry, record);
    // Sizes beyond qint64 are clamped, so a huge declared size stays positive and fails the limit
    // check.
    entry.size = record.size > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                           : qint64(record.size);
    entry.index = index;
    entry.header = at;
    if ((record.madeBy >> 8) == unixSystem) {
        // The upper half holds st_mode. Example: 0120777 gives a symlink with mode 0777. With no
        // type bits (0), an entry is not special.
        const quint32 attributes = record.external >> 16;
        const quint32 type = attributes & S_IFMT;
        entry.mode = attributes & 07777;
        entry.symlink = type == S_IFLNK;
        entry.special = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
    }
    return entry;
}

// What no reader of this archive would unpack as the directory says.
QString unreadable(const ZipArchive::Entry& entry, const Record& record)
{
    // Only stored and deflated entries pass.
    if (record.flags & ZipRecords::encryptedFlag)
        return QStringLiteral("%1 is encrypted").arg(entry.name);
    if (record.method != ZipRecords::stored && record.method != ZipRecords::deflated)
        return QStringLiteral("%1 is packed by method %2, which is not read").arg(entry.name).arg(record.method);
    return QString();
}

} // namespace

namespace ZipArchive {

// Each entry's content is capped at its own declared size, so content never refuses it on size.
// Folders and links get no content here; walk fills in a link's target. The first failure stops
// everything and gives its reason in error, and the entries gathered so far are discarded.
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
            // Returning false stops each at this entry.
            return bytes.has_value();
        },
        &why);
    if (!whole) {
        refuse(error, why);
        return std::nullopt;
    }
    return entries;
}

// Holds the open file, its size, the end record, and one cached piece of the directory with its
// offset.
struct Reader::Archive
{
    QFile file;
    quint64 size = 0;
    ZipRecords::End end;
    // The directory is read through a window of it, a piece at a time.
    QByteArray piece;
    quint64 pieceAt = 0;

    // size bytes at at, fewer at the end of the file.
    QByteArray readAt(quint64 at, qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < size) {
            // pread reads at an explicit offset and leaves the file position alone. Short reads
            // are retried. An error or end of file stops the loop with fewer bytes.
            const ssize_t n = ::pread(file.handle(), bytes.data() + got, std::size_t(size - got), off_t(at + quint64(got)));
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        return bytes;
    }
    // The bytes of the directory from at, as many as size asks for when the
    // directory holds them.
    QByteArray directory(quint64 at, qsizetype size)
    {
        // A request at exactly the end of the directory is allowed and gives empty bytes.
        const quint64 last = end.directoryAt + end.directorySize;
        if (at < end.directoryAt || at > last)
            return QByteArray();
        size = qsizetype(std::min<quint64>(quint64(size), last - at));
        // The cached piece is used when it covers the whole request. Otherwise at least window
        // bytes are read from at, clipped to the directory's end. Example: directory at 1000 of
        // 500000 bytes, 46 bytes asked at 1000. The piece spans 1000 to 263144, and the next
        // record, at 1046, comes from it.
        if (at < pieceAt || at + quint64(size) > pieceAt + quint64(piece.size())) {
            piece = readAt(at, std::max(size, window));
            piece.truncate(qsizetype(std::min<quint64>(quint64(piece.size()), last - at)));
            pieceAt = at;
        }
        return piece.mid(qsizetype(at - pieceAt), size);
    }
    // The directory record at at; none with why. A Unicode path field only
    // its local header holds names it too, as a reader of the local headers
    // would take it.
    std::optional<Record> recordAt(quint64 at, QString* why)
    {
        // The fixed part is read first to learn the full length of the record, with its variable
        // name, extra field and comment.
        const qsizetype length = ZipRecords::lengthOf(directory(at, ZipRecords::directoryRecordSize));
        if (length < 0) {
            refuse(why, QStringLiteral("the archive's directory cannot be read"));
            return std::nullopt;
        }
        std::optional<Record> record = ZipRecords::record(directory(at, length), why);
        // Only a local header that lies before the directory is consulted.
        if (record && record->unicodeName.isEmpty() && record->local < end.directoryAt) {
            const qsizetype localLength = ZipRecords::localLengthOf(readAt(record->local, ZipRecords::localHeaderSize));
            // One that cannot be read is refused as its entry is unpacked.
            const std::optional<ZipRecords::Local> local =
                localLength < 0 ? std::nullopt : ZipRecords::local(readAt(record->local, localLength), nullptr);
            // The local Unicode name is taken only when both raw names agree.
            if (local && local->rawName == record->rawName)
                record->unicodeName = local->unicodeName;
        }
        return record;
    }
};

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const QString& path, QString* error, const Limits& limits)
{
    // State is reset first, so a failed open leaves the reader closed.
    m_archive.reset();
    m_count = 0;
    m_unpacked = 0;
    auto archive = std::make_unique<Archive>();
    archive->file.setFileName(path);
    if (!archive->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return refuse(error, archive->file.errorString());
    archive->size = quint64(archive->file.size());
    // The end record, with a comment of at most 65535 bytes after it.
    const qsizetype tail = qsizetype(std::min<quint64>(archive->size, 22 + 0xffff));
    QString why;
    const std::optional<ZipRecords::End> end = ZipRecords::end(
        archive->readAt(archive->size - quint64(tail), tail), archive->size,
        [&archive](quint64 at, qsizetype size) { return archive->readAt(at, size); }, &why);
    if (!end)
        return refuse(error, why);
    // The count is checked before any record is read.
    if (end->count > quint64(limits.entries))
        return refuse(error, QStringLiteral("the archive holds %1 entries, more than %2").arg(end->count).arg(limits.entries));
    archive->end = *end;
    // m_archive is set before walk, which reads through it.
    m_archive = std::move(archive);
    m_count = qint64(end->count);
    // What the directory declares is what copy() gives at most.
    quint64 total = 0;
    const bool whole = walk(
        [&](const Entry& entry) {
            // It compares against the room left, so the sum cannot wrap: total never passes
            // limits.bytes. Example: limit 100, total 70, entry 40. Since 40 > 30, the archive is
            // refused.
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

// Directory records lie back to back from directoryAt, and each one's length leads to the next.
// The record's offset becomes Entry::header, so unpack can read it again.
bool Reader::walk(const std::function<bool(const Entry&)>& visit, bool linkTargets, QString* error)
{
    quint64 at = m_archive->end.directoryAt;
    for (qint64 index = 0; index < m_count; ++index) {
        std::optional<Record> record = m_archive->recordAt(at, error);
        if (!record)
            return false;
        Entry entry = entryOf(*record, index, qint64(at));
        if (const QString why = unreadable(entry, *record); !why.isEmpty())
            return refuse(error, why);
        // Its data lies before the directory, after its local header.
        if (record->local >= m_archive->end.directoryAt
            || record->packed > m_archive->end.directoryAt - record->local)
            return refuse(error, QStringLiteral("%1 lies outside the archive").arg(entry.name));
        // The offset moves past this record before the link is read or the visitor called.
        at += quint64(record->length);
        // A link's target is its content: short, and read now.
        if (linkTargets && entry.symlink) {
            // content refuses a target longer than linkBytes, which fails the whole walk.
            std::optional<QByteArray> target = content(entry, linkBytes, error);
            if (!target)
                return false;
            entry.bytes = std::move(*target);
        }
        // A visitor returning false stops the walk; the visitor gives its own reason.
        if (!visit(entry))
            return false;
    }
    return true;
}

bool Reader::copy(const Entry& entry, QIODevice& out, QString* error)
{
    // A short write to out makes the unpack fail.
    return unpack(entry, [&out](const char* bytes, qint64 size) { return out.write(bytes, size) == size; }, error);
}

bool Reader::verify(QString* error)
{
    if (!m_archive)
        return refuse(error, QStringLiteral("no archive is open"));
    QString why;
    // Every entry but a link is inflated and CRC-checked, with the bytes thrown away.
    const bool whole = walk(
        [&](const Entry& entry) {
            // A folder's local header is compared too: a reader of the local
            // headers would make of it what they say.
            return entry.symlink || unpack(entry, [](const char*, qint64) { return true; }, &why);
        },
        false, &why);
    return whole || refuse(error, why);
}

bool Reader::unpack(const Entry& entry, const std::function<bool(const char*, qint64)>& write, QString* error)
{
    // A negative index or header offset is refused.
    if (!m_archive || entry.index < 0 || entry.header < 0)
        return refuse(error, QStringLiteral("no archive is open"));
    // The directory's word, read again: what was checked is what is unpacked.
    QString why;
    // The entry is rebuilt from its record, so a name or size differing from the one passed in is
    // refused.
    const std::optional<Record> record = m_archive->recordAt(quint64(entry.header), &why);
    if (!record)
        return refuse(error, why);
    const Entry listed = entryOf(*record, entry.index, entry.header);
    if (listed.name != entry.name || listed.size != entry.size)
        return refuse(error, QStringLiteral("the archive's directory cannot be read"));
    if (const QString fault = unreadable(entry, *record); !fault.isEmpty())
        return refuse(error, fault);
    const QString mismatch = QStringLiteral("the local header of %1 does not match the archive's directory").arg(entry.name);
    const QByteArray fixed = m_archive->readAt(record->local, ZipRecords::localHeaderSize);
    // With the data-descriptor flag set, the local CRC and sizes are not compared, since that flag
    // defers them to a descriptor after the data.
    const qsizetype length = ZipRecords::localLengthOf(fixed);
    const std::optional<ZipRecords::Local> local =
        length < 0 ? std::nullopt : ZipRecords::local(m_archive->readAt(record->local, length), nullptr);
    // The same file by every field a reader of the local headers goes by.
    if (!local || local->rawName != record->rawName || local->method != record->method
        || (local->flags & ZipRecords::encryptedFlag) != (record->flags & ZipRecords::encryptedFlag)
        || (!local->unicodeName.isEmpty() && local->unicodeName != record->unicodeName)
        || (!(local->flags & ZipRecords::descriptorFlag)
            && (local->crc != record->crc || local->packed != record->packed || local->size != record->size)))
        return refuse(error, mismatch);
    // Data begins after the whole local header and must end at or before the directory. Example:
    // local header at 0 of 50 bytes and a directory at 200. Packed 100 fits; packed 160 is
    // refused.
    const quint64 dataAt = record->local + quint64(length);
    if (dataAt > m_archive->end.directoryAt || record->packed > m_archive->end.directoryAt - dataAt)
        return refuse(error, QStringLiteral("%1 lies outside the archive").arg(entry.name));

    const bool deflated = record->method == ZipRecords::deflated;
    z_stream stream = {};
    // Negative window bits select raw deflate, with no zlib header, as ZIP stores it.
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return refuse(error, QStringLiteral("%1 cannot be unpacked").arg(entry.name));
    quint64 packedLeft = record->packed;
    quint64 left = record->size;
    // crc32 with a null buffer gives the initial CRC value.
    quint32 crc = quint32(::crc32(0, nullptr, 0));
    QByteArray output(window, Qt::Uninitialized);
    bool ended = false;
    why.clear();
    while (why.isEmpty() && !ended) {
        // Up to window packed bytes are read, from the offset reached so far.
        const QByteArray input =
            packedLeft > 0 ? m_archive->readAt(dataAt + (record->packed - packedLeft),
                                               qsizetype(std::min<quint64>(packedLeft, window)))
                           : QByteArray();
        // Nothing read while packed bytes remain means the file is cut short.
        if (packedLeft > 0 && input.isEmpty()) {
            why = QStringLiteral("%1 cannot be read from the archive").arg(entry.name);
            break;
        }
        packedLeft -= quint64(input.size());
        // Every output byte passes through here: the declared size is enforced, the CRC updated,
        // and the caller's write applied.
        const auto give = [&](const char* bytes, qint64 size) {
            if (quint64(size) > left) {
                why = QStringLiteral("%1 is damaged: it holds more than the archive's directory declares").arg(entry.name);
                return false;
            }
            left -= quint64(size);
            crc = quint32(::crc32(crc, reinterpret_cast<const Bytef*>(bytes), uInt(size)));
            if (!write(bytes, size)) {
                why = QStringLiteral("%1 cannot be written").arg(entry.name);
                return false;
            }
            return true;
        };
        // Stored data goes straight through and ends once all packed bytes are read.
        if (!deflated) {
            if (!input.isEmpty() && !give(input.constData(), input.size()))
                break;
            ended = packedLeft == 0;
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        stream.avail_in = uInt(input.size());
        // Inflating continues while input remains, or while the output piece came back full, since
        // more output may be pending.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = uInt(output.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible, and is judged below.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                why = QStringLiteral("%1 is damaged: its packed data cannot be unpacked").arg(entry.name);
                break;
            }
            if (!give(output.constData(), output.size() - qint64(stream.avail_out)))
                break;
            if (status == Z_STREAM_END) {
                ended = true;
                // The directory declares the packed size exactly.
                if (stream.avail_in > 0 || packedLeft > 0)
                    why = QStringLiteral("%1 is damaged: its packed data is not as long as the archive's directory declares")
                              .arg(entry.name);
                break;
            }
            // No progress with no input left means the packed stream is cut short.
            if (status == Z_BUF_ERROR && stream.avail_in == 0 && packedLeft == 0) {
                why = QStringLiteral("%1 ends early").arg(entry.name);
                break;
            }
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    }
    if (deflated)
        inflateEnd(&stream);
    // Fewer bytes came out than the directory declares.
    if (why.isEmpty() && left > 0)
        why = QStringLiteral("%1 ends early").arg(entry.name);
    // The CRC is compared only after the size checks passed.
    if (why.isEmpty() && crc != record->crc)
        why = QStringLiteral("%1 is damaged: its CRC does not match").arg(entry.name);
    return why.isEmpty() || refuse(error, why);
}

std::optional<QByteArray> Reader::content(const Entry& entry, qint64 maxBytes, QString* error)
{
    // The size is checked before anything is unpacked. The bytes are gathered in memory.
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
