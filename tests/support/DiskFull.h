#pragma once

#include <QString>

// Makes a file that this process has open behave like one on a full disk:
// its descriptors now point at /dev/full, so every later write fails.
namespace DiskFull {

// False when no open descriptor of the file was found.
bool strike(const QString& path);
// The same for a file a program may still be opening: from now on the path
// itself leads to /dev/full, so that a descriptor opened later (a file
// created first and opened again to write) meets the full disk too. False
// when the file is not there.
bool strikeFromNowOn(const QString& path);

} // namespace DiskFull
