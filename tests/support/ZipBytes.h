#pragma once

#include <QByteArray>

// The fields of ZIP records written by hand, byte by byte: what libzip never
// writes (records that disagree with each other, methods it does not have)
// can only be made this way.
namespace ZipBytes {

// The CRC-32 that a record declares for these bytes.
quint32 crc32(const QByteArray& bytes);
// Appends value as a little-endian field of size bytes.
void put(QByteArray& out, quint64 value, int size);

} // namespace ZipBytes
