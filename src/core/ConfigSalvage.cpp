// Reading the settings file back: a damaged file is set aside and whatever it
// still holds is taken back.
#include "core/Config.h"

#include "core/Log.h"
#include "core/StoreFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <utility>

namespace {

// The keys of the record, in declaration order, and two of an older format.
const QStringList& recordKeys()
{
    static const QStringList keys = {
        QStringLiteral("apiKey"), QStringLiteral("model"), QStringLiteral("removeFillers"),
        QStringLiteral("punctuation"), QStringLiteral("resolveCorrections"), QStringLiteral("languageCodes"),
        QStringLiteral("vocabulary"), QStringLiteral("snippets"), QStringLiteral("prompt"),
        QStringLiteral("thinkingLevel"), QStringLiteral("insertMethod"), QStringLiteral("newlineMode"),
        QStringLiteral("hotkey"), QStringLiteral("hotkeyMode"), QStringLiteral("holdThresholdMs"),
        QStringLiteral("minRecordingMs"), QStringLiteral("hudVisible"), QStringLiteral("hudX"), QStringLiteral("hudY"),
        QStringLiteral("inputDeviceID"), QStringLiteral("trimSilence"), QStringLiteral("keepSilenceSeconds"),
        QStringLiteral("noiseReduction"), QStringLiteral("phoneServerEnabled"), QStringLiteral("phonePort"),
        QStringLiteral("phonePlainPort"), QStringLiteral("phonePlainEnabled"), QStringLiteral("phoneToken"),
        QStringLiteral("phoneInserts"), QStringLiteral("theme"), QStringLiteral("sounds"), QStringLiteral("pauseMedia"),
        QStringLiteral("notificationsOff"), QStringLiteral("historyDays"), QStringLiteral("keepAudio"),
        QStringLiteral("onboardingDone"), QStringLiteral("defaultsVersion")};
    return keys;
}

const QStringList legacyKeys = {QStringLiteral("transcriptionMode"), QStringLiteral("customVocabulary")};

// Where the value of a member "key": starts, or -1. Only a key that begins a
// line or follows the start of an object or a comma counts, not one quoted
// inside a text.
qsizetype valueStart(const QString& text, const QString& key)
{
    const QRegularExpression member(QStringLiteral("(?:[{,]|^)\\s*\"") + QRegularExpression::escape(key)
                                        + QStringLiteral("\"\\s*:\\s*"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = member.match(text);
    return match.hasMatch() ? match.capturedEnd() : -1;
}

// The JSON value at from, where it still parses on its own: a scalar, a text,
// or an array or object whose brackets close.
std::optional<QJsonValue> valueAt(const QString& text, qsizetype from)
{
    qsizetype end = from;
    int depth = 0;
    bool inText = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (inText) {
            if (c == QLatin1Char('\\'))
                ++end;
            else if (c == QLatin1Char('"'))
                inText = false;
            if (!inText && depth == 0) {
                ++end;
                break;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inText = true;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth <= 0) {
                end += depth == 0 ? 1 : 0;
                break;
            }
        } else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char('\n'))) {
            break;
        }
    }
    const QString literal = text.mid(from, end - from).trimmed();
    if (literal.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson((QLatin1Char('[') + literal + QLatin1Char(']')).toUtf8());
    if (!document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// Words or snippets stored without an id: those of the older list of words,
// or written by hand.
bool lacksIds(const QByteArray& bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (!object.contains(QStringLiteral("vocabulary")) && object.value(QStringLiteral("customVocabulary")).isArray())
        return true;
    for (const QString& key : {QStringLiteral("vocabulary"), QStringLiteral("snippets")}) {
        for (const QJsonValue& element : object.value(key).toArray()) {
            if (!JsonUuid::parse(element.toObject().value(QStringLiteral("id"))))
                return true;
        }
    }
    return false;
}

std::optional<SalvagedConfig>& lastSalvaged()
{
    static std::optional<SalvagedConfig> salvaged;
    return salvaged;
}

} // namespace

Config Config::load(const QString& path, bool* whole)
{
    bool ignored = true;
    bool& read = whole ? *whole : ignored;
    read = true;
    QByteArray bytes;
    if (!StoreFile::read(path, &bytes)) {
        if (QFileInfo::exists(path)) {
            read = false;
            // It holds the user's key: unreadable now is no reason to replace it.
            StoreFile::setAside(path);
        }
        const Config defaults;
        defaults.save(path);
        return defaults;
    }
    QStringList unreadable;
    if (const auto decoded = decode(bytes, &unreadable)) {
        if (unreadable.isEmpty()) {
            // The ids given now are stored, so that the file names them itself.
            if (lacksIds(bytes))
                decoded->save(path);
            return *decoded;
        }
        read = false;
        // A setting of the wrong type is at its default, a word or a snippet
        // left out: the file as it was is kept before the next save writes
        // over it, and the user is told which.
        if (setAside(path)) {
            SalvagedConfig salvaged{*decoded, {}, unreadable};
            const QJsonObject object = QJsonDocument::fromJson(bytes).object();
            for (const QString& key : recordKeys()) {
                if (object.contains(key) && !unreadable.contains(key))
                    salvaged.taken << key;
            }
            Log::write(QStringLiteral("settings that could not be read, now at their defaults: ")
                       + unreadable.join(QStringLiteral(", ")));
            lastSalvaged() = salvaged;
        }
        decoded->save(path);
        return *decoded;
    }
    read = false;
    const bool setApart = setAside(path);
    // Once the damaged file is kept aside, every setting it still holds is
    // taken back rather than starting from nothing.
    Config fresh;
    if (setApart) {
        const SalvagedConfig salvaged = salvage(bytes);
        fresh = salvaged.config;
        Log::write(QStringLiteral("took back from the damaged settings: %1 of %2 settings; not readable: %3")
                       .arg(salvaged.taken.size())
                       .arg(recordKeys().size())
                       .arg(salvaged.lost.isEmpty() ? QStringLiteral("none") : salvaged.lost.join(QStringLiteral(", "))));
        lastSalvaged() = salvaged;
    }
    fresh.save(path);
    return fresh;
}

SalvagedConfig Config::salvage(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QJsonObject found;
    for (const QStringList& keys : {recordKeys(), legacyKeys}) {
        for (const QString& key : keys) {
            const qsizetype from = valueStart(text, key);
            if (from < 0)
                continue;
            if (const std::optional<QJsonValue> value = valueAt(text, from))
                found.insert(key, *value);
        }
    }
    SalvagedConfig salvaged;
    salvaged.config = *decode(QJsonDocument(found).toJson());

    // Words and snippets are flat objects: where their lists are cut, each
    // one that still parses alone is kept, wherever the damage is.
    const bool wordsWhole = found.contains(QStringLiteral("vocabulary"));
    const bool snippetsWhole = found.contains(QStringLiteral("snippets"));
    static const QRegularExpression flatObject(QStringLiteral("\\{[^{}\\[\\]]*\\}"));
    auto objects = flatObject.globalMatch(text);
    while (objects.hasNext()) {
        const QJsonDocument document = QJsonDocument::fromJson(objects.next().captured().toUtf8());
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        if (object.contains(QStringLiteral("word"))) {
            if (const auto word = VocabularyWord::read(object); word && !wordsWhole)
                salvaged.config.vocabulary << *word;
        } else if (const auto snippet = Snippet::read(object); snippet && !snippetsWhole) {
            salvaged.config.snippets << *snippet;
        }
    }
    makeIdsUnique(salvaged.config.vocabulary);
    makeIdsUnique(salvaged.config.snippets);

    for (const QString& key : recordKeys()) {
        const bool optional = key == QLatin1String("hudX") || key == QLatin1String("hudY");
        const bool cameBack = found.contains(key) || (key == QLatin1String("vocabulary") && !salvaged.config.vocabulary.isEmpty())
                              || (key == QLatin1String("snippets") && !salvaged.config.snippets.isEmpty());
        if (cameBack)
            salvaged.taken << key;
        else if (!optional && key != QLatin1String("defaultsVersion"))
            salvaged.lost << key;
    }
    return salvaged;
}

std::optional<SalvagedConfig> Config::takeSalvaged()
{
    return std::exchange(lastSalvaged(), std::nullopt);
}

bool Config::setAside(const QString& path)
{
    return StoreFile::setAside(path);
}
