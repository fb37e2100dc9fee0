#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The records of a ZIP archive as they are stored, ZIP64 sizes and offsets
// taken from their extra fields: the archive's end, a directory record and
// a file's local header. Pure functions of the bytes given.
namespace ZipRecords {

inline constexpr quint16 stored = 0;
inline constexpr quint16 deflated = 8;
inline constexpr quint16 encryptedFlag = 1;
inline constexpr quint16 descriptorFlag = 8; // sizes and CRC follow the data
inline constexpr qsizetype localHeaderSize = 30;
inline constexpr qsizetype directoryRecordSize = 46;

struct End
{
    quint64 count = 0;
    quint64 directoryAt = 0;
    quint64 directorySize = 0;
};
// The archive's end, from tail, the last bytes of a file of fileSize
// bytes; reads the ZIP64 end record through readAt when the archive has one.
// None with why.
std::optional<End> end(const QByteArray& tail, quint64 fileSize,
                       const std::function<QByteArray(quint64 at, qsizetype size)>& readAt, QString* why);

struct Record
{
    quint16 madeBy = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 packed = 0;
    quint64 size = 0;
    quint64 local = 0; // where its local header lies
    quint32 external = 0;
    QByteArray rawName;
    // The name of the Unicode path field, which stands for the raw name
    // when it is there; null when it is not.
    QByteArray unicodeName;
    qsizetype length = 0; // of the whole record
};
// The directory record at the start of bytes, which must hold all of it
// (its fixed part says how long it is: lengthOf()). None with why.
std::optional<Record> record(const QByteArray& bytes, QString* why);
// How long the record whose fixed part starts bytes is; -1 when it is none.
qsizetype lengthOf(const QByteArray& fixedPart);

struct Local
{
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint64 packed = 0;
    quint64 size = 0;
    QByteArray rawName;
    QByteArray unicodeName; // as in Record
    qsizetype length = 0; // the header with its name and extra field
};
// The local header at the start of bytes, which holds its fixed part (a
// local header says how long its name and extra field are: localLengthOf()).
std::optional<Local> local(const QByteArray& bytes, QString* why);
qsizetype localLengthOf(const QByteArray& fixedPart);

quint32 crc32(const QByteArray& bytes);

} // namespace ZipRecords
