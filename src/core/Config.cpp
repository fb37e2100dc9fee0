/*
 * Reads and writes the settings file as JSON, and works out where the data, audio, recordings and
 * fallback folders lie. Each enumeration has one Names table, so conversion in both directions and
 * the list of all values share a single order. decode starts from a default Config and lets a
 * lenient Reader overwrite a field only when the stored value has the right type, collecting the
 * keys it could not read. It then migrates older keys and stamps the current defaults version.
 * encode sanitizes a copy and writes every field back, and save hands those bytes to StoreFile
 * with owner-only access, logging a failure and returning false rather than raising it.
 */
#include "core/Config.h"

#include "core/L10n.h"
#include "core/Log.h"
#include "core/StoreFile.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <unistd.h>

namespace {

// cases and raw are parallel lists: the stored string for cases[i] is raw[i], so both lists must
// keep the same length and the same order.
template <typename T>
struct Names
{
    QList<T> cases;
    QStringList raw;
};

const Names<HotkeyKind>& hotkeyKindNames()
{
    // The order here is also the order allHotkeyKinds hands out.
    static const Names<HotkeyKind> names{
        {HotkeyKind::control, HotkeyKind::controlFn, HotkeyKind::fn, HotkeyKind::rightCommand,
         HotkeyKind::controlOption},
        {QStringLiteral("control"), QStringLiteral("controlFn"), QStringLiteral("fn"), QStringLiteral("rightCommand"),
         QStringLiteral("controlOption")}};
    return names;
}

const Names<HotkeyMode>& hotkeyModeNames()
{
    static const Names<HotkeyMode> names{{HotkeyMode::hold, HotkeyMode::toggle},
                                         {QStringLiteral("hold"), QStringLiteral("toggle")}};
    return names;
}

const Names<ThemeMode>& themeModeNames()
{
    // ThemeMode::automatic is stored as "auto", so a stored string need not match its enumerator's
    // name.
    static const Names<ThemeMode> names{{ThemeMode::light, ThemeMode::dark, ThemeMode::automatic},
                                        {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("auto")}};
    return names;
}

template <typename T>
QString rawOf(const Names<T>& names, T value)
{
    // A value missing from cases gives index -1, and QList::value then returns an empty string
    // instead of failing.
    return names.raw.value(names.cases.indexOf(value));
}

template <typename T>
std::optional<T> fromRaw(const Names<T>& names, const QString& raw)
{
    // The lookup is exact and case-sensitive: "Hold" finds nothing and yields nullopt, which
    // leaves the caller's field unchanged.
    const qsizetype i = names.raw.indexOf(raw);
    if (i < 0)
        return std::nullopt;
    return names.cases.at(i);
}

// Lenient field readers: each leaves the field alone when the value is absent,
// null or of another type.
class Reader
{
public:
    // Keys with a value that could not be read (not absent, not null) go to unreadable.
    Reader(const QJsonObject& object, QStringList* unreadable)
        : m_object(object)
        , m_unreadable(unreadable)
    {
    }

    void text(const char* key, QString& field) const
    {
        const QJsonValue v = value(key);
        if (v.isString())
            field = v.toString();
        else
            unread(key, v);
    }
    void boolean(const char* key, bool& field) const
    {
        const QJsonValue v = value(key);
        if (v.isBool())
            field = v.toBool();
        else
            unread(key, v);
    }
    // Unlike the other readers, this one reports whether it set the field; decode relies on that
    // to tell when defaultsVersion is missing or unusable.
    bool integer(const char* key, qint64& field) const
    {
        const QJsonValue v = value(key);
        const double d = v.toDouble();
        // Only whole numbers that fit: 300.5 is not a millisecond count.
        if (!v.isDouble() || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) {
            unread(key, v);
            return false;
        }
        // The floor test and the ±9.2e18 bounds keep the value whole and inside qint64 range
        // before it is converted. For example, 1500.0 is stored as 1500, while 300.5 is reported
        // and leaves the field as it was.
        field = v.toInteger(qint64(d));
        return true;
    }
    void number(const char* key, double& field) const
    {
        const QJsonValue v = value(key);
        // Only finite numbers are taken; anything else leaves the field at its previous value.
        if (v.isDouble() && std::isfinite(v.toDouble()))
            field = v.toDouble();
        else
            unread(key, v);
    }
    void optionalNumber(const char* key, std::optional<double>& field) const
    {
        const QJsonValue v = value(key);
        // An absent key leaves the optional exactly as it was. It is neither cleared nor set.
        if (v.isDouble() && std::isfinite(v.toDouble()))
            field = v.toDouble();
        else
            unread(key, v);
    }
    void textList(const char* key, QStringList& field) const
    {
        // A single non-string element rejects the whole list and keeps the old one, unlike
        // records, which drops only the bad element.
        if (const auto list = readTextList(value(key)))
            field = *list;
        else
            unread(key, value(key));
    }
    // Every readable record is kept; an element that cannot be one is left out.
    template <typename T>
    void records(const char* key, QList<T>& field) const
    {
        const QJsonValue v = value(key);
        if (!v.isArray()) {
            unread(key, v);
            return;
        }
        QList<T> out;
        for (const QJsonValue& element : v.toArray()) {
            // Each element that T::read refuses is reported under the array's own key, and the
            // elements around it are still kept.
            if (const auto record = T::read(element))
                out.append(*record);
            else
                unread(key, element);
        }
        // Ids are made unique only over the records that were actually read.
        makeIdsUnique(out);
        field = out;
    }
    template <typename T>
    void enumeration(const char* key, const Names<T>& names, T& field) const
    {
        const QJsonValue v = value(key);
        // A non-string value never reaches fromRaw, so a number and an unknown string are both
        // reported as unreadable.
        const auto parsed = v.isString() ? fromRaw(names, v.toString()) : std::nullopt;
        if (parsed)
            field = *parsed;
        else
            unread(key, v);
    }
    void unread(const char* key, const QJsonValue& v) const
    {
        const QString name = QLatin1String(key);
        // Absent and null values are not reported, and a key is listed only once however many of
        // its elements failed. For example, two bad vocabulary entries add "vocabulary" a single
        // time. With a null m_unreadable, nothing is reported at all.
        if (m_unreadable && !v.isUndefined() && !v.isNull() && !m_unreadable->contains(name))
            m_unreadable->append(name);
    }

    bool has(const char* key) const { return m_object.contains(QLatin1String(key)); }
    QJsonValue value(const char* key) const { return m_object.value(QLatin1String(key)); }

    static std::optional<QStringList> readTextList(const QJsonValue& v)
    {
        if (!v.isArray())
            return std::nullopt;
        QStringList out;
        for (const QJsonValue& element : v.toArray()) {
            if (!element.isString())
                return std::nullopt;
            out.append(element.toString());
        }
        return out;
    }

private:
    // This member is a reference, so a Reader must not outlive the object it was given; in decode,
    // both are locals of the same call.
    const QJsonObject& m_object;
    QStringList* m_unreadable;
};

template <typename T>
QJsonArray toArray(const QList<T>& records)
{
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toJson());
    return array;
}

} // namespace

QString rawValue(HotkeyKind kind)
{
    return rawOf(hotkeyKindNames(), kind);
}
QString rawValue(HotkeyMode mode)
{
    return rawOf(hotkeyModeNames(), mode);
}
QString rawValue(ThemeMode mode)
{
    return rawOf(themeModeNames(), mode);
}
std::optional<HotkeyKind> hotkeyKindFromRaw(const QString& raw)
{
    return fromRaw(hotkeyKindNames(), raw);
}
std::optional<HotkeyMode> hotkeyModeFromRaw(const QString& raw)
{
    return fromRaw(hotkeyModeNames(), raw);
}
std::optional<ThemeMode> themeModeFromRaw(const QString& raw)
{
    return fromRaw(themeModeNames(), raw);
}
const QList<HotkeyKind>& allHotkeyKinds()
{
    return hotkeyKindNames().cases;
}
const QList<HotkeyMode>& allHotkeyModes()
{
    return hotkeyModeNames().cases;
}
const QList<ThemeMode>& allThemeModes()
{
    return themeModeNames().cases;
}

// Every listed kind returns from inside the switch; the trailing empty list covers only a value
// outside the enumeration.
QStringList keycaps(HotkeyKind kind)
{
    const QString ctrl = QStringLiteral("Ctrl");
    const QString super = QStringLiteral("Super");
    switch (kind) {
    case HotkeyKind::control:
        return {ctrl};
    case HotkeyKind::controlFn:
        return {ctrl, super};
    case HotkeyKind::fn:
        return {super};
    case HotkeyKind::rightCommand:
        return {L10n::tr("Right Alt")};
    case HotkeyKind::controlOption:
        return {ctrl, QStringLiteral("Alt")};
    }
    return {};
}

QString hotkeyTitle(HotkeyKind kind)
{
    // For example, controlOption gives "Ctrl + Alt" and controlFn gives "Ctrl + Super".
    return keycaps(kind).join(QStringLiteral(" + "));
}

QString Config::defaultPrompt()
{
    return QStringLiteral("You are transcribing a voice message. Write technical terms, product names, file paths and "
                          "code identifiers in Latin script. Use normal punctuation and capitalization.");
}

QString Config::directory()
{
    return DataFolder::path();
}

QString Config::filePath()
{
    return QDir(directory()).filePath(QStringLiteral("config.json"));
}

QString Config::audioDirectory()
{
    return QDir(directory()).filePath(QStringLiteral("audio"));
}

QString Config::recordingsDirectory()
{
    return QDir(directory()).filePath(QStringLiteral("recordings"));
}

QString Config::fallbackDirectory()
{
    // Private to the user and never shared by two data folders: another
    // instance's waiting recordings are not this one's to touch. It must
    // outlive a logout and a reboot, so not the runtime or temporary folder:
    // the user's state folder, else /var/tmp.
    const QByteArray data = QFile::encodeName(DataFolder::realPath(directory()));
    // The id is the first 16 hex characters of a SHA-256 hash of the data folder's real path. Each
    // data folder therefore gets its own subfolder, and two paths that resolve to the same folder
    // share one id.
    const QString id = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16));
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME is ignored, and ~/.local/state is used in its place.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    // Only a folder of the user's own, closed to others, holds what they
    // said: one that another user made first is passed by.
    const QString app = QDir(state).filePath(QStringLiteral("kesto-viruz"));
    const QString inState = QDir(app).filePath(id);
    // Made by whoever writes there first; here only whether it could be.
    QString existing = inState;
    // This walks up to the nearest ancestor that exists. The loop stops at the root, whose path()
    // is itself. If only the state folder exists, existing ends up as that state folder.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QString inVarTmp
        = QDir(DataFolder::privateFolder(QStringLiteral("/var/tmp/kesto-viruz-%1").arg(::getuid()))).filePath(id);
    // /var/tmp is used when that nearest ancestor is not a writable directory, or when
    // DataFolder::privateFolder gives back a path other than app.
    if (!QFileInfo(existing).isDir() || !QFileInfo(existing).isWritable() || DataFolder::privateFolder(app) != app)
        return inVarTmp;
    // A full data disk is what it is most often for, and a state folder on
    // that disk is full too: /var/tmp then, when it lies on another one.
    const QString folder = DataFolder::realPath(directory());
    // Suppose the data folder and the state folder share one disk and /var/tmp is on another:
    // /var/tmp is chosen. If all three share one disk, the state folder is kept.
    if (DataFolder::sameFileSystem(inState, folder) && !DataFolder::sameFileSystem(inVarTmp, folder))
        return inVarTmp;
    return inState;
}

QString Config::fallbackRecordingsDirectory()
{
    return QDir(fallbackDirectory()).filePath(QStringLiteral("recordings"));
}

QString Config::unsavedDirectory()
{
    return QDir(fallbackDirectory()).filePath(QStringLiteral("unsaved"));
}

QString Config::resolvedApiKey() const
{
    // A stored key takes precedence. When the stored key is empty, the environment variable is
    // returned, and it may be empty too.
    if (!apiKey.isEmpty())
        return apiKey;
    return qEnvironmentVariable("GEMINI_API_KEY");
}

void Config::sanitize()
{
    // Replacements come from a freshly constructed Config. Only non-finite values are replaced;
    // finite values pass through whatever their size.
    const Config defaults;
    if (!std::isfinite(keepSilenceSeconds))
        keepSilenceSeconds = defaults.keepSilenceSeconds;
    if (hudX && !std::isfinite(*hudX))
        hudX.reset();
    if (hudY && !std::isfinite(*hudY))
        hudY.reset();
}

QByteArray Config::encode() const
{
    // A copy is sanitized so that encode stays const and the values held in memory are left as
    // they are.
    Config c = *this;
    c.sanitize();
    QJsonObject o;
    o.insert(QStringLiteral("apiKey"), c.apiKey);
    o.insert(QStringLiteral("model"), c.model);
    o.insert(QStringLiteral("removeFillers"), c.removeFillers);
    o.insert(QStringLiteral("punctuation"), c.punctuation);
    o.insert(QStringLiteral("resolveCorrections"), c.resolveCorrections);
    o.insert(QStringLiteral("languageCodes"), QJsonArray::fromStringList(c.languageCodes));
    o.insert(QStringLiteral("vocabulary"), toArray(c.vocabulary));
    o.insert(QStringLiteral("snippets"), toArray(c.snippets));
    o.insert(QStringLiteral("prompt"), c.prompt);
    o.insert(QStringLiteral("thinkingLevel"), c.thinkingLevel);
    o.insert(QStringLiteral("insertMethod"), c.insertMethod);
    o.insert(QStringLiteral("newlineMode"), c.newlineMode);
    // Enumerations are written through rawValue. A value outside the tables would be written as an
    // empty string, which decode would then report and leave at its default.
    o.insert(QStringLiteral("hotkey"), rawValue(c.hotkey));
    o.insert(QStringLiteral("hotkeyMode"), rawValue(c.hotkeyMode));
    o.insert(QStringLiteral("holdThresholdMs"), c.holdThresholdMs);
    o.insert(QStringLiteral("minRecordingMs"), c.minRecordingMs);
    o.insert(QStringLiteral("hudVisible"), c.hudVisible);
    if (c.hudX)
        o.insert(QStringLiteral("hudX"), *c.hudX);
    if (c.hudY)
        o.insert(QStringLiteral("hudY"), *c.hudY);
    o.insert(QStringLiteral("inputDeviceID"), c.inputDeviceID);
    o.insert(QStringLiteral("trimSilence"), c.trimSilence);
    o.insert(QStringLiteral("keepSilenceSeconds"), c.keepSilenceSeconds);
    o.insert(QStringLiteral("noiseReduction"), c.noiseReduction);
    o.insert(QStringLiteral("phoneServerEnabled"), c.phoneServerEnabled);
    o.insert(QStringLiteral("phonePort"), c.phonePort);
    o.insert(QStringLiteral("phonePlainPort"), c.phonePlainPort);
    o.insert(QStringLiteral("phonePlainEnabled"), c.phonePlainEnabled);
    o.insert(QStringLiteral("phoneToken"), c.phoneToken);
    o.insert(QStringLiteral("phoneInserts"), c.phoneInserts);
    o.insert(QStringLiteral("theme"), rawValue(c.theme));
    o.insert(QStringLiteral("sounds"), c.sounds);
    o.insert(QStringLiteral("pauseMedia"), c.pauseMedia);
    o.insert(QStringLiteral("notificationsOff"), c.notificationsOff);
    o.insert(QStringLiteral("historyDays"), c.historyDays);
    o.insert(QStringLiteral("keepAudio"), c.keepAudio);
    o.insert(QStringLiteral("onboardingDone"), c.onboardingDone);
    o.insert(QStringLiteral("defaultsVersion"), c.defaultsVersion);
    // Left out when there are none, as files without them were written.
    if (!c.deletedWords.isEmpty())
        o.insert(QStringLiteral("deletedWords"), c.deletedWords.toJson());
    if (!c.deletedSnippets.isEmpty())
        o.insert(QStringLiteral("deletedSnippets"), c.deletedSnippets.toJson());
    // QJsonObject keeps its keys sorted, so the file lists them in ascending order.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<Config> Config::decode(const QByteArray& bytes, QStringList* unreadable)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Invalid JSON or a top-level non-object gives nullopt. A readable object with some bad fields
    // still gives a Config.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const Reader r(object, unreadable);

    // Reading starts from the defaults, so any key that is absent or unreadable keeps its default
    // value.
    Config c;
    r.text("apiKey", c.apiKey);
    r.text("model", c.model);
    r.boolean("removeFillers", c.removeFillers);
    r.boolean("punctuation", c.punctuation);
    r.boolean("resolveCorrections", c.resolveCorrections);
    r.textList("languageCodes", c.languageCodes);
    r.records("vocabulary", c.vocabulary);
    r.records("snippets", c.snippets);
    r.text("prompt", c.prompt);
    r.text("thinkingLevel", c.thinkingLevel);
    r.text("insertMethod", c.insertMethod);
    r.text("newlineMode", c.newlineMode);
    r.enumeration("hotkey", hotkeyKindNames(), c.hotkey);
    r.enumeration("hotkeyMode", hotkeyModeNames(), c.hotkeyMode);
    r.integer("holdThresholdMs", c.holdThresholdMs);
    r.integer("minRecordingMs", c.minRecordingMs);
    r.boolean("hudVisible", c.hudVisible);
    r.optionalNumber("hudX", c.hudX);
    r.optionalNumber("hudY", c.hudY);
    r.text("inputDeviceID", c.inputDeviceID);
    r.boolean("trimSilence", c.trimSilence);
    r.number("keepSilenceSeconds", c.keepSilenceSeconds);
    r.boolean("noiseReduction", c.noiseReduction);
    r.boolean("phoneServerEnabled", c.phoneServerEnabled);
    r.integer("phonePort", c.phonePort);
    r.integer("phonePlainPort", c.phonePlainPort);
    r.boolean("phonePlainEnabled", c.phonePlainEnabled);
    r.text("phoneToken", c.phoneToken);
    r.boolean("phoneInserts", c.phoneInserts);
    r.enumeration("theme", themeModeNames(), c.theme);
    r.boolean("sounds", c.sounds);
    r.boolean("pauseMedia", c.pauseMedia);
    r.boolean("notificationsOff", c.notificationsOff);
    r.integer("historyDays", c.historyDays);
    r.boolean("keepAudio", c.keepAudio);
    r.boolean("onboardingDone", c.onboardingDone);
    // The tombstones are not read through the Reader, so a bad value under these keys is never
    // listed in unreadable.
    c.deletedWords = Tombstones::fromJson(r.value("deletedWords"));
    c.deletedSnippets = Tombstones::fromJson(r.value("deletedSnippets"));

    // Old model choice: an early default paired with no thinking level.
    qint64 storedVersion = 1;
    // A separate Reader with no list is used so that a bad defaultsVersion goes unreported; a
    // missing or non-integer version counts as 1.
    if (!Reader(object, nullptr).integer("defaultsVersion", storedVersion))
        storedVersion = 1;
    // The migration applies only to files older than version 2 that still name the early default
    // model with an empty thinking level. A model paired with a level of its own is left alone.
    if (storedVersion < 2 && c.model == QStringLiteral("gemini-3.7-flash") && c.thinkingLevel.isEmpty()) {
        c.model = QStringLiteral("gemini-3.8-flash");
        c.thinkingLevel = QStringLiteral("low");
    }

    // Keys of the older file format, read only when the new key is absent.
    if (!r.has("removeFillers") && r.value("transcriptionMode").toString() == QStringLiteral("verbatim")) {
        c.removeFillers = false;
        c.resolveCorrections = false;
    }
    if (!r.has("vocabulary")) {
        if (const auto words = Reader::readTextList(r.value("customVocabulary"))) {
            c.vocabulary.clear();
            for (const QString& word : *words)
                c.vocabulary.append(VocabularyWord{VocabularyWord::idFor(word, QString()), word, QString()});
            makeIdsUnique(c.vocabulary);
        }
    }

    // The version is always stamped as current, so the next encode writes 2 and the model
    // migration above does not run again on that file.
    c.defaultsVersion = 2;
    return c;
}

bool Config::save(const QString& path) const
{
    QString error;
    // A failure is logged with the file name only, and false is returned; whether to retry is left
    // to the caller.
    if (!StoreFile::write(path, encode(), StoreFile::Access::owner, &error)) {
        Log::write(QStringLiteral("could not save %1: %2").arg(QFileInfo(path).fileName(), error));
        return false;
    }
    return true;
}
