#include "updater/UpdateRequest.h"

#include "updater/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr auto refusedRedirect = "kestoRefusedRedirect";
constexpr auto loopedRedirect = "kestoLoopedRedirect";
constexpr auto visited = "kestoVisited";
constexpr auto timeout = "kestoTimeoutMs";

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
           && !reply.property(loopedRedirect).isValid();
}

QString failure(const QNetworkReply& reply)
{
    if (const QVariant target = reply.property(refusedRedirect); target.isValid())
        return QStringLiteral("redirected to an address that is not https: ") + target.toUrl().toString();
    if (const QVariant target = reply.property(loopedRedirect); target.isValid())
        return QStringLiteral("redirected in a loop: ") + target.toUrl().toString();
    if (timedOut(reply))
        return QStringLiteral("timed out: no data for %1 s").arg(reply.property(timeout).toInt() / 1000.0);
    return reply.errorString();
}

} // namespace UpdateRequest
