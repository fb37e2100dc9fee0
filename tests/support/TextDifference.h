#pragma once

#include <QString>

// Where two texts part, for a failure message: the first differing
// character of each (code point and glyph) and both lengths, instead of two
// long strings cut short.
namespace TextDifference {

inline QString describe(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return {};
    const QList<uint> got = actual.toUcs4();
    const QList<uint> want = expected.toUcs4();
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    auto show = [](const QList<uint>& text, qsizetype index) {
        if (index >= text.size())
            return QStringLiteral("the end");
        const char32_t codePoint = char32_t(text[index]);
        return QStringLiteral("U+%1 '%2'")
            .arg(uint(codePoint), 4, 16, QLatin1Char('0'))
            .arg(QString::fromUcs4(&codePoint, 1));
    };
    return QStringLiteral("first difference at character %1: got %2, expected %3; got %4 characters, expected %5")
        .arg(at)
        .arg(show(got, at), show(want, at))
        .arg(got.size())
        .arg(want.size());
}

} // namespace TextDifference
