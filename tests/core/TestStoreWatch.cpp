/*
 * Tests StoreWatch, which follows the data folder and merges what another computer's sync client
 * writes there into AppState. Each test builds a TempDataDir and an AppState, starts a StoreWatch
 * on that state, and in most tests rewrites a store file from outside: renamed into place with
 * QSaveFile, overwritten in place, left half written, or written again and again. It then checks
 * what reaches memory, how often dataFolderMerged fires, and that nothing is written back. init
 * calls StoreFile::releaseAll before each test. Most tests use the system clock with real waits
 * bounded by StoreWatch::longestWaitMs, and one drives a FakeClock to step time exactly.
 */
#include "core/AppState.h"
#include "core/StoreFile.h"
#include "core/StoreWatch.h"
#include "platform/Clock.h"

#include "FakeClock.h"
#include "TempDataDir.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file as a sync client or another program would notice it was written.
struct Written
{
    // When stat fails, writtenOf returns zero inode, zero time and size -1, so a missing file
    // compares equal only to another missing file.
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    qint64 size = -1;
    bool operator==(const Written&) const = default;
};

Written writtenOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // st_mtim holds seconds and nanoseconds apart; combined they give nanoseconds, e.g. 5 s and 20
    // ns become 5000000020. A rename brings a new inode, and an in-place write moves the time and
    // usually the size, so a write back shows in the comparison.
    return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

// Store picks the file a data row rewrites. How picks the way: renamed replaces it with QSaveFile,
// inPlace truncates and writes the same file, and inPlaceSlowly leaves it half written for longer
// than the watch's longest wait before finishing.
enum class Store { history, notes, config };
enum class How { renamed, inPlace, inPlaceSlowly };

const QString fromThere = QStringLiteral("Said on the other computer");

} // namespace

// Lets QTest data columns carry these enums.
Q_DECLARE_METATYPE(Store)
Q_DECLARE_METATYPE(How)

class TestStoreWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test slot, so state StoreFile kept from an earlier test does not affect the
    // next.
    void init() { StoreFile::releaseAll(); }

    void changeOnDiskShowsWhileIdle_data();
    void changeOnDiskShowsWhileIdle();
    void ownSavesAreNotReadAgain();
    void arrivalsAreToldOnceInAWhile();
    void changesThatNeverStopAreMergedWithinTheLongestWait();
    void folderNothingWatchesIsLookedAt();
    void stitchedFileIsWaitedForNeverMerged_data();
    void stitchedFileIsWaitedForNeverMerged();
};

void TestStoreWatch::changeOnDiskShowsWhileIdle_data()
{
    // Each row pairs a store with a way of writing it. Not every pair is listed, only the five
    // rows below.
    QTest::addColumn<Store>("store");
    QTest::addColumn<How>("how");
    QTest::newRow("history.json renamed into place") << Store::history << How::renamed;
    QTest::newRow("history.json written in place") << Store::history << How::inPlace;
    // Read half-written at first: waited for, never set aside as broken.
    QTest::newRow("history.json written in place slowly") << Store::history << How::inPlaceSlowly;
    QTest::newRow("notes.json renamed into place") << Store::notes << How::renamed;
    QTest::newRow("config.json written in place") << Store::config << How::inPlace;
}

void TestStoreWatch::changeOnDiskShowsWhileIdle()
{
    QFETCH(Store, store);
    QFETCH(How, how);
    TempDataDir dir;
    AppState state(Clock::system());
    // The controller writes the settings after each change of them.
    connect(&state, &AppState::configChanged, &state, [&state] { state.saveConfig(); }, Qt::QueuedConnection);
    // Saves a local entry a minute old, so history.json is on disk before the watch starts and the
    // other computer's version can be built from it.
    state.updateHistory([](History& history) {
        HistoryEntry entry;
        entry.text = QStringLiteral("Said here");
        entry.date = QDateTime::currentDateTimeUtc().addSecs(-60);
        history.add(entry);
    });
    // Drafts a note in the first folder, so notes.json is on disk too.
    state.updateNotes([](NotesStore& notes) { notes.draft(notes.folders.first().id); });
    StoreWatch watch(state, Clock::system());
    watch.start();
    // The spy starts after the local saves, so only merges the watch brings are counted.
    QSignalSpy told(&state, &AppState::dataFolderMerged);

    // The other computer's version, as its sync client brings it.
    const QString name = store == Store::history ? QStringLiteral("history.json")
                         : store == Store::notes ? QStringLiteral("notes.json")
                                                 : QStringLiteral("config.json");
    // theirs is what this side wrote, decoded, with one item marked fromThere added, so it differs
    // from memory by exactly that item.
    QByteArray theirs;
    if (store == Store::history) {
        History history = *History::decode(dir.read(name));
        HistoryEntry entry;
        entry.text = fromThere;
        history.entries.prepend(entry);
        theirs = history.encode();
    } else if (store == Store::notes) {
        NotesStore notes = *NotesStore::decode(dir.read(name));
        Note note;
        note.folderID = notes.folders.first().id;
        note.title = fromThere;
        notes.notes.prepend(note);
        theirs = notes.encode();
    } else {
        Config config = *Config::decode(dir.read(name));
        // The new word is appended, which is why arrived looks at the last vocabulary word for
        // config.
        config.vocabulary.append(VocabularyWord{QUuid::createUuid(), fromThere, QString()});
        theirs = config.encode();
    }
    if (how == How::renamed) {
        // QSaveFile writes a temporary file and renames it on commit, so the watch only ever sees
        // complete content under a new inode.
        QSaveFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(theirs);
        QVERIFY(file.commit());
    } else {
        QFile file(dir.filePath(name));
        // Truncate empties the file first, so for a moment a reader can find it empty or partial.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (how == How::inPlaceSlowly) {
            file.write(theirs.left(theirs.size() / 2));
            QVERIFY(file.flush());
            QTest::qWait(StoreWatch::longestWaitMs + 500);
        }
        // For inPlace this is mid(0), the whole buffer; for inPlaceSlowly it is the second half.
        file.write(theirs.mid(how == How::inPlaceSlowly ? theirs.size() / 2 : 0));
        file.close();
    }

    // True once the fromThere item is in memory: anywhere in history or notes, or as the last
    // vocabulary word.
    auto arrived = [&state, store] {
        if (store == Store::history)
            return std::any_of(state.history().entries.cbegin(), state.history().entries.cend(),
                               [](const HistoryEntry& entry) { return entry.text == fromThere; });
        if (store == Store::notes)
            return std::any_of(state.notes().notes.cbegin(), state.notes().notes.cend(),
                               [](const Note& note) { return note.title == fromThere; });
        return !state.config().vocabulary.isEmpty() && state.config().vocabulary.last().word == fromThere;
    };
    // Nothing here is touched meanwhile: the watch alone brings it.
    QTRY_VERIFY_WITH_TIMEOUT(arrived(), how == How::inPlaceSlowly ? 10000 : 3000);
    // Told once; the other computer's next additions, which come all day,
    // are no news each time.
    QTRY_COMPARE(told.count(), 1);
    // No file was set aside as broken, not even in the slow row where the file was half written
    // for a while.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}), QStringList());

    // Memory holds what the file holds: nothing is written back, now or later.
    const QStringList stores{QStringLiteral("history.json"), QStringLiteral("notes.json"), QStringLiteral("config.json")};
    // Inode, time and size of all three stores are recorded after the merge; a later save of any
    // of them would change its record.
    QList<Written> before;
    for (const QString& file : stores)
        before << writtenOf(dir.filePath(file));
    // Waits past the longest wait, so a save the merge set off late would already have happened.
    QTest::qWait(StoreWatch::longestWaitMs + 1000);
    for (qsizetype i = 0; i < stores.size(); ++i)
        QVERIFY2(writtenOf(dir.filePath(stores[i])) == before[i], qPrintable(stores[i] + QStringLiteral(" was written")));
    // The file still holds exactly the bytes the other side wrote.
    QCOMPARE(dir.read(name), theirs);
}

void TestStoreWatch::ownSavesAreNotReadAgain()
{
    TempDataDir dir;
    AppState state(Clock::system());
    StoreWatch watch(state, Clock::system());
    watch.start();
    QSignalSpy merged(&state, &AppState::dataFolderMerged);
    QSignalSpy history(&state, &AppState::historyChanged);
    // Three saves made here while the watch runs. Each fires historyChanged once, so 3 is the
    // count only if the watch does not reload them as changes from elsewhere.
    for (int i = 0; i < 3; ++i) {
        state.updateHistory([i](History& h) {
            HistoryEntry entry;
            entry.text = QStringLiteral("Dictation %1").arg(i);
            h.add(entry);
        });
    }
    // Recorded after the last save; the wait below must not change it.
    const Written saved = writtenOf(dir.filePath(QStringLiteral("history.json")));
    QTest::qWait(StoreWatch::longestWaitMs + 1000);
    QCOMPARE(merged.count(), 0);
    QCOMPARE(history.count(), 3);
    // The watch did not rewrite the file after reading it.
    QVERIFY(writtenOf(dir.filePath(QStringLiteral("history.json"))) == saved);
}

void TestStoreWatch::arrivalsAreToldOnceInAWhile()
{
    TempDataDir dir;
    AppState state(Clock::system());
    // An empty entry is saved so history.json exists to be decoded in the loop.
    state.updateHistory([](History& h) { h.add(HistoryEntry()); });
    StoreWatch watch(state, Clock::system());
    watch.start();
    QSignalSpy told(&state, &AppState::dataFolderMerged);
    for (int i = 0; i < 3; ++i) {
        // Each round starts from the file as it is now, so each new version keeps the earlier
        // arrivals.
        History history = *History::decode(dir.read(QStringLiteral("history.json")));
        HistoryEntry entry;
        entry.text = fromThere + QString::number(i);
        history.entries.prepend(entry);
        QSaveFile file(dir.filePath(QStringLiteral("history.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(history.encode());
        QVERIFY(file.commit());
        // Each round waits until its own entry, matched by id, is in memory before writing the
        // next.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(state.history().entries.cbegin(), state.history().entries.cend(),
                                             [&entry](const HistoryEntry& e) { return e.id == entry.id; }),
                                 3000);
    }
    // Three arrivals, each merged, yet dataFolderMerged fired only once.
    QCOMPARE(told.count(), 1);
}

namespace {

// The other computer's dictation, as its sync client renames it into place.
bool bringFromThere(const TempDataDir& dir, const QString& text)
{
    // A missing or undecodable file starts from an empty History.
    History history = History::decode(dir.read(QStringLiteral("history.json"))).value_or(History());
    HistoryEntry entry;
    entry.text = text;
    history.entries.prepend(entry);
    QSaveFile file(dir.filePath(QStringLiteral("history.json")));
    // False if the open fails, nothing was written, or the commit fails; the checks stop at the
    // first failure.
    return file.open(QIODevice::WriteOnly) && file.write(history.encode()) > 0 && file.commit();
}

bool holds(const AppState& state, const QString& text)
{
    // True when any entry in memory has exactly this text.
    return std::any_of(state.history().entries.cbegin(), state.history().entries.cend(),
                       [&text](const HistoryEntry& e) { return e.text == text; });
}

} // namespace

void TestStoreWatch::changesThatNeverStopAreMergedWithinTheLongestWait()
{
    TempDataDir dir;
    // The same FakeClock goes to AppState and StoreWatch, so the watch's timers run only when
    // clock.advance moves time.
    FakeClock clock;
    AppState state(clock);
    state.updateHistory([](History& h) { h.add(HistoryEntry()); });
    StoreWatch watch(state, clock);
    watch.start();
    // A sync client that writes every 200 ms for 3 s: the watch never sees
    // 300 ms of quiet, and must not wait for it.
    std::optional<qint64> mergedAt;
    // Fifteen rounds, at 0, 200, and so on up to 2800 ms.
    for (qint64 at = 0; at < 3000; at += 200) {
        // The count of scheduled timers is read before the write; waiting for it to grow shows the
        // watch reacted to this write before time moves on.
        const Clock::TimerId before = clock.scheduledCount();
        QVERIFY(bringFromThere(dir, fromThere + QString::number(at)));
        // The watch heard of it: it set its timer again.
        QTRY_VERIFY(clock.scheduledCount() > before);
        // Each step is 200 ms, shorter than the quiet the watch waits for, so only its longest
        // wait can make it merge.
        clock.advance(200);
        // mergedAt is the clock time after the first round that finds the first arrival in memory;
        // merged during the round at 1800, it is 2000.
        if (!mergedAt && holds(state, fromThere + QStringLiteral("0")))
            mergedAt = at + 200;
    }
    // Passes only if a merge happened and by longestWaitMs; no merge within the 3 s leaves
    // mergedAt empty and fails.
    QVERIFY2(mergedAt && *mergedAt <= StoreWatch::longestWaitMs,
             "the folder watch waited for quiet past its longest wait while the files kept changing");
}

void TestStoreWatch::folderNothingWatchesIsLookedAt()
{
    TempDataDir dir;
    AppState state(Clock::system());
    state.updateHistory([](History& h) { h.add(HistoryEntry()); });
    // A network or FUSE mount: the system's watch hears nothing of what
    // the other computer writes there.
    StoreWatch watch(state, Clock::system());
    // Every folder is reported as not watchable, so system notifications cannot be relied on; the
    // test only checks the change still arrives within 5 s.
    watch.setFolderWatchable([](const QString&) { return false; });
    watch.start();
    QVERIFY(bringFromThere(dir, fromThere));
    QTRY_VERIFY2_WITH_TIMEOUT(holds(state, fromThere), "a change in a folder nothing watches was never read", 5000);
}

void TestStoreWatch::stitchedFileIsWaitedForNeverMerged_data()
{
    // Whether the writer of the half-rewritten file ever writes the rest.
    QTest::addColumn<bool>("finishes");
    QTest::newRow("the writer finishes") << true;
    QTest::newRow("the writer was killed") << false;
}

void TestStoreWatch::stitchedFileIsWaitedForNeverMerged()
{
    QFETCH(bool, finishes);
    TempDataDir dir;
    AppState state(Clock::system());
    const QDateTime said = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Two entries one second apart with texts of equal length; the second copies the first, then
    // gets its own id, text and date.
    HistoryEntry first;
    first.text = QStringLiteral("AAAA");
    first.date = said;
    HistoryEntry second = first;
    second.id = QUuid::createUuid();
    second.text = QStringLiteral("BBBB");
    second.date = said.addSecs(-1);
    state.updateHistory([&](History& h) {
        h.add(second);
        h.add(first);
    });
    const QString path = dir.filePath(QStringLiteral("history.json"));
    const QByteArray old = dir.read(QStringLiteral("history.json"));
    // Another program rewrites the file in place without emptying it first,
    // and stops halfway: its new beginning and the old end, which line up
    // byte for byte, parse as one file in which the first entry took new
    // text and the second kept the old.
    History rewritten = *History::decode(old);
    rewritten.entries[0].text = QStringLiteral("CCCC");
    rewritten.entries[1].text = QStringLiteral("DDDD");
    const QByteArray theirs = rewritten.encode();
    QCOMPARE(theirs.size(), old.size());
    const qsizetype half = theirs.indexOf("DDDD") - 8;
    QVERIFY(QJsonDocument::fromJson(theirs.left(half) + old.mid(half)).isObject());

    StoreWatch watch(state, Clock::system());
    watch.start();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(theirs.left(half)), half);
    QVERIFY(file.flush());
    auto holdsText = [&state](const QString& text) { return holds(state, text); };
    QTRY_VERIFY2_WITH_TIMEOUT(StoreFile::isSettling(path) || holdsText(QStringLiteral("CCCC")),
                              "the half-rewritten file was neither waited for nor read", 5000);
    QVERIFY2(!holdsText(QStringLiteral("CCCC")), "a file stitched from two versions was merged");
    if (finishes) {
        // The rest is written, so the file now holds theirs in full.
        QCOMPARE(file.write(theirs.mid(half)), theirs.size() - half);
        file.close();
        // The finished file is merged whole: DDDD and CCCC arrive together and nothing is set
        // aside.
        QTRY_VERIFY_WITH_TIMEOUT(holdsText(QStringLiteral("DDDD")), 10000);
        QVERIFY(holdsText(QStringLiteral("CCCC")));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}), QStringList());
    } else {
        // Left stitched: the file stays a valid parse of two versions.
        file.close();
        // Set aside once it stops changing, for whoever wants its bytes;
        // what the application holds is written in its place.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList({QStringLiteral("history.json.broken-*")}).size(), 1,
                                  10000);
        // After the copy is set aside, history.json becomes decodable again.
        QTRY_VERIFY_WITH_TIMEOUT(History::decode(dir.read(QStringLiteral("history.json"))).has_value(), 5000);
        // Both sides go through decode and encode, so the file is compared to memory by content
        // rather than byte layout.
        QCOMPARE(History::decode(dir.read(QStringLiteral("history.json")))->encode(),
                 History::decode(state.history().encode())->encode());
        // Memory still holds the local texts.
        QVERIFY(holdsText(QStringLiteral("AAAA")) && holdsText(QStringLiteral("BBBB")));
    }
    // In either row, memory never holds the new first text beside the old second one.
    QVERIFY(!holdsText(QStringLiteral("CCCC")) || !holdsText(QStringLiteral("BBBB")));
}

QTEST_GUILESS_MAIN(TestStoreWatch)
#include "TestStoreWatch.moc"
