#include "TempDataDir.h"

#include "core/AppState.h"
#include "core/StoreFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

// A disk that reports its failure only when the written bytes are flushed
// (a file system that reserves space late, a failing device): a store write
// and a move between file systems fail and say why, and the file that was
// there stays byte for byte. The fault comes from the preloaded sync shim
// while KESTO_SYNC_FAULT is set.
//
// And the other side of reading a store file: one that another program is
// still writing in place is read once it is whole, never set aside.
class TestStoreFileSync final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { qunsetenv("KESTO_SYNC_FAULT"); }
    void writeKeepsTheFileThatWasThere_data();
    void writeKeepsTheFileThatWasThere();
    void moveToAnotherDiskKeepsTheSource();
    void fileRewrittenWithItsSizeAndTimeIsChanged();
    void historyWrittenSlowlyInPlaceIsReadWhole_data();
    void historyWrittenSlowlyInPlaceIsReadWhole();
    void historyStillUnreadableOnceSteadyIsSetAside();
};

namespace {

QJsonObject entryJson(const QUuid& id, const QString& text)
{
    return QJsonObject{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("date"), QStringLiteral("2026-01-01T10:00:00Z")},
                       {QStringLiteral("text"), text}};
}

QSet<QUuid> idsOf(const QList<HistoryEntry>& entries)
{
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : entries)
        ids.insert(entry.id);
    return ids;
}

QStringList setAsideIn(const TempDataDir& data)
{
    return QDir(data.path()).entryList({QStringLiteral("*.broken-*")}, QDir::Files);
}

} // namespace

void TestStoreFileSync::writeKeepsTheFileThatWasThere_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("disk full") << QByteArray("ENOSPC") << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("device error") << QByteArray("EIO") << QString::fromLocal8Bit(std::strerror(EIO));
}

void TestStoreFileSync::writeKeepsTheFileThatWasThere()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, why);
    TempDataDir data;
    const QString path = data.filePath(QStringLiteral("history.json"));
    QVERIFY(StoreFile::write(path, "{\"entries\":[]}", StoreFile::Access::shared));

    QList<QString> heard;
    const StoreFile::FailureHandler previous
        = StoreFile::setFailureHandler([&heard](const QString&, const QString& error) { heard << error; });
    qputenv("KESTO_SYNC_FAULT", fault);
    QString error;
    QVERIFY2(!StoreFile::write(path, "{\"entries\":[{\"text\":\"new\"}]}", StoreFile::Access::shared, &error),
             "a failed flush counted as saved");
    QCOMPARE(error, why);
    QCOMPARE(heard, QList<QString>{why});
    QCOMPARE(data.read(QStringLiteral("history.json")), QByteArray("{\"entries\":[]}"));
    // What a later change on disk is merged against is still what the folder holds.
    QCOMPARE(StoreFile::lastKnown(path).bytes, QByteArray("{\"entries\":[]}"));
    QCOMPARE(QDir(data.path()).entryList({QStringLiteral("history.json*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("history.json")});

    // Once the disk answers again, the same write lands.
    qunsetenv("KESTO_SYNC_FAULT");
    QVERIFY(StoreFile::write(path, "{\"entries\":[{\"text\":\"new\"}]}", StoreFile::Access::shared));
    QCOMPARE(data.read(QStringLiteral("history.json")), QByteArray("{\"entries\":[{\"text\":\"new\"}]}"));
    QCOMPARE(StoreFile::lastKnown(path).bytes, QByteArray("{\"entries\":[{\"text\":\"new\"}]}"));
    StoreFile::setFailureHandler(previous);
}

void TestStoreFileSync::moveToAnotherDiskKeepsTheSource()
{
    TempDataDir data;
    QTemporaryDir other(QStringLiteral("/dev/shm/kesto-XXXXXX"));
    QVERIFY(other.isValid());
    struct stat here {};
    struct stat there {};
    QVERIFY(::stat(QFile::encodeName(data.path()).constData(), &here) == 0);
    QVERIFY(::stat(QFile::encodeName(other.path()).constData(), &there) == 0);
    QVERIFY2(here.st_dev != there.st_dev, "the temporary folder and /dev/shm are one file system");
    const QString from = other.filePath(QStringLiteral("recording.m4a"));
    const QString to = data.filePath(QStringLiteral("recording.m4a"));
    QFile source(from);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(QByteArray(100000, 'a'));
    source.close();

    qputenv("KESTO_SYNC_FAULT", "ENOSPC");
    QString error;
    QVERIFY2(!StoreFile::move(from, to, &error), "a copy that was never flushed counted as moved");
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(QFileInfo(from).size(), 100000);
    QCOMPARE(QDir(data.path()).entryList({QStringLiteral("recording.m4a*")}, QDir::Files | QDir::Hidden), QStringList());

    qunsetenv("KESTO_SYNC_FAULT");
    QVERIFY(StoreFile::move(from, to));
    QCOMPARE(QFileInfo(to).size(), 100000);
    QVERIFY(!QFile::exists(from));
}

void TestStoreFileSync::fileRewrittenWithItsSizeAndTimeIsChanged()
{
    TempDataDir data;
    StoreFile::releaseAll();
    const QString path = data.filePath(QStringLiteral("history.json"));
    QVERIFY(StoreFile::write(path, R"({"entries":[{"text":"aaaa"}]})", StoreFile::Access::shared));
    QVERIFY(!StoreFile::changedOnDisk(path));
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    // The file system's clock moves on, so that a change now has another time.
    const QString probe = data.filePath(QStringLiteral("probe"));
    QVERIFY(TestTime::waitFor([&] {
        data.write(QStringLiteral("probe"), "x");
        struct stat now {};
        return ::stat(QFile::encodeName(probe).constData(), &now) == 0
               && (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
    }));

    // Rewritten in place, as long as before, its modification time put back
    // (a sync tool keeping times): only the change time tells.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(R"({"entries":[{"text":"bbbb"}]})"), before.st_size);
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QVERIFY(StoreFile::changedOnDisk(path));
}

void TestStoreFileSync::historyWrittenSlowlyInPlaceIsReadWhole_data()
{
    QTest::addColumn<int>("stallMs");  // between emptying the file and its first bytes
    QTest::addColumn<int>("readAfter"); // chunks written when the dictation ends
    QTest::addColumn<bool>("lookAgain"); // once the copy is whole, before it has settled
    QTest::newRow("read half-way") << 0 << 4 << false;
    // Empty for longer than a moment: a copy that has not begun, not a broken file.
    QTest::newRow("read while emptied, before a stalled first write") << 2500 << 0 << false;
    // Whole but not yet still: no version read, so not the one the merge goes against.
    QTest::newRow("looked at again before it settled") << 0 << 4 << true;
}

void TestStoreFileSync::historyWrittenSlowlyInPlaceIsReadWhole()
{
    QFETCH(int, stallMs);
    QFETCH(int, readAfter);
    QFETCH(bool, lookAgain);
    TempDataDir data;
    StoreFile::releaseAll();
    AppState state;
    HistoryEntry first;
    first.text = QStringLiteral("Before the backup");
    state.updateHistory([&first](History& history) {
        history.add(first);
        history.save();
    });

    // The backup holds the app's entry and 900 more; it is copied over
    // history.json in place, slowly, while a dictation ends.
    QJsonArray entries{entryJson(first.id, first.text)};
    QSet<QUuid> backedUp{first.id};
    for (int i = 0; i < 900; ++i) {
        const QUuid id = QUuid::createUuid();
        backedUp.insert(id);
        entries.append(entryJson(id, QStringLiteral("Backed up %1").arg(i)));
    }
    const QByteArray backup = QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson();
    const QByteArray base = StoreFile::lastKnown(History::filePath()).bytes;
    QVERIFY(!base.isEmpty());
    QFile file(data.filePath(QStringLiteral("history.json")));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
    HistoryEntry dictated;
    dictated.text = QStringLiteral("Said during the copy");
    const int chunks = 8;
    const qsizetype chunk = backup.size() / chunks + 1;
    QTest::qWait(stallMs); // the copy's source is slow to give its first bytes
    for (int i = 0; i < chunks; ++i) {
        if (i == readAfter) {
            state.updateHistory([&dictated](History& history) {
                history.add(dictated);
                history.save();
            });
            // Part of a file is no version of it: a merge still goes against the last one.
            QCOMPARE(StoreFile::lastKnown(History::filePath()).bytes, base);
        }
        QCOMPARE(file.write(backup.mid(i * chunk, chunk)), qMin(chunk, backup.size() - i * chunk));
        QTest::qWait(100); // a slow copy
    }
    file.close();
    if (lookAgain) {
        state.updateHistory([](History&) {});
        QCOMPARE(StoreFile::lastKnown(History::filePath()).bytes, base);
    }

    QSet<QUuid> expected = backedUp;
    expected.insert(dictated.id);
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(state.history().entries), expected, 20000);
    QCOMPARE(setAsideIn(data), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(History::load().entries), expected, 10000);
    QCOMPARE(StoreFile::takeSetAside(), QList<StoreFile::SetAside>());
}

void TestStoreFileSync::historyStillUnreadableOnceSteadyIsSetAside()
{
    TempDataDir data;
    StoreFile::releaseAll();
    AppState state;
    QSignalSpy told(&state, &AppState::storesSetAside);
    HistoryEntry kept;
    kept.text = QStringLiteral("Kept in memory");
    state.updateHistory([&kept](History& history) {
        history.add(kept);
        history.save();
    });
    data.write(QStringLiteral("history.json"), "{\"entries\": [{\"text\": ");
    HistoryEntry dictated;
    state.updateHistory([&dictated](History& history) {
        history.add(dictated);
        history.save();
    });
    // Once it has stopped changing and is still unreadable, it goes aside,
    // the user hears of it, and memory is written in its place.
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 20000);
    const QStringList aside = setAsideIn(data);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(data.read(aside.first()), QByteArray("{\"entries\": [{\"text\": "));
    const QList<StoreFile::SetAside> named = StoreFile::takeSetAside();
    QCOMPARE(named.size(), 1);
    QCOMPARE(named.first().name, QStringLiteral("history.json"));
    QCOMPARE(named.first().keptAs, aside.first());
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(History::load().entries), (QSet<QUuid>{kept.id, dictated.id}), 10000);
}

QTEST_GUILESS_MAIN(TestStoreFileSync)
#include "TestStoreFileSync.moc"
