#pragma once

#include "core/Revision.h"
#include "core/Tombstones.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <optional>

// One dictation result, kept in History.
struct HistoryEntry
{
    enum class Status {
        done,
        failed,
        discarded,
    };

    QUuid id = QUuid::createUuid(); // also names the kept audio file
    QDateTime date = QDateTime::currentDateTimeUtc();
    QString text;         // empty for failed and discarded entries
    double duration = 0;  // seconds of recording
    QString model;
    QString source = QStringLiteral("mac"); // "mac" or "phone"; stored as is
    std::optional<QString> appName;
    std::optional<QString> appBundleID;     // the application id the text went to
    Status status = Status::done;
    std::optional<QString> audioFile;       // file name inside the "audio" folder
    std::optional<QString> error;
    // The instance (Instance::id) that wrote what became of the text into
    // error: on another computer, that computer's clipboard and windows.
    std::optional<QString> outcomeBy;
    bool offline = false;
    std::optional<double> latency;          // seconds from end of recording to result
    Revision rev = {};
    // Kept beside the entry of this id: the version of it edited elsewhere.
    std::optional<QUuid> copyOf = {};

    bool operator==(const HistoryEntry&) const = default;

    // Everything but the revision, as stored: what an edit changes.
    QByteArray content() const;

    // Numbers JSON cannot hold are dropped to their defaults.
    void sanitize();

    QJsonObject toJson() const;
    // Missing or null keys take their defaults; a wrong type fails, except a
    // status, which then reads as done.
    static std::optional<HistoryEntry> fromJson(const QJsonValue& value);
};

QString rawValue(HistoryEntry::Status status);

// The newest-first list of dictations, at most 1000, saved as "history.json".
// Every change writes the whole file at once.
struct History
{
    static constexpr int capacity = 1000;

    QList<HistoryEntry> entries; // index 0 is the newest
    Tombstones deleted = {};     // entries deleted here or elsewhere

    bool operator==(const History&) const = default;

    struct DayGroup
    {
        QDate day;
        QList<HistoryEntry> entries;
        bool operator==(const DayGroup&) const = default;
    };

    struct Stats
    {
        int today = 0;
        int week = 0;
        bool operator==(const Stats&) const = default;
    };

    static QString filePath();

    // Moves a recording into the "audio" folder as "<ID>.<extension>" and
    // returns that name; logs and returns none on failure.
    static std::optional<QString> keepAudio(const QString& recordingPath, const QUuid& id);
    // keepAudio, and when the move fails, a recording waiting in a
    // recordings folder stays there and its own name is returned: the entry
    // links it until it can be moved.
    static std::optional<QString> keepOrLink(const QString& recordingPath, const QUuid& id);
    // Where an entry's audio file is: in the "audio" folder, or, for one
    // that could not be moved there, where it waits (RecordingsFolder).
    static QString audioPath(const QString& name);
    static void deleteAudio(const HistoryEntry& entry);
    // Consecutive entries of one local calendar day form a group; order is kept.
    static QList<DayGroup> groups(const QList<HistoryEntry>& entries);
    static int wordCount(const QString& text);

    // Inserts at the front and drops (with their audio) entries past capacity.
    void add(HistoryEntry entry);
    // Drops entries older than that many days before now; 0 or less keeps all.
    void prune(qint64 days, const QDateTime& now);
    void clear();
    // Replaces the entry with the same id; writes nothing when there is none.
    void update(HistoryEntry entry);
    // Deletes the entry's audio and every entry with its id.
    void remove(const HistoryEntry& entry);
    // Writes down the deletion of the entry as it is in the list (nothing
    // is saved or deleted here).
    void markDeleted(const QUuid& id);
    // False with the reason in error when the file could not be written.
    bool save(QString* error = nullptr) const;

    // Words of done entries today and in the week that holds now.
    Stats stats(const QDateTime& now, Qt::DayOfWeek firstDayOfWeek = QLocale::system().firstDayOfWeek()) const;

    QByteArray encode() const;
    // With unreadable given, an entry that cannot be read is left out and
    // counted there instead of failing the whole file.
    static std::optional<History> decode(const QByteArray& bytes, int* unreadable = nullptr);

    // Reads the file: missing gives an empty History; undecodable is set aside.
    // unread, when given, says how much of the file was not taken: 0 all of
    // it (or no file), the number of entries left out, or -1 none.
    static History load(int* unread = nullptr);
};
