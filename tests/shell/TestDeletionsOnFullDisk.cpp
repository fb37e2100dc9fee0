/*
 * Drives the application through start and quit cycles on a deliberately filled disk, checking
 * that wipes, deletions and edits made while saves fail survive later starts and reach the data
 * folder once room returns. init() gives each test a fresh small disk, a data folder on it and an
 * empty fallback folder, and cleanup() tears them down. start() builds an AppDelegate from fakes
 * and runs the restore and tidy steps before it starts, and quit() lets the delayed save run
 * before shutdown. Each test saves a baseline with furnish(), fills the disk, changes data, then
 * restarts once on the full disk and once with room.
 */
#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "FakeKeySource.h"
#include "SmallDisk.h"
#include "TempDataDir.h"

#include "core/DataActions.h"
#include "core/StoreFile.h"
#include "core/UnsavedCopies.h"
#include "platform/FrontApplication.h"
#include "shell/AppDelegate.h"
#include "shell/DictationDesktop.h"
#include "shell/SaveRetry.h"
#include "shell/StaleRecordings.h"

#include <QSaveFile>
#include <QtTest>

// What the user deleted on a full data disk stays deleted through quits and
// starts, as the application starts and quits: the stores the disk refused
// wait in the fallback folder with the deletions and the version of the file
// they parted from, and the next start merges them with the data folder's
// files without bringing anything back, nor putting back what changed there.
class TestDeletionsOnFullDisk final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void wipeOnAFullDiskStaysWiped();
    void entryDeletedOnAFullDiskStaysDeletedAfterTwoStarts();
    void savedCopyLeavesNothingStaleBehind();
    void wipeOfWordsStoredWithoutIdsStaysWiped();
    void entriesChangedElsewhereAfterAFullDiskQuitAreTaken();

private:
    // Starts as main() does: what an earlier run kept is put back first.
    AppState& start();
    void quit();
    // Fills the stores with what a user has before the disk fills up.
    void furnish();

    // Recreated for every test by init() and destroyed by cleanup(); the data folder lives on this
    // disk.
    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<TempDataDir> m_data;
    FakeClock m_clock;
    FakeAudioBackend m_audio;
    // Replaced on every start() and reset by quit() and cleanup(), so each start reads the stores
    // afresh.
    std::unique_ptr<AppDelegate> m_app;
};

namespace {

// Refuses to pause media and drops every insert or notification, so a start needs no real desktop.
struct QuietDesktop final : DictationDesktop
{
    bool pauseMedia(std::function<void()>) override { return false; }
    void resumeMedia() override {}
    void insert(const QString&, const QString&, const QString&, const QString&, TextInjector::Finished) override {}
    bool notify(const QString&, const QString&) override { return true; }
    void notifyTagged(const QString&, const QString&, const QString&) override {}
    void withdraw(const QString&) override {}
};

// Always reports the same front application.
struct EditorFront final : FrontApplication
{
    FrontApp current() override { return {QStringLiteral("org.example.editor"), QStringLiteral("Editor")}; }
};

QuietDesktop quietDesktop;
EditorFront editorFront;

// Collects texts in the store's own order, so a QCOMPARE checks order as well as content.
QStringList texts(const AppState& state)
{
    QStringList out;
    for (const HistoryEntry& entry : state.history().entries)
        out << entry.text;
    return out;
}

QStringList bodies(const AppState& state)
{
    QStringList out;
    for (const Note& note : state.notes().notes)
        out << note.body;
    return out;
}

} // namespace

void TestDeletionsOnFullDisk::init()
{
    m_disk = std::make_unique<SmallDisk>();
    // An empty path means the small disk could not be made, and why() becomes the failure message.
    QVERIFY2(!m_disk->path().isEmpty(), qPrintable(m_disk->why()));
    StoreFile::releaseAll();
    m_data = std::make_unique<TempDataDir>(m_disk->path());
    // Copies kept in a fallback folder on the small disk would be refused too once it fills, and
    // these tests would then prove nothing.
    QVERIFY2(!UnsavedCopies::folder().startsWith(m_disk->path()), "the fallback folder is on another disk");
    // Leftover copies from an earlier test would otherwise be put back by the next start.
    QDir(UnsavedCopies::folder()).removeRecursively();
}

void TestDeletionsOnFullDisk::cleanup()
{
    m_app.reset();
    if (m_disk)
        m_disk->release();
    // Removed here as well as in init(), so no kept copy outlives the test that made it.
    QDir(UnsavedCopies::folder()).removeRecursively();
    m_data.reset();
    m_disk.reset();
}

AppState& TestDeletionsOnFullDisk::start()
{
    AppDelegate::Host host;
    host.clock = &m_clock;
    host.audio = &m_audio;
    host.keySource = [] { return std::make_unique<FakeKeySource>(); };
    // Both permission checks pass, so the start does not stop at a permission prompt.
    host.accessibility = [] { return Permissions::Check{true, {}}; };
    host.microphone = [] { return Permissions::Check{true, {}}; };
    host.windows = WindowFactory::plain();
    host.desktop = &quietDesktop;
    host.frontApp = &editorFront;
    StoreFile::releaseAll();
    m_app = std::make_unique<AppDelegate>(host);
    SaveRetry::restoreKept(m_app->state());
    // Uses the real current UTC time, not the fake clock.
    StaleRecordings::tidy(m_app->state(), QDateTime::currentDateTimeUtc());
    m_app->start();
    return m_app->state();
}

void TestDeletionsOnFullDisk::quit()
{
    // Lets the pending delayed save run, and fail while the disk is full, before shutdown.
    m_clock.advance(AppDelegate::saveDelayMs);
    m_app->shutdown();
    m_app.reset();
}

void TestDeletionsOnFullDisk::furnish()
{
    AppState& state = m_app->state();
    state.updateConfig([](Config& c) {
        c.onboardingDone = true;
        c.apiKey = QStringLiteral("the-users-key");
        c.vocabulary << VocabularyWord{QUuid::createUuid(), QStringLiteral("Kesto"), QString()};
        c.snippets << Snippet{QUuid::createUuid(), QStringLiteral("sig"), QStringLiteral("A secret signature")};
    });
    // Lets the config save run before the history and notes changes.
    m_clock.advance(AppDelegate::saveDelayMs);
    for (const QString& text : {QStringLiteral("First secret."), QStringLiteral("Second secret.")}) {
        HistoryEntry entry;
        entry.text = text;
        state.updateHistory([&entry](History& h) { h.add(entry); });
    }
    state.updateNotes([](NotesStore& n) {
        Note note = n.draft(n.folders.first().id);
        note.body = QStringLiteral("A secret note.");
        n.update(note);
    });
    // The baseline has been written to the data folder, so whatever a test does after filling the
    // disk differs from the files.
    QVERIFY(!state.hasUnsaved());
}

void TestDeletionsOnFullDisk::wipeOnAFullDiskStaysWiped()
{
    start();
    furnish();
    // fill() must succeed, or the test would not be exercising a full disk.
    QVERIFY(m_disk->fill());
    DataActions::wipe(m_app->state());
    // The wipe could not be written, so it still counts as unsaved when quit() runs.
    QVERIFY(m_app->state().hasUnsaved());
    quit();

    // Started on the same full disk, then once more with room.
    for (const bool room : {false, true}) {
        if (room)
            m_disk->release();
        AppState& state = start();
        QCOMPARE(texts(state), QStringList());
        QCOMPARE(bodies(state), QStringList());
        QVERIFY(state.config().vocabulary.isEmpty());
        QVERIFY(state.config().snippets.isEmpty());
        // The wipe clears data but leaves the API key in place.
        QCOMPARE(state.config().apiKey, QStringLiteral("the-users-key"));
        quit();
    }
    for (const QString& name : {QStringLiteral("history.json"), QStringLiteral("notes.json"), QStringLiteral("config.json")})
        QVERIFY2(!m_data->read(name).contains("secret"), qPrintable(name + QStringLiteral(" still holds the wiped data")));
}

void TestDeletionsOnFullDisk::entryDeletedOnAFullDiskStaysDeletedAfterTwoStarts()
{
    start();
    furnish();
    QVERIFY(m_disk->fill());
    AppState& state = m_app->state();
    // Entries run newest first. After furnish() they are "Second secret.", "First secret.", so
    // this takes "Second secret." and adding later puts the new text in front of "First secret.".
    const HistoryEntry gone = state.history().entries.first();
    state.updateHistory([&gone](History& h) { h.remove(gone); });
    state.updateNotes([](NotesStore& n) { n.deleteNote(n.notes.first().id); });
    state.updateConfig([](Config& c) { c.vocabulary.clear(); });
    HistoryEntry added;
    added.text = QStringLiteral("Said on the full disk.");
    state.updateHistory([&added](History& h) { h.add(added); });
    quit();

    for (const bool room : {false, true}) {
        if (room)
            m_disk->release();
        AppState& again = start();
        QCOMPARE(texts(again), (QStringList{QStringLiteral("Said on the full disk."), QStringLiteral("First secret.")}));
        QCOMPARE(bodies(again), QStringList());
        QVERIFY(again.config().vocabulary.isEmpty());
        quit();
    }
    // Only the two surviving entries reached the data folder once it had room.
    QCOMPARE(History::decode(m_data->read(QStringLiteral("history.json")))->entries.size(), 2);
}

void TestDeletionsOnFullDisk::savedCopyLeavesNothingStaleBehind()
{
    start();
    furnish();
    QVERIFY(m_disk->fill());
    HistoryEntry added;
    added.text = QStringLiteral("Said on the full disk.");
    AppState& state = m_app->state();
    state.updateHistory([&added](History& h) { h.add(added); });
    // Kept elsewhere at once, not only at quit: a crash now loses nothing.
    const std::optional<UnsavedCopies::Copy> kept = UnsavedCopies::read(History::filePath());
    QVERIFY2(kept, "the refused History is not kept in the fallback folder");
    QCOMPARE(History::decode(kept->bytes)->entries.first().text, added.text);

    // Room again: once saved, the copy goes, so a later deletion is final.
    m_disk->release();
    // With room again, advancing by the first retry delay lets the retry save succeed.
    m_clock.advance(SaveRetry::firstDelayMs);
    QVERIFY(!state.hasUnsaved());
    QVERIFY(!UnsavedCopies::read(History::filePath()));
    // Had the copy stayed, the next start's restoreKept would bring this removed entry back.
    state.updateHistory([&added](History& h) { h.remove(added); });
    quit();
    AppState& again = start();
    QVERIFY(!texts(again).contains(added.text));
}

void TestDeletionsOnFullDisk::wipeOfWordsStoredWithoutIdsStaysWiped()
{
    // The older list of words, and a snippet written by hand: no ids.
    m_data->write(QStringLiteral("config.json"), R"({"onboardingDone": true, "apiKey": "the-users-key",
        "customVocabulary": ["Kesto", "Viruz"], "snippets": [{"trigger": "sig", "text": "A secret signature"}]})");
    // Filled before the first start, so nothing from this run can be written to the data folder.
    QVERIFY(m_disk->fill());
    start();
    // Both id-less words load as entries.
    QCOMPARE(m_app->state().config().vocabulary.size(), 2);
    DataActions::wipe(m_app->state());
    quit();

    for (const bool room : {false, true}) {
        if (room)
            m_disk->release();
        AppState& state = start();
        QVERIFY(state.config().vocabulary.isEmpty());
        QVERIFY(state.config().snippets.isEmpty());
        QCOMPARE(state.config().apiKey, QStringLiteral("the-users-key"));
        quit();
    }
    QVERIFY(!m_data->read(QStringLiteral("config.json")).contains("secret"));
}

void TestDeletionsOnFullDisk::entriesChangedElsewhereAfterAFullDiskQuitAreTaken()
{
    start();
    furnish();
    AppState& state = m_app->state();
    // Added before fill() so this failed entry is part of the saved data folder file.
    HistoryEntry failed;
    failed.status = HistoryEntry::Status::failed;
    failed.error = QStringLiteral("No connection.");
    failed.offline = true;
    state.updateHistory([&failed](History& h) { h.add(failed); });
    QVERIFY(m_disk->fill());
    HistoryEntry added;
    added.text = QStringLiteral("Said on the full disk.");
    state.updateHistory([&added](History& h) { h.add(added); });
    const QString noteBody = QStringLiteral("Edited on the full disk.");
    state.updateNotes([&noteBody](NotesStore& n) {
        Note note = n.notes.first();
        note.body = noteBody;
        n.update(note);
    });
    quit();
    // Still full at the next start: only this side changed the note, so
    // there is no conflict to keep.
    start();
    quit();

    // Meanwhile the other computer corrected an entry and retried the failed one.
    m_disk->release();
    // The file still holds the three entries saved before the fill: the failed entry, then "Second
    // secret.", then "First secret.".
    History elsewhere = *History::decode(m_data->read(QStringLiteral("history.json")));
    QCOMPARE(elsewhere.entries.size(), 3);
    elsewhere.entries[0].status = HistoryEntry::Status::done;
    elsewhere.entries[0].text = QStringLiteral("Transcribed elsewhere.");
    elsewhere.entries[0].error.reset();
    elsewhere.entries[0].offline = false;
    elsewhere.entries[1].text = QStringLiteral("Second, corrected elsewhere.");
    // QSaveFile replaces the file in one commit, the way a sync from another computer would land.
    QSaveFile synced(m_data->filePath(QStringLiteral("history.json")));
    QVERIFY(synced.open(QIODevice::WriteOnly));
    synced.write(elsewhere.encode());
    QVERIFY(synced.commit());

    AppState& again = start();
    HistoryEntry dictated;
    dictated.text = QStringLiteral("Dictated after the start.");
    again.updateHistory([&dictated](History& h) { h.add(dictated); });
    // The new dictation and the entry kept from the full disk come first, then the three entries
    // as edited elsewhere.
    const QStringList expected{dictated.text, added.text, QStringLiteral("Transcribed elsewhere."),
                               QStringLiteral("Second, corrected elsewhere."), QStringLiteral("First secret.")};
    QCOMPARE(texts(again), expected);
    // The retried entry takes its done status from the data folder, not the failed one from the
    // kept copy.
    QCOMPARE(again.history().entries[2].status, HistoryEntry::Status::done);
    const std::optional<History> saved = History::decode(m_data->read(QStringLiteral("history.json")));
    QVERIFY(saved);
    QStringList onDisk;
    for (const HistoryEntry& entry : saved->entries)
        onDisk << entry.text;
    QCOMPARE(onDisk, expected);
    // Only this side changed the note, so the edit from the kept copy stands.
    QCOMPARE(again.notes().notes.first().body, noteBody);
    quit();
    const QStringList conflicts{QStringLiteral("*.conflict-*")};
    // Matching ids were merged, so no conflict file was written beside the stores.
    QCOMPARE(QDir(m_data->path()).entryList(conflicts, QDir::Files), QStringList());
    // Saved where it belongs, nothing waits in the fallback folder any more.
    QCOMPARE(QDir(UnsavedCopies::folder()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(TestDeletionsOnFullDisk)
#include "TestDeletionsOnFullDisk.moc"
