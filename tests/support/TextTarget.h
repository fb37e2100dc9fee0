#pragma once

#include "DocumentWindow.h"
#include "GvimWindow.h"
#include "MarkedTextBox.h"
#include "TerminalWindow.h"
#include "TextWindowClient.h"
#include "TkTextWindow.h"
#include "WriterWindow.h"

#include <QString>

#include <memory>

class WebDriver;

// One of the real X11 clients that dictations are typed and pasted into, by
// name: "Qt text field" (the suite's own text window), "Tk text box",
// "GTK text view", "gvim" (in insert mode), "Chromium text area", "xterm", "busy xterm" (whose
// shell prints all along), "GTK terminal" (xfce4-terminal, asking before
// it pastes several lines when confirmPaste is set), "qterminal", "kwrite"
// and "LibreOffice Writer".
// Started with the keyboard focus.
class TextTarget final
{
public:
    TextTarget();
    ~TextTarget();

    bool start(const QString& kind, bool confirmPaste = false);
    qint64 processId() const;
    // What the client holds: the field's or box's text, or every byte the
    // terminal passed on.
    QString text();

private:
    QString m_kind;
    TextWindowClient m_window;
    TkTextWindow m_tk;
    MarkedTextBox m_gtk;
    GvimWindow m_gvim;
    DocumentWindow m_document;
    WriterWindow m_writer;
    std::unique_ptr<WebDriver> m_browser;
    QString m_browserWindow;
    TerminalWindow m_terminal;
};
