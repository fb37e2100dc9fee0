/*
 * Types text into the focused X window with XTest fake key events, looking each character up in
 * the current keyboard map at shift levels 0 and 1 only, with Shift held for level 1. A character
 * the map lacks is sent as the key for U'x', and arriving() predicts the resulting text with the
 * same lookup, so both must change together.
 */
#include "ReferenceTypist.h"

#include <QList>

#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr char32_t standIn = U'x';

KeySym keysymOf(char32_t codePoint)
{
    // Latin-1 keysyms are the code points themselves.
    if ((codePoint >= 0x20 && codePoint < 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff))
        return KeySym(codePoint);
    // Outside Latin-1 this uses X's Unicode keysym form, so U+20AC becomes 0x10020AC.
    return KeySym(0x1000000 + codePoint);
}

// The key and shift level of the current map that type keysym; level -1
// when the map lacks it.
std::pair<KeyCode, int> keyOf(Display* x, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(x, keysym);
    // A code of 0 means no key has the keysym: the loop does not run and the level stays -1.
    for (int level = 0; code && level < 2; ++level) {
        if (XkbKeycodeToKeysym(x, code, 0, level) == keysym)
            return {code, level};
    }
    return {code, -1};
}

void stroke(Display* x, KeyCode code, bool shifted)
{
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(x, shift, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(x, shift, False, CurrentTime);
    // Waits for the server to handle these events, a round trip for every character.
    XSync(x, False);
}

} // namespace

ReferenceTypist::ReferenceTypist() : m_x(XOpenDisplay(nullptr)) {}

ReferenceTypist::~ReferenceTypist()
{
    if (m_x)
        XCloseDisplay(m_x);
}

QString ReferenceTypist::arriving(const QString& text) const
{
    QString arrived;
    for (const char32_t codePoint : text.toUcs4()) {
        // A line break counts as typed even though keyOf() is not asked, because type() sends it
        // as Shift+Return.
        const bool onMap = codePoint == U'\n' || keyOf(m_x, keysymOf(codePoint)).second >= 0;
        const char32_t shown = onMap ? codePoint : standIn;
        arrived += QString::fromUcs4(&shown, 1);
    }
    return arrived;
}

void ReferenceTypist::type(const QString& text)
{
    // Looked up once per call, since every missing character reuses the same key.
    const auto [standInCode, standInLevel] = keyOf(m_x, keysymOf(standIn));
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'\n') {
            stroke(m_x, XKeysymToKeycode(m_x, XK_Return), true);
            continue;
        }
        const auto [code, level] = keyOf(m_x, keysymOf(codePoint));
        if (level >= 0)
            stroke(m_x, code, level == 1);
        else
            stroke(m_x, standInCode, standInLevel == 1);
    }
}
