#pragma once

#include <QString>

#include <functional>
#include <vector>

// The keysyms of the text under way, in typing order, and where typing
// stands in it: the spare keys are given the characters still to come ahead.
class X11TypingText final
{
public:
    // The keysym that types codePoint; 0 (NoSymbol) for none.
    static unsigned long keysymFor(char32_t codePoint);
    // The keysyms of text's characters, and where each character begins in
    // text (in UTF-16 units).
    static void split(const QString& text, std::vector<unsigned long>& keysyms, std::vector<qsizetype>& starts);

    void set(const QString& text);
    void clear();
    // keysym is typed next: where it stands in the text (a line break typed
    // as a space is none of it).
    void advance(unsigned long keysym);
    // must, then those of the text still to type that fromLayout does not
    // type, each once and at most capacity in all.
    std::vector<unsigned long> wanted(const std::vector<unsigned long>& must, size_t capacity,
                                      const std::function<bool(unsigned long)>& fromLayout) const;

private:
    std::vector<unsigned long> m_keysyms;
    size_t m_position = 0; // the next one to type
};
