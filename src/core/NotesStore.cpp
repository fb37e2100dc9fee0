/*
 * Keeps the notes library's folders and notes in memory and writes them to one sealed JSON file.
 * Each mutator finds a record by id, copies it as it was, changes it, gives it a revision that
 * follows the old one, and then saves the whole store. Deleting first writes a tombstone holding
 * the revision last seen for the id, then removes the record, so the tombstone can be matched
 * against edits made elsewhere. decode checks the file's shape and seal before reading any record.
 * load falls back to the starter store and sets aside a file it cannot read.
 */
#include "core/NotesStore.h"

#include "core/Config.h"
#include "core/Instance.h"
#include "core/IsoDate.h"
#include "core/L10n.h"
#include "core/StoreFile.h"
#include "core/StoreSeal.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

// Counts tab, line feed, form feed, carriage return and every Unicode space, line or paragraph
// separator as blank; append strips these from the end of a body.
bool isTrailingBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\t' || u == '\n' || u == '\f' || u == '\r' || c.category() == QChar::Separator_Space
           || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

// kind, number and copyOf are written only when set, and rev only when it serialises to something.
// A missing key reads back as unset, so a save and load keep the note equal.
QJsonObject toJson(const Note& n)
{
    QJsonObject o{{QStringLiteral("id"), JsonUuid::text(n.id)},
                  {QStringLiteral("folderID"), JsonUuid::text(n.folderID)},
                  {QStringLiteral("title"), n.title},
                  {QStringLiteral("body"), n.body},
                  {QStringLiteral("created"), IsoDate::format(n.created)},
                  {QStringLiteral("updated"), IsoDate::format(n.updated)}};
    if (n.kind)
        o.insert(QStringLiteral("kind"), *n.kind);
    if (n.number)
        o.insert(QStringLiteral("number"), *n.number);
    if (n.copyOf)
        o.insert(QStringLiteral("copyOf"), JsonUuid::text(*n.copyOf));
    const QJsonValue rev = n.rev.toJson();
    if (!rev.isUndefined())
        o.insert(QStringLiteral("rev"), rev);
    return o;
}

QJsonObject toJson(const NoteFolder& f)
{
    QJsonObject o{{QStringLiteral("id"), JsonUuid::text(f.id)}, {QStringLiteral("name"), f.name}};
    const QJsonValue rev = f.rev.toJson();
    if (!rev.isUndefined())
        o.insert(QStringLiteral("rev"), rev);
    return o;
}

// The compact JSON of every field but rev. A revision is built over this, so changing rev alone
// never counts as an edit.
QByteArray withoutRev(QJsonObject o)
{
    o.remove(QStringLiteral("rev"));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One more edit of a note or folder, made here.
template <typename T>
void edited(T& record, const T& before)
{
    // The new revision follows the old record's revision and names this instance and the content
    // before the edit. Callers must copy the record before they change it.
    record.rev = before.rev.next(Instance::id(), before.content());
}

std::optional<QDateTime> dateOf(const QJsonValue& v)
{
    return v.isString() ? IsoDate::parse(v.toString()) : std::nullopt;
}

std::optional<Note> noteFromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const auto id = JsonUuid::parse(o.value(QStringLiteral("id")));
    const auto folder = JsonUuid::parse(o.value(QStringLiteral("folderID")));
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue body = o.value(QStringLiteral("body"));
    const auto created = dateOf(o.value(QStringLiteral("created")));
    const auto updated = dateOf(o.value(QStringLiteral("updated")));
    // All fields are read before this single test. QJsonValue::toObject gives an empty object for
    // a non-object, so those reads are harmless and the test still rejects it.
    if (!value.isObject() || !id || !folder || !title.isString() || !body.isString() || !created || !updated)
        return std::nullopt;
    Note n;
    n.id = *id;
    n.folderID = *folder;
    n.title = title.toString();
    n.body = body.toString();
    n.created = *created;
    n.updated = *updated;
    n.rev = Revision::fromJson(o.value(QStringLiteral("rev")));
    n.copyOf = JsonUuid::parse(o.value(QStringLiteral("copyOf")));
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (kind.isString())
        n.kind = kind.toString();
    else if (!kind.isUndefined() && !kind.isNull())
        return std::nullopt;
    const QJsonValue number = o.value(QStringLiteral("number"));
    // Only whole numbers are taken: 3.0 becomes 3. A value of 3.5, or a string, rejects the whole
    // note, the same as a kind that is not a string.
    if (number.isDouble() && number.toDouble() == double(number.toInteger()))
        n.number = number.toInteger();
    else if (!number.isUndefined() && !number.isNull())
        return std::nullopt;
    return n;
}

} // namespace

QByteArray Note::content() const
{
    return withoutRev(toJson(*this));
}

QByteArray NoteFolder::content() const
{
    return withoutRev(toJson(*this));
}

QString Note::snippet() const
{
    // Walks the lines instead of splitting the whole body: rows ask for it on
    // every keystroke, and bodies can be long.
    qsizetype start = 0;
    // Example: for the body "\n\nHi\nyou", the empty lines at 0 and 1 are skipped, and the line
    // from 2 to 4 returns "Hi". A line holding only spaces counts as non-empty.
    while (start < body.size()) {
        qsizetype end = body.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = body.size();
        if (end > start)
            return body.mid(start, end - start);
        start = end + 1;
    }
    return {};
}

bool Note::isBlank() const
{
    return title.trimmed().isEmpty() && body.trimmed().isEmpty();
}

NoteFolder NotesStore::starterFolder(Starter which)
{
    // createUuidV5 derives the id from this namespace and an untranslated key. The same key always
    // gives the same id, whatever the interface language.
    static const QUuid space(QStringLiteral("{9aa0523d-40a5-4773-9cf1-7400331e4454}"));
    switch (which) {
    case Starter::personal:
        return NoteFolder{QUuid::createUuidV5(space, QStringLiteral("personal")), L10n::tr("Personal")};
    case Starter::ideas:
        break;
    }
    // Starter::ideas, and any value the switch does not list, end here.
    return NoteFolder{QUuid::createUuidV5(space, QStringLiteral("ideas")), L10n::tr("Ideas")};
}

NotesStore NotesStore::starter()
{
    NotesStore store;
    store.folders = {starterFolder(Starter::personal), starterFolder(Starter::ideas)};
    return store;
}

QString NotesStore::filePath()
{
    return QDir(Config::directory()).filePath(QStringLiteral("notes.json"));
}

QList<Note> NotesStore::search(const std::optional<QUuid>& folder, const QString& query) const
{
    const QString needle = TextUtil::trimSpaces(query);
    QList<Note> found;
    for (const Note& n : notes) {
        if (folder && n.folderID != *folder)
            continue;
        // Title and body are joined with a space, so a query may span both. For example, the title
        // "Plan" with the body "B" matches "plan b".
        if (!needle.isEmpty() && !QString(n.title + QLatin1Char(' ') + n.body).contains(needle, Qt::CaseInsensitive))
            continue;
        found.append(n);
    }
    // stable_sort keeps store order for equal times, so a new note, which sits at the front, stays
    // ahead.
    std::stable_sort(found.begin(), found.end(), [](const Note& a, const Note& b) { return a.updated > b.updated; });
    return found;
}

QList<NotesStore::RecentTitle> NotesStore::recentTitles(int limit) const
{
    QHash<QUuid, QString> names;
    for (const NoteFolder& f : folders)
        names.insert(f.id, f.name);
    QList<RecentTitle> out;
    // Untitled notes are skipped and do not count towards the limit. A limit of 0 or less gives an
    // empty list.
    for (const Note& n : search(std::nullopt, QString())) {
        if (out.size() >= limit)
            break;
        if (n.title.trimmed().isEmpty())
            continue;
        // A note whose folder is gone gets an empty folder name from QHash::value.
        out.append({n.title, names.value(n.folderID)});
    }
    return out;
}

qint64 NotesStore::nextNumber(const QString& kind) const
{
    // Notes of other kinds, or without a number, are ignored. With none the result is 1; with
    // numbers 3 and 7 it is 8.
    qint64 highest = 0;
    for (const Note& n : notes) {
        if (n.kind == kind && n.number)
            highest = std::max(highest, *n.number);
    }
    return highest + 1;
}

int NotesStore::count(const QUuid& folder) const
{
    return int(std::count_if(notes.begin(), notes.end(), [&folder](const Note& n) { return n.folderID == folder; }));
}

// The pointer points into the list and is valid only until the list next changes.
const Note* NotesStore::note(const QUuid& id) const
{
    for (const Note& n : notes) {
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

std::optional<NoteFolder> NotesStore::folderNamed(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const NoteFolder& f : folders) {
        if (f.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return f;
    }
    return std::nullopt;
}

bool NotesStore::append(const QString& text, const QUuid& noteID)
{
    for (Note& n : notes) {
        if (n.id != noteID)
            continue;
        const Note before = n;
        qsizetype end = n.body.size();
        // Example: the body "a\n \n" with the text "b" gives "a\nb". A body that is all blank is
        // replaced by the text alone.
        while (end > 0 && isTrailingBlank(n.body.at(end - 1)))
            --end;
        n.body = end == 0 ? text : n.body.left(end) + QLatin1Char('\n') + text;
        n.updated = now();
        edited(n, before);
        save();
        return true;
    }
    return false;
}

Note NotesStore::draft(const QUuid& folder)
{
    // The first blank note in store order is reused, so repeated calls do not pile up empty notes.
    // If it sits in another folder, it is moved there as an edit. The caller gets a copy.
    for (Note& n : notes) {
        if (!n.isBlank())
            continue;
        if (n.folderID != folder) {
            const Note before = n;
            n.folderID = folder;
            edited(n, before);
            save();
        }
        return n;
    }
    // The fresh note takes its id and times from the member defaults and its default revision. It
    // is saved as it is, with no edit.
    Note fresh;
    fresh.folderID = folder;
    notes.prepend(fresh);
    save();
    return fresh;
}

void NotesStore::update(Note note)
{
    for (Note& n : notes) {
        if (n.id == note.id) {
            // The revision is built from the stored note, not from note.rev. An unknown id changes
            // and saves nothing.
            note.updated = now();
            // An edit of the version held here, whatever version the caller copied.
            note.rev = n.rev.next(Instance::id(), n.content());
            n = std::move(note);
            save();
            return;
        }
    }
}

void NotesStore::renameFolder(const QUuid& folder, const QString& name)
{
    const QString trimmed = name.trimmed();
    for (NoteFolder& f : folders) {
        if (f.id == folder) {
            // A name that is blank after trimming is ignored, as is an unknown folder id.
            if (trimmed.isEmpty())
                return;
            const NoteFolder before = f;
            f.name = trimmed;
            edited(f, before);
            save();
            return;
        }
    }
}

std::optional<NoteFolder> NotesStore::file(const QUuid& noteID, const std::optional<QString>& title,
                                           const std::optional<QString>& kind, const std::optional<qint64>& number,
                                           const std::optional<QString>& folderName)
{
    const auto it = std::find_if(notes.begin(), notes.end(), [&noteID](const Note& n) { return n.id == noteID; });
    if (it == notes.end())
        return std::nullopt;
    const Note before = *it;
    // A title the user wrote wins over the model's.
    if (title && !title->isEmpty() && it->title.trimmed().isEmpty()) {
        it->title = *title;
        it->kind = kind;
        it->number = number;
    }
    if (folderName && !folderName->isEmpty()) {
        std::optional<NoteFolder> target = folderNamed(*folderName);
        if (!target) {
            // No folder matches without regard to case or spaces, so a folder is made with the
            // name exactly as given.
            target = NoteFolder{QUuid::createUuid(), *folderName};
            folders.append(*target);
        }
        it->folderID = target->id;
    }
    // updated always changes, so every call makes a new revision and saves, even when neither a
    // title nor a folder was applied.
    it->updated = now();
    edited(*it, before);
    // The id is copied before saving so the folder can be looked up afterwards. The result is
    // nullopt when that id names no folder.
    const QUuid folder = it->folderID;
    save();
    for (const NoteFolder& f : folders) {
        if (f.id == folder)
            return f;
    }
    return std::nullopt;
}

void NotesStore::deleteNote(QUuid id)
{
    // The tombstone must be written before the removal, because seenOf reads the revision from the
    // list.
    markNoteDeleted(id);
    notes.removeIf([&id](const Note& n) { return n.id == id; });
    save();
}

void NotesStore::deleteFolder(QUuid id)
{
    markFolderDeleted(id);
    // Every note of the folder gets its own tombstone, so another copy of the store drops those
    // notes too, not only the folder.
    for (const Note& n : std::as_const(notes)) {
        if (n.folderID == id)
            markNoteDeleted(n.id);
    }
    folders.removeIf([&id](const NoteFolder& f) { return f.id == id; });
    notes.removeIf([&id](const Note& n) { return n.folderID == id; });
    save();
}

void NotesStore::addStarterFolder(NoteFolder folder)
{
    // A tombstone for this id would delete the folder again when stores are joined. The new
    // revision is one step past the tombstone's revision.
    const auto deleted = deletedFolders.ids.constFind(folder.id);
    if (deleted != deletedFolders.ids.cend())
        folder.rev = deleted->rev.next(Instance::id(), folder.content());
    folders.append(folder);
}

void NotesStore::removeEmpty(const QSet<QUuid>& except)
{
    // Runs at every selection change: write only when a note went.
    auto goes = [&except](const Note& n) { return n.isBlank() && !except.contains(n.id); };
    bool any = false;
    for (const Note& n : std::as_const(notes)) {
        if (goes(n)) {
            markNoteDeleted(n.id);
            any = true;
        }
    }
    if (any) {
        // The same predicate that chose the tombstones now removes exactly those notes.
        notes.removeIf(goes);
        save();
    }
}

namespace {

template <typename T>
Revision seenOf(const QList<T>& records, const QUuid& id)
{
    // The revisions of every record with this id are joined. With no such record, the result stays
    // a default Revision.
    Revision seen;
    for (const T& r : records) {
        if (r.id == id)
            seen = seen.joined(r.rev);
    }
    return seen;
}

} // namespace

void NotesStore::markNoteDeleted(const QUuid& id)
{
    deletedNotes.add(id, seenOf(notes, id));
}

void NotesStore::markFolderDeleted(const QUuid& id)
{
    deletedFolders.add(id, seenOf(folders, id));
}

bool NotesStore::save(QString* error) const
{
    // Always writes the full encoded store. The error text is filled only by StoreFile::write.
    return StoreFile::write(filePath(), encode(), StoreFile::Access::shared, error);
}

QByteArray NotesStore::encode() const
{
    QJsonArray folderArray;
    for (const NoteFolder& f : folders)
        folderArray.append(toJson(f));
    QJsonArray noteArray;
    for (const Note& n : notes)
        noteArray.append(toJson(n));
    QJsonObject o{{QStringLiteral("folders"), folderArray}, {QStringLiteral("notes"), noteArray}};
    // Left out when there are none, as files without them were written.
    if (!deletedNotes.isEmpty())
        o.insert(QStringLiteral("deletedNotes"), deletedNotes.toJson());
    if (!deletedFolders.isEmpty())
        o.insert(QStringLiteral("deletedFolders"), deletedFolders.toJson());
    // StoreSeal::sealed wraps the object. decode accepts the bytes only when StoreSeal::unseal
    // succeeds.
    return StoreSeal::sealed(o);
}

std::optional<NotesStore> NotesStore::decode(const QByteArray& bytes, int* unreadable)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    QJsonObject object = document.object();
    const QJsonValue folderList = object.value(QStringLiteral("folders"));
    const QJsonValue noteList = object.value(QStringLiteral("notes"));
    // Whatever parts of it parse, a file that is not whole holds no version.
    if (!document.isObject() || !folderList.isArray() || !noteList.isArray() || !StoreSeal::unseal(object))
        return std::nullopt;
    NotesStore store;
    // Tombstones are read before the records, so they survive even when a record later fails.
    store.deletedNotes = Tombstones::fromJson(object.value(QStringLiteral("deletedNotes")));
    store.deletedFolders = Tombstones::fromJson(object.value(QStringLiteral("deletedFolders")));
    for (const QJsonValue& value : folderList.toArray()) {
        const auto id = JsonUuid::parse(value.toObject().value(QStringLiteral("id")));
        const QJsonValue name = value.toObject().value(QStringLiteral("name"));
        if (!id || !name.isString()) {
            // Without a counter, one bad record fails the whole file. With a counter, the record
            // is counted and skipped.
            if (!unreadable)
                return std::nullopt;
            ++*unreadable;
            continue;
        }
        store.folders.append(NoteFolder{*id, name.toString(), Revision::fromJson(value.toObject().value(QStringLiteral("rev")))});
    }
    for (const QJsonValue& value : noteList.toArray()) {
        auto n = noteFromJson(value);
        if (!n) {
            if (!unreadable)
                return std::nullopt;
            ++*unreadable;
            continue;
        }
        store.notes.append(std::move(*n));
    }
    return store;
}

NotesStore NotesStore::load(int* unread)
{
    // ignored lets the rest of the code write unreadable without a null check when the caller
    // passes none.
    int ignored = 0;
    int& unreadable = unread ? *unread : ignored;
    unreadable = 0;
    QByteArray bytes;
    // A missing file gives the starter store and leaves unreadable at 0. A file that exists but
    // cannot be read is set aside and reported as -1.
    if (!StoreFile::read(filePath(), &bytes)) {
        if (QFileInfo::exists(filePath())) {
            Config::setAside(filePath());
            unreadable = -1;
        }
        return starter();
    }
    std::optional<NotesStore> decoded = decode(bytes, &unreadable);
    if (!decoded) {
        Config::setAside(filePath());
        unreadable = -1;
        return starter();
    }
    // The file with the skipped records is kept aside under its count. The store without them is
    // then written in its place.
    if (unreadable > 0) {
        // The file keeps what could not be read; the rest is written at once.
        StoreFile::setAside(filePath(), unreadable);
        decoded->save();
    }
    return std::move(*decoded);
}
