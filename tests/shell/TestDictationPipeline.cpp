/*
 * Runs whole dictations through the controller of a DictationRig against FakeGemini, a local fake
 * of the transcription service started anew in init. It checks what was posted, what was typed,
 * what History and the log kept, and which temporary and kept audio files are left. init also
 * watches phaseChanged to collect each new processing stage while working, so tests can compare
 * the stage order. Replies are queued on the fake before the dictation and used in order by its
 * POST requests. dictate records tone, with two seconds of silence between halves when asked, then
 * finishes and waits until the working phase ends.
 */
#include "DictationService.h"
#include "DiskFull.h"

#include "shell/HUDView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

// A finished recording on its way to the service and back, with the fake
// service over loopback: trimming, encoding, the WAV resend, History, the
// failure path and dictation into a note.
class TestDictationPipeline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dictationReachesTheFrontAppAndHistory_data();
    void dictationReachesTheFrontAppAndHistory();
    // The microphone stops delivering before the user stops: the text of
    // what came goes in, and the user hears how much is missing.
    void aDictationMissingItsEndSaysSo();
    void refusedM4a_data();
    void refusedM4a();
    void brokenLiveEncodingStillReachesTheService_data();
    void brokenLiveEncodingStillReachesTheService();
    void failureKeepsTheAudio_data();
    void failureKeepsTheAudio();
    void serverErrorsAreRetriedFirst();
    void offlineOnlyWhenTheNetworkFailed_data();
    void offlineOnlyWhenTheNetworkFailed();
    void transcriptLogLineKeepsWholeCharacters();
    void transcriptLineBreaksForgeNoLogLine();
    void quittingWhileWorkingKeepsTheRecording();
    void stalledServiceEndsInTime_data();
    void stalledServiceEndsInTime();
    void newNoteIsFiledInOneRequest();
    void speechOnlyModelFilesOnATextModel();
    void speechOnlyModelWithoutTextModelFillsTheNote();

private:
    // Records seconds of tone (with a long pause in the middle when asked),
    // finishes and waits for the outcome.
    void dictate(double seconds, bool pause = false, const Target& target = Target::frontApp());
    // Stages in the order seen while working, with a repeat of the previous stage left out.
    QList<DictationStage> m_stages;

    // Made in init before the rig, and reset after it in cleanup.
    std::unique_ptr<FakeGemini> m_gemini;
    std::unique_ptr<DictationRig> m_rig;
};

using DictationService::expanded;
using DictationService::transcript;

void TestDictationPipeline::init()
{
    m_gemini = DictationService::start();
    // start yields nothing when the fake cannot run, and QVERIFY then ends the test there.
    QVERIFY(m_gemini);
    m_rig = std::make_unique<DictationRig>();
    DictationService::configure(*m_rig);
    m_stages.clear();
    // The lambda adds a stage only while working and only when it differs from the last one, so
    // several phase changes within one stage are counted once.
    connect(&m_rig->state, &AppState::phaseChanged, this, [this] {
        if (m_rig->state.phase() == Phase::working
            && (m_stages.isEmpty() || m_stages.last() != m_rig->state.processingStage()))
            m_stages << m_rig->state.processingStage();
    });
}

void TestDictationPipeline::cleanup()
{
    // Reverse of init's order: the rig goes first, then the fake, then the service's stop.
    m_rig.reset();
    m_gemini.reset();
    DictationService::stop();
}

void TestDictationPipeline::dictate(double seconds, bool pause, const Target& target)
{
    DictationRig& rig = *m_rig;
    // With pause, dictate(3.0, true) records 1.5 s of tone, 2 s at level 0.0, then 1.5 s more: 5 s
    // in all.
    rig.record(pause ? seconds / 2 : seconds, target);
    if (pause) {
        rig.feed(2.0, 0.0);
        rig.feed(seconds / 2);
    }
    rig.controller->finishRecording();
    DictationService::waitWhileWorking(rig);
    // A dictation still working here means the wait gave up before an outcome.
    QVERIFY(rig.state.phase() != Phase::working);
}

void TestDictationPipeline::aDictationMissingItsEndSaysSo()
{
    DictationRig& rig = *m_rig;
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));
    rig.record(1.5);
    // 2.5 s pass on the fake clock with no audio fed: the gap the user is told about.
    rig.clock.advance(2500);
    rig.controller->finishRecording();
    // The stop waits a while for the audio up to its end, which never comes.
    QDeadlineTimer handedOver(TestTime::ms(20000));
    // Steps the fake clock 100 ms at a time until the "Pop" sound of the hand-over, the end of
    // working, or 20 s of real time; qWait lets real events run between steps.
    while (!rig.sounds.played.contains("Pop") && rig.state.phase() == Phase::working && !handedOver.hasExpired()) {
        rig.clock.advance(100);
        QTest::qWait(5);
    }
    DictationService::waitWhileWorking(rig);

    // The text of what came is still inserted, in full.
    QCOMPARE(rig.desktop.inserts.size(), 1);
    QCOMPARE(rig.desktop.inserts.first().text, expanded);
    const QString told("2.5 s of the dictation is missing: the microphone sent no sound then. The text holds what came.");
    QCOMPARE(rig.state.doneText(), std::optional<QString>(told));
    // The same words appear on the pill, in a notification and as the History entry's error, while
    // the entry still counts as done.
    QVERIFY(rig.desktop.notifications.contains(std::make_pair(QString("Part of the dictation is missing"), told)));
    QCOMPARE(rig.state.history().entries.size(), 1);
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::done);
    QCOMPARE(entry.text, expanded);
    QCOMPARE(entry.error, std::optional<QString>(told));
}

void TestDictationPipeline::dictationReachesTheFrontAppAndHistory_data()
{
    // trim switches silence trimming, keepAudio whether History keeps the audio file.
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("keepAudio");
    QTest::newRow("trimmed, audio not kept") << true << false;
    QTest::newRow("untrimmed, audio kept") << false << true;
}

void TestDictationPipeline::dictationReachesTheFrontAppAndHistory()
{
    QFETCH(bool, trim);
    QFETCH(bool, keepAudio);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([&](Config& config) {
        config.trimSilence = trim;
        config.keepAudio = keepAudio;
        config.model = "gemini-3.8-flash";
    });
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));

    rig.record(0.5);
    // 0.5 s of tone, 2 s of silence and 0.5 s of tone: the 3.0 s duration checked in History
    // below.
    rig.feed(2.0, 0.0);
    rig.feed(0.5);
    rig.controller->finishRecording();
    // Settings changed after the hand-over do not reach this dictation.
    QTRY_VERIFY(rig.sounds.played.contains("Pop"));
    // A new model and no snippets after the hand-over; the inserted text and History's model below
    // still come from the settings before it.
    rig.state.updateConfig([](Config& config) {
        config.model = "gemini-later";
        config.snippets.clear();
    });
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.phase() != Phase::working, 20000);

    QCOMPARE(rig.state.phase(), Phase::idle);
    const QList<FakeGemini::Request> posts = m_gemini->requests("POST");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().audioMime, QString("audio/mp4"));
    QCOMPARE(posts.first().header("x-goog-api-key"), QByteArray("test-key"));
    // An MP4 file has "ftyp" at byte 4, right after the first box's four-byte size.
    QCOMPARE(posts.first().audio.mid(4, 4), QByteArray("ftyp"));

    QCOMPARE(rig.desktop.inserts.size(), 1);
    QCOMPARE(rig.desktop.inserts.first().text, expanded);
    QCOMPARE(rig.state.doneText(), std::optional<QString>(QString::fromUtf8("Editor · 4 words")));
    // Trimming appears as a stage only when trimSilence is on.
    const QList<DictationStage> stages = trim ? QList{DictationStage::preparing, DictationStage::trimming,
                                                      DictationStage::transcribing, DictationStage::finishing}
                                              : QList{DictationStage::preparing, DictationStage::transcribing,
                                                      DictationStage::finishing};
    QCOMPARE(m_stages, stages);

    QCOMPARE(rig.state.history().entries.size(), 1);
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::done);
    QCOMPARE(entry.text, expanded);
    QCOMPARE(entry.model, QString("gemini-3.8-flash"));
    QCOMPARE(entry.source, QString("mac"));
    QCOMPARE(entry.appName, std::optional<QString>("Editor"));
    QCOMPARE(entry.appBundleID, std::optional<QString>("org.example.editor"));
    // Duration counts the whole 3 s recorded, pause included, even when trimmed.
    QCOMPARE(entry.duration, 3.0);
    QVERIFY(entry.latency);
    QCOMPARE(entry.error, std::nullopt);
    if (keepAudio) {
        QVERIFY(entry.audioFile);
        QVERIFY(entry.audioFile->endsWith(".m4a"));
        // Only this entry's file is kept; the caller's choice to keep audio decides it.
        QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
    } else {
        QCOMPARE(entry.audioFile, std::nullopt);
        QVERIFY(rig.keptAudio().isEmpty());
    }
    // No temporary file is left on either row.
    QCOMPARE(rig.tempFiles(), QStringList());
    const QString log = rig.log();
    QVERIFY2(log.contains("transcript: " + expanded), qPrintable(log));
    QVERIFY(log.contains("encoded while recording, finished in "));
    QVERIFY(!log.contains("trimmed silence in")); // the file was not trimmed after the recording
    // The timing line gives a non-zero byte count and four times, each in seconds with two
    // decimals.
    QVERIFY(log.contains(QRegularExpression(
        "timing format=m4a bytes=[1-9]\\d* encode=\\d+\\.\\d\\ds ready=\\d+\\.\\d\\ds response=\\d+\\.\\d\\ds inserted=\\d+\\.\\d\\ds\n")));
}

void TestDictationPipeline::refusedM4a_data()
{
    // The service's 400 message for the M4A, whether the WAV resend is refused too, the POSTs
    // expected and whether the dictation ends done.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("wavRefusedToo");
    QTest::addColumn<int>("posts");
    QTest::addColumn<bool>("done");

    // Only an audio-format refusal brings the WAV resend; refusals about the key or thinking end
    // after one POST.
    QTest::newRow("unsupported format") << "Unsupported audio format" << false << 2 << true;
    QTest::newRow("WAV refused as well") << "Unsupported audio format" << true << 2 << false;
    QTest::newRow("about the key") << "API Key not valid" << false << 1 << false;
    QTest::newRow("about thinking") << "Thinking budget is not supported" << false << 1 << false;
}

void TestDictationPipeline::refusedM4a()
{
    QFETCH(QString, refusal);
    QFETCH(bool, wavRefusedToo);
    QFETCH(int, posts);
    QFETCH(bool, done);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.keepAudio = true; });
    m_gemini->enqueue(FakeGemini::Reply::error(400, refusal).on("POST"));
    m_gemini->enqueue(wavRefusedToo ? FakeGemini::Reply::error(400, refusal).on("POST")
                                    : FakeGemini::Reply::text(transcript).on("POST"));
    // 5 s recorded: 1.5 s of tone, a 2 s pause, 1.5 s of tone.
    dictate(3.0, true);

    const QList<FakeGemini::Request> requests = m_gemini->requests("POST");
    QCOMPARE(requests.size(), posts);
    QCOMPARE(requests.first().audioMime, QString("audio/mp4"));
    if (posts == 2) {
        QCOMPARE(requests.last().audioMime, QString("audio/wav"));
        // 4 s of 16 kHz 16-bit mono is 128000 bytes; the full 5 s would be 160000.
        QVERIFY(requests.last().audio.size() < 4 * 16000 * 2); // trimmed: the 2 s pause is cut
        QVERIFY(rig.log().contains("Gemini refused m4a with 400; sending WAV"));
    } else {
        QVERIFY(!rig.log().contains("sending WAV"));
    }
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, done ? HistoryEntry::Status::done : HistoryEntry::Status::failed);
    QCOMPARE(rig.state.phase(), done ? Phase::idle : Phase::failed);
    if (done)
        QVERIFY(rig.log().contains("timing format=wav bytes="));
    // After a WAV resend History keeps the untrimmed recording itself.
    QVERIFY(entry.audioFile);
    QVERIFY(entry.audioFile->endsWith(posts == 2 ? ".wav" : ".m4a"));
    if (posts == 2) {
        const QFileInfo kept(QDir(Config::audioDirectory()).filePath(*entry.audioFile));
        // At least 160000 bytes: 5 s × 16000 samples × 2 bytes, so the kept WAV still has the
        // pause.
        QVERIFY(kept.size() >= 5 * 16000 * 2); // the pause was not cut
    }
    QCOMPARE(rig.tempFiles(), QStringList());
}

void TestDictationPipeline::brokenLiveEncodingStillReachesTheService_data()
{
    QTest::addColumn<bool>("trim");
    QTest::newRow("trimmed") << true;
    QTest::newRow("untrimmed") << false;
}

void TestDictationPipeline::brokenLiveEncodingStillReachesTheService()
{
    QFETCH(bool, trim);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([&](Config& config) { config.trimSilence = trim; });
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));
    rig.record(1.0);
    // The disk that takes the M4A made while recording fills up.
    QStringList m4a;
    // Waits for the M4A encoded during recording to appear, keeping its name for the next step.
    QTRY_VERIFY(!(m4a = QDir(Config::recordingsDirectory()).entryList({"*.m4a"}, QDir::Files)).isEmpty());
    QVERIFY(DiskFull::strikeFromNowOn(QDir(Config::recordingsDirectory()).filePath(m4a.first())));
    // Two more seconds after the disk fills, giving the 3.0 s duration checked below.
    rig.feed(2.0);
    rig.controller->finishRecording();
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.phase() != Phase::working, 20000);

    const QString log = rig.log();
    QVERIFY2(log.contains("live AAC failed ("), qPrintable(log));
    const QList<FakeGemini::Request> posts = m_gemini->requests("POST");
    QCOMPARE(posts.size(), 1);
    // Though the live encoding broke, the service still gets an M4A.
    QCOMPARE(posts.first().audioMime, QString("audio/mp4"));
    QCOMPARE(posts.first().audio.mid(4, 4), QByteArray("ftyp"));
    QCOMPARE(rig.state.history().entries.first().status, HistoryEntry::Status::done);
    QCOMPARE(rig.state.history().entries.first().duration, 3.0);
    QCOMPARE(rig.tempFiles(), QStringList());
}

void TestDictationPipeline::failureKeepsTheAudio_data()
{
    QTest::addColumn<bool>("notificationsOff");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("told");   // in the pill and History; empty: the service's words
    QTest::addColumn<QString>("advice"); // the notification's

    // Advice for a failure that sending again can mend.
    const QString again = QStringLiteral("The audio is saved. Try again from History.");
    QTest::newRow("notifications on") << false << 403 << "Permission denied" << "" << again;
    QTest::newRow("notifications off") << true << 403 << "Permission denied" << "" << "";
    // Sending again cannot mend a key the service refused: the user is
    // told where to change it.
    const QString key = QStringLiteral("Gemini did not accept the API key. Check it in Settings → AI and languages.");
    const QString checkKey = QStringLiteral(
        "The audio is saved. Check the API key in Settings → AI and languages, then try again from History.");
    QTest::newRow("API key not valid") << false << 400 << "API key not valid. Please pass a valid API key." << key
                                       << checkKey;
    QTest::newRow("API key expired") << false << 400 << "API key expired. Please renew the API key." << key
                                     << checkKey;
    QTest::newRow("key unknown") << false << 401 << "Request had invalid authentication credentials." << key
                                 << checkKey;
}

void TestDictationPipeline::failureKeepsTheAudio()
{
    QFETCH(bool, notificationsOff);
    QFETCH(int, status);
    QFETCH(QString, refusal);
    QFETCH(QString, told);
    QFETCH(QString, advice);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([&](Config& config) { config.notificationsOff = notificationsOff; });
    m_gemini->enqueue(FakeGemini::Reply::error(status, refusal).on("POST"));
    dictate(1.0);

    // The service's own words, as GeminiError turns the status and refusal into a description;
    // rows with empty told expect these.
    const QString serviceSaid = GeminiError::http(status, refusal).description();
    const QString description = told.isEmpty() ? serviceSaid : told;
    QCOMPARE(rig.state.phase(), Phase::failed);
    QCOMPARE(rig.state.message(), description);
    // shortMessage leaves these messages as they are, so the pill shows them whole.
    QCOMPARE(HUDView::shortMessage(rig.state.message()), description);
    // Three sounds in order, the last one heard only in failures.
    QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Pop", "Basso"}));
    QVERIFY(rig.desktop.inserts.isEmpty());
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::failed);
    QCOMPARE(entry.text, QString());
    QCOMPARE(entry.error, std::optional<QString>(description));
    QVERIFY(!entry.offline);
    QCOMPARE(entry.latency, std::nullopt);
    QVERIFY(entry.audioFile); // kept although keepAudio is off
    QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
    QCOMPARE(rig.tempFiles(), QStringList());
    // The log keeps the service's words, even when the pill says something else.
    QVERIFY(rig.log().contains("transcription failed: " + serviceSaid));
    if (notificationsOff)
        QVERIFY(rig.desktop.notifications.isEmpty());
    else
        QCOMPARE(rig.desktop.notifications, (QList{std::pair<QString, QString>{"Not transcribed", advice}}));
    // After failedMs the pill goes back to idle.
    rig.clock.advance(DictationController::failedMs);
    QCOMPARE(rig.state.phase(), Phase::idle);
}

void TestDictationPipeline::serverErrorsAreRetriedFirst()
{
    // Four server errors: the first attempt and three retries, all answered with 500.
    for (int attempt = 0; attempt < 4; ++attempt)
        m_gemini->enqueue(FakeGemini::Reply::error(500, "Internal error").on("POST"));
    dictate(1.0);
    QCOMPARE(m_gemini->requests("POST").size(), 4); // no WAV resend after the retries
    QVERIFY(m_stages.contains(DictationStage::retrying));
    QCOMPARE(m_rig->state.history().entries.first().status, HistoryEntry::Status::failed);
    // Server errors do not mark the entry offline.
    QVERIFY(!m_rig->state.history().entries.first().offline);
}

void TestDictationPipeline::offlineOnlyWhenTheNetworkFailed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message");
    // A host no name service knows: as without a network.
    QTest::newRow("the host not found") << QStringLiteral("http://kesto-gemini.invalid") << true
                                        << QStringLiteral("Could not reach Gemini: no internet connection.");
    // The network is up and answers, with a refusal.
    QTest::newRow("nothing listens") << QStringLiteral("http://127.0.0.1:%1") << false
                                     << QStringLiteral("Could not reach Gemini: the connection was refused.");
    // The TLS row's message depends on the TLS library, so only the offline flag is checked there.
    QTest::newRow("a server refuses the TLS handshake") << QStringLiteral("https://127.0.0.1:%1") << false
                                                        << QString();
}

void TestDictationPipeline::offlineOnlyWhenTheNetworkFailed()
{
    QFETCH(QString, url);
    QFETCH(bool, offline);
    QFETCH(QString, message);
    // Answers every connection in plain text, which no TLS client accepts.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    const quint16 port = server.serverPort();
    const bool tls = url.startsWith(QLatin1String("https"));
    // For plain URLs the server closes before the request, so nothing listens on its port; the TLS
    // row keeps it answering in plain text.
    if (!tls)
        server.close();
    // The row's address, with %1 filled by the server's port, becomes the environment variable
    // read for the service URL.
    qputenv("KESTO_GEMINI_URL", (url.contains(QLatin1String("%1")) ? url.arg(port) : url).toUtf8());
    dictate(1.0);
    const HistoryEntry entry = m_rig->state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::failed);
    QCOMPARE(entry.offline, offline);
    if (!message.isEmpty())
        QCOMPARE(entry.error.value_or(QString()), message);
    QVERIFY(entry.audioFile);
}

void TestDictationPipeline::transcriptLogLineKeepsWholeCharacters()
{
    // The 120th character is a thumb with a skin tone: four UTF-16 units.
    const QString head = QString(119, QLatin1Char('a')) + QString::fromUtf8("\U0001F44D\U0001F3FD");
    m_gemini->enqueue(FakeGemini::Reply::text(head + "bc").on("POST"));
    dictate(1.0);
    QCOMPARE(m_rig->state.history().entries.first().text, head + "bc");
    const QString log = m_rig->log();
    // The log shows the first 120 characters; head is 119 letters and a thumb of four UTF-16
    // units, so the cut comes after the whole thumb and "bc" is left out.
    QVERIFY2(log.contains("transcript: " + head + "\n"), qPrintable(log));
}

void TestDictationPipeline::transcriptLineBreaksForgeNoLogLine()
{
    m_gemini->enqueue(FakeGemini::Reply::text("Salom\n12:00:00.000 ready").on("POST"));
    dictate(1.0);
    QCOMPARE(m_rig->state.history().entries.first().text, QStringLiteral("Salom\n12:00:00.000 ready"));
    const QString log = m_rig->log();
    QVERIFY2(log.contains("transcript: Salom\\u{000a}12:00:00.000 ready\n"), qPrintable(log));
}

void TestDictationPipeline::quittingWhileWorkingKeepsTheRecording()
{
    DictationRig& rig = *m_rig;
    // The answer comes only after 5000 ms, long after the quit below.
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST").delayed(5000));
    rig.record(1.0);
    rig.controller->finishRecording();
    // Waits until the request is on the wire before quitting.
    QTRY_COMPARE(m_gemini->requests("POST").size(), 1);
    QSignalSpy abandoned(m_gemini.get(), &FakeGemini::abandoned);
    rig.controller->shutDown();

    QCOMPARE(rig.state.history().entries.size(), 1);
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::failed);
    QCOMPARE(entry.error, std::optional<QString>("The application was closed before the transcript arrived."));
    QVERIFY(entry.audioFile && entry.audioFile->endsWith(".wav"));
    QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
    QCOMPARE(rig.tempFiles(), QStringList());
    // No failure sound and no notification: quitting is told only in History.
    QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Pop"}));
    QVERIFY(rig.desktop.notifications.isEmpty());
    // The request is dropped on the wire: its late answer never comes.
    QTRY_COMPARE(abandoned.count(), 1);
    QCOMPARE(rig.state.history().entries.size(), 1);
    QCOMPARE(rig.state.history().entries.first().status, HistoryEntry::Status::failed);
}

void TestDictationPipeline::stalledServiceEndsInTime_data()
{
    QTest::addColumn<FakeGemini::Reply>("reply");
    // One reply sends nothing; the other sends a long text in small pieces.
    QTest::newRow("never answers") << FakeGemini::Reply::silence().on("POST");
    QTest::newRow("trickles") << FakeGemini::Reply::text(QString(20000, QLatin1Char('a'))).on("POST").trickled(10);
}

void TestDictationPipeline::stalledServiceEndsInTime()
{
    QFETCH(FakeGemini::Reply, reply);
    DictationRig& rig = *m_rig;
    // Four copies, so each retry meets the same stall.
    for (int i = 0; i < 4; ++i)
        m_gemini->enqueue(reply);
    rig.record(1.0);
    rig.controller->finishRecording();
    QTRY_COMPARE(m_gemini->requests("POST").size(), 1);
    // However the service answers, the dictation is over 180 s on.
    rig.clock.advance(180000);
    QCOMPARE(rig.state.phase(), Phase::failed);
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.status, HistoryEntry::Status::failed);
    QCOMPARE(entry.error, std::optional<QString>(GeminiError::network(GeminiError::Cause::timedOut, {}, true).description()));
    QVERIFY(entry.audioFile);
    QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
    // After the time-out the hotkey no longer counts a recording as going on.
    QVERIFY(!rig.hotkey.externalRecording());
}

void TestDictationPipeline::newNoteIsFiledInOneRequest()
{
    DictationRig& rig = *m_rig;
    Note note;
    rig.state.updateNotes([&](NotesStore& notes) {
        // The starter store, with the new note in its first folder.
        notes = NotesStore::starter();
        note.folderID = notes.folders.first().id;
        notes.notes = {note};
    });
    // One answer holds both the text and the filing, so no second request is needed.
    const QJsonObject answer{{"text", "Buy milk and bread"}, {"kind", "tasks"}, {"topic", "Shopping"},
                             {"folder", "Errands"}};
    m_gemini->enqueue(FakeGemini::Reply::text(QString::fromUtf8(QJsonDocument(answer).toJson())).on("POST"));
    dictate(1.0, false, Target::note(note.id));

    QCOMPARE(m_gemini->requests("POST").size(), 1);
    // No organizing stage: filing came with the transcript.
    QCOMPARE(m_stages, (QList{DictationStage::preparing, DictationStage::trimming, DictationStage::transcribing,
                              DictationStage::finishing}));
    const Note* filed = rig.state.notes().note(note.id);
    QCOMPARE(filed->body, QString("Buy milk and bread"));
    // Tasks take no number here, so the expected title is built with none.
    QCOMPARE(filed->title, NoteFiler::title({NoteFiler::Kind::tasks, "Shopping", "Errands"}, std::nullopt, rig.clock.now()));
    QCOMPARE(rig.state.notes().folders.last().name, QString("Errands"));
    QCOMPARE(filed->folderID, rig.state.notes().folders.last().id);
    QCOMPARE(rig.state.toast()->title, QString("Saved to folder"));
    QCOMPARE(rig.state.doneText(), std::optional<QString>("Added to the note"));
    const HistoryEntry entry = rig.state.history().entries.first();
    QCOMPARE(entry.text, QString("Buy milk and bread"));
    QVERIFY(entry.latency);
    QVERIFY(rig.desktop.inserts.isEmpty());
}

void TestDictationPipeline::speechOnlyModelFilesOnATextModel()
{
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.model = "gemini-3.8-transcribe"; });
    // The known models include a text model the speech-only one can file with.
    rig.state.setModels({"gemini-3.8-transcribe", "gemini-3.8-flash"});
    Note note;
    note.title = "Plans";
    rig.state.updateNotes([&](NotesStore& notes) { notes.notes = {note}; });
    m_gemini->enqueue(FakeGemini::Reply::text("Visit the coast").on("POST"));
    const QJsonObject answer{{"kind", "idea"}, {"topic", "Coast trip"}, {"folder", "Travel"}};
    m_gemini->enqueue(FakeGemini::Reply::text(QString::fromUtf8(QJsonDocument(answer).toJson())).on("POST"));
    dictate(1.0, false, Target::note(note.id));

    const QList<FakeGemini::Request> posts = m_gemini->requests("POST");
    QCOMPARE(posts.size(), 2);
    // The transcript comes from the interactions path, the filing from the text model's path.
    QVERIFY(posts.first().path.endsWith("/interactions"));
    QVERIFY(posts.last().path.contains("gemini-3.8-flash"));
    QCOMPARE(m_stages, (QList{DictationStage::preparing, DictationStage::trimming, DictationStage::transcribing,
                              DictationStage::organizing, DictationStage::finishing}));
    const Note* filed = rig.state.notes().note(note.id);
    QCOMPARE(filed->body, QString("Visit the coast"));
    QCOMPARE(filed->title, QString("Plans")); // only the folder was asked for
    QCOMPARE(rig.state.notes().folders.last().name, QString("Travel"));
    QCOMPARE(filed->folderID, rig.state.notes().folders.last().id);
}

void TestDictationPipeline::speechOnlyModelWithoutTextModelFillsTheNote()
{
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.model = "gemini-3.8-transcribe"; });
    // No text model is known, so filing is not possible.
    rig.state.setModels({"gemini-3.8-transcribe"});
    Note note;
    rig.state.updateNotes([&](NotesStore& notes) { notes.notes = {note}; });
    m_gemini->enqueue(FakeGemini::Reply::text("Call the plumber").on("POST"));
    dictate(1.0, false, Target::note(note.id));

    QCOMPARE(m_gemini->requests("POST").size(), 1);
    QVERIFY(m_gemini->requests("POST").first().path.endsWith("/interactions"));
    QCOMPARE(rig.state.notes().note(note.id)->body, QString("Call the plumber"));
    // The note keeps its empty title, and the log shows no filing failure.
    QCOMPARE(rig.state.notes().note(note.id)->title, QString());
    QVERIFY(!rig.log().contains("note filing failed"));
}

QTEST_MAIN(TestDictationPipeline)
#include "TestDictationPipeline.moc"
