#pragma once

#include "core/Deletions.h"
#include "core/StoreFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The copies of the stores the data folder refused, kept in the fallback
// folder ("unsaved") as memory holds them (with their deletions) and the
// version of the file they parted from (the base), so that a crash or a
// quit loses neither; the next start merges them in. A copy lives only
// while its store is unsaved.
namespace UnsavedCopies {

QString folder();
QString pathFor(const QString& storePath);

// Writes the store's bytes (a JSON object) with the base beside them; false
// with the reason in error when the copy could not be written.
bool write(const QString& storePath, const QByteArray& storeBytes, const StoreFile::Known& base,
           QString* error = nullptr);
// The store was written where it belongs: its copy goes at once, and the
// conflict copies kept here for want of room go beside the store; the folder
// goes once empty.
void remove(const QString& storePath);

struct Copy
{
    QByteArray bytes; // the store as it was kept
    Deletions deleted; // what a copy kept by an earlier version says was deleted
    StoreFile::Known base; // what the data folder's file held then
};
// The copy kept for a store, if there is one.
std::optional<Copy> read(const QString& storePath);

} // namespace UnsavedCopies
