#pragma once

#include <QDateTime>
#include <QSet>
#include <QUuid>
#include <QString>

#include <optional>

class AppState;

// The recordings folders of this data folder (RecordingsFolder) as an earlier
// run left them when it quit or crashed in the middle of a dictation.
namespace StaleRecordings {

struct Outcome
{
    int removed = 0;   // copies made from a recording now in History, and files holding no sound
    int recovered = 0; // recordings that never got a transcript, now in History
    int kept = 0;      // linked recordings moved into the "audio" folder
};

// Run once at start, before any recording: every recording left without an
// entry becomes a failed History entry with its audio (a WAV's header made
// whole first); the trimmed and encoded copies of it go only once that entry
// is saved. Then keepLinked(). Files with other names are never touched, nor
// what another computer sharing the data folder is still recording or
// transcribing (its mark in the name, changed within a day): a recording
// belongs to the computer that makes it. One named before names carried a
// mark is taken as this computer's, as it always was.
Outcome tidy(AppState& state, const QDateTime& now);

// Audio that History links where it waits moves into the "audio" folder
// where it now can (its copies go), else from the fallback folder into the
// data folder's; returns the entries whose audio moved into the "audio"
// folder. Only for a History that is saved.
QSet<QUuid> keepLinked(AppState& state);

// Whether a file name is one the recorder, the pipeline or the phone link makes.
bool isRecordingName(const QString& fileName);

// The id in such a file's name: a dictation's History entry takes it, so
// that what a crash leaves of its files is known as that entry's.
std::optional<QUuid> recordingId(const QString& path);

} // namespace StaleRecordings
