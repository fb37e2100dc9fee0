/*
 * Starts a private Xvfb display with an openbox window manager for a test, and measures windows on
 * it with xprop and xwininfo. start() must come first: it sets DISPLAY and QT_QPA_PLATFORM in this
 * process, so the tools that run(), property() and frame() launch reach that display.
 * managedFrame() polls frame() until the manager has shown and framed a window. The destructor
 * sends SIGTERM to openbox, then Xvfb, and reaps each.
 */
#include "ManagedScreen.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;


ManagedScreen::~ManagedScreen()
{
    // A pid of 0 or -1 means that process never started and is skipped.
    for (const pid_t pid : {m_manager, m_server}) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

QString ManagedScreen::start(QSize pixels, int bottomPanel)
{
    int fds[2];
    // Xvfb writes the display number it chose into this pipe (-displayfd), so no fixed display
    // number is needed.
    if (pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const std::string fd = std::to_string(fds[1]);
    const std::string size = std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) + "x24";
    const QString errors = m_config.filePath(QStringLiteral("xvfb.log"));
    m_server = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp"},
                     QFile::encodeName(errors));
    // Closing the parent's write end lets the read end see end of file when Xvfb dies without
    // writing, which the failure branch below depends on.
    close(fds[1]);
    if (m_server <= 0)
        return QStringLiteral("Xvfb did not start");
    pollfd wait{fds[0], POLLIN, 0};
    char number[16] = {};
    // Waits up to 10 s; the buffer keeps one byte spare so the number read stays zero-terminated.
    const bool woke = poll(&wait, 1, 10000) == 1;
    const bool answered = woke && read(fds[0], number, sizeof number - 1) > 0;
    close(fds[0]);
    if (!answered) {
        int status = 0;
        // Woken without a number means the pipe closed, so Xvfb has exited: reap it and report its
        // exit status or signal with the last 2000 bytes of its log. Not woken, it may still run
        // and the destructor ends it.
        if (woke && waitpid(m_server, &status, 0) == m_server) {
            m_server = 0;
            QFile log(errors);
            const QString said = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
            return QStringLiteral("the X server (Xvfb) exited before it named a display (%1 %2): %3")
                .arg(WIFEXITED(status) ? QStringLiteral("exit status") : QStringLiteral("signal"))
                .arg(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status))
                .arg(said.trimmed());
        }
        return QStringLiteral("Xvfb named no display within 10 s");
    }
    // A reply such as "99" plus a line break, trimmed, gives DISPLAY ":99".
    qputenv("DISPLAY", ":" + QByteArray(number).trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Placement without centring: a window that does not place itself
    // opens in the top left corner, as under many window managers.
    QFile config(m_config.filePath(QStringLiteral("rc.xml")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("no openbox configuration");
    config.write("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                 "<placement><policy>Smart</policy><center>no</center></placement>\n");
    // A positive bottomPanel adds a bottom margin, e.g. 40 writes
    // <margins><bottom>40</bottom></margins>, reserving 40 pixels at the screen's bottom.
    if (bottomPanel > 0)
        config.write(QStringLiteral("<margins><bottom>%1</bottom></margins>\n").arg(bottomPanel).toUtf8());
    config.write("</openbox_config>\n");
    config.close();
    const QByteArray configPath = QFile::encodeName(config.fileName());
    m_manager = spawn({"openbox", "--sm-disable", "--config-file", configPath.constData()});
    return m_manager > 0 ? QString() : QStringLiteral("openbox did not start");
}

// Their chatter (displays tried, menus missing) stays out of the test's output.
pid_t ManagedScreen::spawn(std::initializer_list<const char*> arguments, const QByteArray& errors)
{
    // posix_spawnp wants a mutable, null-terminated argv; the strings are only cast, not copied,
    // so they must outlive the call.
    std::vector<char*> argv;
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Standard output always goes to /dev/null; standard error to the errors file, created afresh
    // with owner-only access, or to /dev/null when none is given.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, errors.isEmpty() ? "/dev/null" : errors.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    // -1 on failure, which the callers' > 0 checks treat as never started.
    return started ? pid : -1;
}

QList<int> ManagedScreen::numbers(const QString& property)
{
    QList<int> found;
    static const QRegularExpression number(QStringLiteral(R"(-?\d+)"));
    // Only text after the first '=' is searched, so the property's name is skipped:
    // "_NET_FRAME_EXTENTS = 1, 1, 22, 4" gives [1, 1, 22, 4].
    for (const QRegularExpressionMatch& match : number.globalMatch(property.section(QLatin1Char('='), 1)))
        found << int(match.captured().toLongLong());
    return found;
}

bool ManagedScreen::waitForManager()
{
    QDeadlineTimer deadline(TestTime::ms(10000));
    // The root property shows a window id only once a compliant manager has set it; xprop is
    // re-run every 50 ms.
    while (!run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"))) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString ManagedScreen::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout gives an empty string, which callers read as an absent property or an unviewable
    // window.
    if (!process.waitForFinished(TestTime::ms(10000)))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString ManagedScreen::property(qulonglong id, const char* name, const QString& format)
{
    QStringList arguments{QStringLiteral("-id"), QString::number(id), QStringLiteral("-notype")};
    if (!format.isEmpty())
        arguments << format;
    arguments << QString::fromLatin1(name);
    return run(QStringLiteral("xprop"), arguments);
}

std::optional<QRect> ManagedScreen::frame(qulonglong id, bool framed)
{
    const QList<int> extents = numbers(property(id, "_NET_FRAME_EXTENTS"));
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    // With framed false a window without extents is still measured, but every window must be
    // viewable.
    if ((framed && extents.size() != 4) || !info.contains(QLatin1String("IsViewable")))
        return std::nullopt;
    // Reads one numeric line of xwininfo's output; a missing field gives 0.
    const auto field = [&info](const QString& name) {
        const QRegularExpression line(name + QStringLiteral(R"(:\s+(-?\d+))"));
        return line.match(info).captured(1).toInt();
    };
    const QRect inner(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                      field(QStringLiteral("Width")), field(QStringLiteral("Height")));
    if (extents.size() != 4)
        return inner;
    // Extents come as left, right, top, bottom while QMargins takes left, top, right, bottom:
    // extents 1, 1, 22, 4 around a 100x50 window at (10, 30) give a 102x76 frame at (9, 8).
    return inner.marginsAdded(QMargins(extents[0], extents[2], extents[1], extents[3]));
}

QRect ManagedScreen::managedFrame(qulonglong id, bool framed)
{
    std::optional<QRect> found;
    QDeadlineTimer deadline(TestTime::ms(10000));
    // Polls every 50 ms; after 10 s without a frame it returns an empty QRect.
    while (!(found = frame(id, framed)) && !deadline.hasExpired())
        QTest::qWait(50);
    return found.value_or(QRect());
}
