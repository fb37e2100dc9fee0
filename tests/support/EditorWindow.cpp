/*
 * Starts a text editor on the test display, either a Swing text area or Emacs, finds and focuses
 * its window, and reads back what was typed. The Swing program writes its text to a file in the
 * temporary folder. For Emacs, a server named after this test's pid lets emacsclient check the
 * shown buffer and write the kesto buffer to that same file. start sets m_kind, m_window and
 * m_server, which focus and text rely on, so it must come first.
 */
#include "EditorWindow.h"

#include "WindowSearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

QProcessEnvironment utf8Environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // C.UTF-8 makes the editors and emacsclient read and write UTF-8.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

} // namespace

EditorWindow::~EditorWindow()
{
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(3000));
}

bool EditorWindow::start(const QString& kind)
{
    m_kind = kind;
    m_process.setProcessEnvironment(utf8Environment());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString textFile = m_dir.filePath(QStringLiteral("text"));
    if (kind == QLatin1String("Swing")) {
        const QString source = qEnvironmentVariable("KESTO_SWING_SOURCE");
        // With javac the source is compiled into the temporary folder and run by class name;
        // without it, java runs the source file directly.
        if (!QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty()) {
            if (QProcess::execute(QStringLiteral("javac"), {QStringLiteral("-d"), m_dir.path(), source}) != 0)
                return false;
            m_process.start(QStringLiteral("java"), {QStringLiteral("-cp"), m_dir.path(),
                                                     QStringLiteral("SwingTextArea"), textFile});
        } else {
            m_process.start(QStringLiteral("java"), {source, textFile});
        }
        m_window = WindowSearch::ofClass(QStringLiteral("SwingTextArea"));
        if (m_window.isEmpty())
            return false;
        // The area writes its (empty) text once it has the focus, which a
        // window that has just shown may not take at once.
        QDeadlineTimer deadline(TestTime::ms(20000));
        // Clicks to focus every 500 ms until the file exists or 20 s have passed.
        while (!QFile::exists(textFile) && !deadline.hasExpired()) {
            focus();
            QTest::qWait(500);
        }
        return QFile::exists(textFile);
    }
    if (kind == QLatin1String("Emacs")) {
        // The pid in the name keeps the servers of separate test processes apart.
        m_server = QStringLiteral("kesto%1").arg(QCoreApplication::applicationPid());
        m_process.start(QStringLiteral("emacs"),
                        {QStringLiteral("-Q"), QStringLiteral("--eval"),
                         QStringLiteral("(progn (setq server-name \"%1\") (server-start) "
                                        "(switch-to-buffer \"kesto\"))")
                             .arg(m_server)});
        m_window = WindowSearch::ofClass(QStringLiteral("Emacs"));
        if (m_window.isEmpty() || !focus())
            return false;
        QDeadlineTimer deadline(TestTime::ms(20000));
        // Ready once emacsclient reports that the selected window shows kesto, printed with its
        // quotes; each try waits up to 5 s.
        while (!deadline.hasExpired()) {
            QProcess ask;
            ask.setProcessEnvironment(utf8Environment());
            ask.start(QStringLiteral("emacsclient"), {QStringLiteral("-s"), m_server, QStringLiteral("--eval"),
                                                      QStringLiteral("(buffer-name (window-buffer))")});
            if (ask.waitForFinished(TestTime::ms(5000)) && ask.readAllStandardOutput().trimmed() == "\"kesto\"")
                return true;
            QTest::qWait(100);
        }
    }
    // Any other kind, or an Emacs that never showed kesto in time, gives false.
    return false;
}

bool EditorWindow::focus()
{
    if (m_kind != QLatin1String("Swing"))
        return WindowSearch::focus(m_window);
    // With no window manager Java takes the focus on a click of its own.
    return WindowSearch::focus(m_window)
        && QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QStringLiteral("40"),
                              QStringLiteral("40"), QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

QString EditorWindow::text()
{
    const QString textFile = m_dir.filePath(QStringLiteral("text"));
    // Only Emacs has to be asked to write; the Swing area writes the file itself.
    if (m_kind == QLatin1String("Emacs")) {
        QProcess ask;
        ask.setProcessEnvironment(utf8Environment());
        ask.start(QStringLiteral("emacsclient"),
                  {QStringLiteral("-s"), m_server, QStringLiteral("--eval"),
                   QStringLiteral("(with-current-buffer \"kesto\" (let ((coding-system-for-write 'utf-8-unix)) "
                                  "(write-region nil nil \"%1\" nil 0)))")
                       .arg(textFile)});
        if (!ask.waitForFinished(TestTime::ms(5000)))
            return {};
    }
    QFile file(textFile);
    // A file not yet written reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
