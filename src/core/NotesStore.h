#pragma once

#include "core/Revision.h"
#include "core/Tombstones.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// One note of the notes library.
struct Note
{
    QUuid id = QUuid::createUuid();
    QUuid folderID;
    QString title;
    QString body;
    QDateTime created = QDateTime::currentDateTimeUtc();
    QDateTime updated = created;
    std::optional<QString> kind;  // filing kind: "meeting", "tasks", "journal", "idea", "note"
    std::optional<qint64> number; // running number within a kind (meetings)
    Revision rev = {};
    // Kept beside the note of this id: the version of it edited elsewhere.
    std::optional<QUuid> copyOf = {};

    bool operator==(const Note&) const = default;

    // Everything but the revision, as stored: what an edit changes.
    QByteArray content() const;

    // The first non-empty line of the body, untrimmed; "" when there is none.
    QString snippet() const;
    // Title and body both empty after trimming white space and line breaks.
    bool isBlank() const;
};

struct NoteFolder
{
    QUuid id = QUuid::createUuid();
    QString name;
    Revision rev = {};

    bool operator==(const NoteFolder&) const = default;

    QByteArray content() const;
};

// The folders and notes, saved as "notes.json". Every mutation saves the whole
// file; callers hold ids, never references into the lists.
struct NotesStore
{
    QList<NoteFolder> folders; // display order; new folders at the end
    QList<Note> notes;         // store order; new notes at the front
    Tombstones deletedNotes = {}; // deleted here or elsewhere
    Tombstones deletedFolders = {};

    bool operator==(const NotesStore&) const = default;

    struct RecentTitle
    {
        QString title;
        QString folder; // "" when the folder is gone
        bool operator==(const RecentTitle&) const = default;
    };

    enum class Starter {
        personal,
        ideas,
    };
    // A folder of a first start, named in the interface language. Its id is
    // the same on every computer, so that two computers that started apart
    // have one of each once a sync client joins their folders.
    static NoteFolder starterFolder(Starter which);
    // Two folders, "Personal" and "Ideas", no notes.
    static NotesStore starter();
    static QString filePath();

    // Notes of a folder (all with none) whose title and body contain the
    // query (spaces around it ignored, any case), newest change first.
    QList<Note> search(const std::optional<QUuid>& folder, const QString& query) const;
    QList<RecentTitle> recentTitles(int limit) const;
    qint64 nextNumber(const QString& kind) const;
    int count(const QUuid& folder) const;
    const Note* note(const QUuid& id) const;
    // The folder with this name after trimming, ignoring letter case.
    std::optional<NoteFolder> folderNamed(const QString& name) const;

    // Adds the text on a new line after the body's trailing white space;
    // false when the note is gone.
    bool append(const QString& text, const QUuid& noteID);
    // The one blank note, moved into the folder, or a new one.
    Note draft(const QUuid& folder);
    void update(Note note);
    void renameFolder(const QUuid& folder, const QString& name);
    // Applies a filing answer: title, kind and number only to an untitled
    // note; the folder by name, created when missing. Returns the note's folder.
    std::optional<NoteFolder> file(const QUuid& noteID, const std::optional<QString>& title,
                                   const std::optional<QString>& kind, const std::optional<qint64>& number,
                                   const std::optional<QString>& folderName);
    void deleteNote(QUuid id);
    void deleteFolder(QUuid id); // by value: callers often pass a field of the list
    void removeEmpty(const QSet<QUuid>& except);
    // Appends a starter folder made again (after a wipe, or for a note that
    // has no folder to go to): one edit past its written deletion, so that
    // the deletion does not take it again (nothing is saved here).
    void addStarterFolder(NoteFolder folder);
    // Writes down the deletion of the note or folder as it is now (nothing
    // is saved here).
    void markNoteDeleted(const QUuid& id);
    void markFolderDeleted(const QUuid& id);
    // False with the reason in error when the file could not be written.
    bool save(QString* error = nullptr) const;

    QByteArray encode() const;
    // Strict: every key but a note's kind and number must be there.
    // With unreadable given, a note or folder that cannot be read is left
    // out and counted there instead of failing the whole file.
    static std::optional<NotesStore> decode(const QByteArray& bytes, int* unreadable = nullptr);
    // Missing gives the starter store (not written); undecodable is set aside.
    // unread, when given: 0 when all of the file was taken (or there is
    // none), the number of notes and folders left out, or -1 for none.
    static NotesStore load(int* unread = nullptr);
};
