#pragma once

#include "engine/TextInjector.h"

// Pasting for TextInjector: the text goes on the clipboard (or the primary
// selection), the paste key is pressed, and the user's own clipboard comes
// back once the application has read it. Main thread.
namespace TextInjector {

// The text stays on the clipboard until the application has read it: the
// user's own clipboard is put back only then, so a slow application never
// pastes it instead, and one that never reads finds the text still there.
// done hears whether it was read once the paste is over.
void paste(const QString& text, const PasteChord& chord, KeyInjector& injector, ClipboardOffer& offer, Clock& clock,
           std::function<void(bool)> done);

} // namespace TextInjector
