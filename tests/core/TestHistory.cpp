/*
 * Checks History against a fresh data directory from TempDataDir: saving to and loading from
 * history.json, lenient decoding of single entries, strict date parsing through IsoDate, and
 * setting aside files or entries that cannot be read. It also covers the capacity cap, pruning by
 * age, update and remove, moving recordings into the audio directory, word counting, weekly stats
 * and grouping by day. Most tests mutate a History and then call History::load() to confirm what
 * actually reached disk. init() resets StoreFile before each test, so set-aside records and held
 * files from one test never reach the next.
 */
#include "core/Config.h"
#include "core/History.h"
#include "core/IsoDate.h"
#include "core/Log.h"
#include "core/StoreFile.h"

#include "TempDataDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// The default date is evaluated on each call, so every entry built without a date gets the current
// UTC time and status done.
HistoryEntry entry(const QString& text, const QDateTime& date = QDateTime::currentDateTimeUtc(),
                   HistoryEntry::Status status = HistoryEntry::Status::done)
{
    HistoryEntry e;
    e.text = text;
    e.date = date;
    e.status = status;
    return e;
}

// Builds a local-time QDateTime (no zone given) that defaults to noon, for tests whose results
// depend on the local calendar day.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Wraps one raw entry's JSON in the top-level {"entries": [...]} object, so decode sees a
// one-entry history.
QByteArray historyWith(const QByteArray& entryJson)
{
    return R"({"entries": [)" + entryJson + "]}";
}

// A recording file to be kept.
QString makeRecording(const QTemporaryDir& tmp, const QString& name, const QByteArray& bytes)
{
    // Writes the bytes into a scratch directory outside the data directory and returns the full
    // path, which keepAudio then moves into the audio directory.
    QFile file(tmp.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

} // namespace

class TestHistory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts with no StoreFile state left from the
    // previous one.
    void init() { StoreFile::releaseAll(); }

    void roundTripsThroughTheFile();
    void readsEntriesLeniently_data();
    void readsEntriesLeniently();
    void parsesDatesStrictly_data();
    void parsesDatesStrictly();
    void unreadableFileIsSetAside_data();
    void unreadableFileIsSetAside();
    void anUnreadableEntryIsSetAsideAlone_data();
    void anUnreadableEntryIsSetAsideAlone();
    void missingFileStartsEmpty();
    void capsAtOneThousand();
    void prunesByAge();
    void updateAndRemove();
    void keepsAndDeletesAudio();
    void nonFiniteNumbersNeverBlockSaving();
    void countsWords_data();
    void countsWords();
    void statsCountDoneEntries();
    void groupsConsecutiveDays();
};

void TestHistory::roundTripsThroughTheFile()
{
    TempDataDir dir;
    History history;
    HistoryEntry full = entry(QStringLiteral("Salom dunyo"), QDateTime::currentDateTimeUtc().addMSecs(-1234));
    full.duration = 3.25;
    full.model = QStringLiteral("gemini-3.8-flash");
    full.source = QStringLiteral("phone");
    full.appName = QStringLiteral("Telegram");
    full.appBundleID = QStringLiteral("org.telegram.desktop");
    full.status = HistoryEntry::Status::failed;
    full.audioFile = QStringLiteral("X.m4a");
    full.error = QStringLiteral("offline");
    full.offline = true;
    full.latency = 0.8;
    history.add(full);
    history.add(entry(QStringLiteral("bare")));

    // Index 0 is the bare entry because add puts the newest entry first; its raw JSON shows how
    // unset optional fields are written.
    const QJsonObject bare =
        QJsonDocument::fromJson(dir.read(QStringLiteral("history.json"))).object()[QStringLiteral("entries")][0].toObject();
    for (const char* key : {"appName", "appBundleID", "audioFile", "error", "latency"})
        QVERIFY2(!bare.contains(QLatin1String(key)), key); // absent, not null
    // Ids are stored in upper case, so the stored string equals its own upper-cased form.
    QCOMPARE(bare.value(QStringLiteral("id")).toString(), bare.value(QStringLiteral("id")).toString().toUpper());

    const History loaded = History::load();
    QCOMPARE(loaded.entries.size(), 2);
    QCOMPARE(loaded.entries[0].text, QStringLiteral("bare"));
    // Dates come back in whole seconds; everything else unchanged.
    HistoryEntry expected = full;
    // full was dated 1234 ms in the past, so its stored date loses the milliseconds; for example,
    // 10:00:05.766 comes back as 10:00:05 UTC.
    expected.date = QDateTime::fromSecsSinceEpoch(full.date.toSecsSinceEpoch(), Qt::UTC);
    QCOMPARE(loaded.entries[1], expected);
    QCOMPARE(loaded.entries[1].date.time().msec(), 0);
}

void TestHistory::readsEntriesLeniently_data()
{
    // Columns hold the expected status raw value, source and text; "done", "mac" and "" are what a
    // missing, null or unrecognised field decodes to.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty entry") << QByteArray("{}") << "done" << "mac" << "";
    QTest::newRow("nulls everywhere")
        << QByteArray(R"({"id": null, "date": null, "text": null, "source": null, "latency": null, "status": null})")
        << "done" << "mac" << "";
    // An unknown status string and a numeric status both fall back to done rather than failing the
    // entry.
    QTest::newRow("unknown status") << QByteArray(R"({"status": "lost", "text": "a"})") << "done" << "mac" << "a";
    QTest::newRow("numeric status") << QByteArray(R"({"status": 2, "source": "phone"})") << "done" << "phone" << "";
    QTest::newRow("discarded") << QByteArray(R"({"status": "discarded"})") << "discarded" << "mac" << "";
}

void TestHistory::readsEntriesLeniently()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, status);
    QFETCH(QString, source);
    QFETCH(QString, text);
    // decode returns an optional; a usable entry means the whole document decoded.
    const auto history = History::decode(historyWith(json));
    QVERIFY(history);
    QCOMPARE(history->entries.size(), 1);
    QCOMPARE(rawValue(history->entries[0].status), status);
    QCOMPARE(history->entries[0].source, source);
    QCOMPARE(history->entries[0].text, text);
    QVERIFY(!history->entries[0].id.isNull());
    // Without an id, every load makes a new one.
    if (!json.contains("\"id\": \""))
        QVERIFY(History::decode(historyWith(json))->entries[0].id != history->entries[0].id);
}

void TestHistory::parsesDatesStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Only whole seconds with a Z or numeric offset are accepted; fractions, missing zones,
    // date-only text, impossible days, a space separator and hour 24 are rejected.
    QTest::newRow("utc") << "2026-03-14T09:30:00Z" << true;
    QTest::newRow("offset") << "2026-03-14T11:30:00+02:00" << true;
    QTest::newRow("fraction") << "2026-03-14T09:30:00.5Z" << false;
    QTest::newRow("no zone") << "2026-03-14T09:30:00" << false;
    QTest::newRow("date only") << "2026-03-14" << false;
    QTest::newRow("bad day") << "2026-02-30T09:30:00Z" << false;
    QTest::newRow("space separator") << "2026-03-14 09:30:00Z" << false;
    QTest::newRow("hour 24") << "2026-03-14T24:00:00Z" << false;
}

void TestHistory::parsesDatesStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto parsed = IsoDate::parse(text);
    QCOMPARE(bool(parsed), ok);
    if (ok)
        QCOMPARE(IsoDate::format(*parsed), QStringLiteral("2026-03-14T09:30:00Z"));
    // decode fails the whole document when an entry's date is bad, unlike load, which salvages the
    // other entries.
    const auto history = History::decode(historyWith("{\"date\": \"" + text.toUtf8() + "\"}"));
    QCOMPARE(bool(history), ok);
}

void TestHistory::unreadableFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The explicit length of 9 keeps the leading NUL byte in the array.
    QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("truncated") << QByteArray(R"({"entries": [{"text": "a"}, {"te)");
    QTest::newRow("no entries key") << QByteArray(R"({"items": []})");
    QTest::newRow("entries not a list") << QByteArray(R"({"entries": 5})");
}

void TestHistory::unreadableFileIsSetAside()
{
    QFETCH(QByteArray, bytes);
    TempDataDir dir;
    dir.write(QStringLiteral("history.json"), bytes);
    dir.write(QStringLiteral("notes.json"), "untouched");
    // load gives an empty history instead of failing when the whole file is unreadable.
    QVERIFY(History::load().entries.isEmpty());
    // The unreadable file is renamed to a history.json.broken-* name with identical bytes, and no
    // new history.json is created in its place.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("history.json.broken-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(dir.read(aside.first()), bytes);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("history.json"))));
    // Only history.json is touched; a neighbouring store file keeps its contents.
    QCOMPARE(dir.read(QStringLiteral("notes.json")), QByteArray("untouched"));
    // Flushing makes sure the buffered log line is in kesto.log before the file is read.
    Log::flush();
    QVERIFY(dir.read(QStringLiteral("kesto.log")).contains(QByteArray("could not read history.json; kept it as ").append(aside.first().toUtf8())));
}

void TestHistory::anUnreadableEntryIsSetAsideAlone_data()
{
    QTest::addColumn<QByteArray>("bad");
    // Each row is one entry that fails on its own: a wrong field type, an id that is not a UUID,
    // an unparsable date, or a value that is not an object.
    QTest::newRow("number as text") << QByteArray(R"({"text": 5})");
    QTest::newRow("string duration") << QByteArray(R"({"duration": "3"})");
    QTest::newRow("bad id") << QByteArray(R"({"id": "not-a-uuid"})");
    QTest::newRow("bad date") << QByteArray(R"({"date": "yesterday"})");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
}

void TestHistory::anUnreadableEntryIsSetAsideAlone()
{
    QFETCH(QByteArray, bad);
    TempDataDir dir;
    // The fixed ids on the good entries let the rewritten file be checked against the loaded ids.
    const QByteArray first = R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "text": "first"})";
    const QByteArray last = R"({"id": "7F9619FF-8B86-D011-B42D-00C04FC964FF", "text": "last"})";
    const QByteArray bytes = R"({"entries": [)" + first + ", " + bad + ", " + last + "]}";
    dir.write(QStringLiteral("history.json"), bytes);
    // Drains any set-aside records already queued, so the later call returns only what this load
    // reported.
    StoreFile::takeSetAside();

    // load keeps both good entries in order and drops only the bad one.
    const History history = History::load();
    QCOMPARE(history.entries.size(), 2);
    QCOMPARE(history.entries[0].text, QStringLiteral("first"));
    QCOMPARE(history.entries[1].text, QStringLiteral("last"));
    // The file as it was keeps the entry's bytes; the rest is written at once.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("history.json.broken-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(dir.read(aside.first()), bytes);
    // The rewritten history.json must pass strict decode, which shows that the bad entry is gone
    // from it.
    const std::optional<History> written = History::decode(dir.read(QStringLiteral("history.json")));
    QVERIFY(written);
    QCOMPARE(written->entries.size(), 2);
    QCOMPARE(written->entries[1].id, history.entries[1].id);
    // One set-aside record reports a single lost entry and the same file name found on disk.
    const QList<StoreFile::SetAside> told = StoreFile::takeSetAside();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().lost, 1);
    QCOMPARE(told.first().keptAs, aside.first());
}

void TestHistory::missingFileStartsEmpty()
{
    TempDataDir dir;
    QVERIFY(History::load().entries.isEmpty());
    Log::flush();
    // A missing file is not an error, so neither history.json nor a log file gets created.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // no file, no log line
}

void TestHistory::capsAtOneThousand()
{
    TempDataDir dir;
    QTemporaryDir tmp;
    History history;
    HistoryEntry oldest = entry(QStringLiteral("oldest"));
    // oldest gets a kept recording so the test can show that trimming also deletes that audio.
    oldest.audioFile = History::keepAudio(makeRecording(tmp, QStringLiteral("a.wav"), "RIFF"), oldest.id);
    QVERIFY(oldest.audioFile);
    history.entries.append(oldest);
    // Prepending puts "0" just before oldest at the back, so the list reaches exactly capacity:
    // with 1000, that is 999 prepended plus oldest.
    for (int i = 0; i < History::capacity - 1; ++i)
        history.entries.prepend(entry(QString::number(i)));
    // The new entry pushes the count one past capacity, so the last entry, oldest, is dropped and
    // "0" becomes the last.
    history.add(entry(QStringLiteral("newest")));
    QCOMPARE(history.entries.size(), History::capacity);
    QCOMPARE(history.entries.first().text, QStringLiteral("newest"));
    QCOMPARE(history.entries.last().text, QStringLiteral("0"));
    QVERIFY(!QFileInfo::exists(Config::audioDirectory() + QLatin1Char('/') + *oldest.audioFile));
    // add saves after trimming, so a fresh load sees exactly capacity entries.
    QCOMPARE(History::load().entries.size(), History::capacity);
}

void TestHistory::prunesByAge()
{
    TempDataDir dir;
    const QDateTime now = local(2026, 3, 14, 9, 30);
    History history;
    // Two entries sit right at the cutoff: one exactly seven days before now and one a second
    // earlier.
    history.entries = {entry(QStringLiteral("exactly 7 days"), now.addDays(-7)),
                       entry(QStringLiteral("one second older"), now.addDays(-7).addSecs(-1)),
                       entry(QStringLiteral("recent"), now.addDays(-1))};

    // A retention of zero or a negative number of days removes nothing and does not save.
    for (qint64 days : {0, -3}) {
        history.prune(days, now);
        QCOMPARE(history.entries.size(), 3);
    }
    QVERIFY(!QFileInfo::exists(History::filePath())); // nothing written

    // Only entries strictly older than now minus 7 days go, so the one exactly on the cutoff
    // stays; a removal triggers a save.
    history.prune(7, now);
    QCOMPARE(history.entries.size(), 2);
    QCOMPARE(history.entries[0].text, QStringLiteral("exactly 7 days"));
    QCOMPARE(history.entries[1].text, QStringLiteral("recent"));
    QVERIFY(QFileInfo::exists(History::filePath()));

    QFile::remove(History::filePath());
    // Deleting the file first shows that a prune that removes nothing does not save.
    history.prune(7, now); // nothing old: nothing written
    QVERIFY(!QFileInfo::exists(History::filePath()));
}

void TestHistory::updateAndRemove()
{
    TempDataDir dir;
    QTemporaryDir tmp;
    History history;
    history.add(entry(QStringLiteral("one")));
    HistoryEntry changed = history.entries[0];
    changed.text = QStringLiteral("edited");
    // update replaces the entry with the same id and saves at once.
    history.update(changed);
    QCOMPARE(History::load().entries[0].text, QStringLiteral("edited"));

    QFile::remove(History::filePath());
    // An entry whose id is not in the list is ignored and nothing is written.
    history.update(entry(QStringLiteral("stranger")));
    QVERIFY(!QFileInfo::exists(History::filePath()));

    // Removing an unknown entry still deletes its named recording and saves.
    HistoryEntry stranger = entry(QStringLiteral("stranger"));
    stranger.audioFile = History::keepAudio(makeRecording(tmp, QStringLiteral("s.wav"), "x"), stranger.id);
    // The remove still saves even though the entry list is unchanged at one.
    history.remove(stranger);
    QVERIFY(!QFileInfo::exists(Config::audioDirectory() + QLatin1Char('/') + *stranger.audioFile));
    QVERIFY(QFileInfo::exists(History::filePath()));
    QCOMPARE(history.entries.size(), 1);

    // Removing the only entry saves an empty list rather than leaving the old file.
    history.remove(history.entries[0]);
    QVERIFY(History::load().entries.isEmpty());
}

void TestHistory::keepsAndDeletesAudio()
{
    TempDataDir dir;
    QTemporaryDir tmp;
    const QUuid id = QUuid::createUuid();
    const QString first = makeRecording(tmp, QStringLiteral("first.m4a"), "first");
    const auto name = History::keepAudio(first, id);
    // The kept name is the upper-case braceless id plus the source's extension, and the source
    // file is moved, not copied.
    QCOMPARE(name, std::optional<QString>(id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a")));
    QVERIFY(!QFileInfo::exists(first));

    const QString second = makeRecording(tmp, QStringLiteral("second.m4a"), "second");
    // Keeping again under the same id replaces the earlier recording and returns the same name.
    QCOMPARE(History::keepAudio(second, id), name);
    QCOMPARE(dir.read(QStringLiteral("audio/") + *name), QByteArray("second"));
    QVERIFY(!QFileInfo::exists(second));

    // A missing source yields no name and a log line instead of an exception.
    QVERIFY(!History::keepAudio(tmp.filePath(QStringLiteral("missing.wav")), id));
    Log::flush();
    QVERIFY(dir.read(QStringLiteral("kesto.log")).contains("could not keep the audio: "));

    HistoryEntry e;
    e.audioFile = name;
    History history;
    history.entries = {e};
    // clear also deletes the audio named by each entry.
    history.clear();
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("audio/")) + *name));
    History::deleteAudio(e); // already gone: no harm
}

void TestHistory::nonFiniteNumbersNeverBlockSaving()
{
    TempDataDir dir;
    History history;
    HistoryEntry bad = entry(QStringLiteral("nan"));
    // NaN and infinity are stored on the older entry, and the later add must still save the whole
    // list.
    bad.duration = std::nan("");
    bad.latency = INFINITY;
    history.add(bad);
    history.add(entry(QStringLiteral("later")));
    const History loaded = History::load();
    QCOMPARE(loaded.entries.size(), 2);
    // Index 1 is the bad entry; its non-finite duration reads back as 0 and its infinite latency
    // as absent.
    QCOMPARE(loaded.entries[1].duration, 0.0);
    QVERIFY(!loaded.entries[1].latency);
}

void TestHistory::countsWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blank") << QStringLiteral("  \n \r\n\t ") << 0;
    QTest::newRow("two words, mixed breaks") << QStringLiteral("  Salom\n\n\tdunyo  ") << 2;
    // Line separator, next line and no-break space all split words, giving a, b, c, d.
    QTest::newRow("unicode separators") << QStringLiteral(u"a\u2028b\u0085c\u00A0d") << 4;
    QTest::newRow("punctuation is part of a word") << QStringLiteral("hello, world!") << 2;
}

void TestHistory::countsWords()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(History::wordCount(text), words);
}

void TestHistory::statsCountDoneEntries()
{
    // Wednesday 18 March 2026; weeks start on Monday the 16th.
    const QDateTime now = local(2026, 3, 18, 15, 0);
    History history;
    history.entries = {entry(QStringLiteral("one two"), local(2026, 3, 18, 9)),
                       entry(QStringLiteral("failed words"), local(2026, 3, 18, 8), HistoryEntry::Status::failed),
                       entry(QStringLiteral("thrown away"), local(2026, 3, 18, 7), HistoryEntry::Status::discarded),
                       entry(QStringLiteral("three words here"), local(2026, 3, 17, 9)),
                       entry(QStringLiteral("last week"), local(2026, 3, 15, 23, 59))};
    // Only done entries count, so the failed and discarded ones add nothing. With a Monday start,
    // the week holds 2 + 3 = 5 words; a Sunday start also takes the 15th's two words, giving 7,
    // while the first field stays 2.
    QCOMPARE(history.stats(now, Qt::Monday), (History::Stats{2, 5}));
    QCOMPARE(history.stats(now, Qt::Sunday), (History::Stats{2, 7}));
}

void TestHistory::groupsConsecutiveDays()
{
    const QList<HistoryEntry> entries = {entry(QStringLiteral("a"), local(2026, 3, 16, 10)),
                                         entry(QStringLiteral("b"), local(2026, 3, 16, 9)),
                                         entry(QStringLiteral("c"), local(2026, 3, 15, 9)),
                                         entry(QStringLiteral("d"), local(2026, 3, 16, 8))};
    // Groups are built from runs of adjacent entries sharing a local day, in list order, and are
    // not merged by date.
    const auto groups = History::groups(entries);
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups[0].day, QDate(2026, 3, 16));
    QCOMPARE(groups[0].entries.size(), 2);
    QCOMPARE(groups[1].day, QDate(2026, 3, 15));
    // d is on the 16th again but follows c from the 15th, so it opens a third group instead of
    // joining the first.
    QCOMPARE(groups[2].entries.first().text, QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "TestHistory.moc"
