#include "shell/StaleRecordings.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/RecordingsFolder.h"
#include "engine/WavFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString uuid = QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");

// A recording that another computer has left unchanged this long was given
// up there (the computer gone, or its data folder): it is recovered here.
constexpr qint64 givenUpAfterSecs = 24 * 3600;

const QRegularExpression& namePattern()
{
    // 1: "phone-" for an upload; 2: the recording's id; 3: the mark of the
    // computer that made it (none before names carried one); 4: ".trimmed";
    // 5: extension.
    static const QRegularExpression pattern(QStringLiteral("^kesto-(phone-)?(") + uuid
                                            + QStringLiteral(")(?:\\.([0-9a-f]{12}))?(\\.trimmed)?\\.([a-z0-9]+)$"));
    return pattern;
}

// One of the files another computer is still making: this one did not begin
// it (whatever its mark: a clone of this computer names its recordings
// alike), it lies in the data folder (the fallback folder is this
// computer's alone) and it changed less than a day ago. It is left as it is.
bool anotherComputersLive(const QFileInfo& file, const QDateTime& now)
{
    const QRegularExpressionMatch match = namePattern().match(file.fileName());
    if (!match.hasMatch() || match.captured(3).isEmpty() || RecordingsFolder::isOwn(file.fileName()))
        return false;
    if (file.absolutePath() != QFileInfo(Config::recordingsDirectory()).absoluteFilePath())
        return false;
    return file.lastModified().toUTC() > now.addSecs(-givenUpAfterSecs);
}

// The files one recording left: the recording and what was made from it.
struct Leftover
{
    bool phone = false;
    bool elsewhere = false; // another computer is still making it
    bool original = false; // the recorder's own WAV is there, not linked from History
    QList<QFileInfo> files;
};

// The recorder's untrimmed WAV, which every copy of a dictation is made from.
bool isOriginal(const QRegularExpressionMatch& match)
{
    return match.captured(1).isEmpty() && match.captured(4).isEmpty() && match.captured(5) == QLatin1String("wav");
}

// The file that holds most of what was said: untrimmed before trimmed, and
// the recorder's WAV before its encoded copy.
int rank(const QFileInfo& file)
{
    const bool trimmed = file.fileName().contains(QLatin1String(".trimmed."));
    const bool wav = file.suffix() == QLatin1String("wav");
    return (trimmed ? 2 : 0) + (wav ? 0 : 1);
}

// 16 kHz mono 16-bit after a 44-byte header.
double recordingSeconds(qint64 bytes)
{
    return double(std::max<qint64>(0, bytes - WavFile::headerBytes) / 2) / 16000.0;
}

// Removes what was made from the recording of that file name (its trimmed
// and encoded copies) from the folders where recordings wait.
void removeCopiesOf(const QString& name)
{
    const QRegularExpressionMatch match = namePattern().match(name);
    if (!match.hasMatch())
        return;
    for (const QString& folder : RecordingsFolder::all()) {
        const QDir dir(folder);
        for (const QString& other : dir.entryList(QDir::Files)) {
            const QRegularExpressionMatch copy = namePattern().match(other);
            if (other != name && copy.hasMatch() && copy.captured(1) == match.captured(1)
                && copy.captured(2).compare(match.captured(2), Qt::CaseInsensitive) == 0
                && copy.captured(3) == match.captured(3))
                QFile::remove(dir.filePath(other));
        }
    }
}

// A recording another computer gave up is this one's from now on: its name
// says so, so that neither computer takes it for the other's.
void takeOver(QFileInfo& file)
{
    const QRegularExpressionMatch match = namePattern().match(file.fileName());
    const QString mark = match.captured(3);
    if (mark.isEmpty() || RecordingsFolder::isOwn(file.fileName()))
        return;
    QString name = file.fileName();
    name.replace(match.capturedStart(3), mark.size(), RecordingsFolder::ownMark());
    const QString taken = file.dir().filePath(name);
    if (!QFileInfo::exists(taken) && QFile::rename(file.absoluteFilePath(), taken))
        file = QFileInfo(taken);
    RecordingsFolder::claim(file.fileName());
}

bool holdsSound(const QFileInfo& file)
{
    return file.suffix() == QLatin1String("wav") ? file.size() > WavFile::headerBytes : file.size() > 0;
}

} // namespace

namespace StaleRecordings {

bool isRecordingName(const QString& fileName)
{
    const QRegularExpressionMatch match = namePattern().match(fileName);
    if (!match.hasMatch())
        return false;
    return !match.captured(1).isEmpty() || match.captured(5) == QLatin1String("wav")
           || match.captured(5) == QLatin1String("m4a");
}

std::optional<QUuid> recordingId(const QString& path)
{
    const QRegularExpressionMatch match = namePattern().match(QFileInfo(path).fileName());
    if (!match.hasMatch())
        return std::nullopt;
    return QUuid::fromString(match.captured(2));
}

Outcome tidy(AppState& state, const QDateTime& now)
{
    Outcome outcome;
    QSet<QString> linked;
    for (const HistoryEntry& entry : state.history().entries) {
        if (entry.audioFile)
            linked.insert(*entry.audioFile);
    }

    QMap<QString, Leftover> leftovers; // by recording id
    for (const QString& folder : RecordingsFolder::all()) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!isRecordingName(file.fileName()))
                continue;
            const QRegularExpressionMatch match = namePattern().match(file.fileName());
            Leftover& leftover = leftovers[match.captured(2).toUpper()];
            leftover.phone = leftover.phone || !match.captured(1).isEmpty();
            leftover.elsewhere = leftover.elsewhere || anotherComputersLive(file, now);
            if (linked.contains(file.fileName()))
                continue;
            leftover.original = leftover.original || isOriginal(match);
            leftover.files << file;
        }
    }

    QHash<QUuid, HistoryEntry> filed;
    for (const HistoryEntry& entry : state.history().entries)
        filed.insert(entry.id, entry);

    QList<HistoryEntry> recovered;
    QList<HistoryEntry> given; // filed entries that get the audio they wanted
    QList<QString> copies; // removed once the entries are saved
    int elsewhere = 0;
    for (auto it = leftovers.begin(); it != leftovers.end(); ++it) {
        Leftover& leftover = it.value();
        // Another computer records into the shared folder, or transcribes
        // what it recorded: its own start recovers it if it must.
        if (leftover.elsewhere) {
            elsewhere += leftover.files.isEmpty() ? 0 : 1;
            continue;
        }
        // A dictation's entry carries its recording's id. A crash after the
        // entry was filed and before its files went leaves them: they are
        // that entry's, never a dictation of their own. They stay only when
        // the entry wanted its audio and has none.
        const QUuid id = QUuid::fromString(it.key());
        const auto owner = filed.constFind(id);
        const bool owned = owner != filed.cend();
        const bool wanted = owned && !owner->audioFile
                            && (owner->status != HistoryEntry::Status::done || state.config().keepAudio);
        // A dictation's WAV goes only once its entry is in History, and one
        // that History links is that entry's: copies without an unfiled WAV
        // (an encoding that ended after a quit had filed it) are an entry's,
        // never one of their own.
        // One whose entry was deleted, here or on another computer, stays deleted.
        const bool deleted = state.history().deleted.contains(id);
        if ((owned && !wanted) || deleted || (!leftover.phone && !leftover.original)) {
            for (const QFileInfo& file : std::as_const(leftover.files))
                copies << file.absoluteFilePath();
            continue;
        }
        std::stable_sort(leftover.files.begin(), leftover.files.end(),
                         [](const QFileInfo& a, const QFileInfo& b) { return rank(a) < rank(b); });
        const auto audio = std::find_if(leftover.files.cbegin(), leftover.files.cend(), holdsSound);
        if (audio == leftover.files.cend()) {
            // Cut off before any sound: nothing was said.
            for (const QFileInfo& file : std::as_const(leftover.files))
                copies << file.absoluteFilePath();
            continue;
        }
        QFileInfo file = *audio;
        // When it was said: the time its name carries, else when it was last
        // written, which mending its header would make now.
        const std::optional<QDateTime> named = RecordingsFolder::startedAt(id);
        const QDateTime said = named && *named <= now ? *named : file.lastModified().toUTC();
        takeOver(file);
        bool mended = false;
        QString why;
        if (file.suffix() == QLatin1String("wav") && WavFile::mendHeader(file.absoluteFilePath(), &mended, &why)) {
            if (mended)
                Log::write(QStringLiteral("mended the header of ") + file.fileName());
            file.refresh();
        }
        for (const QFileInfo& other : std::as_const(leftover.files)) {
            if (other != file)
                copies << other.absoluteFilePath();
        }
        if (owned) {
            // Linked where it lies; keepLinked() moves it in with its entry.
            HistoryEntry entry = *owner;
            entry.audioFile = file.fileName();
            given << entry;
            continue;
        }
        HistoryEntry entry;
        // The recording's id, as its dictation's entry would have had: a
        // recording two computers both recover is one entry once merged.
        entry.id = id;
        // Dated now when older than what History keeps, so pruning cannot take it.
        const QDateTime cutoff = now.addDays(-state.config().historyDays);
        entry.date = state.config().historyDays > 0 && said < cutoff ? now : said;
        entry.duration = !leftover.phone && file.suffix() == QLatin1String("wav") ? recordingSeconds(file.size()) : 0;
        entry.model = state.config().model;
        entry.source = leftover.phone ? QStringLiteral("phone") : QStringLiteral("mac");
        entry.status = HistoryEntry::Status::failed;
        entry.error = L10n::tr("The application was closed before the transcript arrived.");
        // Linked where it lies until the entry is saved: a start that cannot
        // save History finds it here again.
        entry.audioFile = file.fileName();
        recovered << entry;
    }
    if (elsewhere > 0)
        Log::write(QStringLiteral("left %1 recordings of another computer as they are").arg(elsewhere));
    std::sort(recovered.begin(), recovered.end(),
              [](const HistoryEntry& a, const HistoryEntry& b) { return a.date < b.date; });

    bool saved = true;
    if (!recovered.isEmpty() || !given.isEmpty()) {
        state.updateHistory([&](History& history) {
            // Oldest first, so the newest ends up at the top.
            for (const HistoryEntry& entry : std::as_const(recovered))
                history.add(entry);
            for (const HistoryEntry& entry : std::as_const(given))
                history.update(entry);
            saved = history.save();
        });
        outcome.recovered = int(recovered.size());
    }
    if (!saved) {
        Log::write(QStringLiteral("History could not be saved; the recordings left by an earlier run stay where they are"));
        return outcome;
    }
    for (const QString& path : std::as_const(copies)) {
        if (QFile::remove(path))
            ++outcome.removed;
    }
    QSet<QUuid> kept = keepLinked(state);
    for (const HistoryEntry& entry : std::as_const(recovered))
        kept.remove(entry.id);
    outcome.kept = int(kept.size());
    RecordingsFolder::forgetGone();
    return outcome;
}

QSet<QUuid> keepLinked(AppState& state)
{
    QList<HistoryEntry> moved;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const HistoryEntry& entry : state.history().entries) {
        if (!entry.audioFile)
            continue;
        const QString waiting = RecordingsFolder::locate(*entry.audioFile);
        // Another computer's entry links it while that computer may still be
        // writing it: that one keeps it.
        if (waiting.isEmpty() || anotherComputersLive(QFileInfo(waiting), now))
            continue;
        HistoryEntry kept = entry;
        kept.audioFile = History::keepAudio(waiting, entry.id);
        if (kept.audioFile) {
            // Its entry is in History on disk: the copies have done their part.
            removeCopiesOf(*entry.audioFile);
            moved << kept;
        } else
            RecordingsFolder::moveIn(*entry.audioFile);
    }
    if (!moved.isEmpty()) {
        state.updateHistory([&moved](History& history) {
            for (const HistoryEntry& entry : std::as_const(moved))
                history.update(entry);
        });
    }
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : std::as_const(moved))
        ids.insert(entry.id);
    return ids;
}

} // namespace StaleRecordings
