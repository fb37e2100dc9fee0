#pragma once

#include "platform/KeySource.h"

#include <QString>

// Synthetic input for the focused window of the desktop: key strokes with
// modifiers and Unicode text. Safe to call from any one thread at a time;
// typing runs on a worker thread.
class KeyInjector
{
public:
    enum class Key { V, Return, Insert };

    virtual ~KeyInjector() = default;

    // False, with a lower-case sentence for the log, when nothing can be sent.
    virtual bool isAvailable(QString* error) = 0;
    // Presses and releases key with the modifiers held around it
    // (Shift, Control and Option only).
    virtual void pressKey(Key key, KeySource::Modifiers modifiers) = 0;
    // The whole text about to be typed in pieces by typeText(), so that the
    // characters the keyboard lacks can be given keys ahead, in few changes.
    virtual void prepareTyping(const QString&) {}
    // Sends the characters of text as key strokes, whatever the layout, and
    // returns how much of text (in UTF-16 units) went out: less than all
    // when no window has the focus, or when the focused application stopped
    // reading keys and nothing more may be typed without giving it a key a
    // new meaning first.
    virtual qsizetype typeText(const QString& text) = 0;
    // Typing is over: once the target has read the keys, the keyboard is
    // put back as it was. False when the application did not show that it
    // read them all (the keyboard then stays as it is).
    virtual bool finishTyping() { return true; }

    // The desktop's injector (XTest on X11).
    static KeyInjector& system();
};
