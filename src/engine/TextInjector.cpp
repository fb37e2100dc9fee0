#include "engine/TextInjector.h"

#include "core/Log.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <optional>

namespace TextInjector {

namespace {

constexpr int chunkSize = 16;
constexpr int chunkPauseMs = 4;
constexpr int lineBreakPauseMs = 20;
constexpr int keyDelayMs = 50;
constexpr int restoreDelayMs = 400;
// How long before the restore the own clipboard is told the display's time,
// and how often the restore is tried again when the server ignored it.
constexpr int announceMs = 100;
constexpr int restoreAttempts = 5;
// Long enough for a terminal that asks before it pastes several lines.
constexpr int takeWaitMs = 30000;
// A question the user answers: long enough for a person, not for ever.
constexpr int askWaitMs = 300000;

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
        QStringLiteral("debian-uxterm"), QStringLiteral("rxvt"), QStringLiteral("urxvt"),
        QStringLiteral("rxvt-unicode"), QStringLiteral("urxvtc"), QStringLiteral("urxvt-tabbed"),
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

// The user's clipboard (and primary selection) while a paste borrows it.
struct PasteState
{
    std::unique_ptr<QMimeData> saved;
    std::unique_ptr<QMimeData> savedSelection;
    bool selectionBorrowed = false;
    quint64 generation = 0;
    QMetaObject::Connection taken;
    QMetaObject::Connection asking;
    QMetaObject::Connection lost;
    std::optional<Clock::TimerId> timeout;
    // Told whether the text was read, once the paste is over.
    std::function<void(bool)> done;
    bool read = false;
};

PasteState& pasteState()
{
    static PasteState state;
    return state;
}

// Every format of the clipboard, so that an image or a file list comes back
// as well as text.
std::unique_ptr<QMimeData> copyOf(const QMimeData* source)
{
    auto copy = std::make_unique<QMimeData>();
    if (!source)
        return copy;
    const QString qtImage = QStringLiteral("application/x-qt-image");
    for (const QString& format : source->formats()) {
        if (format == qtImage)
            continue;
        const QByteArray data = source->data(format);
        if (!data.isEmpty())
            copy->setData(format, data);
    }
    if (source->hasImage())
        copy->setImageData(source->imageData());
    return copy;
}

// The paste of generation is over: nothing more is restored for it.
void endPaste(quint64 generation, Clock& clock)
{
    PasteState& state = pasteState();
    if (generation != state.generation)
        return;
    ++state.generation;
    QObject::disconnect(state.taken);
    QObject::disconnect(state.asking);
    QObject::disconnect(state.lost);
    if (state.timeout)
        clock.cancel(*state.timeout);
    state.timeout.reset();
    state.selectionBorrowed = false;
    state.saved.reset();
    state.savedSelection.reset();
    if (auto done = std::exchange(state.done, nullptr))
        done(state.read);
}

// Hands a copy of saved to the own clipboard; false when nothing was saved
// (the pasted text then stays).
bool handBack(QClipboard::Mode mode, const QMimeData* saved)
{
    if (!saved || saved->formats().isEmpty())
        return false;
    QGuiApplication::clipboard()->setMimeData(copyOf(saved).release(), mode);
    return true;
}

void restoreClipboard(quint64 generation, ClipboardOffer& offer, Clock& clock, int attemptsLeft)
{
    PasteState& state = pasteState();
    if (generation != state.generation)
        return;
    const bool clipboard = handBack(QClipboard::Clipboard, state.saved.get());
    const bool selection = state.selectionBorrowed && handBack(QClipboard::Selection, state.savedSelection.get());
    // A program that took the clipboard after the last time the own
    // clipboard saw makes its claim void: once more with the time told.
    if (attemptsLeft > 0 && !offer.givenBack(clipboard, selection)) {
        offer.announceTime();
        state.timeout = clock.schedule(announceMs, QCoreApplication::instance(), [&offer, &clock, generation, attemptsLeft] {
            restoreClipboard(generation, offer, clock, attemptsLeft - 1);
        });
        return;
    }
    endPaste(generation, clock);
}

// Nothing read the text within wait: it stays on the clipboard.
void boundWait(quint64 generation, Clock& clock, int waitMs)
{
    PasteState& state = pasteState();
    if (state.timeout)
        clock.cancel(*state.timeout);
    state.timeout = clock.schedule(waitMs, QCoreApplication::instance(), [&clock, generation, waitMs] {
        Log::write(QStringLiteral("text not taken: no application read it within %1 s; it stays on the clipboard")
                       .arg(waitMs / 1000));
        endPaste(generation, clock);
    });
}

// The text stays on the clipboard until the application has read it: the
// user's own clipboard is put back only then, so a slow application never
// pastes it instead, and one that never reads finds the text still there.
// done hears whether it was read once the paste is over.
void paste(const QString& text, const QString& frontAppId, KeyInjector& injector, ClipboardOffer& offer,
           Clock& clock, std::function<void(bool)> done)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        Log::write(QStringLiteral("paste skipped: no clipboard without a graphical session"));
        done(false);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const PasteChord chord = pasteChord(frontAppId);
    const bool selection = chord.primary && clipboard->supportsSelection();
    PasteState& state = pasteState();
    state.saved = copyOf(clipboard->mimeData());
    state.selectionBorrowed = selection;
    if (selection)
        state.savedSelection = copyOf(clipboard->mimeData(QClipboard::Selection));
    state.read = false;
    state.done = std::move(done);
    const quint64 generation = state.generation;
    QString error;
    if (!offer.offer(text, selection, &error)) {
        Log::write(QStringLiteral("text not pasted: ") + error);
        endPaste(generation, clock);
        return;
    }

    state.taken = QObject::connect(&offer, &ClipboardOffer::taken, app, [&offer, &clock, app, generation] {
        Log::write(QStringLiteral("text delivered: the application read the pasted text"));
        PasteState& state = pasteState();
        state.read = true;
        if (state.timeout)
            clock.cancel(*state.timeout);
        // The application may have put the text on the clipboard itself
        // meanwhile (a terminal that asks before pasting does): the own
        // clipboard learns the current time a moment before it takes over.
        state.timeout = clock.schedule(restoreDelayMs - announceMs, app, [&offer, &clock, app, generation] {
            PasteState& state = pasteState();
            if (generation != state.generation)
                return;
            offer.announceTime();
            state.timeout = clock.schedule(announceMs, app, [&offer, &clock, generation] {
                restoreClipboard(generation, offer, clock, restoreAttempts);
            });
        });
    });
    state.asking = QObject::connect(&offer, &ClipboardOffer::asking, app, [&clock, generation] {
        // The user answers it in their own time; the text stays meanwhile.
        Log::write(QStringLiteral("the application asks before it pastes; the text stays on the clipboard until "
                                  "the question is over"));
        boundWait(generation, clock, askWaitMs);
    });
    state.lost = QObject::connect(&offer, &ClipboardOffer::lost, app, [&clock, generation] {
        // What the other program put there is newer than what was saved.
        Log::write(QStringLiteral("text not pasted: another program took the clipboard first"));
        endPaste(generation, clock);
    });
    clock.schedule(keyDelayMs, app, [&injector, &clock, chord, generation] {
        PasteState& state = pasteState();
        if (generation != state.generation)
            return;
        injector.pressKey(chord.key, chord.modifiers);
        boundWait(generation, clock, takeWaitMs);
    });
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

// Typing went as far as it could; the rest, if any, goes by paste.
void typingEnded(const Job& job, const QString& rest, qsizetype typed, bool allRead)
{
    if (rest.isEmpty()) {
        Log::write(allRead ? QStringLiteral("text delivered: the application read every typed key")
                           : QStringLiteral("text typed: the application gave no sign yet that it read the last keys"));
        complete({Outcome::Kind::delivered, typed});
        return;
    }
    Log::write(QStringLiteral("typing went on by paste after %1 characters: the application gave no sign that it "
                              "read the keys")
                   .arg(typed));
    paste(rest, job.frontAppId, *job.injector, *job.offer, *job.clock, [typed](bool read) {
        if (!read)
            Log::write(QStringLiteral("typing stopped: the application did not keep up; the rest is on the clipboard"));
        complete({read ? Outcome::Kind::restPasted : Outcome::Kind::onClipboard, typed});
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
    const QList<Action> actions = typingActions(job.text, job.newline);
    KeyInjector* injector = job.injector;
    const QString text = job.text;
    typingThread().start([actions, text, injector] {
        injector->prepareTyping(text);
        QString rest;
        for (qsizetype i = 0; i < actions.size() && rest.isEmpty(); ++i) {
            const Action& action = actions[i];
            switch (action.kind) {
            case Action::Kind::text: {
                const qsizetype typed = injector->typeText(action.text);
                // Nothing more is typed on blind: the keys already sent
                // keep their meaning until the application reads them.
                if (typed < action.text.size())
                    rest = untyped(actions, i, typed);
                break;
            }
            case Action::Kind::key:
                injector->pressKey(action.key, action.modifiers);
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
            [rest, typed, allRead] {
                Queue& state = queue();
                --state.keysPending;
                if (!state.jobs.empty())
                    typingEnded(state.jobs.front(), rest, typed, allRead);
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
    if (job.typing && !needsPaste(job.text)) {
        type(job);
        return;
    }
    if (job.typing) {
        --state.keysPending;
        Log::write(QStringLiteral("text pasted, not typed: it holds a tab or another control character, which "
                                  "typing would send as a key that acts"));
    }
    const bool typing = job.typing;
    paste(job.text, job.frontAppId, *job.injector, *job.offer, *job.clock, [typing](bool read) {
        if (!typing)
            complete({read ? Outcome::Kind::delivered : Outcome::Kind::onClipboard, 0});
        else
            complete({read ? Outcome::Kind::pastedInstead : Outcome::Kind::onClipboard, 0});
    });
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
    return terminals().contains(id) || selectionTerminals().contains(id);
}

PasteChord pasteChord(const QString& frontAppId)
{
    if (selectionTerminals().contains(frontAppId.toLower()))
        return {KeyInjector::Key::Insert, KeySource::Shift, true};
    if (isTerminal(frontAppId))
        return {KeyInjector::Key::V, KeySource::Control | KeySource::Shift, false};
    return {KeyInjector::Key::V, KeySource::Control, false};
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
    job.typing = method == QLatin1String("type");
    job.newline = newlineModeFromRaw(newline);
    job.frontAppId = frontAppId;
    job.injector = &injector;
    job.offer = &offer;
    job.clock = &clock;
    job.finished = std::move(finished);
    Queue& state = queue();
    if (job.typing)
        ++state.keysPending;
    state.jobs.push_back(std::move(job));
    startNext();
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
