#include "engine/TextInjector.h"

#include "core/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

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

// The user's clipboard (and primary selection) while a paste borrows it. Two
// pastes close together keep what the first saved, and only the last one
// restores it, once its text was read.
struct PasteState
{
    std::unique_ptr<QMimeData> saved;
    std::unique_ptr<QMimeData> savedSelection;
    bool restorePending = false;
    bool selectionBorrowed = false;
    quint64 generation = 0;
    QMetaObject::Connection taken;
    QMetaObject::Connection lost;
    std::optional<Clock::TimerId> timeout;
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
    QObject::disconnect(state.taken);
    QObject::disconnect(state.lost);
    if (state.timeout)
        clock.cancel(*state.timeout);
    state.timeout.reset();
    state.restorePending = false;
    state.selectionBorrowed = false;
    state.saved.reset();
    state.savedSelection.reset();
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

// The text stays on the clipboard until the application has read it: the
// user's own clipboard is put back only then, so a slow application never
// pastes it instead, and one that never reads finds the text still there.
void paste(const QString& text, const QString& frontAppId, KeyInjector& injector, ClipboardOffer& offer,
           Clock& clock)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        Log::write(QStringLiteral("paste skipped: no clipboard without a graphical session"));
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const PasteChord chord = pasteChord(frontAppId);
    const bool selection = chord.primary && clipboard->supportsSelection();
    PasteState& state = pasteState();
    if (!state.restorePending) {
        state.saved = copyOf(clipboard->mimeData());
        state.selectionBorrowed = false;
    }
    if (selection && !state.selectionBorrowed) {
        state.savedSelection = copyOf(clipboard->mimeData(QClipboard::Selection));
        state.selectionBorrowed = true;
    }
    QString error;
    if (!offer.offer(text, selection, &error)) {
        Log::write(QStringLiteral("text not pasted: ") + error);
        endPaste(state.generation, clock);
        return;
    }
    state.restorePending = true;
    QObject::disconnect(state.taken);
    QObject::disconnect(state.lost);
    if (state.timeout)
        clock.cancel(*state.timeout);
    state.timeout.reset();
    const quint64 generation = ++state.generation;

    state.taken = QObject::connect(&offer, &ClipboardOffer::taken, app, [&offer, &clock, app, generation] {
        Log::write(QStringLiteral("text delivered: the application read the pasted text"));
        PasteState& state = pasteState();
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
    state.lost = QObject::connect(&offer, &ClipboardOffer::lost, app, [&clock, generation] {
        // What the other program put there is newer than what was saved.
        Log::write(QStringLiteral("text not pasted: another program took the clipboard first"));
        endPaste(generation, clock);
    });
    clock.schedule(keyDelayMs, app, [&injector, &clock, chord, generation, app] {
        PasteState& state = pasteState();
        if (generation != state.generation)
            return;
        injector.pressKey(chord.key, chord.modifiers);
        state.timeout = clock.schedule(takeWaitMs, app, [&clock, generation] {
            Log::write(QStringLiteral("text not taken: no application read it within %1 s; it stays on the clipboard")
                           .arg(takeWaitMs / 1000));
            endPaste(generation, clock);
        });
    });
}

// Typing waits for the target between key-map changes, so it runs off the
// interface thread; one typing at a time, in the order asked.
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

// The rest of a text the application did not keep up with goes on the
// clipboard, in place of any paste still waiting for its reader.
void stopTyping(const QString& rest, ClipboardOffer& offer, Clock& clock, const Stopped& stopped)
{
    Log::write(QStringLiteral("typing stopped: the application did not keep up"));
    endPaste(pasteState().generation, clock);
    QString error;
    if (!offer.offer(rest, false, &error))
        Log::write(QStringLiteral("the rest of the text is not on the clipboard: ") + error);
    if (stopped)
        stopped();
}

void type(const QString& text, NewlineMode newline, KeyInjector& injector, ClipboardOffer& offer, Clock& clock,
          Stopped stopped)
{
    const QList<Action> actions = typingActions(text, newline);
    typingThread().start([actions, text, &injector, &offer, &clock, stopped] {
        injector.prepareTyping(text);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const Action& action = actions[i];
            switch (action.kind) {
            case Action::Kind::text: {
                const qsizetype typed = injector.typeText(action.text);
                if (typed < action.text.size()) {
                    // Nothing more is typed on blind: the keys already sent
                    // keep their meaning until the application reads them.
                    const QString rest = untyped(actions, i, typed);
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [rest, &offer, &clock, stopped] { stopTyping(rest, offer, clock, stopped); },
                        Qt::QueuedConnection);
                    return;
                }
                break;
            }
            case Action::Kind::key:
                injector.pressKey(action.key, action.modifiers);
                break;
            case Action::Kind::pause:
                QThread::msleep(action.pauseMs);
                break;
            }
        }
        if (injector.finishTyping())
            Log::write(QStringLiteral("text delivered: the application read every typed key"));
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

void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
            Stopped stopped)
{
    insert(text, method, newline, frontAppId, KeyInjector::system(), ClipboardOffer::system(), Clock::system(),
           std::move(stopped));
}

void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
            KeyInjector& injector, ClipboardOffer& offer, Clock& clock, Stopped stopped)
{
    const QString body = trimmed(text);
    if (body.isEmpty())
        return;
    QString error;
    if (!injector.isAvailable(&error)) {
        Log::write(QStringLiteral("text not inserted: ") + error);
        return;
    }
    if (method == QLatin1String("type"))
        type(body, newlineModeFromRaw(newline), injector, offer, clock, std::move(stopped));
    else
        paste(body, frontAppId, injector, offer, clock);
}

void waitForTyping()
{
    typingThread().waitForDone();
}

} // namespace TextInjector
