/*
 * Each test builds an AppState over its own temporary data folder and changes it through
 * updateHistory, updateNotes and updateConfig. It then calls DataActions::exportAll,
 * DataActions::wipe or LoginItem and inspects the files, the in-memory state and the flushed log.
 * Exports are read back entry by entry with readZip, and one export is given an archiver function
 * that fails on purpose. Wipes are checked both in the AppState and by loading History and
 * NotesStore from disk again. The LoginItem tests point XDG_CONFIG_HOME at a temporary folder and
 * unset it when they finish.
 */
#include "ReadOnlyFolder.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "core/DataActions.h"
#include "core/Log.h"
#include "core/LoginItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>

#include <zip.h>

// The data actions against a temporary data folder: what the archive holds
// (read back with libzip), that a failed export keeps the old archive, what
// the wipe clears, keeps and reports; and the autostart entry.
class TestDataActions final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportedArchiveHoldsTheData_data();
    void exportedArchiveHoldsTheData();
    void failedExportKeepsTheOldArchive();
    void exportIntoAMissingFolderSaysWhy();
    void wipeClearsDataAndKeepsSettings();
    void wipeAfterTwoRunsLeavesNoTranscript();
    void wipeReportsWhatItCouldNotDelete_data();
    void wipeReportsWhatItCouldNotDelete();
    void loginItemWritesAndRemovesTheEntry();
    void loginItemReportsAFolderItCannotWrite();

private:
    // Whatever it logs or saves goes here, not into the home's data folder.
    TempDataDir m_data;
};

namespace {

// Name -> content of every file in a ZIP archive; folders map to "/".
QMap<QString, QByteArray> readZip(const QString& path)
{
    // Returns an empty map if the archive cannot be opened, so a missing file fails the key
    // comparison. Each entry is read whole into a buffer sized from its stat. Folder entries,
    // whose names end in a slash, are stored as a single slash so the key list still shows them.
    QMap<QString, QByteArray> files;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return files;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
        files.insert(name, name.endsWith(u'/') ? QByteArray("/") : bytes);
    }
    zip_close(archive);
    return files;
}

QJsonObject json(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

HistoryEntry entryWithAudio(const QString& text, const QString& audio)
{
    HistoryEntry entry;
    entry.text = text;
    entry.audioFile = audio;
    return entry;
}

QStringList folderNames(const NotesStore& notes)
{
    QStringList names;
    for (const NoteFolder& folder : notes.folders)
        names << folder.name;
    return names;
}

} // namespace

void TestDataActions::exportedArchiveHoldsTheData_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("historyUnwritable");
    QTest::newRow("fresh install") << false << false;
    QTest::newRow("history, notes and words") << true << false;
    // The export takes what the app holds, not the files.
    QTest::newRow("history file cannot be written") << true << true;
}

void TestDataActions::exportedArchiveHoldsTheData()
{
    QFETCH(bool, withData);
    QFETCH(bool, historyUnwritable);
    TempDataDir data;
    AppState state;
    if (historyUnwritable) {
        // A folder where the History file should be: saving and reading it fail.
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("history.json/inner")));
    }
    if (withData) {
        state.updateHistory([](History& history) { history.add(entryWithAudio(QStringLiteral("hello"), {})); });
        state.updateConfig([](Config& config) {
            config.vocabulary.append({QUuid::createUuid(), QStringLiteral("Kesto"), QStringLiteral("uz-UZ")});
            config.snippets.append({QUuid::createUuid(), QStringLiteral("sign"), QStringLiteral("Best wishes")});
        });
    }
    data.write(QStringLiteral("kesto.log"), "a log line\n");
    // Both config.json and kesto.log are now on disk, and the key list below shows that the
    // archive leaves both of them out.
    data.write(QStringLiteral("config.json"), state.config().encode());

    QTemporaryDir out;
    const QString path = out.filePath(DataActions::exportFileName(QDate(2026, 3, 9)));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("kesto-voice-2026-03-09.zip"));
    // exportAll returns no message when it succeeds.
    QCOMPARE(DataActions::exportAll(state, path), std::nullopt);

    const QMap<QString, QByteArray> files = readZip(path);
    // The archive holds one folder entry and exactly three JSON files; QMap keys come sorted,
    // which fixes this order.
    QCOMPARE(files.keys(), (QStringList{QStringLiteral("kesto-voice/"), QStringLiteral("kesto-voice/history.json"),
                                        QStringLiteral("kesto-voice/notes.json"), QStringLiteral("kesto-voice/vocabulary.json")}));
    // In the row where history cannot be written, the entry still arrives, since the export reads
    // the state in memory.
    QCOMPARE(History::decode(files.value(QStringLiteral("kesto-voice/history.json")))->entries.size(), withData ? 1 : 0);
    QCOMPARE(NotesStore::decode(files.value(QStringLiteral("kesto-voice/notes.json")))->folders, state.notes().folders);
    const QByteArray vocabulary = files.value(QStringLiteral("kesto-voice/vocabulary.json"));
    // In the vocabulary file, snippets is written before vocabulary.
    QVERIFY(vocabulary.indexOf("\"snippets\"") < vocabulary.indexOf("\"vocabulary\""));
    const QJsonObject words = json(vocabulary);
    QCOMPARE(words.value(QStringLiteral("vocabulary")).toArray().size(), withData ? 1 : 0);
    QCOMPARE(words.value(QStringLiteral("snippets")).toArray().size(), withData ? 1 : 0);
    // Nothing is left beside the archive.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TestDataActions::failedExportKeepsTheOldArchive()
{
    TempDataDir data;
    AppState state;
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("backup.zip"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the previous archive");
    old.close();
    // Writes half an archive, then fails, as a full disk would.
    const DataActions::Archiver archiver = [](const QString& partial, const QList<ZipArchive::Entry>&, QString* error) {
        QFile file(partial);
        file.open(QIODevice::WriteOnly);
        file.write("PK\x03\x04 half");
        *error = QStringLiteral("No space left on device");
        errno = ENOSPC;
        return false;
    };
    const std::optional<QString> error = DataActions::exportAll(state, path, archiver);
    QVERIFY(error);
    // Said in the interface's words; the log keeps the system's text.
    QCOMPARE(*error, QStringLiteral("The disk is full."));
    const QString logged = QStringLiteral("No space left on device");

    // The old archive keeps its bytes, and only backup.zip remains: the partial file the archiver
    // wrote is gone.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the previous archive"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup.zip")});
    Log::flush();
    QVERIFY(data.read(QStringLiteral("kesto.log")).contains(QByteArray(QByteArray("export failed: ") + logged.toUtf8())));
}

void TestDataActions::exportIntoAMissingFolderSaysWhy()
{
    TempDataDir data;
    AppState state;
    QTemporaryDir out;
    // The parent folder gone is never created, so the archive cannot be written there.
    const QString path = out.filePath(QStringLiteral("gone/backup.zip"));
    const std::optional<QString> error = DataActions::exportAll(state, path);
    QVERIFY(error);
    // The interface's own sentence, not the system's English.
    QCOMPARE(*error, QStringLiteral("The folder does not exist any more."));
}

// Fills every kind of data the wipe must touch, then checks each one. History and recordings are
// emptied, notes go back to the starter folders, words and snippets are cleared, and set-aside
// copies and old log text are gone, while the API key and hotkey stay.
void TestDataActions::wipeClearsDataAndKeepsSettings()
{
    TempDataDir data;
    AppState state;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("audio")));
    data.write(QStringLiteral("audio/one.m4a"), "audio");
    // stray.wav belongs to no history entry, and the whole audio folder must still go.
    data.write(QStringLiteral("audio/stray.wav"), "audio");
    data.write(QStringLiteral("history.json.broken-20260101-120000"), "old transcripts");
    data.write(QStringLiteral("notes.json.broken-20260101-120000"), "old notes");
    data.write(QStringLiteral("kesto.log"), "log\n");
    state.updateHistory([](History& history) { history.add(entryWithAudio(QStringLiteral("kept"), QStringLiteral("one.m4a"))); });
    state.updateNotes([](NotesStore& notes) {
        notes.folders.append({QUuid::createUuid(), QStringLiteral("Work")});
        notes.draft(notes.folders.last().id);
    });
    state.updateConfig([](Config& config) {
        config.apiKey = QStringLiteral("my-key");
        config.hotkey = HotkeyKind::rightCommand;
        config.vocabulary.append({QUuid::createUuid(), QStringLiteral("Kesto"), {}});
        config.snippets.append({QUuid::createUuid(), QStringLiteral("sign"), QStringLiteral("Regards")});
    });

    // An empty list means the wipe cleared everything it tried to.
    QCOMPARE(DataActions::wipe(state), QStringList());

    QVERIFY(state.history().entries.isEmpty());
    // Loading from disk shows that the cleared history and the starter notes were also saved, not
    // just changed in memory.
    QCOMPARE(History::load().entries.size(), 0);
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("audio"))));
    QCOMPARE(folderNames(state.notes()), folderNames(NotesStore::starter()));
    QVERIFY(state.notes().notes.isEmpty());
    QCOMPARE(NotesStore::load().folders.size(), 2);
    QVERIFY(state.config().vocabulary.isEmpty());
    QVERIFY(state.config().snippets.isEmpty());
    QCOMPARE(state.config().apiKey, QStringLiteral("my-key"));
    QCOMPARE(state.config().hotkey, HotkeyKind::rightCommand);
    QCOMPARE(QDir(data.path()).entryList({QStringLiteral("*.broken-*")}, QDir::Files), QStringList());
    Log::flush();
    // The text written to the log before the wipe is gone from kesto.log.
    QVERIFY(!data.read(QStringLiteral("kesto.log")).contains("log\n"));
}

// Every file under a folder, recursively, that holds needle.
QStringList filesHolding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

void TestDataActions::wipeAfterTwoRunsLeavesNoTranscript()
{
    TempDataDir data;
    // A UUID makes the text unique, so a match in any file can only come from this test.
    const QByteArray said = "Meet me at 12 Navoi Street " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    auto run = [&](const QString& text) {
        // What a start and a dictation leave behind.
        Log::reset();
        Log::write(QStringLiteral("launched, bundle=kesto-viruz"));
        Log::write(QStringLiteral("transcript: ") + text);
        AppState state;
        HistoryEntry entry;
        entry.text = text;
        state.updateHistory([&entry](History& history) { history.add(entry); });
        state.updateNotes([&text](NotesStore& notes) {
            Note note = notes.draft(notes.folders.first().id);
            note.body = text;
            notes.update(note);
        });
        state.updateConfig([&text](Config& config) {
            config.snippets = {Snippet{QUuid::createUuid(), QStringLiteral("address"), text}};
        });
        // Saving the config puts the snippet text on disk.
        QVERIFY(state.config().save());
        Log::flush();
    };
    run(QString::fromUtf8(said) + QStringLiteral(" first"));
    QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("kesto.log"))));
    run(QString::fromUtf8(said) + QStringLiteral(" second"));
    QVERIFY2(QFileInfo::exists(data.filePath(QStringLiteral("kesto.previous.log"))), "the first run's log is kept");
    // A recording still waiting for its transcript.
    QVERIFY(QDir().mkpath(Config::recordingsDirectory()));
    QFile waiting(QDir(Config::recordingsDirectory()).filePath(QStringLiteral("kesto-0F8FAD5B-D9CB-469F-A165-70867728950E.wav")));
    QVERIFY(waiting.open(QIODevice::WriteOnly));
    waiting.write("RIFF" + said);
    waiting.close();
    // Guards the test itself: the text must be on disk before the wipe for the search afterwards
    // to mean anything.
    QVERIFY(!filesHolding(data.path(), said).isEmpty());

    AppState state;
    QCOMPARE(DataActions::wipe(state), QStringList());
    // Saving and logging after the wipe must not bring the text back from memory or from buffers.
    QVERIFY(state.config().save());
    Log::write(QStringLiteral("after the wipe"));
    Log::flush();

    QCOMPARE(filesHolding(data.path(), said), QStringList());
    QCOMPARE(filesHolding(Config::recordingsDirectory(), said), QStringList());
    // Files named kesto* in the system temporary folder are searched too; one that cannot be
    // opened passes.
    for (const QFileInfo& file : QDir(QDir::tempPath()).entryInfoList({QStringLiteral("kesto*")}, QDir::Files)) {
        QFile temporary(file.absoluteFilePath());
        QVERIFY2(!temporary.open(QIODevice::ReadOnly) || !temporary.readAll().contains(said), qPrintable(file.fileName()));
    }
    // The previous run's log is deleted as well, not just the current one.
    QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("kesto.previous.log"))));
}

void TestDataActions::wipeReportsWhatItCouldNotDelete_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QStringList>("reported");
    // A folder named history.json makes saving history fail, and a read-only audio folder keeps
    // its recording from being deleted.
    QTest::newRow("history cannot be saved") << QStringLiteral("history.json") << QStringList{QStringLiteral("history.json")};
    QTest::newRow("a recording cannot be deleted") << QStringLiteral("audio/one.m4a")
                                                   << QStringList{QStringLiteral("audio/one.m4a")};
}

void TestDataActions::wipeReportsWhatItCouldNotDelete()
{
    QFETCH(QString, blocker);
    QFETCH(QStringList, reported);
    TempDataDir data;
    AppState state;
    state.updateHistory([](History& history) { history.add(entryWithAudio(QStringLiteral("kept"), QStringLiteral("one.m4a"))); });
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("audio")));
    std::optional<ReadOnlyFolder> audio;
    if (blocker == QStringLiteral("history.json")) {
        QFile::remove(data.filePath(blocker));
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("history.json/inner")));
    } else {
        // A file in a read-only folder cannot be deleted.
        data.write(blocker, "audio");
        audio.emplace(QFileInfo(data.filePath(blocker)).path());
        // As root, folder permissions alone do not block deletion, so ReadOnlyFolder must report
        // success before the result means anything.
        QVERIFY2(audio->isReadOnly(), "the audio folder could not be made read-only (chattr +i as root)");
    }

    const QStringList left = DataActions::wipe(state);
    audio.reset();
    // wipe returns the paths it could not clear, relative to the data folder, such as
    // audio/one.m4a.
    QCOMPARE(left, reported);
    // Everything else went all the same.
    QCOMPARE(folderNames(state.notes()), folderNames(NotesStore::starter()));
    Log::flush();
    // The log lists them after wipe left:, joined by a comma and a space.
    QVERIFY(data.read(QStringLiteral("kesto.log")).contains(QString(QStringLiteral("wipe left: ") + reported.join(QStringLiteral(", "))).toUtf8()));
}

void TestDataActions::loginItemWritesAndRemovesTheEntry()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The entry lives under XDG_CONFIG_HOME, in autostart, as kesto-viruz.desktop.
    const QString entry = config.filePath(QStringLiteral("autostart/kesto-viruz.desktop"));
    QCOMPARE(LoginItem::entryPath(), entry);
    QVERIFY(!LoginItem::isEnabled());

    // set returns whether the entry is on afterwards: true after turning it on, false after
    // turning it off, and false when turning it on fails.
    QVERIFY(LoginItem::set(true));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The Exec line quotes the running binary's path, so a path with spaces still launches.
    QVERIFY(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\"\n")));
    // A fresh AppState reports launch at login once the entry exists.
    QVERIFY(AppState().launchAtLogin());

    QVERIFY(!LoginItem::set(false));
    QVERIFY(!QFileInfo::exists(entry));
    // Turning off what is already off is no failure.
    QVERIFY(!LoginItem::set(false));
    // Cleared so later tests use the normal config home.
    qunsetenv("XDG_CONFIG_HOME");
}

void TestDataActions::loginItemReportsAFolderItCannotWrite()
{
    TempDataDir data;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A file where the autostart folder should be.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!LoginItem::set(true));
    Log::flush();
    QVERIFY(data.read(QStringLiteral("kesto.log")).contains("login item register failed: "));
    qunsetenv("XDG_CONFIG_HOME");
}

QTEST_GUILESS_MAIN(TestDataActions)
#include "TestDataActions.moc"
