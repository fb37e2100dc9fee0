#include "engine/TextInjector.h"

#include "core/Log.h"
#include "engine/ClipboardPaste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

#include <deque>

namespace TextInjector {

namespace {

constexpr int chunkSize = 16;
constexpr int chunkPauseMs = 4;
constexpr int lineBreakPauseMs = 20;

const QSet<QString>& terminals()
{
    static const QSet<QString> ids = {
        QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"), QStringLiteral("org.gnome.terminal"),
        QStringLiteral("org.gnome.console"), QStringLiteral("kgx"), QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("ptyxis"), QStringLiteral("konsole"), QStringLiteral("org.kde.konsole"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("org.xfce.terminal"), QStringLiteral("kitty"),
        QStringLiteral("alacritty"), QStringLiteral("wezterm"), QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"), QStringLiteral("footclient"), QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("tilix"), QStringLiteral("com.gexperts.tilix"), QStringLiteral("terminator"),
        QStringLiteral("ghostty"), QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"), QStringLiteral("qterminal"), QStringLiteral("terminology"), QStringLiteral("st"),
        QStringLiteral("st-256color"), QStringLiteral("io.elementary.terminal"), QStringLiteral("deepin-terminal"),
        QStringLiteral("com.raggesilver.blackbox"), QStringLiteral("tabby"),
    };
    return ids;
}

// They paste the primary selection on Shift+Insert and take Ctrl+Shift+V as
// a key of its own.
const QSet<QString>& selectionTerminals()
{
    static const QSet<QString> ids = {
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
    };
    return ids;
}

// The same keys; and before pasting a text with a control character (a line
// break) they ask in the terminal itself, answered with y or n.
const QSet<QString>& rxvtTerminals()
{
    static const QSet<QString> ids = {
        QStringLiteral("rxvt"), QStringLiteral("urxvt"), QStringLiteral("rxvt-unicode"), QStringLiteral("urxvtc"),
        QStringLiteral("urxvt-tabbed"),
    };
    return ids;
}

// Ctrl+V scrolls there; Ctrl+Y yanks, the clipboard first when it is new.
const QSet<QString>& yankEditors()
{
    static const QSet<QString> ids = {
        QStringLiteral("emacs"), QStringLiteral("emacsclient"), QStringLiteral("org.gnu.emacs"),
    };
    return ids;
}

// Ctrl+V is no paste there: Vim's insert mode takes it as "the next key
// literally", and its own paste keys mean other things in its other modes.
const QSet<QString>& typedOnly()
{
    static const QSet<QString> ids = {
        QStringLiteral("gvim"), QStringLiteral("org.vim.vim"), QStringLiteral("vim"),
    };
    return ids;
}

// A text asked to go in, waiting for the one before it to be over.
struct Job
{
    QString text;
    bool typing = false;
    NewlineMode newline = NewlineMode::shiftReturn;
    QString frontAppId;
    KeyInjector* injector = nullptr;
    ClipboardOffer* offer = nullptr;
    Clock* clock = nullptr;
    Finished finished;
    // The window in front when the text was asked for: it goes there or
    // nowhere.
    quint64 window = 0;
};

// Texts go in one after another: the first of jobs is the one under way.
struct Queue
{
    std::deque<Job> jobs;
    bool running = false;
    int keysPending = 0; // typing jobs whose keys have not all gone out yet
};

Queue& queue()
{
    static Queue state;
    return state;
}

std::function<void(Wait)>& keysObserver()
{
    static std::function<void(Wait)> observer;
    return observer;
}

void tellWaiting(Wait wait)
{
    if (keysObserver())
        keysObserver()(wait);
}

void startNext();

// The job under way is over: its caller hears how, and the next one starts.
// Always from the event loop, so that no caller is re-entered.
void complete(Outcome outcome)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [outcome] {
            Queue& state = queue();
            if (state.jobs.empty())
                return;
            Job job = std::move(state.jobs.front());
            state.jobs.pop_front();
            state.running = false;
            if (job.finished)
                job.finished(outcome);
            startNext();
        },
        Qt::QueuedConnection);
}

// Typing waits for the target between key-map changes, so it runs off the
// interface thread, one text at a time.
// Made after the injector, so at exit it is destroyed first and lets the
// typing under way finish while the injector is still there.
QThreadPool& typingThread()
{
    static QThreadPool pool;
    static const bool single = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(single);
    return pool;
}

// What was not typed, from the first character of action `from` that did
// not go out; line breaks come back as line breaks.
QString untyped(const QList<Action>& actions, qsizetype from, qsizetype typedOfFirst)
{
    QString rest;
    for (qsizetype i = from; i < actions.size(); ++i) {
        if (actions[i].kind == Action::Kind::text)
            rest += i == from ? actions[i].text.mid(typedOfFirst) : actions[i].text;
        else if (actions[i].kind == Action::Kind::key)
            rest += QLatin1Char('\n');
    }
    return rest;
}

// How a text that went (or whose rest went) by paste ended; read is the
// kind when it was read.
Outcome::Kind outcomeOf(PasteEnd end, Outcome::Kind read)
{
    switch (end) {
    case PasteEnd::read:
        return read;
    case PasteEnd::declined:
        return Outcome::Kind::declined;
    case PasteEnd::heldBack:
        return Outcome::Kind::focusLeft;
    case PasteEnd::inDoubt:
        return Outcome::Kind::unsure;
    case PasteEnd::unread:
        break;
    }
    return Outcome::Kind::onClipboard;
}

// Why typing stopped, for the log, and how the text ended then.
std::pair<QString, Outcome::Kind> stopOf(KeyInjector::Stop stop)
{
    switch (stop) {
    case KeyInjector::Stop::windowClosed:
        return {QStringLiteral("its window was closed"), Outcome::Kind::windowClosed};
    case KeyInjector::Stop::keyboardTaken:
        return {QStringLiteral("another program holds the keyboard (an open menu)"), Outcome::Kind::keyboardTaken};
    case KeyInjector::Stop::clicked:
        return {QStringLiteral("a mouse button was pressed"), Outcome::Kind::clicked};
    case KeyInjector::Stop::keyPressed:
        return {QStringLiteral("a key was pressed"), Outcome::Kind::keyPressed};
    case KeyInjector::Stop::layoutChanged:
        return {QStringLiteral("the keyboard changed and no key types the next character"),
                Outcome::Kind::layoutChanged};
    case KeyInjector::Stop::focusLeft:
    case KeyInjector::Stop::none:
        break;
    }
    return {QStringLiteral("another window came to the front"), Outcome::Kind::focusLeft};
}

// Typing went as far as it could; the rest, if any, goes by paste, or stays
// on the clipboard when the keys may no longer go into the window: not one
// more key goes there for this text.
void typingEnded(const Job& job, const QString& rest, qsizetype typed, bool allRead, KeyInjector::Stop stop)
{
    if (!rest.isEmpty() && stop != KeyInjector::Stop::none) {
        const auto [why, kind] = stopOf(stop);
        Log::write(QStringLiteral("typing stopped after %1 characters: %2; the rest is on the clipboard")
                       .arg(typed)
                       .arg(why));
        QString error;
        if (!job.offer->offer(rest, false, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
        complete({kind, typed});
        return;
    }
    if (rest.isEmpty()) {
        Log::write(allRead ? QStringLiteral("text delivered: the application read every typed key")
                           : QStringLiteral("text typed: the application gave no sign yet that it read the last keys"));
        complete({Outcome::Kind::delivered, typed});
        return;
    }
    if (typesOnly(job.frontAppId)) {
        Log::write(QStringLiteral("typing stopped after %1 characters: the application gave no sign that it read the "
                                  "keys; the rest is on the clipboard")
                       .arg(typed));
        QString error;
        if (!job.offer->offer(rest, false, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
        complete({Outcome::Kind::onClipboard, typed});
        return;
    }
    Log::write(QStringLiteral("typing went on by paste after %1 characters: the application gave no sign that it "
                              "read the keys")
                   .arg(typed));
    paste(rest, pasteChord(job.frontAppId), job.window, *job.injector, *job.offer, *job.clock, [typed](PasteEnd end) {
        if (end == PasteEnd::unread)
            Log::write(QStringLiteral("typing stopped: the application did not keep up; the rest is on the clipboard"));
        complete({outcomeOf(end, Outcome::Kind::restPasted), typed});
    });
}

qsizetype codePoints(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate())
            ++count;
    }
    return count;
}

void type(const Job& job)
{
    // Shift+Return and Alt+Return are keys of their own in a terminal
    // (qterminal sends ESC O M): a line break there is Return.
    const NewlineMode newline = isTerminal(job.frontAppId) && job.newline != NewlineMode::space
        ? NewlineMode::returnKey
        : job.newline;
    const QList<Action> actions = typingActions(job.text, newline);
    KeyInjector* injector = job.injector;
    const QString text = job.text;
    const quint64 window = job.window;
    injector->setUserKeysObserver([](bool waiting) {
        const Wait wait = waiting ? Wait::keysUp : Wait::none;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [wait] { tellWaiting(wait); }, Qt::QueuedConnection);
    });
    typingThread().start([actions, text, injector, window] {
        // Every key goes only into window: once another one has the focus,
        // nothing more is typed.
        injector->prepareTyping(text, window);
        QString rest;
        KeyInjector::Stop stop = KeyInjector::Stop::none;
        for (qsizetype i = 0; i < actions.size() && rest.isEmpty(); ++i) {
            const Action& action = actions[i];
            switch (action.kind) {
            case Action::Kind::text: {
                const qsizetype typed = injector->typeText(action.text);
                // Nothing more is typed on blind: the keys already sent
                // keep their meaning until the application reads them.
                if (typed < action.text.size()) {
                    rest = untyped(actions, i, typed);
                    stop = injector->stopped();
                }
                break;
            }
            case Action::Kind::key:
                if (!injector->typeKey(action.key, action.modifiers)) {
                    rest = untyped(actions, i, 0);
                    stop = injector->stopped();
                }
                break;
            case Action::Kind::pause:
                QThread::msleep(action.pauseMs);
                break;
            }
        }
        const bool allRead = injector->finishTyping();
        QString normalized = text;
        normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const qsizetype typed = codePoints(normalized) - codePoints(rest);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [rest, typed, allRead, stop] {
                Queue& state = queue();
                --state.keysPending;
                if (!state.jobs.empty())
                    typingEnded(state.jobs.front(), rest, typed, allRead, stop);
            },
            Qt::QueuedConnection);
    });
}

void startNext()
{
    Queue& state = queue();
    if (state.running || state.jobs.empty())
        return;
    state.running = true;
    const Job& job = state.jobs.front();
    QString error;
    if (!job.injector->isAvailable(&error)) {
        Log::write(QStringLiteral("text not inserted: ") + error);
        if (job.typing)
            --state.keysPending;
        complete({Outcome::Kind::notInserted, 0});
        return;
    }
    if (job.window == 0) {
        // Keys sent now would go to the desktop or the window manager.
        Log::write(QStringLiteral("text not inserted: no application window was in front; it is on the clipboard"));
        if (job.typing)
            --state.keysPending;
        if (!job.offer->offer(job.text, false, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
        complete({Outcome::Kind::noWindow, 0});
        return;
    }
    if (job.injector->focusWindow() != job.window) {
        // Sent now, it would land in whatever came to the front since.
        Log::write(QStringLiteral("text not inserted: the window it was meant for is not in front; it is on the "
                                  "clipboard"));
        if (job.typing)
            --state.keysPending;
        if (!job.offer->offer(job.text, false, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
        complete({Outcome::Kind::focusLeft, 0});
        return;
    }
    const bool loses = job.typing && !typesOnly(job.frontAppId)
        && losesTyped(job.text, job.newline, job.injector->typedLosses());
    if (job.typing && !loses && (!needsPaste(job.text) || typesOnly(job.frontAppId))) {
        // Typed into a window that may still wake and paste, the keys would
        // land in the middle of that paste.
        const auto again = [] {
            queue().running = false;
            startNext();
        };
        const auto givenUp = [] {
            --queue().keysPending;
            complete({Outcome::Kind::onClipboard, 0});
        };
        if (!awaitUnreadKey(job.window, job.text, false, *job.offer, *job.clock, again, givenUp))
            type(job);
        return;
    }
    if (job.typing) {
        --state.keysPending;
        Log::write(loses ? QStringLiteral("text pasted, not typed: the application loses some of its characters "
                                          "or line breaks when they are typed")
                         : QStringLiteral("text pasted, not typed: it holds a tab or another control character, "
                                          "which typing would send as a key that acts"));
    }
    // Pasted whole where typing would lose some of it is the text as asked.
    const Outcome::Kind read = job.typing && !loses ? Outcome::Kind::pastedInstead : Outcome::Kind::delivered;
    paste(job.text, pasteChord(job.frontAppId), job.window, *job.injector, *job.offer, *job.clock,
          [read](PasteEnd end) { complete({outcomeOf(end, read), 0}); });
}

void appendTyped(QList<Action>& actions, const QString& text)
{
    for (const QString& chunk : chunked(text, chunkSize)) {
        actions << Action::typed(chunk);
        actions << Action::pause(chunkPauseMs);
    }
}

} // namespace

NewlineMode newlineModeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("optionReturn"))
        return NewlineMode::optionReturn;
    if (raw == QLatin1String("return"))
        return NewlineMode::returnKey;
    if (raw == QLatin1String("space"))
        return NewlineMode::space;
    return NewlineMode::shiftReturn;
}

QString trimmed(const QString& text)
{
    // QString::trimmed() drops exactly the Unicode white space, line breaks included.
    return text.trimmed();
}

QStringList chunked(const QString& text, int size)
{
    QStringList chunks;
    if (text.isEmpty() || size <= 0)
        return chunks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (++count == size) {
            chunks << text.mid(start, at - start);
            start = at;
            count = 0;
        }
    }
    if (start < text.size())
        chunks << text.mid(start);
    return chunks;
}

QList<Action> typingActions(const QString& text, NewlineMode newline)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));

    QList<Action> actions;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            switch (newline) {
            case NewlineMode::shiftReturn:
                actions << Action::pressed(KeyInjector::Key::Return, KeySource::Shift) << Action::pause(lineBreakPauseMs);
                break;
            case NewlineMode::optionReturn:
                actions << Action::pressed(KeyInjector::Key::Return, KeySource::Option) << Action::pause(lineBreakPauseMs);
                break;
            case NewlineMode::returnKey:
                actions << Action::pressed(KeyInjector::Key::Return, {}) << Action::pause(lineBreakPauseMs);
                break;
            case NewlineMode::space:
                appendTyped(actions, QStringLiteral(" "));
                break;
            }
        }
        appendTyped(actions, lines[i]);
    }
    return actions;
}

bool isTerminal(const QString& frontAppId)
{
    const QString id = frontAppId.toLower();
    return terminals().contains(id) || selectionTerminals().contains(id) || rxvtTerminals().contains(id);
}

PasteChord pasteChord(const QString& frontAppId)
{
    const QString id = frontAppId.toLower();
    if (rxvtTerminals().contains(id))
        return {KeyInjector::Key::Insert, KeySource::Shift, true, false, true};
    if (selectionTerminals().contains(id))
        return {KeyInjector::Key::Insert, KeySource::Shift, true, true, false};
    if (isTerminal(frontAppId))
        return {KeyInjector::Key::V, KeySource::Control | KeySource::Shift, false};
    if (yankEditors().contains(id))
        return {KeyInjector::Key::Y, KeySource::Control, false};
    return {KeyInjector::Key::V, KeySource::Control, false};
}

bool typesOnly(const QString& frontAppId)
{
    return typedOnly().contains(frontAppId.toLower());
}

bool needsPaste(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\r') || (u >= 0x7f && u < 0xa0))
            return true;
    }
    return false;
}

bool losesTyped(const QString& text, NewlineMode newline, const KeyInjector::TypedLosses& losses)
{
    const bool modified = newline == NewlineMode::shiftReturn || newline == NewlineMode::optionReturn;
    if (losses.modifiedReturn && modified && (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))))
        return true;
    for (const QChar c : text) {
        if ((losses.beyondFirstPlane && c.isHighSurrogate()) || (losses.joinedSequences && c.unicode() == 0x200d))
            return true;
    }
    return false;
}

void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
            Finished finished)
{
    insert(text, method, newline, frontAppId, KeyInjector::system(), ClipboardOffer::system(), Clock::system(),
           std::move(finished));
}

void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
            KeyInjector& injector, ClipboardOffer& offer, Clock& clock, Finished finished)
{
    const QString body = trimmed(text);
    if (body.isEmpty()) {
        if (finished)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [finished] { finished({}); }, Qt::QueuedConnection);
        return;
    }
    Job job;
    job.text = body;
    job.typing = method == QLatin1String("type") || typesOnly(frontAppId);
    job.newline = newlineModeFromRaw(newline);
    job.frontAppId = frontAppId;
    job.injector = &injector;
    job.offer = &offer;
    job.clock = &clock;
    job.finished = std::move(finished);
    job.window = injector.focusWindow();
    Queue& state = queue();
    if (job.typing)
        ++state.keysPending;
    state.jobs.push_back(std::move(job));
    startNext();
}

void setWaitingForKeys(std::function<void(Wait)> observer)
{
    keysObserver() = std::move(observer);
}

void waitingForKeys(Wait wait)
{
    tellWaiting(wait);
}

void waitForTyping()
{
    QDeadlineTimer deadline(120000);
    while (queue().keysPending > 0 && !deadline.hasExpired()) {
        typingThread().waitForDone(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace TextInjector
