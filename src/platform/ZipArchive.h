#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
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
    qint64 index = -1;  // in archive order, in the archive it was read from
    qint64 header = -1; // where its directory record lies there, to find it again
    // The name held a byte a file name must not: NUL or another control
    // character, or bytes that are not UTF-8; name then has them replaced.
    // The name is that of the entry's Unicode path field when it has one.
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

// An archive read one entry at a time, its directory too: each file's
// content goes straight to where it goes, a piece at a time, so reading
// costs the same memory whatever the archive holds. One thread at a time.
class Reader final
{
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens the archive and goes through its directory once, checking it
    // against limits and that it can be read whole; false with why.
    bool open(const QString& path, QString* error, const Limits& limits = {});
    qint64 count() const { return m_count; }
    // The size of all files together, unpacked.
    qint64 unpackedBytes() const { return m_unpacked; }
    // Visits each entry in archive order, read from the directory as it
    // goes (a link's bytes hold where it points), until visit returns false.
    // False when visit stopped it, or with why when the directory could not
    // be read.
    bool each(const std::function<bool(const Entry&)>& visit, QString* error);
    // Writes the content of a file entry each() gave (also from inside
    // visit, the walk going on where it was) to out: no more than the
    // directory declares, and false with why when the archive does not hold
    // just that or out cannot be written (out's error then says so).
    bool copy(const Entry& entry, QIODevice& out, QString* error);
    // The content of a file entry of at most maxBytes; none with why.
    std::optional<QByteArray> content(const Entry& entry, qint64 maxBytes, QString* error);
    // Reads every file through as copy() would, keeping nothing: true when
    // the whole archive is what its directory says; false with why.
    bool verify(QString* error);

private:
    struct Archive;
    bool unpack(const Entry& entry, const std::function<bool(const char*, qint64)>& write, QString* error);
    bool walk(const std::function<bool(const Entry&)>& visit, bool linkTargets, QString* error);
    std::unique_ptr<Archive> m_archive;
    qint64 m_count = 0;
    qint64 m_unpacked = 0;
};

} // namespace ZipArchive
