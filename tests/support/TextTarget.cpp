#include "TextTarget.h"

bool TextTarget::start(const QString& kind, bool confirmPaste)
{
    m_kind = kind;
    if (kind == QLatin1String("Qt text field"))
        return m_window.start(QString::fromLocal8Bit(qgetenv("KESTO_TEXT_WINDOW"))) && m_window.focus();
    if (kind == QLatin1String("Tk text box"))
        return m_tk.start() && m_tk.focus();
    if (kind == QLatin1String("busy xterm"))
        m_terminal.setPrinting(true);
    if (kind == QLatin1String("xterm") || kind == QLatin1String("busy xterm"))
        return m_terminal.start(QStringLiteral("xterm"), {QStringLiteral("-e")}, QStringLiteral("XTerm"))
            && m_terminal.focus();
    if (kind == QLatin1String("GTK terminal"))
        return m_terminal.start(QStringLiteral("xfce4-terminal"),
                                {QStringLiteral("--disable-server"), QStringLiteral("-x")},
                                QStringLiteral("Xfce4-terminal"), confirmPaste)
            && m_terminal.focus();
    return false;
}

qint64 TextTarget::processId() const
{
    if (m_kind == QLatin1String("Qt text field"))
        return m_window.processId();
    if (m_kind == QLatin1String("Tk text box"))
        return m_tk.processId();
    return m_terminal.processId();
}

QString TextTarget::text()
{
    if (m_kind == QLatin1String("Qt text field"))
        return m_window.text();
    if (m_kind == QLatin1String("Tk text box"))
        return m_tk.text();
    return QString::fromUtf8(m_terminal.received());
}
