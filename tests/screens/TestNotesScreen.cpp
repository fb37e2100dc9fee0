/*
 * Drives the Notes screen's widgets offscreen through a NotesScreenRig, whose fixture holds the
 * app state, a fake clock and the store written to disk. Before each test function and data row,
 * init builds a fresh rig and fresh folders and notes, and cleanup drops the rig, so nothing
 * carries over between tests. Each test shows the sample store, acts through real widget events
 * sent with QTest, then checks the widgets, the screen model, the in-memory notes and the file on
 * disk. Timed work, such as the delayed save and the processing text, runs by advancing the fake
 * clock rather than by waiting. Folder context menu actions are reached by object name through the
 * contextMenu helper.
 */
#include "core/Format.h"
#include "design/Onest.h"
#include "design/components/Alert.h"
#include "design/components/EmptyStateView.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "screens/FolderRow.h"
#include "screens/NoteRow.h"
#include "screens/NoteTextView.h"
#include "screens/NotesListRow.h"

#include "NotesScreenRig.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>

#include <cmath>

// The Notes screen's widgets offscreen: folders added, renamed and deleted,
// the search, counts, the empty states, the dictation button, deleting a
// note, and typing into one that changed on disk meanwhile.
class TestNotesScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole run, before any widget that uses the fonts is built.
    void initTestCase() { Onest::registerFaces(); }
    void init();
    // Destroying the rig tears down its screen and fixture, so the next init starts from nothing.
    void cleanup() { m_rig.reset(); }

    void addsAndRenamesAFolder_data();
    void addsAndRenamesAFolder();
    void doubleClickPicksAndRenames();
    void otherWindowLeavesTheRenameOpen();
    void deletesFolders();
    void searchFiltersWithoutChangingTheSelection();
    void emptyStates();
    void dictationButtonFollowsTheDictation_data();
    void dictationButtonFollowsTheDictation();
    void processingTextChangesEverySecond();
    void typingReordersOnlyOnSave();
    void deletingTheOpenNote();
    void typingIntoANoteEditedOnDiskKeepsBoth();
    void columnWidthFollowsTheScreen_data();
    void columnWidthFollowsTheScreen();

private:
    // Builds the store from the members init just made, in the order that the rows are indexed.
    NotesStore sample() const;
    // Opens a folder row's context menu and triggers the action whose object name is given.
    static void contextMenu(FolderRow* row, const char* action);

    // Made anew in init, so each data row of a data-driven test gets its own screen.
    std::unique_ptr<NotesScreenRig> m_rig;
    // Folders and notes are rebuilt in init; m_empty is the "Archive" folder, which no note uses.
    NoteFolder m_work;
    NoteFolder m_home;
    NoteFolder m_empty;
    Note m_meeting;
    Note m_end;
    Note m_garden;
};

void TestNotesScreen::init()
{
    m_rig = std::make_unique<NotesScreenRig>();
    m_work = NotesFixture::folder(QStringLiteral("Work"));
    m_home = NotesFixture::folder(QStringLiteral("Home"));
    m_empty = NotesFixture::folder(QStringLiteral("Archive"));
    // Work gets two notes and Home one, and Archive stays empty; deletesFolders and emptyStates
    // depend on these counts.
    m_meeting = m_rig->fx.note(m_work, QStringLiteral("Weekly"), QStringLiteral("Notes from the MEETING"), 5);
    m_end = m_rig->fx.note(m_work, QStringLiteral("end"), QStringLiteral("start of it"), 10);
    m_garden = m_rig->fx.note(m_home, QStringLiteral("Garden"), QStringLiteral("tomatoes"), 20);
}

NotesStore TestNotesScreen::sample() const
{
    // The folder order fixes the row indexes the tests use: at(0) is Work, at(1) Home and at(2)
    // Archive.
    return {{m_work, m_home, m_empty}, {m_meeting, m_end, m_garden}};
}

void TestNotesScreen::contextMenu(FolderRow* row, const char* action)
{
    // The event is sent straight to the row, so the menu must exist as soon as sendEvent returns
    // for contextMenu() to be checked.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), row->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(row, &event);
    QVERIFY(row->contextMenu());
    // Actions are looked up by object name, so renaming "renameAction" or "deleteAction" breaks
    // these tests.
    QAction* entry = row->contextMenu()->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY(entry);
    entry->trigger();
    // Closing the menu after the trigger keeps a popup from staying open into the next step.
    row->contextMenu()->close();
}

void TestNotesScreen::addsAndRenamesAFolder_data()
{
    // Columns: the text typed, how the editing ends ("return", "escape", or focus moving to the
    // search field), and the name expected afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("name");
    QTest::newRow("Return, trimmed") << QStringLiteral("  Work  ") << QStringLiteral("return") << QStringLiteral("Work");
    QTest::newRow("focus leaves, trimmed") << QStringLiteral(" Ideas ") << QStringLiteral("focus") << QStringLiteral("Ideas");
    // Typed text that is blank once trimmed keeps "New folder", and so does Escape even with text
    // typed.
    QTest::newRow("blank keeps the name") << QStringLiteral("   ") << QStringLiteral("return") << QStringLiteral("New folder");
    QTest::newRow("Escape keeps the name") << QStringLiteral("Work") << QStringLiteral("escape") << QStringLiteral("New folder");
}

void TestNotesScreen::addsAndRenamesAFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(QString, name);
    QVERIFY(m_rig->show(sample()));
    NotesColumn& column = m_rig->column();
    // The click adds a fourth row at the end, picks it instead of all notes, and opens its name
    // field; the detail shows the empty state because the folder has no notes.
    QTest::mouseClick(column.addFolderButton(), Qt::LeftButton);

    const QList<FolderRow*> rows = column.folderRows();
    QCOMPARE(rows.size(), 4);
    FolderRow* added = rows.last();
    QCOMPARE(added->text(), QStringLiteral("New folder"));
    QVERIFY(added->isOn());
    QVERIFY(!column.allNotesRow()->isOn());
    QVERIFY(added->isRenaming());
    QVERIFY(m_rig->detail().showsEmptyState());
    // QTRY_VERIFY, because the focus can arrive only after a turn of the event loop.
    QTRY_VERIFY(added->field()->hasFocus());
    QCOMPARE(added->field()->text(), QStringLiteral("New folder"));

    QSignalSpy renamed(added, &FolderRow::renamed);
    // Clears the preset "New folder" so the typed text replaces it.
    added->field()->clear();
    QTest::keyClicks(added->field(), typed);
    // Any ending other than return or escape moves the focus to the search field, which ends the
    // editing too.
    if (ending == QLatin1String("return"))
        QTest::keyClick(added->field(), Qt::Key_Return);
    else if (ending == QLatin1String("escape"))
        QTest::keyClick(added->field(), Qt::Key_Escape);
    else
        column.searchField()->lineEdit()->setFocus();

    // The rename must be closed in the row and in the model, and the name in the row must match
    // the one on disk.
    QVERIFY(!added->isRenaming());
    QCOMPARE(m_rig->model().renaming(), std::nullopt);
    QCOMPARE(added->text(), name);
    QCOMPARE(m_rig->fx.onDisk().folders.last().name, name);
    QCOMPARE(renamed.count(), ending == QLatin1String("escape") ? 0 : 1);
    // Renamed elsewhere since, the folder keeps that name when the focus
    // moves on: the closed field renames nothing more.
    const QUuid id = m_rig->fx.state->notes().folders.last().id;
    // The rename goes through the state and bypasses the row; focusing the row and leaving it
    // again must not write the field's old text back.
    m_rig->fx.state->updateNotes([&id](NotesStore& s) { s.renameFolder(id, QStringLiteral("Renamed elsewhere")); });
    added->setFocus();
    column.searchField()->lineEdit()->setFocus();
    QCOMPARE(m_rig->fx.state->notes().folders.last().name, QStringLiteral("Renamed elsewhere"));
    QCOMPARE(renamed.count(), ending == QLatin1String("escape") ? 0 : 1);
}

void TestNotesScreen::otherWindowLeavesTheRenameOpen()
{
    QVERIFY(m_rig->show(sample()));
    FolderRow* home = m_rig->column().folderRows().at(1);
    // A double click on Home opens its name field, and the part typed afterwards leaves "Hom" in
    // it.
    QTest::mouseDClick(home, Qt::LeftButton);
    QTRY_VERIFY(home->field()->hasFocus());
    home->field()->clear();
    QTest::keyClicks(home->field(), QStringLiteral("Hom"));

    // Another window takes over while the name is half typed.
    QWidget other;
    // A separate top-level window; activating it takes the focus away from the Notes window.
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Neither the state nor the file may hold the half-typed name, and the field stays open.
    QVERIFY(home->isRenaming());
    QCOMPARE(home->field()->text(), QStringLiteral("Hom"));
    QCOMPARE(m_rig->fx.state->notes().folders.at(1).name, QStringLiteral("Home"));
    QCOMPARE(m_rig->fx.onDisk().folders.at(1).name, QStringLiteral("Home"));

    // Back in the window, the field is as it was and typing goes on.
    QWidget* window = home->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(home->field()->hasFocus());
    // The field still holds "Hom", so the text typed now gives "Home office" once Return commits
    // it.
    QTest::keyClicks(home->field(), QStringLiteral("e office"));
    QTest::keyClick(home->field(), Qt::Key_Return);
    QCOMPARE(m_rig->fx.onDisk().folders.at(1).name, QStringLiteral("Home office"));
}

void TestNotesScreen::doubleClickPicksAndRenames()
{
    QVERIFY(m_rig->show(sample()));
    FolderRow* home = m_rig->column().folderRows().at(1);
    // The single click picks Home and the double click then opens its name field; the model must
    // show Home as picked.
    QTest::mouseClick(home, Qt::LeftButton);
    QTest::mouseDClick(home, Qt::LeftButton);
    QCOMPARE(m_rig->model().folderID(), m_home.id);
    QVERIFY(home->isRenaming());
    QTRY_VERIFY(home->field()->hasFocus());
    // End moves the cursor past the preset "Home", so the typed text is added to it and makes
    // "Home too".
    QTest::keyClick(home->field(), Qt::Key_End);
    QTest::keyClicks(home->field(), QStringLiteral(" too"));
    // Clicks on a row being renamed do nothing and keep the typing.
    QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(home->width() - 4, 4));
    QTest::mouseDClick(home, Qt::LeftButton, {}, QPoint(home->width() - 4, 4));
    QVERIFY(home->isRenaming());
    QVERIFY(home->field()->hasFocus());
    QCOMPARE(home->field()->text(), QStringLiteral("Home too"));

    // The context menu renames the same way.
    QTest::keyClick(home->field(), Qt::Key_Return);
    // Return has committed "Home too"; renaming Work from its menu then leaves Home picked.
    FolderRow* work = m_rig->column().folderRows().at(0);
    contextMenu(work, "renameAction");
    QVERIFY(work->isRenaming());
    QCOMPARE(m_rig->model().folderID(), m_home.id);
    QCOMPARE(m_rig->fx.state->notes().folders.at(1).name, QStringLiteral("Home too"));
}

void TestNotesScreen::deletesFolders()
{
    QVERIFY(m_rig->show(sample()));
    NotesColumn& column = m_rig->column();

    // Without notes: at once.
    contextMenu(column.folderRows().at(2), "deleteAction");
    // Archive has no notes, so it goes without an alert and two rows remain.
    QCOMPARE(column.folderRows().size(), 2);
    QVERIFY(!m_rig->screen->deleteAlert());

    // With notes: asked first; Cancel keeps everything.
    m_rig->model().pickFolder(m_work.id);
    contextMenu(column.folderRows().at(0), "deleteAction");
    Alert* alert = m_rig->screen->deleteAlert();
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->title(), QStringLiteral("Delete the folder “Work”?"));
    // "2 notes" counts Weekly and end, the two notes init put in Work.
    QCOMPARE(alert->message(), QStringLiteral("The 2 notes in it are deleted too."));
    // Over the whole window, its card in the middle.
    QCOMPARE(alert->geometry(), alert->window()->rect());
    // The one-pixel slack allows for QRect::center rounding to whole pixels.
    QVERIFY(std::abs(alert->cardRect().center().x() - alert->window()->rect().center().x()) <= 1);
    QVERIFY(std::abs(alert->cardRect().center().y() - alert->window()->rect().center().y()) <= 1);
    // The Alert's buttons are found by their object names "cancelDelete" and "confirmDelete".
    QTest::mouseClick(alert->findChild<SButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton);
    QTRY_VERIFY(!m_rig->screen->deleteAlert());
    QCOMPARE(m_rig->model().folderToDelete(), std::nullopt);
    // Work and Home are still on disk; only Archive, deleted earlier, is gone.
    QCOMPARE(m_rig->fx.onDisk().folders.size(), 2);

    // Escape is Cancel too, from a button of it.
    contextMenu(column.folderRows().at(0), "deleteAction");
    QTRY_VERIFY(m_rig->screen->deleteAlert() && m_rig->screen->deleteAlert()->isVisible());
    // Escape is sent to the confirm button itself, the one whose click would delete, and still
    // cancels.
    QTest::keyClick(m_rig->screen->deleteAlert()->findChild<SButton*>(QStringLiteral("confirmDelete")), Qt::Key_Escape);
    QTRY_VERIFY(!m_rig->screen->deleteAlert());
    QCOMPARE(m_rig->fx.onDisk().folders.size(), 2);

    // The third time the delete is confirmed.
    contextMenu(column.folderRows().at(0), "deleteAction");
    QTest::mouseClick(m_rig->screen->deleteAlert()->findChild<SButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    QTRY_VERIFY(!m_rig->screen->deleteAlert());
    // Only Home and its single note, Garden, remain; the picked folder is gone, so all notes is on
    // and the editor opens Garden.
    QCOMPARE(column.folderRows().size(), 1);
    QCOMPARE(m_rig->fx.onDisk().notes.size(), 1);
    QVERIFY(column.allNotesRow()->isOn());
    QCOMPARE(m_rig->editor()->noteID(), m_garden.id);
}

void TestNotesScreen::searchFiltersWithoutChangingTheSelection()
{
    QVERIFY(m_rig->show(sample()));
    NotesColumn& column = m_rig->column();
    m_rig->model().pickFolder(m_work.id);
    m_rig->model().pickNote(m_end.id);
    // Collects the titles of the note rows the column currently shows.
    const auto shown = [&column] {
        QStringList titles;
        for (NoteRow* row : column.noteRows())
            titles << row->shownTitle();
        return titles;
    };
    // Work lists Weekly before end.
    QCOMPARE(shown(), (QStringList{QStringLiteral("Weekly"), QStringLiteral("end")}));

    QLineEdit* search = column.searchField()->lineEdit();
    // The search is trimmed and ignores case: "  meeting " finds the body "Notes from the
    // MEETING".
    QTest::keyClicks(search, QStringLiteral("  meeting "));
    QCOMPARE(shown(), QStringList{QStringLiteral("Weekly")});
    // Across title and body joined by one space.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("end start"));
    // "end start" only matches when the title "end" and the body "start of it" are joined.
    QCOMPARE(shown(), QStringList{QStringLiteral("end")});
    search->clear();
    QTest::keyClicks(search, QStringLiteral("nothing like it"));
    QVERIFY(shown().isEmpty());

    // The open note and every count stay as they were.
    QCOMPARE(m_rig->editor()->noteID(), m_end.id);
    // All notes counts 3, Work 2 and Home 1, whatever the filter shows.
    QCOMPARE(column.allNotesRow()->count(), 3);
    QCOMPARE(column.folderRows().at(0)->count(), 2);
    QCOMPARE(column.folderRows().at(1)->count(), 1);
    // A new note clears the search.
    QTest::mouseClick(column.newNoteButton(), Qt::LeftButton);
    // The search field is empty again after the new note is made.
    QCOMPARE(column.searchField()->text(), QString());
}

void TestNotesScreen::emptyStates()
{
    QVERIFY(m_rig->show(sample()));
    NoteDetail& detail = m_rig->detail();
    // The sample opens a note at once, so no empty state is shown at first.
    QVERIFY(!detail.showsEmptyState());
    // Row 2 is Archive, which holds no notes.
    QTest::mouseClick(m_rig->column().folderRows().at(2), Qt::LeftButton);
    QVERIFY(detail.showsEmptyState());
    QVERIFY(m_rig->column().noteRows().isEmpty());
    QCOMPARE(detail.emptyState()->title(), QStringLiteral("No notes in this folder yet."));
    QCOMPARE(detail.emptyState()->detail(), QStringLiteral("Create the first note, or say it with dictation."));

    // The button puts the new note in the picked folder, focuses its title, and the row shows
    // placeholder texts for the title and the snippet.
    QTest::mouseClick(detail.createButton(), Qt::LeftButton);
    QVERIFY(!detail.showsEmptyState());
    QCOMPARE(m_rig->fx.state->notes().note(m_rig->editor()->noteID())->folderID, m_empty.id);
    QTRY_VERIFY(m_rig->editor()->titleView()->hasFocus());
    QCOMPARE(m_rig->column().noteRows().first()->shownTitle(), QStringLiteral("Untitled note"));
    QCOMPARE(m_rig->column().noteRows().first()->shownSnippet(), QStringLiteral("Empty"));

    // An empty store with all notes chosen shows the same.
    m_rig->model().pickFolder(std::nullopt);
    for (const NoteFolder& f : QList<NoteFolder>{m_work, m_home, m_empty})
        m_rig->model().deleteFolder(f.id);
    QVERIFY(detail.showsEmptyState());
}

void TestNotesScreen::dictationButtonFollowsTheDictation_data()
{
    // Columns: the dictation phase, its target ("this" is the open note, end; "other" is Garden;
    // anything else is the front app), then the button's expected label, enabled state and
    // variant.
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("variant");
    const QString write = QStringLiteral("Write by voice");
    // The variants are kept as ints, so the data columns need no registered enum type.
    const int soft = int(ButtonVariant::Soft);
    const int danger = int(ButtonVariant::Danger);
    // Only a dictation aimed at this note gives the Danger look with Stop or the progress label; a
    // dictation aimed elsewhere disables the button and leaves the idle look.
    QTest::newRow("idle") << int(Phase::idle) << "this" << write << true << soft;
    QTest::newRow("failed") << int(Phase::failed) << "this" << write << true << soft;
    QTest::newRow("recording this note") << int(Phase::recording) << "this" << QStringLiteral("Stop") << true << danger;
    QTest::newRow("recording another note") << int(Phase::recording) << "other" << write << false << soft;
    QTest::newRow("recording for the front app") << int(Phase::recording) << "app" << write << false << soft;
    QTest::newRow("working on another note") << int(Phase::working) << "other" << write << false << soft;
    QTest::newRow("working on this note") << int(Phase::working) << "this" << QStringLiteral("Preparing audio…") << true
                                          << danger;
}

void TestNotesScreen::dictationButtonFollowsTheDictation()
{
    QFETCH(int, phase);
    QFETCH(QString, target);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    QFETCH(int, variant);
    QVERIFY(m_rig->show(sample()));
    // Opens end, the note the "this" target names.
    m_rig->model().pickNote(m_end.id);
    AppState& state = *m_rig->fx.state;
    state.setTarget(target == QLatin1String("this")    ? Target::note(m_end.id)
                    : target == QLatin1String("other") ? Target::note(m_garden.id)
                                                       : Target::frontApp());
    state.setPhase(Phase(phase));
    SButton* button = m_rig->detail().header()->dictationButton();
    QCOMPARE(button->text(), label);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(int(button->variant()), variant);
    // The icon follows the variant: "square" for Danger and "mic" for Soft.
    QCOMPARE(button->icon(), variant == int(ButtonVariant::Danger) ? QStringLiteral("square") : QStringLiteral("mic"));

    QTest::mouseClick(button, Qt::LeftButton);
    // fx.toggles records each dictation toggle, so a click on a disabled button must add none.
    QCOMPARE(m_rig->fx.toggles.size(), enabled ? 1 : 0);
}

void TestNotesScreen::processingTextChangesEverySecond()
{
    QVERIFY(m_rig->show(sample()));
    m_rig->model().pickNote(m_end.id);
    AppState& state = *m_rig->fx.state;
    state.setTarget(Target::note(m_end.id));
    state.setPhase(Phase::working);
    // The stage starts at the fake clock's now, and its message then depends only on the time
    // elapsed.
    state.setProcessingStage(DictationStage::transcribing, m_rig->fx.clock.now());
    SButton* button = m_rig->detail().header()->dictationButton();
    QStringList seen{button->text()};
    // Thirty steps of one second each; at each step the button must show exactly processingMessage
    // for that moment.
    for (int second = 1; second <= 30; ++second) {
        m_rig->fx.clock.advance(1000);
        QCOMPARE(button->text(), state.processingMessage(m_rig->fx.clock.now()));
        // seen only grows when the text differs from the last one, so it lists the changes in
        // order.
        if (seen.last() != button->text())
            seen << button->text();
    }
    // On failure the texts seen are printed, joined with " | ".
    QVERIFY2(seen.size() >= 2, qPrintable(seen.join(QStringLiteral(" | "))));
    // Done: back to the button, its ticking stopped.
    state.setPhase(Phase::idle);
    QCOMPARE(button->text(), QStringLiteral("Write by voice"));
    // No timer may be left pending on the fake clock once the phase is idle.
    QCOMPARE(m_rig->fx.clock.pendingTimers(), 0);
}

void TestNotesScreen::typingReordersOnlyOnSave()
{
    QVERIFY(m_rig->show(sample()));
    m_rig->model().pickFolder(m_work.id);
    m_rig->model().pickNote(m_end.id);
    NoteTextView* title = m_rig->editor()->titleView();
    title->setFocus();
    // With the cursor at the end, "ing" turns the title "end" into "ending".
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral("ing"));
    NoteRow* row = m_rig->column().noteRow(m_end.id);
    // The row's title changes at once, but the row keeps its place at the bottom until the save.
    QCOMPARE(row->shownTitle(), QStringLiteral("ending"));
    QCOMPARE(m_rig->column().noteRows().last(), row);
    // After 600 ms of fake time the save has run and end moves to the top.
    m_rig->fx.clock.advance(600);
    QCOMPARE(m_rig->column().noteRows().first(), row);
    const Note* stored = m_rig->fx.state->notes().note(m_end.id);
    // The header's time is formatted from the stored updated time against the fake now.
    QCOMPARE(m_rig->detail().header()->timeText(), Format::dayAndTime(stored->updated, m_rig->fx.clock.now()));
    QCOMPARE(m_rig->detail().header()->folderText(), QStringLiteral("Work"));
}

void TestNotesScreen::deletingTheOpenNote()
{
    QVERIFY(m_rig->show(sample()));
    // Picking Work opens its first note, Weekly.
    m_rig->model().pickFolder(m_work.id);
    m_rig->editor()->bodyView()->setFocus();
    m_rig->editor()->bodyView()->moveCursor(QTextCursor::End);
    // " kept" is typed but not yet saved when the delete button is clicked.
    QTest::keyClicks(m_rig->editor()->bodyView(), QStringLiteral(" kept"));
    QTest::mouseClick(m_rig->detail().header()->deleteButton(), Qt::LeftButton);
    // The note is gone from the file at once, and the editor moves to end, the next note in Work.
    QVERIFY(!m_rig->fx.onDisk().note(m_meeting.id));
    QCOMPARE(m_rig->editor()->noteID(), m_end.id);
    QVERIFY(m_rig->fx.state->toast());
    QCOMPARE(m_rig->fx.state->toast()->title, QStringLiteral("Note deleted"));
    QCOMPARE(m_rig->fx.state->toast()->detail, QString());
    QCOMPARE(m_rig->fx.state->toast()->tone, ToastTone::info);
    // Deleting end leaves Work with no notes, so the detail shows the empty state.
    QTest::mouseClick(m_rig->detail().header()->deleteButton(), Qt::LeftButton);
    QVERIFY(m_rig->detail().showsEmptyState());
}

void TestNotesScreen::typingIntoANoteEditedOnDiskKeepsBoth()
{
    QVERIFY(m_rig->show(sample()));
    m_rig->model().pickFolder(m_work.id);
    QCOMPARE(m_rig->editor()->noteID(), m_meeting.id);
    // Edited on another computer a minute ago; its sync client puts the file in place.
    NotesStore elsewhere = m_rig->fx.onDisk();
    for (Note& note : elsewhere.notes) {
        if (note.id == m_meeting.id) {
            note.body = QStringLiteral("FOLDER-EDIT");
            // The edit is dated one minute before the fake now, in UTC.
            note.updated = m_rig->fx.clock.now().toUTC().addSecs(-60);
        }
    }
    // QSaveFile writes to a temporary file and renames it on commit, so notes.json is replaced in
    // a single step.
    QSaveFile synced(m_rig->fx.dir->filePath(QStringLiteral("notes.json")));
    QVERIFY(synced.open(QIODevice::WriteOnly));
    synced.write(elsewhere.encode());
    QVERIFY(synced.commit());

    NoteTextView* body = m_rig->editor()->bodyView();
    body->setFocus();
    body->moveCursor(QTextCursor::End);
    QTest::keyClicks(body, QStringLiteral(" TYPED"));
    // Advancing by SaveLater::delayMs lets the pending save run and meet the changed file.
    m_rig->fx.clock.advance(SaveLater::delayMs);

    // Typed into, it keeps its place; the other computer's edit is kept beside it, in the same folder.
    const QString typed = m_meeting.body + QStringLiteral(" TYPED");
    QCOMPARE(m_rig->fx.onDisk().note(m_meeting.id)->body, typed);
    QCOMPARE(m_rig->fx.state->notes().note(m_meeting.id)->body, typed);
    QCOMPARE(body->text(), typed);
    const NotesStore onDisk = m_rig->fx.onDisk();
    // The other version is found by its body, which only the synced edit holds.
    const auto other = std::find_if(onDisk.notes.cbegin(), onDisk.notes.cend(),
                                    [](const Note& n) { return n.body == QStringLiteral("FOLDER-EDIT"); });
    QVERIFY(other != onDisk.notes.cend());
    // The copy points back at the original through copyOf and keeps its folder and title.
    QCOMPARE(other->copyOf, std::optional<QUuid>(m_meeting.id));
    QCOMPARE(other->folderID, m_meeting.folderID);
    QCOMPARE(other->title, m_meeting.title);
    // Memory and disk must hold the same number of notes.
    QCOMPARE(m_rig->fx.state->notes().notes.size(), onDisk.notes.size());
    // The toast names the notes and where the other version is.
    QVERIFY(m_rig->fx.state->toast());
    QCOMPARE(m_rig->fx.state->toast()->title, QStringLiteral("The data folder changed on disk; the notes now hold both"));
    // On failure the toast's detail is printed.
    QVERIFY2(m_rig->fx.state->toast()->detail.contains(m_work.name), qPrintable(m_rig->fx.state->toast()->detail));
    QVERIFY(m_rig->fx.state->toast()->detail.contains(m_meeting.title));
}

void TestNotesScreen::columnWidthFollowsTheScreen_data()
{
    // Columns: the window width and the width the notes column must take at that width.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    // 700 gives 220, 1000 gives 260 and 1600 gives 280.
    QTest::newRow("narrow") << 700 << 220;
    QTest::newRow("middle") << 1000 << 260;
    QTest::newRow("wide") << 1600 << 280;
}

void TestNotesScreen::columnWidthFollowsTheScreen()
{
    QFETCH(int, width);
    QFETCH(int, column);
    // The window is 700 high at each width.
    QVERIFY(m_rig->show(sample(), QSize(width, 700)));
    QCOMPARE(NotesScreen::columnWidth(width), column);
    // The scroll area of the column is one pixel narrower than columnWidth.
    QCOMPARE(m_rig->screen->findChild<QWidget*>(QStringLiteral("notesColumnScroll"))->width() + 1, column);
    // The editor never grows wider than 820 with its padding.
    QVERIFY(m_rig->editor()->width() <= NoteEditor::maxWidth);
    // At 700 high the body view must still be at least bodyMinHeight tall.
    QVERIFY(m_rig->editor()->bodyView()->height() >= NoteEditor::bodyMinHeight);
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestNotesScreen)
#include "TestNotesScreen.moc"
