/*
 * Checks that two computers sharing one data folder through a sync client converge, using
 * SyncedFolders to run code as either side (`on`), carry store files across with a chosen time
 * offset or write method (`copy`, `carry`, `restore`) and read what a side's folder holds
 * (`read`). Each test builds a fresh SyncedFolders, makes changes through AppState's update calls
 * on one or both sides, lets files cross, then compares sorted texts in memory and on disk. Merges
 * that keep two versions are checked through the `dataFolderMerged` signal, whose second argument
 * carries the message shown to the user.
 */
#include "SyncedFolders.h"

#include "core/AppState.h"
#include "core/DataActions.h"
#include "core/Instance.h"
#include "core/StoreFile.h"

#include <QSignalSpy>
#include <QtTest>

// Two computers on one data folder, joined by a sync client that copies
// each side's store files over the other's whenever it likes, with whatever
// file times: what either side says, edits or deletes reaches both, nothing
// comes back that was deleted, and two edits made apart are both kept and
// told on both computers.
class TestTwoComputers final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before every test function and before each data row, so every case starts
    // right after StoreFile::releaseAll().
    void init() { StoreFile::releaseAll(); }

    void entriesAddedOnBothSidesReachBoth_data();
    void entriesAddedOnBothSidesReachBoth();
    void entryEditedOnBothSidesIsKeptTwiceAndToldOnBoth();
    void clonesSharingAnInstanceIdLoseNoEdit();
    void deletionReachesBothAndStays_data();
    void deletionReachesBothAndStays();
    void plainCopyOfAnOldBackupLosesNothingSaidSince_data();
    void plainCopyOfAnOldBackupLosesNothingSaidSince();
    void noteEditedOnBothSidesKeepsBothTextsAndTellsBoth_data();
    void noteEditedOnBothSidesKeepsBothTextsAndTellsBoth();
    void wordsAndSnippetsFollowDeletionsWrittenDown();
    void starterFoldersOfTwoFirstStartsAreOne_data();
    void starterFoldersOfTwoFirstStartsAreOne();
    void conflictCopiesOfASyncClientAreMergedAndRemoved_data();
    void conflictCopiesOfASyncClientAreMergedAndRemoved();
    void filesCarriedInWhileSavingAreMergedNotWrittenOver_data();
    void filesCarriedInWhileSavingAreMergedNotWrittenOver();
};

namespace {

using Side = SyncedFolders::Side;
// Seconds in a day (86400), used both as a file-time offset and as how long ago a dictation was
// made.
constexpr qint64 day = 24 * 3600;

// A dictation made a minute before it is written: a sync round later than that.
HistoryEntry dictation(const QString& text, qint64 agoSecs = 60)
{
    HistoryEntry entry;
    entry.text = text;
    // With agoSecs = 600 the entry is dated ten minutes back, so it is older than entries added
    // later in the same test with the default 60.
    entry.date = QDateTime::currentDateTimeUtc().addSecs(-agoSecs);
    return entry;
}

// Runs on the chosen side and adds one dictation through updateHistory; each test uses distinct
// texts so that entryWith can find an entry again by its text.
void add(SyncedFolders& sync, Side side, const QString& text, qint64 agoSecs = 60)
{
    sync.on(side, [&](AppState& state) {
        state.updateHistory([&](History& history) { history.add(dictation(text, agoSecs)); });
    });
}

// Sorted so that comparisons do not depend on the order history keeps; duplicates are kept, so an
// entry that is doubled or comes back after deletion makes a comparison fail.
QStringList texts(const QList<HistoryEntry>& entries)
{
    QStringList out;
    for (const HistoryEntry& entry : entries)
        out << entry.text;
    out.sort();
    return out;
}

QStringList textsOf(SyncedFolders& sync, Side side)
{
    // Reads the side's in-memory state, as opposed to textsOnDisk, which reads the file.
    return texts(sync.state(side).history().entries);
}

// What the side's file holds, as a fresh start reads it.
QStringList textsOnDisk(SyncedFolders& sync, Side side)
{
    // When decode gives no value, an empty History is used instead, so a missing or unreadable
    // file fails the comparison rather than aborting the test.
    return texts(History::decode(sync.read(side, QStringLiteral("history.json"))).value_or(History()).entries);
}

// Returns the first entry with that text, or nullptr; callers dereference the result directly, so
// the text must already be in the side's history.
const HistoryEntry* entryWith(const AppState& state, const QString& text)
{
    for (const HistoryEntry& entry : state.history().entries) {
        if (entry.text == text)
            return &entry;
    }
    return nullptr;
}

// Sorted names, so two sides listing the same folders in another order still compare equal.
QStringList folderNames(const NotesStore& notes)
{
    QStringList out;
    for (const NoteFolder& folder : notes.folders)
        out << folder.name;
    out.sort();
    return out;
}

// Precondition: a folder with this name exists; Q_ASSERT checks it only in debug builds.
const NoteFolder& folderNamed(const NotesStore& notes, const QString& name)
{
    const auto it = std::find_if(notes.folders.cbegin(), notes.folders.cend(),
                                 [&name](const NoteFolder& f) { return f.name == name; });
    Q_ASSERT(it != notes.folders.cend());
    return *it;
}

// A note in the folder of that name: the first change, which writes the store.
void addNote(SyncedFolders& sync, Side side, const QString& body, const QString& folder)
{
    sync.on(side, [&](AppState& state) {
        state.updateNotes([&](NotesStore& notes) {
            // A draft in the named folder; only notes.update below stores it.
            Note note = notes.draft(folderNamed(notes, folder).id);
            note.body = body;
            notes.update(note);
        });
    });
}

} // namespace

void TestTwoComputers::entriesAddedOnBothSidesReachBoth_data()
{
    // Each order is paired with four file-time offsets, giving eight rows.
    QTest::addColumn<bool>("aFirst");   // whose file the sync client carries first
    QTest::addColumn<qint64>("offset"); // the time the carried files are given, from now
    for (const bool aFirst : {true, false}) {
        const char* order = aFirst ? "a first" : "b first";
        QTest::addRow("%s, files dated now", order) << aFirst << qint64(0);
        QTest::addRow("%s, files dated an hour ahead", order) << aFirst << qint64(3600);
        QTest::addRow("%s, files dated two minutes behind", order) << aFirst << qint64(-120);
        // -day is already a qint64, so unlike the other offsets it needs no cast for the column
        // type.
        QTest::addRow("%s, files dated a day behind", order) << aFirst << -day;
    }
}

void TestTwoComputers::entriesAddedOnBothSidesReachBoth()
{
    QFETCH(bool, aFirst);
    QFETCH(qint64, offset);
    SyncedFolders sync;
    // Dated ten minutes back and copied to b, so a1 is the shared starting point both sides
    // already hold.
    add(sync, Side::a, QStringLiteral("a1"), 600);
    sync.copy(Side::a, Side::b);
    // Between two rounds both computers dictate.
    add(sync, Side::a, QStringLiteral("a2"));
    add(sync, Side::a, QStringLiteral("a3"));
    // After these three adds a holds a1, a2, a3 and b holds a1, b1; neither has seen the other's
    // new entries.
    add(sync, Side::b, QStringLiteral("b1"));
    const Side first = aFirst ? Side::a : Side::b;
    const Side second = aFirst ? Side::b : Side::a;
    // Each side's files cross once, in the chosen order. Because offsets are negative in some
    // rows, a carried file can look older than the receiving side's own writes; every row still
    // expects all four entries.
    sync.copy(first, second, offset);
    sync.copy(second, first, offset);

    const QStringList all{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("b1")};
    QCOMPARE(textsOf(sync, Side::a), all);
    QCOMPARE(textsOf(sync, Side::b), all);
    // Checks the files too, so the merged result must also have been written back, not only held
    // in memory.
    QCOMPARE(textsOnDisk(sync, Side::a), all);
    QCOMPARE(textsOnDisk(sync, Side::b), all);
}

void TestTwoComputers::entryEditedOnBothSidesIsKeptTwiceAndToldOnBoth()
{
    SyncedFolders sync;
    add(sync, Side::a, QStringLiteral("draft"), 600);
    sync.copy(Side::a, Side::b);
    // Spies attach only after the first copy, so only merges caused by the conflicting edits are
    // counted.
    QSignalSpy toldA(&sync.state(Side::a), &AppState::dataFolderMerged);
    QSignalSpy toldB(&sync.state(Side::b), &AppState::dataFolderMerged);
    auto edit = [&sync](Side side, const QString& text) {
        sync.on(side, [&text](AppState& state) {
            // Both sides start from the same entry, so each edit changes the one entry that both
            // already hold.
            HistoryEntry entry = *entryWith(state, QStringLiteral("draft"));
            entry.text = text;
            state.updateHistory([&entry](History& history) { history.update(entry); });
        });
    };
    edit(Side::a, QStringLiteral("edited on a"));
    edit(Side::b, QStringLiteral("edited on b"));
    sync.copy(Side::b, Side::a);
    sync.copy(Side::a, Side::b);
    // A further round changes nothing: the same two versions, told once.
    sync.copy(Side::b, Side::a);

    for (const Side side : {Side::a, Side::b}) {
        QCOMPARE(textsOf(sync, side), QStringList({QStringLiteral("edited on a"), QStringLiteral("edited on b")}));
        QCOMPARE(textsOnDisk(sync, side), textsOf(sync, side));
    }
    for (QSignalSpy* told : {&toldA, &toldB}) {
        QCOMPARE(told->size(), 1);
        // at(1) is the signal's second argument, the message text; it is printed if the check
        // fails.
        QVERIFY2(told->first().at(1).toString().contains(QStringLiteral("kept twice")),
                 qPrintable(told->first().at(1).toString()));
    }
}

void TestTwoComputers::clonesSharingAnInstanceIdLoseNoEdit()
{
    SyncedFolders sync;
    // b is a clone of a: its state folder, instance id and all, was copied
    // from a's, on a computer that looks the same.
    QString idOfA;
    sync.on(Side::a, [&idOfA](AppState&) { idOfA = Instance::id(); });
    QString stateOfB;
    // Read while running as b, so this is b's fallback directory, not a's.
    sync.on(Side::b, [&stateOfB](AppState&) { stateOfB = Config::fallbackDirectory(); });
    QVERIFY(QDir().mkpath(stateOfB));
    sync.on(Side::a, [&stateOfB](AppState&) {
        // QFile::copy does not overwrite an existing file, so b's own instance file is removed
        // first.
        QFile::remove(QDir(stateOfB).filePath(QStringLiteral("instance")));
        QVERIFY(QFile::copy(QDir(Config::fallbackDirectory()).filePath(QStringLiteral("instance")),
                            QDir(stateOfB).filePath(QStringLiteral("instance"))));
    });
    // Confirms the clone: b now reports a's instance id.
    sync.on(Side::b, [&idOfA](AppState&) { QCOMPARE(Instance::id(), idOfA); });
    add(sync, Side::a, QStringLiteral("draft"), 600);
    sync.copy(Side::a, Side::b);

    auto edit = [&sync](Side side, const QString& from, const QString& text) {
        sync.on(side, [&](AppState& state) {
            HistoryEntry entry = *entryWith(state, from);
            entry.text = text;
            state.updateHistory([&entry](History& history) { history.update(entry); });
        });
    };
    QSignalSpy toldA(&sync.state(Side::a), &AppState::dataFolderMerged);
    // One edit on a; two on b: b's version counts more edits under the shared id.
    edit(Side::a, QStringLiteral("draft"), QStringLiteral("edited on a"));
    edit(Side::b, QStringLiteral("draft"), QStringLiteral("edited on b"));
    // b edits the entry it already changed, giving two edits on b against one on a under the same
    // id; both texts must still survive the merge.
    edit(Side::b, QStringLiteral("edited on b"), QStringLiteral("edited twice on b"));
    sync.copy(Side::b, Side::a);
    sync.copy(Side::a, Side::b);

    const QStringList both{QStringLiteral("edited on a"), QStringLiteral("edited twice on b")};
    for (const Side side : {Side::a, Side::b}) {
        QVERIFY2(textsOf(sync, side) == both, qPrintable(QStringLiteral("an edit under a shared instance id was lost: ")
                                                          + textsOf(sync, side).join(QStringLiteral(", "))));
        QCOMPARE(textsOnDisk(sync, side), both);
    }
    // Only a is spied on; a single merge message is expected for the two kept versions.
    QCOMPARE(toldA.size(), 1);
    // From now on the two edit under ids of their own.
    QString idNow;
    sync.on(Side::a, [&idNow](AppState&) { idNow = Instance::id(); });
    // After the merge, each side is expected to report an instance id of its own.
    sync.on(Side::b, [&idNow](AppState&) { QVERIFY(Instance::id() != idNow); });
}

void TestTwoComputers::deletionReachesBothAndStays_data()
{
    // Five rows: older, same time, an hour ahead, two minutes behind and a day behind.
    QTest::addColumn<qint64>("offset"); // the time the other side's files are given
    QTest::newRow("other side's file older") << qint64(-600);
    QTest::newRow("other side's file newer") << qint64(0);
    QTest::newRow("other side's file in the future") << qint64(3600);
    QTest::newRow("other side's file two minutes behind") << qint64(-120);
    QTest::newRow("other side's file a day behind") << -day;
}

void TestTwoComputers::deletionReachesBothAndStays()
{
    QFETCH(qint64, offset);
    SyncedFolders sync;
    // kept (15 minutes back) and deleted (10 minutes back) both reach b before a deletes one.
    add(sync, Side::a, QStringLiteral("kept"), 900);
    add(sync, Side::a, QStringLiteral("deleted"), 600);
    sync.copy(Side::a, Side::b);
    sync.on(Side::a, [](AppState& state) {
        const HistoryEntry entry = *entryWith(state, QStringLiteral("deleted"));
        state.updateHistory([&entry](History& history) { history.remove(entry); });
    });
    // The other computer, not having heard of it yet, dictates: its file still holds the entry.
    add(sync, Side::b, QStringLiteral("new on b"));
    // Three crossings: b's stale file reaches a, a's merged file reaches b, then b's file comes
    // back, so the deleted entry has several chances to return.
    sync.copy(Side::b, Side::a, offset);
    sync.copy(Side::a, Side::b, offset);
    sync.copy(Side::b, Side::a, offset);

    const QStringList expected{QStringLiteral("kept"), QStringLiteral("new on b")};
    for (const Side side : {Side::a, Side::b}) {
        // Both memory and disk must hold only the survivor and b's new entry on each side.
        QCOMPARE(textsOf(sync, side), expected);
        QCOMPARE(textsOnDisk(sync, side), expected);
    }
}

void TestTwoComputers::plainCopyOfAnOldBackupLosesNothingSaidSince_data()
{
    QTest::addColumn<SyncedFolders::Write>("how");
    // The two ways differ only in how the backup's files are written into a's folder; both give
    // them the current time.
    QTest::newRow("cp -r: in place, dated now") << SyncedFolders::Write::inPlace;
    QTest::newRow("copied in and renamed, dated now") << SyncedFolders::Write::renamed;
}

void TestTwoComputers::plainCopyOfAnOldBackupLosesNothingSaidSince()
{
    QFETCH(SyncedFolders::Write, how);
    SyncedFolders sync;
    // Eight days back, then seven days and a minute back: both are in the backup taken next.
    add(sync, Side::a, QStringLiteral("old"), 8 * day);
    add(sync, Side::a, QStringLiteral("deleted since"), 7 * day + 60);
    QTemporaryDir backup;
    // Only top-level .json files; QDir::Files leaves out directories. The QTemporaryDir and its
    // copies are removed when the test ends.
    for (const QString& name : QDir(sync.path(Side::a)).entryList({QStringLiteral("*.json")}, QDir::Files))
        QVERIFY(QFile::copy(QDir(sync.path(Side::a)).filePath(name), backup.filePath(name)));
    sync.on(Side::a, [](AppState& state) {
        const HistoryEntry entry = *entryWith(state, QStringLiteral("deleted since"));
        state.updateHistory([&entry](History& history) { history.remove(entry); });
    });
    // Three days back and one minute back: both come after the backup was taken.
    add(sync, Side::a, QStringLiteral("said since"), 3 * day);
    add(sync, Side::a, QStringLiteral("said today"));

    // An offset of 0 dates the old files now, so file times alone would make the backup look
    // newest.
    sync.restore(backup.path(), Side::a, 0, how);

    // deleted since stays gone, though the restored file still holds it, and nothing said after
    // the backup is lost.
    const QStringList expected{QStringLiteral("old"), QStringLiteral("said since"), QStringLiteral("said today")};
    QCOMPARE(textsOf(sync, Side::a), expected);
    QCOMPARE(textsOnDisk(sync, Side::a), expected);
}

void TestTwoComputers::noteEditedOnBothSidesKeepsBothTextsAndTellsBoth_data()
{
    // With typing true, a's edit is still only in memory when b's edit arrives.
    QTest::addColumn<bool>("typing"); // a is still typing when b's edit arrives
    QTest::newRow("both edits stored") << false;
    QTest::newRow("a still typing in the editor") << true;
}

void TestTwoComputers::noteEditedOnBothSidesKeepsBothTextsAndTellsBoth()
{
    QFETCH(bool, typing);
    SyncedFolders sync;
    QUuid id;
    sync.on(Side::a, [&id](AppState& state) {
        state.updateNotes([&id](NotesStore& notes) {
            // The note goes into the first folder and gets the title that the merge message must
            // name.
            Note note = notes.draft(notes.folders.first().id);
            note.title = QStringLiteral("Plan");
            note.body = QStringLiteral("first line");
            notes.update(note);
            id = note.id;
        });
    });
    sync.copy(Side::a, Side::b);
    QSignalSpy toldA(&sync.state(Side::a), &AppState::dataFolderMerged);
    QSignalSpy toldB(&sync.state(Side::b), &AppState::dataFolderMerged);
    sync.on(Side::b, [&id](AppState& state) {
        state.updateNotes([&id](NotesStore& notes) {
            // b's edit is stored at once, so its file carries the changed body.
            Note note = *notes.note(id);
            note.body = QStringLiteral("first line\nadded on b");
            notes.update(note);
        });
    });
    sync.on(Side::a, [&id, typing](AppState& state) {
        // The editor: the text in memory at once, stored later.
        state.setNoteEditing(id, true);
        // editNotes changes the text in memory only; updateNotes is what stores it, as in the
        // non-typing row below.
        state.editNotes([&id](NotesStore& notes) {
            for (Note& note : notes.notes) {
                if (note.id == id)
                    note.body = QStringLiteral("first line\ntyped on a");
            }
        });
        if (!typing) {
            state.updateNotes([&id](NotesStore& notes) { notes.update(*notes.note(id)); });
            state.setNoteEditing(id, false);
        }
    });
    // b's stored edit arrives while a either has already stored its own edit or is still typing.
    sync.copy(Side::b, Side::a);
    if (typing) {
        // The editor stores what it holds: the note as merged, never over b's edit.
        sync.on(Side::a, [&id](AppState& state) {
            // The merge must leave the editor's text in memory untouched, so what is stored next
            // is a's typed text.
            QCOMPARE(state.notes().note(id)->body, QStringLiteral("first line\ntyped on a"));
            state.updateNotes([&id](NotesStore& notes) { notes.update(*notes.note(id)); });
            state.setNoteEditing(id, false);
        });
    }
    // Two more crossings so that both sides end with the same two notes.
    sync.copy(Side::a, Side::b);
    sync.copy(Side::b, Side::a);

    const QStringList expected{QStringLiteral("first line\nadded on b"), QStringLiteral("first line\ntyped on a")};
    for (const Side side : {Side::a, Side::b}) {
        QStringList bodies;
        for (const Note& note : sync.state(side).notes().notes)
            bodies << note.body;
        bodies.sort();
        QCOMPARE(bodies, expected);
        const NotesStore onDisk = NotesStore::decode(sync.read(side, QStringLiteral("notes.json"))).value_or(NotesStore());
        // Checks the count on disk rather than the bodies: the file must hold both notes as well.
        QCOMPARE(onDisk.notes.size(), 2);
    }
    // When a was typing, the note under the original id on a keeps a's text; otherwise both sides
    // must agree on which text that id keeps.
    QCOMPARE(sync.state(Side::a).notes().note(id)->body, typing ? expected[1] : sync.state(Side::b).notes().note(id)->body);
    for (QSignalSpy* told : {&toldA, &toldB}) {
        QCOMPARE(told->size(), 1);
        // The merge message must name the note by its quoted title.
        QVERIFY2(told->first().at(1).toString().contains(QStringLiteral("“Plan”")),
                 qPrintable(told->first().at(1).toString()));
    }
}

void TestTwoComputers::wordsAndSnippetsFollowDeletionsWrittenDown()
{
    SyncedFolders sync;
    sync.on(Side::a, [](AppState& state) {
        state.updateConfig([](Config& config) {
            config.vocabulary = {VocabularyWord{QUuid::createUuid(), QStringLiteral("Kesto"), QString()},
                                 VocabularyWord{QUuid::createUuid(), QStringLiteral("Viruz"), QString()}};
        });
        // saveConfig writes the config file that copy carries; each change below saves again so
        // the file reflects it.
        QVERIFY(state.saveConfig());
    });
    sync.copy(Side::a, Side::b);
    sync.on(Side::a, [](AppState& state) {
        // a deletes the first word while b, not yet knowing of this, adds a third one.
        state.updateConfig([](Config& config) { config.vocabulary.removeFirst(); });
        QVERIFY(state.saveConfig());
    });
    sync.on(Side::b, [](AppState& state) {
        state.updateConfig([](Config& config) {
            config.vocabulary << VocabularyWord{QUuid::createUuid(), QStringLiteral("Toshkent"), QString()};
        });
        QVERIFY(state.saveConfig());
    });
    // b's file, written before a's deletion reached it, an hour old.
    sync.copy(Side::b, Side::a, -3600);
    // With an hour's offset on both crossings, b's file, still holding the deleted word, looks
    // older. The expected result keeps b's addition and the deletion from a.
    sync.copy(Side::a, Side::b, -3600);
    for (const Side side : {Side::a, Side::b}) {
        QStringList words;
        for (const VocabularyWord& word : sync.state(side).config().vocabulary)
            words << word.word;
        words.sort();
        // The removed first word must not come back on either side.
        QCOMPARE(words, QStringList({QStringLiteral("Toshkent"), QStringLiteral("Viruz")}));
    }
}

void TestTwoComputers::conflictCopiesOfASyncClientAreMergedAndRemoved_data()
{
    QTest::addColumn<QString>("name");
    // Each row names a conflict copy the way one sync client would write it beside history.json;
    // the name is the only thing that changes.
    QTest::newRow("Syncthing") << QStringLiteral("history.sync-conflict-20261214-101010-ABCDEFG.json");
    QTest::newRow("Nextcloud") << QStringLiteral("history (conflicted copy 2026-12-14 101010).json");
    QTest::newRow("ownCloud, older") << QStringLiteral("history_conflict-20261214-101010.json");
    QTest::newRow("Dropbox") << QStringLiteral("history (Jo's conflicted copy 2026-12-14).json");
    QTest::newRow("Unison") << QStringLiteral("history (conflict_on_2026-12-15).json");
    QTest::newRow("Unison, a second one") << QStringLiteral("history (conflict #1_on_2026-12-15).json");
    QTest::newRow("Resilio") << QStringLiteral("history.Conflict.json");
    QTest::newRow("rclone bisync") << QStringLiteral("history.json.conflict1");
    QTest::newRow("rclone bisync, suffix before the extension") << QStringLiteral("history.conflict2.json");
    QTest::newRow("OneDrive") << QStringLiteral("history-DESKTOP-8K2J3LQ.json");
    QTest::newRow("onedrive for Linux") << QStringLiteral("history-workstation-safeBackup-0001.json");
}

void TestTwoComputers::conflictCopiesOfASyncClientAreMergedAndRemoved()
{
    QFETCH(QString, name);
    SyncedFolders sync;
    add(sync, Side::a, QStringLiteral("on a"));
    // a and b each hold one entry the other lacks, so a merge can be seen from the texts.
    add(sync, Side::b, QStringLiteral("only in the conflict copy"));
    // The sync client kept b's version beside a's instead of over it.
    QVERIFY(QFile::copy(QDir(sync.path(Side::b)).filePath(QStringLiteral("history.json")),
                        QDir(sync.path(Side::a)).filePath(name)));
    // Only followDataFolder is run; no copy, so the conflict copy is the only way b's entry can
    // reach a.
    sync.on(Side::a, [](AppState& state) { state.followDataFolder(); });

    const QStringList expected{QStringLiteral("on a"), QStringLiteral("only in the conflict copy")};
    QCOMPARE(textsOf(sync, Side::a), expected);
    QCOMPARE(textsOnDisk(sync, Side::a), expected);
    // The conflict copy must be gone once merged.
    QVERIFY(!QFileInfo::exists(QDir(sync.path(Side::a)).filePath(name)));
}

void TestTwoComputers::starterFoldersOfTwoFirstStartsAreOne_data()
{
    QTest::addColumn<QString>("beforeMeeting"); // what b does to its folders alone
    QTest::addColumn<bool>("wipeAfter");        // a wipes once they have met
    QTest::addColumn<QStringList>("folders");
    const QStringList starter{QStringLiteral("Ideas"), QStringLiteral("Personal")};
    // Default rows expect the two starter folders Ideas and Personal; the others expect b's rename
    // or deletion to win over a's untouched folder.
    QTest::newRow("both fill them") << QString() << false << starter;
    QTest::newRow("b renamed one") << QStringLiteral("rename") << false
                                   << QStringList{QStringLiteral("Personal"), QStringLiteral("Plans")};
    QTest::newRow("b deleted one") << QStringLiteral("delete") << false << QStringList{QStringLiteral("Personal")};
    // Here a wipe after meeting should bring both back to the starter folders with no notes.
    QTest::newRow("b deleted one, then a wiped") << QStringLiteral("delete") << true << starter;
}

void TestTwoComputers::starterFoldersOfTwoFirstStartsAreOne()
{
    QFETCH(QString, beforeMeeting);
    QFETCH(bool, wipeAfter);
    QFETCH(QStringList, folders);
    // Two computers start apart, each on an empty folder, before the sync client joins them.
    SyncedFolders sync;
    // Each side's first note goes into its own Personal folder, made on its own first start.
    addNote(sync, Side::a, QStringLiteral("from a"), QStringLiteral("Personal"));
    addNote(sync, Side::b, QStringLiteral("from b"), QStringLiteral("Personal"));
    sync.on(Side::b, [&beforeMeeting](AppState& state) {
        // Looked up before updateNotes, from the state as it stands.
        const QUuid ideas = folderNamed(state.notes(), QStringLiteral("Ideas")).id;
        state.updateNotes([&](NotesStore& notes) {
            if (beforeMeeting == QStringLiteral("rename"))
                notes.renameFolder(ideas, QStringLiteral("Plans"));
            else if (beforeMeeting == QStringLiteral("delete"))
                notes.deleteFolder(ideas);
        });
    });
    sync.copy(Side::a, Side::b);
    // One crossing each way: both folders now hold both sides' starter folders, which must end up
    // as one set rather than two.
    sync.copy(Side::b, Side::a);
    QStringList bodies{QStringLiteral("from a"), QStringLiteral("from b")};
    if (wipeAfter) {
        // The empty result is what the test takes as a successful wipe.
        sync.on(Side::a, [](AppState& state) { QVERIFY(DataActions::wipe(state).isEmpty()); });
        sync.copy(Side::a, Side::b);
        sync.copy(Side::b, Side::a);
        bodies.clear();
    }

    for (const Side side : {Side::a, Side::b}) {
        const NotesStore& notes = sync.state(side).notes();
        QCOMPARE(folderNames(notes), folders);
        const NotesStore onDisk = NotesStore::decode(sync.read(side, QStringLiteral("notes.json"))).value_or(NotesStore());
        QCOMPARE(folderNames(onDisk), folders);
        QStringList held;
        for (const Note& note : notes.notes) {
            held << note.body;
            // Every note must sit in the single merged Personal folder, whichever side made it.
            QCOMPARE(note.folderID, folderNamed(notes, QStringLiteral("Personal")).id);
        }
        held.sort();
        QCOMPARE(held, bodies);
    }
}

void TestTwoComputers::filesCarriedInWhileSavingAreMergedNotWrittenOver_data()
{
    // Stored as int, and cast back to SyncedFolders::Write where carry is called.
    QTest::addColumn<int>("how");
    QTest::addRow("renamed over it") << int(SyncedFolders::Write::renamed);
    QTest::addRow("written in place") << int(SyncedFolders::Write::inPlace);
    // swapped is a third way, besides renamed and inPlace, that replaces the folder's contents.
    QTest::addRow("another folder put in its place") << int(SyncedFolders::Write::swapped);
}

void TestTwoComputers::filesCarriedInWhileSavingAreMergedNotWrittenOver()
{
    QFETCH(int, how);
    SyncedFolders sync;
    add(sync, Side::a, QStringLiteral("a1"), 600);
    sync.copy(Side::a, Side::b);
    add(sync, Side::b, QStringLiteral("b1"));
    // b's files arrive after a's application looked at its folder, before
    // its dictation is written.
    sync.on(Side::a, [&](AppState& state) {
        state.updateHistory([&](History& history) {
            // Carried inside a's update, after it read its folder but before it writes a2, so the
            // write must merge b's file rather than overwrite it.
            sync.carry(Side::b, Side::a, 0, SyncedFolders::Write(how));
            history.add(dictation(QStringLiteral("a2")));
        });
    });
    const QStringList all{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("b1")};
    // All three entries must be in a's memory and file: b1 from the carried file, a2 from the
    // update.
    QCOMPARE(textsOf(sync, Side::a), all);
    QCOMPARE(textsOnDisk(sync, Side::a), all);
    sync.copy(Side::a, Side::b);
    // Only memory is checked on b; it must get everything from a's merged file.
    QCOMPARE(textsOf(sync, Side::b), all);
}

// Builds a main on QCoreApplication with no GUI; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTwoComputers)
#include "TestTwoComputers.moc"
