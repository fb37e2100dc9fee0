#include "TempDataDir.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "core/RecordingsFolder.h"
#include "engine/WavFile.h"
#include "shell/SingleInstance.h"
#include "shell/StaleRecordings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupPieces final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startTidiesOnlyItsOwnRecordings();
    void filedDictationsFilesAreNotFiledAgain_data();
    void filedDictationsFilesAreNotFiledAgain();
    void recordingNames_data();
    void recordingNames();
    void recoveredRecordingKeepsItsTime_data();
    void recoveredRecordingKeepsItsTime();
    void anotherComputersRecordingsAreLeftToIt_data();
    void anotherComputersRecordingsAreLeftToIt();
    void secondInstanceActivatesTheFirst();
    void instancesOfOtherDataFoldersRunSideBySide();
};

namespace {

void touch(const QString& path, const QDateTime& when, qint64 size = 4)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // What the recorder writes first: a header that counts no samples yet.
    const QByteArray start = path.endsWith(QLatin1String(".wav")) ? WavFile::header(WavFile::recording, 0) : "RIFF";
    file.write(start.leftJustified(size, '\0', true));
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

void TestStartupPieces::startTidiesOnlyItsOwnRecordings()
{
    // Another instance, on another data folder, has a recording waiting.
    QTemporaryDir otherData;
    qputenv("KESTO_DATA_DIR", QFile::encodeName(otherData.path()));
    const QString otherFolder = Config::recordingsDirectory();
    QVERIFY(QDir().mkpath(otherFolder));
    const QString othersRecording = QDir(otherFolder).filePath(QStringLiteral("kesto-16fd2706-8baf-433b-82eb-8c7fada847da.wav"));
    touch(othersRecording, QDateTime::currentDateTime().addSecs(-3600), 32044);

    TempDataDir data;
    const QString folder = Config::recordingsDirectory();
    QVERIFY(folder != otherFolder);
    QVERIFY(QDir().mkpath(folder));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // A crash while "working": the recording and what was made from it.
    const QString pending = QStringLiteral("kesto-7c9e6679-7425-40de-944b-e07fc1f90ae7");
    // Cut off in the middle of a sample by the crash.
    touch(QDir(folder).filePath(pending + QStringLiteral(".wav")), old, 44 + 2 * 16000 * 3 + 1);
    touch(QDir(folder).filePath(pending + QStringLiteral(".trimmed.wav")), old, 100);
    touch(QDir(folder).filePath(pending + QStringLiteral(".m4a")), old, 100);
    // A recording that could not be kept on a full disk, linked from History.
    const QString linked = QStringLiteral("kesto-0f8fad5b-d9cb-469f-a165-70867728950e.wav");
    touch(QDir(folder).filePath(linked), old, 1000);
    touch(QDir(folder).filePath(QStringLiteral("kesto-0f8fad5b-d9cb-469f-a165-70867728950e.m4a")), old, 100);
    // A quit while transcribing filed the recording; its encoding ended after.
    const QString filed = QStringLiteral("kesto-3d813cbb-47fb-42ba-91df-831e1593ac29");
    touch(QDir(folder).filePath(filed + QStringLiteral(".m4a")), old, 100);
    touch(QDir(folder).filePath(filed + QStringLiteral(".trimmed.wav")), old, 1000);
    // A recording cut off before any sound, and a stranger.
    touch(QDir(folder).filePath(QStringLiteral("kesto-6ba7b811-9dad-41d1-80b4-00c04fd430c8.wav")), old, 44);
    touch(QDir(folder).filePath(QStringLiteral("notes.txt")), old, 10);
    // A phone upload left where recordings wait while the data disk is full.
    const QString fallback = Config::fallbackRecordingsDirectory();
    QVERIFY(QDir().mkpath(fallback));
    touch(QDir(fallback).filePath(QStringLiteral("kesto-phone-6ba7b810-9dad-41d1-80b4-00c04fd430c8.m4a")), old, 100);

    AppState state;
    HistoryEntry failed;
    failed.status = HistoryEntry::Status::failed;
    failed.audioFile = linked;
    state.updateHistory([&failed](History& history) { history.add(failed); });

    const StaleRecordings::Outcome outcome = StaleRecordings::tidy(state, QDateTime::currentDateTimeUtc());

    QCOMPARE(outcome.recovered, 2);
    QCOMPARE(outcome.kept, 1);
    // Two copies of the recording, the one without sound, and the copies of
    // recordings History holds: none of those is a dictation of its own.
    QCOMPARE(outcome.removed, 6);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    QCOMPARE(QDir(fallback).entryList(QDir::Files), QStringList());
    QVERIFY2(QFileInfo::exists(othersRecording), "another data folder's recording is not this one's to clean");

    // Every recording is now in History, its audio kept with its entry.
    const History saved = History::load();
    const QList<HistoryEntry>& entries = saved.entries;
    QCOMPARE(entries.size(), state.history().entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries.at(i).id, state.history().entries.at(i).id);
        QCOMPARE(entries.at(i).audioFile, state.history().entries.at(i).audioFile);
    }
    QCOMPARE(entries.size(), 3);
    for (const HistoryEntry& entry : entries) {
        QCOMPARE(entry.status, HistoryEntry::Status::failed);
        QVERIFY(entry.audioFile);
        QCOMPARE(*entry.audioFile, JsonUuid::text(entry.id) + u'.' + QFileInfo(*entry.audioFile).suffix());
        QVERIFY(QFileInfo::exists(QDir(Config::audioDirectory()).filePath(*entry.audioFile)));
    }
    const HistoryEntry& phone = entries.at(0).source == QStringLiteral("phone") ? entries.at(0) : entries.at(1);
    const HistoryEntry& recovered = entries.at(0).source == QStringLiteral("phone") ? entries.at(1) : entries.at(0);
    QCOMPARE(phone.source, QStringLiteral("phone"));
    QVERIFY(phone.error && !phone.error->isEmpty());
    QCOMPARE(recovered.source, QStringLiteral("mac"));
    QCOMPARE(recovered.duration, 3.0);
    QVERIFY(recovered.error && !recovered.error->isEmpty());
    QCOMPARE(entries.at(2).id, failed.id);

    // The header now counts the samples that are there, as other tools read them.
    QFile wav(History::audioPath(*recovered.audioFile));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    QCOMPARE(wav.size(), 44 + 2 * 16000 * 3);
    QCOMPARE(wav.read(44), WavFile::header(WavFile::recording, 2 * 16000 * 3));
}

void TestStartupPieces::filedDictationsFilesAreNotFiledAgain_data()
{
    QTest::addColumn<bool>("keepAudio");
    QTest::addColumn<bool>("transcribed");
    QTest::addColumn<QString>("linked");  // the entry's audio, where it waits
    QTest::addColumn<QString>("keptAs"); // the entry's audio afterwards; empty for none
    QTest::newRow("keep audio off") << false << true << QString() << QString();
    QTest::newRow("keep audio on, the encoded copy linked") << true << true << QStringLiteral(".m4a") << QStringLiteral(".m4a");
    QTest::newRow("keep audio on, nothing kept yet") << true << true << QString() << QStringLiteral(".wav");
    QTest::newRow("not transcribed, nothing kept yet") << false << false << QString() << QStringLiteral(".wav");
}

void TestStartupPieces::filedDictationsFilesAreNotFiledAgain()
{
    QFETCH(bool, keepAudio);
    QFETCH(bool, transcribed);
    QFETCH(QString, linked);
    QFETCH(QString, keptAs);
    TempDataDir data;
    const QString folder = Config::recordingsDirectory();
    QVERIFY(QDir().mkpath(folder));
    // A crash after the dictation's entry was filed, before its files went.
    const QString stem = QStringLiteral("kesto-7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    touch(QDir(folder).filePath(stem + QStringLiteral(".wav")), old, 44 + 2 * 16000);
    touch(QDir(folder).filePath(stem + QStringLiteral(".m4a")), old, 100);

    AppState state;
    state.updateConfig([keepAudio](Config& config) { config.keepAudio = keepAudio; });
    HistoryEntry entry;
    const std::optional<QUuid> id = StaleRecordings::recordingId(QDir(folder).filePath(stem + QStringLiteral(".wav")));
    QVERIFY(id);
    entry.id = *id;
    entry.status = transcribed ? HistoryEntry::Status::done : HistoryEntry::Status::failed;
    entry.text = transcribed ? QStringLiteral("Meet at nine") : QString();
    if (!linked.isEmpty())
        entry.audioFile = stem + linked;
    state.updateHistory([&entry](History& history) { history.add(entry); });

    const StaleRecordings::Outcome outcome = StaleRecordings::tidy(state, QDateTime::currentDateTimeUtc());

    QCOMPARE(outcome.recovered, 0);
    const QList<HistoryEntry> entries = History::load().entries;
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().id, entry.id);
    QCOMPARE(entries.first().text, entry.text);
    QCOMPARE(entries.first().audioFile.value_or(QString()),
             keptAs.isEmpty() ? QString() : JsonUuid::text(entry.id) + keptAs);
    if (!keptAs.isEmpty())
        QVERIFY(QFileInfo::exists(History::audioPath(*entries.first().audioFile)));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestStartupPieces::recordingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("recording") << "kesto-0f8fad5b-d9cb-469f-a165-70867728950e.wav" << true;
    QTest::newRow("upper-case uuid") << "kesto-0F8FAD5B-D9CB-469F-A165-70867728950E.wav" << true;
    QTest::newRow("trimmed") << "kesto-0f8fad5b-d9cb-469f-a165-70867728950e.trimmed.wav" << true;
    QTest::newRow("encoded") << "kesto-0f8fad5b-d9cb-469f-a165-70867728950e.m4a" << true;
    QTest::newRow("phone upload") << "kesto-phone-0f8fad5b-d9cb-469f-a165-70867728950e.caf" << true;
    QTest::newRow("with its computer's mark") << "kesto-0F8FAD5B-D9CB-469F-A165-70867728950E.0123456789ab.wav" << true;
    QTest::newRow("trimmed, with a mark") << "kesto-0F8FAD5B-D9CB-469F-A165-70867728950E.0123456789ab.trimmed.wav" << true;
    QTest::newRow("phone upload, with a mark") << "kesto-phone-0F8FAD5B-D9CB-469F-A165-70867728950E.0123456789ab.m4a" << true;
    QTest::newRow("mark too short") << "kesto-0F8FAD5B-D9CB-469F-A165-70867728950E.0123.wav" << false;
    QTest::newRow("other extension") << "kesto-0f8fad5b-d9cb-469f-a165-70867728950e.txt" << false;
    QTest::newRow("not a uuid") << "kesto-1234.wav" << false;
    QTest::newRow("prefix") << "x-kesto-0f8fad5b-d9cb-469f-a165-70867728950e.wav" << false;
    QTest::newRow("suffix") << "kesto-0f8fad5b-d9cb-469f-a165-70867728950e.wav.bak" << false;
}

void TestStartupPieces::recordingNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(StaleRecordings::isRecordingName(name), ours);
}

void TestStartupPieces::recoveredRecordingKeepsItsTime_data()
{
    QTest::addColumn<bool>("timeInName");
    QTest::newRow("named by the recorder") << true;
    QTest::newRow("named before names held a time") << false;
}

void TestStartupPieces::recoveredRecordingKeepsItsTime()
{
    QFETCH(bool, timeInName);
    TempDataDir data;
    const QString folder = Config::recordingsDirectory();
    QVERIFY(QDir().mkpath(folder));
    // Begun at 10:00 yesterday, killed three seconds in, found at 10:05.
    const QDateTime began(QDate::currentDate().addDays(-1), QTime(10, 0));
    const QDateTime killed = began.addSecs(3);
    const QUuid id = timeInName ? RecordingsFolder::newId(began) : QUuid::createUuid();
    const QString name = timeInName ? RecordingsFolder::newName(id, QStringLiteral("wav"))
                                    : QStringLiteral("kesto-") + id.toString(QUuid::WithoutBraces).toUpper()
                                          + QStringLiteral(".wav");
    touch(QDir(folder).filePath(name), killed, 44 + 2 * 16000 * 3);

    AppState state;
    QCOMPARE(StaleRecordings::tidy(state, began.addSecs(300).toUTC()).recovered, 1);
    const HistoryEntry entry = state.history().entries.first();
    QCOMPARE(entry.date, (timeInName ? began : killed).toUTC());
    QCOMPARE(entry.duration, 3.0);
}

void TestStartupPieces::anotherComputersRecordingsAreLeftToIt_data()
{
    QTest::addColumn<bool>("sameMark");
    QTest::newRow("a mark of its own") << false;
    // A clone of this computer's disk: the same instance id, so the same mark.
    QTest::newRow("this computer's mark") << true;
}

void TestStartupPieces::anotherComputersRecordingsAreLeftToIt()
{
    QFETCH(bool, sameMark);
    TempDataDir data;
    const QString folder = Config::recordingsDirectory();
    QVERIFY(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto name = [](const QUuid& id, const QString& mark, const QString& extension) -> QString {
        return QStringLiteral("kesto-") + id.toString(QUuid::WithoutBraces).toUpper() + u'.' + mark + u'.' + extension;
    };
    const QString elsewhere = sameMark ? RecordingsFolder::ownMark() : QStringLiteral("0123456789ab");
    QVERIFY(sameMark || elsewhere != RecordingsFolder::ownMark());

    // This computer's dictation, killed while it was being transcribed.
    const QUuid own = RecordingsFolder::newId(now.addSecs(-120));
    const QString ownName = RecordingsFolder::newName(own, QStringLiteral("wav"));
    touch(QDir(folder).filePath(ownName), now.addSecs(-110), 44 + 2 * 16000 * 2);
    touch(QDir(folder).filePath(ownName.chopped(4) + QStringLiteral(".trimmed.wav")), now.addSecs(-100), 1000);
    // The other computer is recording right now, into the folder its sync
    // client shares with this one, and still transcribes one it recorded.
    const QUuid recording = RecordingsFolder::newId(now.addSecs(-5));
    const QUuid transcribing = RecordingsFolder::newId(now.addSecs(-60));
    const QStringList theirs{name(recording, elsewhere, QStringLiteral("wav")),
                             name(transcribing, elsewhere, QStringLiteral("wav")),
                             name(transcribing, elsewhere, QStringLiteral("trimmed.wav")),
                             name(transcribing, elsewhere, QStringLiteral("m4a"))};
    for (const QString& file : theirs)
        touch(QDir(folder).filePath(file), now.addSecs(-1), 44 + 2 * 16000);
    // A failed dictation of the other computer, linked where it waits.
    const QString linked = name(RecordingsFolder::newId(now.addSecs(-30)), elsewhere, QStringLiteral("wav"));
    touch(QDir(folder).filePath(linked), now.addSecs(-20), 44 + 2 * 16000);
    // One the other computer gave up two days ago (it is gone): not lost.
    const QUuid abandoned = RecordingsFolder::newId(now.addDays(-2));
    touch(QDir(folder).filePath(name(abandoned, elsewhere, QStringLiteral("wav"))), now.addDays(-2), 44 + 2 * 16000);

    AppState state;
    HistoryEntry failed;
    failed.status = HistoryEntry::Status::failed;
    failed.audioFile = linked;
    state.updateHistory([&failed](History& history) { history.add(failed); });

    const StaleRecordings::Outcome outcome = StaleRecordings::tidy(state, now);

    QCOMPARE(outcome.recovered, 2);
    QCOMPARE(outcome.kept, 0);
    QStringList left = theirs;
    left << linked;
    left.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), left);
    const QList<HistoryEntry> entries = History::load().entries;
    QCOMPARE(entries.size(), 3);
    QSet<QUuid> ids;
    for (const HistoryEntry& entry : entries)
        ids.insert(entry.id);
    // Recovered under the recording's own id: should the other computer
    // recover its abandoned one too, the two are one entry once merged.
    QCOMPARE(ids, (QSet<QUuid>{own, abandoned, failed.id}));
    for (const HistoryEntry& entry : entries) {
        if (entry.id == failed.id)
            QCOMPARE(entry.audioFile, std::optional<QString>(linked));
        else
            QVERIFY(QFileInfo::exists(History::audioPath(*entry.audioFile)));
    }
}

void TestStartupPieces::secondInstanceActivatesTheFirst()
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    const QByteArray temp = qgetenv("TMPDIR");
    const QByteArray givenRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    SingleInstance first(data.path());
    QVERIFY(first.claim());
    QSignalSpy activated(&first, &SingleInstance::activated);
    // Nothing of it in the data folder, which a sync client may share with
    // another computer: the lock and the socket are in the runtime folder.
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(QFileInfo(SingleInstance::lockPath(data.path())).path(), runtime.path());
    QVERIFY(QFileInfo::exists(SingleInstance::lockPath(data.path())));
    QVERIFY(QFileInfo::exists(SingleInstance::socketPath(data.path())));

    // The second start runs in a thread of its own so this one can answer,
    // with a temporary folder of its own.
    auto secondStart = [&data] {
        bool runs = true;
        QThread* thread = QThread::create([&] {
            SingleInstance second(data.path());
            runs = second.claim();
        });
        thread->start();
        const bool ended = TestTime::waitFor([thread] { return thread->isFinished(); }, 20000);
        if (ended)
            delete thread;
        return ended && !runs;
    };
    QTemporaryDir otherTemp;
    qputenv("TMPDIR", QFile::encodeName(otherTemp.path()));
    QVERIFY2(secondStart(), "a second start on the same data folder runs too");
    QTRY_COMPARE(activated.count(), 1);
    // One whose session names another runtime folder cannot reach the first
    // to bring it forward, and still does not run beside it.
    QTemporaryDir otherRuntime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime.path()));
    QVERIFY2(secondStart(), "a start with another runtime folder runs beside the first");
    for (const auto& [name, value] : {std::pair{"TMPDIR", temp}, std::pair{"XDG_RUNTIME_DIR", givenRuntime}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestStartupPieces::instancesOfOtherDataFoldersRunSideBySide()
{
    QTemporaryDir one;
    QTemporaryDir two;
    QVERIFY(SingleInstance::serverName(one.path()) != SingleInstance::serverName(two.path()));
    QCOMPARE(SingleInstance::serverName(one.path()), SingleInstance::serverName(one.path() + QStringLiteral("/")));
    // A symbolic link names the same folder, also before the folder exists.
    const QString link = two.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(one.path(), link));
    QCOMPARE(SingleInstance::serverName(link), SingleInstance::serverName(one.path()));
    QCOMPARE(SingleInstance::serverName(link + QStringLiteral("/data")),
             SingleInstance::serverName(one.filePath(QStringLiteral("data"))));
    SingleInstance first(one.path());
    SingleInstance second(two.path());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
}

QTEST_GUILESS_MAIN(TestStartupPieces)
#include "TestStartupPieces.moc"
