#include "updater/UpdateRequest.h"

#include "updater/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr auto refusedRedirect = "kestoRefusedRedirect";
constexpr auto loopedRedirect = "kestoLoopedRedirect";
constexpr auto endlessRedirects = "kestoEndlessRedirects";
// No feed or release is further away than this.
constexpr int maxRedirects = 10;
constexpr auto visited = "kestoVisited";
constexpr auto timeout = "kestoTimeoutMs";

// Qt ends some chains of redirects without an error, at a status that is
// no answer: the server was still sending the request on.
bool unanswered(const QNetworkReply& reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && (status < 200 || (status >= 300 && status < 400));
}

} // namespace

namespace UpdateRequest {

QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url, int timeoutMs, const QString& userAgent)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    QNetworkReply* reply = network.get(request);
    reply->setProperty(timeout, timeoutMs);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        const QUrl resolved = reply->url().resolved(target);
        // Qt does not always see a loop (one back to the same address ends
        // as an empty answer); this stops at the first address asked again.
        QList<QUrl> asked = reply->property(visited).value<QList<QUrl>>();
        if (asked.isEmpty())
            asked.append(reply->request().url());
        if (asked.contains(resolved)) {
            reply->setProperty(loopedRedirect, resolved);
            reply->abort();
            return;
        }
        // A new address at every hop is a loop Qt does not end either.
        if (asked.size() > maxRedirects) {
            reply->setProperty(endlessRedirects, true);
            reply->abort();
            return;
        }
        asked.append(resolved);
        reply->setProperty(visited, QVariant::fromValue(asked));
        if (UpdateFeed::isAllowedUrl(resolved)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        reply->setProperty(refusedRedirect, resolved);
        reply->abort();
    });
    return reply;
}

bool timedOut(const QNetworkReply& reply)
{
    // Qt ends a request that outlived its transfer time-out as cancelled; the
    // updater's own cancels disconnect first and never get here.
    return reply.error() == QNetworkReply::OperationCanceledError && !reply.property(refusedRedirect).isValid()
           && !reply.property(loopedRedirect).isValid() && !reply.property(endlessRedirects).isValid();
}

bool failed(const QNetworkReply& reply)
{
    return reply.error() != QNetworkReply::NoError || reply.property(refusedRedirect).isValid()
           || reply.property(loopedRedirect).isValid() || reply.property(endlessRedirects).isValid()
           || unanswered(reply);
}

QString failure(const QNetworkReply& reply)
{
    if (const QVariant target = reply.property(refusedRedirect); target.isValid())
        return QStringLiteral("redirected to an address that is not https: ") + target.toUrl().toString();
    if (const QVariant target = reply.property(loopedRedirect); target.isValid())
        return QStringLiteral("redirected in a loop: ") + target.toUrl().toString();
    if (reply.property(endlessRedirects).isValid())
        return QStringLiteral("too many redirects: more than %1").arg(maxRedirects);
    if (unanswered(reply) && reply.property(visited).isValid())
        return QStringLiteral("too many redirects: still sent on after %1")
            .arg(reply.property(visited).value<QList<QUrl>>().size() - 1);
    if (unanswered(reply))
        return QStringLiteral("no answer: http %1")
            .arg(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (timedOut(reply))
        return QStringLiteral("timed out: no data for %1 s").arg(reply.property(timeout).toInt() / 1000.0);
    return reply.errorString();
}

} // namespace UpdateRequest
