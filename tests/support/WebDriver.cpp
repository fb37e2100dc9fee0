/*
 * Runs chromedriver on a free local port, opens a Chromium session through it and drives the page
 * with WebDriver JSON calls over HTTP. Each call blocks in its own event loop until the reply
 * comes and returns the parsed body. start() must succeed before open, execute, click or
 * screenshotPng, since each puts m_session in its path. The destructor deletes the session, then
 * the network manager, then stops chromedriver.
 */
#include "WebDriver.h"

#include "FreePorts.h"
#include "Wait.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// The key under which the WebDriver standard returns an element reference.
const QString elementKey = QStringLiteral("element-6066-11e4-a52e-4f735466cecf");

} // namespace

WebDriver::WebDriver()
    : m_network(new QNetworkAccessManager)
{
}

WebDriver::~WebDriver()
{
    // The session goes before the network manager is deleted, since call() needs it.
    if (!m_session.isEmpty())
        call("DELETE", QStringLiteral("/session/") + m_session);
    delete m_network;
    if (m_driver.state() != QProcess::NotRunning) {
        m_driver.terminate();
        if (!m_driver.waitForFinished(TestTime::ms(3000)))
            m_driver.kill();
        m_driver.waitForFinished();
    }
}

bool WebDriver::start(const QStringList& chromiumArguments, QString* error, bool headless)
{
    // QList::value gives port 0 when FreePorts hands back none.
    m_port = FreePorts::take(1).value(0);
    m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_driver.setStandardOutputFile(QProcess::nullDevice());
    m_driver.start(QStringLiteral("chromedriver"), {QStringLiteral("--port=%1").arg(m_port)});
    if (!m_driver.waitForStarted(TestTime::ms(5000))) {
        *error = QStringLiteral("chromedriver did not start: ") + m_driver.errorString();
        return false;
    }
    // While chromedriver is not listening yet, call() returns an empty object, so ready stays
    // false and the poll goes on.
    const auto ready = [this] {
        return call("GET", QStringLiteral("/status")).value(QStringLiteral("value")).toObject().value(QStringLiteral("ready")) == true;
    };
    if (!Wait::until(ready, 10000, 100)) {
        *error = Wait::timedOut(QStringLiteral("chromedriver to be ready"), 10000);
        return false;
    }
    // Headless uses Chromium's new headless mode; otherwise the browser opens a real X11 window on
    // the test display.
    QStringList arguments{headless ? QStringLiteral("--headless=new") : QStringLiteral("--ozone-platform=x11"),
                          QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + m_profile.path()};
    arguments += chromiumArguments;
    const QJsonObject options{{QStringLiteral("binary"), QStringLiteral("/usr/bin/chromium")},
                              {QStringLiteral("args"), QJsonArray::fromStringList(arguments)}};
    const QJsonObject capabilities{{QStringLiteral("alwaysMatch"),
                                    QJsonObject{{QStringLiteral("acceptInsecureCerts"), true},
                                                {QStringLiteral("goog:chromeOptions"), options}}}};
    const QJsonObject answer = call("POST", QStringLiteral("/session"), {{QStringLiteral("capabilities"), capabilities}});
    // A refused session has no sessionId, and the whole answer goes into the error text.
    m_session = answer.value(QStringLiteral("value")).toObject().value(QStringLiteral("sessionId")).toString();
    if (m_session.isEmpty()) {
        *error = QStringLiteral("no browser session: ") + QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        return false;
    }
    return true;
}

QJsonObject WebDriver::call(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A hung request is aborted after 60 s, which still emits finished, so the loop below always
    // ends.
    request.setTransferTimeout(60000);
    // Only POST carries a body; GET and DELETE send nothing.
    const QByteArray payload = method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A nested event loop: other events keep being delivered while the reply is awaited.
    loop.exec();
    // A failed or non-JSON reply parses to an empty object, so callers see missing values rather
    // than an error.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

bool WebDriver::open(const QString& url)
{
    const QJsonObject answer = call("POST", QStringLiteral("/session/%1/url").arg(m_session), {{QStringLiteral("url"), url}});
    // The standard answers success with a null value; an error answer carries an object, which
    // fails this check.
    return answer.value(QStringLiteral("value")).isNull();
}

QJsonValue WebDriver::execute(const QString& script)
{
    const QJsonObject answer = call("POST", QStringLiteral("/session/%1/execute/sync").arg(m_session),
                                    {{QStringLiteral("script"), script}, {QStringLiteral("args"), QJsonArray()}});
    return answer.value(QStringLiteral("value"));
}

bool WebDriver::click(const QString& selector)
{
    const QJsonObject found = call("POST", QStringLiteral("/session/%1/element").arg(m_session),
                                   {{QStringLiteral("using"), QStringLiteral("css selector")},
                                    {QStringLiteral("value"), selector}});
    // An error answer has no element key, so element stays empty and click fails without a second
    // call.
    const QString element = found.value(QStringLiteral("value")).toObject().value(elementKey).toString();
    if (element.isEmpty())
        return false;
    const QJsonObject clicked = call("POST", QStringLiteral("/session/%1/element/%2/click").arg(m_session, element));
    return clicked.value(QStringLiteral("value")).isNull();
}

QByteArray WebDriver::screenshotPng()
{
    const QJsonObject answer = call("GET", QStringLiteral("/session/%1/screenshot").arg(m_session));
    // The screenshot comes back as base64 PNG text inside value.
    return QByteArray::fromBase64(answer.value(QStringLiteral("value")).toString().toLatin1());
}

bool WebDriver::waitFor(const QString& script, const QString& expected, int timeoutMs)
{
    // A result that is not a string reads as "", so it can only match an expected "". The check
    // runs every 100 ms.
    if (Wait::until([&] { return execute(script).toString() == expected; }, timeoutMs, 100))
        return true;
    qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the page's %1 to be %2").arg(script, expected), timeoutMs)));
    return false;
}
