/*
 * Keeps the dictation history. HistoryEntry converts one entry to and from JSON, and History holds
 * the newest-first list, its tombstones and the audio files entries name. Each removal path (add
 * past capacity, prune, clear, remove) deletes the audio and records a tombstone through
 * markDeleted while the entry is still in the list, then drops it. Mutations that change something
 * finish by writing the whole sealed file through save. load reads and unseals the file, sets
 * aside one it cannot decode, and rewrites it at once when some entries were skipped.
 */
#include "core/History.h"

#include "core/Config.h"
#include "core/Instance.h"
#include "core/RecordingsFolder.h"
#include "core/IsoDate.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "core/StoreSeal.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// The order must match the Status enum: rawValue indexes this list by the enum's integer value,
// and fromJson casts an index back to Status.
const QStringList statusNames = {QStringLiteral("done"), QStringLiteral("failed"), QStringLiteral("discarded")};

// Reads one optional key: absent or null leaves out untouched; the wrong type fails.
template <typename Check, typename Read, typename T>
bool readKey(const QJsonObject& o, const char* key, Check isType, Read get, T& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!isType(v))
        return false;
    out = get(v);
    return true;
}

bool isString(const QJsonValue& v)
{
    return v.isString();
}
bool isNumber(const QJsonValue& v)
{
    return v.isDouble();
}
QString toString(const QJsonValue& v)
{
    return v.toString();
}
double toNumber(const QJsonValue& v)
{
    return v.toDouble();
}

} // namespace

QString rawValue(HistoryEntry::Status status)
{
    // QStringList::value gives an empty string for an index out of range, and fromJson reads an
    // empty status as done.
    return statusNames.value(int(status));
}

void HistoryEntry::sanitize()
{
    // JSON cannot hold NaN or infinity, so duration falls back to 0 and latency to absent.
    if (!std::isfinite(duration))
        duration = 0;
    if (latency && !std::isfinite(*latency))
        latency.reset();
}

QJsonObject HistoryEntry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonUuid::text(id));
    o.insert(QStringLiteral("date"), IsoDate::format(date));
    o.insert(QStringLiteral("text"), text);
    // Checked again because toJson may run on an entry that never went through sanitize.
    o.insert(QStringLiteral("duration"), std::isfinite(duration) ? duration : 0.0);
    o.insert(QStringLiteral("model"), model);
    o.insert(QStringLiteral("source"), source);
    if (appName)
        o.insert(QStringLiteral("appName"), *appName);
    if (appBundleID)
        o.insert(QStringLiteral("appBundleID"), *appBundleID);
    o.insert(QStringLiteral("status"), rawValue(status));
    if (audioFile)
        o.insert(QStringLiteral("audioFile"), *audioFile);
    if (error)
        o.insert(QStringLiteral("error"), *error);
    if (outcomeBy)
        o.insert(QStringLiteral("outcomeBy"), *outcomeBy);
    o.insert(QStringLiteral("offline"), offline);
    if (latency && std::isfinite(*latency))
        o.insert(QStringLiteral("latency"), *latency);
    if (copyOf)
        o.insert(QStringLiteral("copyOf"), JsonUuid::text(*copyOf));
    // When the revision's JSON is undefined, the key is left out entirely.
    const QJsonValue revision = rev.toJson();
    if (!revision.isUndefined())
        o.insert(QStringLiteral("rev"), revision);
    return o;
}

QByteArray HistoryEntry::content() const
{
    // Removing rev makes two entries that differ only in revision give the same bytes; update
    // hands these bytes to Revision::next as the content the edit started from.
    QJsonObject o = toJson();
    o.remove(QStringLiteral("rev"));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    HistoryEntry e;

    const QJsonValue id = o.value(QStringLiteral("id"));
    // An absent or null id keeps the fresh one from the member default; a present id that does not
    // parse fails the whole entry.
    if (!id.isUndefined() && !id.isNull()) {
        const auto parsed = JsonUuid::parse(id);
        if (!parsed)
            return std::nullopt;
        e.id = *parsed;
    }
    const QJsonValue date = o.value(QStringLiteral("date"));
    if (!date.isUndefined() && !date.isNull()) {
        // A date that is not a string counts as unparseable.
        const auto parsed = date.isString() ? IsoDate::parse(date.toString()) : std::nullopt;
        if (!parsed)
            return std::nullopt;
        e.date = *parsed;
    }
    // out is set only when the key holds a string, so an absent or null key leaves the optional
    // empty rather than holding an empty string.
    auto optionalText = [&o](const char* key, std::optional<QString>& out) {
        QString s;
        bool present = false;
        const bool ok = readKey(o, key, isString, [&present](const QJsonValue& v) {
            present = true;
            return v.toString();
        }, s);
        if (present)
            out = s;
        return ok;
    };
    double latency = 0;
    bool hasLatency = false;
    // The && chain stops at the first key of the wrong type and the entry fails; e.g. "duration":
    // "3" returns nullopt even when the text read fine.
    const bool ok = readKey(o, "text", isString, toString, e.text)
                    && readKey(o, "duration", isNumber, toNumber, e.duration)
                    && readKey(o, "model", isString, toString, e.model)
                    && readKey(o, "source", isString, toString, e.source) && optionalText("appName", e.appName)
                    && optionalText("appBundleID", e.appBundleID) && optionalText("audioFile", e.audioFile)
                    && optionalText("error", e.error) && optionalText("outcomeBy", e.outcomeBy)
                    && readKey(o, "offline", [](const QJsonValue& v) { return v.isBool(); },
                               [](const QJsonValue& v) { return v.toBool(); }, e.offline)
                    && readKey(o, "latency", isNumber, [&hasLatency](const QJsonValue& v) {
                           hasLatency = true;
                           return v.toDouble();
                       }, latency);
    if (!ok)
        return std::nullopt;
    // Latency goes through a local so that an absent key leaves the optional unset rather than 0.
    if (hasLatency)
        e.latency = latency;
    // Written by this app only: one that cannot be read is a first version, not a broken entry.
    e.rev = Revision::fromJson(o.value(QStringLiteral("rev")));
    // Unlike id, a copyOf that does not parse leaves the field empty instead of failing the entry.
    e.copyOf = JsonUuid::parse(o.value(QStringLiteral("copyOf")));
    // An unknown or unreadable status is not worth losing the History over.
    const qsizetype status = statusNames.indexOf(o.value(QStringLiteral("status")).toString());
    // e.g. a missing status reads as an empty string, gives index -1, and becomes done; "failed"
    // gives index 1.
    e.status = status < 0 ? Status::done : Status(status);
    return e;
}

QString History::filePath()
{
    return QDir(Config::directory()).filePath(QStringLiteral("history.json"));
}

std::optional<QString> History::keepAudio(const QString& recordingPath, const QUuid& id)
{
    // The kept name reuses the recording's extension; e.g. a recording ending in .wav becomes
    // "<id>.wav".
    const QString name = JsonUuid::text(id) + QLatin1Char('.') + QFileInfo(recordingPath).suffix();
    if (!DataFolder::ensure(Config::audioDirectory())) {
        Log::write(QStringLiteral("could not keep the audio: could not create the folder ") + Config::audioDirectory());
        return std::nullopt;
    }
    // The recording usually lies on another file system: it must arrive whole
    // before its only other copy goes.
    QString error;
    if (!StoreFile::move(recordingPath, QDir(Config::audioDirectory()).filePath(name), &error)) {
        Log::write(QStringLiteral("could not keep the audio: ") + error);
        return std::nullopt;
    }
    return name;
}

std::optional<QString> History::keepOrLink(const QString& recordingPath, const QUuid& id)
{
    if (const std::optional<QString> kept = keepAudio(recordingPath, id))
        return kept;
    const QFileInfo recording(recordingPath);
    // Only a recording still present inside a recordings folder can be linked; any other failed
    // move leaves the entry without audio.
    if (!recording.exists() || !RecordingsFolder::holds(recordingPath))
        return std::nullopt;
    Log::write(QStringLiteral("the recording stays at ") + recordingPath);
    // Only the bare file name is stored; audioPath later finds it again through
    // RecordingsFolder::locate.
    return recording.fileName();
}

QString History::audioPath(const QString& name)
{
    const QString kept = QDir(Config::audioDirectory()).filePath(name);
    // The audio folder wins when both places hold the name. When neither does, the audio-folder
    // path is still returned, so callers always get a path.
    if (QFileInfo::exists(kept))
        return kept;
    const QString waiting = RecordingsFolder::locate(name);
    return waiting.isEmpty() ? kept : waiting;
}

void History::deleteAudio(const HistoryEntry& entry)
{
    // An empty name would make audioPath return the audio folder's own path, so only a non-empty
    // name is removed.
    if (entry.audioFile && !entry.audioFile->isEmpty())
        QFile::remove(audioPath(*entry.audioFile));
}

QList<History::DayGroup> History::groups(const QList<HistoryEntry>& entries)
{
    QList<DayGroup> out;
    for (const HistoryEntry& entry : entries) {
        // Grouping assumes entries arrive sorted by date; one day appearing in two separate runs
        // yields two groups.
        const QDate day = entry.date.toLocalTime().date();
        if (out.isEmpty() || out.last().day != day)
            out.append(DayGroup{day, {}});
        out.last().entries.append(entry);
    }
    return out;
}

int History::wordCount(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // Most text is ASCII: its blanks are known without a table look-up.
        const char16_t u = c.unicode();
        // ASCII blanks are the space plus tab through carriage return (0x09 to 0x0D); e.g. "a
        // b\n" counts 2 words.
        const bool blank = u < 0x80 ? (u == u' ' || (u >= 0x09 && u <= 0x0D)) : TextUtil::isBlank(c);
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

void History::add(HistoryEntry entry)
{
    entry.sanitize();
    entries.prepend(std::move(entry));
    // markDeleted must run before removeLast, because it joins the revisions of the entry while it
    // is still in the list.
    while (entries.size() > capacity) {
        deleteAudio(entries.last());
        markDeleted(entries.last().id);
        entries.removeLast();
    }
    save();
}

void History::prune(qint64 days, const QDateTime& now)
{
    if (days <= 0)
        return;
    // e.g. days = 30 at noon drops every entry dated before noon thirty days earlier.
    const QDateTime cutoff = now.toLocalTime().addDays(-days);
    // With an invalid cutoff, nothing is dropped and nothing is written.
    if (!cutoff.isValid())
        return;
    QList<HistoryEntry> kept;
    bool dropped = false;
    for (const HistoryEntry& entry : std::as_const(entries)) {
        if (entry.date < cutoff) {
            deleteAudio(entry);
            markDeleted(entry.id);
            dropped = true;
        } else {
            kept.append(entry);
        }
    }
    // No write happens when no entry was old enough.
    if (!dropped)
        return;
    entries = std::move(kept);
    save();
}

void History::clear()
{
    // Each entry gets a tombstone before the list empties, so a merge with another copy of the
    // file buries those entries instead of bringing them back.
    for (const HistoryEntry& entry : std::as_const(entries)) {
        deleteAudio(entry);
        markDeleted(entry.id);
    }
    entries.clear();
    save();
}

void History::update(HistoryEntry entry)
{
    for (HistoryEntry& existing : entries) {
        if (existing.id == entry.id) {
            entry.sanitize();
            // An edit of the version held here, whatever version the caller copied.
            HistoryEntry before = existing;
            before.rev = {};
            entry.rev = {};
            if (entry == before)
                return;
            // The new revision is derived from the held entry's revision, this instance's id and
            // the held content, not from whatever revision the caller passed.
            entry.rev = existing.rev.next(Instance::id(), existing.content());
            existing = std::move(entry);
            save();
            return;
        }
    }
}

void History::remove(const HistoryEntry& entry)
{
    deleteAudio(entry);
    markDeleted(entry.id);
    // removeIf drops every entry with the id, duplicates included; markDeleted has already joined
    // all their revisions.
    entries.removeIf([&entry](const HistoryEntry& e) { return e.id == entry.id; });
    save();
}

void History::markDeleted(const QUuid& id)
{
    // Joining the revisions of every held entry with this id gives a tombstone covering each
    // version seen here, so a later edit made elsewhere is not buried by it.
    Revision seen;
    for (const HistoryEntry& e : std::as_const(entries)) {
        if (e.id == id)
            seen = seen.joined(e.rev);
    }
    deleted.add(id, seen);
}

bool History::save(QString* error) const
{
    return StoreFile::write(filePath(), encode(), StoreFile::Access::shared, error);
}

History::Stats History::stats(const QDateTime& now, Qt::DayOfWeek firstDayOfWeek) const
{
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    // This is the number of days back to the week's first day. E.g. a Thursday (4) with Monday (1)
    // first gives (4-1+7)%7 = 3; with Sunday (7) first, (4-7+7)%7 = 4.
    const QDate weekStart = today.addDays(-((today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7));
    const QDateTime from(weekStart, QTime(0, 0));
    const QDateTime to(weekStart.addDays(7), QTime(0, 0));
    Stats stats;
    for (const HistoryEntry& entry : entries) {
        if (entry.status != HistoryEntry::Status::done)
            continue;
        const bool isToday = entry.date.toLocalTime().date() == today;
        // from and to are local midnights; QDateTime compares instants, so an entry's stored time
        // zone does not matter.
        const bool inWeek = entry.date >= from && entry.date <= to;
        // Counting is the costly part: only for entries that add to a total.
        if (!isToday && !inWeek)
            continue;
        const int words = wordCount(entry.text);
        if (isToday)
            stats.today += words;
        if (inWeek)
            stats.week += words;
    }
    return stats;
}

QByteArray History::encode() const
{
    QJsonArray array;
    for (const HistoryEntry& entry : entries)
        array.append(entry.toJson());
    QJsonObject o{{QStringLiteral("entries"), array}};
    // Left out when there are none, as files without it were written.
    if (!deleted.isEmpty())
        o.insert(QStringLiteral("deleted"), deleted.toJson());
    return StoreSeal::sealed(o);
}

std::optional<History> History::decode(const QByteArray& bytes, int* unreadable)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    QJsonObject object = document.object();
    const QJsonValue list = object.value(QStringLiteral("entries"));
    // Whatever parts of it parse, a file that is not whole holds no version.
    if (!document.isObject() || !list.isArray() || !StoreSeal::unseal(object))
        return std::nullopt;
    History history;
    history.deleted = Tombstones::fromJson(object.value(QStringLiteral("deleted")));
    const QJsonArray array = list.toArray();
    history.entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto entry = HistoryEntry::fromJson(value);
        // Without a counter, one bad entry fails the whole decode; with one, it is skipped and
        // counted.
        if (!entry && !unreadable)
            return std::nullopt;
        if (!entry) {
            ++*unreadable;
            continue;
        }
        history.entries.append(std::move(*entry));
    }
    return history;
}

History History::load(int* unread)
{
    int ignored = 0;
    // Binding to a local when no counter is given lets the code below write unreadable with no
    // null checks.
    int& unreadable = unread ? *unread : ignored;
    unreadable = 0;
    QByteArray bytes;
    if (!StoreFile::read(filePath(), &bytes)) {
        // Present but unreadable: keep it out of the way of the next save.
        if (QFileInfo::exists(filePath())) {
            Config::setAside(filePath());
            unreadable = -1;
        }
        return {};
    }
    std::optional<History> decoded = decode(bytes, &unreadable);
    if (!decoded) {
        Config::setAside(filePath());
        unreadable = -1;
        return {};
    }
    if (unreadable > 0) {
        // The file keeps the entries that could not be read; the rest is
        // written at once, so the next start finds it.
        StoreFile::setAside(filePath(), unreadable);
        // Rewrites history.json with only the entries that decoded, plus the tombstones.
        decoded->save();
    }
    return std::move(*decoded);
}
