/*
 * Drives a dictation controller through a DictationRig whose fake service answers over loopback,
 * while the session around it changes mid-dictation. init starts the fake service and a fresh rig,
 * configured per test; cleanup releases the rig, then the service, then stops it. Each test queues
 * a fake reply before the request it answers, records tone with the rig, and waits on the shared
 * state's phase before checking History, typed inserts, sounds, notifications and the rig's log.
 * The dictate helper bundles record, finish and the wait for the working phase to end.
 */
#include "DictationService.h"

#include "shell/HUDView.h"
#include "shell/StaleRecordings.h"

// A dictation as the session around the application changes under it, with
// the fake service over loopback: Escape typed elsewhere while a transcript
// is on its way, the microphone going away mid-recording, the error the tray
// shows until a later dictation or Retry goes well, and a crash right after
// the transcript was filed.
class TestDictationSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void escapeWhileWorkingLeavesTheTranscript();
    void crashAfterFilingLeavesOneEntry();
    void lostMicrophoneEndsTheRecording_data();
    void lostMicrophoneEndsTheRecording();
    void failureMessageGoesWithTheNextSuccess_data();
    void failureMessageGoesWithTheNextSuccess();

private:
    // Records seconds of tone, finishes and waits for the outcome.
    void dictate(double seconds);

    std::unique_ptr<FakeGemini> m_gemini;
    std::unique_ptr<DictationRig> m_rig;
};

using DictationService::expanded;
using DictationService::transcript;

void TestDictationSession::init()
{
    m_gemini = DictationService::start();
    // QVERIFY returns from init on a null service, so the test fails before a rig is built around
    // it.
    QVERIFY(m_gemini);
    m_rig = std::make_unique<DictationRig>();
    DictationService::configure(*m_rig);
}

void TestDictationSession::cleanup()
{
    // The reverse of init's order: the rig goes before the service it was configured against, and
    // the service is stopped last.
    m_rig.reset();
    m_gemini.reset();
    DictationService::stop();
}

void TestDictationSession::dictate(double seconds)
{
    DictationRig& rig = *m_rig;
    rig.record(seconds);
    rig.controller->finishRecording();
    DictationService::waitWhileWorking(rig);
    // A failed QVERIFY here only leaves this helper; the calling test still records the failure
    // but carries on.
    QVERIFY(rig.state.phase() != Phase::working);
}

void TestDictationSession::escapeWhileWorkingLeavesTheTranscript()
{
    DictationRig& rig = *m_rig;
    // The 300 ms delay keeps the transcript in flight long enough for the cancel below to land in
    // the working phase.
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST").delayed(300));
    rig.record(1.0);
    rig.controller->finishRecording();
    // Once the request has reached the fake service the dictation is in the working phase, which
    // is what the cancel must meet.
    QTRY_COMPARE(m_gemini->requests("POST").size(), 1);
    // The talk key no longer hears Escape, and a cancel that comes some other
    // way changes nothing either.
    QVERIFY(!rig.hotkey.externalRecording());
    rig.controller->cancelRecording();
    // A cancel during working is ignored; the delayed reply is still inserted and filed below.
    QCOMPARE(rig.state.phase(), Phase::working);

    QTRY_COMPARE_WITH_TIMEOUT(rig.state.phase(), Phase::idle, 20000);
    QCOMPARE(rig.desktop.inserts.size(), 1);
    QCOMPARE(rig.desktop.inserts.first().text, expanded);
    QCOMPARE(rig.state.history().entries.size(), 1);
    QCOMPARE(rig.state.history().entries.first().status, HistoryEntry::Status::done);
    QCOMPARE(rig.state.history().entries.first().text, expanded);
    // Exactly two sounds, so the ignored cancel played none.
    QCOMPARE(rig.sounds.played, (QStringList{"Tink", "Pop"}));
}

void TestDictationSession::crashAfterFilingLeavesOneEntry()
{
    DictationRig& rig = *m_rig;
    // A 2000 ms delay leaves time to copy the recording before the transcript is filed and the
    // file removed.
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST").delayed(2000));
    rig.record(1.0);
    rig.controller->finishRecording();
    // The log names the recording, e.g. "recorded 1.02s -> kesto-x" captures "kesto-x" as the file
    // name inside the recordings directory.
    const QRegularExpression line("recorded [0-9.]+s -> (kesto-\\S+)");
    QTRY_VERIFY2(line.match(rig.log()).hasMatch(), qPrintable(rig.log()));
    const QRegularExpressionMatch recorded = line.match(rig.log());
    const QString recording = QDir(Config::recordingsDirectory()).filePath(recorded.captured(1));
    const QString copy = recording + QStringLiteral(".copy");
    QVERIFY(QFile::copy(recording, copy));
    QTRY_COMPARE_WITH_TIMEOUT(rig.state.phase(), Phase::idle, 20000);
    QCOMPARE(rig.state.history().entries.size(), 1);

    // A crash between filing the entry and removing the recording leaves
    // it: the next start knows it as that entry's.
    QVERIFY(QFile::rename(copy, recording));
    const StaleRecordings::Outcome outcome = StaleRecordings::tidy(rig.state, QDateTime::currentDateTimeUtc());
    // Nothing recovered and History still one entry: tidy matched the file to the filed entry
    // instead of making a new one, and tempFiles being empty shows it deleted the file.
    QCOMPARE(outcome.recovered, 0);
    QCOMPARE(rig.state.history().entries.size(), 1);
    QCOMPARE(rig.state.history().entries.first().text, expanded);
    QCOMPARE(rig.tempFiles(), QStringList());
}

void TestDictationSession::lostMicrophoneEndsTheRecording_data()
{
    QTest::addColumn<bool>("noiseReduction");
    QTest::addColumn<double>("heard"); // seconds before the microphone went away
    QTest::addColumn<bool>("streamEnded"); // the server ended the stream; the device is still there
    QTest::addColumn<QString>("logLine");
    const QString wentAway = QStringLiteral("the microphone went away during the recording");
    QTest::newRow("what was heard is transcribed") << false << 1.0 << false << wentAway;
    QTest::newRow("with noise reduction") << true << 1.0 << false << wentAway;
    // Whether this row is sent depends on minRecordingMs, computed as sent in the test rather than
    // fixed here.
    QTest::newRow("too short to send") << false << 0.2 << false << wentAway;
    QTest::newRow("the stream ended by the server")
        << false << 1.0 << true << QStringLiteral("the microphone stopped delivering during the recording");
}

void TestDictationSession::lostMicrophoneEndsTheRecording()
{
    QFETCH(bool, noiseReduction);
    QFETCH(double, heard);
    QFETCH(bool, streamEnded);
    QFETCH(QString, logLine);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([&](Config& config) {
        config.noiseReduction = noiseReduction;
        // Trimming is off so the filed duration can be compared with heard within 0.05 s.
        config.trimSilence = false;
    });
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));
    HUDView pill(rig.state, HUDView::Layer::Content, rig.clock);
    rig.record(heard);
    FakeInputStream* stream = rig.backend.lastStream();
    // interrupt ends the stream while the device stays; lose takes the device away, giving the
    // other log line.
    if (streamEnded)
        stream->interrupt();
    else
        stream->lose();
    // The pill says why the recording ended.
    QCOMPARE(pill.accessibleName(), QStringLiteral("The microphone was disconnected"));
    // The three extra seconds must not reach the entry: the duration check below still expects
    // only heard.
    rig.feed(3.0); // the server carries on from elsewhere: none of it is kept
    // The same threshold decides the outcome: heard 1.0 gives 1000 ms and a sent transcript, while
    // heard 0.2 gives 200 ms, which if below minRecordingMs leaves Phase::failed with no POST and
    // no entry.
    const bool sent = heard * 1000 >= rig.state.config().minRecordingMs;
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.phase() != Phase::working && rig.state.phase() != Phase::recording, 20000);

    QVERIFY(rig.log().contains(logLine));
    QCOMPARE(rig.desktop.notifications,
             (QList{std::pair<QString, QString>{"The microphone was disconnected",
                                                "The recording ended there."}}));
    // After the loss the talk key is back to normal and no longer holds a recording.
    QVERIFY(!rig.hotkey.externalRecording());
    if (sent) {
        QCOMPARE(m_gemini->requests("POST").size(), 1);
        QCOMPARE(rig.state.phase(), Phase::idle);
        const HistoryEntry entry = rig.state.history().entries.first();
        QCOMPARE(entry.status, HistoryEntry::Status::done);
        QVERIFY2(qAbs(entry.duration - heard) < 0.05, qPrintable(QString::number(entry.duration)));
        QCOMPARE(rig.desktop.inserts.size(), 1);
    } else {
        QCOMPARE(rig.state.phase(), Phase::failed);
        QCOMPARE(rig.state.message(), QString("The microphone was disconnected"));
        QCOMPARE(pill.accessibleName(), QStringLiteral("The microphone was disconnected"));
        QVERIFY(m_gemini->requests("POST").isEmpty());
        QVERIFY(rig.state.history().entries.isEmpty());
    }

    // Once a microphone is there again, the next dictation records as before.
    rig.clock.advance(DictationController::failedMs);
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));
    rig.record(1.0);
    QVERIFY(!rig.state.microphoneLost());
    rig.controller->finishRecording();
    // Two entries when the first recording was filed, one when it was too short to send.
    QTRY_COMPARE_WITH_TIMEOUT(rig.state.history().entries.size(), sent ? 2 : 1, 20000);
    QCOMPARE(rig.state.history().entries.first().status, HistoryEntry::Status::done);
    QVERIFY2(qAbs(rig.state.history().entries.first().duration - 1.0) < 0.05, "a whole new recording");
}

void TestDictationSession::failureMessageGoesWithTheNextSuccess_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("message"); // what the tray shows afterwards
    QTest::newRow("a dictation succeeds") << "dictate" << QString();
    QTest::newRow("Retry succeeds, still in the failed state") << "retry" << QString();
    QTest::newRow("History is cleared") << "clear" << QString();
    QTest::newRow("a later message stays when History is cleared") << "message then clear"
                                                                    << "Add your Gemini API key in Settings.";
}

void TestDictationSession::failureMessageGoesWithTheNextSuccess()
{
    QFETCH(QString, then);
    QFETCH(QString, message);
    DictationRig& rig = *m_rig;
    // A 403 makes the first dictation fail, leaving a message and a failed History entry to retry.
    m_gemini->enqueue(FakeGemini::Reply::error(403, "Permission denied").on("POST"));
    dictate(1.0);
    QCOMPARE(rig.state.phase(), Phase::failed);
    QVERIFY(!rig.state.message().isEmpty());
    const QUuid failed = rig.state.history().entries.first().id;

    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST"));
    if (then == "dictate") {
        // Without advancing past failedMs the next dictation would start inside the failed phase.
        rig.clock.advance(DictationController::failedMs);
        dictate(1.0);
    } else if (then == "retry") {
        // The retry goes in while the phase is still failed; the queued transcript answers it.
        rig.controller->retry(failed);
        QTRY_VERIFY_WITH_TIMEOUT(rig.state.retrying().isEmpty(), 20000);
        QCOMPARE(rig.state.history().entries.first().status, HistoryEntry::Status::done);
    } else {
        if (then.startsWith("message"))
            rig.state.setMessage("Add your Gemini API key in Settings.");
        // Clearing History drops the failure, and with it its message, but a message set after the
        // failure is kept.
        rig.state.updateHistory([](History& history) { history.clear(); });
    }
    // Empty for the first three rows; the last row keeps the message it set.
    QCOMPARE(rig.state.message(), message);
    QCOMPARE(rig.state.phase(), Phase::idle);
}

QTEST_MAIN(TestDictationSession)
#include "TestDictationSession.moc"
