/*
 * Gives vocabulary words and snippets their JSON forms, reads and writes word lists, and expands
 * snippets in transcripts. Each record has a strict fromJson that needs every key with its type,
 * and a lenient read that builds a missing id from the content as a name-based UUID, so repeated
 * loads of the same file agree. toJson adds the revision and content() leaves it out, so comparing
 * content() tells an edit apart from a revision change. expand first compares the whole transcript
 * with each trigger, then replaces occurrences through one alternation expression, longest trigger
 * first.
 */
#include "core/Vocabulary.h"

#include "core/L10n.h"
#include "core/SpokenLanguage.h"
#include "core/TextUtil.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace JsonUuid {

QString text(const QUuid& id)
{
    // Upper-case, hyphenated and without braces, e.g. "1B4E28BA-2FA1-11D2-883F-0016D3CCA427".
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString s = value.toString();
    // Only the 36-character hyphenated form passes; braced forms, which QUuid would also accept,
    // are rejected here.
    if (s.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(s);
    // fromString gives the null UUID on failure, so a null result is accepted only when the text
    // itself is the all-zero form.
    if (id.isNull() && s != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace JsonUuid

QList<VocabularyWord::Choice> VocabularyWord::languages()
{
    // The empty code comes first and stands for every language.
    return {
        {QString(), L10n::tr("All languages")},
        {QStringLiteral("uz-UZ"), L10n::tr("Uzbek")},
        {QStringLiteral("ru-RU"), L10n::tr("Russian")},
        {QStringLiteral("en-US"), L10n::tr("English")},
    };
}

QString VocabularyWord::languageName(const QString& code)
{
    for (const Choice& choice : languages()) {
        if (choice.code == code)
            return choice.name;
    }
    // A code outside the list, e.g. "de-DE", shows SpokenLanguage's native name; one unknown to
    // both shows as itself.
    if (const auto row = SpokenLanguage::find(code))
        return row->nativeName;
    return code;
}

QStringList VocabularyWord::parse(const QString& text)
{
    QStringList words;
    // E.g. " a, ,b " gives ["a", "b"].
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QList<VocabularyWord> VocabularyWord::importList(const QString& text)
{
    QList<VocabularyWord> words;
    QStringList codes;
    for (const Choice& choice : languages())
        codes.append(choice.code);

    for (const QString& line : TextUtil::splitLines(text)) {
        // Split at the first comma that follows some text; leading commas are skipped.
        int start = 0;
        // E.g. ",,apple, ru-RU": start moves to 2, the comma is found at 7, first is "apple", rest
        // is " ru-RU".
        while (start < line.size() && line.at(start) == QLatin1Char(','))
            ++start;
        // A line made only of commas gives no word.
        if (start == line.size())
            continue;
        const int comma = line.indexOf(QLatin1Char(','), start);
        const QString first = TextUtil::trimSpaces(comma < 0 ? line.mid(start) : line.mid(start, comma - start));
        const QString rest = comma < 0 ? QString() : line.mid(comma + 1);
        // A line such as "  ,ru-RU" has spaces before its comma, so first trims to empty and the
        // line is skipped.
        if (first.isEmpty())
            continue;
        VocabularyWord word;
        word.word = first;
        const QString code = TextUtil::trimSpaces(rest);
        // Only codes from languages() are taken. "apple,de-DE" or "a,b,c" keeps the word for all
        // languages, unlike read(), which also accepts SpokenLanguage codes.
        if (!rest.isEmpty() && !code.isEmpty() && codes.contains(code))
            word.language = code;
        words.append(word);
    }
    return words;
}

QString VocabularyWord::sameKey(const QString& word)
{
    // NFC before lowering, so a precomposed "É" and "E" with a combining accent give the same key.
    return word.normalized(QString::NormalizationForm_C).toLower();
}

QList<VocabularyWord> VocabularyWord::newWords(const QString& text, const QList<VocabularyWord>& existing)
{
    // seen grows with each imported word, so repeats inside the file are also dropped and the
    // first one wins.
    QSet<QString> seen;
    for (const VocabularyWord& word : existing)
        seen.insert(sameKey(word.word));
    QList<VocabularyWord> fresh;
    for (const VocabularyWord& word : importList(text)) {
        const QString lower = sameKey(word.word);
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        fresh.append(word);
    }
    return fresh;
}

QString VocabularyWord::exportList(const QList<VocabularyWord>& words)
{
    QStringList lines;
    for (const VocabularyWord& word : words)
        lines.append(word.language.isEmpty() ? word.word : word.word + QLatin1Char(',') + word.language);
    // The text always ends in a newline; an empty list gives "\n".
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

QJsonObject withRev(QJsonObject o, const Revision& rev)
{
    const QJsonValue value = rev.toJson();
    // When the revision gives undefined there is nothing to store, and the "rev" key is left out.
    if (!value.isUndefined())
        o.insert(QStringLiteral("rev"), value);
    return o;
}

QByteArray compact(const QJsonObject& o)
{
    // Compact, and QJsonObject keeps its keys sorted, so equal fields always give equal bytes.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QJsonObject VocabularyWord::toJson() const
{
    return withRev({{QStringLiteral("id"), JsonUuid::text(id)},
                    {QStringLiteral("word"), word},
                    {QStringLiteral("language"), language}},
                   rev);
}

QByteArray VocabularyWord::content() const
{
    return compact({{QStringLiteral("id"), JsonUuid::text(id)},
                    {QStringLiteral("word"), word},
                    {QStringLiteral("language"), language}});
}

std::optional<VocabularyWord> VocabularyWord::fromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const auto id = JsonUuid::parse(o.value(QStringLiteral("id")));
    const QJsonValue word = o.value(QStringLiteral("word"));
    const QJsonValue language = o.value(QStringLiteral("language"));
    // Unlike read(), an empty or blank word passes here; only the types are checked.
    if (!value.isObject() || !id || !word.isString() || !language.isString())
        return std::nullopt;
    return VocabularyWord{*id, word.toString(), language.toString(), Revision::fromJson(o.value(QStringLiteral("rev")))};
}

namespace {

QUuid idFromContent(const QString& kind, const QString& first, const QString& second)
{
    // Fixed namespace: a different value would give every content-made id a new value, so files
    // without ids would load with ids that no longer match.
    static const QUuid space(QStringLiteral("{5b0c7d0e-8f1a-4c36-9a57-2f4e1d3b6a10}"));
    // The 0x1f separator keeps the parts apart, so "ab"+"c" and "a"+"bc" give different ids.
    return QUuid::createUuidV5(space, kind + QChar(0x1f) + first + QChar(0x1f) + second);
}

} // namespace

QUuid VocabularyWord::idFor(const QString& word, const QString& language)
{
    return idFromContent(QStringLiteral("word"), word, language);
}

std::optional<VocabularyWord> VocabularyWord::read(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue word = o.value(QStringLiteral("word"));
    // A blank word is rejected, but a word that passes is stored untrimmed.
    if (!value.isObject() || !word.isString() || TextUtil::trimSpaces(word.toString()).isEmpty())
        return std::nullopt;
    VocabularyWord out;
    out.word = word.toString();
    const QString language = o.value(QStringLiteral("language")).toString();
    const QList<Choice> choices = languages();
    const bool known = std::any_of(choices.cbegin(), choices.cend(),
                                   [&language](const Choice& choice) { return choice.code == language; })
                       || SpokenLanguage::find(language).has_value();
    // Any other language, e.g. "xx", is dropped, leaving the word for all languages.
    if (known)
        out.language = language;
    const auto id = JsonUuid::parse(o.value(QStringLiteral("id")));
    // The id is made after the language check, so a word with an unknown language gets the same id
    // as the same word for all languages.
    out.id = id ? *id : idFor(out.word, out.language);
    out.rev = Revision::fromJson(o.value(QStringLiteral("rev")));
    return out;
}

QJsonObject Snippet::toJson() const
{
    return withRev({{QStringLiteral("id"), JsonUuid::text(id)},
                    {QStringLiteral("trigger"), trigger},
                    {QStringLiteral("text"), text}},
                   rev);
}

QByteArray Snippet::content() const
{
    return compact({{QStringLiteral("id"), JsonUuid::text(id)},
                    {QStringLiteral("trigger"), trigger},
                    {QStringLiteral("text"), text}});
}

std::optional<Snippet> Snippet::fromJson(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const auto id = JsonUuid::parse(o.value(QStringLiteral("id")));
    const QJsonValue trigger = o.value(QStringLiteral("trigger"));
    const QJsonValue text = o.value(QStringLiteral("text"));
    if (!value.isObject() || !id || !trigger.isString() || !text.isString())
        return std::nullopt;
    return Snippet{*id, trigger.toString(), text.toString(), Revision::fromJson(o.value(QStringLiteral("rev")))};
}

std::optional<Snippet> Snippet::read(const QJsonValue& value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue trigger = o.value(QStringLiteral("trigger"));
    const QJsonValue text = o.value(QStringLiteral("text"));
    if (!value.isObject() || !trigger.isString() || !text.isString())
        return std::nullopt;
    Snippet out;
    out.trigger = trigger.toString();
    out.text = text.toString();
    const auto id = JsonUuid::parse(o.value(QStringLiteral("id")));
    // The kind "snippet" keeps these ids apart from word ids made from the same two texts.
    out.id = id ? *id : idFromContent(QStringLiteral("snippet"), out.trigger, out.text);
    out.rev = Revision::fromJson(o.value(QStringLiteral("rev")));
    return out;
}

namespace {

// Straight, modifier and typographic apostrophes and the grave accent.
const QString apostrophes = QStringLiteral(u"'\u02BB\u02BC\u2019\u2018`");

QString plainApostrophes(QString text)
{
    for (QChar& c : text) {
        if (apostrophes.contains(c))
            c = QLatin1Char('\'');
    }
    return text;
}

// Letter case and accents do not matter when a whole transcript is a trigger.
QString folded(const QString& text)
{
    // NFD splits accents into separate marks, which are then dropped: "Café" becomes "Cafe", then
    // "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing
            && c.category() != QChar::Mark_SpacingCombining)
            out.append(c);
    }
    return out.toCaseFolded();
}

int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Counts user-perceived characters; toNextBoundary returns -1 at the end, so an empty text
    // counts 0 and "e" with a combining accent counts 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString pattern(const QString& trigger)
{
    const QString anyApostrophe = QLatin1Char('[') + apostrophes + QLatin1Char(']');
    QStringList words;
    // Words are joined by \s+, and each apostrophe becomes a class of all forms: "don’t  stop"
    // gives "don[...]t\s+stop", with each piece escaped.
    for (const QString& word : trigger.split(QRegularExpression(QStringLiteral("\\s+"),
                                                                QRegularExpression::UseUnicodePropertiesOption),
                                             Qt::SkipEmptyParts)) {
        QStringList pieces;
        QString piece;
        for (const QChar c : word) {
            if (apostrophes.contains(c)) {
                pieces.append(QRegularExpression::escape(piece));
                piece.clear();
            } else {
                piece.append(c);
            }
        }
        pieces.append(QRegularExpression::escape(piece));
        words.append(pieces.join(anyApostrophe));
    }
    return words.join(QStringLiteral("\\s+"));
}

} // namespace

QString Snippet::expand(const QString& transcript, const QList<Snippet>& snippets)
{
    struct Pair
    {
        QString trigger;
        QString text;
        int length;
    };
    QList<Pair> pairs;
    for (const Snippet& snippet : snippets) {
        const QString trigger = snippet.trigger.trimmed();
        // Triggers are trimmed, and blank ones are ignored.
        if (!trigger.isEmpty())
            pairs.append({trigger, snippet.text, graphemes(trigger)});
    }
    if (pairs.isEmpty())
        return transcript;
    // Alternation tries groups from left to right, so longest first lets "good morning" win over
    // "good"; stable sort keeps list order among equal lengths.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.length > b.length; });

    static const QString marks = QStringLiteral(u".,!?;:\u2026");
    QString whole = transcript.trimmed();
    // Punctuation is stripped only for this whole-transcript check: "Sign off." matches the
    // trigger "sign off" and returns just its text, with no period.
    while (!whole.isEmpty() && marks.contains(whole.front()))
        whole.remove(0, 1);
    while (!whole.isEmpty() && marks.contains(whole.back()))
        whole.chop(1);
    const QString wholeKey = folded(plainApostrophes(whole));
    for (const Pair& pair : pairs) {
        if (folded(plainApostrophes(pair.trigger)) == wholeKey)
            return pair.text;
    }

    // The lookarounds forbid a letter, digit or apostrophe right before or after a match, so "cat"
    // is not found inside "cats" or "cat's".
    const QString classBody = QStringLiteral("\\p{L}\\p{N}") + apostrophes;
    QStringList groups;
    for (const Pair& pair : pairs)
        groups.append(QLatin1Char('(') + pattern(pair.trigger) + QLatin1Char(')'));
    // Inside a longer transcript only case and apostrophe form are ignored; accents must match,
    // unlike in the whole-transcript check.
    const QRegularExpression expression(QStringLiteral("(?<![") + classBody + QStringLiteral("])(?:")
                                            + groups.join(QLatin1Char('|')) + QStringLiteral(")(?![") + classBody
                                            + QStringLiteral("])"),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::UseUnicodePropertiesOption);
    // If the expression is invalid, the transcript is returned unchanged.
    if (!expression.isValid())
        return transcript;

    QString out;
    qsizetype cursor = 0;
    auto it = expression.globalMatch(transcript);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        int group = 1;
        // The first group that captured gives the index into pairs, in sorted order.
        while (group <= pairs.size() && match.capturedStart(group) < 0)
            ++group;
        if (group > pairs.size())
            continue;
        // Copies the text between the previous match's end and this match; cursor then moves past
        // the replaced trigger.
        out += QStringView(transcript).mid(cursor, match.capturedStart() - cursor);
        out += pairs.at(group - 1).text;
        cursor = match.capturedEnd();
    }
    // Adds whatever follows the last match, or the whole transcript when nothing matched.
    out += QStringView(transcript).mid(cursor);
    return out;
}
