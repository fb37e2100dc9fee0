/*
 * Runs a small text box, a Tcl/Tk script under wish or a Python GTK script, written into a
 * temporary folder, and talks to it through that folder and its standard input and output.
 * Whenever the box's text ends with the mark it writes all of it to text.new and renames that to
 * text, so a reader never sees half a file; the optional GTK entry does likewise with text.entry.
 * clear() sends a line on standard input and waits for the "cleared" reply; waitForMark() polls
 * for the file to reappear.
 */
#include "MarkedTextBox.h"

#include "WindowSearch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

namespace {

// Both read "clear" lines on their standard input and answer "cleared".
const char* tkScript = R"(
text .t -width 80 -height 30
pack .t
focus .t
proc written {} {
  if {![.t edit modified]} return
  .t edit modified 0
  if {[.t get {end - %2c} {end - 1c}] eq {%1}} {
    set f [open {%3.new} w]
    fconfigure $f -encoding utf-8
    puts -nonewline $f [.t get 1.0 {end - 1c}]
    close $f
    file rename -force {%3.new} {%3}
  }
}
bind .t <<Modified>> written
proc command {} {
  if {[gets stdin line] < 0} { exit }
  .t delete 1.0 end
  .t edit modified 0
  puts cleared
  flush stdout
}
fileevent stdin readable command
)";

// Takes the mark and the output path as arguments, any third argument adding the entry; an empty
// mark compares equal to the empty tail, so every change is written.
const char* gtkScript = R"(
import os, sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
mark, out = sys.argv[1], sys.argv[2]
window = Gtk.Window(title='kesto-gtk-box')
view = Gtk.TextView()
if len(sys.argv) > 3:
    # A second field above the box, that writes its text out on every change.
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    entry = Gtk.Entry()
    def entered(field):
        with open(out + '.entry.new', 'w', encoding='utf-8') as f:
            f.write(field.get_text())
        os.rename(out + '.entry.new', out + '.entry')
    entry.connect('changed', entered)
    box.pack_start(entry, False, False, 0)
    box.pack_start(view, True, True, 0)
    window.add(box)
else:
    window.add(view)
window.set_default_size(640, 480)
text = view.get_buffer()
def changed(buffer):
    end = buffer.get_end_iter()
    start = end.copy()
    start.backward_chars(len(mark))
    if buffer.get_text(start, end, False) == mark:
        with open(out + '.new', 'w', encoding='utf-8') as f:
            f.write(buffer.get_text(buffer.get_start_iter(), end, False))
        os.rename(out + '.new', out)
text.connect('changed', changed)
def command(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    text.set_text('')
    print('cleared', flush=True)
    return True
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
window.connect('destroy', Gtk.main_quit)
window.show_all()
view.grab_focus()
Gtk.main()
)";

} // namespace

MarkedTextBox::~MarkedTextBox()
{
    m_process.kill();
    m_process.waitForFinished(TestTime::ms(3000));
}

bool MarkedTextBox::start(const QString& toolkit, const QString& mark, bool secondField)
{
    // Any toolkit other than exactly "Tk" runs the GTK script.
    const bool tk = toolkit == QLatin1String("Tk");
    const QString output = m_dir.filePath(QStringLiteral("text"));
    const QString script = m_dir.filePath(tk ? QStringLiteral("box.tcl") : QStringLiteral("box.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Tk gets the mark, its length plus one and the output path filled into %1, %2 and %3; the
    // extra character covers the newline Tk keeps after its text, so for a one-character mark the
    // range end - 2c to end - 1c is the last typed character.
    file.write(tk ? QString::fromUtf8(tkScript).arg(mark).arg(mark.size() + 1).arg(output).toUtf8()
                  : QByteArray(gtkScript));
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (tk)
        m_process.start(QStringLiteral("wish"), {script, QStringLiteral("-name"), QStringLiteral("kestotkbox")});
    else // Debian's own Python, which has the GTK bindings
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{script, mark, output}
                                                                + (secondField ? QStringList{QStringLiteral("entry")}
                                                                               : QStringList{}));
    if (!m_process.waitForStarted())
        return false;
    // Tk names the window class after -name with its first letter capitalised, hence Kestotkbox;
    // the GTK window is matched by its exact title.
    m_window = tk ? WindowSearch::ofClass(QStringLiteral("Kestotkbox"))
                  : WindowSearch::find({QStringLiteral("--name"), QStringLiteral("^kesto-gtk-box$")});
    return !m_window.isEmpty();
}

bool MarkedTextBox::clear()
{
    // Removed first so that waitForMark() cannot return text written before the box was emptied.
    QFile::remove(m_dir.filePath(QStringLiteral("text")));
    m_process.write("clear\n");
    QDeadlineTimer deadline(TestTime::ms(10000));
    // Waits up to 10 s for a whole reply line; any line other than "cleared", or none, gives
    // false.
    while (!m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return m_process.readLine().trimmed() == "cleared";
}

bool MarkedTextBox::focus()
{
    return WindowSearch::focus(m_window);
}

QString MarkedTextBox::waitForMark(int timeoutMs)
{
    QFile file(m_dir.filePath(QStringLiteral("text")));
    QDeadlineTimer deadline(TestTime::ms(timeoutMs));
    // Checked every 2 ms so the moment the text arrived is caught closely.
    while (!file.exists() && !deadline.hasExpired())
        QTest::qWait(2);
    // A file that never appeared fails to open here, giving an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString MarkedTextBox::text() const
{
    QFile file(m_dir.filePath(QStringLiteral("text")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The coordinates are relative to the window, so the click lands in the top field wherever the
// window was placed.
bool MarkedTextBox::clickSecondField()
{
    // Its field lies along the window's top edge.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                         m_window, QStringLiteral("60"), QStringLiteral("8"),
                                                         QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

QString MarkedTextBox::secondFieldText() const
{
    QFile file(m_dir.filePath(QStringLiteral("text.entry")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
