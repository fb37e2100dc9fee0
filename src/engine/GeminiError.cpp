/*
 * Builds GeminiError values and turns them into the single translated sentence the user sees. Each
 * factory sets the kind and, where it applies, the status or detail. Only network() fills
 * unreachable and cause; the other kinds keep their defaults. failureMessage checks keyRefused
 * before falling back to description.
 */
#include "engine/GeminiError.h"

#include "core/L10n.h"

GeminiError GeminiError::http(int status, const QString& message)
{
    return {Kind::http, status, message};
}

GeminiError GeminiError::badResponse(const QString& detail)
{
    return {Kind::badResponse, 0, detail};
}

GeminiError GeminiError::noApiKey()
{
    return {Kind::noApiKey, 0, {}};
}

GeminiError GeminiError::emptyResponse()
{
    return {Kind::emptyResponse, 0, {}};
}

GeminiError GeminiError::invalidJson(const QString& detail)
{
    return {Kind::invalidJson, 0, detail};
}

GeminiError GeminiError::network(Cause cause, const QString& detail, bool unreachable)
{
    return {Kind::network, 0, detail, unreachable, cause};
}

GeminiError GeminiError::fileUnreadable(const QString& detail)
{
    return {Kind::fileUnreadable, 0, detail};
}

GeminiError GeminiError::cancelled()
{
    return {Kind::cancelled, 0, {}};
}

namespace {

QString networkDescription(GeminiError::Cause cause)
{
    switch (cause) {
    case GeminiError::Cause::noConnection:
        return L10n::tr("Could not reach Gemini: no internet connection.");
    case GeminiError::Cause::timedOut:
        return L10n::tr("Could not reach Gemini: the connection timed out.");
    case GeminiError::Cause::refused:
        return L10n::tr("Could not reach Gemini: the connection was refused.");
    case GeminiError::Cause::connectionLost:
        return L10n::tr("Could not reach Gemini: the connection was lost.");
    case GeminiError::Cause::other:
        break;
    }
    // Cause::other and any unlisted value share the generic sentence.
    return L10n::tr("Could not reach Gemini.");
}

} // namespace

bool GeminiError::keyRefused() const
{
    // Example: a 401 counts as refused whatever its message. A 403 counts only when its message
    // mentions "API key" in any letter case, so a 403 for some other reason stays an ordinary HTTP
    // error.
    if (kind != Kind::http)
        return false;
    // The service answers a bad key with 400 ("API key not valid", "API key
    // expired") or 403 ("Your API key was reported as leaked"), and a key
    // it does not know with 401.
    return status == 401
        || ((status == 400 || status == 403) && message.contains(QLatin1String("API key"), Qt::CaseInsensitive));
}

QString GeminiError::failureMessage() const
{
    if (keyRefused())
        return L10n::tr("Gemini did not accept the API key. Check it in Settings → AI and languages.");
    return description();
}

QString GeminiError::description() const
{
    switch (kind) {
    case Kind::http:
        // For http, message holds the server's text or the raw body, as produced by
        // GeminiClient::errorMessage.
        return L10n::tr("Gemini returned %1: %2").arg(QString::number(status), message);
    case Kind::badResponse:
        return L10n::tr("Could not read the Gemini response: %1").arg(message);
    case Kind::noApiKey:
        return L10n::tr("No API key. Add it in Settings, or set GEMINI_API_KEY.");
    case Kind::emptyResponse:
        return L10n::tr("Gemini returned no text.");
    case Kind::invalidJson:
        return L10n::tr("The Gemini response is not valid JSON: %1").arg(message);
    case Kind::network:
        return networkDescription(cause);
    case Kind::fileUnreadable:
        return L10n::tr("Could not read the recording: %1").arg(message);
    case Kind::cancelled:
        return L10n::tr("Cancelled.");
    }
    // Reached only for a Kind value outside the enumerators, which gives an empty sentence.
    return {};
}
