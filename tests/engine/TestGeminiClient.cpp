/*
 * Runs a Gemini API client against a local fake service. The tests cover how saved settings become
 * client fields, the exact shape of generateContent and interactions requests, and retry and
 * time-out timing on a fake clock. They also cover cancellation, error parsing and its wording in
 * each interface language, model listing and picking, and warm-up connection reuse. Each test gets
 * a fresh data directory and a fresh rig from init, and cleanup tears both down. The client()
 * helper points every client at the rig's transport, and Outcome collects the asynchronous
 * completion so tests can wait with QTRY and check it fired once. The parsing functions
 * (errorMessage, generatedText, interactionText, pickModel) are called directly, without any
 * network.
 */
#include "GeminiTestSupport.h"
#include "TempDataDir.h"
#include "core/Config.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "engine/GeminiClient.h"
#include "engine/GeminiPrompt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using Progress = GeminiProgress;
// Registers the list type so retries_data can use it as a QTest data column; without it addColumn
// would not compile.
Q_DECLARE_METATYPE(QList<GeminiProgress>)

class TestGeminiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before, and cleanup after, every test function and every data row, so no
    // rig, fake clock or queued reply outlives a row.
    void init();
    void cleanup();

    void clientFromSettings_data();
    void clientFromSettings();
    void keyFromEnvironment();

    void generateContentRequest_data();
    void generateContentRequest();
    void interactionsRequest_data();
    void interactionsRequest();

    void retries_data();
    void retries();
    void retryWaitsAreSpaced();
    void cancelDuringWaitSendsNothingMore();
    void cancelDuringRequest();
    void stalledServiceEndsInTime_data();
    void stalledServiceEndsInTime();
    void noKeyFailsBeforeAnything();
    void unreadableAudio();

    void badReplies_data();
    void badReplies();
    void brokenTransfersAreToldInTheInterfaceLanguage_data();
    void brokenTransfersAreToldInTheInterfaceLanguage();

    void errorMessage_data();
    void errorMessage();
    void generatedText_data();
    void generatedText();
    void interactionText_data();
    void interactionText();

    void listModels();
    void listModelsFailures_data();
    void listModelsFailures();
    void pickModel_data();
    void pickModel();
    void warmUp();

private:
    // Builds a client with a fixed key and the given model, sending through the rig; tests call it
    // again for a fresh client rather than reusing one.
    GeminiClient client(const QString& model = QStringLiteral("gemini-3.8-flash")) const;

    std::unique_ptr<TempDataDir> m_data; // for the log
    // Holds the fake service, its fake clock, the transport that reaches it and a temporary folder
    // for audio files.
    std::unique_ptr<GeminiRig> m_rig;
    // Payload written into each audio file and compared byte for byte with what the fake service
    // decoded from the request.
    QByteArray m_audio;
};

void TestGeminiClient::init()
{
    // A new data directory per test, so the log that brokenTransfersAreToldInTheInterfaceLanguage
    // reads belongs to this test.
    m_data = std::make_unique<TempDataDir>();
    m_rig = std::make_unique<GeminiRig>();
    // A QVERIFY failure in init fails the row before the test body runs.
    QVERIFY(m_rig->start());
    // The explicit length of 20 keeps the bytes after the leading zero byte; repeated 50 times the
    // payload is 1000 bytes of non-text data, which exercises base64 and binary transfer.
    m_audio = QByteArray("\0\x01\x02 audio bytes \xff\xfe", 20).repeated(50);
}

void TestGeminiClient::cleanup()
{
    // Teardown runs in the reverse order of creation, rig first.
    m_rig.reset();
    m_data.reset();
}

GeminiClient TestGeminiClient::client(const QString& model) const
{
    Config config;
    // This is the value the request tests expect in the x-goog-api-key header.
    config.apiKey = QStringLiteral("test-key");
    config.model = model;
    GeminiClient client(config);
    // Swapped in after construction so every request goes to the rig's fake service instead of the
    // real root.
    client.transport = m_rig->transport;
    return client;
}

// The rows give the mapping: mode is "smart" when either fillers or corrections is on, else
// "verbatim". Words stay in config order and are kept when their language is selected or they have
// none; with no languages selected, all words are kept.
void TestGeminiClient::clientFromSettings_data()
{
    QTest::addColumn<bool>("fillers");
    QTest::addColumn<bool>("corrections");
    QTest::addColumn<bool>("punctuation");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("vocabulary");

    // The vocabulary holds "Toshkent" (uz-UZ), "Москва" (ru-RU) and "Kesto" (all).
    QTest::newRow("verbatim, punctuation on") << false << false << true << QStringList() << "verbatim"
                                              << QStringList{"Toshkent", "Москва", "Kesto"};
    // Punctuation is carried over on its own and does not change the mode.
    QTest::newRow("verbatim, punctuation off") << false << false << false << QStringList() << "verbatim"
                                               << QStringList{"Toshkent", "Москва", "Kesto"};
    // One of the two cleanup options is enough for "smart"; with uz-UZ selected, the ru-RU word is
    // dropped.
    QTest::newRow("fillers only") << true << false << true << QStringList{"uz-UZ"} << "smart"
                                  << QStringList{"Toshkent", "Kesto"};
    QTest::newRow("corrections only") << false << true << true << QStringList{"ru-RU", "en-US"} << "smart"
                                      << QStringList{"Москва", "Kesto"};
    // en-US has no words of its own, so only the word without a language remains.
    QTest::newRow("language without words") << true << true << true << QStringList{"en-US"} << "smart"
                                            << QStringList{"Kesto"};
}

// Checks the fields a client derives from Config at construction, without sending anything.
void TestGeminiClient::clientFromSettings()
{
    QFETCH(bool, fillers);
    QFETCH(bool, corrections);
    QFETCH(bool, punctuation);
    QFETCH(QStringList, languages);
    QFETCH(QString, mode);
    QFETCH(QStringList, vocabulary);

    Config config;
    config.apiKey = QStringLiteral("saved");
    config.removeFillers = fillers;
    config.resolveCorrections = corrections;
    config.punctuation = punctuation;
    config.languageCodes = languages;
    // Each entry is an id, a word and a language code; the empty code on the third entry marks a
    // word meant for every language.
    config.vocabulary = {{QUuid::createUuid(), QStringLiteral("Toshkent"), QStringLiteral("uz-UZ")},
                         {QUuid::createUuid(), QStringLiteral("Москва"), QStringLiteral("ru-RU")},
                         {QUuid::createUuid(), QStringLiteral("Kesto"), QString()}};
    // Made const to show that reading the derived fields needs no call that changes the client.
    const GeminiClient client(config);
    QCOMPARE(client.apiKey, QStringLiteral("saved"));
    QCOMPARE(client.transcriptionMode, mode);
    QCOMPARE(client.punctuation, punctuation);
    QCOMPARE(client.languageCodes, languages);
    QCOMPARE(client.customVocabulary, vocabulary);
}

// Sets and clears GEMINI_API_KEY around two clients built from a Config whose key is empty, then
// puts the earlier value back.
void TestGeminiClient::keyFromEnvironment()
{
    const QByteArray previous = qgetenv("GEMINI_API_KEY");
    qputenv("GEMINI_API_KEY", "from-env");
    Config config;
    // With no saved key, the client takes the key from the environment.
    QCOMPARE(GeminiClient(config).apiKey, QStringLiteral("from-env"));
    qunsetenv("GEMINI_API_KEY");
    // With neither source there is no key, and the client keeps it empty rather than failing at
    // construction.
    QVERIFY(GeminiClient(config).apiKey.isEmpty());
    // qgetenv returns empty for an unset variable, so only a non-empty earlier value is put back.
    if (!previous.isEmpty())
        qputenv("GEMINI_API_KEY", previous);
}

// The rows fix the URL as /v1beta/models/<model>:generateContent and the mime type from the file
// extension. Only a generation-3 model with a non-empty thinking level gets a thinkingConfig;
// every request gets temperature 0.
void TestGeminiClient::generateContentRequest_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("thinking");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("generationConfig");

    // An .m4a file is sent as audio/mp4.
    QTest::newRow("m4a, thinking") << "gemini-3.8-flash" << "low" << "speech.m4a"
                                   << "/v1beta/models/gemini-3.8-flash:generateContent" << "audio/mp4"
                                   << R"({"temperature":0,"thinkingConfig":{"thinkingLevel":"low"}})";
    // The extension is matched without regard to case.
    QTest::newRow("upper-case M4A") << "gemini-3-pro" << "low" << "speech.M4A"
                                    << "/v1beta/models/gemini-3-pro:generateContent" << "audio/mp4"
                                    << R"({"temperature":0,"thinkingConfig":{"thinkingLevel":"low"}})";
    // A generation-2 model gets no thinkingConfig even with thinking set to "high"; only the last
    // extension counts, so speech.trimmed.wav is audio/wav.
    QTest::newRow("wav, generation 2") << "gemini-2.5-flash" << "high" << "speech.trimmed.wav"
                                       << "/v1beta/models/gemini-2.5-flash:generateContent" << "audio/wav"
                                       << R"({"temperature":0})";
    // Generation 1 likewise gets no thinkingConfig.
    QTest::newRow("generation 1") << "gemini-1.5-pro" << "low" << "speech.wav"
                                  << "/v1beta/models/gemini-1.5-pro:generateContent" << "audio/wav"
                                  << R"({"temperature":0})";
    // An empty thinking level drops thinkingConfig, and a file with no extension falls back to
    // audio/wav.
    QTest::newRow("no extension, no thinking") << "gemini-3.8-flash" << "" << "speech"
                                               << "/v1beta/models/gemini-3.8-flash:generateContent" << "audio/wav"
                                               << R"({"temperature":0})";
    // "/", space and "?" are percent-encoded as %2F, %20 and %3F, so the model name stays a single
    // path segment.
    QTest::newRow("name with reserved characters")
        << "tuned/my model?" << "low" << "speech.m4a" << "/v1beta/models/tuned%2Fmy%20model%3F:generateContent"
        << "audio/mp4" << R"({"temperature":0,"thinkingConfig":{"thinkingLevel":"low"}})";
}

void TestGeminiClient::generateContentRequest()
{
    QFETCH(QString, model);
    QFETCH(QString, thinking);
    QFETCH(QString, file);
    QFETCH(QString, path);
    QFETCH(QString, mime);
    QFETCH(QString, generationConfig);

    // thinkingLevel is a plain field, so it can be changed after construction for this row.
    GeminiClient gemini = client(model);
    gemini.thinkingLevel = thinking;
    // The leading spaces and the trailing newline check that the transcript is trimmed: "  Salom,
    // dunyo.\n" must come back as "Salom, dunyo.".
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("  Salom, dunyo.\n")));
    Outcome<QString> outcome;
    // The rig's audio file is named after the row so its extension drives the mime type; {} passes
    // no progress callback.
    gemini.transcribe(m_rig->audio(file, m_audio), {}, outcome.done());
    // QTRY_VERIFY runs the event loop until the asynchronous completion has arrived or the QtTest
    // time-out expires.
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), QStringLiteral("Salom, dunyo."));

    const QList<FakeGemini::Request> requests = m_rig->service.requests();
    // A successful first answer means exactly one attempt.
    QCOMPARE(requests.size(), 1);
    const FakeGemini::Request& request = requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.header("x-goog-api-key"), QByteArray("test-key"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    // The fake service decodes the inline base64, so this compares the bytes that arrived with
    // those written.
    QCOMPARE(request.audio, m_audio);
    QCOMPARE(request.audioMime, mime);

    // QJsonObject keeps its keys sorted, so an exact list also proves that no other top-level
    // field was sent.
    QCOMPARE(request.body.keys(), (QStringList{"contents", "generationConfig"}));
    const QJsonArray contents = request.body.value("contents").toArray();
    QCOMPARE(contents.size(), 1);
    QCOMPARE(contents.first()["role"].toString(), QStringLiteral("user"));
    const QJsonArray parts = contents.first()["parts"].toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().keys(), QStringList{"text"});
    // The prompt text is whatever instructions() builds with the plain closing, so this test does
    // not depend on its wording.
    QCOMPARE(parts.at(0)["text"].toString(), gemini.instructions(GeminiPrompt::plainClosing()));
    QCOMPARE(parts.at(1).toObject().keys(), QStringList{"inline_data"});
    // Base64 in one piece, no line breaks.
    QCOMPARE(parts.at(1)["inline_data"]["data"].toString(), QString::fromLatin1(m_audio.toBase64()));
    // Compact QJsonDocument output writes keys in sorted order, which is why each expected string
    // is written with its keys sorted.
    QCOMPARE(QJsonDocument(request.body.value("generationConfig").toObject()).toJson(QJsonDocument::Compact),
             generationConfig.toUtf8());
}

// The rows show that language_codes appears only when languages are set, and that mode follows the
// same rule as in clientFromSettings.
void TestGeminiClient::interactionsRequest_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("fillers");
    QTest::addColumn<QString>("config");

    QTest::newRow("no language, verbatim") << QStringList() << false
                                           << R"({"custom_vocabulary":["Kesto"],"mode":"verbatim"})";
    QTest::newRow("languages, smart")
        << QStringList{"uz-UZ", "ru-RU"} << true
        << R"({"custom_vocabulary":["Kesto","Toshkent"],"language_codes":["uz-UZ","ru-RU"],"mode":"smart"})";
}

// Uses a model named for transcription, which the test expects to go to the interactions endpoint
// with a transcription_config instead of generateContent.
void TestGeminiClient::interactionsRequest()
{
    QFETCH(QStringList, languages);
    QFETCH(bool, fillers);
    QFETCH(QString, config);

    Config settings;
    settings.apiKey = QStringLiteral("test-key");
    settings.model = QStringLiteral("gemini-3-transcribe");
    // A thinking level is set, yet the expected generation_config holds only transcription_config,
    // so none is sent for this model.
    settings.thinkingLevel = QStringLiteral("low");
    settings.removeFillers = fillers;
    settings.resolveCorrections = false;
    settings.languageCodes = languages;
    settings.vocabulary = {{QUuid::createUuid(), QStringLiteral("Kesto"), QString()},
                           {QUuid::createUuid(), QStringLiteral("Toshkent"), QStringLiteral("uz-UZ")}};
    // With no languages every word would be kept, so the uz-UZ word is removed to leave just
    // "Kesto" for the first row.
    if (languages.isEmpty())
        settings.vocabulary.removeLast();
    GeminiClient gemini(settings);
    gemini.transport = m_rig->transport;

    // Holds a thought step with no content and an audio part with no text; only the text parts
    // count. " Salom" + " dunyo " gives " Salom dunyo ", which is trimmed to "Salom dunyo".
    m_rig->service.enqueue(FakeGemini::Reply::raw(
        200, R"({"steps":[{"content":[{"type":"text","text":" Salom"}]},{"type":"thought"},)"
             R"({"content":[{"type":"text","text":" dunyo "},{"type":"audio"}]}]})"));
    Outcome<QString> outcome;
    gemini.transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio), {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), QStringLiteral("Salom dunyo"));

    const FakeGemini::Request request = m_rig->service.requests().first();
    QCOMPARE(request.path, QStringLiteral("/v1beta/interactions"));
    QCOMPARE(request.header("x-goog-api-key"), QByteArray("test-key"));
    // Sorted keys again: exactly these three fields and nothing else.
    QCOMPARE(request.body.keys(), (QStringList{"generation_config", "input", "model"}));
    QCOMPARE(request.body["model"].toString(), QStringLiteral("gemini-3-transcribe"));
    const QJsonArray input = request.body["input"].toArray();
    QCOMPARE(input.size(), 1);
    // The audio input carries its data and mime_type inline beside its type.
    QCOMPARE(input.first().toObject().keys(), (QStringList{"data", "mime_type", "type"}));
    QCOMPARE(input.first()["type"].toString(), QStringLiteral("audio"));
    QCOMPARE(request.audio, m_audio);
    QCOMPARE(request.audioMime, QStringLiteral("audio/mp4"));
    QCOMPARE(request.body["generation_config"].toObject().keys(), QStringList{"transcription_config"});
    QCOMPARE(QJsonDocument(request.body["generation_config"]["transcription_config"].toObject())
                 .toJson(QJsonDocument::Compact),
             config.toUtf8());
}

// statuses are answered in order and sent counts the requests. progress lists one sending per
// attempt with a retrying between attempts, and failure is the expected description.
void TestGeminiClient::retries_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QList<Progress>>("progress");
    QTest::addColumn<QString>("failure"); // "" for success

    using P = Progress;
    // 503 is retried; the third attempt succeeds after two waits.
    QTest::newRow("503, 503, 200") << QList<int>{503, 503, 200} << 3
                                   << QList<P>{P::sending, P::retrying, P::sending, P::retrying, P::sending} << "";
    // 429 is retried too, but four attempts is the limit: four sends, three waits, then the last
    // error.
    QTest::newRow("429 four times")
        << QList<int>{429, 429, 429, 429} << 4
        << QList<P>{P::sending, P::retrying, P::sending, P::retrying, P::sending, P::retrying, P::sending}
        << "Gemini returned 429: status 429";
    // 400 is not retried, so the queued 200 is never used.
    QTest::newRow("400 at once") << QList<int>{400, 200} << 1 << QList<P>{P::sending}
                                 << "Gemini returned 400: status 400";
    QTest::newRow("401 at once") << QList<int>{401} << 1 << QList<P>{P::sending} << "Gemini returned 401: status 401";
    QTest::newRow("404 at once") << QList<int>{404} << 1 << QList<P>{P::sending} << "Gemini returned 404: status 404";
    // A 500 is retried, but the 403 that follows ends the call at once.
    QTest::newRow("500 then 403") << QList<int>{500, 403} << 2 << QList<P>{P::sending, P::retrying, P::sending}
                                  << "Gemini returned 403: status 403";
    // Only 200 counts as success, so a 201 is treated as an HTTP failure.
    QTest::newRow("201 is no success") << QList<int>{201} << 1 << QList<P>{P::sending}
                                       << "Gemini returned 201: status 201";
}

void TestGeminiClient::retries()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, sent);
    QFETCH(QList<Progress>, progress);
    QFETCH(QString, failure);

    for (const int status : statuses) {
        // Only a 200 gets a text body; every other status gets an error whose message is "status
        // <code>", which the expected descriptions quote.
        m_rig->service.enqueue(status == 200
                                   ? FakeGemini::Reply::text(QStringLiteral("third time"))
                                   : FakeGemini::Reply::error(status, QStringLiteral("status %1").arg(status)));
    }
    QList<Progress> reported;
    Outcome<QString> outcome;
    client().transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio),
                        [&](Progress p) { reported << p; }, outcome.done());
    // Drives the call to its end, passing the retry waits on the fake clock.
    QVERIFY(m_rig->finishPassingWaits(outcome));
    QCOMPARE(m_rig->service.requests().size(), sent);
    QCOMPARE(reported, progress);
    // The completion callback fires exactly once, however many attempts came before it.
    QCOMPARE(outcome.calls, 1);
    if (failure.isEmpty())
        QCOMPARE(outcome.value(), QStringLiteral("third time"));
    else
        QCOMPARE(outcome.error().description(), failure);
    // Every retry resends the first attempt's body byte for byte.
    for (const FakeGemini::Request& request : m_rig->service.requests())
        QCOMPARE(request.rawBody, m_rig->service.requests().first().rawBody);
}

// Four 503s give three waits of 400, 1200 and 3000 ms, 4600 ms in all, before the fourth and last
// attempt fails.
void TestGeminiClient::retryWaitsAreSpaced()
{
    for (int i = 0; i < 4; ++i)
        m_rig->service.enqueue(FakeGemini::Reply::error(503, QStringLiteral("busy")));
    Outcome<QString> outcome;
    int waits = 0;
    client().transcribe(m_rig->audio(QStringLiteral("a.wav"), m_audio),
                        [&waits](Progress p) { waits += p == Progress::retrying; }, outcome.done());
    const QList<int> spacing{400, 1200, 3000};
    for (int i = 0; i < spacing.size(); ++i) {
        const int wait = spacing.at(i);
        QTRY_COMPARE(waits, i + 1);
        // During a wait the only timer running is the wait's own.
        QCOMPARE(m_rig->clock.pendingTimers(), 1);
        const int before = int(m_rig->service.requests().size());
        // Stopping 1 ms short shows that no attempt starts before its full wait has passed.
        m_rig->clock.advance(wait - 1);
        // Still the wait's own timer, a moment away: no attempt has started
        // (one would wait for its answer instead).
        QCOMPARE(m_rig->clock.nextDueIn(), std::optional<qint64>(1));
        QCOMPARE(m_rig->service.requests().size(), before);
        // The final millisecond fires the wait, and the next request reaches the service.
        m_rig->clock.advance(1);
        QTRY_COMPARE(m_rig->service.requests().size(), before + 1);
    }
    QTRY_VERIFY(outcome.finished());
    // After the last wait the fourth 503 ends the call with that status and its message.
    QCOMPARE(outcome.error(), GeminiError::http(503, QStringLiteral("busy")));
    // No timer is left behind once the call has ended.
    QCOMPARE(m_rig->clock.pendingTimers(), 0);
}

// Cancels while the client waits to retry after a 503, then checks that the wait's timer is gone
// and that no second attempt is ever sent.
void TestGeminiClient::cancelDuringWaitSendsNothingMore()
{
    m_rig->service.enqueue(FakeGemini::Reply::error(503, QStringLiteral("busy")));
    Outcome<QString> outcome;
    bool waiting = false;
    const GeminiCall call = client().transcribe(m_rig->audio(QStringLiteral("a.wav"), m_audio),
                                                [&waiting](Progress p) { waiting = p == Progress::retrying; },
                                                outcome.done());
    QTRY_VERIFY(waiting);
    QCOMPARE(m_rig->clock.pendingTimers(), 1);
    QVERIFY(call.isRunning());
    // Cancel completes the call at once: the error is already there without running the event
    // loop.
    call.cancel();
    QVERIFY(!call.isRunning());
    QCOMPARE(outcome.error(), GeminiError::cancelled());
    QCOMPARE(m_rig->clock.pendingTimers(), 0);
    // 5000 ms is past the first wait, so a timer left behind would have fired a new attempt here.
    m_rig->clock.advance(5000);
    // A second cancel after the call has ended does nothing; the calls count below stays at 1.
    call.cancel();
    // Uses a fresh client to confirm that the next request the service sees after the one already
    // sent is that client's, so the cancelled call sent nothing more.
    QVERIFY(m_rig->onlyTheNextRequestFollows(client(), 1));
    QCOMPARE(outcome.calls, 1);
}

void TestGeminiClient::cancelDuringRequest()
{
    // A delayed answer keeps the request open long enough to cancel it mid-flight.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("late")).delayed(300));
    Outcome<QString> outcome;
    const GeminiCall call = client().transcribe(m_rig->audio(QStringLiteral("a.wav"), m_audio), {}, outcome.done());
    // Waits until the request has really reached the service before cancelling.
    QTRY_COMPARE(m_rig->service.requests().size(), 1);
    // The spy is set up before cancelling so the abandon signal is not missed.
    QSignalSpy abandoned(&m_rig->service, &FakeGemini::abandoned);
    call.cancel();
    QCOMPARE(outcome.error(), GeminiError::cancelled());
    // The request is dropped on the wire: the late answer never comes.
    QTRY_COMPARE(abandoned.count(), 1);
    // The late answer produces no second completion.
    QCOMPARE(outcome.calls, 1);
}

// Two ways a service can stall without ever failing: it never answers, or it answers too slowly.
void TestGeminiClient::stalledServiceEndsInTime_data()
{
    QTest::addColumn<FakeGemini::Reply>("reply");
    QTest::newRow("never answers") << FakeGemini::Reply::silence();
    // A byte every 10 ms: never silent long enough for a transfer time-out,
    // and nowhere near done before the test is.
    QTest::newRow("trickles") << FakeGemini::Reply::text(QString(20000, QLatin1Char('a'))).trickled(10);
}

// Checks the 120 s limit per attempt and the 180 s limit on the whole call on the fake clock; both
// rows end the same way.
void TestGeminiClient::stalledServiceEndsInTime()
{
    QFETCH(FakeGemini::Reply, reply);
    // Four replies are queued, but only two are ever used because the overall limit cuts the call
    // short.
    for (int i = 0; i < 4; ++i)
        m_rig->service.enqueue(reply);
    Outcome<QString> outcome;
    QList<Progress> reported;
    client().transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio), [&](Progress p) { reported << p; },
                        outcome.done());
    FakeClock& clock = m_rig->clock;
    QTRY_COMPARE(m_rig->service.requests().size(), 1);
    // An attempt ends 120 s after it was sent, however the bytes come.
    clock.advance(119999);
    // The per-attempt timer is 1 ms from firing, and the failure is not yet reported.
    QCOMPARE(clock.nextDueIn(), std::optional<qint64>(1));
    QCOMPARE(reported, QList<Progress>{Progress::sending});
    clock.advance(1);
    // At 120 s the first attempt is given up and a retry is reported, without an event loop run.
    QCOMPARE(reported, (QList<Progress>{Progress::sending, Progress::retrying}));
    // The first retry wait is 400 ms, so the second attempt is sent at 120400 ms.
    clock.advance(400);
    QTRY_COMPARE(m_rig->service.requests().size(), 2);
    // The second has what is left of 180 s; no third attempt starts.
    clock.advance(180000 - 120400 - 1);
    QCOMPARE(clock.nextDueIn(), std::optional<qint64>(1));
    QVERIFY(!outcome.finished());
    clock.advance(1);
    // Reaching the overall limit ends the call on the spot.
    QVERIFY(outcome.finished());
    // A stall is reported as a network error whose cause is a time-out.
    QCOMPARE(outcome.error().kind, GeminiError::Kind::network);
    QCOMPARE(outcome.error().cause, GeminiError::Cause::timedOut);
    QCOMPARE(clock.pendingTimers(), 0);
    // Two requests were sent in all, and nothing more follows them.
    QVERIFY(m_rig->onlyTheNextRequestFollows(client(), 2));
}

// With no key, transcribe, listModels and warmUp must each give up before touching the file or the
// network.
void TestGeminiClient::noKeyFailsBeforeAnything()
{
    GeminiClient gemini = client();
    // The key is cleared after construction, so no environment value can fill it in.
    gemini.apiKey.clear();
    Outcome<QString> transcript;
    Outcome<QStringList> models;
    // The path does not exist, yet the error is noApiKey rather than fileUnreadable, so the key is
    // checked first.
    gemini.transcribe(QStringLiteral("/nonexistent/audio.m4a"), {}, transcript.done());
    gemini.listModels(models.done());
    // warmUp has no callback; it is checked only by the absence of any request.
    gemini.warmUp();
    // Never inside the call that started it.
    QVERIFY(!transcript.finished());
    QTRY_VERIFY(transcript.finished() && models.finished());
    // The description tells the user both places a key can come from.
    QCOMPARE(transcript.error().description(), QStringLiteral("No API key. Add it in Settings, or set GEMINI_API_KEY."));
    QCOMPARE(models.error(), GeminiError::noApiKey());
    QVERIFY(m_rig->onlyTheNextRequestFollows(client(), 0));
}

// The file is never written, so reading it fails and nothing is sent.
void TestGeminiClient::unreadableAudio()
{
    Outcome<QString> outcome;
    client().transcribe(m_rig->folder.filePath(QStringLiteral("missing.m4a")), {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.error().kind, GeminiError::Kind::fileUnreadable);
    QVERIFY(m_rig->service.requests().isEmpty());
}

// Rows pair a reply with the expected attempt count, error kind and, where given, message.
void TestGeminiClient::badReplies_data()
{
    QTest::addColumn<FakeGemini::Reply>("reply");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    // Roughly 1.2 MB of HTML ("Bad gateway " is 12 bytes, repeated 100000 times).
    const QByteArray html = "<html><body>" + QByteArray("Bad gateway ").repeated(100000) + "</body></html>";
    // A 200 with a body that is not JSON is not retried.
    QTest::newRow("not JSON") << FakeGemini::Reply::raw(200, "Salom, dunyo", "text/plain") << 1
                              << int(GeminiError::Kind::invalidJson) << "";
    QTest::newRow("empty body") << FakeGemini::Reply::raw(200, "") << 1 << int(GeminiError::Kind::invalidJson) << "";
    // Valid JSON that is not an object is a bad response, not a JSON error.
    QTest::newRow("JSON array") << FakeGemini::Reply::raw(200, "[1, 2]") << 1 << int(GeminiError::Kind::badResponse)
                                << "not an object";
    // A body cut off mid-transfer and a dropped connection are both network errors and are retried
    // up to the four-attempt limit.
    QTest::newRow("cut off mid-body") << FakeGemini::Reply::text(QStringLiteral("half of it")).cutOff(20) << 4
                                      << int(GeminiError::Kind::network) << "";
    QTest::newRow("dropped connection") << FakeGemini::Reply::dropped() << 4 << int(GeminiError::Kind::network) << "";
    // An HTTP error keeps the whole HTML body as its message, however large.
    QTest::newRow("huge HTML error body") << FakeGemini::Reply::raw(400, html, "text/html") << 1
                                          << int(GeminiError::Kind::http) << QString::fromLatin1(html);
}

void TestGeminiClient::badReplies()
{
    QFETCH(FakeGemini::Reply, reply);
    QFETCH(int, attempts);
    QFETCH(int, kind);
    QFETCH(QString, message);

    // The fallback answers every request, so each retry meets the same reply.
    m_rig->service.setFallback(reply);
    int sent = 0;
    Outcome<QString> outcome;
    client().transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio),
                        [&](Progress p) { sent += p == Progress::sending; }, outcome.done());
    QVERIFY(m_rig->finishPassingWaits(outcome));
    QCOMPARE(sent, attempts);
    // Qt itself may send a request once more on a fresh connection when the
    // first one closed without an answer.
    QVERIFY(m_rig->service.requests().size() >= attempts);
    QCOMPARE(int(outcome.error().kind), kind);
    // An empty message column leaves the message unchecked.
    if (!message.isEmpty())
        QCOMPARE(outcome.error().message, message);
    // Every failure has some description for the user.
    QVERIFY(!outcome.error().description().isEmpty());
}

// A refused connection and a dropped one must each be described in the selected interface
// language, while the log names the Qt network error in English.
void TestGeminiClient::brokenTransfersAreToldInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("refused"); // else the service drops the connection
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");

    QTest::newRow("refused, English") << "en" << true << "Could not reach Gemini: the connection was refused."
                                      << "ConnectionRefusedError";
    QTest::newRow("refused, Russian") << "ru" << true << "Не удалось связаться с Gemini: соединение отклонено."
                                      << "ConnectionRefusedError";
    QTest::newRow("dropped, Russian") << "ru" << false << "Не удалось связаться с Gemini: соединение прервалось."
                                      << "RemoteHostClosedError";
    QTest::newRow("dropped, Uzbek") << "uz" << false << "Gemini bilan bogʻlanib boʻlmadi: aloqa uzilib qoldi."
                                    << "RemoteHostClosedError";
}

void TestGeminiClient::brokenTransfersAreToldInTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, refused);
    QFETCH(QString, logged);

    // As the application loads it, Qt's own texts included.
    L10n::install(language);
    // The guard puts English back even when a failed QVERIFY returns early, so later tests are not
    // left in another language.
    const auto english = qScopeGuard([] { L10n::install(QStringLiteral("en")); });
    if (refused) {
        // A loopback port that was open a moment ago and is closed now.
        QTcpServer closed;
        // The server goes out of scope at the end of this block, which closes the port before the
        // request is sent.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_rig->transport.root = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else {
        // Without a refused port, the fake service drops every connection instead.
        m_rig->service.setFallback(FakeGemini::Reply::dropped());
    }

    Outcome<QString> outcome;
    client().transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio), {}, outcome.done());
    QVERIFY(m_rig->finishPassingWaits(outcome));
    const QString description = outcome.error().description();
    // QTEST compares the description with the "text" column of the current row.
    QTEST(description, "text");
    if (language == QStringLiteral("ru")) {
        // Apart from the service name, the Russian text may hold no Latin letters, which shows
        // that Qt's own part of the message was translated as well.
        QVERIFY2(!QString(description).remove(QStringLiteral("Gemini")).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(description));
    }
    // The log stays English: the network layer's error by its name.
    Log::flush();
    const QString log = QString::fromUtf8(m_data->read(QStringLiteral("kesto.log")));
    // The logged name is the QNetworkReply error enum value, for example ConnectionRefusedError.
    QVERIFY2(log.contains(QStringLiteral("gemini request failed: ") + logged), qPrintable(log));
    // No Cyrillic at all: the log is never translated, even with Russian selected.
    QVERIFY2(!log.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(log));
}

// errorMessage takes error.message from a service JSON body when it is a string, and otherwise
// returns the body unchanged.
void TestGeminiClient::errorMessage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    QTest::newRow("service error") << QByteArray(R"({"error":{"code":400,"message":"API key not valid."}})")
                                   << "API key not valid.";
    // The body is kept whole, leading spaces and trailing newline included.
    QTest::newRow("HTML kept whole") << QByteArray("  <html>502 Bad Gateway</html>\n")
                                     << "  <html>502 Bad Gateway</html>\n";
    // A JSON error with no message, or a message that is not text, also falls back to the raw
    // body.
    QTest::newRow("error without message") << QByteArray(R"({"error":{"code":500}})") << R"({"error":{"code":500}})";
    QTest::newRow("message not text") << QByteArray(R"({"error":{"message":42}})") << R"({"error":{"message":42}})";
    QTest::newRow("empty") << QByteArray() << "";
    // Bytes that are not valid UTF-8 give the fixed text "unknown error" instead.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\xc3") << "unknown error";
}

void TestGeminiClient::errorMessage()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QCOMPARE(GeminiClient::errorMessage(body), message);
}

// The rows pin down how the first candidate's parts become a transcript and which failure is shown
// when none do.
void TestGeminiClient::generatedText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");        // the transcript, or
    QTest::addColumn<QString>("description"); // the failure shown

    QTest::newRow("parts joined, outer spaces trimmed")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":" Salom, "},{"text":"dunyo. "}]}}]})")
        << "Salom, dunyo." << "";
    // Parts marked as thought and parts without text are skipped; the rest are joined as they are,
    // giving "Hello there".
    QTest::newRow("thought parts dropped")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"hmm","thought":true},)"
                      R"({"text":"Hello","thought":false},{"inline_data":{}},{"text":" there"}]}}]})")
        << "Hello there" << "";
    QTest::newRow("only the first candidate")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"one"}]}},{"content":{"parts":[{"text":"two"}]}}]})")
        << "one" << "";
    // When only a thought remains, a STOP reason is reported as no text.
    QTest::newRow("only a thought, STOP")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"x","thought":true}]},"finishReason":"STOP"}]})")
        << "" << "Gemini returned no text.";
    // A MAX_TOKENS reason is reported as an unreadable response that names the reason.
    QTest::newRow("only a thought, MAX_TOKENS")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"x","thought":true}]},"finishReason":"MAX_TOKENS"}]})")
        << "" << "Could not read the Gemini response: finishReason MAX_TOKENS";
    QTest::newRow("no content, no reason") << QByteArray(R"({"candidates":[{}]})") << "" << "Gemini returned no text.";
    QTest::newRow("blocked prompt")
        << QByteArray(R"({"promptFeedback":{"blockReason":"SAFETY"}})") << ""
        << "Could not read the Gemini response: blocked (SAFETY)";
    // A block reason is reported even when the candidates list is present but empty.
    QTest::newRow("empty candidates, blocked")
        << QByteArray(R"({"candidates":[],"promptFeedback":{"blockReason":"OTHER"}})") << ""
        << "Could not read the Gemini response: blocked (OTHER)";
    // Candidates that are not objects give no text rather than a read error.
    QTest::newRow("candidates not objects") << QByteArray(R"({"candidates":["text"]})") << ""
                                            << "Gemini returned no text.";
    QTest::newRow("empty object") << QByteArray("{}") << "" << "Gemini returned no text.";
    QTest::newRow("top level array") << QByteArray("[]") << "" << "Could not read the Gemini response: not an object";
}

void TestGeminiClient::generatedText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, description);
    const GeminiResult<QString> result = GeminiClient::generatedText(body);
    // An empty text column marks a row that must fail, so only the description is checked.
    if (text.isEmpty())
        QCOMPARE(result.error.description(), description);
    else
        QCOMPARE(*result.value, text);
}

// interactionText joins the text parts of every step in order and trims only the ends.
void TestGeminiClient::interactionText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    QTest::newRow("steps in order")
        << QByteArray(R"({"steps":[{"content":[{"text":"a "}]},{"content":[{"text":"b"},{"text":1}]}]})") << "a b" << "";
    QTest::newRow("no steps") << QByteArray(R"({"id":"x"})") << "" << "Gemini returned no text.";
    // One step that is not an object makes the whole body count as no text, even though the second
    // step holds "a".
    QTest::newRow("steps not objects") << QByteArray(R"({"steps":[1,{"content":[{"text":"a"}]}]})") << ""
                                       << "Gemini returned no text.";
    QTest::newRow("not an object") << QByteArray("[]") << "" << "Could not read the Gemini response: not an object";
}

void TestGeminiClient::interactionText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, description);
    const GeminiResult<QString> result = GeminiClient::interactionText(body);
    if (text.isEmpty())
        QCOMPARE(result.error.description(), description);
    else
        QCOMPARE(*result.value, text);
}

// From names "models/b", a nameless entry and "models/a", the expected list is ["a", "b"]: prefix
// stripped, nameless entry dropped, sorted.
void TestGeminiClient::listModels()
{
    m_rig->service.enqueue(FakeGemini::Reply::raw(
        200, R"({"models":[{"name":"models/b"},{"displayName":"nameless"},{"name":"models/a"}],"nextPageToken":"t"})"));
    Outcome<QStringList> outcome;
    client().listModels(outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), (QStringList{"a", "b"}));
    const FakeGemini::Request request = m_rig->service.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/v1beta/models"));
    // One page of up to 200 is asked for; the nextPageToken in the reply is not followed, so only
    // one request is made.
    QCOMPARE(request.query, QStringLiteral("pageSize=200"));
    QCOMPARE(request.header("x-goog-api-key"), QByteArray("test-key"));
    QCOMPARE(m_rig->service.requests().size(), 1);
}

// Unlike transcribe, listModels retries nothing, not even a 503.
void TestGeminiClient::listModelsFailures_data()
{
    QTest::addColumn<FakeGemini::Reply>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("key refused, no retry") << FakeGemini::Reply::error(403, QStringLiteral("API key not valid."))
                                           << int(GeminiError::Kind::http) << "API key not valid.";
    QTest::newRow("server error, no retry") << FakeGemini::Reply::error(503, QStringLiteral("busy"))
                                            << int(GeminiError::Kind::http) << "busy";
    QTest::newRow("no models field") << FakeGemini::Reply::raw(200, R"({"items":[]})")
                                     << int(GeminiError::Kind::badResponse) << "no models field";
    // Models that are not objects, and a top-level array, give the same "no models field" message.
    QTest::newRow("models not objects") << FakeGemini::Reply::raw(200, R"({"models":["a"]})")
                                        << int(GeminiError::Kind::badResponse) << "no models field";
    QTest::newRow("array") << FakeGemini::Reply::raw(200, "[]") << int(GeminiError::Kind::badResponse)
                           << "no models field";
    QTest::newRow("not JSON") << FakeGemini::Reply::raw(200, "<html>") << int(GeminiError::Kind::invalidJson) << "";
    QTest::newRow("dropped") << FakeGemini::Reply::dropped() << int(GeminiError::Kind::network) << "";
}

void TestGeminiClient::listModelsFailures()
{
    QFETCH(FakeGemini::Reply, reply);
    QFETCH(int, kind);
    QFETCH(QString, message);

    m_rig->service.setFallback(reply);
    Outcome<QStringList> outcome;
    client().listModels(outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(int(outcome.error().kind), kind);
    if (!message.isEmpty())
        QCOMPARE(outcome.error().message, message);
    // For network failures Qt may resend on a fresh connection, so the request count is checked
    // only for the other kinds.
    if (kind != int(GeminiError::Kind::network))
        QCOMPARE(m_rig->service.requests().size(), 1);
    // No retry wait was ever scheduled.
    QCOMPARE(m_rig->clock.pendingTimers(), 0);
}

// The rows show that the current model wins when it is listed. Otherwise a plain flash model is
// preferred over lite and image variants, then any gemini model, matched by case; an empty list
// gives no pick.
void TestGeminiClient::pickModel_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("picked"); // "-" for none

    const QStringList mixed{"gemini-2.0-flash-lite", "gemini-2.5-flash-image", "gemini-2.5-flash", "gemini-2.5-pro"};
    QTest::newRow("general flash") << mixed << "gemini-9-unknown" << "gemini-2.5-flash";
    QTest::newRow("listed current wins") << mixed << "gemini-2.0-flash-lite" << "gemini-2.0-flash-lite";
    QTest::newRow("any gemini") << QStringList{"gemini-2.5-pro"} << "" << "gemini-2.5-pro";
    // Here the expected pick is the first name in the list, ahead of gemini-3-pro.
    QTest::newRow("special flash models skipped")
        << QStringList{"gemini-live-flash", "gemini-flash-tts", "gemini-flash-audio", "text-embedding-flash",
                       "gemini-3-pro"}
        << "" << "gemini-live-flash";
    // "Gemini-Flash" with a capital G is not matched, so nothing is picked.
    QTest::newRow("case-sensitive") << QStringList{"Gemini-Flash", "other"} << "" << "-";
    // The current model is not kept unless it appears in the list.
    QTest::newRow("empty list") << QStringList() << "gemini-3.8-flash" << "-";
}

void TestGeminiClient::pickModel()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, picked);
    // value_or turns "no pick" into "-" to match the column.
    QCOMPARE(GeminiClient::pickModel(names, current).value_or(QStringLiteral("-")), picked);
}

// warmUp sends a GET for the model and ignores its answer, here a 404; the transcribe request that
// follows must reuse its connection.
void TestGeminiClient::warmUp()
{
    m_rig->service.setFallback(FakeGemini::Reply::error(404, QStringLiteral("ignored")));
    client(QStringLiteral("gemini-3.8-flash")).warmUp();
    QTRY_COMPARE(m_rig->service.requests().size(), 1);
    const FakeGemini::Request request = m_rig->service.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/v1beta/models/gemini-3.8-flash"));
    QCOMPARE(request.header("x-goog-api-key"), QByteArray("test-key"));

    // The upload that follows uses the same connection.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("ok")));
    Outcome<QString> outcome;
    client().transcribe(m_rig->audio(QStringLiteral("a.m4a"), m_audio), {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), QStringLiteral("ok"));
    // The fake service tags each request with the connection it came on, so equal tags show that
    // the warm-up connection was reused.
    QCOMPARE(m_rig->service.requests().at(1).connection, request.connection);
}

// Builds a QCoreApplication-based main, enough for networking and timers without a GUI.
QTEST_GUILESS_MAIN(TestGeminiClient)
#include "TestGeminiClient.moc"
