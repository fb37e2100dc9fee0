/*
 * Writes a list of entries to a new ZIP file through libzip, replacing any file at the path. Names
 * ending in '/' become directory entries, and other entries are added from their in-memory bytes.
 * A Unix type and mode are stored when given. libzip writes nothing until zip_close(). Any failure
 * discards the archive and puts libzip's message in error, leaving the system's cause in errno, or
 * 0 when the cause was not a system error.
 */
#include "platform/ZipArchive.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <zip.h>

namespace {

// The description, leaving the system's cause of it in errno.
QString describe(zip_t* archive)
{
    zip_error_t* failure = zip_get_error(archive);
    // Sets errno here, before later calls can change it; a non-system error gives 0, so a stale
    // errno is not taken for the cause.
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
        // zip_open() reports only a code; a zip_error_t is built from it to get both the message
        // and whether the system caused it.
        zip_error_init_with_code(&failure, code);
        if (error)
            *error = QString::fromUtf8(zip_error_strerror(&failure));
        const bool fromSystem = zip_error_system_type(&failure) == ZIP_ET_SYS;
        zip_error_fini(&failure);
        // Restored last, because the libzip calls above may change errno.
        errno = fromSystem ? cause : 0;
    }
    return archive;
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
            // The high 16 bits of the external attributes hold a Unix st_mode: a regular file with
            // mode 0644 stores (S_IFREG | 0644) << 16. Mode bits above 07777 are masked off, so
            // they cannot alter the type.
            const zip_uint32_t type = entry.symlink ? S_IFLNK : name.endsWith('/') ? S_IFDIR : S_IFREG;
            if (zip_file_set_external_attributes(archive, zip_uint64_t(added), 0, ZIP_OPSYS_UNIX,
                                                 (type | (entry.mode & 07777)) << 16)
                != 0)
                added = -1;
        }
        if (added < 0) {
            const QString why = describe(archive);
            // Taken right after describe(), because zip_discard() may change errno.
            const int cause = errno;
            if (error)
                *error = why;
            zip_discard(archive);
            errno = cause;
            return false;
        }
    }
    // zip_close() does the actual writing; when it fails the archive is still open, so it is
    // discarded to free it without another write attempt.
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

} // namespace ZipArchive
