#pragma once

#include "platform/ZipArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Release archives the way a publisher makes them: the installed tree with
// the build number in its version file and a program that reports it.
namespace ReleaseArchive {

// A program that answers "--version" as the application does.
QByteArray program(const QString& build);
// A shell script answering "--version" as build, which appends its
// arguments to log and then runs tail.
QByteArray scriptProgram(const QString& build, const QString& log, const QString& tail);
// The lines such a log (or any text file) holds; none when it is missing.
QStringList loggedLines(const QString& log);
// Installs at root (made if missing) bin/kesto-viruz reporting build, as
// the running copy's tree holds it; false when it cannot be written.
bool installProgram(const QString& root, const QString& build);
// bin/kesto-viruz reporting programBuild (build when empty), a desktop file
// in its own folder, and the version file naming build.
QList<ZipArchive::Entry> entries(const QString& build, const QString& programBuild = QString());
// The bytes of a ZIP archive of entries; one marked special is stored as a pipe.
QByteArray bytes(const QList<ZipArchive::Entry>& entries);
// An entry as a hand-made archive stores it: what libzip never writes.
struct Hostile
{
    QByteArray name;             // as stored, in the local header and the directory
    QByteArray bytes;            // stored as they are, whatever method says
    quint16 method = 0;          // 12: bzip2
    QByteArray localName = {};   // when set, the local header names this instead
    QByteArray unicodeName = {}; // when set, a Unicode path field names this
    quint32 mode = 0100644;
    bool unicodeOnlyInLocal = false; // the Unicode path field in the local header alone
    QByteArray unicodeCrcOf = {};    // when set, the field carries this name's CRC instead of name's
    bool crcDamaged = false;         // the CRC stored is not that of bytes
};
// The bytes of an archive of entries (folders and files, modes as a release
// has them) and then of hostile, each stored as it says.
QByteArray handMade(const QList<ZipArchive::Entry>& entries, const QList<Hostile>& hostile = {});

// Writes at path an archive of entries and one more file, padName, of
// padBytes zero bytes, made a piece at a time: an archive that unpacks to
// far more than the memory of the machine; false with why.
bool writePadded(const QString& path, const QList<ZipArchive::Entry>& entries, const QString& padName,
                 qint64 padBytes, QString* error);

// An archive written to a temporary folder and open for reading, as an
// install holds its checked download.
class Opened final
{
public:
    explicit Opened(const QList<ZipArchive::Entry>& entries);
    explicit Opened(const QByteArray& bytes);
    ZipArchive::Reader& reader() { return m_reader; }

private:
    QTemporaryDir m_dir;
    ZipArchive::Reader m_reader;
};

} // namespace ReleaseArchive
