#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A plain text box of a real toolkit on the test display, "Tk" (wish) or
// "GTK" (a GtkTextView), that writes its text out the moment it ends with a
// mark: what arrived, and when, without polling the box on a timer. With an
// empty mark it writes its text out on every change.
class MarkedTextBox final
{
public:
    MarkedTextBox() = default;
    ~MarkedTextBox();

    // Starts the box and waits until its window shows. With secondField
    // (GTK only) a one-line field sits above the box in the same window.
    bool start(const QString& toolkit, const QString& mark, bool secondField = false);
    // A click into the second field, as the user's (through XTest).
    bool clickSecondField();
    // What the second field holds, "" before it changed.
    QString secondFieldText() const;
    // Empties the box (and forgets what it wrote); true once it is empty.
    bool clear();
    bool focus();
    qint64 processId() const { return m_process.processId(); }
    // The text it last wrote out, "" before the first.
    QString text() const;
    // Waits until the box has shown a text that ends with the mark, at most
    // timeoutMs; that text, or "" without one.
    QString waitForMark(int timeoutMs);

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_window;
};
