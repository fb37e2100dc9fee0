#include "platform/linux/ZipRecords.h"

#include <zlib.h>

namespace {

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 end64Signature = 0x06064b50;
constexpr quint32 locatorSignature = 0x07064b50;
constexpr quint32 recordSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr quint16 zip64Field = 0x0001;
constexpr quint16 unicodePathField = 0x7075;
constexpr quint32 wide32 = 0xffffffff;
constexpr quint16 wide16 = 0xffff;
constexpr qsizetype endSize = 22;
constexpr qsizetype locatorSize = 20;
constexpr qsizetype end64Size = 56;

quint64 little(const char* bytes, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes[i]);
    return value;
}

bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// The fields of an extra field that the reader uses.
struct Extras
{
    QByteArray zip64;
    bool hasUnicode = false;
    bool unicodeTwice = false;
    QByteArray unicodeField; // version, CRC and name
};

// A field that runs past the end, or bytes too few for a field, end the
// walk: some tools pad the extra field, and what is not read is not used.
Extras extrasOf(const QByteArray& extra)
{
    Extras found;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = quint16(little(extra.constData() + at, 2));
        const qsizetype size = qsizetype(little(extra.constData() + at + 2, 2));
        if (at + 4 + size > extra.size())
            break;
        const QByteArray data = extra.mid(at + 4, size);
        if (id == zip64Field && found.zip64.isNull()) {
            found.zip64 = data;
        } else if (id == unicodePathField) {
            found.unicodeTwice = found.hasUnicode;
            found.hasUnicode = true;
            found.unicodeField = data;
        }
        at += 4 + size;
    }
    return found;
}

// The name a Unicode path field stands for rawName with; none when the
// field is not one a reader may take: another version, or the CRC of
// another name, for the name then is not one name.
std::optional<QByteArray> unicodeNameOf(const Extras& extras, const QByteArray& rawName)
{
    if (!extras.hasUnicode)
        return QByteArray();
    const QByteArray& field = extras.unicodeField;
    if (extras.unicodeTwice || field.size() < 5 || field.at(0) != 1
        || quint32(little(field.constData() + 1, 4)) != ZipRecords::crc32(rawName))
        return std::nullopt;
    QByteArray name = field.mid(5);
    // An empty name is no name, and must not read as "no field".
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Takes the ZIP64 values of the fields that say they are there, in the
// order they are stored; false when the extra field does not hold them.
bool widen(const QByteArray& zip64, std::initializer_list<quint64*> fields)
{
    qsizetype at = 0;
    for (quint64* field : fields) {
        if (*field != wide32)
            continue;
        if (at + 8 > zip64.size())
            return false;
        *field = little(zip64.constData() + at, 8);
        at += 8;
    }
    return true;
}

} // namespace

namespace ZipRecords {

quint32 crc32(const QByteArray& bytes)
{
    return quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

std::optional<End> end(const QByteArray& tail, quint64 fileSize,
                       const std::function<QByteArray(quint64 at, qsizetype size)>& readAt, QString* why)
{
    const quint64 tailAt = fileSize - quint64(tail.size());
    qsizetype at = tail.size() - endSize;
    // The last end record whose comment fits in what follows it.
    for (; at >= 0; --at) {
        if (little(tail.constData() + at, 4) == endSignature
            && at + endSize + qsizetype(little(tail.constData() + at + 20, 2)) <= tail.size())
            break;
    }
    if (at < 0) {
        fail(why, QStringLiteral("the file is not a ZIP archive"));
        return std::nullopt;
    }
    const char* record = tail.constData() + at;
    End found{little(record + 10, 2), little(record + 16, 4), little(record + 12, 4)};
    const quint64 disk = little(record + 4, 2);
    const quint64 directoryDisk = little(record + 6, 2);
    const quint64 onDisk = little(record + 8, 2);
    quint64 endAt = tailAt + quint64(at);
    if (at >= locatorSize && little(record - locatorSize, 4) == locatorSignature) {
        const char* locator = record - locatorSize;
        const quint64 recordAt = little(locator + 8, 8);
        const QByteArray end64 = recordAt + end64Size <= endAt ? readAt(recordAt, end64Size) : QByteArray();
        if (end64.size() != end64Size || little(end64.constData(), 4) != end64Signature || little(locator + 4, 4) != 0
            || little(locator + 16, 4) > 1) {
            fail(why, QStringLiteral("the archive's directory cannot be read"));
            return std::nullopt;
        }
        if (little(end64.constData() + 16, 4) != 0 || little(end64.constData() + 20, 4) != 0
            || little(end64.constData() + 24, 8) != little(end64.constData() + 32, 8)) {
            fail(why, QStringLiteral("the archive is split over several files"));
            return std::nullopt;
        }
        found = {little(end64.constData() + 32, 8), little(end64.constData() + 48, 8), little(end64.constData() + 40, 8)};
        endAt = recordAt;
    } else if ((disk != 0 && disk != wide16) || (directoryDisk != 0 && directoryDisk != wide16) || onDisk != found.count) {
        fail(why, QStringLiteral("the archive is split over several files"));
        return std::nullopt;
    }
    if (found.directoryAt > endAt || found.directorySize > endAt - found.directoryAt) {
        fail(why, QStringLiteral("the archive's directory cannot be read"));
        return std::nullopt;
    }
    return found;
}

} // namespace ZipRecords

namespace {

// The fields a directory record and a local header both hold, in the same
// order from fields: flags, method, time, date, CRC, packed and unpacked
// size (widened later from a ZIP64 field), and the name's length. Returns
// that length.
template <typename Found>
qsizetype readShared(const char* fields, Found& found)
{
    found.flags = quint16(little(fields, 2));
    found.method = quint16(little(fields + 2, 2));
    found.crc = quint32(little(fields + 8, 4));
    found.packed = little(fields + 12, 4);
    found.size = little(fields + 16, 4);
    return qsizetype(little(fields + 20, 2));
}

} // namespace

namespace ZipRecords {

qsizetype lengthOf(const QByteArray& fixedPart)
{
    if (fixedPart.size() < directoryRecordSize || little(fixedPart.constData(), 4) != recordSignature)
        return -1;
    return directoryRecordSize + qsizetype(little(fixedPart.constData() + 28, 2))
           + qsizetype(little(fixedPart.constData() + 30, 2)) + qsizetype(little(fixedPart.constData() + 32, 2));
}

std::optional<Record> record(const QByteArray& bytes, QString* why)
{
    const qsizetype length = lengthOf(bytes);
    if (length < 0 || bytes.size() < length) {
        fail(why, QStringLiteral("the archive's directory cannot be read"));
        return std::nullopt;
    }
    const char* fixed = bytes.constData();
    Record found;
    found.madeBy = quint16(little(fixed + 4, 2));
    const qsizetype nameSize = readShared(fixed + 8, found);
    const qsizetype extraSize = qsizetype(little(fixed + 30, 2));
    quint64 disk = little(fixed + 34, 2);
    found.external = quint32(little(fixed + 38, 4));
    found.local = little(fixed + 42, 4);
    found.rawName = bytes.mid(directoryRecordSize, nameSize);
    found.length = length;
    const Extras extras = extrasOf(bytes.mid(directoryRecordSize + nameSize, extraSize));
    // The disk number is widened by a field of 4 bytes, not 8.
    QByteArray zip64 = extras.zip64;
    if (disk == wide16) {
        zip64.append(4, '\0');
        disk = wide32;
    }
    if (!widen(zip64, {&found.size, &found.packed, &found.local, &disk})) {
        fail(why, QStringLiteral("the archive's directory cannot be read: %1 lacks its ZIP64 sizes")
                      .arg(QString::fromUtf8(found.rawName)));
        return std::nullopt;
    }
    if (disk != 0 && disk != wide32) {
        fail(why, QStringLiteral("the archive is split over several files"));
        return std::nullopt;
    }
    const std::optional<QByteArray> unicode = unicodeNameOf(extras, found.rawName);
    if (!unicode) {
        fail(why, QStringLiteral("the Unicode path field of %1 does not name it").arg(QString::fromUtf8(found.rawName)));
        return std::nullopt;
    }
    found.unicodeName = *unicode;
    return found;
}

qsizetype localLengthOf(const QByteArray& fixedPart)
{
    if (fixedPart.size() < localHeaderSize || little(fixedPart.constData(), 4) != localSignature)
        return -1;
    return localHeaderSize + qsizetype(little(fixedPart.constData() + 26, 2))
           + qsizetype(little(fixedPart.constData() + 28, 2));
}

std::optional<Local> local(const QByteArray& bytes, QString* why)
{
    const qsizetype length = localLengthOf(bytes);
    if (length < 0 || bytes.size() < length) {
        fail(why, QStringLiteral("no local header"));
        return std::nullopt;
    }
    const char* fixed = bytes.constData();
    Local found;
    const qsizetype nameSize = readShared(fixed + 6, found);
    found.rawName = bytes.mid(localHeaderSize, nameSize);
    found.length = length;
    const Extras extras = extrasOf(bytes.mid(localHeaderSize + nameSize, length - localHeaderSize - nameSize));
    const std::optional<QByteArray> unicode = unicodeNameOf(extras, found.rawName);
    // Sizes a data descriptor gives are not read from here.
    if (!unicode || (!widen(extras.zip64, {&found.size, &found.packed}) && !(found.flags & ZipRecords::descriptorFlag))) {
        fail(why, QStringLiteral("its local header cannot be read"));
        return std::nullopt;
    }
    found.unicodeName = *unicode;
    return found;
}

} // namespace ZipRecords
