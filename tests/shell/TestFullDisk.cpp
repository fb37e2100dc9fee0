#include "FakeAudioBackend.h"
#include "FakeClock.h"
#include "FakeGemini.h"
#include "FakeKeySource.h"
#include "FakeNotificationServer.h"
#include "SmallDisk.h"
#include "TempDataDir.h"

#include "core/DataActions.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "engine/WavFile.h"
#include "engine/Notifier.h"
#include "platform/FrontApplication.h"
#include "platform/ZipArchive.h"
#include "shell/AppDelegate.h"
#include "shell/DictationStatus.h"
#include "shell/HUDPanel.h"
#include "shell/DictationDesktop.h"
#include "shell/StaleRecordings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The data folder on a file system with no space left: every store, the
// settings saved at quit, a kept recording and the exports either land whole
// or leave the file before them byte for byte, and the user is told, also
// with only the pill on screen. Recordings wait on another file system.
class TestFullDisk final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storesKeepTheirFilesAndSayWhy();
    void keptRecordingArrivesWholeOrStaysWhereItWas();
    void exportAllRescuesTheDataElsewhere();
    void failedSaveShowsInThePillAndANotification();
    void unkeptRecordingStaysLinkedAfterTheNextStart_data();
    void unkeptRecordingStaysLinkedAfterTheNextStart();
    void failedSavesLandOnceThereIsRoom();
    void quitMakesALastAttempt();
    void leftoversStayUntilTheirEntriesAreSaved();

private:
    AppDelegate& start();
    // A dictation of seconds of tone, through the fake service, until done.
    void dictate(double seconds);
    // A dictation whose transcript never comes, and a quit while waiting.
    void dictateAndQuitWhileWaiting(double seconds);
    // The store files as they are now.
    QMap<QString, QByteArray> snapshot() const;

    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<TempDataDir> m_data;
    FakeClock m_clock;
    FakeAudioBackend m_audio;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<FakeGemini> m_gemini;
};

namespace {

// What every full-disk message ends with: where the recordings wait.
QString waitIn()
{
    return QStringLiteral(" Recordings wait in %1.").arg(Config::fallbackRecordingsDirectory());
}

// Types nowhere; notifications go to the session bus like the real ones.
struct BusDesktop final : DictationDesktop
{
    QStringList inserted;
    bool pauseMedia(std::function<void()>) override { return false; }
    void resumeMedia() override {}
    void insert(const QString& text, const QString&, const QString&, const QString&, TextInjector::Finished) override
    {
        inserted << text;
    }
    bool notify(const QString& title, const QString& body) override { return Notifier::post(title, body); }
    void notifyTagged(const QString& tag, const QString& title, const QString& body) override
    {
        Notifier::postTagged(tag, title, body);
    }
    void withdraw(const QString& tag) override { Notifier::withdraw(tag); }
};

struct EditorFront final : FrontApplication
{
    FrontApp current() override { return {QStringLiteral("org.example.editor"), QStringLiteral("Editor")}; }
};

BusDesktop busDesktop;
EditorFront editorFront;

} // namespace

void TestFullDisk::init()
{
    m_disk = std::make_unique<SmallDisk>();
    QVERIFY2(!m_disk->path().isEmpty(), qPrintable(m_disk->why()));
    StoreFile::releaseAll();
    m_data = std::make_unique<TempDataDir>(m_disk->path());
    QVERIFY2(Config::recordingsDirectory().startsWith(m_disk->path()), "recordings wait in the data folder");
    QVERIFY2(!Config::fallbackRecordingsDirectory().startsWith(m_disk->path()), "or, while it is full, elsewhere");
    m_gemini = std::make_unique<FakeGemini>();
    QVERIFY(m_gemini->listen());
    qputenv("KESTO_GEMINI_URL", m_gemini->url().toUtf8());
    m_gemini->setFallback(FakeGemini::Reply::models({"gemini-3.8-flash"}).on("GET"));
    busDesktop.inserted.clear();
}

void TestFullDisk::cleanup()
{
    m_app.reset();
    m_data.reset();
    m_disk.reset();
    m_gemini.reset();
    qunsetenv("KESTO_GEMINI_URL");
}

AppDelegate& TestFullDisk::start()
{
    AppDelegate::Host host;
    host.clock = &m_clock;
    host.audio = &m_audio;
    host.keySource = [] { return std::make_unique<FakeKeySource>(); };
    host.accessibility = [] { return Permissions::Check{true, {}}; };
    host.microphone = [] { return Permissions::Check{true, {}}; };
    host.windows = WindowFactory::plain();
    host.desktop = &busDesktop;
    host.frontApp = &editorFront;
    m_app = std::make_unique<AppDelegate>(host);
    m_app->start();
    AppState& state = m_app->state();
    // The pill stands where its first move would store it: no settings
    // change comes in the middle of a test, whenever that move arrives.
    const std::optional<QPointF> pill = m_app->hud() ? m_app->hud()->anchor() : std::nullopt;
    state.updateConfig([&pill](Config& c) {
        c.onboardingDone = true;
        c.apiKey = QStringLiteral("the-users-key");
        if (pill) {
            c.hudX = pill->x();
            c.hudY = pill->y();
        }
        for (int i = 0; i < 40; ++i)
            c.vocabulary.append(VocabularyWord{QUuid::createUuid(), QStringLiteral("word%1").arg(i), QString()});
    });
    m_clock.advance(AppDelegate::saveDelayMs);
    HistoryEntry entry;
    entry.text = QStringLiteral("The first dictation.");
    state.updateHistory([&entry](History& h) { h.add(entry); });
    state.updateNotes([](NotesStore& n) {
        Note note = n.draft(n.folders.first().id);
        note.body = QStringLiteral("A note written before the disk filled up.");
        n.update(note);
    });
    return *m_app;
}

void TestFullDisk::dictate(double seconds)
{
    const qsizetype inserted = busDesktop.inserted.size();
    m_gemini->enqueue(FakeGemini::Reply::text(QStringLiteral("Meet at nine")).on("POST"));
    m_app->dictation().startRecording(QStringLiteral("mac"), Target::frontApp());
    QCOMPARE(m_app->state().phase(), Phase::recording);
    FakeInputStream* stream = m_audio.lastStream();
    QVERIFY(stream);
    stream->hear(m_clock, seconds);
    m_app->dictation().finishRecording();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->state().phase() != Phase::working, 20000);
    QCOMPARE(busDesktop.inserted.size(), inserted + 1);
}

void TestFullDisk::dictateAndQuitWhileWaiting(double seconds)
{
    m_gemini->enqueue(FakeGemini::Reply::silence().on("POST"));
    m_app->dictation().startRecording(QStringLiteral("mac"), Target::frontApp());
    FakeInputStream* stream = m_audio.lastStream();
    QVERIFY(stream);
    stream->hear(m_clock, seconds);
    m_app->dictation().finishRecording();
    QTRY_COMPARE_WITH_TIMEOUT(m_gemini->requests("POST").size(), 1, 20000);
    m_app->shutdown();
    QVERIFY(busDesktop.inserted.isEmpty());
}

QMap<QString, QByteArray> TestFullDisk::snapshot() const
{
    QMap<QString, QByteArray> files;
    for (const QString& name : {QStringLiteral("config.json"), QStringLiteral("history.json"), QStringLiteral("notes.json")})
        files.insert(name, m_data->read(name));
    return files;
}

void TestFullDisk::storesKeepTheirFilesAndSayWhy()
{
    AppState& state = start().state();
    const QMap<QString, QByteArray> before = snapshot();
    for (const QByteArray& bytes : before)
        QVERIFY(!bytes.isEmpty());
    QSignalSpy toasts(&state, &AppState::toastChanged);
    QVERIFY(m_disk->fill());

    // Each store changes; none of the files may change with it.
    state.updateConfig([](Config& c) { c.theme = ThemeMode::dark; });
    m_clock.advance(AppDelegate::saveDelayMs);
    QCOMPARE(snapshot(), before);
    QVERIFY(state.toast());
    QCOMPARE(state.toast()->title, QStringLiteral("Changes are not being saved"));
    QCOMPARE(state.toast()->detail, QStringLiteral("The settings could not be saved: The disk is full.") + waitIn());

    HistoryEntry entry;
    entry.text = QStringLiteral("A dictation on a full disk.");
    state.updateHistory([&entry](History& h) { h.add(entry); });
    QCOMPARE(snapshot(), before);
    QVERIFY(state.toast()->detail.startsWith(QStringLiteral("History could not be saved: ")));

    auto type = [&state](const QString& body) {
        state.updateNotes([&body](NotesStore& n) {
            Note note = n.notes.first();
            note.body = body;
            n.update(note);
        });
    };
    type(QStringLiteral("More"));
    QCOMPARE(snapshot(), before);
    QVERIFY(state.toast()->detail.startsWith(QStringLiteral("A note could not be saved: ")));
    // Once per file, not once per keystroke.
    const qsizetype shown = toasts.size();
    type(QStringLiteral("More text"));
    type(QStringLiteral("More text still"));
    QCOMPARE(toasts.size(), shown);

    // Quitting saves the settings once more: still nothing lost.
    m_app->shutdown();
    QCOMPARE(snapshot(), before);

    // With space again, the next change of a store lands whole.
    m_disk->release();
    type(QStringLiteral("Saved at last"));
    QCOMPARE(NotesStore::decode(m_data->read(QStringLiteral("notes.json")))->notes.first().body,
             QStringLiteral("Saved at last"));
    QVERIFY(state.config().save());
    QCOMPARE(Config::decode(m_data->read(QStringLiteral("config.json")))->theme, ThemeMode::dark);
}

void TestFullDisk::keptRecordingArrivesWholeOrStaysWhereItWas()
{
    // The recorder writes into the temporary folder, another file system.
    QTemporaryDir elsewhere;
    const QString recording = elsewhere.filePath(QStringLiteral("kesto-rec.wav"));
    QByteArray audio(96 * 1024, '\0');
    for (qsizetype i = 0; i < audio.size(); ++i)
        audio[i] = char(i * 7);
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(audio);
    }
    QVERIFY(QDir().mkpath(Config::audioDirectory()));
    QVERIFY(m_disk->fill());
    const QUuid id = QUuid::createUuid();
    QCOMPARE(History::keepAudio(recording, id), std::nullopt);
    QCOMPARE(QDir(Config::audioDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QFile source(recording);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.readAll(), audio);
    source.close();

    m_disk->release();
    const std::optional<QString> kept = History::keepAudio(recording, id);
    QVERIFY(kept);
    QFile moved(QDir(Config::audioDirectory()).filePath(*kept));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), audio);
    QVERIFY(!QFile::exists(recording));
}

void TestFullDisk::exportAllRescuesTheDataElsewhere()
{
    AppState& state = start().state();
    QTemporaryDir elsewhere;
    const QString archive = elsewhere.filePath(QStringLiteral("kesto-voice.zip"));
    const QString words = m_data->filePath(QStringLiteral("lugat.txt"));
    m_data->write(QStringLiteral("lugat.txt"), "the export made last week");
    QVERIFY(m_disk->fill());
    // The History on disk is behind the one in memory and cannot catch up.
    state.updateHistory([](History& h) { h.entries.first().text = QStringLiteral("Changed in memory only."); });

    // The archive holds what the app holds, written to a healthy disk.
    QCOMPARE(DataActions::exportAll(state, archive), std::nullopt);
    QString error;
    const std::optional<QList<ZipArchive::Entry>> entries = ZipArchive::read(archive, &error);
    QVERIFY2(entries, qPrintable(error));
    QMap<QString, QByteArray> files;
    for (const ZipArchive::Entry& entry : *entries)
        files.insert(entry.name, entry.bytes);
    QCOMPARE(History::decode(files.value(QStringLiteral("kesto-voice/history.json")))->entries.first().text,
             QStringLiteral("Changed in memory only."));
    QCOMPARE(NotesStore::decode(files.value(QStringLiteral("kesto-voice/notes.json")))->notes.first().body,
             QStringLiteral("A note written before the disk filled up."));
    QVERIFY(files.value(QStringLiteral("kesto-voice/vocabulary.json")).contains("word39"));

    // The word list into the full data folder fails and keeps the old file.
    const DataActions::WordsResult result = DataActions::exportWords(state, words);
    QVERIFY(!result.ok());
    QCOMPARE(m_data->read(QStringLiteral("lugat.txt")), QByteArray("the export made last week"));
}

void TestFullDisk::failedSaveShowsInThePillAndANotification()
{
    FakeNotificationServer notifications;
    QVERIFY2(notifications.isRegistered(), "no notification server on the session bus");
    AppState& state = start().state();
    QVERIFY(!m_app->mainWindow() || !m_app->mainWindow()->isVisible());
    state.updateConfig([](Config& c) { c.trimSilence = false; });
    m_clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(m_disk->fill());

    dictate(1.5);

    // The dictation's done moment, then the pill says what is not saved.
    m_clock.advance(DictationStatus::doneMs);
    QCOMPARE(state.phase(), Phase::failed);
    QCOMPARE(state.message(), QStringLiteral("Changes are not being saved"));
    // History's trouble is told once; on a busy computer the recording's own
    // trouble with the full disk may be told beside it, under the same title
    // (which the recording tests check), and nothing else.
    const QString historyUnsaved = QStringLiteral("History could not be saved: The disk is full.") + waitIn();
    const QString recordingUnsaved = QStringLiteral("The recording goes on in memory: The disk is full.") + waitIn();
    const auto unsaved = [&notifications, &historyUnsaved] {
        QList<FakeNotificationServer::Notification> found;
        for (const FakeNotificationServer::Notification& n : notifications.notifications) {
            if (n.summary == QStringLiteral("Changes are not being saved") && n.body == historyUnsaved)
                found.append(n);
        }
        return found;
    };
    QTRY_COMPARE(unsaved().size(), 1);
    for (const FakeNotificationServer::Notification& n : notifications.notifications)
        QVERIFY2(n.summary == QStringLiteral("Changes are not being saved") && (n.body == historyUnsaved || n.body == recordingUnsaved),
                 qPrintable(n.summary + QStringLiteral(": ") + n.body));

    // It lasts until everything is saved, whatever dictations come between
    // and however long it shows.
    dictate(1.5);
    m_clock.advance(DictationStatus::doneMs + DictationController::failedMs);
    QCOMPARE(state.phase(), Phase::failed);
    QCOMPARE(state.message(), QStringLiteral("Changes are not being saved"));

    // With the main window on screen its toast says it too, and nothing else.
    const qsizetype told = notifications.notifications.size();
    m_app->openMainWindow();
    QVERIFY(m_app->mainWindow()->isVisible());
    m_clock.advance(DictationController::failedMs);
    QCOMPARE(state.phase(), Phase::failed);
    auto addEntry = [&state] {
        HistoryEntry entry;
        entry.text = QStringLiteral("Another dictation.");
        state.updateHistory([&entry](History& h) { h.add(entry); });
    };
    // Saved once there is room; then the disk fills up again.
    m_disk->release();
    addEntry();
    QCOMPARE(state.phase(), Phase::idle);
    QVERIFY(m_disk->fill());
    QSignalSpy toasts(&state, &AppState::toastChanged);
    addEntry();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(state.toast()->detail, QStringLiteral("History could not be saved: The disk is full.") + waitIn());
    QCOMPARE(state.phase(), Phase::failed);
    QCOMPARE(notifications.notifications.size(), told);
}

void TestFullDisk::unkeptRecordingStaysLinkedAfterTheNextStart_data()
{
    QTest::addColumn<bool>("quitWhileWaiting");
    QTest::addColumn<QString>("text");
    QTest::newRow("transcribed") << false << QStringLiteral("Meet at nine");
    QTest::newRow("quit while waiting") << true << QString();
}

void TestFullDisk::unkeptRecordingStaysLinkedAfterTheNextStart()
{
    QFETCH(bool, quitWhileWaiting);
    QFETCH(QString, text);
    AppState& state = start().state();
    state.updateConfig([](Config& c) {
        c.trimSilence = false;
        c.keepAudio = true;
    });
    m_clock.advance(AppDelegate::saveDelayMs);
    QVERIFY(QDir().mkpath(Config::audioDirectory()));
    // Room for History to be saved, not for the recording.
    m_data->write(QStringLiteral("reserve"), QByteArray(8 * 1024, 'r'));
    QVERIFY(m_disk->fill());
    QVERIFY(QFile::remove(m_data->filePath(QStringLiteral("reserve"))));

    if (quitWhileWaiting)
        dictateAndQuitWhileWaiting(6);
    else
        dictate(6);

    const HistoryEntry entry = state.history().entries.first();
    QCOMPARE(entry.text, text);
    QVERIFY(entry.audioFile);
    const QString waiting = QDir(Config::fallbackRecordingsDirectory()).filePath(*entry.audioFile);
    QVERIFY2(QFileInfo::exists(waiting), "the recording stays where it waited");
    QCOMPARE(History::audioPath(*entry.audioFile), waiting);
    const QByteArray audio = [&waiting] {
        QFile file(waiting);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(audio.size() > 8 * 1024);

    // The next start, with the disk still full, leaves it linked.
    m_app->shutdown();
    m_app.reset();
    start();
    auto entryAfter = [this, &entry] {
        for (const HistoryEntry& e : m_app->state().history().entries) {
            if (e.id == entry.id)
                return e;
        }
        return HistoryEntry();
    };
    StaleRecordings::tidy(m_app->state(), QDateTime::currentDateTimeUtc());
    QCOMPARE(entryAfter().audioFile, entry.audioFile);
    QVERIFY(QFileInfo::exists(waiting));

    // Quitting with room again keeps it with the entry.
    m_disk->release();
    m_app->shutdown();
    m_app.reset();
    start();
    const HistoryEntry kept = entryAfter();
    QCOMPARE(kept.id, entry.id);
    QCOMPARE(*kept.audioFile, JsonUuid::text(entry.id) + u'.' + QFileInfo(waiting).suffix());
    QFile moved(QDir(Config::audioDirectory()).filePath(*kept.audioFile));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), audio);
    QVERIFY(!QFileInfo::exists(waiting));
}

void TestFullDisk::failedSavesLandOnceThereIsRoom()
{
    FakeNotificationServer notifications;
    QVERIFY2(notifications.isRegistered(), "no notification server on the session bus");
    AppState& state = start().state();
    auto savedHistory = [this] { return History::decode(m_data->read(QStringLiteral("history.json")))->entries; };
    auto savedNote = [this] {
        return NotesStore::decode(m_data->read(QStringLiteral("notes.json")))->notes.first().body;
    };
    auto addEntry = [&state](const QString& text) {
        HistoryEntry entry;
        entry.text = text;
        state.updateHistory([&entry](History& h) { h.add(entry); });
        return entry.id;
    };

    QVERIFY(m_disk->fill());
    const QUuid first = addEntry(QStringLiteral("Said while the disk was full."));
    QCOMPARE(state.phase(), Phase::failed);
    QCOMPARE(state.message(), QStringLiteral("Changes are not being saved"));
    QTRY_COMPARE(notifications.notifications.size(), 1);
    QCOMPARE(notifications.notifications.first().body,
             QStringLiteral("History could not be saved: The disk is full.") + waitIn());

    // On a timer: a try while the disk is still full changes nothing, and
    // the next one waits twice as long.
    m_clock.advance(SaveRetry::firstDelayMs);
    QCOMPARE(savedHistory().size(), 1);
    m_disk->release();
    m_clock.advance(SaveRetry::firstDelayMs);
    QCOMPARE(savedHistory().size(), 1);
    m_clock.advance(SaveRetry::firstDelayMs);
    QCOMPARE(savedHistory().size(), 2);
    QCOMPARE(savedHistory().first().id, first);
    QVERIFY(!state.hasUnsaved());
    QTRY_VERIFY(notifications.closed.contains(uint(notifications.notifications.size())));

    // At the next change: the note lands and History with it, and the pill
    // and the notification stop saying otherwise at once.
    QVERIFY(m_disk->fill());
    const QUuid second = addEntry(QStringLiteral("Said when the disk was full again."));
    QCOMPARE(state.phase(), Phase::failed);
    QTRY_COMPARE(notifications.notifications.size(), 2);
    m_disk->release();
    state.updateNotes([](NotesStore& n) {
        Note note = n.notes.first();
        note.body = QStringLiteral("Written once there was room.");
        n.update(note);
    });
    QCOMPARE(savedHistory().first().id, second);
    QCOMPARE(savedNote(), QStringLiteral("Written once there was room."));
    QCOMPARE(state.phase(), Phase::idle);
    QVERIFY(state.message().isEmpty());
    QTRY_VERIFY(notifications.closed.contains(uint(notifications.notifications.size())));
}

void TestFullDisk::quitMakesALastAttempt()
{
    AppState& state = start().state();
    QVERIFY(m_disk->fill());
    HistoryEntry entry;
    entry.text = QStringLiteral("Said just before quitting.");
    state.updateHistory([&entry](History& h) { h.add(entry); });
    // Room again, and quitting before any timer could try.
    m_disk->release();
    m_app->shutdown();
    const QList<HistoryEntry> saved = History::decode(m_data->read(QStringLiteral("history.json")))->entries;
    QCOMPARE(saved.first().id, entry.id);
    Log::flush();
    const QString log = QString::fromUtf8(m_data->read(QStringLiteral("kesto.log")));
    QVERIFY2(log.contains(QStringLiteral("quitting: the last attempt saved what was only in memory")), qPrintable(log));
}

void TestFullDisk::leftoversStayUntilTheirEntriesAreSaved()
{
    // A crash left a recording and its encoded copy in the data folder.
    const QString name = QStringLiteral("kesto-7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    QVERIFY(QDir().mkpath(Config::recordingsDirectory()));
    const QByteArray samples(2 * 16000, 's');
    m_data->write(QStringLiteral("recordings/") + name + QStringLiteral(".wav"), WavFile::header(WavFile::recording, 0) + samples);
    m_data->write(QStringLiteral("recordings/") + name + QStringLiteral(".m4a"), QByteArray(100, 'a'));
    const QStringList left = QDir(Config::recordingsDirectory()).entryList(QDir::Files);
    QCOMPARE(left.size(), 2);

    // The next start finds the disk full: nothing goes.
    AppState& state = start().state();
    QVERIFY(m_disk->fill());
    StaleRecordings::tidy(state, QDateTime::currentDateTimeUtc());
    QCOMPARE(QDir(Config::recordingsDirectory()).entryList(QDir::Files), left);
    QCOMPARE(state.history().entries.first().audioFile, name + QStringLiteral(".wav"));

    // Once there is room, History is saved first; then the recording goes
    // to its entry and its copy goes.
    m_disk->release();
    m_clock.advance(SaveRetry::firstDelayMs);
    QCOMPARE(QDir(Config::recordingsDirectory()).entryList(QDir::Files), QStringList());
    const QList<HistoryEntry> saved = History::decode(m_data->read(QStringLiteral("history.json")))->entries;
    const HistoryEntry& recovered = saved.first();
    QCOMPARE(recovered.status, HistoryEntry::Status::failed);
    QVERIFY(recovered.audioFile);
    QFile kept(QDir(Config::audioDirectory()).filePath(*recovered.audioFile));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), WavFile::header(WavFile::recording, quint32(samples.size())) + samples);
}

QTEST_MAIN(TestFullDisk)
#include "TestFullDisk.moc"
