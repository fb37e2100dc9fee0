#pragma once

#include "platform/ZipArchive.h"

#include <QString>

#include <optional>

// What the archive of a release may hold, checked before anything of it is
// written: names that stay inside the tree and are one name each, files and
// folders only, the program, and the version offered. Any thread.
namespace ReleaseCheck {

// Why check() finds an archive unfit.
enum class Fault {
    none,
    refused,      // damaged or unsafe: names, links, devices, duplicates
    unfit,        // sound, but not a release of this install: it lacks the program
    wrongVersion, // not the version offered, or not newer
};
// Whether the archive's entries can replace an install whose program is the
// relative path program: safe names, no two written at one path (told apart
// by case too where the install's file system folds it), only files and
// folders, the program and a version file, the version equal to offered and
// newer than running, and every name one that can be placed: in the
// install at root when one is given, else anywhere. "" when they can, else
// why not, lower-case, and which fault. Goes through the archive once.
QString check(ZipArchive::Reader& archive, const QString& program, const QString& offered, const QString& running,
              Fault* fault = nullptr, bool foldsCase = false, const QString& root = QString());
// Whether the file system of the folder root takes names that differ in
// case alone for one name.
bool foldsCase(const QString& root);
// Where an entry is written, relative to the top of the tree: its name
// without empty or "." parts or a trailing "/" ("" for the top itself). None
// for a name no file of a release may have.
std::optional<QString> pathOf(const ZipArchive::Entry& entry);

} // namespace ReleaseCheck
