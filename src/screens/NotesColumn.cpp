/*
 * Builds the notes sidebar: a new-note row, a search field, a folders section with an "All" row
 * and one FolderRow per folder, a divider, and a list of NoteRows. Clicks and typing go straight
 * to NotesModel slots, and nothing here changes the store. refresh() reads the store from AppState
 * and the selection from the model. It reuses rows kept in hashes keyed by folder or note id, then
 * arrange() deletes rows that are no longer wanted and puts the layouts in order. The divider
 * widget only reserves space, and paintEvent fills it.
 */
#include "screens/NotesColumn.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/Overline.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "screens/FolderRow.h"
#include "screens/NoteRow.h"
#include "screens/NotesListRow.h"
#include "screens/NotesModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

NotesColumn::NotesColumn(AppState& state, NotesModel& model, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(model)
    , m_newNote(new NotesListRow(QStringLiteral("square-pen"), 18, L10n::tr("New note"), true, this))
    , m_search(new SInput(L10n::tr("Search notes"), ControlSize::Sm, this))
    , m_addFolder(new SIconButton(QStringLiteral("plus"), IconButtonVariant::Ghost, 26, this))
    , m_all(new NotesListRow(QStringLiteral("file-text"), 17, L10n::tr("All"), false, this))
    , m_folderList(new QVBoxLayout)
    , m_divider(new QWidget(this))
    , m_noteList(new QVBoxLayout)
{
    m_newNote->setObjectName(QStringLiteral("newNoteButton"));
    m_newNote->setActsOncePerGesture(true);
    m_search->setObjectName(QStringLiteral("notesSearch"));
    m_search->setIcon(QStringLiteral("search"));
    m_search->setSunken(true);
    m_addFolder->setObjectName(QStringLiteral("addFolderButton"));
    m_addFolder->setIconSize(15);
    m_addFolder->setHelp(L10n::tr("Add folder"));
    m_addFolder->setActsOncePerGesture(true);
    m_all->setObjectName(QStringLiteral("allNotesRow"));
    // The divider has no content of its own; paintEvent fills its 1-pixel-high geometry.
    m_divider->setFixedHeight(1);

    // The order of the add calls is the top-to-bottom order: new note, search, Folders header,
    // All, folder rows, divider, Notes header, note rows. The final stretch keeps everything
    // packed at the top.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 18, 12, 12);
    column->setSpacing(0);
    column->addWidget(m_newNote);
    column->addSpacing(6);
    column->addWidget(m_search);
    column->addSpacing(4);

    auto* folders = new QHBoxLayout;
    folders->setContentsMargins(10, 14, 10, 6);
    folders->addWidget(new Overline(L10n::tr("Folders"), this));
    folders->addStretch();
    folders->addWidget(m_addFolder);
    column->addLayout(folders);
    column->addWidget(m_all);
    // m_folderList starts empty; refresh() fills it through arrange().
    m_folderList->setSpacing(0);
    column->addLayout(m_folderList);

    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(10, 12, 10, 0);
    divider->addWidget(m_divider);
    column->addLayout(divider);

    auto* notes = new QHBoxLayout;
    notes->setContentsMargins(10, 17, 10, 7);
    notes->addWidget(new Overline(L10n::tr("Notes"), this));
    notes->addStretch();
    column->addLayout(notes);
    m_noteList->setSpacing(0);
    column->addLayout(m_noteList);
    column->addStretch();

    connect(m_newNote, &NotesListRow::clicked, &m_model, &NotesModel::newNote);
    connect(m_search, &SInput::textChanged, &m_model, &NotesModel::setSearch);
    connect(m_addFolder, &SIconButton::clicked, &m_model, &NotesModel::addFolder);
    // All passes nullopt, so the model has no chosen folder and lists notes from every folder.
    connect(m_all, &NotesListRow::clicked, &m_model, [this] { m_model.pickFolder(std::nullopt); });
    // A theme change repaints the widget so the divider takes the new palette colour.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Returns the rows in display order: m_folderOrder holds the ids as last laid out, and
// m_folderRows maps each id to its widget. arrange() keeps the two in step.
QList<FolderRow*> NotesColumn::folderRows() const
{
    QList<FolderRow*> rows;
    for (const QUuid& id : m_folderOrder)
        rows.append(m_folderRows.value(id));
    return rows;
}

QList<NoteRow*> NotesColumn::noteRows() const
{
    QList<NoteRow*> rows;
    for (const QUuid& id : m_noteOrder)
        rows.append(m_noteRows.value(id));
    return rows;
}

void NotesColumn::refresh()
{
    const NotesStore& store = m_state.notes();
    const std::optional<NoteFolder> chosen = m_model.folder();
    // Comparing first avoids writing back the text the field already shows, which is the usual
    // case because the field's own textChanged feeds setSearch.
    if (m_search->text() != m_model.search())
        m_search->setText(m_model.search());
    // The All count covers every note in the store, whatever the search. The row is highlighted
    // only when no folder is chosen.
    m_all->setCount(int(store.notes.size()));
    m_all->setOn(!chosen);

    QList<QUuid> folders;
    for (const NoteFolder& folder : store.folders) {
        folders.append(folder.id);
        // Rows are reused by id, so a row and its id-capturing connections outlive refreshes. Only
        // ids not seen before get a new row.
        FolderRow* row = m_folderRows.value(folder.id);
        if (!row)
            row = makeFolderRow(folder.id);
        row->setFolder(folder.name, store.count(folder.id), chosen && chosen->id == folder.id);
        row->setRenaming(m_model.renaming() == folder.id);
    }
    arrange(m_folderList, m_folderRows, m_folderOrder, folders);

    // The model's note() ignores the search text, so with a search typed the highlighted note may
    // not be among the listed rows.
    const std::optional<Note> open = m_model.note();
    QList<QUuid> notes;
    for (const Note& note : m_model.listedNotes()) {
        notes.append(note.id);
        NoteRow* row = m_noteRows.value(note.id);
        if (!row)
            row = makeNoteRow(note.id);
        row->setNote(note.title, note.snippet(), open && open->id == note.id);
    }
    arrange(m_noteList, m_noteRows, m_noteOrder, notes);
}

// Each lambda captures the folder id, not the row, so the model is told which folder acted.
FolderRow* NotesColumn::makeFolderRow(const QUuid& folder)
{
    auto* row = new FolderRow(this);
    row->setObjectName(QStringLiteral("folderRow"));
    m_folderRows.insert(folder, row);
    connect(row, &FolderRow::picked, &m_model, [this, folder] { m_model.pickFolder(folder); });
    connect(row, &FolderRow::renamingRequested, &m_model,
            [this, folder](bool renaming) { m_model.setRenaming(folder, renaming); });
    connect(row, &FolderRow::renamed, &m_model, [this, folder](const QString& text) { m_model.renameFolder(folder, text); });
    // The folder record is looked up at click time so askToDelete gets its current name. If the
    // folder is already gone, nothing happens.
    connect(row, &FolderRow::deleteRequested, &m_model, [this, folder] {
        for (const NoteFolder& f : m_state.notes().folders) {
            if (f.id == folder) {
                m_model.askToDelete(f);
                return;
            }
        }
    });
    return row;
}

NoteRow* NotesColumn::makeNoteRow(const QUuid& note)
{
    auto* row = new NoteRow(this);
    row->setObjectName(QStringLiteral("noteRow"));
    m_noteRows.insert(note, row);
    connect(row, &NoteRow::clicked, &m_model, [this, note] { m_model.pickNote(note); });
    return row;
}

// Works in two passes. The first drops rows whose id is not in wanted. The second, only if the
// order differs, takes the surviving rows out of the layout and re-adds them in wanted order.
// Every id in wanted must already have a row, as refresh() makes them before calling.
template <class Row>
void NotesColumn::arrange(QVBoxLayout* layout, QHash<QUuid, Row*>& rows, QList<QUuid>& order, const QList<QUuid>& wanted)
{
    const QSet<QUuid> kept(wanted.begin(), wanted.end());
    for (auto it = rows.begin(); it != rows.end();) {
        if (!kept.contains(it.key())) {
            // Later: the row may be the sender of the click that removed it.
            it.value()->hide();
            it.value()->deleteLater();
            it = rows.erase(it);
        } else {
            ++it;
        }
    }
    // An unchanged order also means nothing was dropped, so the layout already matches. Refreshes
    // that only change text or highlight stop here.
    if (order == wanted)
        return;
    for (const QUuid& id : order) {
        if (Row* row = rows.value(id))
            layout->removeWidget(row);
    }
    // Example: order [a,b,c] and wanted [c,a]. b is erased, a and c are removed from the layout,
    // then c and a are added, and order becomes [c,a].
    for (const QUuid& id : wanted)
        layout->addWidget(rows.value(id));
    order = wanted;
}

// Only the divider is painted here; the rows paint themselves.
void NotesColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(m_divider->geometry(), Palette::borderSubtle.color());
}
