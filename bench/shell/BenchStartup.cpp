// Process start to the main window painted with a History of 1000 entries,
// opened as users open it (the application started, then started again,
// which brings its window forward), and idle memory with that window open,
// next to a minimal Qt Widgets program started to its first turn of the
// event loop in the same run, the two by turns; medians of the runs.
#include "BenchReport.h"
#include "ProcessProbe.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace {

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The real display when there is one: that is what users start on, and
    // with the animations they see.
    if (env.contains(QStringLiteral("DISPLAY")))
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KESTO_ANIMATIONS"));
    return env;
}

struct Totals
{
    BenchReport::Steps readyMs;
    BenchReport::Steps rssMb;
};

Totals minimalTotals;
Totals appTotals;

// A year of dictations, as a user's History holds them.
QByteArray historyOf(int entries)
{
    QJsonArray list;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < entries; ++i) {
        list.append(QJsonObject{
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("date"), now.addSecs(-8 * 3600 * qint64(i + 1)).toString(Qt::ISODate)},
            {QStringLiteral("text"), QStringLiteral("Dictation number %1: a few sentences about the day's work, "
                                                    "names of people and places, and what comes next.")
                                         .arg(i + 1)},
            {QStringLiteral("duration"), 12.5},
            {QStringLiteral("model"), QStringLiteral("gemini-3.8-flash")},
            {QStringLiteral("source"), QStringLiteral("mac")},
            {QStringLiteral("status"), QStringLiteral("done")},
            {QStringLiteral("offline"), false}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("entries"), list}}).toJson(QJsonDocument::Compact);
}

// The viewable top-level window of process pid at least 900 wide (the pill
// is small; the main window is not), or 0.
Window mainWindowOf(Display* x, qint64 pid)
{
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.width < 900)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                == Success
            && data) {
            if (items == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid)
                found = children[i];
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Whether the window shows drawn content: text and cards hold many shades,
// a window not yet painted one or two.
bool painted(Display* x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return false;
    XImage* image = XGetImage(x, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    QSet<unsigned long> shades;
    for (int y = 0; y < attributes.height && shades.size() < 16; y += 3) {
        for (int px = 0; px < attributes.width && shades.size() < 16; px += 3)
            shades.insert(XGetPixel(image, px, y));
    }
    XDestroyImage(image);
    return shades.size() >= 16;
}

// False, with the run failed, when the process gave no figures.
bool record(benchmark::State& state, Totals& totals, const ProcessProbe::Figures& figures)
{
    if (!figures.error.isEmpty()) {
        state.SkipWithError(qPrintable(figures.error));
        return false;
    }
    totals.readyMs.add(figures.readyMs);
    totals.rssMb.add(figures.idleRssMb);
    return true;
}

bool startMinimal(benchmark::State& state)
{
    const QString program = QString::fromLocal8Bit(KESTO_MINIMAL_WIDGETS);
    const auto figures = ProcessProbe::measure(program, environment(), [](QProcess& p) {
        p.waitForReadyRead(1);
        return p.canReadLine();
    });
    return record(state, minimalTotals, figures);
}

bool startApp(benchmark::State& state, Display* x, const QByteArray& history, double& readyMs)
{
    const QString program = QString::fromLocal8Bit(KESTO_APP);
    QTemporaryDir data;
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("config.json"),
                    QJsonDocument(QJsonObject{{QStringLiteral("onboardingDone"), true},
                                              {QStringLiteral("apiKey"), QStringLiteral("bench-key")},
                                              {QStringLiteral("phoneServerEnabled"), false}})
                        .toJson()},
          std::pair{QStringLiteral("history.json"), history}}) {
        QFile file(QDir(data.path()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("KESTO_DATA_DIR"), data.path());
    env.insert(QStringLiteral("KESTO_GEMINI_URL"), QStringLiteral("http://127.0.0.1:9"));
    const QString log = QDir(data.path()).filePath(QStringLiteral("kesto.log"));
    // Ready, the user starts it again, and its main window shows painted.
    // The window is read back at most every 5 ms: a whole window's image
    // every half millisecond would keep the X server from the very painting
    // it waits for.
    std::unique_ptr<QProcess> again;
    QElapsedTimer sinceLook;
    const auto figures = ProcessProbe::measure(program, env, [&](QProcess& app) {
        if (!again) {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(" ready\n"))
                return false;
            again = std::make_unique<QProcess>();
            again->setProcessEnvironment(env);
            again->start(program, {});
            return false;
        }
        if (sinceLook.isValid() && sinceLook.elapsed() < 5)
            return false;
        sinceLook.start();
        const Window window = mainWindowOf(x, app.processId());
        return window && painted(x, window);
    }, 1000, 30000, "start");
    if (again)
        again->waitForFinished(10000);
    if (!figures.error.isEmpty()) {
        // Why it did not start, in its own words.
        QFile file(log);
        const QStringList lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed().split(u'\n')
                                                                 : QStringList();
        ProcessProbe::Figures failed = figures;
        failed.error += QStringLiteral("; the application's log ends: ")
            + lines.mid(std::max<qsizetype>(0, lines.size() - 6)).join(QStringLiteral(" | "));
        return record(state, appTotals, failed);
    }
    readyMs = figures.readyMs;
    return record(state, appTotals, figures);
}

// The application and the minimal program by turns, each going first every
// other time, so that a change of the machine's load falls on both alike;
// the ratios are of the two medians.
void StartsSideBySide(benchmark::State& state)
{
    const std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(nullptr), XCloseDisplay);
    if (!x) {
        state.SkipWithError("no display to open the main window on: ended before it was ready");
        return;
    }
    // A window may go between being listed and being looked at (a second
    // start's, a tooltip's): the look fails, and the window is passed over.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const QByteArray history = historyOf(1000);
    for (auto _ : state) {
        BenchReport::nextStep();
        const bool appFirst = appTotals.readyMs.count() % 2;
        double readyMs = 0;
        if (!appFirst && !startMinimal(state))
            return;
        if (!startApp(state, x.get(), history, readyMs))
            return;
        if (appFirst && !startMinimal(state))
            return;
        state.SetIterationTime(readyMs / 1000.0);
    }
    using BenchReport::Side;
    BenchReport::counter(state, "ready_ms", [](Side side) { return appTotals.readyMs.median(side); });
    BenchReport::counter(state, "idle_rss_mb", [](Side side) { return appTotals.rssMb.median(side); });
    BenchReport::counter(state, "minimal_ready_ms", [](Side side) { return minimalTotals.readyMs.median(side); });
    BenchReport::counter(state, "minimal_rss_mb", [](Side side) { return minimalTotals.rssMb.median(side); });
    BenchReport::counter(state, "ready_ratio",
                         [](Side side) { return appTotals.readyMs.median(side) / minimalTotals.readyMs.median(side); });
    BenchReport::counter(state, "rss_ratio",
                         [](Side side) { return appTotals.rssMb.median(side) / minimalTotals.rssMb.median(side); });
}

} // namespace

BENCHMARK(StartsSideBySide)->UseManualTime()->Iterations(BenchReport::iterations(9))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchReport::run(argc, argv);
    using BenchReport::atMost;
    const QString times = QStringLiteral("×");
    BenchReport::headline(QStringLiteral("minimal Qt Widgets program, start to ready"), "StartsSideBySide", "minimal_ready_ms", QStringLiteral("ms"));
    // A start within a second is a prompt one (232 to 394 ms measured, a
    // year of History laid out and painted, on quiet and busy machines).
    BenchReport::headline(QStringLiteral("start to the main window with 1000 entries"), "StartsSideBySide", "ready_ms",
                          QStringLiteral("ms"), atMost(1000));
    BenchReport::headline(QStringLiteral("start to the main window with 1000 entries, next to the minimal program"),
                          "StartsSideBySide", "ready_ratio", times);
    // What a desktop application may hold idle (54 MB measured).
    BenchReport::headline(QStringLiteral("idle memory, main window open"), "StartsSideBySide", "idle_rss_mb",
                          QStringLiteral("MB"), atMost(100));
    // Its painted pixels, a year of History laid out, sound, the bus and the
    // talk key's libraries; the codecs and TLS load on their first use.
    BenchReport::headline(QStringLiteral("idle memory, next to the minimal program"), "StartsSideBySide", "rss_ratio", times);
    return BenchReport::finish();
}
