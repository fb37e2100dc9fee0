#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

class QIODevice;

// Writes and reads ZIP archives (the data export, self-contained updates).
namespace ZipArchive {

struct Entry
{
    QString name;     // path inside the archive; a name ending in "/" is a folder
    QByteArray bytes; // a file's content; unused for a folder
    quint32 mode = 0; // Unix permission bits; 0: none stored (read as 0644)
    bool symlink = false; // a symbolic link; bytes hold where it points
    // A device, pipe or socket: no content any reader makes sense of.
    bool special = false;
    qint64 size = -1;   // unpacked, as the archive's directory declares it
    qint64 index = -1;  // in the archive it was listed from
    // The name as stored held a byte a file name must not: NUL or another
    // control character, or bytes that are not UTF-8; name then has them
    // replaced.
    bool controlInName = false;
};

// Writes the entries, in order, as a new archive at path (replacing a file
// there). False with a description in error when it cannot, errno then
// holding the system's cause when there is one (else 0); a partial file may
// then be left at path, so write to a temporary name.
bool write(const QString& path, const QList<Entry>& entries, QString* error);
// Bounds on what read() unpacks, checked against the archive's directory
// before any file is unpacked.
struct Limits
{
    qint64 entries = std::numeric_limits<qint64>::max();
    qint64 bytes = std::numeric_limits<qint64>::max(); // all files together, unpacked
};

// Every entry of the archive at path, in archive order; none with a
// description in error when it cannot be read whole or is over limits.
std::optional<QList<Entry>> read(const QString& path, QString* error, const Limits& limits = {});

// An archive read one entry at a time: its directory first, then each
// file's content straight to where it goes, a piece at a time, so reading
// costs the same memory whatever the archive holds. One thread at a time.
class Reader final
{
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens the archive and lists its entries without their content; false
    // with why when it cannot be read or is over limits.
    bool open(const QString& path, QString* error, const Limits& limits = {});
    // The entries, in archive order; a link's bytes hold where it points.
    const QList<Entry>& entries() const { return m_entries; }
    // The size of all files together, unpacked.
    qint64 unpackedBytes() const { return m_unpacked; }
    // Writes the content of a file entry to out; false with why, when the
    // archive is damaged or out cannot be written (out's error then says so).
    bool copy(const Entry& entry, QIODevice& out, QString* error);
    // The content of a file entry of at most maxBytes; none with why.
    std::optional<QByteArray> content(const Entry& entry, qint64 maxBytes, QString* error);

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QList<Entry> m_entries;
    qint64 m_unpacked = 0;
};

} // namespace ZipArchive
