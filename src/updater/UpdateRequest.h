#pragma once

#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Requests of the updater: the feed and the download. A redirect is
// followed only to an address a feed may name itself (HTTPS, or plain HTTP
// on this computer), so no hop of the way can be rewritten on the network,
// never back to an address already asked, and at most 10 times.
namespace UpdateRequest {

// A GET of url that gives up after timeoutMs without data.
QNetworkReply* get(QNetworkAccessManager& network, const QUrl& url, int timeoutMs, const QString& userAgent);
// Whether a finished reply failed: a redirect it refused ends some replies
// without an error of Qt's.
bool failed(const QNetworkReply& reply);
// Why a finished reply failed, lower-case, for the log.
QString failure(const QNetworkReply& reply);
// Whether it failed for lack of data within the time-out.
bool timedOut(const QNetworkReply& reply);

} // namespace UpdateRequest
