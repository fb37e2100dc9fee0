/*
 * Sends recorded audio to the Gemini service and turns its replies into a transcript, a filed note
 * or a model list. For a transcription, the audio is first read and encoded into a JSON body by a
 * background task. Attempts then posts that body. It retries broken transfers, 429 and 5xx answers
 * within a per-attempt limit and an overall limit. A parse function turns a 200 body into the
 * result. Each operation returns a GeminiCall whose abort hook is replaced as the work moves from
 * encoding to posting, so a cancel reaches whichever stage is running. Model listing and warm-up
 * are single GET requests with no retries.
 */
#include "engine/GeminiClient.h"

#include "core/Background.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/LoggedError.h"
#include "engine/GeminiPrompt.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {

// Silence limits for each kind of request, in milliseconds, passed to request() below.
constexpr int postTimeoutMs = 120000;
constexpr int listTimeoutMs = 60000;
constexpr int warmUpTimeoutMs = 10000;
// A POST is sent at most this many times. retryWaitsMs holds one wait per retry, so it has
// attempts - 1 entries, indexed by the zero-based number of the attempt that just failed.
constexpr int attempts = 4;
constexpr qint64 retryWaitsMs[] = {400, 1200, 3000};
// The transfer time-out above only notices silence: a service that trickles
// a byte now and then would hold an attempt open for ever. Each attempt also
// ends at a fixed time after it was sent, and no attempt or wait runs past a
// fixed time after the first was sent.
constexpr qint64 attemptLimitMs = 120000;
// With these numbers the first attempt may use up to 120 s, which leaves at most 60 s for all the
// waits and later attempts.
constexpr qint64 operationLimitMs = 180000;

// The key travels in a header, and path is appended as given, so callers percent-encode any model
// name inside it.
QNetworkRequest request(const GeminiTransport& transport, const QString& path, const QString& apiKey, int timeoutMs)
{
    QNetworkRequest request(QUrl(transport.apiRoot() + path));
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    request.setTransferTimeout(timeoutMs);
    return request;
}

// A transfer that broke (no connection, time-out, connection lost before
// the whole reply arrived), as opposed to the errors Qt derives from an HTTP
// status, which are answers like any other.
bool transferBroke(QNetworkReply::NetworkError error)
{
    // Qt numbers its connection errors (1–99) and proxy errors (101–199) below
    // ContentAccessDenied, where the codes derived from HTTP statuses begin. The two protocol
    // codes that also mean the transfer itself failed are added by name.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// The network itself failed, directly or on the way to the proxy.
bool unreachable(QNetworkReply::NetworkError error)
{
    // Refused and closed connections count as unreachable here, but TLS and other protocol
    // failures do not.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

GeminiError::Cause causeOf(QNetworkReply::NetworkError error)
{
    using Cause = GeminiError::Cause;
    // Only the codes listed here map to a specific cause. Every other error, TLS failures
    // included, gets Cause::other, which the user sees as the generic "Could not reach Gemini."
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyNotFoundError:
        return Cause::noConnection;
    // The transfer time-out aborts the reply, which Qt reports as cancelled.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Cause::timedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return Cause::refused;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return Cause::connectionLost;
    default:
        return Cause::other;
    }
}

// The user reads a sentence in their language; the log names Qt's error.
GeminiError transferError(const QNetworkReply* reply)
{
    Log::write(QStringLiteral("gemini request failed: ") + LoggedError::of(reply->error()));
    return GeminiError::network(causeOf(reply->error()), reply->errorString(), unreachable(reply->error()));
}

// The HTTP status of a finished reply, or nothing when the transfer broke.
std::optional<int> statusOf(const QNetworkReply* reply)
{
    // A reply can carry a status and still have broken, for example when the connection closes
    // mid-body. The error check turns that into a broken transfer, so a truncated body is never
    // parsed.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || transferBroke(reply->error()))
        return std::nullopt;
    return status.toInt();
}

// One POST sent up to four times; lives until it finishes.
class Attempts final : public QObject
{
public:
    // Nothing parents this object, and finish() is the only place that schedules its deletion. The
    // call's abort hook is pointed at finish(), so a cancel drops the reply and timers and reports
    // cancelled.
    Attempts(GeminiCall call, const GeminiTransport& transport, QNetworkRequest request, QByteArray body,
             GeminiOnProgress onProgress, GeminiDone<QByteArray> done)
        : m_call(std::move(call)),
          m_transport(transport),
          m_request(std::move(request)),
          m_body(std::move(body)),
          m_onProgress(std::move(onProgress)),
          m_done(std::move(done))
    {
        m_call.state()->abort = [this] { finish(GeminiResult<QByteArray>::failure(GeminiError::cancelled())); };
        // The clock starts before the first send, so operationLimitMs covers every attempt and
        // every wait.
        m_startedMs = m_transport.timer().monotonicMs();
    }

    // Posts the body once and arms that attempt's time limit. The reply's finished signal and the
    // limit timer race each other, and whichever comes first cancels or disconnects the other.
    void send()
    {
        if (m_onProgress)
            m_onProgress(GeminiProgress::sending);
        // The call may already be finished, for instance by code run from the progress callback;
        // in that case nothing is posted.
        if (m_call.state()->finished)
            return;
        m_reply = m_transport.manager().post(m_request, m_body);
        connect(m_reply, &QNetworkReply::finished, this, [this] { received(); });
        // The last attempt gets only what is left of the whole operation's time.
        const qint64 limit = std::min(attemptLimitMs, operationLimitMs - elapsedMs());
        // Example: a third attempt sent 150 s in gets min(120 s, 30 s) = 30 s. When the limit
        // fires, the reply is dropped first so that its finished signal cannot also run
        // received().
        m_attemptLimit = m_transport.timer().schedule(limit, this, [this, limit] {
            m_attemptLimit.reset();
            dropReply();
            Log::write(QStringLiteral("gemini request timed out after %1 s").arg(limit / 1000));
            retryAfter(timedOut());
        });
    }

private:
    static GeminiError timedOut()
    {
        return GeminiError::network(GeminiError::Cause::timedOut, QStringLiteral("no whole reply in time"), true);
    }

    void dropReply()
    {
        // m_reply is a QPointer, so a reply that was already deleted reads as null here.
        if (!m_reply)
            return;
        // Disconnecting must come before abort. abort() emits finished, which would otherwise
        // reach received() and start a second retry.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    qint64 elapsedMs() const { return m_transport.timer().monotonicMs() - m_startedMs; }

    // Leaves timer empty in both cases, so cancelling the same slot again does nothing.
    void cancelTimer(std::optional<Clock::TimerId>& timer)
    {
        if (timer)
            m_transport.timer().cancel(*timer);
        timer.reset();
    }

    // Only a connected reply's finished signal reaches this method, so m_reply is the reply that
    // finished. deleteLater defers the deletion to the event loop, so the reply's status and body
    // stay readable below.
    void received()
    {
        cancelTimer(m_attemptLimit);
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        const std::optional<int> status = statusOf(reply);
        if (!status) {
            retryAfter(transferError(reply));
            return;
        }
        const QByteArray body = reply->readAll();
        // Only 200 is success. Any other status is an answer whose body may hold the service's
        // message.
        if (*status == 200) {
            finish(GeminiResult<QByteArray>::success(body));
            return;
        }
        const GeminiError error = GeminiError::http(*status, GeminiClient::errorMessage(body));
        // Rate limiting (429) and server errors (5xx) are retried. Any other status, such as a 400
        // for a refused key, ends the call at once, because the same request would get the same
        // answer.
        if (*status == 429 || *status >= 500)
            retryAfter(error);
        else
            finish(GeminiResult<QByteArray>::failure(error));
    }

    void retryAfter(const GeminiError& failure)
    {
        // m_attempt counts from zero, so after the fourth attempt 3 + 1 reaches attempts and the
        // failure is final. Otherwise the next wait is retryWaitsMs[m_attempt]: 400 ms after the
        // first failure, 1200 ms after the second and 3000 ms after the third.
        if (m_attempt + 1 >= attempts) {
            finish(GeminiResult<QByteArray>::failure(failure));
            return;
        }
        // No time left for a wait and another attempt: the last failure stands.
        if (elapsedMs() + retryWaitsMs[m_attempt] >= operationLimitMs) {
            // Only the wait is counted here; the next attempt's own time is trimmed in send().
            // Example: a failure at 179.7 s gives 179.7 + 0.4 ≥ 180 s, so the call gives up.
            Log::write(QStringLiteral("gemini request gave up after %1 s").arg(elapsedMs() / 1000));
            finish(GeminiResult<QByteArray>::failure(failure));
            return;
        }
        if (m_onProgress)
            m_onProgress(GeminiProgress::retrying);
        // Same check as in send(): if the progress callback left the call finished, no wait is
        // scheduled.
        if (m_call.state()->finished)
            return;
        // The attempt number grows only when the wait ends, so send() and any later retryAfter()
        // see the new value.
        m_wait = m_transport.timer().schedule(retryWaitsMs[m_attempt], this, [this] {
            m_wait.reset();
            ++m_attempt;
            send();
        });
    }

    // Stops the reply and both timers before reporting. deleteLater only takes effect after this
    // returns, so the members are still valid while m_call.finish runs.
    void finish(const GeminiResult<QByteArray>& result)
    {
        dropReply();
        cancelTimer(m_wait);
        cancelTimer(m_attemptLimit);
        deleteLater();
        m_call.finish(m_done, result);
    }

    // Handle to the shared call state, which holds the abort hook and the finished flag that
    // send() and retryAfter() check.
    GeminiCall m_call;
    GeminiTransport m_transport;
    QNetworkRequest m_request;
    QByteArray m_body;
    GeminiOnProgress m_onProgress;
    GeminiDone<QByteArray> m_done;
    // Zero-based number of the attempt in flight or just failed; it also indexes retryWaitsMs.
    int m_attempt = 0;
    // Reads as null if the reply object is deleted elsewhere, and is set to null whenever this
    // object lets the reply go.
    QPointer<QNetworkReply> m_reply;
    // m_wait is set while waiting between attempts, and m_attemptLimit while an attempt is in
    // flight. Each is reset when its timer fires or is cancelled.
    std::optional<Clock::TimerId> m_wait;
    std::optional<Clock::TimerId> m_attemptLimit;
    qint64 m_startedMs = 0;
};

// Creates the self-owning Attempts and sends the first attempt at once. The caller gets back only
// the call, which is how it cancels.
GeminiCall postBytes(const GeminiTransport& transport, const QString& path, const QString& apiKey,
                     const QByteArray& body, const GeminiOnProgress& onProgress, const GeminiDone<QByteArray>& done)
{
    QNetworkRequest post = request(transport, path, apiKey, postTimeoutMs);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const GeminiCall call = GeminiCall::create();
    auto* attempts = new Attempts(call, transport, post, body, onProgress, done);
    attempts->send();
    return call;
}

// A request body with the audio inline, built off the main thread because
// a long recording makes megabytes of Base64.
struct PreparedBody
{
    // Compact JSON ready to post; left empty when error is set.
    QByteArray json;
    std::optional<GeminiError> error;
};

using BodyBuilder = std::function<QJsonObject(const QString& base64, const QString& mime)>;

// The prompt and the audio inline, as one user turn.
BodyBuilder generateContentBody(const QString& text, const QJsonObject& config)
{
    // The closure holds its own text and config, so it can be invoked later by prepareBody in the
    // background task. The audio part follows the prompt text within the same user turn.
    return [text, config](const QString& base64, const QString& mime) {
        return QJsonObject{
            {QStringLiteral("contents"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("role"), QStringLiteral("user")},
                 {QStringLiteral("parts"),
                  QJsonArray{QJsonObject{{QStringLiteral("text"), text}},
                             QJsonObject{{QStringLiteral("inline_data"),
                                          QJsonObject{{QStringLiteral("mime_type"), mime},
                                                      {QStringLiteral("data"), base64}}}}}},
             }}},
            {QStringLiteral("generationConfig"), config},
        };
    };
}

// A file that opens but fails while reading is reported the same way as one that cannot be opened.
// Base64 output is plain ASCII, so fromLatin1 converts it without loss. The MIME type follows the
// file's suffix.
PreparedBody prepareBody(const QString& audioPath, const BodyBuilder& build)
{
    QFile file(audioPath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, GeminiError::fileUnreadable(file.errorString())};
    const QByteArray audio = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, GeminiError::fileUnreadable(file.errorString())};
    const QString base64 = QString::fromLatin1(audio.toBase64());
    return {QJsonDocument(build(base64, GeminiClient::mimeType(audioPath))).toJson(QJsonDocument::Compact), {}};
}

// Reads and encodes the audio, then posts it; parse turns the reply body
// into the operation's value.
template <typename T>
GeminiCall postAudio(const GeminiTransport& transport, const QString& path, const QString& apiKey,
                     const QString& audioPath, BodyBuilder build, const GeminiOnProgress& onProgress,
                     std::function<GeminiResult<T>(const QByteArray&)> parse, const GeminiDone<T>& done)
{
    const GeminiCall call = GeminiCall::create();
    // While the body is still being encoded, a cancel finishes the call as cancelled at once. The
    // encoding itself keeps running, and its result is dropped by the finished check below.
    call.state()->abort = [call, done] { call.finish(done, GeminiResult<T>::failure(GeminiError::cancelled())); };
    Background::run(
        QCoreApplication::instance(), [audioPath, build = std::move(build)] { return prepareBody(audioPath, build); },
        [=](const PreparedBody& prepared) {
            // A call cancelled during encoding posts nothing. A read failure becomes the call's
            // result without any request being sent.
            if (call.state()->finished)
                return;
            if (prepared.error) {
                call.finish(done, GeminiResult<T>::failure(*prepared.error));
                return;
            }
            // The inner call carries the retries. A successful body is run through parse, and a
            // failure, cancel included, is passed on unchanged as this call's result.
            const GeminiCall inner = postBytes(transport, path, apiKey, prepared.json, onProgress,
                                               [call, done, parse](const GeminiResult<QByteArray>& reply) {
                                                   call.finish(done, reply ? parse(*reply.value)
                                                                           : GeminiResult<T>::failure(reply.error));
                                               });
            // From here on, a cancel goes to the inner call, so the reply and timers in flight are
            // stopped as well.
            call.state()->abort = [inner] { inner.cancel(); };
        });
    return call;
}

// Accepts an array only if every element is an object. A single stray element rejects the whole
// array, while an empty array is accepted.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            return std::nullopt;
    }
    return array;
}

// The top-level object of a reply, or the failure to report.
GeminiResult<QJsonObject> replyObject(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Bytes that are not JSON at all give invalidJson, while valid JSON whose top level is not an
    // object gives badResponse; modelNames tells these two apart.
    if (parseError.error != QJsonParseError::NoError)
        return GeminiResult<QJsonObject>::failure(GeminiError::invalidJson(parseError.errorString()));
    if (!document.isObject())
        return GeminiResult<QJsonObject>::failure(GeminiError::badResponse(QStringLiteral("not an object")));
    return GeminiResult<QJsonObject>::success(document.object());
}

// Parts without a string text field are skipped. Example: " Hello" and " world " join to " Hello
// world ", which is returned as "Hello world".
QString joinedText(const QJsonArray& parts)
{
    QString text;
    for (const QJsonValue& part : parts) {
        const QJsonValue value = part.toObject().value(QLatin1String("text"));
        if (value.isString())
            text += value.toString();
    }
    return text.trimmed();
}

} // namespace

// Either cleanup option selects the smart transcription mode; with neither, the transcript stays
// verbatim.
GeminiClient::GeminiClient(const Config& config)
    : apiKey(config.resolvedApiKey()),
      model(config.model),
      prompt(config.prompt),
      thinkingLevel(config.thinkingLevel),
      transcriptionMode(config.removeFillers || config.resolveCorrections ? QStringLiteral("smart")
                                                                          : QStringLiteral("verbatim")),
      removeFillers(config.removeFillers),
      punctuation(config.punctuation),
      resolveCorrections(config.resolveCorrections),
      languageCodes(config.languageCodes)
{
    // A word is kept when it names no language, when no languages are configured, or when its
    // language is among them. Example: with languageCodes ["de"], a word tagged "fr" is dropped
    // and an untagged word is kept.
    for (const VocabularyWord& word : config.vocabulary) {
        if (word.language.isEmpty() || languageCodes.isEmpty() || languageCodes.contains(word.language))
            customVocabulary << word.word;
    }
}

GeminiCall GeminiClient::transcribe(const QString& audioPath, const GeminiOnProgress& onProgress,
                                    const GeminiDone<QString>& done) const
{
    if (apiKey.isEmpty())
        return GeminiCall::failed(done, GeminiError::noApiKey());
    // A model whose name contains "transcribe" goes to the interactions endpoint with a
    // transcription_config and no prompt. Every other model gets the written instructions through
    // generateContent.
    if (model.contains(QLatin1String("transcribe"))) {
        QJsonObject settings{{QStringLiteral("mode"),
                              transcriptionMode.isEmpty() ? QStringLiteral("verbatim") : transcriptionMode}};
        // Language codes and vocabulary are added only when present, so empty lists never appear
        // in the request.
        if (!languageCodes.isEmpty())
            settings.insert(QStringLiteral("language_codes"), QJsonArray::fromStringList(languageCodes));
        if (!customVocabulary.isEmpty())
            settings.insert(QStringLiteral("custom_vocabulary"), QJsonArray::fromStringList(customVocabulary));
        BodyBuilder build = [model = model, settings](const QString& base64, const QString& mime) {
            return QJsonObject{
                {QStringLiteral("model"), model},
                {QStringLiteral("input"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("audio")},
                                                                 {QStringLiteral("data"), base64},
                                                                 {QStringLiteral("mime_type"), mime}}}},
                {QStringLiteral("generation_config"), QJsonObject{{QStringLiteral("transcription_config"), settings}}},
            };
        };
        return postAudio<QString>(transport, QStringLiteral("/v1beta/interactions"), apiKey, audioPath,
                                  std::move(build), onProgress, &GeminiClient::interactionText, done);
    }
    const QString text = instructions(GeminiPrompt::plainClosing());
    return postAudio<QString>(transport, generateContentPath(model), apiKey, audioPath,
                              generateContentBody(text, generationConfig()), onProgress, &GeminiClient::generatedText,
                              done);
}

GeminiCall GeminiClient::transcribeNote(const QString& audioPath, const NoteFiler::Context& context,
                                        const GeminiOnProgress& onProgress,
                                        const GeminiDone<NoteFiler::Transcript>& done) const
{
    if (apiKey.isEmpty())
        return GeminiCall::failed(done, GeminiError::noApiKey());
    // The note rules depend on context and follow the shared instructions. The JSON MIME type and
    // the schema ask for a structured reply, which NoteFiler::reply then parses.
    const QString text = instructions(GeminiPrompt::noteClosing() + NoteFiler::rules(context));
    QJsonObject config = generationConfig();
    config.insert(QStringLiteral("responseMimeType"), QStringLiteral("application/json"));
    config.insert(QStringLiteral("responseSchema"), NoteFiler::schema(true));
    auto parse = [](const QByteArray& body) {
        const GeminiResult<QString> text = generatedText(body);
        if (!text)
            return GeminiResult<NoteFiler::Transcript>::failure(text.error);
        GeminiResult<NoteFiler::Transcript> note = NoteFiler::reply(*text.value);
        // A note that parses but has no text gets the same failure as a reply without any text.
        if (note && note.value->text.isEmpty())
            return GeminiResult<NoteFiler::Transcript>::failure(GeminiError::emptyResponse());
        return note;
    };
    return postAudio<NoteFiler::Transcript>(transport, generateContentPath(model), apiKey, audioPath,
                                            generateContentBody(text, config), onProgress, parse, done);
}

// One GET for up to 200 models, with no retries. A broken transfer, a non-200 status or a reply
// without a models array each finish the call with an error.
GeminiCall GeminiClient::listModels(const GeminiDone<QStringList>& done) const
{
    if (apiKey.isEmpty())
        return GeminiCall::failed(done, GeminiError::noApiKey());
    const GeminiCall call = GeminiCall::create();
    QNetworkReply* reply = transport.manager().get(
        request(transport, QStringLiteral("/v1beta/models?pageSize=200"), apiKey, listTimeoutMs));
    // Disconnecting every slot before abort keeps the finished handler below from also finishing
    // the call. The QPointer lets a cancel that comes after the reply was deleted go straight to
    // reporting cancelled.
    call.state()->abort = [call, done, reply = QPointer<QNetworkReply>(reply)] {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
        call.finish(done, GeminiResult<QStringList>::failure(GeminiError::cancelled()));
    };
    // The reply is the context object, so this handler goes away with the reply. deleteLater only
    // takes effect after the handler has read the body.
    QObject::connect(reply, &QNetworkReply::finished, reply, [call, done, reply] {
        reply->deleteLater();
        const std::optional<int> status = statusOf(reply);
        if (!status) {
            call.finish(done, GeminiResult<QStringList>::failure(transferError(reply)));
            return;
        }
        const QByteArray body = reply->readAll();
        if (*status != 200) {
            call.finish(done, GeminiResult<QStringList>::failure(GeminiError::http(*status, errorMessage(body))));
            return;
        }
        call.finish(done, modelNames(body));
    });
    return call;
}

// Sends a GET for the configured model and discards the reply, which deletes itself once finished.
// Without a key nothing is sent.
void GeminiClient::warmUp() const
{
    if (apiKey.isEmpty())
        return;
    const QString path = QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model));
    QNetworkReply* reply = transport.manager().get(request(transport, path, apiKey, warmUpTimeoutMs));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QJsonObject GeminiClient::generationConfig() const
{
    // Thinking settings are added only for the model and level combinations that acceptsThinking
    // allows.
    QJsonObject config{{QStringLiteral("temperature"), 0}};
    if (acceptsThinking(model, thinkingLevel))
        config.insert(QStringLiteral("thinkingConfig"), QJsonObject{{QStringLiteral("thinkingLevel"), thinkingLevel}});
    return config;
}

QString GeminiClient::instructions(const QString& closing) const
{
    return GeminiPrompt::instructions(*this, closing);
}

GeminiCall GeminiClient::post(const GeminiTransport& transport, const QString& path, const QString& apiKey,
                              const QJsonObject& body, const GeminiOnProgress& onProgress,
                              const GeminiDone<QByteArray>& done)
{
    return postBytes(transport, path, apiKey, QJsonDocument(body).toJson(QJsonDocument::Compact), onProgress, done);
}

// Prefers error.message from a JSON error body. Otherwise the whole body becomes the message if it
// is valid UTF-8. An empty body yields an empty message, and bytes that do not decode give
// "unknown error".
QString GeminiClient::errorMessage(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    if (message.isString())
        return message.toString();
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(body);
    if (decode.hasError())
        return QStringLiteral("unknown error");
    return text;
}

GeminiResult<QString> GeminiClient::generatedText(const QByteArray& body)
{
    const GeminiResult<QJsonObject> top = replyObject(body);
    if (!top)
        return GeminiResult<QString>::failure(top.error);
    // Only the first candidate is read. A missing or empty candidates field, or one holding a
    // non-object, falls through to the prompt feedback check below.
    const std::optional<QJsonArray> candidates = arrayOfObjects(top.value->value(QLatin1String("candidates")));
    if (candidates && !candidates->isEmpty()) {
        const QJsonObject candidate = candidates->first().toObject();
        QJsonArray spoken;
        const QJsonValue content = candidate.value(QLatin1String("content"));
        for (const QJsonValue& part :
             arrayOfObjects(content.toObject().value(QLatin1String("parts"))).value_or(QJsonArray())) {
            // Parts marked thought: true are left out of the transcript. A part whose thought is
            // anything other than the boolean true is kept.
            if (part.toObject().value(QLatin1String("thought")) != QJsonValue(true))
                spoken.append(part);
        }
        const QString text = joinedText(spoken);
        if (!text.isEmpty())
            return GeminiResult<QString>::success(text);
        // When there is no text, any finishReason other than STOP is named in the error. STOP, or
        // no reason at all, gives an empty response.
        const QJsonValue reason = candidate.value(QLatin1String("finishReason"));
        if (reason.isString() && reason.toString() != QLatin1String("STOP"))
            return GeminiResult<QString>::failure(GeminiError::badResponse(QStringLiteral("finishReason ") + reason.toString()));
        return GeminiResult<QString>::failure(GeminiError::emptyResponse());
    }
    // With no candidates, a string blockReason is reported; without one, the reply counts as
    // empty.
    const QJsonValue blockReason =
        top.value->value(QLatin1String("promptFeedback")).toObject().value(QLatin1String("blockReason"));
    if (blockReason.isString())
        return GeminiResult<QString>::failure(GeminiError::badResponse(QStringLiteral("blocked (") + blockReason.toString() + QLatin1Char(')')));
    return GeminiResult<QString>::failure(GeminiError::emptyResponse());
}

GeminiResult<QString> GeminiClient::interactionText(const QByteArray& body)
{
    const GeminiResult<QJsonObject> top = replyObject(body);
    if (!top)
        return GeminiResult<QString>::failure(top.error);
    QJsonArray content;
    // Content items from every step are joined in order. Steps or content that are missing, or not
    // arrays of objects, add nothing, so such a reply ends as an empty response.
    for (const QJsonValue& step : arrayOfObjects(top.value->value(QLatin1String("steps"))).value_or(QJsonArray())) {
        for (const QJsonValue& item :
             arrayOfObjects(step.toObject().value(QLatin1String("content"))).value_or(QJsonArray()))
            content.append(item);
    }
    const QString text = joinedText(content);
    if (text.isEmpty())
        return GeminiResult<QString>::failure(GeminiError::emptyResponse());
    return GeminiResult<QString>::success(text);
}

GeminiResult<QStringList> GeminiClient::modelNames(const QByteArray& body)
{
    const GeminiResult<QJsonObject> top = replyObject(body);
    // Only unparseable JSON keeps its own error. A top level that is not an object, or one lacking
    // a models array of objects, is reported as having no models field.
    if (!top && top.error.kind == GeminiError::Kind::invalidJson)
        return GeminiResult<QStringList>::failure(top.error);
    const std::optional<QJsonArray> models =
        top ? arrayOfObjects(top.value->value(QLatin1String("models"))) : std::nullopt;
    if (!models)
        return GeminiResult<QStringList>::failure(GeminiError::badResponse(QStringLiteral("no models field")));
    QStringList names;
    for (const QJsonValue& model : *models) {
        const QJsonValue name = model.toObject().value(QLatin1String("name"));
        if (name.isString())
            names << name.toString().remove(QStringLiteral("models/"));
    }
    std::sort(names.begin(), names.end());
    return GeminiResult<QStringList>::success(names);
}

std::optional<QString> GeminiClient::pickModel(const QStringList& names, const QString& current)
{
    // The current model is kept whenever it is offered. Otherwise the first name containing
    // "flash" and none of the special words wins, and failing that the first containing "gemini".
    // Matching is case-sensitive and follows the order of names. Example: from
    // ["gemini-2.0-flash-lite", "gemini-2.5-flash", "gemini-2.5-pro"], the lite model is skipped
    // and "gemini-2.5-flash" is returned.
    if (names.contains(current))
        return current;
    static const QStringList special{QStringLiteral("lite"), QStringLiteral("image"), QStringLiteral("tts"),
                                     QStringLiteral("live"), QStringLiteral("embedding"), QStringLiteral("audio")};
    for (const QString& name : names) {
        if (name.contains(QLatin1String("flash"))
            && std::none_of(special.begin(), special.end(), [&](const QString& word) { return name.contains(word); }))
            return name;
    }
    for (const QString& name : names) {
        if (name.contains(QLatin1String("gemini")))
            return name;
    }
    return std::nullopt;
}

QString GeminiClient::mimeType(const QString& audioPath)
{
    // The suffix is compared in lower case, so "note.M4A" is sent as audio/mp4. Every other
    // suffix, or none, is labelled audio/wav.
    return QFileInfo(audioPath).suffix().toLower() == QLatin1String("m4a") ? QStringLiteral("audio/mp4")
                                                                            : QStringLiteral("audio/wav");
}

QString GeminiClient::generateContentPath(const QString& model)
{
    // Example: "gemini-2.5-flash" has only unreserved characters and stays as it is, giving
    // /v1beta/models/gemini-2.5-flash:generateContent. A slash in a name would be encoded rather
    // than start a new path segment.
    return QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model))
           + QStringLiteral(":generateContent");
}

bool GeminiClient::acceptsThinking(const QString& model, const QString& thinkingLevel)
{
    // An empty level means no thinkingConfig. The pattern rejects names that start with gemini-1.
    // or gemini-2., so "gemini-2.5-flash" gets no thinking settings while "gemini-3-pro" does.
    static const QRegularExpression oldGenerations(QStringLiteral("^gemini-[12]\\."));
    return !thinkingLevel.isEmpty() && !oldGenerations.match(model).hasMatch();
}
