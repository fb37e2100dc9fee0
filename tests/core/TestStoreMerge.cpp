#include "core/StoreMerge.h"

#include <QtTest>

// The rules by which two versions of a store become one: nothing deleted
// comes back from either side, a record both have is the preferred side's
// (a note: the later edit's, the other kept aside), and the rest of both stays.
class TestStoreMerge final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void history_data();
    void history();
    void notes_data();
    void notes();
    void settingsAreTheFirstsWithWordsOfBoth_data();
    void settingsAreTheFirstsWithWordsOfBoth();
};

namespace {

const QDateTime base = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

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
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected"); // texts, newest first

    QTest::newRow("both sides' entries, newest first") << "a=a@3" << "b=b@2 c=c@4" << "" << "c a b";
    QTest::newRow("an entry of both: the first's version") << "a=edited@1" << "a=spoken@1" << "" << "edited";
    QTest::newRow("deleted here, still in the file") << "b=b@2" << "a=a@1 b=b@2" << "a" << "b";
    QTest::newRow("deleted in a kept copy, still in memory") << "a=a@1 b=b@2" << "b=b@2" << "a" << "b";
    QTest::newRow("a wipe: nothing of either comes back") << "" << "a=a@1 b=b@2" << "a b" << "";
    QTest::newRow("a backup's older entries join") << "n=new@9" << "o=old@1 p=older@0" << "" << "new old older";
}

void TestStoreMerge::history()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
    Deletions gone;
    gone.entries = ids(deleted);
    QCOMPARE(texts(StoreMerge::history(entries(first), entries(second), gone)), split(expected));
}

void TestStoreMerge::notes_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("deletedNotes");
    QTest::addColumn<QString>("deletedFolders");
    QTest::addColumn<QString>("expected");   // bodies, newest change first
    QTest::addColumn<QString>("superseded"); // bodies kept aside
    QTest::addColumn<QString>("folders");

    QTest::newRow("the later edit wins over the first's")
        << "n=typed@42" << "n=restored@43" << "" << "" << "restored" << "typed" << "p";
    QTest::newRow("the first's later edit wins") << "n=typed@44" << "n=restored@43" << "" << ""
                                                 << "typed" << "restored" << "p";
    QTest::newRow("edited at the same time: the first's, the other aside")
        << "n=here@5" << "n=there@5" << "" << "" << "here" << "there" << "p";
    QTest::newRow("only its time differs: nothing aside") << "n=same@5" << "n=same@2" << "" << ""
                                                           << "same" << "" << "p";
    QTest::newRow("a deleted note stays deleted") << "m=kept@1" << "m=kept@1 n=gone@2" << "n" << ""
                                                  << "kept" << "" << "p";
    QTest::newRow("a deleted note edited elsewhere stays deleted")
        << "" << "n=edited@9" << "n" << "" << "" << "" << "p";
    QTest::newRow("a deleted folder takes its notes") << "m=kept@1" << "m=kept@1 n=gone@2/f" << "" << "f"
                                                      << "kept" << "" << "p";
    QTest::newRow("notes of both, folders of both") << "m=mine@1/f" << "n=theirs@2/g" << "" << ""
                                                    << "theirs mine" << "" << "f g";
}

void TestStoreMerge::notes()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, deletedNotes);
    QFETCH(QString, deletedFolders);
    QFETCH(QString, expected);
    QFETCH(QString, superseded);
    QFETCH(QString, folders);
    Deletions gone;
    gone.notes = ids(deletedNotes);
    gone.folders = ids(deletedFolders);
    const StoreMerge::Notes merged = StoreMerge::notes(store(first), store(second), gone);
    QCOMPARE(bodies(merged.store.notes), split(expected));
    QCOMPARE(bodies(merged.superseded), split(superseded));
    QStringList names;
    for (const NoteFolder& folder : merged.store.folders)
        names << folder.name;
    names.sort();
    QCOMPARE(names, split(folders));
}

void TestStoreMerge::settingsAreTheFirstsWithWordsOfBoth_data()
{
    QTest::addColumn<QString>("firstWords");
    QTest::addColumn<QString>("secondWords");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("words of both") << "Kesto" << "Viruz" << "" << "Kesto Viruz";
    QTest::newRow("a word of both once") << "Kesto" << "Kesto" << "" << "Kesto";
    QTest::newRow("a deleted word stays deleted") << "Kesto" << "Kesto Viruz" << "Viruz" << "Kesto";
    QTest::newRow("emptied on a wipe") << "" << "Kesto Viruz" << "Kesto Viruz" << "";
}

void TestStoreMerge::settingsAreTheFirstsWithWordsOfBoth()
{
    QFETCH(QString, firstWords);
    QFETCH(QString, secondWords);
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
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
    const Config merged = StoreMerge::config(config(QStringLiteral("restored-key"), firstWords),
                                             config(QStringLiteral("old-key"), secondWords), gone);
    QCOMPARE(merged.apiKey, QStringLiteral("restored-key"));
    QStringList words;
    QStringList triggers;
    for (const VocabularyWord& word : merged.vocabulary)
        words << word.word;
    for (const Snippet& snippet : merged.snippets)
        triggers << snippet.trigger;
    QCOMPARE(words, split(expected));
    QCOMPARE(triggers, split(expected));
}

QTEST_GUILESS_MAIN(TestStoreMerge)
#include "TestStoreMerge.moc"
