/*
 * Starts one of several text clients by its kind name and remembers the kind, so processId() and
 * text() later turn to the same client. Each kind has its own member object, except that the
 * terminal kinds share one TerminalWindow, which is also where processId() and text() fall back
 * for any kind not matched. The browser object is made only for the Chromium kind.
 */
#include "TextTarget.h"

#include "WebDriver.h"
#include "WindowSearch.h"

TextTarget::TextTarget() = default;
TextTarget::~TextTarget() = default;

bool TextTarget::start(const QString& kind, bool confirmPaste)
{
    m_kind = kind;
    if (kind == QLatin1String("Qt text field"))
        return m_window.start(QString::fromLocal8Bit(qgetenv("KESTO_TEXT_WINDOW"))) && m_window.focus();
    if (kind == QLatin1String("Tk text box"))
        return m_tk.start() && m_tk.focus();
    if (kind == QLatin1String("GTK text view"))
        return m_gtk.start(QStringLiteral("GTK"), QString()) && m_gtk.focus();
    if (kind == QLatin1String("gvim"))
        return m_gvim.start() && m_gvim.focus();
    if (kind == QLatin1String("Chromium text area")) {
        m_browser = std::make_unique<WebDriver>();
        QString error;
        // A browser that fails to start reports its error as a warning.
        if (!m_browser->start({QStringLiteral("--window-size=800,600")}, &error, false)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // The window is looked up by its X class so it can take the focus before the text area is
        // clicked, and so processId() can ask xdotool for its owner.
        m_browserWindow = WindowSearch::find({QStringLiteral("--class"), QStringLiteral("chromium")});
        return m_browser->open(QStringLiteral("data:text/html,<textarea id=t style='width:90%;height:500px'>"
                                              "</textarea>"))
            && WindowSearch::focus(m_browserWindow) && m_browser->click(QStringLiteral("#t"));
    }
    // busy xterm is an xterm whose shell prints all along, and setPrinting must come before start.
    if (kind == QLatin1String("busy xterm"))
        m_terminal.setPrinting(true);
    if (kind == QLatin1String("xterm") || kind == QLatin1String("busy xterm"))
        return m_terminal.start(QStringLiteral("xterm"), {QStringLiteral("-e")}, QStringLiteral("XTerm"))
            && m_terminal.focus();
    if (kind == QLatin1String("qterminal"))
        return m_terminal.start(QStringLiteral("qterminal"), {QStringLiteral("-e")}, QStringLiteral("qterminal"))
            && m_terminal.focus();
    if (kind == QLatin1String("kwrite"))
        return m_document.start();
    if (kind == QLatin1String("LibreOffice Writer"))
        return m_writer.start();
    if (kind == QLatin1String("GTK terminal"))
        return m_terminal.start(QStringLiteral("xfce4-terminal"),
                                {QStringLiteral("--disable-server"), QStringLiteral("-x")},
                                QStringLiteral("Xfce4-terminal"), confirmPaste)
            && m_terminal.focus();
    // An unknown kind starts nothing.
    return false;
}

qint64 TextTarget::processId() const
{
    if (m_kind == QLatin1String("Qt text field"))
        return m_window.processId();
    if (m_kind == QLatin1String("Tk text box"))
        return m_tk.processId();
    if (m_kind == QLatin1String("GTK text view"))
        return m_gtk.processId();
    if (m_kind == QLatin1String("gvim"))
        return m_gvim.processId();
    if (m_kind == QLatin1String("kwrite"))
        return m_document.processId();
    if (m_kind == QLatin1String("LibreOffice Writer"))
        return m_writer.processId();
    if (m_kind == QLatin1String("Chromium text area")) {
        // The browser's own process, which reads the window's events.
        QProcess pid;
        // xdotool getwindowpid prints the window's process id; output that is not a number gives
        // 0.
        pid.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), m_browserWindow});
        pid.waitForFinished();
        return pid.readAllStandardOutput().trimmed().toLongLong();
    }
    // Any kind not matched above is taken as a terminal.
    return m_terminal.processId();
}

QString TextTarget::text()
{
    if (m_kind == QLatin1String("Qt text field"))
        return m_window.text();
    if (m_kind == QLatin1String("Tk text box"))
        return m_tk.text();
    if (m_kind == QLatin1String("GTK text view"))
        return m_gtk.text();
    if (m_kind == QLatin1String("gvim"))
        return m_gvim.text();
    if (m_kind == QLatin1String("kwrite"))
        return m_document.text();
    if (m_kind == QLatin1String("LibreOffice Writer"))
        return m_writer.text();
    // The text area's value is read through the browser by a script.
    if (m_kind == QLatin1String("Chromium text area"))
        return m_browser->execute(QStringLiteral("return document.getElementById('t').value")).toString();
    // A terminal's text is the bytes its shell received, read as UTF-8.
    return QString::fromUtf8(m_terminal.received());
}
