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

// Presses the paste key for the piece on offer after delayMs; the piece must
// be read within takeWaitMs.
void pressPaste(quint64 generation, KeyInjector& injector, Clock& clock, const PasteChord& chord, int delayMs)
{
    clock.schedule(delayMs, QCoreApplication::instance(), [&injector, &clock, chord, generation] {
        PasteState& state = pasteState();
        if (generation != state.generation)
            return;
        injector.pressKey(chord.key, chord.modifiers);
        boundWait(generation, clock, takeWaitMs);
    });
}

} // namespace

void paste(const QString& text, const PasteChord& chord, KeyInjector& injector, ClipboardOffer& offer, Clock& clock,
           std::function<void(bool)> done)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        Log::write(QStringLiteral("paste skipped: no clipboard without a graphical session"));
        done(false);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = chord.primary && clipboard->supportsSelection();
    PasteState& state = pasteState();
    state.saved = copyOf(clipboard->mimeData());
    state.selectionBorrowed = selection;
    if (selection)
        state.savedSelection = copyOf(clipboard->mimeData(QClipboard::Selection));
    state.read = false;
    state.done = std::move(done);
    state.pieces = chord.primary && !text.isEmpty() ? utf8Pieces(text, selectionPieceBytes) : QStringList{text};
    state.piece = state.pieces.takeFirst();
    state.offer = &offer;
    const quint64 generation = state.generation;
    QString error;
    if (!offer.offer(state.piece, selection, &error)) {
        Log::write(QStringLiteral("text not pasted: ") + error);
        endPaste(generation, clock);
        return;
    }

    state.taken = QObject::connect(&offer, &ClipboardOffer::taken, app,
                                   [&offer, &injector, &clock, app, chord, selection, generation] {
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
            pressPaste(generation, injector, clock, chord, 0);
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
    state.asking = QObject::connect(&offer, &ClipboardOffer::asking, app, [&clock, generation] {
        // The user answers it in their own time; the text stays meanwhile.
        Log::write(QStringLiteral("the application asks before it pastes; the text stays on the clipboard until "
                                  "the question is over"));
        boundWait(generation, clock, askWaitMs);
    });
    state.lost = QObject::connect(&offer, &ClipboardOffer::lost, app, [&clock, generation] {
        // What the other program put there is newer than what was saved.
        Log::write(QStringLiteral("text not pasted: another program took the clipboard first"));
        // Its clipboard is not overwritten with the rest of a piecewise paste.
        pasteState().pieces.clear();
        endPaste(generation, clock);
    });
    pressPaste(generation, injector, clock, chord, keyDelayMs);
}

} // namespace TextInjector
