// A process that installs an update the way the application does, for tests
// that kill it or race two of it:
//   install <root> <archive> <version> [stop-at [trial-ms]]
// prints "step <n> <what>" before each change to the install; at step
// stop-at (its number or what it does; 0 for none) it prints "stopped" and
// waits for a line on its input (a test kills it there, or lets it go on;
// "quit" asks to quit as the Quit item does).
// Without trial-ms the update is committed at once; with it the new
// program then has its trial start, waiting up to trial-ms for it, as after
// the application's quit. Ends with "result <kind>".
//   install-window <root> <archive> <version> [stop-at [trial-ms]]
// does the same with a window whose keys are the application's (Ctrl+Q
// quits), ending its event loop, closing its window and starting the trial
// with the application's own steps ("close the windows" among them).
// stop-at may name several steps, separated by commas.
//   ready <root> <arguments...>
// is the body of a release's program: it reports that it runs to the old
// process waiting for it. KESTO_TEST_READY_STOP names a step of that report
// ("confirmed") at which it stops itself with SIGSTOP.

#include "platform/ZipArchive.h"
#include "shell/QuitRequest.h"
#include "shell/TerminationSignals.h"
#include "shell/UpdateHandover.h"
#include "shell/Updater.h"
#include "shell/WindowKeys.h"
#include "updater/UpdateTree.h"
#include "updater/UpdateTrial.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    const bool windowed = argc > 1 && std::strcmp(argv[1], "install-window") == 0;
    std::unique_ptr<QCoreApplication> application(windowed ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication& app = *application;
    std::unique_ptr<QWidget> window;
    if (windowed) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("kesto-test-update-child"));
        window->resize(240, 120);
        WindowKeys::install(window.get());
        window->show();
        window->activateWindow();
        const QDeadlineTimer deadline(20000);
        while (!window->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::printf("window %s\n", window->isActiveWindow() ? "active" : "not active");
        std::fflush(stdout);
    }
    QStringList args = app.arguments();
    if (windowed)
        args[1] = QStringLiteral("install");
    if (args.size() >= 2 && args.at(1) == QStringLiteral("ready")) {
        if (const QString stopAt = qEnvironmentVariable("KESTO_TEST_READY_STOP"); !stopAt.isEmpty()) {
            UpdateTree::setStepHook([stopAt](const QString& what) {
                if (what == stopAt)
                    ::raise(SIGSTOP);
            });
        }
        return args.size() > 2 && UpdateTrial::reportReady(args, args.at(2)).answered ? 0 : 1;
    }
    if (args.size() < 5 || args.at(1) != QStringLiteral("install"))
        return 2;
    // As in the application: a termination signal asks it to quit.
    TerminationSignals::install(app);
    const QString root = args.at(2);
    const QStringList stops = args.size() > 5 ? args.at(5).split(QLatin1Char(',')) : QStringList();
    QString error;
    ZipArchive::Reader archive;
    if (!archive.open(args.at(3), &error)) {
        std::printf("result unreadable %s\n", qPrintable(error));
        return 2;
    }
    const std::shared_ptr<QLockFile> lock = UpdateTree::lock(root);
    if (!lock) {
        std::printf("result locked\n");
        return 3;
    }
    int count = 0;
    UpdateTree::setStepHook([&count, stops](const QString& what) {
        std::printf("step %d %s\n", ++count, qPrintable(what));
        std::fflush(stdout);
        if (stops.contains(QString::number(count)) || stops.contains(what)) {
            std::printf("stopped\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::printf("input closed\n");
            else if (QByteArray(line).trimmed() == "quit")
                QuitRequest::ask();
        }
    });
    const QString program = QStringLiteral("bin/kesto-viruz");
    const UpdateTree::Result result = UpdateTree::place(archive, root, program, args.at(4));
    const char* names[] = {"installed", "notStaged", "notReplaced", "didNotStart", "mixed", "noRoom", "refused"};
    if (result.kind == UpdateTree::Result::Kind::installed && args.size() > 6) {
        const char* outcomes[] = {"started", "reverted", "mixed", "stopped"};
        UpdateTrial::Plan plan{root, QDir(root).filePath(program), lock};
        UpdateTrial::Outcome outcome = UpdateTrial::Outcome::stopped;
        if (windowed) {
            // As the application does: the event loop ends, its windows close,
            // and the trial starts after them.
            Updater::relaunch(plan);
            app.exec();
            UpdateHandover::closeForTrial();
            window.reset();
            outcome = UpdateHandover::startTrial(args.at(6).toInt()).value_or(UpdateTrial::Outcome::stopped);
        } else {
            outcome = UpdateTrial::run(plan, args.at(6).toInt(), &QuitRequest::reason);
        }
        std::printf("result %s\n", outcomes[int(outcome)]);
        return 0;
    }
    if (result.kind == UpdateTree::Result::Kind::installed && !UpdateTree::commit(root, &error)) {
        std::printf("result uncommitted %s\n", qPrintable(error));
        return 1;
    }
    std::printf("result %s %s\n", names[int(result.kind)], qPrintable(result.reason));
    return 0;
}
