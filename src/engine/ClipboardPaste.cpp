#include "engine/ClipboardPaste.h"

#include "core/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <memory>
#include <optional>

namespace TextInjector {

namespace {

constexpr int keyDelayMs = 50;
constexpr int restoreDelayMs = 400;
// How long before the restore the own clipboard is told the display's time,
// and how often the restore is tried again when the server ignored it.
constexpr int announceMs = 100;
constexpr int restoreAttempts = 5;
// Long enough for a terminal that asks before it pastes several lines.
constexpr int takeWaitMs = 30000;
// xterm writes a paste to its terminal at most this many bytes at a time and
// the rest only when it has nothing else to do, which a busy screen starves
// for good; each paste key writes one piece at once.
constexpr int selectionPieceBytes = 128;
// A question the user answers: long enough for a person, not for ever.
constexpr int askWaitMs = 300000;
// How often a paste that waits for the user's keys looks again.
constexpr int keysPollMs = 20;

// The user's clipboard (and primary selection) while a paste borrows it.
struct PasteState
{
    std::unique_ptr<QMimeData> saved;
    std::unique_ptr<QMimeData> savedSelection;
    bool selectionBorrowed = false;
    quint64 generation = 0;
    QMetaObject::Connection taken;
    QMetaObject::Connection doubted;
    QMetaObject::Connection asking;
    QMetaObject::Connection lost;
    QMetaObject::Connection refused;
    QMetaObject::Connection unanswered;
    std::optional<Clock::TimerId> timeout;
    // Told whether the text was read, once the paste is over.
    std::function<void(PasteEnd)> done;
    bool read = false;
    Wait waiting = Wait::none;
    bool keySent = false; // a paste key went out for this paste
    bool declined = false;
    bool closeSent = false; // the n that closes the application's question went out
    bool heldBack = false; // the window was no longer in front
    bool inDoubt = false;  // read, but perhaps not by the paste
    quint64 window = 0;
    // A text pasted in pieces: the one offered now and those still to come.
    QString piece;
    QStringList pieces;
    ClipboardOffer* offer = nullptr;
};

PasteState& pasteState()
{
    static PasteState state;
    return state;
}

// A paste key that went out into a window that read nothing within the
// wait: the window may still wake and read whatever the clipboard then
// holds, so a second paste key into it would paste that twice.
struct UnreadKey
{
    quint64 window = 0;
    QMetaObject::Connection read;
    QMetaObject::Connection readInDoubt;
    QMetaObject::Connection lost;
    QMetaObject::Connection declined;
    // The paste into that window waiting for it to read, and its bound.
    std::function<void()> waiter;
    std::optional<Clock::TimerId> timeout;
    Clock* clock = nullptr;
};

UnreadKey& unreadKey()
{
    static UnreadKey unread;
    return unread;
}

// The window read (or another program took the clipboard, which it then
// reads): its paste key is spent.
void keySpent()
{
    UnreadKey& unread = unreadKey();
    QObject::disconnect(unread.read);
    QObject::disconnect(unread.readInDoubt);
    QObject::disconnect(unread.lost);
    QObject::disconnect(unread.declined);
    unread.window = 0;
    if (unread.timeout && unread.clock)
        unread.clock->cancel(*unread.timeout);
    unread.timeout.reset();
    if (auto waiter = std::exchange(unread.waiter, nullptr))
        waiter();
}

void markUnread(quint64 window, ClipboardOffer& offer)
{
    UnreadKey& unread = unreadKey();
    QObject::disconnect(unread.read);
    QObject::disconnect(unread.readInDoubt);
    QObject::disconnect(unread.lost);
    QObject::disconnect(unread.declined);
    unread.window = window;
    // Only a read of the text left for that window spends its key: while
    // another window's paste is under way, the reads are that window's.
    const auto read = [] {
        const PasteState& state = pasteState();
        if (!state.offer || state.window == unreadKey().window)
            keySpent();
    };
    unread.read = QObject::connect(&offer, &ClipboardOffer::taken, QCoreApplication::instance(), read);
    unread.readInDoubt = QObject::connect(&offer, &ClipboardOffer::takenInDoubt, QCoreApplication::instance(), read);
    unread.lost = QObject::connect(&offer, &ClipboardOffer::lost, QCoreApplication::instance(), keySpent);
    // A question the user left open past the wait, answered no at last.
    unread.declined = QObject::connect(&offer, &ClipboardOffer::declined, QCoreApplication::instance(), read);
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
    QObject::disconnect(state.doubted);
    QObject::disconnect(state.asking);
    QObject::disconnect(state.lost);
    QObject::disconnect(state.refused);
    QObject::disconnect(state.unanswered);
    if (state.timeout)
        clock.cancel(*state.timeout);
    state.timeout.reset();
    if (std::exchange(state.waiting, Wait::none) != Wait::none)
        waitingForKeys(Wait::none);
    // A piece that was not read leaves the whole untaken rest on the
    // clipboard, not just itself.
    if (!state.read && !state.pieces.isEmpty() && state.offer) {
        QString error;
        if (!state.offer->offer(state.piece + state.pieces.join(QString()), state.selectionBorrowed, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
    }
    state.piece.clear();
    state.pieces.clear();
    state.offer = nullptr;
    state.selectionBorrowed = false;
    state.saved.reset();
    state.savedSelection.reset();
    const PasteEnd end = state.declined ? PasteEnd::declined
        : state.read                    ? PasteEnd::read
        : state.heldBack                ? PasteEnd::heldBack
        : state.inDoubt                 ? PasteEnd::inDoubt
                                        : PasteEnd::unread;
    state.declined = false;
    state.closeSent = false;
    state.heldBack = false;
    state.inDoubt = false;
    if (auto done = std::exchange(state.done, nullptr))
        done(end);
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
        PasteState& state = pasteState();
        if (state.keySent && state.offer)
            markUnread(state.window, *state.offer);
        endPaste(generation, clock);
    });
}

// Consecutive pieces of text of at most maxBytes in UTF-8, cut between
// characters.
QStringList utf8Pieces(const QString& text, int maxBytes)
{
    QStringList pieces;
    qsizetype start = 0;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size()
                                   && text.at(i + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        const int width = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        const qsizetype units = c >= 0x10000 ? 2 : 1;
        if (bytes + width > maxBytes && i > start) {
            pieces << text.mid(start, i - start);
            start = i;
            bytes = 0;
        }
        bytes += width;
        i += units;
    }
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

// Presses the paste key for the piece on offer after delayMs, once the user
// holds no modifier key and while window is still in front; the piece must
// be read within takeWaitMs.
void pressPaste(quint64 generation, quint64 window, KeyInjector& injector, Clock& clock, const PasteChord& chord,
                int delayMs)
{
    clock.schedule(delayMs, QCoreApplication::instance(), [&injector, &clock, chord, generation, window] {
        PasteState& state = pasteState();
        if (generation != state.generation)
            return;
        // The chord would go out with the user's modifiers, or into the
        // menu that holds the keyboard.
        const auto waitFor = [&](Wait wait) {
            if (std::exchange(state.waiting, wait) != wait)
                waitingForKeys(wait);
            pressPaste(generation, window, injector, clock, chord, keysPollMs);
        };
        if (injector.userHoldsKeys()) {
            waitFor(Wait::keysUp);
            return;
        }
        if (injector.focusWindow() != window) {
            Log::write(QStringLiteral("text not pasted: the window it was meant for is no longer in front; it stays "
                                      "on the clipboard"));
            state.heldBack = true;
            endPaste(generation, clock);
            return;
        }
        if (state.offer)
            state.offer->keySent();
        switch (injector.pressKey(chord.key, chord.modifiers)) {
        case KeyInjector::Press::userKeys:
            waitFor(Wait::keysUp);
            return;
        case KeyInjector::Press::keyboardTaken:
            waitFor(Wait::keyboardFree);
            return;
        case KeyInjector::Press::sent:
            break;
        }
        if (std::exchange(state.waiting, Wait::none) != Wait::none)
            waitingForKeys(Wait::none);
        state.keySent = true;
        boundWait(generation, clock, takeWaitMs);
    });
}

// The user's key left the application's question open (a terminal that takes
// only y or n): it is answered n, once the user holds no key and while the
// window is in front, so that nothing typed later answers it.
void closeQuestion(quint64 generation, quint64 window, KeyInjector& injector, Clock& clock, int delayMs)
{
    clock.schedule(delayMs, QCoreApplication::instance(), [&injector, &clock, generation, window] {
        PasteState& state = pasteState();
        if (generation != state.generation || state.closeSent)
            return;
        if (injector.userHoldsKeys() || injector.focusWindow() != window
            || injector.pressKey(KeyInjector::Key::N, {}) != KeyInjector::Press::sent) {
            // Answered by the user meanwhile, or by this n later.
            closeQuestion(generation, window, injector, clock, keysPollMs);
            return;
        }
        state.closeSent = true;
    });
}

} // namespace

bool awaitUnreadKey(quint64 window, const QString& text, bool primary, ClipboardOffer& offer, Clock& clock,
                    std::function<void()> go, std::function<void()> givenUp)
{
    UnreadKey& unread = unreadKey();
    if (window == 0 || unread.window != window)
        return false;
    Log::write(QStringLiteral("the window has not read the text pasted into it before; this text waits until it "
                              "does"));
    unread.clock = &clock;
    unread.waiter = std::move(go);
    unread.timeout = clock.schedule(takeWaitMs, QCoreApplication::instance(), [text, primary, &offer, givenUp] {
        UnreadKey& unread = unreadKey();
        unread.timeout.reset();
        unread.waiter = nullptr;
        // The paste key that went out pastes it, once, if the window ever
        // wakes.
        QString error;
        if (!offer.offer(text, primary, &error))
            Log::write(QStringLiteral("text not pasted: ") + error);
        Log::write(QStringLiteral("text not inserted: the window has not read the text pasted into it before; this "
                                  "text is on the clipboard"));
        givenUp();
    });
    return true;
}

void paste(const QString& text, const PasteChord& chord, quint64 window, KeyInjector& injector, ClipboardOffer& offer,
           Clock& clock, std::function<void(PasteEnd)> done)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        Log::write(QStringLiteral("paste skipped: no clipboard without a graphical session"));
        done(PasteEnd::unread);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = chord.primary && clipboard->supportsSelection();
    const auto again = [text, chord, window, &injector, &offer, &clock, done] {
        paste(text, chord, window, injector, offer, clock, done);
    };
    if (awaitUnreadKey(window, text, selection, offer, clock, again, [done] { done(PasteEnd::unread); }))
        return;
    PasteState& state = pasteState();
    state.saved = copyOf(clipboard->mimeData());
    state.selectionBorrowed = selection;
    if (selection)
        state.savedSelection = copyOf(clipboard->mimeData(QClipboard::Selection));
    state.read = false;
    state.keySent = false;
    state.window = window;
    state.done = std::move(done);
    state.pieces = chord.inPieces && !text.isEmpty() ? utf8Pieces(text, selectionPieceBytes) : QStringList{text};
    state.piece = state.pieces.takeFirst();
    state.offer = &offer;
    const quint64 generation = state.generation;
    QString error;
    offer.setAsksInPlace(chord.asksInPlace);
    if (!offer.offer(state.piece, selection, &error)) {
        Log::write(QStringLiteral("text not pasted: ") + error);
        endPaste(generation, clock);
        return;
    }

    state.taken = QObject::connect(&offer, &ClipboardOffer::taken, app,
                                   [&offer, &injector, &clock, app, chord, selection, generation, window] {
        PasteState& state = pasteState();
        if (!state.pieces.isEmpty()) {
            if (state.timeout)
                clock.cancel(*state.timeout);
            state.timeout.reset();
            const QString next = state.pieces.first();
            QString error;
            if (!offer.offer(next, selection, &error)) {
                Log::write(QStringLiteral("text not pasted: ") + error);
                endPaste(generation, clock);
                return;
            }
            state.piece = next;
            state.pieces.removeFirst();
            // The offer is in place once offer() returns and the terminal
            // is done with the piece before it reads the next key.
            pressPaste(generation, window, injector, clock, chord, 0);
            return;
        }
        Log::write(QStringLiteral("text delivered: the application read the pasted text"));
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
    state.doubted = QObject::connect(&offer, &ClipboardOffer::takenInDoubt, app, [&clock, generation] {
        // Its paste may read again later: giving the user's clipboard back
        // now could paste that instead.
        Log::write(QStringLiteral("text left on the clipboard: the application read it only long after the paste "
                                  "key, so it may not have pasted it yet"));
        PasteState& state = pasteState();
        state.inDoubt = true;
        // The next text for that window waits for that paste's own read.
        if (state.offer)
            markUnread(state.window, *state.offer);
        endPaste(generation, clock);
    });
    state.asking = QObject::connect(&offer, &ClipboardOffer::asking, app, [&clock, generation] {
        // The user answers it in their own time; the text stays meanwhile.
        Log::write(QStringLiteral("the application asks before it pastes; the text stays on the clipboard until "
                                  "the question is over"));
        boundWait(generation, clock, askWaitMs);
    });
    state.refused = QObject::connect(&offer, &ClipboardOffer::declined, app, [&offer, &clock, generation] {
        // Nothing was pasted: the user's clipboard comes back at once.
        Log::write(QStringLiteral("text not pasted: the user declined the paste in the application's question"));
        PasteState& state = pasteState();
        state.declined = true;
        state.pieces.clear();
        restoreClipboard(generation, offer, clock, restoreAttempts);
    });
    state.unanswered = QObject::connect(&offer, &ClipboardOffer::unanswered, app,
                                        [&injector, &clock, generation, window] {
        // It would take the next text's first keys as its answer.
        Log::write(QStringLiteral("the user's key left the application's question open; it is answered no"));
        closeQuestion(generation, window, injector, clock, 0);
    });
    state.lost = QObject::connect(&offer, &ClipboardOffer::lost, app, [&clock, generation] {
        // What the other program put there is newer than what was saved.
        Log::write(QStringLiteral("text not pasted: another program took the clipboard first"));
        // Its clipboard is not overwritten with the rest of a piecewise paste.
        pasteState().pieces.clear();
        endPaste(generation, clock);
    });
    pressPaste(generation, window, injector, clock, chord, keyDelayMs);
}

} // namespace TextInjector
