// The phone server answering its phone while a neighbour floods it: wrk on
// GET /status with the token, alone and while 200 idle and 200 dribbling
// connections without a token are held (reopened as the server closes them)
// by a second process, with this process's memory before and after. The
// flood is checked to fill the server's waiting room before anything is
// measured. A minimal Qt server answering the same, by turns with it, is
// its yardstick.
#include "BenchReport.h"
#include "ConnectionFlood.h"
#include "MinimalHttpServer.h"
#include "TempDataDir.h"
#include "phone/PhoneServer.h"
#include "phone/ServerIdentity.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <map>
#include <vector>

#include <sched.h>

namespace {

const QString token = QStringLiteral("abcd2345efgh6789");

struct Wrk
{
    double perSecond = 0;
    qint64 requests = 0;
    qint64 failures = 0; // socket errors and answers other than 2xx/3xx
    bool ok = false;
};

qint64 captured(const QString& text, const QString& pattern, int group = 1)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(group).toLongLong() : 0;
}

Wrk runWrk(const QString& url, int seconds)
{
    QProcess wrk;
    wrk.setProcessChannelMode(QProcess::MergedChannels);
    // One request at a time, as a phone asks. With eight at once, how many
    // answers a wake-up served decided the cost of one: the same tree's
    // ratio to its peer ranged from 0.77 to 1.93 by process.
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t1"), QStringLiteral("-c1"), QStringLiteral("-d%1s").arg(seconds),
                                      QStringLiteral("--timeout"), QStringLiteral("5s"), url});
    Wrk result;
    if (!wrk.waitForStarted(5000))
        return result;
    // The event loop turns meanwhile: the server's signals reach this thread.
    result.ok = QTest::qWaitFor([&] { return wrk.state() == QProcess::NotRunning; }, (seconds + 30) * 1000)
                && wrk.exitCode() == 0;
    const QString output = QString::fromUtf8(wrk.readAll());
    result.requests = captured(output, QStringLiteral("(\\d+) requests in"));
    const QRegularExpressionMatch rate = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(output);
    result.perSecond = rate.hasMatch() ? rate.captured(1).toDouble() : 0;
    for (int i = 1; i <= 4; ++i)
        result.failures += captured(output, QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"), i);
    result.failures += captured(output, QStringLiteral("Non-2xx or 3xx responses: (\\d+)"));
    return result;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return captured(QString::fromLatin1(status.readAll()), QStringLiteral("VmRSS:\\s+(\\d+) kB")) / 1024.0;
}

struct Fixture
{
    TempDataDir data;
    PhoneServer server;
    // The peers, with the server's own certificate.
    std::unique_ptr<MinimalHttpServer> securePeer;
    std::unique_ptr<MinimalHttpServer> plainPeer;

    Fixture()
    {
        server.setStatusText([] { return QStringLiteral("Ready"); });
        server.start(0, quint16(0), token);
        if (const std::optional<ServerIdentity::Identity> identity = ServerIdentity::load()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setLocalCertificate(identity->certificate);
            ssl.setPrivateKey(identity->key);
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            securePeer = std::make_unique<MinimalHttpServer>(ssl);
        }
        plainPeer = std::make_unique<MinimalHttpServer>(std::nullopt);
    }

    MinimalHttpServer* peer(bool secure) const { return secure ? securePeer.get() : plainPeer.get(); }

    QString url(bool secure) const
    {
        return secure ? QStringLiteral("https://127.0.0.1:%1/status?t=%2").arg(server.port()).arg(token)
                      : QStringLiteral("http://127.0.0.1:%1/status?t=%2").arg(server.plainPort()).arg(token);
    }

    QString peerUrl(bool secure) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/status?t=%3")
            .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(peer(secure)->port())
            .arg(token);
    }
};

Fixture* fixture = nullptr;

// Puts the server's thread and its peers' on one CPU, the last this process
// may use. Each answers by turns with the other, never at once; left to the
// scheduler, one process had the server's thread answer 1.5 times slower
// than its peer's for the same work and the next as fast, wherever each
// had landed.
void pinServerThreads()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            last = cpu;
    }
    if (last < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == "kesto.phone-ser" || name == "QThread")
            sched_setaffinity(pid_t(tid.toInt()), sizeof one, &one);
    }
}

// Each listener's CPU per answer, alone and flooded, and its peer's beside
// it, for main().
const int stepsPerRun = BenchReport::iterations(7);
struct PerAnswer
{
    std::vector<double> oursMs;
    std::vector<double> peerMs;
    // Each of ours next to the peer's run just before or after it: a slow
    // spell of the machine lengthens both.
    BenchReport::Steps ratios;
};
std::map<std::pair<bool, bool>, PerAnswer> statusSteps;

// Idle and dribbling connections per listener, on both listeners.
constexpr int floodIdle = 100;
constexpr int floodDribbling = 100;
int lastOpen = 0;

// The flood's last report of its open connections ("open <n>" lines).
int floodOpen(QProcess& neighbour)
{
    while (neighbour.canReadLine()) {
        const QByteArray line = neighbour.readLine().trimmed();
        if (line.startsWith("open "))
            lastOpen = line.mid(5).toInt();
    }
    return neighbour.state() == QProcess::Running ? lastOpen : 0;
}

void statusWith(benchmark::State& state, bool secure, bool flood)
{
    if (!fixture->server.isRunning()) {
        state.SkipWithError("the phone server did not start");
        return;
    }
    runWrk(fixture->url(secure), 1); // warm-up
    const double before = residentMb();
    QProcess neighbour;
    if (flood) {
        lastOpen = 0;
        neighbour.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--flood"), QString::number(fixture->server.port()),
                         QString::number(fixture->server.plainPort())});
        // The server lets only so many wait for a head and evicts the rest,
        // which come back: the flood is in place once the waiting room is full.
        const int full = PhoneServer::Limits{}.pendingBudget;
        if (!QTest::qWaitFor([&] { return floodOpen(neighbour) >= full; }, 20000)) {
            state.SkipWithError(qPrintable(QStringLiteral("the flood held %1 connections open, not the %2 that fill the server's waiting room")
                                               .arg(floodOpen(neighbour)).arg(full)));
            return;
        }
        state.counters["flood_open"] = floodOpen(neighbour);
    }
    const double during = residentMb();
    MinimalHttpServer* peer = fixture->peer(secure);
    if (!peer || peer->port() == 0) {
        state.SkipWithError("the minimal server beside the phone server did not start");
        return;
    }
    runWrk(fixture->peerUrl(secure), 1); // warm-up
    // Short wrk runs of the server and its peer by turns, each going first
    // every other time: the server's CPU for one answer, from this
    // process's CPU (the server's thread does the work, this one waits),
    // and the peer's from its own thread.
    PerAnswer& steps = statusSteps[{secure, flood}];
    Wrk wrk;
    std::vector<double> rates;
    for (auto _ : state) {
        for (int step = 0; step < stepsPerRun * 2; ++step) {
            // Each of ours and the peer's beside it are one step.
            if (step % 2 == 0)
                BenchReport::nextStep();
            const bool ours = (step % 2 == 0) == (step / 2 % 2 == 0);
            const double cpuBefore = ours ? BenchReport::processCpuMs() : peer->cpuMs();
            const Wrk one = runWrk(ours ? fixture->url(secure) : fixture->peerUrl(secure), 1);
            const double spent = (ours ? BenchReport::processCpuMs() : peer->cpuMs()) - cpuBefore;
            if (!one.ok || one.requests <= 0) {
                wrk = one;
                break;
            }
            if (!ours) {
                steps.peerMs.push_back(spent / double(one.requests));
                if (steps.peerMs.size() == steps.oursMs.size())
                    steps.ratios.add(steps.oursMs.back() / steps.peerMs.back());
                continue;
            }
            BenchReport::slowDownFor("phone status", spent);
            steps.oursMs.push_back((BenchReport::processCpuMs() - cpuBefore) / double(one.requests));
            if (steps.oursMs.size() == steps.peerMs.size())
                steps.ratios.add(steps.oursMs.back() / steps.peerMs.back());
            rates.push_back(one.perSecond);
            wrk.ok = true;
            wrk.requests += one.requests;
            wrk.failures += one.failures;
        }
        state.SetIterationTime(stepsPerRun * 2);
    }
    wrk.perSecond = BenchReport::median(rates);
    const double after = residentMb();
    if (flood) {
        state.counters["flood_open_after"] = floodOpen(neighbour);
        neighbour.kill();
        neighbour.waitForFinished(5000);
    }
    if (!wrk.ok)
        state.SkipWithError("wrk failed");
    state.counters["req_per_s"] = wrk.perSecond;
    state.counters["requests"] = double(wrk.requests);
    state.counters["failures"] = double(wrk.failures);
    state.counters["rss_before_MB"] = before;
    state.counters["rss_flooded_MB"] = during;
    state.counters["rss_after_MB"] = after;
}

// Holds the flood until killed, reporting its open connections twice a second.
int runFlood(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    ConnectionFlood secure({quint16(QByteArray(argv[2]).toUInt()), true}, floodIdle, floodDribbling);
    ConnectionFlood plain({quint16(QByteArray(argv[3]).toUInt()), false}, floodIdle, floodDribbling);
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::printf("open %d\n", secure.open() + plain.open());
        std::fflush(stdout);
    });
    report.start(500);
    return app.exec();
}

} // namespace

BENCHMARK_CAPTURE(statusWith, https_alone, true, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(statusWith, https_flooded, true, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(statusWith, http_alone, false, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(statusWith, http_flooded, false, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--flood")
        return runFlood(argc, argv);
    QCoreApplication app(argc, argv);
    Fixture local;
    fixture = &local;
    pinServerThreads();
    BenchReport::run(argc, argv);
    fixture = nullptr;
    using BenchReport::atMost;
    using BenchReport::higherIsBetter;
    // What the server's thread spends on one answer, next to what a minimal
    // Qt server spends answering the same on the same machine, alone and
    // beside the flood (whose connections cost the server's thread too); how
    // many answers a second wrk gets beside it, which is as much wrk's and
    // the machine's as the server's.
    for (const char* listener : {"https", "http"}) {
        const QString name = QString::fromLatin1(listener);
        const bool secure = name == QLatin1String("https");
        const std::string alone = std::string("statusWith/") + listener + "_alone";
        const std::string flooded = std::string("statusWith/") + listener + "_flooded";
        BenchReport::headline(name + QStringLiteral(" /status"), alone, "req_per_s", QStringLiteral("requests/s"),
                              higherIsBetter());
        BenchReport::headline(name + QStringLiteral(" /status under an idle flood"), flooded, "req_per_s",
                              QStringLiteral("requests/s"), higherIsBetter());
        for (const bool flood : {false, true}) {
            const PerAnswer& steps = statusSteps[{secure, flood}];
            const double ours = BenchReport::median(steps.oursMs), peer = BenchReport::median(steps.peerMs);
            std::printf("%s /status%s, CPU of one answer: ours %.1f µs, minimal Qt server %.1f µs\n", listener,
                        flood ? " under an idle flood" : "", ours * 1000, peer * 1000);
            BenchReport::figure(name + (flood ? QStringLiteral(" /status under an idle flood, CPU of one answer")
                                              : QStringLiteral(" /status, CPU of one answer"))
                                    + QStringLiteral(", next to a minimal Qt server"),
                                [&steps](BenchReport::Side side) { return steps.ratios.median(side); },
                                QStringLiteral("×"));
        }
        const auto calm = BenchReport::measured(alone, "req_per_s");
        const auto busy = BenchReport::measured(flooded, "req_per_s");
        if (calm && busy && *calm > 0)
            BenchReport::figure(name + QStringLiteral(" /status under the flood, next to alone"), *busy / *calm,
                                QStringLiteral("×"), higherIsBetter());
        // The phone is never refused for the neighbour's sake.
        BenchReport::headline(name + QStringLiteral(" /status failures under the flood"), flooded, "failures",
                              QStringLiteral("requests"), atMost(0));
        // Memory a user would notice a server holding (32 to 37 MB measured).
        BenchReport::headline(name + QStringLiteral(" memory under the flood"), flooded, "rss_flooded_MB",
                              QStringLiteral("MB"), atMost(70));
    }
    return BenchReport::finish();
}
