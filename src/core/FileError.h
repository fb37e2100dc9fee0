#pragma once

#include <QString>

// What a failed file operation says to the user: a sentence in the interface
// language for the common causes. The system's own text, in the system's
// language, is for the log.
namespace FileError {

// The sentence for an errno value, or empty when the cause is not a common one.
QString sentence(int code);

// Why a file at path could not be written, as an errno value: what its folder
// shows (gone, not a folder, not writable), else fallback. Qt's file classes
// do not keep the system's cause, and errno may be overwritten by then.
int writeCause(const QString& path, int fallback);

// The errno value whose system text ends systemText, among the causes that
// have a sentence; 0 for any other text.
int codeOf(const QString& systemText);

// The sentence for the cause; the system's text only when the cause has none.
QString describe(int code, const QString& systemText);

} // namespace FileError
