/*
 * Tests of AppState against a temporary data folder and a FakeClock, so timers and file changes
 * can be driven step by step. Each test creates TempDataDir first, so the AppState built after it
 * reads and writes that folder (config.json exists there right after construction). The tests
 * cover how files are loaded or set aside, the rules tying phase, stage and start time, toast
 * timing, signals emitted only on change, and how files changed on disk by a sync client or a
 * restored backup are merged rather than overwritten. The last test checks that a refused save is
 * copied elsewhere before saveFailed is emitted.
 */
#include "core/AppState.h"
#include "core/StoreFile.h"

#include "core/UnsavedCopies.h"

#include "FakeClock.h"
#include "ReadOnlyFolder.h"
#include "TempDataDir.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

// Each private slot is one test; QtTest calls init before every one of them.
class TestAppState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // StoreFile::releaseAll runs before each test, so nothing a previous test's state left with
    // StoreFile carries into the next one.
    void init() { StoreFile::releaseAll(); }

    void loadsDefaultsWhenFilesAreMissing();
    void setsAsideUnreadableFiles();
    void loadsSavedFiles();
    void phaseRuleResetsTheStage();
    void stagesOnlyMoveWhileWorking();
    void processingMessageNeverGoesBackInTime();
    void toastsReplaceAndHide();
    void toastHideAfterStateIsGone();
    void toastNamingAFileStaysToBeRead();
    // Supplies the rows for phoneConnectedForFortyFiveSeconds; agoMs -1 is a marker meaning
    // setPhoneLastSeen is never called.
    void phoneConnectedForFortyFiveSeconds_data();
    void phoneConnectedForFortyFiveSeconds();
    void lastTranscriptSkipsFailures();
    void mutatorsEmitOnceAndOnlyOnChange();
    void actionsDoNothingUntilInstalled();
    void backupCopiedOverTheFilesIsMergedNotWrittenOver();
    void historyChangedElsewhereIsTakenNotPutBack();
    void sameRecordsInAnotherOrderAreNotWrittenBack();
    void wordsWithoutIdsAreNotDoubledByAReread();
    void refusedSaveIsKeptElsewhereBeforeItIsTold();
};

void TestAppState::loadsDefaultsWhenFilesAreMissing()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.config(), Config());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("config.json"))));
    QVERIFY(state.history().entries.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("history.json"))));
    QCOMPARE(state.notes().folders.size(), 2);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("notes.json"))));
    QCOMPARE(state.phase(), Phase::idle);
    QCOMPARE(state.source(), QStringLiteral("mac"));
    QCOMPARE(state.target(), Target::frontApp());
    QCOMPARE(state.screen(), Screen::history);
    QCOMPARE(state.settingsTab(), SettingsTab::general);
    QCOMPARE(state.keyStatus(), KeyStatus());
    QVERIFY(!state.userName().isEmpty());
}

// A config.json that is not JSON, a history.json holding a bare array and a notes.json whose
// folders is a number all count as unreadable: each is kept under a .broken- name, so three such
// files exist afterwards.
void TestAppState::setsAsideUnreadableFiles()
{
    TempDataDir dir;
    dir.write(QStringLiteral("config.json"), "{not json");
    dir.write(QStringLiteral("history.json"), "[]");
    dir.write(QStringLiteral("notes.json"), R"({"folders": 3, "notes": []})");
    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.config(), Config());
    QVERIFY(state.history().entries.isEmpty());
    QCOMPARE(state.notes().folders.size(), 2);
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("*.broken-*")});
    QCOMPARE(aside.size(), 3);
    // Only config.json is written again with defaults; history.json is left absent until history
    // changes.
    QCOMPARE(Config::decode(dir.read(QStringLiteral("config.json"))), std::optional<Config>(Config()));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("history.json"))));
}

// History::add reaches the disk here, since the AppState built afterwards finds the entry and
// reports its text as the last transcript.
void TestAppState::loadsSavedFiles()
{
    TempDataDir dir;
    Config config;
    config.apiKey = QStringLiteral("k");
    QVERIFY(config.save());
    History history;
    HistoryEntry e;
    e.text = QStringLiteral("saved");
    history.add(e);

    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.config().apiKey, QStringLiteral("k"));
    QCOMPARE(state.history().entries.size(), 1);
    QCOMPARE(state.lastTranscript(), QStringLiteral("saved"));
}

// phaseChanged also fires on stage changes. The count goes 0 for idle to idle, 1 for working, 2
// for the move to transcribing, stays 2 for the same stage and the repeated working phase, and
// reaches 3 for idle, which resets stage and start.
void TestAppState::phaseRuleResetsTheStage()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QSignalSpy spy(&state, &AppState::phaseChanged);

    state.setPhase(Phase::idle);
    QCOMPARE(spy.count(), 0);

    state.setPhase(Phase::working);
    QCOMPARE(state.processingStage(), DictationStage::preparing);
    // Entering working sets the start to the clock's current time.
    QCOMPARE(state.processingStarted(), std::optional<QDateTime>(clock.now()));

    const QDateTime t = clock.now().addSecs(2);
    // A new stage moves the start to the time given (t); the same stage again at t plus 5 s keeps
    // t, which the next check shows.
    state.setProcessingStage(DictationStage::transcribing, t);
    state.setProcessingStage(DictationStage::transcribing, t.addSecs(5));
    QCOMPARE(state.processingStarted(), std::optional<QDateTime>(t));
    QCOMPARE(spy.count(), 2);

    // Setting the same phase again keeps stage and start.
    state.setPhase(Phase::working);
    QCOMPARE(state.processingStage(), DictationStage::transcribing);

    state.setPhase(Phase::idle);
    QCOMPARE(state.processingStage(), DictationStage::preparing);
    QVERIFY(!state.processingStarted());
    QCOMPARE(spy.count(), 3);
}

// Outside working, setProcessingStage is ignored: the stage stays preparing and no start time is
// set, in each of the three other phases.
void TestAppState::stagesOnlyMoveWhileWorking()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    for (Phase phase : {Phase::idle, Phase::recording, Phase::failed}) {
        state.setPhase(phase);
        state.setProcessingStage(DictationStage::transcribing, clock.now());
        QCOMPARE(state.processingStage(), DictationStage::preparing);
        QVERIFY(!state.processingStarted());
    }
}

// processingMessage depends on the stage and the time passed since its start. A time before the
// start counts as no time passed, so 30 s early still gives the plain transcribing text, while 10
// s after gives the slower one.
void TestAppState::processingMessageNeverGoesBackInTime()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.processingMessage(clock.now()), QStringLiteral("Preparing audio…"));

    state.setPhase(Phase::working);
    const QDateTime start = clock.now();
    state.setProcessingStage(DictationStage::transcribing, start);
    QCOMPARE(state.processingMessage(start.addSecs(-30)), QStringLiteral("Turning speech into text…"));
    QCOMPARE(state.processingMessage(start.addSecs(10)), QStringLiteral("Still processing your audio…"));

    // Retrying at 10 s shows its own text; going back to transcribing at 12 s restarts the clock,
    // so 1 s later the plain text returns instead of the slow one.
    state.setProcessingStage(DictationStage::retrying, start.addSecs(10));
    QCOMPARE(state.processingMessage(start.addSecs(11)), QStringLiteral("Trying again…"));
    state.setProcessingStage(DictationStage::transcribing, start.addSecs(12));
    QCOMPARE(state.processingMessage(start.addSecs(13)), QStringLiteral("Turning speech into text…"));
}

// Showing the same text again gives a new toast with a new id and restarts the hide timer. The
// first shows at 0 and the second at 1000 ms; at 2700 ms the first's 2600 ms hide has been
// cancelled, and at 3600 ms the second hides. The three signals are show, show, hide, and no timer
// is left afterwards.
void TestAppState::toastsReplaceAndHide()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QSignalSpy spy(&state, &AppState::toastChanged);

    state.showToast(QStringLiteral("Saved"), QStringLiteral("one"), ToastTone::success);
    const Toast first = *state.toast();
    clock.advance(1000);
    state.showToast(QStringLiteral("Saved"), QStringLiteral("one"), ToastTone::success);
    const Toast second = *state.toast();
    QVERIFY(!(first == second)); // same text, another showing
    QCOMPARE(second.tone, ToastTone::success);

    clock.advance(1700); // 2.7 s after the first: its hide was cancelled
    QVERIFY(state.toast());
    QCOMPARE(state.toast()->id, second.id);
    clock.advance(900); // 2.6 s after the second
    QVERIFY(!state.toast());
    QCOMPARE(spy.count(), 3);
    QCOMPARE(clock.pendingTimers(), 0);
}

// A long detail naming a kept file must outlast the 2.6 s of a short toast. toastMs gives its time
// from title and detail: advancing to one millisecond short of it keeps the toast, and the last
// millisecond hides it.
void TestAppState::toastNamingAFileStaysToBeRead()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    const QString detail = QStringLiteral("config.json could not be read; it was kept as "
                                          "config.json.broken-2026-12-08T014200 in /home/aziza/.local/share/Kesto Viruz.");
    state.showToast(QStringLiteral("Some data could not be read"), detail, ToastTone::warning);
    clock.advance(2600);
    QVERIFY2(state.toast(), "gone before the path could be read");
    // Then it goes, once its length's reading time is over.
    clock.advance(AppState::toastMs(QStringLiteral("Some data could not be read"), detail) - 2600 - 1);
    QVERIFY(state.toast());
    clock.advance(1);
    QVERIFY(!state.toast());
}

// The state is destroyed while its toast timer is pending; advancing past the hide time must not
// reach it, and afterwards no timer remains on the clock.
void TestAppState::toastHideAfterStateIsGone()
{
    TempDataDir dir;
    FakeClock clock;
    {
        AppState state(clock);
        state.showToast(QStringLiteral("t"), QString(), ToastTone::info);
    }
    clock.advance(3000); // must not touch the destroyed state
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestAppState::phoneConnectedForFortyFiveSeconds_data()
{
    QTest::addColumn<qint64>("agoMs"); // -1: never seen
    QTest::addColumn<bool>("connected");
    QTest::newRow("never") << qint64(-1) << false;
    QTest::newRow("44.9 s") << qint64(44900) << true;
    QTest::newRow("45.0 s") << qint64(45000) << false;
    QTest::newRow("in the future") << qint64(-5000) << true;
}

// The bound is strict: 44.9 s ago counts as connected and 45.0 s does not. A last-seen time in the
// future counts as connected, and a phone never seen does not.
void TestAppState::phoneConnectedForFortyFiveSeconds()
{
    QFETCH(qint64, agoMs);
    QFETCH(bool, connected);
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    if (agoMs != -1)
        state.setPhoneLastSeen(clock.now().addMSecs(-agoMs));
    QCOMPARE(state.phoneConnected(), connected);
}

// lastTranscript is the text of the first done entry in list order, so failed F and discarded D
// are passed over and B wins over A. The whole updateHistory call emits historyChanged once.
void TestAppState::lastTranscriptSkipsFailures()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.lastTranscript(), QString());
    QSignalSpy spy(&state, &AppState::historyChanged);
    state.updateHistory([](History& h) {
        auto make = [](const QString& text, HistoryEntry::Status status) {
            HistoryEntry e;
            e.text = text;
            e.status = status;
            return e;
        };
        h.entries = {make(QStringLiteral("F"), HistoryEntry::Status::failed),
                     make(QStringLiteral("D"), HistoryEntry::Status::discarded),
                     make(QStringLiteral("B"), HistoryEntry::Status::done),
                     make(QStringLiteral("A"), HistoryEntry::Status::done)};
    });
    QCOMPARE(spy.count(), 1);
    QCOMPARE(state.lastTranscript(), QStringLiteral("B"));
}

// Each mutator emits only when something changed: a config change emits once, and setting sounds
// to the value it already has emits nothing. The same settings tab twice plus opening settings
// gives two navigation signals, and the same phone links twice give one.
void TestAppState::mutatorsEmitOnceAndOnlyOnChange()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    QSignalSpy config(&state, &AppState::configChanged);
    QSignalSpy navigation(&state, &AppState::navigationChanged);
    QSignalSpy phone(&state, &AppState::phoneChanged);

    state.updateConfig([](Config& c) {
        c.sounds = false;
        c.theme = ThemeMode::dark;
        c.keepSilenceSeconds = qQNaN(); // never stored as such
    });
    QCOMPARE(config.count(), 1);
    // A NaN silence length is not kept: the stored config holds 0.25 instead.
    QCOMPARE(state.config().keepSilenceSeconds, 0.25);
    state.updateConfig([](Config& c) { c.sounds = false; });
    QCOMPARE(config.count(), 1);

    state.setSettingsTab(SettingsTab::ai);
    state.setSettingsTab(SettingsTab::ai);
    state.setSettingsOpen(true);
    QCOMPARE(navigation.count(), 2);

    state.setPhoneLinks({QStringLiteral("https://a")}, {QStringLiteral("http://a")});
    state.setPhoneLinks({QStringLiteral("https://a")}, {QStringLiteral("http://a")});
    QCOMPARE(phone.count(), 1);

    // Raw names are lower case and matched exactly, so "Notes" is not a screen. Failed key
    // statuses with different messages are unequal, and a note target, even with a null id,
    // differs from the front app.
    QCOMPARE(rawValue(SettingsTab::microphone), QStringLiteral("microphone"));
    QCOMPARE(screenFromRaw(QStringLiteral("notes")), std::optional<Screen>(Screen::notes));
    QVERIFY(!screenFromRaw(QStringLiteral("Notes")));
    QCOMPARE(KeyStatus::failed(QStringLiteral("a")) == KeyStatus::failed(QStringLiteral("b")), false);
    QCOMPARE(Target::note(QUuid()) == Target::frontApp(), false);
}

// Before setActions installs anything, every action can be called and does nothing. Once an
// AppActions with only toggleDictation is installed, that call reaches it with the target given.
void TestAppState::actionsDoNothingUntilInstalled()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    state.actions().toggleDictation(Target::historyOnly());
    state.actions().cancelDictation();
    state.actions().retry(QUuid::createUuid());
    state.actions().insert(QStringLiteral("x"));
    state.actions().checkKey();
    state.actions().toggleMicTest();
    state.actions().newPhoneCode();
    state.actions().openOnboarding();

    Target received;
    AppActions actions;
    actions.toggleDictation = [&received](const Target& t) { received = t; };
    state.setActions(actions);
    const QUuid id = QUuid::createUuid();
    state.actions().toggleDictation(Target::note(id));
    QCOMPARE(received, Target::note(id));
}

// Simulates a backup copied over the data folder. The backup holds another key, an entry deleted
// here since, an entry only it has, and a note edited 60 s after the application's copy. The state
// saves its own versions, removes the deleted entry, and then the backup is copied over with cp
// -a.
void TestAppState::backupCopiedOverTheFilesIsMergedNotWrittenOver()
{
    TempDataDir dir;
    FakeClock clock;
    auto entry = [](const QString& text) {
        HistoryEntry e;
        e.text = text;
        return e;
    };
    const HistoryEntry deleted = entry(QStringLiteral("deleted here"));
    const HistoryEntry onlyInBackup = entry(QStringLiteral("only in the backup"));
    Note note;
    note.body = QStringLiteral("typed here");
    note.updated = QDateTime::currentDateTimeUtc().addSecs(-120);

    // The backup: made earlier, then edited elsewhere a minute ago.
    QTemporaryDir backup;
    Config backupConfig;
    backupConfig.apiKey = QStringLiteral("restored-key");
    QVERIFY(backupConfig.save(backup.filePath(QStringLiteral("config.json"))));
    Note edited = note;
    edited.body = QStringLiteral("edited in the backup");
    edited.updated = note.updated.addSecs(60);
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("history.json"), History{{onlyInBackup, deleted}}.encode()},
        {QStringLiteral("notes.json"), NotesStore{{NoteFolder{note.folderID, QStringLiteral("Personal")}}, {edited}}.encode()}};
    for (const auto& [name, bytes] : files) {
        QFile file(backup.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    AppState state(clock);
    state.updateConfig([](Config& c) { c.apiKey = QStringLiteral("key-in-memory"); });
    QVERIFY(state.config().save());
    state.updateHistory([&](History& h) {
        h.add(deleted);
        h.add(entry(QStringLiteral("said here")));
    });
    state.updateNotes([&](NotesStore& n) {
        n.folders = {NoteFolder{note.folderID, QStringLiteral("Personal")}};
        n.notes = {note};
        n.save();
    });
    state.updateHistory([&](History& h) { h.remove(deleted); });
    // Every backup file is older than what the application wrote.
    for (const QString& name : QDir(backup.path()).entryList(QDir::Files)) {
        QFile file(backup.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Each backup file's modification time is set an hour back; cp -a keeps these times, so
        // the restored files look older than what the application wrote, and the merge below must
        // still take them in.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // The trailing "/." copies the backup folder's contents, hidden files included, into the data
    // folder; cp must exit with 0.
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), backup.path() + QStringLiteral("/."), dir.path()}), 0);

    QSignalSpy told(&state, &AppState::dataFolderMerged);
    // The next history change makes the state read the changed files, so both the disk and memory
    // show the merge.
    state.updateHistory([&](History& h) { h.add(entry(QStringLiteral("said after the restore"))); });
    const std::optional<History> onDisk = History::decode(dir.read(QStringLiteral("history.json")));
    QVERIFY(onDisk);
    QStringList texts;
    for (const HistoryEntry& e : onDisk->entries)
        texts << e.text;
    // The deleted entry, present again in the backup, stays deleted, while the entry only in the
    // backup is kept; the order is newest first.
    QCOMPARE(texts, (QStringList{QStringLiteral("said after the restore"), QStringLiteral("said here"),
                                 QStringLiteral("only in the backup")}));
    QCOMPARE(state.history().entries.size(), 3);
    QCOMPARE(told.size(), 1);
    // The restored key replaces the one set in memory.
    QCOMPARE(state.config().apiKey, QStringLiteral("restored-key"));
    // The note changed only in the backup: its version, and no conflict to keep.
    QCOMPARE(state.notes().notes.first().body, QStringLiteral("edited in the backup"));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("notes.json.conflict-*")}), QStringList());

    // Told once: the application's own saves are not a change on disk.
    state.updateHistory([&](History& h) { h.add(entry(QStringLiteral("one more"))); });
    QCOMPARE(told.size(), 1);
}

// Another computer's sync client replaces history.json by renaming a temporary file over it. The
// next change here must take that file's edits instead of writing the in-memory versions back over
// them.
void TestAppState::historyChangedElsewhereIsTakenNotPutBack()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    HistoryEntry said;
    said.text = QStringLiteral("Said here.");
    said.date = now.addSecs(-300);
    HistoryEntry edited = said;
    edited.id = QUuid::createUuid();
    edited.text = QStringLiteral("Spoken as it was heard.");
    edited.date = now.addSecs(-200);
    HistoryEntry failed = said;
    failed.id = QUuid::createUuid();
    failed.text.clear();
    failed.date = now.addSecs(-100);
    failed.status = HistoryEntry::Status::failed;
    failed.error = QStringLiteral("No connection.");
    failed.offline = true;
    state.updateHistory([&](History& h) {
        h.add(said);
        h.add(edited);
        h.add(failed);
    });

    // The other computer corrected one entry and retried the failed one; its
    // sync client puts the file in place as a temporary file renamed over.
    History elsewhere = *History::decode(dir.read(QStringLiteral("history.json")));
    // entries[0] is the failed entry, added last and dated latest; the other computer marks it
    // done with text and clears its error and offline flag.
    elsewhere.entries[0].status = HistoryEntry::Status::done;
    elsewhere.entries[0].text = QStringLiteral("Transcribed on the other computer.");
    elsewhere.entries[0].error.reset();
    elsewhere.entries[0].offline = false;
    elsewhere.entries[1].text = QStringLiteral("Corrected on the other computer.");
    QSaveFile synced(dir.filePath(QStringLiteral("history.json")));
    QVERIFY(synced.open(QIODevice::WriteOnly));
    synced.write(elsewhere.encode());
    QVERIFY(synced.commit());

    QSignalSpy told(&state, &AppState::dataFolderMerged);
    HistoryEntry dictated;
    dictated.text = QStringLiteral("Dictated afterwards.");
    state.updateHistory([&dictated](History& h) { h.add(dictated); });
    const QStringList expected{QStringLiteral("Dictated afterwards."), QStringLiteral("Transcribed on the other computer."),
                               QStringLiteral("Corrected on the other computer."), QStringLiteral("Said here.")};
    // The state and the file written afterwards must agree: the new dictation first, then the
    // other computer's two edits, then the untouched entry. The retried entry is done without an
    // error.
    for (const History& history : {state.history(), *History::decode(dir.read(QStringLiteral("history.json")))}) {
        QStringList texts;
        for (const HistoryEntry& e : history.entries)
            texts << e.text;
        QCOMPARE(texts, expected);
        QCOMPARE(history.entries[1].status, HistoryEntry::Status::done);
        QVERIFY(!history.entries[1].error);
    }
    QCOMPARE(told.size(), 1);
    // One dataFolderMerged signal, whose text names History as the store that now holds both
    // versions.
    QCOMPARE(told.first().first().toString(), QStringLiteral("The data folder changed on disk; History now holds both"));
}

// Records that differ only in order must not make the merge write history.json again.
void TestAppState::sameRecordsInAnotherOrderAreNotWrittenBack()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    // Two dictations of one second: either order is newest first.
    const QDateTime said = QDateTime::currentDateTimeUtc().addSecs(-60);
    HistoryEntry one;
    one.text = QStringLiteral("one");
    one.date = said;
    HistoryEntry two = one;
    two.id = QUuid::createUuid();
    two.text = QStringLiteral("two");
    state.updateHistory([&](History& h) {
        h.add(one);
        h.add(two);
    });
    // The other computer holds them the other way round; its sync client
    // puts its file in place.
    History elsewhere = *History::decode(dir.read(QStringLiteral("history.json")));
    std::reverse(elsewhere.entries.begin(), elsewhere.entries.end());
    QSaveFile synced(dir.filePath(QStringLiteral("history.json")));
    QVERIFY(synced.open(QIODevice::WriteOnly));
    synced.write(elsewhere.encode());
    QVERIFY(synced.commit());
    // The inode would change if a file were renamed over it, and the nanosecond modification time
    // would change with a write in place; both are compared before and after the merge.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("history.json"))).constData(), &before), 0);

    state.mergeChangedOnDisk();

    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("history.json"))).constData(), &after), 0);
    // Written back, it would wake the other computer's sync client, whose
    // merge writes its order back: the two would write in turn for ever.
    QVERIFY2(after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec
                 && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec,
             "a merge that changed nothing but the order of the records wrote history.json again");
    QCOMPARE(state.history().entries.size(), 2);
}

// An older config.json lists vocabulary as plain strings and snippets without ids. Two decodings
// of these bytes compare equal, and after loading the file holds the same vocabulary as the state.
void TestAppState::wordsWithoutIdsAreNotDoubledByAReread()
{
    TempDataDir dir;
    const QByteArray older = R"({"apiKey": "k", "customVocabulary": ["Kesto", "Viruz", "Toshkent", "Samarqand"],
        "snippets": [{"trigger": "sig", "text": "Best regards"}, {"trigger": "addr", "text": "Main street 1"}]})";
    dir.write(QStringLiteral("config.json"), older);
    QCOMPARE(Config::decode(older), Config::decode(older));

    FakeClock clock;
    AppState state(clock);
    QCOMPARE(state.config().vocabulary.size(), 4);
    // The file names its words itself from now on.
    QCOMPARE(Config::decode(dir.read(QStringLiteral("config.json")))->vocabulary, state.config().vocabulary);

    // Touched (a sync client, a backup tool), then a dictation reads it again.
    QFile file(dir.filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Only the modification time moves, 5 s ahead, so the file looks changed on disk; the history
    // update below makes the state read it again, and the words and snippets must not be doubled.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    state.updateHistory([](History& h) { h.add(HistoryEntry()); });
    for (const Config& config : {state.config(), *Config::decode(dir.read(QStringLiteral("config.json")))}) {
        QCOMPARE(config.vocabulary.size(), 4);
        QCOMPARE(config.snippets.size(), 2);
    }
}

// Saving the config into a read-only folder fails, and by the time saveFailed is emitted,
// UnsavedCopies must already hold the refused bytes.
void TestAppState::refusedSaveIsKeptElsewhereBeforeItIsTold()
{
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    state.updateConfig([](Config& c) { c.apiKey = QStringLiteral("typed-in-key"); });
    // The settings are saved outside any change of the state (a debounced
    // save): nothing but the refusal itself can keep them before a crash.
    bool keptWhenTold = false;
    // The slot runs during the emission itself, so it records whether the copy existed at that
    // moment rather than later.
    connect(&state, &AppState::saveFailed, this,
            [&keptWhenTold] { keptWhenTold = UnsavedCopies::read(Config::filePath()).has_value(); });
    {
        ReadOnlyFolder locked(dir.path());
        QVERIFY(locked.isReadOnly());
        QVERIFY(!state.saveConfig());
    }
    QVERIFY2(keptWhenTold, "the refused settings were not kept elsewhere by the time the user was told");
    // The kept copy decodes to the typed key; it is then removed so it does not outlive the test.
    QCOMPARE(Config::decode(UnsavedCopies::read(Config::filePath())->bytes)->apiKey, QStringLiteral("typed-in-key"));
    UnsavedCopies::remove(Config::filePath());
}

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestAppState)
#include "TestAppState.moc"
