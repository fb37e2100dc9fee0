#include "platform/ZipArchive.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <zip.h>

namespace {

// The description, leaving the system's cause of it in errno.
QString describe(zip_t* archive)
{
    zip_error_t* failure = zip_get_error(archive);
    errno = zip_error_system_type(failure) == ZIP_ET_SYS ? zip_error_code_system(failure) : 0;
    return QString::fromUtf8(zip_strerror(archive));
}

zip_t* openArchive(const QString& path, int flags, QString* error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!archive) {
        // zip_open() leaves the system's cause in errno.
        const int cause = errno;
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        if (error)
            *error = QString::fromUtf8(zip_error_strerror(&failure));
        const bool fromSystem = zip_error_system_type(&failure) == ZIP_ET_SYS;
        zip_error_fini(&failure);
        errno = fromSystem ? cause : 0;
    }
    return archive;
}

quint64 little(const QByteArray& bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

// Each entry's name as the archive's central directory stores it when it
// holds a NUL, else empty: libzip hands such a name over with a space in
// its place, in the name and in a Unicode path field alike. In directory
// order; none when the directory is not where its end record says or does
// not hold count entries.
std::optional<QList<QByteArray>> namesWithNul(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    const qint64 tailSize = std::min<qint64>(size, 22 + 0xffff);
    if (!file.seek(size - tailSize))
        return std::nullopt;
    const QByteArray tail = file.read(tailSize);
    // The end record is the last one whose comment reaches the end of the file.
    qsizetype end = tail.size() - 22;
    while (end >= 0 && (little(tail, end, 4) != 0x06054b50 || end + 22 + qsizetype(little(tail, end + 20, 2)) != tail.size()))
        --end;
    if (end < 0)
        return std::nullopt;
    quint64 entries = little(tail, end + 10, 2);
    quint64 directorySize = little(tail, end + 12, 4);
    qint64 directoryEnd = size - tailSize + end;
    if (end >= 20 && little(tail, end - 20, 4) == 0x07064b50) {
        const qint64 at = qint64(little(tail, end - 20 + 8, 8));
        if (at < 0 || at >= directoryEnd || !file.seek(at))
            return std::nullopt;
        const QByteArray record = file.read(56);
        if (record.size() != 56 || little(record, 0, 4) != 0x06064b50)
            return std::nullopt;
        entries = little(record, 32, 8);
        directorySize = little(record, 40, 8);
        directoryEnd = at;
    }
    if (entries != quint64(count) || directorySize > quint64(directoryEnd) || !file.seek(directoryEnd - qint64(directorySize)))
        return std::nullopt;
    QList<QByteArray> found;
    for (quint64 index = 0; index < entries; ++index) {
        const QByteArray header = file.read(46);
        if (header.size() != 46 || little(header, 0, 4) != 0x02014b50)
            return std::nullopt;
        const qint64 nameSize = qint64(little(header, 28, 2));
        const qint64 extraSize = qint64(little(header, 30, 2));
        const QByteArray name = file.read(nameSize);
        const QByteArray extra = file.read(extraSize);
        if (name.size() != nameSize || extra.size() != extraSize || !file.seek(file.pos() + qint64(little(header, 32, 2))))
            return std::nullopt;
        QByteArray withNul = name.contains('\0') ? name : QByteArray();
        // Unicode path fields: id 0x7075, a version byte and a CRC before the name.
        for (qsizetype at = 0; at + 4 <= extra.size();) {
            const qsizetype fieldSize = qsizetype(little(extra, at + 2, 2));
            if (little(extra, at, 2) == 0x7075 && fieldSize > 5 && at + 4 + fieldSize <= extra.size()) {
                const QByteArray unicode = extra.mid(at + 9, fieldSize - 5);
                if (unicode.contains('\0'))
                    withNul = unicode;
            }
            at += 4 + fieldSize;
        }
        found.append(withNul);
    }
    return found;
}

} // namespace

namespace ZipArchive {

bool write(const QString& path, const QList<Entry>& entries, QString* error)
{
    zip_t* archive = openArchive(path, ZIP_CREATE | ZIP_TRUNCATE, error);
    if (!archive)
        return false;
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t added = -1;
        if (name.endsWith('/')) {
            added = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The entries outlive zip_close(), which is when libzip reads the buffers.
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
            if (source) {
                added = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
                if (added < 0)
                    zip_source_free(source);
            }
        }
        if (added >= 0 && (entry.mode != 0 || entry.symlink)) {
            const zip_uint32_t type = entry.symlink ? S_IFLNK : name.endsWith('/') ? S_IFDIR : S_IFREG;
            if (zip_file_set_external_attributes(archive, zip_uint64_t(added), 0, ZIP_OPSYS_UNIX,
                                                 (type | (entry.mode & 07777)) << 16)
                != 0)
                added = -1;
        }
        if (added < 0) {
            const QString why = describe(archive);
            const int cause = errno;
            if (error)
                *error = why;
            zip_discard(archive);
            errno = cause;
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        const QString why = describe(archive);
        const int cause = errno;
        if (error)
            *error = why;
        zip_discard(archive);
        errno = cause;
        return false;
    }
    return true;
}

std::optional<QList<Entry>> read(const QString& path, QString* error, const Limits& limits)
{
    Reader reader;
    if (!reader.open(path, error, limits))
        return std::nullopt;
    QList<Entry> entries = reader.entries();
    for (Entry& entry : entries) {
        if (entry.name.endsWith(QLatin1Char('/')) || entry.symlink)
            continue;
        std::optional<QByteArray> bytes = reader.content(entry, entry.size, error);
        if (!bytes)
            return std::nullopt;
        entry.bytes = std::move(*bytes);
    }
    return entries;
}

struct Reader::Archive
{
    zip_t* handle = nullptr;
    ~Archive()
    {
        if (handle)
            zip_discard(handle);
    }
};

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::open(const QString& path, QString* error, const Limits& limits)
{
    m_archive.reset();
    m_entries.clear();
    m_unpacked = 0;
    auto archive = std::make_unique<Archive>();
    archive->handle = openArchive(path, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive->handle)
        return false;
    zip_t* zip = archive->handle;
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // What the directory declares is what zip_fread() gives at most.
    if (count > limits.entries)
        return refuse(QStringLiteral("the archive holds %1 entries, more than %2").arg(count).arg(limits.entries));
    const std::optional<QList<QByteArray>> withNul = namesWithNul(path, count);
    if (!withNul)
        return refuse(QStringLiteral("the archive's directory cannot be read"));
    QList<Entry> entries;
    zip_uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(index), ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            return refuse(describe(zip));
        total += stat.size;
        if (total > zip_uint64_t(limits.bytes))
            return refuse(QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.bytes));
        Entry entry;
        const QByteArray raw(stat.name);
        // The name as stored, when it is UTF-8: libzip would read a name
        // without its UTF-8 flag as CP437, control bytes as pictures.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        entry.name = utf8(raw);
        const bool notUtf8 = utf8.hasError();
        if (notUtf8)
            entry.name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(index), 0));
        // Kept as stored, for the refusal to say.
        if (!withNul->at(index).isEmpty())
            entry.name = QString::fromUtf8(withNul->at(index));
        entry.controlInName = notUtf8 || !withNul->at(index).isEmpty()
                              || std::any_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
        entry.size = qint64(stat.size);
        entry.index = index;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, zip_uint64_t(index), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & S_IFMT;
            entry.mode = (attributes >> 16) & 07777;
            entry.symlink = type == S_IFLNK;
            entry.special = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
        }
        entries.append(entry);
    }
    m_archive = std::move(archive);
    m_entries = std::move(entries);
    m_unpacked = qint64(total);
    // A link's target is its content: short, and read now.
    for (Entry& entry : m_entries) {
        if (!entry.symlink)
            continue;
        std::optional<QByteArray> target = content(entry, 4096, error);
        if (!target) {
            m_archive.reset();
            m_entries.clear();
            return false;
        }
        entry.bytes = *target;
    }
    return true;
}

bool Reader::copy(const Entry& entry, QIODevice& out, QString* error)
{
    if (!m_archive || entry.index < 0)
        return false;
    zip_file_t* file = zip_fopen_index(m_archive->handle, zip_uint64_t(entry.index), 0);
    if (!file) {
        if (error)
            *error = describe(m_archive->handle);
        return false;
    }
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    qint64 left = entry.size;
    bool ok = true;
    while (ok && left > 0) {
        const zip_int64_t got = zip_fread(file, piece.data(), zip_uint64_t(std::min<qint64>(left, piece.size())));
        if (got <= 0) {
            if (error)
                *error = got < 0 ? QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)))
                                 : QStringLiteral("%1 ends early").arg(entry.name);
            ok = false;
        } else if (out.write(piece.constData(), got) != got) {
            if (error)
                *error = out.errorString();
            ok = false;
        } else {
            left -= got;
        }
    }
    zip_fclose(file);
    return ok;
}

std::optional<QByteArray> Reader::content(const Entry& entry, qint64 maxBytes, QString* error)
{
    if (entry.size > maxBytes) {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 bytes").arg(entry.name).arg(maxBytes);
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!copy(entry, buffer, error))
        return std::nullopt;
    return buffer.data();
}

} // namespace ZipArchive
