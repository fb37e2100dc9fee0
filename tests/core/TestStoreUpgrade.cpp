#include "TempDataDir.h"

#include "core/AppState.h"
#include "core/StoreFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Files written by an older version, which keeps neither deletions nor
// revisions (and may still be running on the other computer): read as
// before, upgraded on the next write by adding keys, never renaming or
// dropping one. Words and snippets stored without an id keep one id.
class TestStoreUpgrade final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { StoreFile::releaseAll(); }

    void wordsWithoutIdKeepOneIdAcrossReadsAndMerges();
    void oldFilesAreReadAsBeforeAndUpgradedOnTheNextWrite();
};

namespace {

const QByteArray oldConfig = R"({
    "apiKey": "k",
    "vocabulary": [{"word": "Kesto"}, {"word": "Viruz", "language": "ru-RU"}],
    "snippets": [{"trigger": "my mail", "text": "me@example.org"}]
})";

const QByteArray oldHistory = R"({"entries": [
    {"id": "11111111-1111-1111-1111-111111111111", "date": "2026-12-01T10:00:00Z", "text": "first",
     "duration": 2, "model": "m", "source": "mac", "status": "done", "offline": false},
    {"id": "22222222-2222-2222-2222-222222222222", "date": "2026-11-30T10:00:00Z", "text": "second",
     "duration": 3, "model": "m", "source": "phone", "status": "done", "offline": false},
    {"id": "33333333-3333-3333-3333-333333333333", "date": "2026-11-29T10:00:00Z", "text": "third",
     "duration": 4, "model": "m", "source": "mac", "status": "done", "offline": false}
]})";

QStringList wordsOf(const Config& config)
{
    QStringList out;
    for (const VocabularyWord& word : config.vocabulary)
        out << word.word + u'@' + word.id.toString();
    return out;
}

QJsonObject objectOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

void TestStoreUpgrade::wordsWithoutIdKeepOneIdAcrossReadsAndMerges()
{
    TempDataDir data;
    const Config first = Config::decode(oldConfig).value();
    const Config second = Config::decode(oldConfig).value();
    QCOMPARE(wordsOf(first), wordsOf(second));
    QCOMPARE(first.snippets.first().id, second.snippets.first().id);

    data.write(QStringLiteral("config.json"), oldConfig);
    AppState state;
    state.updateConfig([](Config& config) { config.prompt = QStringLiteral("changed"); });
    QVERIFY(state.saveConfig());
    // The other computer's older version writes the file back as it had it, an hour old.
    data.write(QStringLiteral("config.json"), oldConfig);
    QFile file(data.filePath(QStringLiteral("config.json")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    state.followDataFolder();
    QCOMPARE(wordsOf(state.config()), wordsOf(first));
    QCOMPARE(state.config().snippets.size(), 1);
    QCOMPARE(wordsOf(Config::decode(data.read(QStringLiteral("config.json"))).value()), wordsOf(first));
}

void TestStoreUpgrade::oldFilesAreReadAsBeforeAndUpgradedOnTheNextWrite()
{
    TempDataDir data;
    data.write(QStringLiteral("history.json"), oldHistory);
    AppState state;
    QCOMPARE(state.history().entries.size(), 3);
    QCOMPARE(state.history().entries[1].text, QStringLiteral("second"));
    QCOMPARE(state.history().entries[1].source, QStringLiteral("phone"));

    HistoryEntry edited = state.history().entries[0];
    edited.text = QStringLiteral("first, edited");
    const HistoryEntry deleted = state.history().entries[2];
    state.updateHistory([&](History& history) {
        history.update(edited);
        history.remove(deleted);
    });

    const QJsonObject file = objectOf(data.read(QStringLiteral("history.json")));
    const QJsonArray entries = file.value(QStringLiteral("entries")).toArray();
    QCOMPARE(entries.size(), 2);
    // Every key an older version reads is still there, as it was.
    const QJsonObject before = objectOf(oldHistory).value(QStringLiteral("entries")).toArray()[1].toObject();
    const QJsonObject after = entries[1].toObject();
    for (const QString& key : before.keys())
        QCOMPARE(after.value(key), before.value(key));
    QCOMPARE(entries[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("first, edited"));
    // The edit carries its revision, the deletion is written down.
    QVERIFY(entries[0].toObject().value(QStringLiteral("rev")).isObject());
    QVERIFY(!after.contains(QStringLiteral("rev")));
    const QJsonArray tombstones = file.value(QStringLiteral("deleted")).toArray();
    QCOMPARE(tombstones.size(), 1);
    QCOMPARE(tombstones[0].toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("33333333-3333-3333-3333-333333333333"));

    // Read again: the same History, deletion and revision included.
    const History reread = History::decode(data.read(QStringLiteral("history.json"))).value();
    QCOMPARE(reread.entries.size(), 2);
    QCOMPARE(reread.entries[0].text, QStringLiteral("first, edited"));
}

QTEST_GUILESS_MAIN(TestStoreUpgrade)
#include "TestStoreUpgrade.moc"
