/*
 * Tests UpdateController against feeds served on loopback, with a FakeClock driving the automatic
 * schedule. init gives each test a fresh data folder, config folder, clock and listening
 * FakeGemini, and cleanup drops them. make wires a controller to these with running version 100,
 * the config file kesto.conf and an online flag the test can flip. checkNow runs one check and
 * returns the result from its checkFinished signal. Persistence is proved by rereading kesto.conf
 * through loadSettings or through a second controller.
 */
#include "core/Log.h"
#include "updater/UpdateController.h"
#include "updater/UpdateRequest.h"

#include "EndlessServer.h"
#include "FakeClock.h"
#include "FakeGemini.h"
#include "FeedDocument.h"
#include "TempDataDir.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(UpdateController::Result)
Q_DECLARE_METATYPE(EndlessServer::Pace)

// Checks against a feed served on loopback: what is offered, the errors
// the user reads, and the schedule of automatic checks on a fake clock.
class TestUpdateController final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void userChecks_data();
    void userChecks();
    void failuresHaveTheirOwnText();
    void endlessFeedsEnd_data();
    void endlessFeedsEnd();
    void anAbandonedCheckIsNotJoined();
    void skippedVersionIsRemembered();
    void logsWhyNothingIsOffered();
    void refusesAPlainHttpFeedElsewhere();
    void timeOutsAreLoggedAsSuch();
    void redirectLoopsAreLoggedAsSuch_data();
    void redirectLoopsAreLoggedAsSuch();
    void scheduledChecksAfterLaunchAndEveryInterval();
    void remindLaterWaitsForTheNextInterval();
    void automaticChecksOff();

private:
    std::unique_ptr<UpdateController> make(const QString& feed = QString());
    UpdateController::Result checkNow(UpdateController& controller, bool user = true);
    QString log() const;
    void serve(const QList<UpdateItem>& items);

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeGemini> m_server;
    // The controller's online callback reads this at each check; a test sets it false to act as if
    // there were no network.
    bool m_online = true;
};

namespace {

// One day in milliseconds (86 400 000); the schedule tests advance the fake clock by it to reach
// the next automatic check.
constexpr qint64 day = 24 * 60 * 60 * 1000;

} // namespace

void TestUpdateController::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_config = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<FakeClock>();
    m_server = std::make_unique<FakeGemini>();
    QVERIFY(m_server->listen());
    m_online = true;
}

void TestUpdateController::cleanup()
{
    m_server.reset();
    m_clock.reset();
    m_config.reset();
    m_data.reset();
}

std::unique_ptr<UpdateController> TestUpdateController::make(const QString& feed)
{
    UpdateSource source;
    // An empty feed means /feed.xml on the loopback server; the endless and redirect tests pass a
    // whole URL that replaces it.
    source.feed = QUrl(feed.isEmpty() ? m_server->url() + QStringLiteral("/feed.xml") : feed);
    source.publicKey = QByteArray(32, 'k');
    source.runningVersion = QStringLiteral("100");
    source.runningDisplayVersion = QStringLiteral("1.0.0");
    // The lambda reads m_online when called, not when made, so flipping m_online partway through a
    // test changes what later checks see.
    return std::make_unique<UpdateController>(source, *m_clock, m_config->filePath(QStringLiteral("kesto.conf")),
                                              [this] { return m_online; });
}

void TestUpdateController::serve(const QList<UpdateItem>& items)
{
    m_server->setFallback(FakeGemini::Reply::raw(200, FeedDocument::of(items), "application/rss+xml"));
}

QString TestUpdateController::log() const
{
    // The flush puts lines the controller logged into kesto.log before it is read.
    Log::flush();
    return QString::fromUtf8(m_data->read(QStringLiteral("kesto.log")));
}

UpdateController::Result TestUpdateController::checkNow(UpdateController& controller, bool user)
{
    // The spy is made before check, so a check that finishes at once (offline, a refused feed) is
    // caught without waiting. A check with no answer within 10 s gives an error "no answer".
    QSignalSpy finished(&controller, &UpdateController::checkFinished);
    controller.check(user);
    if (finished.isEmpty() && !finished.wait(10000))
        return {UpdateController::Result::Kind::error, std::nullopt, QStringLiteral("no answer"), true};
    return finished.first().first().value<UpdateController::Result>();
}

void TestUpdateController::userChecks_data()
{
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QString>("offered");
    QTest::newRow("up to date") << QStringList{"90", "100"} << "";
    // Both 120 and 110 are newer than the running 100; 120 is offered although it is listed first,
    // and "1.120" is the display version its feed item carries.
    QTest::newRow("an update") << QStringList{"100", "120", "110"} << "1.120";
    // 99 is older, and in the first row 100 equals the running build, so both give upToDate with
    // no display version.
    QTest::newRow("only older") << QStringList{"99"} << "";
}

void TestUpdateController::userChecks()
{
    QFETCH(QStringList, versions);
    QFETCH(QString, offered);
    QList<UpdateItem> items;
    for (const QString& version : versions)
        items.append(FeedDocument::item(version));
    serve(items);
    auto controller = make();
    const UpdateController::Result result = checkNow(*controller);
    QCOMPARE(result.kind, offered.isEmpty() ? UpdateController::Result::Kind::upToDate
                                            : UpdateController::Result::Kind::update);
    QCOMPARE(result.update ? result.update->displayVersion : QString(), offered);
    QVERIFY(result.userInitiated);
    // What the user asked to see is no reminder.
    QVERIFY(!controller->pending());
    // The first request's path confirms the default feed address from make.
    QCOMPARE(m_server->requests().first().path, QStringLiteral("/feed.xml"));
    // lastCheck is the fake clock's time, not wall time.
    QCOMPARE(controller->settings().lastCheck, m_clock->now());
}

void TestUpdateController::failuresHaveTheirOwnText()
{
    auto controller = make();
    // The check fails four ways in turn: an HTML page with status 200, a 503, offline, and no
    // server at all.
    m_server->setFallback(FakeGemini::Reply::raw(200, "<html>Captive portal</html>", "text/html"));
    const QString malformed = checkNow(*controller).error;
    m_server->setFallback(FakeGemini::Reply::raw(503, "busy", "text/plain"));
    const UpdateController::Result http = checkNow(*controller);
    m_online = false;
    const QString offline = checkNow(*controller).error;
    m_online = true;
    // The request count is read before the server is reset, because the server is gone afterwards.
    const int requests = int(m_server->requests().size());
    m_server.reset(); // nothing listens any more
    const QString unreachable = checkNow(*controller).error;

    QCOMPARE(http.kind, UpdateController::Result::Kind::error);
    QVERIFY2(http.error.contains(QStringLiteral("503")), qPrintable(http.error));
    const QStringList texts{malformed, http.error, offline, unreachable};
    for (const QString& text : texts)
        QVERIFY(!text.isEmpty());
    // A set as large as the list means the four texts differ pairwise.
    QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    QCOMPARE(requests, 2); // offline: no request at all
    // A check that failed is a check all the same: the next one waits an interval.
    QCOMPARE(controller->settings().lastCheck, m_clock->now());
    QCOMPARE(UpdateController::loadSettings(m_config->filePath(QStringLiteral("kesto.conf"))).lastCheck,
             m_clock->now());
}

void TestUpdateController::endlessFeedsEnd_data()
{
    QTest::addColumn<EndlessServer::Pace>("pace");
    QTest::newRow("a flood of bytes") << EndlessServer::Pace::flood;
    QTest::newRow("a trickle that never ends") << EndlessServer::Pace::trickle;
}

// A feed that never ends is cut off at its size limit or at the check's
// time limit, without a click, holding no more than the limit in memory.
void TestUpdateController::endlessFeedsEnd()
{
    QFETCH(EndlessServer::Pace, pace);
    EndlessServer endless(pace);
    QVERIFY(endless.listen());
    auto controller = make(endless.url() + QStringLiteral("/feed.xml"));
    UpdateController::Limits limits;
    // The flood gets ten minutes, so its byte limit must cut it. The trickle gets one second, so
    // the time limit cuts it.
    limits.checkMs = pace == EndlessServer::Pace::flood ? 10 * 60 * 1000 : 1000;
    controller->setLimits(limits);
    QSignalSpy finished(controller.get(), &UpdateController::checkFinished);
    controller->check(false);
    const QString failure = endless.awaitEnd(finished, 16 * 1024 * 1024, 60000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto result = finished.first().first().value<UpdateController::Result>();
    QCOMPARE(result.kind, UpdateController::Result::Kind::error);
    // Only the flood must have sent more than feedBytes: the cut came from the size limit, not
    // from the server stopping.
    if (pace == EndlessServer::Pace::flood)
        QVERIFY(endless.sent() > limits.feedBytes);
    // A cut-off feed is not fetched a second time within the same check.
    QCOMPARE(endless.requests(), 1);
    // Recorded, so the next launch does not ask again at once.
    QCOMPARE(UpdateController::loadSettings(m_config->filePath(QStringLiteral("kesto.conf"))).lastCheck,
             m_clock->now());
    QVERIFY(!controller->isChecking());
}

// A user's check nobody waits for any more is dropped: the next one asks the
// server afresh instead of joining it.
void TestUpdateController::anAbandonedCheckIsNotJoined()
{
    EndlessServer endless(EndlessServer::Pace::trickle);
    QVERIFY(endless.listen());
    auto controller = make(endless.url() + QStringLiteral("/feed.xml"));
    controller->check(true);
    // QTRY_COMPARE polls until the trickling server has taken the request; only then is abandoning
    // it meaningful.
    QTRY_COMPARE(endless.requests(), 1);
    controller->abandonUserCheck();
    QVERIFY(!controller->isChecking());
    controller->check(true);
    // A second request proves the new check did not reuse the abandoned one.
    QTRY_COMPARE(endless.requests(), 2);
    // A scheduled check is not the user's to drop.
    controller->abandonUserCheck();
    controller->check(false);
    QVERIFY(controller->isChecking());
}

void TestUpdateController::skippedVersionIsRemembered()
{
    serve({FeedDocument::item(QStringLiteral("120"))});
    {
        // The scope ends this controller, so the next one knows the skip only from kesto.conf.
        auto controller = make();
        const UpdateController::Result found = checkNow(*controller);
        QVERIFY(found.update);
        controller->skip(*found.update);
    }
    // Across a restart.
    auto controller = make();
    QCOMPARE(controller->settings().skippedVersion, QStringLiteral("120"));
    // A scheduled check passes over the skipped 120 and reports upToDate with no offer.
    QCOMPARE(checkNow(*controller, false).kind, UpdateController::Result::Kind::upToDate);
    QVERIFY(!controller->pending());
    // The user asking is shown what is there, skipped or not.
    const UpdateController::Result asked = checkNow(*controller);
    QCOMPARE(asked.update ? asked.update->version : QString(), QStringLiteral("120"));
    serve({FeedDocument::item(QStringLiteral("120")), FeedDocument::item(QStringLiteral("130"))});
    const UpdateController::Result newer = checkNow(*controller);
    // 130 is newer than the skipped 120, so it is offered.
    QCOMPARE(newer.update ? newer.update->version : QString(), QStringLiteral("130"));
}

void TestUpdateController::logsWhyNothingIsOffered()
{
    UpdateItem unsigned_ = FeedDocument::item(QStringLiteral("130"));
    // The first item loses its signature; the second's version 1.1.0 is not newer than 100. Each
    // must leave its own log line.
    unsigned_.signature.clear();
    UpdateItem written = FeedDocument::item(QStringLiteral("1.1.0"));
    written.displayVersion = QStringLiteral("1.1.0");
    serve({unsigned_, written});
    auto controller = make();
    QCOMPARE(checkNow(*controller).kind, UpdateController::Result::Kind::upToDate);
    const QString text = log();
    QVERIFY2(text.contains(QStringLiteral("update feed item dropped: 1.130: its enclosure has no ed25519 signature")),
             qPrintable(text));
    QVERIFY2(text.contains(
                 QStringLiteral("update feed item not offered: 1.1.0: its version 1.1.0 is not newer than this build's 100")),
             qPrintable(text));
}

void TestUpdateController::refusesAPlainHttpFeedElsewhere()
{
    UpdateSource source;
    source.feed = QUrl(QStringLiteral("http://192.0.2.2:8080/feed.xml"));
    source.publicKey = QByteArray(32, 'k');
    source.runningVersion = QStringLiteral("100");
    // The source is invalid, yet a controller is still built; its check must fail with an error
    // and log the refusal.
    QVERIFY(!source.isValid());
    UpdateController controller(source, *m_clock, m_config->filePath(QStringLiteral("kesto.conf")), [] { return true; });
    const UpdateController::Result result = checkNow(controller);
    QCOMPARE(result.kind, UpdateController::Result::Kind::error);
    QVERIFY(log().contains(QStringLiteral("update feed refused: not an https address: http://192.0.2.2:8080/feed.xml")));
}

void TestUpdateController::timeOutsAreLoggedAsSuch()
{
    // The reply is held back 5 s while the request allows 300 ms without data, which the failure
    // text states as 0.3 s.
    m_server->setFallback(FakeGemini::Reply::raw(200, "late", "text/plain").delayed(5000));
    QNetworkAccessManager network;
    QNetworkReply* reply = UpdateRequest::get(network, QUrl(m_server->url() + QStringLiteral("/feed.xml")), 300, {});
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // finished comes well before 10 s because the request times out.
    QVERIFY(finished.wait(10000));
    QVERIFY(UpdateRequest::timedOut(*reply));
    QCOMPARE(UpdateRequest::failure(*reply), QStringLiteral("timed out: no data for 0.3 s"));
    reply->deleteLater();
}

void TestUpdateController::redirectLoopsAreLoggedAsSuch_data()
{
    QTest::addColumn<bool>("newAddress");
    QTest::addColumn<QString>("logged");
    // %1 stands for the server's port and is filled in after the check.
    QTest::newRow("back to where it came from") << false << "redirected in a loop: http://127.0.0.1:%1/feed.xml";
    QTest::newRow("a new address each time") << true << "too many redirects";
}

void TestUpdateController::redirectLoopsAreLoggedAsSuch()
{
    QFETCH(bool, newAddress);
    QFETCH(QString, logged);
    // A server that sends every request on, to the same address or a new one.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int hops = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&server, &hops, newAddress] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &hops, newAddress] {
            // A reply is sent only once the chunk read holds the end of the headers. It is a 302
            // back to /feed.xml, or to /feed-1.xml, /feed-2.xml and so on when newAddress is set.
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray target
                = newAddress ? QByteArray("/feed-" + QByteArray::number(++hops) + ".xml") : QByteArray("/feed.xml");
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
        });
    });
    auto controller = make(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.serverPort()));
    const UpdateController::Result result = checkNow(*controller, true);
    QCOMPARE(result.kind, UpdateController::Result::Kind::error);
    // Only the loop message names the port; "too many redirects" is left as it is.
    if (logged.contains(QStringLiteral("%1")))
        logged = logged.arg(server.serverPort());
    QVERIFY2(log().contains(QStringLiteral("update check failed: ") + logged), qPrintable(log()));
}

void TestUpdateController::scheduledChecksAfterLaunchAndEveryInterval()
{
    serve({FeedDocument::item(QStringLiteral("120"))});
    auto controller = make();
    QSignalSpy finished(controller.get(), &UpdateController::checkFinished);
    QSignalSpy pending(controller.get(), &UpdateController::pendingChanged);
    controller->start();
    // One millisecond short of launchDelayMs brings no request; the last millisecond starts the
    // first scheduled check.
    m_clock->advance(UpdateController::launchDelayMs - 1);
    QVERIFY(m_server->requests().isEmpty());
    m_clock->advance(1);
    QVERIFY(finished.wait(10000));
    const auto first = finished.takeFirst().first().value<UpdateController::Result>();
    QVERIFY(!first.userInitiated);
    QCOMPARE(controller->pending()->version, QStringLiteral("120"));
    // Exactly one pendingChanged emission for the offer of 120.
    QCOMPARE(pending.size(), 1);

    // A failed scheduled check is retried an interval later, silently.
    m_server->setFallback(FakeGemini::Reply::raw(500, "oops", "text/plain"));
    // The server now answers 500. At day - 1 no second request has been made; at a full day it is.
    m_clock->advance(day - 1);
    QCOMPARE(m_server->requests().size(), 1);
    m_clock->advance(1);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.takeFirst().first().value<UpdateController::Result>().kind,
             UpdateController::Result::Kind::error);
    QVERIFY(controller->pending()); // a failure takes no offer away

    // No check while offline; the next interval tries again.
    m_online = false;
    // A whole day passes offline with the count still 2: the scheduled check that fell in it made
    // no request.
    m_clock->advance(day);
    QCOMPARE(m_server->requests().size(), 2);
    m_online = true;
    serve({FeedDocument::item(QStringLiteral("120"))});
    // Online again, one more day brings the third request.
    m_clock->advance(day);
    QVERIFY(finished.wait(10000));
    QCOMPARE(m_server->requests().size(), 3);

    // A later launch waits for the interval since the last check.
    auto later = make();
    later->start();
    m_clock->advance(day - 1);
    QCOMPARE(m_server->requests().size(), 3);
}

void TestUpdateController::remindLaterWaitsForTheNextInterval()
{
    serve({FeedDocument::item(QStringLiteral("120"))});
    auto controller = make();
    QSignalSpy finished(controller.get(), &UpdateController::checkFinished);
    controller->start();
    m_clock->advance(UpdateController::launchDelayMs);
    QVERIFY(finished.wait(10000));
    QVERIFY(controller->pending());
    // remindLater takes the offer away, and half a day leaves it away. The scheduled check a full
    // day later brings 120 back.
    controller->remindLater();
    QVERIFY(!controller->pending());
    m_clock->advance(day / 2);
    QVERIFY(!controller->pending());
    m_clock->advance(day / 2);
    QVERIFY(finished.wait(10000));
    QCOMPARE(controller->pending()->version, QStringLiteral("120"));
}

void TestUpdateController::automaticChecksOff()
{
    UpdateController::Settings settings;
    settings.automaticChecks = false;
    // The settings are saved before make, so the new controller starts with automatic checks off.
    UpdateController::saveSettings(m_config->filePath(QStringLiteral("kesto.conf")), settings);
    serve({FeedDocument::item(QStringLiteral("120"))});
    auto controller = make();
    controller->start();
    // Two full days pass with no request at all.
    m_clock->advance(2 * day);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(checkNow(*controller).kind, UpdateController::Result::Kind::update); // the user may still ask
}

QTEST_GUILESS_MAIN(TestUpdateController)
#include "TestUpdateController.moc"
