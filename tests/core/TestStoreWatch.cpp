#include "core/AppState.h"
#include "core/StoreFile.h"
#include "core/StoreWatch.h"
#include "platform/Clock.h"

#include "TempDataDir.h"

#include <QDir>
#include <QSaveFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file as a sync client or another program would notice it was written.
struct Written
{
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
    return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

enum class Store { history, notes, config };
enum class How { renamed, inPlace, inPlaceSlowly };

const QString fromThere = QStringLiteral("Said on the other computer");

} // namespace

Q_DECLARE_METATYPE(Store)
Q_DECLARE_METATYPE(How)

class TestStoreWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { StoreFile::releaseAll(); }

    void changeOnDiskShowsWhileIdle_data();
    void changeOnDiskShowsWhileIdle();
    void ownSavesAreNotReadAgain();
    void arrivalsAreToldOnceInAWhile();
};

void TestStoreWatch::changeOnDiskShowsWhileIdle_data()
{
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
    state.updateHistory([](History& history) {
        HistoryEntry entry;
        entry.text = QStringLiteral("Said here");
        entry.date = QDateTime::currentDateTimeUtc().addSecs(-60);
        history.add(entry);
    });
    state.updateNotes([](NotesStore& notes) { notes.draft(notes.folders.first().id); });
    StoreWatch watch(state, Clock::system());
    watch.start();
    QSignalSpy told(&state, &AppState::dataFolderMerged);

    // The other computer's version, as its sync client brings it.
    const QString name = store == Store::history ? QStringLiteral("history.json")
                         : store == Store::notes ? QStringLiteral("notes.json")
                                                 : QStringLiteral("config.json");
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
        config.vocabulary.append(VocabularyWord{QUuid::createUuid(), fromThere, QString()});
        theirs = config.encode();
    }
    if (how == How::renamed) {
        QSaveFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(theirs);
        QVERIFY(file.commit());
    } else {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (how == How::inPlaceSlowly) {
            file.write(theirs.left(theirs.size() / 2));
            QVERIFY(file.flush());
            QTest::qWait(StoreWatch::longestWaitMs + 500);
        }
        file.write(theirs.mid(how == How::inPlaceSlowly ? theirs.size() / 2 : 0));
        file.close();
    }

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
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}), QStringList());

    // Memory holds what the file holds: nothing is written back, now or later.
    const QStringList stores{QStringLiteral("history.json"), QStringLiteral("notes.json"), QStringLiteral("config.json")};
    QList<Written> before;
    for (const QString& file : stores)
        before << writtenOf(dir.filePath(file));
    QTest::qWait(StoreWatch::longestWaitMs + 1000);
    for (qsizetype i = 0; i < stores.size(); ++i)
        QVERIFY2(writtenOf(dir.filePath(stores[i])) == before[i], qPrintable(stores[i] + QStringLiteral(" was written")));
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
    for (int i = 0; i < 3; ++i) {
        state.updateHistory([i](History& h) {
            HistoryEntry entry;
            entry.text = QStringLiteral("Dictation %1").arg(i);
            h.add(entry);
        });
    }
    const Written saved = writtenOf(dir.filePath(QStringLiteral("history.json")));
    QTest::qWait(StoreWatch::longestWaitMs + 1000);
    QCOMPARE(merged.count(), 0);
    QCOMPARE(history.count(), 3);
    QVERIFY(writtenOf(dir.filePath(QStringLiteral("history.json"))) == saved);
}

void TestStoreWatch::arrivalsAreToldOnceInAWhile()
{
    TempDataDir dir;
    AppState state(Clock::system());
    state.updateHistory([](History& h) { h.add(HistoryEntry()); });
    StoreWatch watch(state, Clock::system());
    watch.start();
    QSignalSpy told(&state, &AppState::dataFolderMerged);
    for (int i = 0; i < 3; ++i) {
        History history = *History::decode(dir.read(QStringLiteral("history.json")));
        HistoryEntry entry;
        entry.text = fromThere + QString::number(i);
        history.entries.prepend(entry);
        QSaveFile file(dir.filePath(QStringLiteral("history.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(history.encode());
        QVERIFY(file.commit());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(state.history().entries.cbegin(), state.history().entries.cend(),
                                             [&entry](const HistoryEntry& e) { return e.id == entry.id; }),
                                 3000);
    }
    QCOMPARE(told.count(), 1);
}

QTEST_GUILESS_MAIN(TestStoreWatch)
#include "TestStoreWatch.moc"
