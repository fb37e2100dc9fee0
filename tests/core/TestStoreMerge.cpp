/*
 * Tests the three-way merges of StoreMerge for history, notes, folders and settings, each taking a
 * common base, the application's side and the disk's side. Short spec strings are parsed by the
 * helpers below into records whose ids come from their names, so the same name on every side means
 * the same record. Each record gets a revision built from one letter per editing instance. The
 * history and notes tests also merge with the sides swapped, and the history test merges the two
 * results again, to check that the outcome does not depend on which computer merges or how often.
 */
#include "core/StoreMerge.h"

#include <QtTest>

// The rules by which the application's version of a store and another
// become one: every record of both less what either side's written
// deletions bury, an edit made on one side taken, two edits made apart both
// kept; the same result whichever computer merges.
class TestStoreMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void history_data();
    void history();
    void notes_data();
    void notes();
    void noteBeingTypedIntoKeepsItsPlace();
    void folderRenamedOnOneSideKeepsItsName();
    void settings_data();
    void settings();
};

namespace {

// A fixed UTC instant that every "@minutes" in a spec counts from, so record times are the same on
// every run.
const QDateTime base = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

QUuid idOf(const QString& name)
{
    // A name-based UUID in the null namespace is deterministic, so "a" in the common, mine and
    // theirs specs yields the same id and the merge sees one record with three versions.
    return QUuid::createUuidV5(QUuid(), name);
}

QStringList split(const QString& names)
{
    // SkipEmptyParts makes an empty spec an empty list, so a "" column means no records or no
    // deletions.
    return names.split(u' ', Qt::SkipEmptyParts);
}

QStringList sorted(QStringList list)
{
    // Merges give no order worth testing, so texts are compared as sorted lists.
    list.sort();
    return list;
}

// "+AB": one edit by instance A, then one by B, of the record's first
// version (first: its content).
Revision revision(const QString& edits, const QByteArray& first)
{
    // Empty edits leave the default-constructed revision, which stands for a record never edited
    // since its first version.
    Revision rev;
    for (const QChar who : edits)
        rev = rev.next(QString(who), first);
    return rev;
}

// "a=text@3+AB": the entry named a, with that text, 3 minutes after base,
// edited as "+AB" says from its version in common.
QList<HistoryEntry> entries(const QString& spec, const QList<HistoryEntry>& common = {})
{
    QList<HistoryEntry> out;
    for (const QString& item : split(spec)) {
        HistoryEntry entry;
        // For "a=old@1+A": the name is "a", rest is "old@1+A", the text is "old", the minutes are
        // "1" (the part between '@' and '+'), and the edits are "A".
        entry.id = idOf(item.section(u'=', 0, 0));
        const QString rest = item.section(u'=', 1);
        entry.text = rest.section(u'@', 0, 0);
        entry.date = base.addSecs(60 * rest.section(u'@', 1).section(u'+', 0, 0).toInt());
        // A record absent from common counts its own content as its first version, so a new
        // record's revision starts from itself.
        QByteArray first = entry.content();
        for (const HistoryEntry& was : common) {
            if (was.id == entry.id)
                first = was.content();
        }
        // Without a '+' the section is empty and the revision stays default. "a=changed@1" on the
        // disk side therefore differs from common in content but carries no edit.
        entry.rev = revision(rest.section(u'+', 1), first);
        out << entry;
    }
    return out;
}

// "a+A": the deletion of a, as edited ("+A") from its version in common.
template <typename T>
Tombstones tombstones(const QString& spec, const QList<T>& common)
{
    Tombstones out;
    for (const QString& item : split(spec)) {
        const QUuid id = idOf(item.section(u'+', 0, 0));
        // A deletion of a record absent from common starts from an empty first version.
        QByteArray first;
        for (const T& was : common) {
            if (was.id == id)
                first = was.content();
        }
        // Only the revision tells what the deletion saw: "a" buries the common version, and "a+A"
        // buries the version after A's edit.
        out.add(id, revision(item.section(u'+', 1), first), QDateTime::currentDateTimeUtc());
    }
    return out;
}

QStringList texts(const QList<HistoryEntry>& list)
{
    QStringList out;
    for (const HistoryEntry& entry : list)
        out << entry.text;
    return sorted(out);
}

// "n=body@3/f": the note named n, with that body, changed 3 minutes after
// base, in the folder named f ("p" when left out); "+AB" as for entries.
NotesStore store(const QString& spec, const NotesStore& common = {})
{
    NotesStore out;
    QSet<QString> folders;
    for (const QString& item : split(spec)) {
        Note note;
        note.id = idOf(item.section(u'=', 0, 0));
        const QString rest = item.section(u'=', 1);
        note.body = rest.section(u'@', 0, 0);
        // For "n=typed@5/f+A", when is "5/f", the minutes are 5 and the folder is "f". Without a
        // '/' the folder is "p".
        const QString when = rest.section(u'@', 1).section(u'+', 0, 0);
        note.updated = base.addSecs(60 * when.section(u'/', 0, 0).toInt());
        note.created = base;
        const QString folder = when.contains(u'/') ? when.section(u'/', 1) : QStringLiteral("p");
        note.folderID = idOf(folder);
        // Notes in one folder share one NoteFolder, since the folder's id comes from its name and
        // each name is added once.
        if (!folders.contains(folder)) {
            folders.insert(folder);
            out.folders << NoteFolder{idOf(folder), folder};
        }
        const Note* was = common.note(note.id);
        // The first version is common's copy of the note when there is one, and otherwise this
        // note's own content.
        note.rev = revision(rest.section(u'+', 1), was ? was->content() : note.content());
        out.notes << note;
    }
    return out;
}

QStringList bodies(const QList<Note>& notes)
{
    QStringList out;
    for (const Note& note : notes)
        out << note.body;
    return sorted(out);
}

} // namespace

void TestStoreMerge::history_data()
{
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("deletedMine");
    QTest::addColumn<QString>("deletedTheirs");
    QTest::addColumn<QString>("expected"); // texts
    // How many records the merge kept as a second copy beside the first, because both sides
    // changed them apart.
    QTest::addColumn<int>("keptTwice");

    QTest::newRow("edited only on disk: the disk's") << "a=old@1" << "a=old@1" << "a=edited@1+B" << "" << ""
                                                     << "edited" << 0;
    QTest::newRow("edited only here: the app's") << "a=old@1" << "a=mine@1+A" << "a=old@1" << "" << "" << "mine" << 0;
    QTest::newRow("edited apart: both, one beside the other")
        << "a=old@1" << "a=here@1+A" << "a=there@1+B" << "" << "" << "here there" << 1;
    // "+BA" holds B's edit and then A's, so the app's version already contains the disk's "+B" and
    // replaces it: one text, no copy.
    QTest::newRow("edited here after taking the disk's edit: the app's")
        << "a=old@1" << "a=later@1+BA" << "a=there@1+B" << "" << "" << "later" << 0;
    QTest::newRow("the same edit made on both: once") << "a=old@1" << "a=same@1+A" << "a=same@1+B" << "" << ""
                                                      << "same" << 0;
    QTest::newRow("new on each side") << "a=a@1" << "a=a@1 m=m@3" << "a=a@1 t=t@4" << "" << "" << "a m t" << 0;
    QTest::newRow("missing on disk, no deletion written: kept")
        << "a=a@1 b=b@2" << "a=a@1 b=b@2" << "b=b@2" << "" << "" << "a b" << 0;
    QTest::newRow("missing here, no deletion written: kept") << "a=a@1 b=b@2" << "b=b@2" << "a=a@1 b=b@2" << ""
                                                             << "" << "a b" << 0;
    QTest::newRow("deleted on disk, written down") << "a=a@1 b=b@2" << "a=a@1 b=b@2" << "b=b@2" << "" << "a" << "b"
                                                   << 0;
    // The app wrote a's deletion with no edits, so it buries the common version the backup brings
    // back, and only b remains.
    QTest::newRow("deleted here, back from a backup") << "a=a@1 b=b@2" << "b=b@2" << "a=a@1 b=b@2" << "a" << ""
                                                      << "b" << 0;
    QTest::newRow("deleted on disk, edited here meanwhile: the edit stays")
        << "a=a@1 b=b@2" << "a=edited@1+A b=b@2" << "b=b@2" << "" << "a" << "b edited" << 0;
    // Unlike the row above, the deletion "a+A" was made after A's edit, so it buries the edited
    // version too.
    QTest::newRow("deleted on disk after the edit reached it: gone")
        << "a=a@1 b=b@2" << "a=edited@1+A b=b@2" << "b=b@2" << "" << "a+A" << "b" << 0;
    // No revision on the disk side, as from an older version of the program: only the content
    // differing from common shows it was changed.
    QTest::newRow("an older version changed an entry: the base tells")
        << "a=old@1" << "a=old@1" << "a=changed@1" << "" << "" << "changed" << 0;
    QTest::newRow("an older version's copy of an entry edited since")
        << "a=old@1" << "a=mine@1+A" << "a=old@1" << "" << "" << "mine" << 0;
    // A change with no revision on one side and a real edit on the other both count as edits made
    // apart, so both are kept.
    QTest::newRow("an older version changed an entry edited since: both")
        << "a=old@1" << "a=mine@1+A" << "a=other@1" << "" << "" << "mine other" << 1;
}

void TestStoreMerge::history()
{
    QFETCH(QString, common);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, deletedMine);
    QFETCH(QString, deletedTheirs);
    QFETCH(QString, expected);
    QFETCH(int, keptTwice);
    const QList<HistoryEntry> first = entries(common);
    // The base has no deletions: tombstones exist only on the sides that wrote them.
    const History baseStore{first, {}};
    const History mineStore{entries(mine, first), tombstones(deletedMine, first)};
    const History theirsStore{entries(theirs, first), tombstones(deletedTheirs, first)};

    const StoreMerge::History merged = StoreMerge::history(baseStore, mineStore, theirsStore);
    QCOMPARE(texts(merged.history.entries), sorted(split(expected)));
    QCOMPARE(merged.keptTwice.size(), keptTwice);
    QSet<QUuid> unique;
    for (const HistoryEntry& entry : merged.history.entries)
        unique.insert(entry.id);
    // The count of distinct ids equals the count of entries, so a copy kept beside another carries
    // an id of its own.
    QCOMPARE(unique.size(), merged.history.entries.size());
    // The other computer, merging the other way round, comes to the same.
    const StoreMerge::History there = StoreMerge::history(baseStore, theirsStore, mineStore);
    QSet<QUuid> thereIds;
    for (const HistoryEntry& entry : there.history.entries)
        thereIds.insert(entry.id);
    QCOMPARE(thereIds, unique);
    QCOMPARE(texts(there.history.entries), texts(merged.history.entries));
    // Merged again with either side: nothing new.
    const StoreMerge::History again = StoreMerge::history(baseStore, merged.history, there.history);
    QCOMPARE(texts(again.history.entries), texts(merged.history.entries));
    QVERIFY(again.keptTwice.isEmpty());
}

void TestStoreMerge::notes_data()
{
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("deletedTheirs");
    QTest::addColumn<QString>("expected"); // bodies
    QTest::addColumn<int>("keptTwice");

    // Minutes in note specs set the note's updated time. In "later on disk" the disk's edit is 43
    // minutes in and the app's is 42.
    QTest::newRow("edited only on disk: the disk's") << "n=old@1" << "n=old@1" << "n=disk@43+B" << "" << "disk" << 0;
    QTest::newRow("edited apart, later on disk: both") << "n=old@1" << "n=typed@42+A" << "n=disk@43+B" << ""
                                                       << "disk typed" << 1;
    QTest::newRow("edited apart at the same time: both") << "n=old@1" << "n=here@5+A" << "n=there@5+B" << ""
                                                         << "here there" << 1;
    QTest::newRow("missing on disk, no deletion written: kept")
        << "m=kept@1 n=n@2" << "m=kept@1 n=n@2" << "m=kept@1" << "" << "kept n" << 0;
    QTest::newRow("deleted on disk, written down") << "m=kept@1 n=n@2" << "m=kept@1 n=n@2" << "m=kept@1" << "n"
                                                   << "kept" << 0;
    QTest::newRow("deleted on disk, typed into here meanwhile: kept")
        << "m=kept@1 n=n@2" << "m=kept@1 n=typed@5+A" << "m=kept@1" << "n" << "kept typed" << 0;
    // Common is empty, so neither side's notes or folders share a version, and the result must
    // hold both folders.
    QTest::newRow("notes of both, folders of both") << "" << "m=mine@1/f" << "n=theirs@2/g" << "" << "mine theirs"
                                                    << 0;
}

void TestStoreMerge::notes()
{
    QFETCH(QString, common);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, deletedTheirs);
    QFETCH(QString, expected);
    QFETCH(int, keptTwice);
    const NotesStore first = store(common);
    NotesStore theirsStore = store(theirs, first);
    // Only the disk side writes note deletions in these rows, built against common's notes.
    theirsStore.deletedNotes = tombstones(deletedTheirs, first.notes);
    const StoreMerge::Notes merged = StoreMerge::notes(first, store(mine, first), theirsStore);
    QCOMPARE(bodies(merged.store.notes), sorted(split(expected)));
    QCOMPARE(merged.keptTwice.size(), keptTwice);
    // Every kept copy must name, through copyOf, a note that is itself in the merged store.
    for (const Note& copy : merged.keptTwice)
        QVERIFY(copy.copyOf && merged.store.note(*copy.copyOf));
    const StoreMerge::Notes there = StoreMerge::notes(first, theirsStore, store(mine, first));
    QCOMPARE(bodies(there.store.notes), bodies(merged.store.notes));
    // Every merged note must have its folder in the merged store, even when that folder came from
    // the other side only.
    for (const Note& note : merged.store.notes)
        QVERIFY(std::any_of(merged.store.folders.cbegin(), merged.store.folders.cend(),
                            [&note](const NoteFolder& f) { return f.id == note.folderID; }));
}

void TestStoreMerge::noteBeingTypedIntoKeepsItsPlace()
{
    // Typed into here before the other computer's later edit arrived: the
    // editor holds this version, so it stays the note, and the other is kept beside.
    const NotesStore first = store(QStringLiteral("n=old@1"));
    const NotesStore mine = store(QStringLiteral("n=typed@5+A"), first);
    const NotesStore theirs = store(QStringLiteral("n=disk@43+B"), first);
    // The fourth argument holds the ids of notes open in an editor. Here it names n, whose typed
    // version must keep its id while the disk's later edit becomes the copy.
    const StoreMerge::Notes merged = StoreMerge::notes(first, mine, theirs, {idOf(QStringLiteral("n"))});
    const Note* inPlace = merged.store.note(idOf(QStringLiteral("n")));
    QVERIFY(inPlace);
    QVERIFY2(inPlace->body == QLatin1String("typed"),
             "the note being typed into lost its place to a later edit made elsewhere");
    QCOMPARE(merged.keptTwice.size(), 1);
    QCOMPARE(merged.keptTwice.first().body, QStringLiteral("disk"));
}

void TestStoreMerge::folderRenamedOnOneSideKeepsItsName()
{
    // The same folder made on two computers under names of their own (two
    // interface languages); one of them renamed it since.
    const QUuid id = idOf(QStringLiteral("starter"));
    // The new names sort both before and after "Personal", so a result that held only by comparing
    // names would fail in some round.
    for (const QString& name : {QStringLiteral("Work"), QStringLiteral("Plans"), QStringLiteral("Home"),
                                QStringLiteral("Shopping"), QStringLiteral("Books")}) {
        NotesStore here;
        here.folders = {NoteFolder{id, QStringLiteral("Personal")}};
        NotesStore there;
        const NoteFolder first{id, QStringLiteral("Shaxsiy")};
        // Only this side carries an edit, B's rename from the first name. The app's side keeps the
        // default revision.
        there.folders = {NoteFolder{id, name, revision(QStringLiteral("B"), first.content())}};
        // Each pair is merged both ways round, and the renamed name must win whichever side it is
        // on.
        for (const auto& [mine, theirs] : {std::pair{here, there}, std::pair{there, here}}) {
            // An empty base: the folder has no common version, so only the revisions can decide
            // between the two names.
            const NotesStore merged = StoreMerge::notes(NotesStore(), mine, theirs).store;
            QCOMPARE(merged.folders.size(), 1);
            QCOMPARE(merged.folders.first().name, name);
        }
    }
}

void TestStoreMerge::settings_data()
{
    // Three space-separated keys, in the order base, mine, theirs.
    QTest::addColumn<QString>("keys"); // base, mine, theirs
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("deletedTheirs");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("expectedWords");

    QTest::newRow("a key restored on disk") << "k0 k0 k1" << "A|A|A" << "" << "k1" << "A";
    QTest::newRow("a key changed here") << "k0 k2 k0" << "A|A|A" << "" << "k2" << "A";
    // When the key changed on both sides, the disk side's key is what the test expects.
    QTest::newRow("a key changed on both: the file's") << "k0 k2 k1" << "A|A|A" << "" << "k1" << "A";
    QTest::newRow("words of both") << "k k k" << "A|A B|A C" << "" << "k" << "A B C";
    QTest::newRow("a word missing on disk, no deletion written: kept") << "k k k" << "A B|A B|A" << "" << "k"
                                                                       << "A B";
    QTest::newRow("a word deleted on disk, written down") << "k k k" << "A B|A B|A" << "B" << "k" << "A";
    // "|A B|" splits into an empty base, the backup's words A and B here, and an empty disk side
    // whose written deletions of A and B remove them.
    QTest::newRow("wiped on disk, the words of a backup here") << "k k k" << "|A B|" << "A B" << "k" << "";
}

void TestStoreMerge::settings()
{
    QFETCH(QString, keys);
    QFETCH(QString, words);
    QFETCH(QString, deletedTheirs);
    QFETCH(QString, expectedKey);
    QFETCH(QString, expectedWords);
    auto config = [](const QString& key, const QString& words) {
        Config c;
        c.apiKey = key;
        for (const QString& word : split(words)) {
            // Each word also yields a snippet whose id comes from "s-" plus the word, so snippet
            // ids never equal word ids, and its trigger is the word.
            c.vocabulary << VocabularyWord{idOf(word), word, QString()};
            c.snippets << Snippet{idOf(QStringLiteral("s-") + word), word, word + QStringLiteral(" in full")};
        }
        return c;
    };
    const QStringList key = split(keys);
    // Splitting on '|' keeps empty parts, so the list always has three entries even when a side
    // has no words.
    const QStringList list = words.split(u'|');
    Config theirs = config(key[2], list[2]);
    for (const QString& word : split(deletedTheirs)) {
        // Deletion entries for a word and for its snippet, so both lists must lose the same words.
        theirs.deletedWords.add(idOf(word), {});
        theirs.deletedSnippets.add(idOf(QStringLiteral("s-") + word), {});
    }
    // Arguments run base, mine, theirs, matching the order of the keys and words columns.
    const Config merged = StoreMerge::config(config(key[0], list[0]), config(key[1], list[1]), theirs);
    QCOMPARE(merged.apiKey, expectedKey);
    QStringList mergedWords;
    QStringList triggers;
    for (const VocabularyWord& word : merged.vocabulary)
        mergedWords << word.word;
    for (const Snippet& snippet : merged.snippets)
        triggers << snippet.trigger;
    QCOMPARE(sorted(mergedWords), sorted(split(expectedWords)));
    // Snippets are merged by the same rules as words, so their triggers must equal the expected
    // words.
    QCOMPARE(sorted(triggers), sorted(split(expectedWords)));
}

QTEST_GUILESS_MAIN(TestStoreMerge)
#include "TestStoreMerge.moc"
