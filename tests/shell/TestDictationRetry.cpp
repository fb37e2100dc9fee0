#include "DictationService.h"

#include <QSignalSpy>

// The retry and key-check actions, with the fake service over loopback: a
// kept recording transcribed again, a retry that fails, and the key check
// with its model list.
class TestDictationRetry final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void retryTranscribesAKeptRecording_data();
    void retryTranscribesAKeptRecording();
    void failedRetryKeepsTheEntry();
    void checkKey();

private:
    // A discarded History entry with its audio kept, made by cancelling.
    HistoryEntry keptRecording();

    std::unique_ptr<FakeGemini> m_gemini;
    std::unique_ptr<DictationRig> m_rig;
};

using DictationService::expanded;
using DictationService::transcript;

void TestDictationRetry::init()
{
    m_gemini = DictationService::start();
    QVERIFY(m_gemini);
    m_rig = std::make_unique<DictationRig>();
    DictationService::configure(*m_rig);
}

void TestDictationRetry::cleanup()
{
    m_rig.reset();
    m_gemini.reset();
    DictationService::stop();
}

HistoryEntry TestDictationRetry::keptRecording()
{
    DictationRig& rig = *m_rig;
    const qsizetype before = rig.state.history().entries.size();
    rig.record(1.5);
    rig.controller->cancelRecording();
    [&] { QTRY_COMPARE(rig.state.history().entries.size(), before + 1); }();
    return rig.state.history().entries.first();
}

void TestDictationRetry::retryTranscribesAKeptRecording_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("keepAudio");
    QTest::addColumn<int>("after");
    QTest::newRow("failed becomes done, audio kept") << int(HistoryEntry::Status::failed) << true
                                                     << int(HistoryEntry::Status::done);
    QTest::newRow("discarded stays discarded, audio deleted") << int(HistoryEntry::Status::discarded) << false
                                                              << int(HistoryEntry::Status::discarded);
}

void TestDictationRetry::retryTranscribesAKeptRecording()
{
    QFETCH(int, status);
    QFETCH(bool, keepAudio);
    QFETCH(int, after);
    DictationRig& rig = *m_rig;
    HistoryEntry entry = keptRecording();
    entry.status = HistoryEntry::Status(status);
    entry.error = "Gemini returned 500: boom";
    entry.offline = true;
    rig.state.updateHistory([&](History& history) { history.update(entry); });
    rig.state.updateConfig([&](Config& config) { config.keepAudio = keepAudio; });
    m_gemini->enqueue(FakeGemini::Reply::text(transcript).on("POST").delayed(100));

    rig.controller->retry(entry.id);
    rig.controller->retry(entry.id); // a second press while one runs does nothing
    QVERIFY(rig.state.retrying().contains(entry.id));
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.retrying().isEmpty(), 20000);

    QCOMPARE(m_gemini->requests("POST").size(), 1);
    QCOMPARE(m_gemini->requests("POST").first().audioMime, QString("audio/wav"));
    const HistoryEntry updated = rig.state.history().entries.first();
    QCOMPARE(updated.id, entry.id);
    QCOMPARE(updated.text, expanded);
    QCOMPARE(int(updated.status), after);
    QCOMPARE(updated.error, std::nullopt);
    QVERIFY(!updated.offline);
    QCOMPARE(updated.date, entry.date);
    QCOMPARE(updated.latency, entry.latency);
    QCOMPARE(updated.audioFile.has_value(), keepAudio);
    QCOMPARE(rig.keptAudio(), keepAudio ? QStringList{*entry.audioFile} : QStringList()); // no trimmed copy left
    QCOMPARE(rig.state.toast()->title, QString("Transcribed"));
    QCOMPARE(rig.state.toast()->detail, QString::fromUtf8("4 words · Editor"));
    QCOMPARE(rig.state.toast()->tone, ToastTone::success);
    QVERIFY(rig.desktop.inserts.isEmpty()); // nothing is typed
    QCOMPARE(rig.state.phase(), Phase::idle);

    rig.controller->retry(QUuid::createUuid()); // unknown: nothing
    QCOMPARE(rig.state.retrying(), QSet<QUuid>());
}

void TestDictationRetry::failedRetryKeepsTheEntry()
{
    DictationRig& rig = *m_rig;
    const HistoryEntry entry = keptRecording();
    m_gemini->enqueue(FakeGemini::Reply::error(401, "API key not valid").on("POST"));
    rig.controller->retry(entry.id);
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.retrying().isEmpty(), 20000);

    // A refused key says where to change it.
    const QString description = QStringLiteral("Gemini did not accept the API key. Check it in Settings → AI and languages.");
    const HistoryEntry updated = rig.state.history().entries.first();
    QCOMPARE(updated.status, HistoryEntry::Status::discarded);
    QCOMPARE(updated.error, std::optional<QString>(description));
    QVERIFY(!updated.offline);
    QCOMPARE(updated.audioFile, entry.audioFile);
    QCOMPARE(rig.keptAudio(), QStringList{*entry.audioFile});
    QCOMPARE(rig.state.toast()->title, QString("Not transcribed"));
    QCOMPARE(rig.state.toast()->detail, description);

    // An entry without audio is not sent.
    HistoryEntry silent = updated;
    silent.audioFile.reset();
    rig.state.updateHistory([&](History& history) { history.update(silent); });
    rig.controller->retry(entry.id);
    QVERIFY(rig.state.retrying().isEmpty());
    QCOMPARE(m_gemini->requests("POST").size(), 1);
}

void TestDictationRetry::checkKey()
{
    DictationRig& rig = *m_rig;
    m_gemini->enqueue(FakeGemini::Reply::models({"gemini-3.8-flash", "gemini-embedding-2", "gemma-4", "gemini-3.8-pro"})
                          .on("GET")
                          .delayed(100));
    rig.state.updateConfig([](Config& config) { config.model = "gemini-retired"; });
    rig.controller->checkKey();
    QCOMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::checking);
    QTRY_COMPARE_WITH_TIMEOUT(rig.state.keyStatus().kind, KeyStatus::Kind::ok, 10000);
    QCOMPARE(rig.state.models(), (QStringList{"gemini-3.8-flash", "gemini-3.8-pro"}));
    QCOMPARE(rig.state.config().model, QString("gemini-3.8-flash"));

    // A check that ends after the key changed leaves everything to the newer one.
    m_gemini->enqueue(FakeGemini::Reply::models({"gemini-9"}).on("GET").delayed(200));
    QSignalSpy replied(m_gemini.get(), &FakeGemini::replied);
    QSignalSpy abandoned(m_gemini.get(), &FakeGemini::abandoned);
    rig.controller->checkKey();
    rig.state.updateConfig([](Config& config) { config.apiKey = "other-key"; });
    QTRY_COMPARE(m_gemini->requests("GET").size(), 2);
    // The stale check's answer went out (or the check was dropped before it);
    // the view's request below goes round after it.
    QTRY_COMPARE(replied.count() + abandoned.count(), 1);
    QCOMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::checking);
    QCOMPARE(rig.state.models(), (QStringList{"gemini-3.8-flash", "gemini-3.8-pro"}));

    // A view's own request: the full list and the pick among all of it (the
    // model set keeps a name without "gemini"), and no state touched.
    rig.state.updateConfig([](Config& config) { config.model = "learnlm-2-flash"; });
    m_gemini->enqueue(FakeGemini::Reply::models({"gemma-4", "learnlm-2-flash", "gemini-3.8-flash"}).on("GET").delayed(100));
    Config asked = rig.state.config();
    asked.apiKey = "view-key";
    std::optional<ModelList> answer;
    rig.controller->listModels(asked, [&answer](const ModelList& list) { answer = list; });
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(m_gemini->requests("GET").last().header("x-goog-api-key"), QByteArray("view-key"));
    QCOMPARE(answer->names, std::optional<QStringList>({"gemini-3.8-flash", "gemma-4", "learnlm-2-flash"}));
    QCOMPARE(answer->pick, std::optional<QString>("learnlm-2-flash"));
    QCOMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::checking);
    QCOMPARE(rig.state.models(), (QStringList{"gemini-3.8-flash", "gemini-3.8-pro"}));

    m_gemini->enqueue(FakeGemini::Reply::error(400, "API key not valid").on("GET"));
    rig.controller->checkKey();
    QTRY_COMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::failed);
    QCOMPARE(rig.state.keyStatus().message, GeminiError::http(400, "API key not valid").description());

    // No key at all: nothing checked (not a failure), at once, and no request.
    qunsetenv("GEMINI_API_KEY");
    rig.state.updateConfig([](Config& config) { config.apiKey.clear(); });
    const qsizetype requests = m_gemini->requests().size();
    rig.controller->checkKey();
    QCOMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::unknown);
    // The next check, with a key, is the only request after it.
    m_gemini->enqueue(FakeGemini::Reply::models({"gemini-3.8-flash"}).on("GET"));
    rig.state.updateConfig([](Config& config) { config.apiKey = "next-key"; });
    rig.controller->checkKey();
    QTRY_COMPARE(rig.state.keyStatus().kind, KeyStatus::Kind::ok);
    QCOMPARE(m_gemini->requests().size(), requests + 1);
    QCOMPARE(m_gemini->requests().last().header("x-goog-api-key"), QByteArray("next-key"));
}

QTEST_MAIN(TestDictationRetry)
#include "TestDictationRetry.moc"
