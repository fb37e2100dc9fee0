#include "core/StoreMerge.h"

#include <QtTest>

// The rules by which the application's version of a store and the file's,
// parted from a common base, become one: a change made on one side is
// taken, one made on both keeps both where the user finds them, and a
// deletion on either side since the base, or in this run, stays one.
class TestStoreMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void history_data();
    void history();
    void notes_data();
    void notes();
    void settings_data();
    void settings();
};

namespace {

const QDateTime base = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

// The base written at minute 10, theirs at the given minute.
StoreMerge::Written writtenAt(int theirs)
{
    return {base.addSecs(600), base.addSecs(60 * theirs)};
}

QUuid idOf(const QString& name)
{
    return QUuid::createUuidV5(QUuid(), name);
}

QSet<QUuid> ids(const QString& names)
{
    QSet<QUuid> out;
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
        out.insert(idOf(name));
    return out;
}

// "a=text@3": the entry named a, with that text, 3 minutes after base.
QList<HistoryEntry> entries(const QString& spec)
{
    QList<HistoryEntry> out;
    for (const QString& item : spec.split(u' ', Qt::SkipEmptyParts)) {
        HistoryEntry entry;
        entry.id = idOf(item.section(u'=', 0, 0));
        entry.text = item.section(u'=', 1).section(u'@', 0, 0);
        entry.date = base.addSecs(60 * item.section(u'@', 1).toInt());
        out << entry;
    }
    return out;
}

QStringList texts(const QList<HistoryEntry>& list)
{
    QStringList out;
    for (const HistoryEntry& entry : list)
        out << entry.text;
    return out;
}

// "n=body@3/f": the note named n, with that body, edited 3 minutes after
// base, in the folder named f ("p" when left out). Every folder named is in
// the store.
NotesStore store(const QString& spec)
{
    NotesStore out;
    QSet<QString> folders;
    for (const QString& item : spec.split(u' ', Qt::SkipEmptyParts)) {
        Note note;
        note.id = idOf(item.section(u'=', 0, 0));
        const QString rest = item.section(u'=', 1);
        note.body = rest.section(u'@', 0, 0);
        const QString when = rest.section(u'@', 1);
        note.updated = base.addSecs(60 * when.section(u'/', 0, 0).toInt());
        note.created = base;
        const QString folder = when.contains(u'/') ? when.section(u'/', 1) : QStringLiteral("p");
        note.folderID = idOf(folder);
        if (!folders.contains(folder)) {
            folders.insert(folder);
            out.folders << NoteFolder{idOf(folder), folder};
        }
        out.notes << note;
    }
    return out;
}

QStringList bodies(const QList<Note>& notes)
{
    QStringList out;
    for (const Note& note : notes)
        out << note.body;
    return out;
}

QStringList split(const QString& names)
{
    return names.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

void TestStoreMerge::history_data()
{
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<int>("theirsAt"); // minute theirs was written
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected"); // texts, newest first

    QTest::newRow("edited only on disk: the disk's") << "a=old@1" << "a=old@1" << "a=edited@1" << 20 << "" << "edited";
    QTest::newRow("a failed entry completed elsewhere: done")
        << "a=@1 b=b@2" << "a=@1 b=b@2" << "a=retried@1 b=b@2" << 20 << "" << "b retried";
    QTest::newRow("edited only here: the app's") << "a=old@1" << "a=mine@1" << "a=old@1" << 20 << "" << "mine";
    QTest::newRow("edited on both: the disk's, and the app's beside it")
        << "a=old@1" << "a=here@1" << "a=there@1" << 20 << "" << "there here";
    QTest::newRow("both sides made the same edit: once") << "a=old@1" << "a=same@1" << "a=same@1" << 20 << ""
                                                         << "same";
    QTest::newRow("new on each side") << "a=a@1" << "a=a@1 m=m@3" << "a=a@1 t=t@4" << 20 << "" << "t m a";
    QTest::newRow("deleted on disk since the base") << "a=a@1 b=b@2" << "a=a@1 b=b@2" << "b=b@2" << 20 << "" << "b";
    QTest::newRow("deleted on disk, edited here: stays deleted")
        << "a=a@1 b=b@2" << "a=edited@1 b=b@2" << "b=b@2" << 20 << "" << "b";
    QTest::newRow("deleted here, edited on disk: stays deleted")
        << "a=a@1 b=b@2" << "b=b@2" << "a=edited@1 b=b@2" << 20 << "" << "b";
    QTest::newRow("a file older than an entry never deleted it")
        << "o=old@1 n=new@9" << "o=old@1 n=new@9" << "o=old@1" << 5 << "" << "new old";
    QTest::newRow("a backup's older entries join") << "n=new@9" << "n=new@9" << "o=old@1 p=older@0" << 5 << ""
                                                   << "new old older";
    QTest::newRow("deleted this run, back in a backup") << "" << "b=b@2" << "a=a@1 b=b@2" << 20 << "a" << "b";
    QTest::newRow("no base: what both hold, both versions of a difference")
        << "" << "a=here@1 m=m@3" << "a=there@1" << 20 << "" << "m there here";
}

void TestStoreMerge::history()
{
    QFETCH(QString, common);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(int, theirsAt);
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
    Deletions gone;
    gone.entries = ids(deleted);
    const StoreMerge::History merged
        = StoreMerge::history(entries(common), entries(mine), entries(theirs), writtenAt(theirsAt), gone);
    QCOMPARE(texts(merged.entries), split(expected));
    QSet<QUuid> unique;
    for (const HistoryEntry& entry : merged.entries)
        unique.insert(entry.id);
    QCOMPARE(unique.size(), merged.entries.size());
    // Kept beside the winner under the same id each time the two versions meet.
    const StoreMerge::History again
        = StoreMerge::history(entries(common), entries(mine), entries(theirs), writtenAt(theirsAt), gone);
    QCOMPARE(again.entries, merged.entries);
}

void TestStoreMerge::notes_data()
{
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("deletedNotes");
    QTest::addColumn<QString>("deletedFolders");
    QTest::addColumn<QString>("expected");   // bodies, newest change first
    QTest::addColumn<QString>("superseded"); // bodies kept aside
    QTest::addColumn<QString>("folders");

    QTest::newRow("edited only on disk: the disk's, nothing aside")
        << "n=old@1" << "n=old@1" << "n=disk@43" << "" << "" << "disk" << "" << "p";
    QTest::newRow("edited on both, later on disk: the other aside")
        << "n=old@1" << "n=typed@42" << "n=disk@43" << "" << "" << "disk" << "typed" << "p";
    QTest::newRow("edited on both, later here: the other aside")
        << "n=old@1" << "n=typed@44" << "n=disk@43" << "" << "" << "typed" << "disk" << "p";
    QTest::newRow("edited on both at the same time: the app's, the other aside")
        << "n=old@1" << "n=here@5" << "n=there@5" << "" << "" << "here" << "there" << "p";
    QTest::newRow("only its time differs: nothing aside") << "n=same@1" << "n=same@5" << "n=same@2" << "" << ""
                                                           << "same" << "" << "p";
    QTest::newRow("deleted on disk since the base") << "m=kept@1 n=n@2" << "m=kept@1 n=n@2" << "m=kept@1" << ""
                                                    << "" << "kept" << "" << "p";
    QTest::newRow("deleted on disk, edited here: stays deleted, the edit aside")
        << "m=kept@1 n=n@2" << "m=kept@1 n=typed@5" << "m=kept@1" << "" << "" << "kept" << "typed" << "p";
    QTest::newRow("deleted this run, edited elsewhere: stays deleted")
        << "" << "" << "n=edited@9" << "n" << "" << "" << "" << "p";
    QTest::newRow("a folder deleted this run takes its notes")
        << "" << "m=kept@1" << "m=kept@1 n=gone@2/f" << "" << "f" << "kept" << "" << "p";
    QTest::newRow("notes of both, folders of both") << "" << "m=mine@1/f" << "n=theirs@2/g" << "" << ""
                                                    << "theirs mine" << "" << "f g";
}

void TestStoreMerge::notes()
{
    QFETCH(QString, common);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, deletedNotes);
    QFETCH(QString, deletedFolders);
    QFETCH(QString, expected);
    QFETCH(QString, superseded);
    QFETCH(QString, folders);
    Deletions gone;
    gone.notes = ids(deletedNotes);
    gone.folders = ids(deletedFolders);
    const StoreMerge::Notes merged = StoreMerge::notes(store(common), store(mine), store(theirs), writtenAt(60), gone);
    QCOMPARE(bodies(merged.store.notes), split(expected));
    QCOMPARE(bodies(merged.superseded), split(superseded));
    QStringList names;
    for (const NoteFolder& folder : merged.store.folders)
        names << folder.name;
    names.sort();
    QCOMPARE(names, split(folders));
}

void TestStoreMerge::settings_data()
{
    QTest::addColumn<QString>("keys"); // base, mine, theirs
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("theirsAt");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedWords");

    QTest::newRow("a key restored on disk") << "k0 k0 k1" << "A|A|A" << 20 << "" << "k1" << "A";
    QTest::newRow("a key changed here") << "k0 k2 k0" << "A|A|A" << 20 << "" << "k2" << "A";
    QTest::newRow("a key changed on both: the file's") << "k0 k2 k1" << "A|A|A" << 20 << "" << "k1" << "A";
    QTest::newRow("words of both") << "k k k" << "A|A B|A C" << 20 << "" << "k" << "A B C";
    QTest::newRow("a word deleted on disk") << "k k k" << "A B|A B|A" << 20 << "" << "k" << "A";
    QTest::newRow("a word deleted here") << "k k k" << "A B|A|A B" << 20 << "" << "k" << "A";
    QTest::newRow("an older file deletes no word") << "k k k" << "A B|A B|A" << 5 << "" << "k" << "A B";
    QTest::newRow("wiped here, back in a backup") << "k k k" << "||A B" << 20 << "A B" << "k" << "";
}

void TestStoreMerge::settings()
{
    QFETCH(QString, keys);
    QFETCH(QString, words);
    QFETCH(int, theirsAt);
    QFETCH(QString, deleted);
    QFETCH(QString, expectedKey);
    QFETCH(QString, expectedWords);
    auto config = [](const QString& key, const QString& words) {
        Config c;
        c.apiKey = key;
        for (const QString& word : split(words)) {
            c.vocabulary << VocabularyWord{idOf(word), word, QString()};
            c.snippets << Snippet{idOf(QStringLiteral("s-") + word), word, word + QStringLiteral(" in full")};
        }
        return c;
    };
    Deletions gone;
    for (const QString& word : split(deleted)) {
        gone.words.insert(idOf(word));
        gone.snippets.insert(idOf(QStringLiteral("s-") + word));
    }
    const QStringList key = split(keys);
    const QStringList list = words.split(u'|');
    const Config merged = StoreMerge::config(config(key[0], list[0]), config(key[1], list[1]),
                                             config(key[2], list[2]), writtenAt(theirsAt), gone);
    QCOMPARE(merged.apiKey, expectedKey);
    QStringList mergedWords;
    QStringList triggers;
    for (const VocabularyWord& word : merged.vocabulary)
        mergedWords << word.word;
    for (const Snippet& snippet : merged.snippets)
        triggers << snippet.trigger;
    QCOMPARE(mergedWords, split(expectedWords));
    QCOMPARE(triggers, split(expectedWords));
}

QTEST_GUILESS_MAIN(TestStoreMerge)
#include "TestStoreMerge.moc"
