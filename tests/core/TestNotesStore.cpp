/*
 * Checks NotesStore: the unsaved starter folders, round trips through notes.json, setting aside
 * unreadable files or single records, appending dictated text, blank drafts, search and sort,
 * numbering, filing dictated notes, and renaming or deleting. Each test gets a fresh StoreFile
 * state, a new TempDataDir and a store built from NotesStore::starter(); cleanup destroys that
 * directory. Tests change m_store directly and then call NotesStore::load() or read the file to
 * see what each method saved.
 */
#include "core/Log.h"
#include "core/NotesStore.h"
#include "core/StoreFile.h"

#include "TempDataDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Builds a note in the given folder; like the History helper, its updated time defaults to the
// moment of the call.
Note noteIn(const NoteFolder& folder, const QString& title, const QString& body = QString(),
            const QDateTime& updated = QDateTime::currentDateTimeUtc())
{
    Note n;
    n.folderID = folder.id;
    n.title = title;
    n.body = body;
    n.updated = updated;
    return n;
}

// Reduces notes to their titles in order, so sorting and filtering results compare as plain string
// lists.
QStringList titles(const QList<Note>& notes)
{
    QStringList out;
    for (const Note& n : notes)
        out.append(n.title);
    return out;
}

} // namespace

class TestNotesStore final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // StoreFile is reset before the new directory is made, and the store is rebuilt from the
    // starter, so every test begins with two folders and no notes.
    void init()
    {
        StoreFile::releaseAll();
        m_dir = std::make_unique<TempDataDir>();
        m_store = NotesStore::starter();
    }
    void cleanup() { m_dir.reset(); }

    void starterIsNotWritten();
    void roundTripsThroughTheFile();
    void strictFileIsSetAside_data();
    void strictFileIsSetAside();
    void anUnreadableNoteIsSetAsideAlone_data();
    void anUnreadableNoteIsSetAsideAlone();
    void appendsAfterTrailingBlanks_data();
    void appendsAfterTrailingBlanks();
    void draftsAtMostOneBlankNote();
    void searchesAndSorts();
    void numbersAndRecentTitles();
    void filesDictatedNotes();
    void renamesAndDeletes();
    void snippetIsFirstNonEmptyLine();

private:
    // These return folders by position, so after a folder is deleted the indices shift and
    // personal() no longer means the Personal folder.
    const NoteFolder& personal() const { return m_store.folders[0]; }
    const NoteFolder& ideas() const { return m_store.folders[1]; }

    std::unique_ptr<TempDataDir> m_dir;
    NotesStore m_store;
};

void TestNotesStore::starterIsNotWritten()
{
    // With no notes.json, load returns the starter folders and writes nothing, so the file still
    // does not exist.
    const NotesStore loaded = NotesStore::load();
    QCOMPARE(loaded.folders.size(), 2);
    QCOMPARE(loaded.folders[0].name, QStringLiteral("Personal"));
    QCOMPARE(loaded.folders[1].name, QStringLiteral("Ideas"));
    QVERIFY(loaded.notes.isEmpty());
    QVERIFY(!QFileInfo::exists(NotesStore::filePath()));
}

void TestNotesStore::roundTripsThroughTheFile()
{
    Note filed = noteIn(personal(), QStringLiteral("Meeting 3"), QStringLiteral("agenda"));
    filed.kind = QStringLiteral("meeting");
    filed.number = 3;
    // Setting updated 250 ms in the past makes it carry milliseconds that the file then drops.
    filed.updated = QDateTime::currentDateTimeUtc().addMSecs(-250);
    m_store.notes = {filed, noteIn(ideas(), QStringLiteral("plain"))};
    QVERIFY(m_store.save());

    const QJsonArray notes = QJsonDocument::fromJson(m_dir->read(QStringLiteral("notes.json"))).object()[QStringLiteral("notes")].toArray();
    // Unset kind and number are left out of the JSON instead of being written as null.
    QVERIFY(!notes[1].toObject().contains(QStringLiteral("kind")));
    QVERIFY(!notes[1].toObject().contains(QStringLiteral("number")));

    const NotesStore loaded = NotesStore::load();
    QCOMPARE(loaded.folders, m_store.folders);
    QCOMPARE(loaded.notes.size(), 2);
    QCOMPARE(loaded.notes[0].kind, filed.kind);
    QCOMPARE(loaded.notes[0].number, filed.number);
    // Timestamps come back in whole seconds, so only the milliseconds differ from the saved value.
    QCOMPARE(loaded.notes[0].updated.time().msec(), 0);
    QCOMPARE(loaded.notes[0].updated.toSecsSinceEpoch(), filed.updated.toSecsSinceEpoch());
    QVERIFY(!loaded.notes[1].kind);
}

void TestNotesStore::strictFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray id = R"("id": "6F9619FF-8B86-D011-B42D-00C04FC964FF")";
    const QByteArray folder = R"("folderID": "6F9619FF-8B86-D011-B42D-00C04FC964FF")";
    const QByteArray dates = R"("created": "2026-03-14T09:30:00Z", "updated": "2026-03-14T09:30:00Z")";
    // Each row breaks the file's structure, so nothing can be salvaged from it.
    QTest::newRow("no folders key") << QByteArray(R"({"notes": []})");
    QTest::newRow("notes not a list") << QByteArray(R"({"folders": [], "notes": {}})");
    QTest::newRow("not json") << QByteArray("<notes/>");
}

void TestNotesStore::anUnreadableNoteIsSetAsideAlone_data()
{
    QTest::addColumn<QByteArray>("badFolder");
    QTest::addColumn<QByteArray>("badNote");
    const QByteArray id = R"("id": "5F9619FF-8B86-D011-B42D-00C04FC964FF")";
    const QByteArray folder = R"("folderID": "6F9619FF-8B86-D011-B42D-00C04FC964FF")";
    const QByteArray dates = R"("created": "2026-03-14T09:30:00Z", "updated": "2026-03-14T09:30:00Z")";
    // Exactly one column is filled per row; an empty byte array means no bad record of that kind
    // is added.
    QTest::newRow("note without title") << QByteArray() << "{" + id + ", " + folder + R"(, "body": "", )" + dates + "}";
    // A date with a fractional second is rejected, just as in the History date tests.
    QTest::newRow("fractional date") << QByteArray()
                                     << "{" + id + ", " + folder
                                            + R"(, "title": "", "body": "", "created": "2026-03-14T09:30:00.1Z", "updated": "2026-03-14T09:30:00Z"})";
    QTest::newRow("bad date") << QByteArray() << "{" + id + ", " + folder + R"(, "title": "", "body": "", "created": "soon", "updated": "2026-03-14T09:30:00Z"})";
    QTest::newRow("folder without name") << "{" + id + "}" << QByteArray();
}

void TestNotesStore::anUnreadableNoteIsSetAsideAlone()
{
    QFETCH(QByteArray, badFolder);
    QFETCH(QByteArray, badNote);
    const QByteArray good = R"({"id": "7F9619FF-8B86-D011-B42D-00C04FC964FF", "folderID": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "title": "Kept", "body": "", "created": "2026-03-14T09:30:00Z", "updated": "2026-03-14T09:30:00Z"})";
    const QByteArray home = R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Home"})";
    // The bad folder or note is added only when present, so home and good are always the only
    // valid records.
    const QByteArray bytes = "{\"folders\": [" + home + (badFolder.isEmpty() ? QByteArray() : ", " + badFolder)
                             + "], \"notes\": [" + good + (badNote.isEmpty() ? QByteArray() : ", " + badNote) + "]}";
    m_dir->write(QStringLiteral("notes.json"), bytes);
    const NotesStore loaded = NotesStore::load();
    QCOMPARE(loaded.folders.size(), 1);
    QCOMPARE(loaded.folders[0].name, QStringLiteral("Home"));
    QCOMPARE(loaded.notes.size(), 1);
    QCOMPARE(loaded.notes[0].title, QStringLiteral("Kept"));
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("notes.json.broken-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(m_dir->read(aside.first()), bytes);
    // The rewritten file passes strict decode and holds only the good note.
    QCOMPARE(NotesStore::decode(m_dir->read(QStringLiteral("notes.json")))->notes.size(), 1);
    Log::flush();
    // The log line reports how many records were lost: here exactly 1.
    QVERIFY(m_dir->read(QStringLiteral("kesto.log")).contains("could not read 1 of the records in notes.json"));
}

void TestNotesStore::strictFileIsSetAside()
{
    QFETCH(QByteArray, bytes);
    m_dir->write(QStringLiteral("notes.json"), bytes);
    m_dir->write(QStringLiteral("config.json"), "{}");
    const NotesStore loaded = NotesStore::load();
    // A broken file falls back to the starter store's two folders and no notes.
    QCOMPARE(loaded.folders.size(), 2);
    QVERIFY(loaded.notes.isEmpty());
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("notes.json.broken-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(m_dir->read(aside.first()), bytes);
    QCOMPARE(m_dir->read(QStringLiteral("config.json")), QByteArray("{}"));
    Log::flush();
    QVERIFY(m_dir->read(QStringLiteral("kesto.log")).contains("could not read notes.json; kept it as"));
}

void TestNotesStore::appendsAfterTrailingBlanks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Trailing blanks are trimmed from the body before a single line feed joins the new text: "Buy
    // milk \n\n" plus "eggs" gives "Buy milk\neggs".
    QTest::newRow("space and two line feeds") << QStringLiteral("Buy milk \n\n") << QStringLiteral("eggs")
                                              << QStringLiteral("Buy milk\neggs");
    // A body that is blank after trimming gets no line feed, so the result is just the new text.
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("word") << QStringLiteral("word");
    QTest::newRow("text keeps its spaces") << QString() << QStringLiteral("  indented") << QStringLiteral("  indented");
    // The paragraph separator, no-break space and tab all count as trailing blanks and are
    // trimmed.
    QTest::newRow("unicode separators") << QStringLiteral(u"a\u2029\u00A0\t") << QStringLiteral("b")
                                        << QStringLiteral("a\nb");
}

void TestNotesStore::appendsAfterTrailingBlanks()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Dating the note a day back guarantees that the bump made by append is strictly later.
    Note n = noteIn(personal(), QStringLiteral("t"), body, QDateTime::currentDateTimeUtc().addDays(-1));
    m_store.notes = {n};
    QVERIFY(m_store.append(text, n.id));
    QCOMPARE(m_store.notes[0].body, expected);
    QVERIFY(m_store.notes[0].updated > n.updated);
    QCOMPARE(NotesStore::load().notes[0].body, expected);

    QFile::remove(NotesStore::filePath());
    // Appending to an unknown id returns false and does not recreate the deleted file.
    QVERIFY(!m_store.append(text, QUuid::createUuid()));
    QVERIFY(!QFileInfo::exists(NotesStore::filePath()));
}

void TestNotesStore::draftsAtMostOneBlankNote()
{
    const Note first = m_store.draft(personal().id);
    const Note again = m_store.draft(personal().id);
    // A second draft reuses the blank note instead of adding another.
    QCOMPARE(again.id, first.id);
    QCOMPARE(m_store.notes.size(), 1);

    // A blank note (title of spaces) elsewhere moves, keeping its dates.
    m_store.notes[0].title = QStringLiteral("  ");
    const QDateTime updated = m_store.notes[0].updated;
    const Note moved = m_store.draft(ideas().id);
    QCOMPARE(moved.id, first.id);
    QCOMPARE(moved.folderID, ideas().id);
    // Moving the draft keeps its updated time but still saves, as the load shows.
    QCOMPARE(moved.updated, updated);
    QCOMPARE(NotesStore::load().notes[0].folderID, ideas().id);

    m_store.notes[0].body = QStringLiteral("now written");
    // Once the reused note has a body it no longer counts as blank, so a new draft is created.
    QVERIFY(m_store.draft(ideas().id).id != first.id);
    QCOMPARE(m_store.notes.size(), 2);

    // removeEmpty drops blank notes except those whose ids are listed; with none listed, only the
    // new blank draft goes.
    m_store.removeEmpty({});
    QCOMPARE(m_store.notes.size(), 1);
    const Note spared = m_store.draft(personal().id);
    m_store.removeEmpty({spared.id});
    QCOMPARE(m_store.notes.size(), 2);
}

void TestNotesStore::searchesAndSorts()
{
    const QDateTime t = QDateTime::currentDateTimeUtc();
    m_store.notes = {noteIn(personal(), QStringLiteral("Shopping"), QStringLiteral("milk"), t.addSecs(-60)),
                     noteIn(personal(), QStringLiteral("Same time A"), QStringLiteral("x"), t),
                     noteIn(personal(), QStringLiteral("Same time B"), QStringLiteral("MILK bread"), t),
                     noteIn(ideas(), QStringLiteral("Idea"), QStringLiteral("milky way"), t.addSecs(60))};
    // The query is trimmed and matched without regard to case, within one folder. Results are
    // newest first, so Shopping, a minute older, comes after Same time B.
    QCOMPARE(titles(m_store.search(personal().id, QStringLiteral("  Milk\t"))),
             QStringList({QStringLiteral("Same time B"), QStringLiteral("Shopping")}));
    // A blank query matches every note in the folder; the two notes with equal times come out A
    // then B.
    QCOMPARE(titles(m_store.search(personal().id, QStringLiteral("   "))),
             QStringList({QStringLiteral("Same time A"), QStringLiteral("Same time B"), QStringLiteral("Shopping")}));
    QCOMPARE(m_store.search(std::nullopt, QStringLiteral("milk")).size(), 3);
    // Matching runs over the title, a space, then the body, so "g milk" spans "Shopping" and
    // "milk".
    QCOMPARE(m_store.search(std::nullopt, QStringLiteral("g milk")).size(), 1); // title, space, body
    QCOMPARE(m_store.count(personal().id), 3);
}

void TestNotesStore::numbersAndRecentTitles()
{
    // With no notes of a kind, numbering starts at 1.
    QCOMPARE(m_store.nextNumber(QStringLiteral("meeting")), 1);
    const QDateTime t = QDateTime::currentDateTimeUtc();
    // Meetings are numbered 1, 2 and 4, and each one is older the higher its number.
    for (qint64 n : {1, 2, 4}) {
        Note meeting = noteIn(ideas(), QStringLiteral("Meeting %1").arg(n), QString(), t.addSecs(-n));
        meeting.kind = QStringLiteral("meeting");
        meeting.number = n;
        m_store.notes.append(meeting);
    }
    Note task = noteIn(personal(), QStringLiteral("Tasks"), QString(), t.addSecs(-10));
    task.kind = QStringLiteral("tasks");
    task.number = 9;
    m_store.notes.append(task);
    m_store.notes.prepend(noteIn(personal(), QStringLiteral("   "), QStringLiteral("untitled"), t.addSecs(10)));
    // The next number is one past the highest for that kind, 4 + 1 = 5; the gap at 3 is not
    // reused, and the tasks note's 9 is ignored.
    QCOMPARE(m_store.nextNumber(QStringLiteral("meeting")), 5);

    // Deleting a folder also deletes its notes, leaving the three meetings in Ideas.
    m_store.deleteFolder(personal().id);
    QCOMPARE(m_store.notes.size(), 3);
    m_store.notes.append(task); // its folder is gone now
    const auto recent = m_store.recentTitles(10);
    // The four titles come newest first, from Meeting 1 at t-1 down to Tasks at t-10. A note whose
    // folder no longer exists gets an empty folder name.
    QCOMPARE(recent.size(), 4);
    QCOMPARE(recent[0], (NotesStore::RecentTitle{QStringLiteral("Meeting 1"), QStringLiteral("Ideas")}));
    QCOMPARE(recent[3], (NotesStore::RecentTitle{QStringLiteral("Tasks"), QString()}));
    QCOMPARE(m_store.recentTitles(2).size(), 2);
}

void TestNotesStore::filesDictatedNotes()
{
    Note untitled = noteIn(personal(), QStringLiteral("  "), QStringLiteral("we met"));
    Note titled = noteIn(personal(), QStringLiteral("Mine"), QStringLiteral("text"), QDateTime::currentDateTimeUtc().addDays(-1));
    m_store.notes = {untitled, titled};

    // The folder name is trimmed and matched without regard to case, so " IDEAS " finds the
    // existing Ideas folder; the untitled note takes the given title, kind and number.
    auto folder = m_store.file(untitled.id, QStringLiteral("Meeting 3"), QStringLiteral("meeting"), 3,
                               QStringLiteral(" IDEAS "));
    QCOMPARE(folder, std::optional<NoteFolder>(ideas()));
    QCOMPARE(m_store.notes[0].title, QStringLiteral("Meeting 3"));
    QCOMPARE(m_store.notes[0].number, std::optional<qint64>(3));

    // A note that already has a title keeps its own title and gets no kind. An unknown folder name
    // creates that folder at the end of the list and saves it.
    folder = m_store.file(titled.id, QStringLiteral("Model title"), QStringLiteral("idea"), std::nullopt,
                          QStringLiteral("Work"));
    QVERIFY(folder);
    QCOMPARE(folder->name, QStringLiteral("Work"));
    QCOMPARE(m_store.folders.last().name, QStringLiteral("Work"));
    QCOMPARE(m_store.notes[1].title, QStringLiteral("Mine"));
    QVERIFY(!m_store.notes[1].kind);
    QVERIFY(m_store.notes[1].updated > titled.updated);
    QCOMPARE(NotesStore::load().folders.size(), 3);

    // An unknown note id returns no folder.
    QVERIFY(!m_store.file(QUuid::createUuid(), QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt));
    // A note whose folder is gone has none to report.
    m_store.notes[0].folderID = QUuid::createUuid();
    QVERIFY(!m_store.file(m_store.notes[0].id, std::nullopt, std::nullopt, std::nullopt, QString()));
}

void TestNotesStore::renamesAndDeletes()
{
    // A blank new name is ignored; otherwise the name is trimmed before it is stored.
    m_store.renameFolder(personal().id, QStringLiteral("   "));
    QCOMPARE(personal().name, QStringLiteral("Personal"));
    m_store.renameFolder(personal().id, QStringLiteral("  Home \n"));
    QCOMPARE(personal().name, QStringLiteral("Home"));

    m_store.notes = {noteIn(ideas(), QStringLiteral("a")), noteIn(personal(), QStringLiteral("b")),
                     noteIn(ideas(), QStringLiteral("c")), noteIn(personal(), QStringLiteral("d"))};
    // Only Personal's notes are removed; the others keep their order.
    m_store.deleteFolder(personal().id);
    QCOMPARE(titles(m_store.notes), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(m_store.folders.size(), 1);
    // deleteNote saves at once, so a load sees only c.
    m_store.deleteNote(m_store.notes[0].id);
    QCOMPARE(titles(NotesStore::load().notes), QStringList{QStringLiteral("c")});
}

void TestNotesStore::snippetIsFirstNonEmptyLine()
{
    Note n;
    n.body = QStringLiteral("\n\n  first line\nsecond");
    // Blank lines are skipped, but the chosen line keeps its leading spaces; a body of only blank
    // lines gives an empty snippet.
    QCOMPARE(n.snippet(), QStringLiteral("  first line"));
    n.body = QStringLiteral("\n\n");
    QCOMPARE(n.snippet(), QString());
}

QTEST_GUILESS_MAIN(TestNotesStore)
#include "TestNotesStore.moc"
