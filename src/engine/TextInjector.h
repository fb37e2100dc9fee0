#pragma once

#include "platform/ClipboardOffer.h"
#include "platform/Clock.h"
#include "platform/KeyInjector.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Puts a finished transcript where the text cursor is in the front
// application: by pasting it (the clipboard and Ctrl+V, after which the
// user's clipboard is put back) or by typing it as key strokes. Main thread.
namespace TextInjector {

// What a line break becomes when typing. Stored as "shiftReturn",
// "optionReturn", "return" and "space".
enum class NewlineMode { shiftReturn, optionReturn, returnKey, space };

// An unknown or empty value is shiftReturn.
NewlineMode newlineModeFromRaw(const QString& raw);

// One step of typing: a chunk of text, a key stroke, or a pause.
struct Action
{
    enum class Kind { text, key, pause };

    Kind kind = Kind::text;
    QString text;
    KeyInjector::Key key = KeyInjector::Key::Return;
    KeySource::Modifiers modifiers;
    int pauseMs = 0;

    static Action typed(const QString& text) { return {Kind::text, text, {}, {}, 0}; }
    static Action pressed(KeyInjector::Key key, KeySource::Modifiers modifiers) { return {Kind::key, {}, key, modifiers, 0}; }
    static Action pause(int ms) { return {Kind::pause, {}, {}, {}, ms}; }

    bool operator==(const Action&) const = default;
};

// The text without whitespace and line breaks at either end.
QString trimmed(const QString& text);
// Consecutive pieces of size characters (grapheme clusters: an emoji
// sequence or a letter with its marks is never cut); the last holds the rest.
QStringList chunked(const QString& text, int size);
// The steps that type text (already trimmed) with line breaks as newline.
QList<Action> typingActions(const QString& text, NewlineMode newline);

// The key stroke that pastes in an application, and whether it pastes the
// primary selection rather than the clipboard.
struct PasteChord
{
    KeyInjector::Key key = KeyInjector::Key::V;
    KeySource::Modifiers modifiers;
    bool primary = false;
    // A long text goes in pieces, each pasted once the one before was read.
    bool inPieces = false;
    // The application asks in its own window before it pastes a text with a
    // control character, answered with a key (y pastes, n declines, any
    // other leaves the question open).
    bool asksInPlace = false;

    bool operator==(const PasteChord&) const = default;
};

// Terminal emulators read Ctrl+V as a control character and paste with
// Ctrl+Shift+V, except the xterm and rxvt families, which paste the primary
// selection on Shift+Insert; Emacs scrolls on Ctrl+V and yanks the
// clipboard on Ctrl+Y; frontAppId is the front application's id.
bool isTerminal(const QString& frontAppId);
PasteChord pasteChord(const QString& frontAppId);

// Whether the application takes no paste key as paste (gvim, whose insert
// mode reads Ctrl+V as "the next key literally"): texts are typed there,
// whatever the insert method, and what typing cannot send stays on the
// clipboard.
bool typesOnly(const QString& frontAppId);

// Whether typing cannot deliver text as it stands: a tab or another control
// character would go out as a key that acts (moves the focus, completes a
// command) rather than as text, so such a text is pasted instead.
bool needsPaste(const QString& text);

// Whether the application would lose some of text's characters, or its line
// breaks typed as newline, typed (see KeyInjector::typedLosses()): such a
// text is pasted instead.
bool losesTyped(const QString& text, NewlineMode newline, const KeyInjector::TypedLosses& losses);

// How a text went in, once it is over.
struct Outcome
{
    enum class Kind {
        delivered,    // typed or pasted as asked
        pastedInstead, // asked to type, pasted whole (see needsPaste)
        restPasted,   // partly typed; the target was too busy to show it read the keys, so the rest was pasted
        onClipboard,  // the text (or its rest) was left on the clipboard, as nothing read it
        declined,     // the application asked before pasting and the user said no
        notInserted,  // nothing could be sent (no display)
        focusLeft,    // the focus left the text's window (or another came to the front) before it was all in: the rest is on the clipboard
        windowClosed, // the text's window closed before it was all in: the rest is on the clipboard
        keyboardTaken, // another program held the keyboard (an open menu) before it was all in: the rest is on the clipboard
        clicked,      // the user pressed a mouse button while it was typed: the rest is on the clipboard
        keyPressed,   // the user pressed a key (not a modifier, or Alt or Super alone) while it was typed: the rest is on the clipboard
        layoutChanged, // the keyboard map was replaced, or its layout changed so that no key types the rest: it is on the clipboard
        noWindow,     // no application window was in front when it was asked for: it is on the clipboard
        unsure,       // the application read it only long after the paste key: it may not have gone in whole, so it stays on the clipboard
    };

    Kind kind = Kind::delivered;
    // Characters (code points) typed before the rest went by the clipboard.
    qsizetype typed = 0;

    bool operator==(const Outcome&) const = default;
};

// Called on the interface thread once the text is over (for a blank text,
// which does nothing, right after the call).
using Finished = std::function<void(const Outcome&)>;

// Types text when method is exactly "type", else pastes it. Blank text does
// nothing. The text goes only into the window in front now: when another
// one (or none) is in front by its turn, it is left on the clipboard. No key
// goes out while the user holds a modifier key (the talk key among them):
// the text waits for them to be up. Returns at once; texts go out one after
// another, each only once
// the one before is over (typed, or pasted and read, or left on the
// clipboard). Typing runs in a worker thread, each key-map change waiting
// until the application has read the keys before it; when that proof does
// not come within seconds (a target that never goes quiet), the rest goes by
// paste. Pasting finishes on the main loop: the key stroke after 50 ms (in
// the xterm and rxvt families a long text goes in pieces of 128 bytes, each
// pasted as soon as the one before was read), and the user's clipboard (and
// the primary selection where it was used) back 400 ms after the
// application itself read the text (a question it asks first, as a
// terminal's paste confirmation, is waited out). Text that no application
// reads within 30 s stays on the clipboard.
void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId = {},
            Finished finished = {});
// The same with the key injector, the clipboard and the clock given (tests).
void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
            KeyInjector& injector, ClipboardOffer& offer, Clock& clock, Finished finished = {});
// What a text waits for before its next key goes out.
enum class Wait {
    none,         // it goes on
    keysUp,       // the user to let go of the keys
    keyboardFree, // another program to let go of the keyboard (an open menu)
};
// Hears, on the interface thread, what a text waits for whenever that
// changes.
void setWaitingForKeys(std::function<void(Wait)> observer);
// Tells that observer (pasting, on the interface thread).
void waitingForKeys(Wait wait);
// Runs the event loop until every text asked to be typed so far has gone out
// as keys (tests).
void waitForTyping();

} // namespace TextInjector
