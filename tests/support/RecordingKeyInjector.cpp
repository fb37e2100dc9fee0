/*
 * Fakes key injection by appending one text entry per pressKey or typeText call to calls; the
 * public fields decide refusals, focus moves and how much typing gets through.
 */
#include "RecordingKeyInjector.h"

#include <algorithm>

bool RecordingKeyInjector::isAvailable(QString* error)
{
    if (!failure.isEmpty() && error)
        *error = failure;
    return failure.isEmpty();
}

KeyInjector::Press RecordingKeyInjector::pressKey(Key key, KeySource::Modifiers modifiers)
{
    // Held user modifiers are checked before a taken keyboard, and neither refusal records an
    // entry.
    if (userKeys)
        return Press::userKeys;
    if (keyboardTaken)
        return Press::keyboardTaken;
    // Any key other than V, Insert, Y or N is recorded as Return.
    QString entry = key == Key::V        ? QStringLiteral("key:V")
                    : key == Key::Insert ? QStringLiteral("key:Insert")
                    : key == Key::Y      ? QStringLiteral("key:Y")
                    : key == Key::N      ? QStringLiteral("key:N")
                                         : QStringLiteral("key:Return");
    if (modifiers & KeySource::Control)
        entry += QStringLiteral("+Ctrl");
    if (modifiers & KeySource::Shift)
        entry += QStringLiteral("+Shift");
    if (modifiers & KeySource::Option)
        entry += QStringLiteral("+Alt");
    calls << entry;
    return Press::sent;
}

qsizetype RecordingKeyInjector::typeText(const QString& text)
{
    setStopped(Stop::none);
    if (typingWindow() != 0 && window != typingWindow()) {
        setStopped(Stop::focusLeft);
        return 0;
    }
    qsizetype count = text.size();
    // Caps the chunk to what is left of the keep-up budget; for example keepsUpFor 5 with 3
    // already typed lets through 2 of a 10-character text.
    if (keepsUpFor >= 0)
        count = std::clamp<qsizetype>(keepsUpFor - m_typed, 0, text.size());
    // Once the running total reaches focusMovesAfter, the chunk is cut to end exactly there,
    // window becomes otherWindow and the stop is reported as focusLeft.
    if (focusMovesAfter >= 0 && m_typed + count >= focusMovesAfter) {
        count = std::clamp<qsizetype>(focusMovesAfter - m_typed, 0, count);
        window = otherWindow;
        setStopped(Stop::focusLeft);
    }
    m_typed += count;
    // A call that lets nothing through records no entry, though it still returns 0.
    if (count > 0)
        calls << QStringLiteral("text:") + text.left(count);
    return count;
}
