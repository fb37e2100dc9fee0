/*
 * Turns text into X keysyms and tracks how far typing has got. keysymFor maps Latin-1 printable
 * characters to themselves, a tab to Tab, other control characters to NoSymbol, and everything
 * else to Unicode keysyms. set stores the text's keysyms, advance moves the position, and wanted
 * picks keysyms for the spare keys from the position onwards.
 */
#include "platform/linux/X11TypingText.h"

#include <QList>

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <set>

unsigned long X11TypingText::keysymFor(char32_t codePoint)
{
    // Latin-1 keysyms equal their code points: é (0xe9) gives keysym 0xe9.
    if ((codePoint >= 0x20 && codePoint < 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff))
        return codePoint;
    // A tab is the Tab key (where it is text, as in an editor).
    if (codePoint == '\t')
        return XK_Tab;
    if (codePoint < 0xa0)
        return NoSymbol;
    // Unicode keysyms set bit 24: € (U+20AC) gives 0x010020AC.
    return 0x01000000 | codePoint;
}

void X11TypingText::split(const QString& text, std::vector<unsigned long>& keysyms, std::vector<qsizetype>& starts)
{
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype start = at;
        char32_t codePoint = text.at(at++).unicode();
        // A high surrogate followed by a low one becomes one code point and consumes both units.
        // start stays at the high one.
        if (QChar::isHighSurrogate(codePoint) && at < text.size() && text.at(at).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), text.at(at++).unicode());
        keysyms.push_back(keysymFor(codePoint));
        starts.push_back(start);
    }
}

void X11TypingText::set(const QString& text)
{
    clear();
    // Characters with no keysym, such as a newline, are dropped here, while split keeps a NoSymbol
    // entry for them.
    for (char32_t codePoint : text.toUcs4()) {
        const unsigned long keysym = keysymFor(codePoint);
        if (keysym != NoSymbol)
            m_keysyms.push_back(keysym);
    }
}

void X11TypingText::clear()
{
    m_keysyms.clear();
    m_position = 0;
}

void X11TypingText::advance(unsigned long keysym)
{
    // Only the current position and the one after it are checked. Example: keysyms {a, b} at
    // position 0, advance(b) gives position 2, passing over a. A keysym matching neither leaves
    // the position as it was.
    for (size_t j = m_position; j < std::min(m_keysyms.size(), m_position + 2); ++j) {
        if (m_keysyms[j] == keysym) {
            m_position = j + 1;
            break;
        }
    }
}

std::vector<unsigned long> X11TypingText::wanted(const std::vector<unsigned long>& must, size_t capacity,
                                                 const std::function<bool(unsigned long)>& fromLayout) const
{
    std::vector<unsigned long> wanted;
    std::set<unsigned long> seen;
    auto want = [&](unsigned long keysym) {
        // The seen set drops repeats, so a keysym in must is not listed twice.
        if (wanted.size() < capacity && seen.insert(keysym).second)
            wanted.push_back(keysym);
    };
    for (unsigned long keysym : must)
        want(keysym);
    for (size_t i = m_position; i < m_keysyms.size() && wanted.size() < capacity; ++i) {
        if (!fromLayout(m_keysyms[i]))
            want(m_keysyms[i]);
    }
    return wanted;
}
