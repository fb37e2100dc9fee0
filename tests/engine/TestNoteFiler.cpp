/*
 * Tests NoteFiler, which turns a dictated recording into a transcript plus an optional filing
 * result (kind, title and folder), against a fake Gemini service run by GeminiRig. Pure helpers
 * such as reply parsing, the rules prompt, the response schema, titles, folder matching and
 * text-model choice are checked directly. The transcribe tests queue canned replies and call
 * NoteFiler::transcribe with a client and an optional filer built by the helpers below. They then
 * inspect the outcome, the DictationStage sequence, the recorded requests and the log. Each test
 * gets a fresh data folder and rig from init(), while m_context is set once and shared by all.
 */
#include "GeminiTestSupport.h"
#include "TempDataDir.h"
#include "core/Format.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "engine/GeminiClient.h"
#include "engine/GeminiPrompt.h"
#include "engine/NoteFiler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Needed so QTest::addColumn and QFETCH can carry these types through the data-driven rows.
Q_DECLARE_METATYPE(NoteFiler::Kind)
Q_DECLARE_METATYPE(QList<DictationStage>)

class TestNoteFiler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; init and cleanup run around each one.
    void initTestCase();
    void init();
    void cleanup();

    void reply_data();
    void reply();
    void rules();
    void schema();
    void title_data();
    void title();
    void folderMatching();
    void textModel_data();
    void textModel();

    // The cases below drive transcribe end to end through the fake service, from one-request and
    // two-request paths to cancellation.
    void oneRequest();
    void oneRequestUnreadableFallsBackToPlain();
    void oneRequestOtherFailuresPassOn_data();
    void oneRequestOtherFailuresPassOn();
    void twoRequests();
    void twoRequestsFilingFailureKeepsTheTranscript();
    void twoRequestsWithoutFiler();
    void filingThinking_data();
    void filingThinking();
    void filingWithoutKey();
    void cancelBetweenTheTwoRequests();

private:
    // Builds a client with a test key and fixed settings, aimed at the rig's transport so no real
    // network is touched.
    GeminiClient client(const QString& model) const;
    // Builds a filer on the same transport; the thinking level can be overridden for the
    // filingThinking rows.
    NoteFiler filer(const QString& model, const QString& thinking = QStringLiteral("low")) const;
    // Flushes first so lines written by the code under test are on disk before the file is read.
    QString log() const;
    // Compact JSON text for a canned reply, as the service would send it inside a text part.
    static QByteArray answer(const QJsonObject& object);

    // Recreated per test, so the log read by log() holds only that test's lines.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<GeminiRig> m_rig;
    // Two folders and two recent notes, the second with an empty folder; rules() must render both.
    NoteFiler::Context m_context;
};

void TestNoteFiler::initTestCase()
{
    // Expected titles, error descriptions and prompt text below are English, so the interface
    // language is fixed before any of them is built.
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    m_context.folders = {QStringLiteral("Personal"), QStringLiteral("Ideas")};
    m_context.recent = {{QStringLiteral("Sprint review"), QStringLiteral("Work")},
                        {QStringLiteral("Sayohat rejasi"), QString()}};
}

void TestNoteFiler::init()
{
    // Fresh per test; the rig below also starts anew, so queued replies and recorded requests
    // never leak between tests.
    m_data = std::make_unique<TempDataDir>();
    m_rig = std::make_unique<GeminiRig>();
    QVERIFY(m_rig->start());
}

void TestNoteFiler::cleanup()
{
    // The rig goes first and the log is flushed while the temporary data folder still exists, and
    // only then is that folder removed.
    m_rig.reset();
    Log::flush();
    m_data.reset();
}

GeminiClient TestNoteFiler::client(const QString& model) const
{
    GeminiClient client;
    client.apiKey = QStringLiteral("test-key");
    client.model = model;
    client.thinkingLevel = QStringLiteral("low");
    client.transcriptionMode = QStringLiteral("smart");
    client.removeFillers = true;
    client.transport = m_rig->transport;
    return client;
}

NoteFiler TestNoteFiler::filer(const QString& model, const QString& thinking) const
{
    NoteFiler filer;
    filer.apiKey = QStringLiteral("test-key");
    filer.model = model;
    filer.thinkingLevel = thinking;
    filer.transport = m_rig->transport;
    return filer;
}

QString TestNoteFiler::log() const
{
    Log::flush();
    return QString::fromUtf8(m_data->read(QStringLiteral("kesto.log")));
}

QByteArray TestNoteFiler::answer(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Each row gives a raw model reply and the transcript text and Result that NoteFiler::reply should
// make of it.
void TestNoteFiler::reply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<NoteFiler::Kind>("kind");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("folder");

    using K = NoteFiler::Kind;
    // Kind matches regardless of case ("Tasks" becomes tasks), curly quotes and the trailing full
    // stop leave the title, and the folder and text are trimmed.
    QTest::newRow("cleaned up")
        << R"({"kind":"Tasks","title":"\u201CWeekly shopping.\u201D","folder":"  Home  ","text":"\n Buy milk \n"})"
        << "Buy milk" << K::tasks << "Weekly shopping" << "Home";
    // An unknown kind falls back to note, and missing fields come out empty.
    QTest::newRow("unknown kind only") << R"({"kind":"recipe"})" << "" << K::note << "" << "";
    // Kind is not trimmed before matching, so " meeting" is unknown and becomes note.
    QTest::newRow("padded kind") << R"({"kind":" meeting"})" << "" << K::note << "" << "";
    // Fields of the wrong JSON type are treated as absent rather than failing the parse.
    QTest::newRow("wrong types") << R"({"kind":1,"title":["a"],"folder":null,"text":2})" << "" << K::note << ""
                                 << "";
    // Each of \r and \n becomes a space, so "\r\n" leaves two spaces between "plan" and "for".
    QTest::newRow("line breaks joined") << R"({"kind":"idea","title":"Garden\nplan\r\nfor spring"})" << ""
                                        << K::idea << "Garden plan  for spring" << "";
    // Guillemets and straight quotes are stripped, then every trailing full stop, so "\"Ish...\""
    // becomes "Ish".
    QTest::newRow("guillemets and full stops") << R"({"kind":"journal","title":"\u00AB Kun \u00BB","folder":"\"Ish...\""})"
                                               << "" << K::journal << "Kun" << "Ish";
    // Quotes are stripped only at the very ends: the leading guillemet goes, but the closing one
    // sits before the full stop. The stop is removed afterwards, leaving "Reja»".
    QTest::newRow("quotes are trimmed before full stops") << R"({"title":"\u00ABReja\u00BB."})" << "" << K::note
                                                          << "Reja\u00BB" << "";
    // After the quotes go, "Plan. " ends in a space, so no stop is stripped. The final trim then
    // leaves "Plan.".
    QTest::newRow("full stop before a space stays") << R"({"title":"\u201CPlan. \u201D"})" << "" << K::note << "Plan."
                                                    << "";
    // Titles are cut to 80 characters (100 a's become 80) and folders to 40 (50 b's become 40).
    QTest::newRow("long title and folder")
        << QString(R"({"title":")" + QString(100, 'a') + R"(","folder":")" + QString(50, 'b') + R"("})") << ""
        << K::note << QString(80, 'a') << QString(40, 'b');
    // The thumbs-up with its skin-tone modifier counts as one perceived character, making it the
    // 80th. The cut falls before the 'b' and never splits the emoji pair.
    QTest::newRow("cut by perceived characters")
        << QString(R"({"title":")" + QString(79, 'a') + QStringLiteral(u"\U0001F44D\U0001F3FDb") + R"("})") << ""
        << K::note << QString(QString(79, 'a') + QStringLiteral(u"\U0001F44D\U0001F3FD")) << "";
}

void TestNoteFiler::reply()
{
    QFETCH(QString, reply);
    QFETCH(QString, text);
    QFETCH(NoteFiler::Kind, kind);
    QFETCH(QString, topic);
    QFETCH(QString, folder);

    const GeminiResult<NoteFiler::Transcript> result = NoteFiler::reply(reply);
    QVERIFY(result);
    QCOMPARE(result.value->text, text);
    QCOMPARE(result.value->result, (NoteFiler::Result{kind, topic, folder}));

    // Each of these inputs (an array, a number, a string, truncated JSON and an empty reply) must
    // be refused with the same error.
    for (const QString& bad : {QStringLiteral("[1]"), QStringLiteral("42"), QStringLiteral("\"x\""), QStringLiteral("{"),
                               QString()}) {
        const GeminiResult<NoteFiler::Transcript> refused = NoteFiler::reply(bad);
        QCOMPARE(refused.error, GeminiError::badResponse(QStringLiteral("not a JSON object")));
    }
}

void TestNoteFiler::rules()
{
    // With an empty context the rules still end with both lists, rendered as [].
    const QString empty = NoteFiler::rules({});
    QVERIFY(empty.endsWith(QStringLiteral("\n\nExisting folders: []\nRecent notes, newest first: []")));
    // The length of "Existing folders: " is 18, so this checks where that list's text begins in
    // the rules.
    QCOMPARE(empty.indexOf(QStringLiteral("Existing folders: ")) + 18, 581);
    QVERIFY(empty.startsWith(QStringLiteral("kind: \"meeting\" for notes from a meeting or a call; ")));
    // Five line breaks give six lines; the two context lines are the last two, as indexed below.
    QCOMPARE(empty.count(QLatin1Char('\n')), 5);

    const QStringList lines = NoteFiler::rules(m_context).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(4), QStringLiteral(R"(Existing folders: ["Personal","Ideas"])"));
    // Recent notes render newest first as objects with keys in alphabetical order; a note without
    // a folder gets "".
    QCOMPARE(lines.at(5), QStringLiteral(R"(Recent notes, newest first: [{"folder":"Work","title":"Sprint review"},)"
                                         R"({"folder":"","title":"Sayohat rejasi"}])"));
}

void TestNoteFiler::schema()
{
    // Both schemas share the kind enum and plain string fields; only the text field and the
    // property order differ.
    const QJsonObject kind{{"type", "STRING"}, {"enum", QJsonArray{"meeting", "tasks", "journal", "idea", "note"}}};
    const QJsonObject text{{"type", "STRING"}};
    const QJsonObject filing{
        {"type", "OBJECT"},
        {"properties", QJsonObject{{"kind", kind}, {"title", text}, {"folder", text}}},
        {"required", QJsonArray{"kind", "title", "folder"}},
        {"propertyOrdering", QJsonArray{"kind", "title", "folder"}},
    };
    // The filing-only schema, used when the transcript already exists, has no text field.
    QCOMPARE(NoteFiler::schema(false), filing);
    // The one-request schema lists text first in required and in propertyOrdering.
    const QJsonObject note{
        {"type", "OBJECT"},
        {"properties", QJsonObject{{"kind", kind}, {"title", text}, {"folder", text}, {"text", text}}},
        {"required", QJsonArray{"text", "kind", "title", "folder"}},
        {"propertyOrdering", QJsonArray{"text", "kind", "title", "folder"}},
    };
    QCOMPARE(NoteFiler::schema(true), note);
}

void TestNoteFiler::title_data()
{
    QTest::addColumn<NoteFiler::Kind>("kind");
    QTest::addColumn<QString>("topic");
    // The test maps 0 to std::nullopt before calling title().
    QTest::addColumn<int>("number"); // 0 for none
    QTest::addColumn<QString>("title");

    const QDateTime date(QDate(2026, 3, 14), QTime(9, 30));
    // The expected day is built with the same formatter, so the rows do not depend on the locale's
    // date format.
    const QString day = Format::shortDate(date);
    using K = NoteFiler::Kind;
    // Meetings ignore the topic; with no number they are numbered 1.
    QTest::newRow("meeting without number") << K::meeting << "Standup" << 0 << QString(QStringLiteral("Meeting 1 \u00B7 ") + day);
    QTest::newRow("numbered meeting") << K::meeting << "" << 12 << QString(QStringLiteral("Meeting 12 \u00B7 ") + day);
    // Tasks and journal titles ignore both topic and number and show only the date.
    QTest::newRow("tasks") << K::tasks << "Shopping" << 3 << QString(QStringLiteral("Tasks \u00B7 ") + day);
    QTest::newRow("journal") << K::journal << "" << 0 << QString(QStringLiteral("Journal \u00B7 ") + day);
    // Ideas prefix the topic and drop the separator when the topic is empty.
    QTest::newRow("idea") << K::idea << "Garden plan" << 0 << "Idea: Garden plan";
    QTest::newRow("idea without topic") << K::idea << "" << 0 << "Idea";
    // Notes use the topic alone and ignore the number; without a topic the title is empty.
    QTest::newRow("note") << K::note << "Sayohat rejasi" << 2 << "Sayohat rejasi";
    QTest::newRow("note without topic") << K::note << "" << 0 << "";
}

void TestNoteFiler::title()
{
    QFETCH(NoteFiler::Kind, kind);
    QFETCH(QString, topic);
    QFETCH(int, number);
    QFETCH(QString, title);
    // A zero row becomes std::nullopt, so title() sees "no number" rather than 0.
    const std::optional<qint64> n = number ? std::optional<qint64>(number) : std::nullopt;
    QCOMPARE(NoteFiler::title({kind, topic, {}}, n, QDateTime(QDate(2026, 3, 14), QTime(9, 30))), title);
}

void TestNoteFiler::folderMatching()
{
    // " Ideas\t" is listed before "ideas", so both match "ideas " once trimmed and case is
    // ignored.
    const QList<NoteFolder> folders{{QUuid::createUuid(), QStringLiteral("Personal")},
                                    {QUuid::createUuid(), QStringLiteral(" Ideas\t")},
                                    {QUuid::createUuid(), QStringLiteral("ideas")},
                                    {QUuid::createUuid(), QStringLiteral("Ishxona")}};
    // The first match in list order wins, which is index 1 and not 2.
    QCOMPARE(NoteFiler::folder(QStringLiteral("ideas "), folders), folders.at(1));
    QCOMPARE(NoteFiler::folder(QStringLiteral("PERSONAL"), folders), folders.at(0));
    QCOMPARE(NoteFiler::folder(QStringLiteral("ishxona"), folders), folders.at(3));
    QCOMPARE(NoteFiler::folder(QStringLiteral("Work"), folders), std::nullopt);
    // A blank query matches none of these folders, since none of them has a blank name.
    QCOMPARE(NoteFiler::folder(QStringLiteral("  "), folders), std::nullopt);
    // An empty query does match a folder whose name is only a space, and that folder comes back
    // with its name unchanged.
    QCOMPARE(NoteFiler::folder(QString(), {{QUuid::createUuid(), QStringLiteral(" ")}})->name, QStringLiteral(" "));
}

void TestNoteFiler::textModel_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("available");
    // The test maps std::nullopt to "-" with value_or.
    QTest::addColumn<QString>("model"); // "-" for none

    // An ordinary model is kept as is, even when the available list does not name it.
    QTest::newRow("ordinary model, even unlisted") << "gemini-3.8-flash" << QStringList{"other"} << "gemini-3.8-flash";
    // Expected to pick the flash model even though the pro model is listed before it.
    QTest::newRow("speech-only picks a text model")
        << "gemini-3-transcribe" << QStringList{"gemini-3-transcribe", "gemini-2.5-pro", "gemini-2.5-flash"}
        << "gemini-2.5-flash";
    // When no text-capable model is available, the result is std::nullopt.
    QTest::newRow("only speech-only models") << "gemini-3-transcribe"
                                             << QStringList{"gemini-3-transcribe", "gemini-flash-transcribe"} << "-";
    QTest::newRow("no list") << "gemini-3-transcribe" << QStringList() << "-";
}

void TestNoteFiler::textModel()
{
    QFETCH(QString, current);
    QFETCH(QStringList, available);
    QFETCH(QString, model);
    QCOMPARE(NoteFiler::textModel(current, available).value_or(QStringLiteral("-")), model);
}

void TestNoteFiler::oneRequest()
{
    // The text model answers transcription and filing in one JSON reply. The text is padded and
    // the title carries a full stop, both of which the parse removes.
    m_rig->service.enqueue(FakeGemini::Reply::text(QString::fromUtf8(answer(
        {{"text", " Sut va non olish "}, {"kind", "tasks"}, {"title", "Xaridlar."}, {"folder", "Personal"}}))));
    const GeminiClient gemini = client(QStringLiteral("gemini-3.8-flash"));
    const QByteArray audio("m4a bytes");
    QList<DictationStage> stages;
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), audio), gemini, m_context,
                          filer(QStringLiteral("unused")), [&](DictationStage s) { stages << s; }, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), (NoteFiler::Transcript{QStringLiteral("Sut va non olish"),
                                                     NoteFiler::Result{NoteFiler::Kind::tasks,
                                                                       QStringLiteral("Xaridlar"),
                                                                       QStringLiteral("Personal")}}));
    // In one request there is no separate organizing stage.
    QCOMPARE(stages, QList<DictationStage>{DictationStage::transcribing});

    const QList<FakeGemini::Request> requests = m_rig->service.requests();
    QCOMPARE(requests.size(), 1);
    const FakeGemini::Request& request = requests.first();
    // The path uses the client's model, which proves the filer's model was not used.
    QCOMPARE(request.path, QStringLiteral("/v1beta/models/gemini-3.8-flash:generateContent"));
    QCOMPARE(request.audio, audio);
    QCOMPARE(request.audioMime, QStringLiteral("audio/mp4"));
    const QJsonArray parts = request.body["contents"][0]["parts"].toArray();
    QCOMPARE(parts.at(0)["text"].toString(),
             gemini.instructions(GeminiPrompt::noteClosing() + NoteFiler::rules(m_context)));
    QVERIFY(parts.at(0)["text"].toString().contains(QStringLiteral("Empty if there is no speech.\nkind: \"meeting\"")));
    const QJsonObject config = request.body["generationConfig"].toObject();
    // Exactly these four keys are sent, with the one-request schema that includes text.
    QCOMPARE(config.keys(), (QStringList{"responseMimeType", "responseSchema", "temperature", "thinkingConfig"}));
    QCOMPARE(config["responseMimeType"].toString(), QStringLiteral("application/json"));
    QCOMPARE(config["responseSchema"].toObject(), NoteFiler::schema(true));
    QCOMPARE(config["thinkingConfig"]["thinkingLevel"].toString(), QStringLiteral("low"));
}

void TestNoteFiler::oneRequestUnreadableFallsBackToPlain()
{
    // The first reply is not JSON, which triggers one retry without filing. The second reply is
    // plain text, and it becomes the transcript.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Sut va non olish")));
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Sut va non olish.")));
    const GeminiClient gemini = client(QStringLiteral("gemini-3.8-flash"));
    QList<DictationStage> stages;
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.wav"), "wav"), gemini, m_context, std::nullopt,
                          [&](DictationStage s) { stages << s; }, outcome.done());
    QTRY_VERIFY(outcome.finished());
    // The transcript comes from the second reply with its full stop kept, since only filing titles
    // are trimmed.
    QCOMPARE(outcome.value(), (NoteFiler::Transcript{QStringLiteral("Sut va non olish."), std::nullopt}));
    // The plain retry reports transcribing again, not a separate stage.
    QCOMPARE(stages, (QList<DictationStage>{DictationStage::transcribing, DictationStage::transcribing}));

    const QList<FakeGemini::Request> requests = m_rig->service.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).body["contents"][0]["parts"][0]["text"].toString(),
             gemini.instructions(GeminiPrompt::plainClosing()));
    // The fallback request asks for free text, so it carries no response schema.
    QVERIFY(!requests.at(1).body["generationConfig"].toObject().contains(QStringLiteral("responseSchema")));
    QCOMPARE(requests.at(1).audioMime, QStringLiteral("audio/wav"));
    QVERIFY(log().contains(QStringLiteral("note reply unreadable (not a JSON object); transcribing without filing")));
}

void TestNoteFiler::oneRequestOtherFailuresPassOn_data()
{
    QTest::addColumn<FakeGemini::Reply>("reply");
    QTest::addColumn<QString>("description");

    // Whitespace-only text is a failure of its own, not an unreadable reply, so no plain retry
    // follows.
    QTest::newRow("empty transcript") << FakeGemini::Reply::text(R"({"text":"  ","kind":"idea"})")
                                      << "Gemini returned no text.";
    // A service refusal is also passed on as is.
    QTest::newRow("service refusal") << FakeGemini::Reply::error(403, QStringLiteral("API key not valid."))
                                     << "Gemini returned 403: API key not valid.";
}

void TestNoteFiler::oneRequestOtherFailuresPassOn()
{
    QFETCH(FakeGemini::Reply, reply);
    QFETCH(QString, description);

    m_rig->service.enqueue(reply);
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3.8-flash")),
                          m_context, std::nullopt, {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.error().description(), description);
    // A single request proves neither failure fell back to a plain request.
    QCOMPARE(m_rig->service.requests().size(), 1);
}

void TestNoteFiler::twoRequests()
{
    // Queued in order: the transcript, then a 503 for the first filing attempt, then the filing
    // answer for the retry.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Ertaga soat 10 da uchrashuv")));
    m_rig->service.enqueue(FakeGemini::Reply::error(503, QStringLiteral("busy")));
    m_rig->service.enqueue(FakeGemini::Reply::text(QString::fromUtf8(
        answer({{"kind", "meeting"}, {"title", "Uchrashuv"}, {"folder", "Ish"}, {"text", "ignored"}}))));
    QList<DictationStage> stages;
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3-transcribe")),
                          m_context, filer(QStringLiteral("gemini-3.8-flash")), [&](DictationStage s) { stages << s; },
                          outcome.done());
    // The filing attempt hit the 503 and waits on a timer of the rig's clock.
    QTRY_VERIFY(stages.contains(DictationStage::retrying));
    QCOMPARE(m_rig->clock.pendingTimers(), 1);
    // Advancing the fake clock fires the pending retry timer without real waiting.
    m_rig->clock.advance(400);
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(),
             (NoteFiler::Transcript{QStringLiteral("Ertaga soat 10 da uchrashuv"),
                                    NoteFiler::Result{NoteFiler::Kind::meeting, QStringLiteral("Uchrashuv"),
                                                      QStringLiteral("Ish")}}));
    // The retry is bracketed by organizing, because the filing request is sent again.
    QCOMPARE(stages, (QList<DictationStage>{DictationStage::transcribing, DictationStage::organizing,
                                            DictationStage::retrying, DictationStage::organizing}));

    const QList<FakeGemini::Request> requests = m_rig->service.requests();
    QCOMPARE(requests.size(), 3);
    // The speech-only model is asked through this endpoint, not generateContent.
    QCOMPARE(requests.at(0).path, QStringLiteral("/v1beta/interactions"));
    const FakeGemini::Request& filing = requests.at(2);
    QCOMPARE(filing.path, QStringLiteral("/v1beta/models/gemini-3.8-flash:generateContent"));
    QCOMPARE(filing.header("x-goog-api-key"), QByteArray("test-key"));
    // Filing sends the transcript as text only, with no audio.
    QVERIFY(filing.audio.isEmpty());
    const QJsonArray parts = filing.body["contents"][0]["parts"].toArray();
    QCOMPARE(filing.body["contents"][0]["role"].toString(), QStringLiteral("user"));
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.at(0)["text"].toString(),
             QStringLiteral("The user dictated a note. Reply with one JSON object.\n\n") + NoteFiler::rules(m_context)
                 + QStringLiteral("\n\nThe note:\nErtaga soat 10 da uchrashuv"));
    const QJsonObject config = filing.body["generationConfig"].toObject();
    // Filing asks at temperature 0 with the filing-only schema and the filer's thinking level.
    QCOMPARE(config, (QJsonObject{{"temperature", 0},
                                  {"responseMimeType", "application/json"},
                                  {"responseSchema", NoteFiler::schema(false)},
                                  {"thinkingConfig", QJsonObject{{"thinkingLevel", "low"}}}}));
}

void TestNoteFiler::twoRequestsFilingFailureKeepsTheTranscript()
{
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Salom")));
    // A 400 on filing ends the filing; the transcript is still delivered.
    m_rig->service.enqueue(FakeGemini::Reply::error(400, QStringLiteral("Model not found")));
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3-transcribe")),
                          m_context, filer(QStringLiteral("gemini-3.8-flash")), {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), (NoteFiler::Transcript{QStringLiteral("Salom"), std::nullopt}));
    QVERIFY(log().contains(QStringLiteral("note filing failed: Gemini returned 400: Model not found")));

    // An unreadable filing answer is a filing failure too.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Salom")));
    // Plain text where JSON was expected is logged as a read failure and also keeps the
    // transcript.
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("a meeting, I think")));
    Outcome<NoteFiler::Transcript> again;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3-transcribe")),
                          m_context, filer(QStringLiteral("gemini-3.8-flash")), {}, again.done());
    QTRY_VERIFY(again.finished());
    QCOMPARE(again.value(), (NoteFiler::Transcript{QStringLiteral("Salom"), std::nullopt}));
    QVERIFY(log().contains(QStringLiteral("note filing failed: Could not read the Gemini response: not a JSON object")));
}

void TestNoteFiler::twoRequestsWithoutFiler()
{
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Salom")));
    Outcome<NoteFiler::Transcript> outcome;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3-transcribe")),
                          m_context, std::nullopt, {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.value(), (NoteFiler::Transcript{QStringLiteral("Salom"), std::nullopt}));
    QVERIFY(m_rig->onlyTheNextRequestFollows(client(QStringLiteral("gemini-3-transcribe")), 1));
    // Forgets the recorded requests so the next case below counts from zero.
    m_rig->service.clearRequests();

    // A failed transcription fails the note.
    m_rig->service.enqueue(FakeGemini::Reply::error(400, QStringLiteral("Bad audio")));
    Outcome<NoteFiler::Transcript> failed;
    NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"), client(QStringLiteral("gemini-3-transcribe")),
                          m_context, filer(QStringLiteral("gemini-3.8-flash")), {}, failed.done());
    QTRY_VERIFY(failed.finished());
    QCOMPARE(failed.error(), GeminiError::http(400, QStringLiteral("Bad audio")));
    // The filing request is never sent after a failed transcription.
    QCOMPARE(m_rig->service.requests().size(), 1);
}

void TestNoteFiler::filingThinking_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("thinking");

    // A generation-2 model gets no thinkingConfig even with a level set.
    QTest::newRow("generation 2") << "gemini-2.0-flash" << "low" << false;
    QTest::newRow("default model") << "gemini-3.8-flash" << "low" << true;
    // An empty level also omits thinkingConfig; temperature 0 is sent in every row.
    QTest::newRow("no level") << "gemini-3.8-flash" << "" << false;
}

void TestNoteFiler::filingThinking()
{
    QFETCH(QString, model);
    QFETCH(QString, level);
    QFETCH(bool, thinking);

    m_rig->service.enqueue(FakeGemini::Reply::text(R"({"kind":"note"})"));
    Outcome<NoteFiler::Result> outcome;
    filer(model, level).file(QStringLiteral("Salom"), {}, {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    // A reply that names only the kind parses to a default Result, which is note with an empty
    // title and folder.
    QCOMPARE(outcome.value(), NoteFiler::Result());
    const QJsonObject config = m_rig->service.requests().first().body["generationConfig"].toObject();
    QCOMPARE(config.contains(QStringLiteral("thinkingConfig")), thinking);
    QCOMPARE(config["temperature"], QJsonValue(0));
}

void TestNoteFiler::filingWithoutKey()
{
    NoteFiler noKey = filer(QStringLiteral("gemini-3.8-flash"));
    // With no key, file() fails before any request is sent.
    noKey.apiKey.clear();
    Outcome<NoteFiler::Result> outcome;
    noKey.file(QStringLiteral("Salom"), m_context, {}, outcome.done());
    QTRY_VERIFY(outcome.finished());
    QCOMPARE(outcome.error(), GeminiError::noApiKey());
    // The 0 expects that no request reached the service.
    QVERIFY(m_rig->onlyTheNextRequestFollows(client(QStringLiteral("gemini-3-transcribe")), 0));
}

void TestNoteFiler::cancelBetweenTheTwoRequests()
{
    m_rig->service.enqueue(FakeGemini::Reply::text(QStringLiteral("Salom")));
    m_rig->service.enqueue(FakeGemini::Reply::error(503, QStringLiteral("busy")));
    Outcome<NoteFiler::Transcript> outcome;
    QList<DictationStage> stages;
    const GeminiCall call = NoteFiler::transcribe(m_rig->audio(QStringLiteral("note.m4a"), "m4a"),
                                                  client(QStringLiteral("gemini-3-transcribe")), m_context,
                                                  filer(QStringLiteral("gemini-3.8-flash")),
                                                  [&](DictationStage s) { stages << s; }, outcome.done());
    // The transcript arrived and the filing attempt got the 503, so it is waiting for its retry.
    QTRY_VERIFY(stages.contains(DictationStage::retrying)); // the filing request waits to retry
    QCOMPARE(m_rig->clock.pendingTimers(), 1);
    // Cancelling reports the error at once, as the direct QCOMPARE after it expects, and removes
    // the retry timer.
    call.cancel();
    QCOMPARE(outcome.error(), GeminiError::cancelled());
    QCOMPARE(m_rig->clock.pendingTimers(), 0);
    // A cancel is not logged as a filing failure; the transcript-keeping path is not taken.
    QVERIFY(!log().contains(QStringLiteral("note filing failed")));
}

QTEST_GUILESS_MAIN(TestNoteFiler)
#include "TestNoteFiler.moc"
