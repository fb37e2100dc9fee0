/*
 * Holds the notes screen's view state on top of the NotesStore kept by AppState: the chosen
 * folder, the open note, the search text, the folder being renamed, the folder awaiting delete
 * confirmation and the newest draft. It turns user actions into store updates. Each mutating
 * method opens a Batch, so however many store changes it causes, settle() and a single changed()
 * run once when the outermost batch ends; storeChanged ignores store signals that arrive in
 * between. Title and body edits go into memory at once and are written later through m_saver, and
 * actions that switch context flush it first. appear() and disappear() bracket the screen being
 * shown, and while hidden no changed() is emitted.
 */
#include "screens/NotesModel.h"

#include "core/L10n.h"

#include <algorithm>

// Nesting counter. Each batch increments m_batch, and only the destructor that brings it back to
// zero settles and emits, and only while the screen is shown.
class NotesModel::Batch
{
public:
    explicit Batch(NotesModel& model)
        : m_model(model)
    {
        // Nested calls, such as askToDelete calling deleteFolder, share one outer batch and so
        // emit once.
        ++m_model.m_batch;
    }
    ~Batch()
    {
        if (--m_model.m_batch == 0 && m_model.m_shown) {
            m_model.settle();
            Q_EMIT m_model.changed();
        }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    NotesModel& m_model;
};

NotesModel::NotesModel(AppState& state, const AppActions& actions, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_actions(actions)
    , m_saver(clock)
{
    // Phase and dictation changes matter because dictating() and dictation() read them. All three
    // signals go through storeChanged.
    connect(&m_state, &AppState::notesChanged, this, &NotesModel::storeChanged);
    connect(&m_state, &AppState::phaseChanged, this, &NotesModel::storeChanged);
    connect(&m_state, &AppState::dictationChanged, this, &NotesModel::storeChanged);
    // Quitting stores the pending edit and nothing else.
    connect(&m_state, &AppState::quitting, this, [this] {
        if (m_shown)
            m_saver.flush();
    });
}

NotesModel::~NotesModel()
{
    // If still shown, this writes the pending edit and drops blank notes before the model goes
    // away.
    disappear();
}

void NotesModel::appear(const std::optional<QUuid>& startFolder)
{
    // A pending edit from an earlier showing is written before the state is reset.
    m_saver.flush();
    m_folderID.reset();
    m_noteID.reset();
    m_search.clear();
    m_renaming.reset();
    m_folderToDelete.reset();
    m_newNoteID.reset();
    // m_shown is set before the batch opens because the batch's destructor emits only while shown.
    m_shown = true;
    // The batch ends after m_openNoteFolder is recorded below, so the settle() it triggers sees no
    // folder change for the note just opened.
    Batch batch(*this);
    if (startFolder) {
        m_folderID = startFolder;
        m_noteID = firstNote(startFolder);
    } else {
        // With no start folder, a draft note is created and opened.
        newNote();
    }
    // Filing follows changes from here on, not what the screen opened with.
    m_openNoteFolder = openNoteFolderID();
}

void NotesModel::disappear()
{
    // Does nothing when not shown, so the destructor after a hide does not repeat the work.
    if (!m_shown)
        return;
    m_saver.flush();
    m_shown = false;
    // Blank notes are removed except one that is receiving dictation.
    dropEmpty(dictating());
    m_state.setOpenNoteID(std::nullopt);
}

// Also returns nullopt when the stored id no longer names a folder, so callers then behave as for
// All.
std::optional<NoteFolder> NotesModel::folder() const
{
    if (!m_folderID)
        return std::nullopt;
    for (const NoteFolder& f : m_state.notes().folders) {
        if (f.id == *m_folderID)
            return f;
    }
    return std::nullopt;
}

// Searches without the search text, so a search does not close the open note. A missing or stale
// m_noteID falls back to the first note in the folder, or to nullopt when the folder is empty.
std::optional<Note> NotesModel::note() const
{
    const std::optional<NoteFolder> chosen = folder();
    const QList<Note> list = m_state.notes().search(chosen ? std::optional<QUuid>(chosen->id) : std::nullopt, QString());
    if (m_noteID) {
        for (const Note& n : list) {
            if (n.id == *m_noteID)
                return n;
        }
    }
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

QList<Note> NotesModel::listedNotes() const
{
    const std::optional<NoteFolder> chosen = folder();
    return m_state.notes().search(chosen ? std::optional<QUuid>(chosen->id) : std::nullopt, m_search);
}

// Holds at most one id: the target note while recording or working. It is passed to dropEmpty so
// that a blank note being dictated into is kept.
QSet<QUuid> NotesModel::dictating() const
{
    const Phase phase = m_state.phase();
    const Target target = m_state.target();
    if ((phase == Phase::recording || phase == Phase::working) && target.kind == Target::Kind::note)
        return {target.noteID};
    return {};
}

QString NotesModel::folderName(const QUuid& folder) const
{
    for (const NoteFolder& f : m_state.notes().folders) {
        if (f.id == folder)
            return f.name;
    }
    return {};
}

QString NotesModel::deleteTitle() const
{
    return L10n::tr("Delete the folder “%1”?").arg(m_folderToDelete ? m_folderToDelete->name : QString());
}

QString NotesModel::deleteMessage() const
{
    const int count = m_folderToDelete ? m_state.notes().count(m_folderToDelete->id) : 0;
    // %n picks the plural form for the count. With no folder pending the count is 0.
    return L10n::tr("The %n notes in it are deleted too.", nullptr, count);
}

// Recording gives stop for this note's own dictation and writeDisabled for any other note. Working
// gives processing or writeDisabled in the same way. Idle and failed give write.
NotesModel::Dictation NotesModel::dictation(const QUuid& note) const
{
    const bool mine = m_state.target() == Target::note(note);
    switch (m_state.phase()) {
    case Phase::recording:
        return mine ? Dictation::stop : Dictation::writeDisabled;
    case Phase::working:
        return mine ? Dictation::processing : Dictation::writeDisabled;
    case Phase::idle:
    case Phase::failed:
        break;
    }
    return Dictation::write;
}

void NotesModel::newNote()
{
    Batch batch(*this);
    m_saver.flush();
    Note opened;
    // The home folder is the chosen folder, else the first folder, else the personal starter
    // folder. The starter folder is added and saved first, so a store with no folders gets one.
    m_state.updateNotes([&](NotesStore& store) {
        QUuid home;
        if (const std::optional<NoteFolder> chosen = folder()) {
            home = chosen->id;
        } else if (!store.folders.isEmpty()) {
            home = store.folders.first().id;
        } else {
            home = NotesStore::starterFolder(NotesStore::Starter::personal).id;
            store.addStarterFolder(NotesStore::starterFolder(NotesStore::Starter::personal));
            store.save();
        }
        opened = store.draft(home);
    });
    // The new draft and any dictated note are kept; other blank notes, such as an earlier
    // untouched draft, are removed.
    QSet<QUuid> keep = dictating();
    keep.insert(opened.id);
    dropEmpty(keep);
    // The search is cleared so the new draft is listed.
    m_search.clear();
    m_noteID = opened.id;
    m_newNoteID = opened.id;
}

void NotesModel::pickFolder(const std::optional<QUuid>& folder)
{
    Batch batch(*this);
    m_saver.flush();
    dropEmpty(dictating());
    m_folderID = folder;
    // Opens the folder's first note, ignoring the search text, or none if the folder is empty.
    m_noteID = firstNote(folder);
    m_newNoteID.reset();
}

void NotesModel::pickNote(const QUuid& note)
{
    // Picking the note already shown returns without flushing or dropping drafts.
    if (const std::optional<Note> shown = this->note(); shown && shown->id == note)
        return;
    Batch batch(*this);
    m_saver.flush();
    QSet<QUuid> keep = dictating();
    keep.insert(note);
    dropEmpty(keep);
    m_noteID = note;
    m_newNoteID.reset();
}

void NotesModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    Batch batch(*this);
    m_search = search;
}

void NotesModel::addFolder()
{
    Batch batch(*this);
    m_saver.flush();
    // The new folder gets a fresh id, becomes the chosen folder and opens in rename mode.
    const NoteFolder added{QUuid::createUuid(), L10n::tr("New folder")};
    m_state.updateNotes([&added](NotesStore& store) {
        store.folders.append(added);
        store.save();
    });
    m_folderID = added.id;
    // With no note id, note() falls back to the first note of the new folder, which has none.
    m_noteID.reset();
    m_renaming = added.id;
}

void NotesModel::setRenaming(const QUuid& folder, bool renaming)
{
    Batch batch(*this);
    if (renaming)
        m_renaming = folder;
    else
        m_renaming.reset();
}

void NotesModel::renameFolder(const QUuid& folder, const QString& name)
{
    Batch batch(*this);
    m_state.updateNotes([&](NotesStore& store) { store.renameFolder(folder, name); });
}

void NotesModel::askToDelete(const NoteFolder& folder)
{
    // An empty folder is deleted at once with no question. Otherwise it is stored, and the screen
    // asks for confirmation.
    if (m_state.notes().count(folder.id) == 0) {
        deleteFolder(folder.id);
        return;
    }
    Batch batch(*this);
    m_folderToDelete = folder;
}

void NotesModel::confirmDelete()
{
    // Does nothing when no deletion was asked for.
    if (const std::optional<NoteFolder> asked = m_folderToDelete)
        deleteFolder(asked->id);
}

void NotesModel::dismissDelete()
{
    if (!m_folderToDelete)
        return;
    Batch batch(*this);
    m_folderToDelete.reset();
}

void NotesModel::deleteFolder(const QUuid& folder)
{
    Batch batch(*this);
    m_saver.flush();
    m_state.updateNotes([&folder](NotesStore& store) { store.deleteFolder(folder); });
    // If the chosen folder was deleted, the view falls back to All and its first note.
    if (m_folderID == folder) {
        m_folderID.reset();
        m_noteID = firstNote(std::nullopt);
    }
    m_folderToDelete.reset();
}

void NotesModel::setTitle(const QUuid& note, const QString& title)
{
    edit(note, [&title](Note& n) { n.title = title; });
}

void NotesModel::setBody(const QUuid& note, const QString& body)
{
    edit(note, [&body](Note& n) { n.body = body; });
}

// Ignores ids the store does not hold. Otherwise the change is made in memory inside its own
// batch, so views update before the save is scheduled.
void NotesModel::edit(const QUuid& note, const std::function<void(Note&)>& change)
{
    if (!m_state.notes().note(note))
        return;
    // The editor's text is the application's side of any merge with the
    // file met before it is stored: typed now, it is the newest edit.
    m_state.setNoteEditing(note, true);
    {
        Batch batch(*this);
        // In memory at once; stamped and written with the deferred save, so
        // the list does not reorder while typing.
        m_state.editNotes([&](NotesStore& store) {
            for (Note& n : store.notes) {
                if (n.id == note) {
                    change(n);
                    break;
                }
            }
        });
    }
    m_saver.schedule([this, note] {
        // The note as the store holds it once a change on disk is merged in,
        // never as it was before: the other side's edit stays or is kept aside.
        if (m_state.notes().note(note)) {
            m_state.updateNotes([note](NotesStore& store) {
                if (const Note* current = store.note(note))
                    store.update(*current);
            });
        }
        // The editing flag is cleared even when the note was deleted before the save ran.
        m_state.setNoteEditing(note, false);
    });
}

void NotesModel::deleteNote(const QUuid& note)
{
    Batch batch(*this);
    m_saver.flush();
    m_state.updateNotes([&note](NotesStore& store) { store.deleteNote(note); });
    const std::optional<NoteFolder> chosen = folder();
    // After the delete, the first note of the still-chosen folder is opened, or of All if that
    // folder is gone.
    m_noteID = firstNote(chosen ? std::optional<QUuid>(chosen->id) : std::nullopt);
    m_state.showToast(L10n::tr("Note deleted"), QString(), ToastTone::info);
}

void NotesModel::pressDictation(const QUuid& note)
{
    // Stop and the processing button only pass the press on: the controller
    // finishes a recording and ignores a press while working. A press while
    // another dictation runs would stop that one.
    const Dictation offered = dictation(note);
    if (offered == Dictation::writeDisabled)
        return;
    if (offered == Dictation::write) {
        Batch batch(*this);
        // The text is appended to the note as stored: the pending edit goes first.
        m_saver.flush();
        // Starting a dictation also opens the note it writes into.
        m_noteID = note;
    }
    m_actions.toggleDictation(Target::note(note));
}

// Checks first, so updateNotes runs only when some blank note outside keep exists.
void NotesModel::dropEmpty(QSet<QUuid> keep)
{
    const NotesStore& store = m_state.notes();
    const bool any = std::any_of(store.notes.begin(), store.notes.end(),
                                 [&keep](const Note& n) { return n.isBlank() && !keep.contains(n.id); });
    if (any)
        m_state.updateNotes([&keep](NotesStore& s) { s.removeEmpty(keep); });
}

std::optional<QUuid> NotesModel::firstNote(const std::optional<QUuid>& folder) const
{
    const QList<Note> list = m_state.notes().search(folder, QString());
    return list.isEmpty() ? std::nullopt : std::optional<QUuid>(list.first().id);
}

// Uses m_noteID itself, not note()'s fallback, so nothing is reported while no note was picked.
std::optional<QUuid> NotesModel::openNoteFolderID() const
{
    if (!m_noteID)
        return std::nullopt;
    const Note* open = m_state.notes().note(*m_noteID);
    return open ? std::optional<QUuid>(open->folderID) : std::nullopt;
}

void NotesModel::storeChanged()
{
    // Ignored while hidden or inside a batch; the end of the batch settles and emits instead.
    if (!m_shown || m_batch > 0)
        return;
    settle();
    Q_EMIT changed();
}

void NotesModel::settle()
{
    // A note moved by filing takes a chosen folder along, so it stays in view.
    const std::optional<QUuid> openFolder = openNoteFolderID();
    // Example: folder A is chosen and its open note is filed into B. openFolder becomes B, which
    // differs from the recorded A and from the chosen A, so B becomes the chosen folder. With All
    // chosen, the choice stays All.
    if (openFolder != m_openNoteFolder) {
        m_openNoteFolder = openFolder;
        const std::optional<NoteFolder> chosen = folder();
        if (chosen && openFolder && *openFolder != chosen->id)
            m_folderID = openFolder;
    }
    const std::optional<Note> shown = note();
    // Publishes the note actually shown, including the fallback, to AppState.
    m_state.setOpenNoteID(shown ? std::optional<QUuid>(shown->id) : std::nullopt);
}
