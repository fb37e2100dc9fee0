#pragma once

#include "engine/TextInjector.h"

// Pasting for TextInjector: the text goes on the clipboard (or the primary
// selection), the paste key is pressed, and the user's own clipboard comes
// back once the application has read it. Main thread.
namespace TextInjector {

// The text stays on the clipboard until the application has read it: the
// user's own clipboard is put back only then, so a slow application never
// pastes it instead, and one that never reads finds the text still there.
// How a paste ended.
enum class PasteEnd {
    read,     // the application read the text
    unread,   // nobody read it: it stays on the clipboard
    declined, // the application asked first and the user said no
    heldBack, // the window was no longer in front: it stays on the clipboard
    inDoubt,  // read so late that it may not be the paste: it stays on the clipboard
};

// A window that left a paste key unread may still wake and read whatever
// the clipboard then holds: a text for it, pasted or typed, waits for that
// read. False when window has no such key; otherwise go runs once it reads,
// or, when it has not within the wait, text is left on the clipboard (where
// that key finds it) and givenUp runs.
bool awaitUnreadKey(quint64 window, const QString& text, bool primary, ClipboardOffer& offer, Clock& clock,
                    std::function<void()> go, std::function<void()> givenUp);

// The paste key goes out only once the user holds no modifier key, and only
// while window is in front. done hears how it ended once the paste is over.
void paste(const QString& text, const PasteChord& chord, quint64 window, KeyInjector& injector, ClipboardOffer& offer,
           Clock& clock, std::function<void(PasteEnd)> done);

} // namespace TextInjector
