/*
 * Exercises loading, saving, encoding and decoding of the settings record against a temporary data
 * folder, reading files back byte for byte and checking their permission bits. Decoding is tested
 * as lenient field by field: a wrong type, an unknown value or a null drops only that field, and
 * older keys are mapped onto newer ones. Damaged files are checked on three paths. A file that is
 * not JSON is moved aside under a time-stamped name and its readable parts rescued. A file that
 * decodes with fields lost is copied aside and the lost fields are reported through takeSalvaged.
 * A file that cannot be moved aside stays held, so later saves skip it.
 */
#include "core/Config.h"
#include "core/Log.h"
#include "core/StoreFile.h"

#include "TempDataDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>

// Lets Config travel through QTest data columns: addColumn<Config> and QFETCH(Config, ...) in the
// data-driven tests need it registered as a metatype.
Q_DECLARE_METATYPE(Config)

namespace {

// Returns only the permission bits of path, such as 0600. A path that cannot be stat'ed gives 0,
// which fails any comparison with 0600 or 0700 rather than passing by chance.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// Flushes the log first, so lines still buffered are on disk before kesto.log is read from the
// temporary folder.
QString logText(const TempDataDir& dir)
{
    Log::flush();
    return QString::fromUtf8(dir.read(QStringLiteral("kesto.log")));
}

// Lists by name the files in the data folder that match name followed by .broken-, the pattern
// every set-aside copy takes; the tests count them to see how many copies a load or setAside made.
QStringList brokenFiles(const TempDataDir& dir, const QString& name)
{
    return QDir(dir.path()).entryList({name + QStringLiteral(".broken-*")}, QDir::Files);
}

// A record with every field away from its default.
Config everyFieldChanged()
{
    Config c;
    c.apiKey = QStringLiteral("AIza-test");
    c.model = QStringLiteral("gemini-x");
    c.removeFillers = false;
    c.punctuation = false;
    c.resolveCorrections = false;
    c.languageCodes = {QStringLiteral("uz-UZ"), QStringLiteral("ru-RU")};
    c.vocabulary = {VocabularyWord{QUuid::createUuid(), QStringLiteral("Kubernetes"), QStringLiteral("en-US")}};
    // The snippet text holds a newline, so the encoder must escape it and the decoder restore it
    // for the round trip to compare equal.
    c.snippets = {Snippet{QUuid::createUuid(), QStringLiteral("my mail"), QStringLiteral("a@b.c\nline")}};
    c.prompt = QStringLiteral("Be brief.");
    c.thinkingLevel = QString();
    c.insertMethod = QStringLiteral("type");
    c.newlineMode = QStringLiteral("return");
    c.hotkey = HotkeyKind::rightCommand;
    c.hotkeyMode = HotkeyMode::toggle;
    c.holdThresholdMs = 450;
    c.minRecordingMs = 900;
    c.hudVisible = false;
    // hudX and hudY are optional, and both are set here, one with a fraction and one negative, to
    // show the position comes back exactly.
    c.hudX = 512.5;
    c.hudY = -20.0;
    c.inputDeviceID = QStringLiteral("alsa_input.usb");
    c.trimSilence = false;
    c.keepSilenceSeconds = 0.5;
    c.noiseReduction = true;
    c.phoneServerEnabled = true;
    c.phonePort = 9001;
    c.phonePlainPort = 9002;
    c.phonePlainEnabled = true;
    c.phoneToken = QStringLiteral("abcdefghijkmnpqr");
    c.phoneInserts = false;
    c.theme = ThemeMode::automatic;
    c.sounds = false;
    c.pauseMedia = true;
    c.notificationsOff = true;
    c.historyDays = 30;
    c.keepAudio = true;
    c.onboardingDone = true;
    return c;
}

} // namespace

class TestConfig final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and releases every file StoreFile holds, so a hold left by
    // one test, as failedSetAsideKeepsTheFile leaves one, does not reach the next.
    void init() { StoreFile::releaseAll(); }

    void missingFileWritesPrivateDefaults();
    void roundTripsEveryField();
    void writesSortedKeysAndOptionalHud();
    void decodesLeniently_data();
    void decodesLeniently();
    void legacyWordListBecomesVocabulary();
    void readableWordsAndSnippetsAreKeptAndSaved();
    void undecodableFileIsSetAside_data();
    void undecodableFileIsSetAside();
    void damagedFileKeepsEveryReadableSetting_data();
    void damagedFileKeepsEveryReadableSetting();
    void setAsideNeverReusesAName();
    void failedSetAsideKeepsTheFile();
    void saveFailureIsLogged();
    void nonFiniteNumbersStillSave();
    void resolvesApiKey_data();
    void resolvesApiKey();
    void dataFolderLocation();
    void keycapsUseLinuxKeys();
};

// Points the data folder at a path two levels deep that does not exist yet. load must create the
// folder with mode 0700, write the default record to config.json with mode 0600, and report both
// paths through filePath and audioDirectory.
void TestConfig::missingFileWritesPrivateDefaults()
{
    TempDataDir dir;
    const QString folder = dir.filePath(QStringLiteral("new/data"));
    qputenv("KESTO_DATA_DIR", folder.toUtf8());

    const Config loaded = Config::load();
    QCOMPARE(loaded, Config());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/config.json")));
    QCOMPARE(modeOf(folder + QStringLiteral("/config.json")), mode_t(0600));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(Config::filePath(), folder + QStringLiteral("/config.json"));
    QCOMPARE(Config::audioDirectory(), folder + QStringLiteral("/audio"));
}

void TestConfig::roundTripsEveryField()
{
    TempDataDir dir;
    const Config changed = everyFieldChanged();
    // Guards the test itself: if everyFieldChanged matched the defaults, the round trip below
    // would pass even with nothing saved.
    QVERIFY(changed != Config());
    QVERIFY(changed.save());
    QCOMPARE(modeOf(Config::filePath()), mode_t(0600));
    QCOMPARE(Config::load(), changed);

    // Saving over an existing, wider file keeps the new one private.
    QFile::setPermissions(Config::filePath(), QFile::Permissions(0x6644));
    // The save must not inherit the wider bits just left on the old file; it still ends at 0600.
    QVERIFY(Config().save());
    QCOMPARE(modeOf(Config::filePath()), mode_t(0600));
}

void TestConfig::writesSortedKeysAndOptionalHud()
{
    Config c;
    // With hudX and hudY unset, the encoder leaves both keys out rather than writing null, so the
    // default record has 35 keys.
    QJsonObject o = QJsonDocument::fromJson(c.encode()).object();
    QVERIFY(!o.contains(QStringLiteral("hudX")));
    QVERIFY(!o.contains(QStringLiteral("hudY")));
    QCOMPARE(o.size(), 35);

    c.hudX = 10;
    c.hudY = 20.5;
    const QByteArray bytes = c.encode();
    o = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(o.value(QStringLiteral("hudY")).toDouble(), 20.5);

    // Keys appear in ascending order, one per line.
    QStringList keys;
    // Top-level keys are the lines indented by exactly four spaces and then a quote; nested lines
    // sit deeper and are skipped. For a line holding four spaces and "apiKey": the key starts at
    // index 5 and its closing quote is at 11, so mid(5, 6) gives apiKey.
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith("    \""))
            keys.append(QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5)));
    }
    // With the keys in ascending order, apiKey must come first and vocabulary last, and the sort
    // below checks every pair between them.
    QCOMPARE(keys.first(), QStringLiteral("apiKey"));
    QCOMPARE(keys.last(), QStringLiteral("vocabulary"));
    QStringList sorted = keys;
    sorted.sort();
    QCOMPARE(keys, sorted);
}

void TestConfig::decodesLeniently_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Config>("expected");

    const Config d;
    // Builds each expected record from the defaults with one change applied, so a row states only
    // what its JSON is meant to set.
    auto with = [d](auto change) {
        Config c = d;
        change(c);
        return c;
    };

    QTest::newRow("empty object") << QByteArray("{}") << d;
    QTest::newRow("unknown keys ignored") << QByteArray(R"({"futureKey": 1, "model": "m"})")
                                          << with([](Config& c) { c.model = QStringLiteral("m"); });
    // None of the three values is known. An unknown hotkey string, an unknown theme string and a
    // number where a mode name belongs each leave their field at its default, while apiKey beside
    // them is still read.
    QTest::newRow("unknown hotkey and theme, numeric mode")
        << QByteArray(R"({"hotkey": "capsLock", "theme": "sepia", "hotkeyMode": 1, "apiKey": "k"})")
        << with([](Config& c) { c.apiKey = QStringLiteral("k"); });
    QTest::newRow("known enums") << QByteArray(R"({"hotkey": "fn", "theme": "auto", "hotkeyMode": "toggle"})")
                                 << with([](Config& c) {
                                        c.hotkey = HotkeyKind::fn;
                                        c.theme = ThemeMode::automatic;
                                        c.hotkeyMode = HotkeyMode::toggle;
                                    });
    // A number written as text, a fraction where whole milliseconds are kept, and numbers where
    // booleans belong are each ignored, not converted.
    QTest::newRow("threshold as text") << QByteArray(R"({"holdThresholdMs": "500"})") << d;
    QTest::newRow("threshold with a fraction") << QByteArray(R"({"holdThresholdMs": 300.5})") << d;
    QTest::newRow("sounds as numbers") << QByteArray(R"({"sounds": 0, "pauseMedia": 1})") << d;
    // null counts as missing, even for the optional hudX.
    QTest::newRow("null fields") << QByteArray(R"({"apiKey": null, "hudX": null, "languageCodes": null})") << d;
    // One non-string element drops the whole list of language codes, not just that element.
    QTest::newRow("mixed list") << QByteArray(R"({"languageCodes": ["uz-UZ", 3]})") << d;
    // A vocabulary key, even one whose content cannot be read, takes precedence over the legacy
    // customVocabulary list, which is then not read at all.
    QTest::newRow("vocabulary with a number, legacy not consulted")
        << QByteArray(R"({"vocabulary": [1], "customVocabulary": ["a"]})") << d;
    // A word without a language key decodes with an empty language, and the id it was given is
    // kept.
    QTest::newRow("word without language is for all languages")
        << QByteArray(R"({"vocabulary": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "word": "x"}]})")
        << with([](Config& c) {
               c.vocabulary = {VocabularyWord{QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
                                              QStringLiteral("x"), QString()}};
           });
    // The rows down to future version trace the defaults migration. With this model, an empty
    // thinkingLevel and a defaultsVersion below 2, the defaults replace both. Version 2 keeps them
    // as written, and a thinkingLevel of high, or no thinkingLevel key at all, keeps the model
    // even without a version.
    QTest::newRow("old model, no version") << QByteArray(R"({"model": "gemini-3.7-flash", "thinkingLevel": ""})")
                                           << d;
    QTest::newRow("old model, version 1")
        << QByteArray(R"({"model": "gemini-3.7-flash", "thinkingLevel": "", "defaultsVersion": 1})") << d;
    QTest::newRow("old model, version 2")
        << QByteArray(R"({"model": "gemini-3.7-flash", "thinkingLevel": "", "defaultsVersion": 2})")
        << with([](Config& c) {
               c.model = QStringLiteral("gemini-3.7-flash");
               c.thinkingLevel = QString();
           });
    QTest::newRow("old model, high thinking") << QByteArray(R"({"model": "gemini-3.7-flash", "thinkingLevel": "high"})")
                                              << with([](Config& c) {
                                                     c.model = QStringLiteral("gemini-3.7-flash");
                                                     c.thinkingLevel = QStringLiteral("high");
                                                 });
    QTest::newRow("old model, no thinking key") << QByteArray(R"({"model": "gemini-3.7-flash"})")
                                                << with([](Config& c) { c.model = QStringLiteral("gemini-3.7-flash"); });
    // decodesLeniently expects defaultsVersion 2 after every decode, so a stored 7 is brought back
    // to 2.
    QTest::newRow("future version") << QByteArray(R"({"defaultsVersion": 7})") << d;
    // The legacy verbatim mode turns removeFillers and resolveCorrections off, while punctuation
    // comes from its own key.
    QTest::newRow("verbatim legacy mode") << QByteArray(R"({"transcriptionMode": "verbatim", "punctuation": false})")
                                          << with([](Config& c) {
                                                 c.removeFillers = false;
                                                 c.resolveCorrections = false;
                                                 c.punctuation = false;
                                             });
    // Here removeFillers is present, even as null, and the record stays at the defaults, so the
    // legacy mode is not applied.
    QTest::newRow("verbatim but removeFillers null")
        << QByteArray(R"({"transcriptionMode": "verbatim", "removeFillers": null})") << d;
    // Any other legacy mode changes nothing.
    QTest::newRow("other legacy mode") << QByteArray(R"({"transcriptionMode": "clean"})") << d;
    // An empty legacy word list, or one that is not a list, leaves the vocabulary empty.
    QTest::newRow("legacy empty word list") << QByteArray(R"({"customVocabulary": []})") << d;
    QTest::newRow("legacy word list unreadable") << QByteArray(R"({"customVocabulary": "a"})") << d;
    // hudX and hudY decode separately: 12 is kept, while the unreadable hudY stays absent.
    QTest::newRow("hud position") << QByteArray(R"({"hudX": 12, "hudY": "low"})")
                                  << with([](Config& c) { c.hudX = 12.0; });
}

void TestConfig::decodesLeniently()
{
    QFETCH(QByteArray, json);
    QFETCH(Config, expected);
    const auto decoded = Config::decode(json);
    // Each row must still decode to a record, however many of its fields were dropped.
    QVERIFY(decoded);
    QCOMPARE(*decoded, expected);
    QCOMPARE(decoded->defaultsVersion, 2);
}

void TestConfig::legacyWordListBecomesVocabulary()
{
    // Each legacy string becomes a word with a fresh id and no language; the distinct ids keep the
    // two words apart after loading.
    const auto decoded = Config::decode(R"({"customVocabulary": ["Tashkent", "gRPC"]})");
    QVERIFY(decoded);
    QCOMPARE(decoded->vocabulary.size(), 2);
    QCOMPARE(decoded->vocabulary[0].word, QStringLiteral("Tashkent"));
    QCOMPARE(decoded->vocabulary[1].word, QStringLiteral("gRPC"));
    QVERIFY(decoded->vocabulary[0].id != decoded->vocabulary[1].id);
    QVERIFY(decoded->vocabulary[0].language.isEmpty());
    // Never written back under the old key.
    QVERIFY(!decoded->encode().contains("customVocabulary"));
}

// Loads a hand-edited file that is valid JSON but whose list elements vary. Vocabulary elements
// need a word, and snippets need a trigger and a text; elements that have these are kept and
// repaired, and the others are dropped.
void TestConfig::readableWordsAndSnippetsAreKeptAndSaved()
{
    TempDataDir dir;
    // Hand-edited: ids and languages left out or wrong, one element that is
    // no word at all.
    dir.write(QStringLiteral("config.json"), R"({
        "apiKey": "k",
        "vocabulary": [
            {"word": "Kubernetes"},
            {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "word": "Tosh", "language": 5},
            {"id": "not-an-id", "word": "Zarvina", "language": "uz-UZ"},
            {"word": "Gemini", "language": "klingon"},
            {"language": "en-US"},
            7
        ],
        "snippets": [
            {"trigger": "sign off", "text": "Kind regards"},
            {"id": 3, "trigger": "addr", "text": ""},
            {"trigger": "no text"}
        ]
    })");

    const Config loaded = Config::load();
    QStringList words;
    for (const VocabularyWord& word : loaded.vocabulary)
        words << word.word + u'|' + word.language;
    // Traced from the file: Kubernetes gets an id and no language, the numeric language of Tosh
    // and the unknown code of Gemini become empty, and Zarvina keeps uz-UZ though its id is
    // unreadable. The element without a word and the bare 7 are dropped.
    QCOMPARE(words, (QStringList{"Kubernetes|", "Tosh|", "Zarvina|uz-UZ", "Gemini|"}));
    // A readable id is kept as written, not replaced.
    QCOMPARE(loaded.vocabulary.at(1).id, QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    QCOMPARE(loaded.snippets.size(), 2);
    QCOMPARE(loaded.snippets.at(0).trigger, QStringLiteral("sign off"));
    // An empty text still counts as a text, and the numeric id does not lose the addr snippet; the
    // snippet with no text key is the one dropped.
    QCOMPARE(loaded.snippets.at(1).text, QString());

    // The next save writes them back whole, readable by the strict reader.
    QVERIFY(loaded.save());
    const QJsonObject saved = QJsonDocument::fromJson(dir.read(QStringLiteral("config.json"))).object();
    const QJsonArray vocabulary = saved.value(QStringLiteral("vocabulary")).toArray();
    QCOMPARE(vocabulary.size(), 4);
    for (const QJsonValue& value : vocabulary)
        QVERIFY(VocabularyWord::fromJson(value));
    const QJsonArray snippets = saved.value(QStringLiteral("snippets")).toArray();
    QCOMPARE(snippets.size(), 2);
    for (const QJsonValue& value : snippets)
        QVERIFY(Snippet::fromJson(value));
    // A second load of the repaired file gives the same record.
    QCOMPARE(Config::load(), loaded);
}

void TestConfig::undecodableFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");       // taken back from the damaged file
    QTest::addColumn<QStringList>("words"); // likewise
    QTest::addColumn<QStringList>("snippets");
    QTest::newRow("not json") << QByteArray("apiKey = secret") << "" << QStringList() << QStringList();
    QTest::newRow("list at top level") << QByteArray(R"(["apiKey"])") << "" << QStringList() << QStringList();
    // A truncated object still gives up the key written before the cut.
    QTest::newRow("truncated") << QByteArray(R"({"apiKey": "secret", "mod)") << "secret" << QStringList()
                               << QStringList();
    QTest::newRow("empty file") << QByteArray() << "" << QStringList() << QStringList();
    // The unquoted dark makes this invalid JSON. The rescue still finds the key with its escaped
    // quotes, both complete words and the one snippet, while the word cut off at the end is lost.
    QTest::newRow("damaged in the middle")
        << QByteArray(R"({"apiKey": "AIza\"quoted\"", "theme": dark,
            "snippets": [{"id": "2B0C9A52-6E37-4C61-9F7A-0C4B1D3E5F60", "text": "Kind regards", "trigger": "sign off"}],
            "vocabulary": [{"id": "FC30A1B2-C3D4-4E5F-8A9B-0C1D2E3F4A5B", "language": "uz-UZ", "word": "Zarvina"},
                           {"language": "", "word": "Kesto"}, {"language": "", "wo)")
        << "AIza\"quoted\"" << QStringList{"Zarvina", "Kesto"} << QStringList{"sign off"};
}

void TestConfig::undecodableFileIsSetAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QStringList, words);
    QFETCH(QStringList, snippets);
    TempDataDir dir;
    dir.write(QStringLiteral("config.json"), bytes);
    dir.write(QStringLiteral("history.json"), "other data");

    Config loaded = Config::load();
    QCOMPARE(loaded.apiKey, key);
    QStringList loadedWords;
    for (const VocabularyWord& word : loaded.vocabulary)
        loadedWords << word.word;
    QCOMPARE(loadedWords, words);
    QStringList loadedSnippets;
    for (const Snippet& snippet : loaded.snippets)
        loadedSnippets << snippet.trigger;
    QCOMPARE(loadedSnippets, snippets);
    // Nothing else of the damaged file is trusted.
    loaded.apiKey.clear();
    loaded.vocabulary.clear();
    loaded.snippets.clear();
    QCOMPARE(loaded, Config());
    const QStringList aside = brokenFiles(dir, QStringLiteral("config.json"));
    QCOMPARE(aside.size(), 1);
    // The set-aside name is the original name, then .broken-, then a local time stamp down to the
    // second, the same format setAsideNeverReusesAName writes.
    QVERIFY(QRegularExpression(QStringLiteral("^config\\.json\\.broken-\\d{4}-\\d\\d-\\d\\dT\\d{6}$"))
                .match(aside.first())
                .hasMatch());
    // The copy holds the damaged bytes unchanged, and the neighbouring history.json is left as it
    // was.
    QCOMPARE(dir.read(aside.first()), bytes);
    QCOMPARE(dir.read(QStringLiteral("history.json")), QByteArray("other data"));
    // load wrote a new config.json holding what it rescued, so the key survives the next start.
    QCOMPARE(Config::decode(dir.read(QStringLiteral("config.json")))->apiKey, key);
    QVERIFY(logText(dir).contains(QStringLiteral("could not read config.json; kept it as ") + aside.first()));
}

namespace {

// Settings far from their defaults, so that any one lost shows.
Config userSettings()
{
    Config c;
    c.apiKey = QStringLiteral("AIza-kept");
    c.model = QStringLiteral("gemini-3.8-pro");
    c.removeFillers = false;
    c.languageCodes = {QStringLiteral("uz-UZ"), QStringLiteral("ru-RU")};
    c.vocabulary = {VocabularyWord{QUuid::createUuid(), QStringLiteral("Zarvina"), QStringLiteral("uz-UZ")}};
    c.snippets = {Snippet{QUuid::createUuid(), QStringLiteral("sign off"), QStringLiteral("Kind regards")}};
    c.hotkey = HotkeyKind::control;
    c.holdThresholdMs = 500;
    c.hudVisible = false;
    c.hudX = 100;
    c.hudY = 200.5;
    c.theme = ThemeMode::dark;
    c.sounds = false;
    c.historyDays = 30;
    c.keepAudio = true;
    c.onboardingDone = true;
    return c;
}

} // namespace

// Each row encodes userSettings, damages the text in one way, and expects load to keep every field
// it can still read.
void TestConfig::damagedFileKeepsEveryReadableSetting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Config>("expected");
    QTest::addColumn<QStringList>("lost"); // named in the notice; none when the file decodes

    const Config user = userSettings();
    const QByteArray file = user.encode();

    // Cut in the middle of "theme": what the file lists after it is gone too.
    Config truncated = user;
    truncated.theme = ThemeMode::light;
    truncated.vocabulary.clear();
    // The cut falls 12 bytes after the start of the quoted theme key, past the key and into its
    // value. Keys are written sorted, so thinkingLevel, trimSilence and vocabulary follow theme
    // and are lost with it.
    QTest::newRow("truncated") << file.left(file.indexOf("\"theme\"") + 12) << truncated
                               << QStringList{"vocabulary", "thinkingLevel", "trimSilence", "theme"};

    const qsizetype line = file.indexOf("\"hudVisible\"");
    QByteArray garbled = file;
    // Replaces the whole hudVisible line, up to its newline, with 17 bytes that are not JSON, so
    // the file no longer parses. The fields around it are still rescued, and only hudVisible comes
    // back true.
    garbled.replace(line, file.indexOf('\n', line) - line, QByteArray("\x01\x02 garbage ]]} {[\xff", 17));
    Config garbage = user;
    garbage.hudVisible = true;
    QTest::newRow("garbage in the middle") << garbled << garbage << QStringList{"hudVisible"};

    // The file decodes, but what a wrong type held would be written over
    // at the next save: the file is kept all the same, and the fields named.
    QByteArray wrongType = file;
    // The text is still valid JSON, but sounds now holds a string. Only that field comes back
    // true, and the row still expects a set-aside copy with sounds named.
    wrongType.replace("\"sounds\": false", "\"sounds\": \"no\"");
    Config mistyped = user;
    mistyped.sounds = true;
    QTest::newRow("one field of a wrong type") << wrongType << mistyped << QStringList{"sounds"};

    QByteArray wrongTypes = wrongType;
    wrongTypes.replace("\"keepAudio\": true", "\"keepAudio\": 1");
    wrongTypes.replace("\"historyDays\": 30", "\"historyDays\": \"30\"");
    // Puts a number first in the vocabulary list and a snippet with a numeric trigger first in
    // snippets. Those elements are dropped, the readable word and snippet stay, and both lists are
    // named as lost.
    wrongTypes.replace("\"vocabulary\": [", "\"vocabulary\": [\n        5,");
    wrongTypes.replace("\"snippets\": [", "\"snippets\": [\n        {\"trigger\": 1},");
    Config several = mistyped;
    several.keepAudio = false;
    several.historyDays = 0;
    QTest::newRow("fields, a word and a snippet of a wrong type")
        << wrongTypes << several << QStringList{"sounds", "keepAudio", "historyDays", "vocabulary", "snippets"};
}

void TestConfig::damagedFileKeepsEveryReadableSetting()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Config, expected);
    QFETCH(QStringList, lost);
    TempDataDir dir;
    dir.write(QStringLiteral("config.json"), bytes);
    // Drains any salvage report an earlier row left, so the check below sees only this load's
    // report.
    Config::takeSalvaged();

    QCOMPARE(Config::load(), expected);
    // What is loaded is what the next start finds.
    QCOMPARE(*Config::decode(dir.read(QStringLiteral("config.json"))), expected);
    const std::optional<SalvagedConfig> salvaged = Config::takeSalvaged();
    // A report comes with lost fields and only then, and with it one set-aside copy sits beside
    // the file.
    QCOMPARE(salvaged.has_value(), !lost.isEmpty());
    if (salvaged) {
        // Compared as sets, so the order in which lost fields are named does not matter.
        QCOMPARE(QSet<QString>(salvaged->lost.cbegin(), salvaged->lost.cend()), QSet<QString>(lost.cbegin(), lost.cend()));
        QCOMPARE(brokenFiles(dir, QStringLiteral("config.json")).size(), 1);
    }
}

void TestConfig::setAsideNeverReusesAName()
{
    TempDataDir dir;
    // Take the names of this second and the next two, so a set-aside in that
    // window must find another one.
    const QDateTime now = QDateTime::currentDateTime();
    // Writes copies named for now, now plus one second and now plus two seconds, each holding
    // earlier. setAside must find a fourth name, keep the three copies and remove notes.json.
    for (int s = 0; s < 3; ++s)
        dir.write(QStringLiteral("notes.json.broken-") + now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd'T'HHmmss")),
                  "earlier");
    dir.write(QStringLiteral("notes.json"), "new garbage");
    QVERIFY(Config::setAside(dir.filePath(QStringLiteral("notes.json"))));
    const QStringList aside = brokenFiles(dir, QStringLiteral("notes.json"));
    QCOMPARE(aside.size(), 4);
    int earlier = 0;
    for (const QString& name : aside)
        earlier += dir.read(name) == "earlier";
    QCOMPARE(earlier, 3);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("notes.json"))));
}

void TestConfig::failedSetAsideKeepsTheFile()
{
    TempDataDir dir;
    // A name so long that no set-aside name fits in the folder: the move fails.
    const QString name = QString(240, QLatin1Char('c')) + QStringLiteral(".json");
    const QByteArray userFile = R"({"apiKey": "precious", )";
    dir.write(name, userFile);

    // load with an explicit path falls back to the defaults and leaves the unreadable file byte
    // for byte.
    QCOMPARE(Config::load(dir.filePath(name)), Config());
    QCOMPARE(dir.read(name), userFile);
    // The file is marked as held, and a held file is not written: the save below returns false and
    // the bytes stay.
    QVERIFY(StoreFile::isHeld(dir.filePath(name)));
    // Later saves of this run leave it alone too.
    QVERIFY(!everyFieldChanged().save(dir.filePath(name)));
    QCOMPARE(dir.read(name), userFile);

    const QString log = logText(dir);
    QVERIFY(log.contains(QStringLiteral("could not set it aside")));
    // The move failed, so the log must not claim that a copy was kept.
    QVERIFY(!log.contains(QStringLiteral("kept it as")));
    QVERIFY(log.contains(QStringLiteral("could not save ") + name));
}

void TestConfig::saveFailureIsLogged()
{
    TempDataDir dir;
    dir.write(QStringLiteral("blocker"), "a file where a folder should be");
    // A plain file named blocker stands where a folder must be, so config.json cannot be written
    // below it; save returns false and logs the reason.
    QVERIFY(!Config().save(dir.filePath(QStringLiteral("blocker/config.json"))));
    QVERIFY(logText(dir).contains(QStringLiteral("could not save config.json: ")));
}

void TestConfig::nonFiniteNumbersStillSave()
{
    TempDataDir dir;
    Config c;
    // NaN and infinity have no JSON number form, yet the save must still succeed. Loading gives
    // keepSilenceSeconds 0.25, no hudX, and the finite hudY 3 unchanged.
    c.keepSilenceSeconds = std::nan("");
    c.hudX = INFINITY;
    c.hudY = 3;
    QVERIFY(c.save());
    const Config loaded = Config::load();
    QCOMPARE(loaded.keepSilenceSeconds, 0.25);
    QVERIFY(!loaded.hudX);
    QCOMPARE(loaded.hudY, std::optional<double>(3));
}

void TestConfig::resolvesApiKey_data()
{
    QTest::addColumn<QString>("apiKey");
    QTest::addColumn<QByteArray>("env"); // "-" leaves the variable unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("saved key wins") << QStringLiteral("saved") << QByteArray("env") << QStringLiteral("saved");
    // A saved key wins whenever it is non-empty; it is not trimmed, so a single space counts as a
    // key.
    QTest::newRow("one space is a key") << QStringLiteral(" ") << QByteArray("env") << QStringLiteral(" ");
    QTest::newRow("environment") << QString() << QByteArray("env") << QStringLiteral("env");
    // An empty variable counts as no key.
    QTest::newRow("empty environment") << QString() << QByteArray("") << QString();
    QTest::newRow("nothing") << QString() << QByteArray("-") << QString();
}

void TestConfig::resolvesApiKey()
{
    QFETCH(QString, apiKey);
    QFETCH(QByteArray, env);
    QFETCH(QString, expected);
    // The variable is set or cleared for each row and cleared again at the end, so later tests
    // start without it.
    if (env == "-")
        qunsetenv("GEMINI_API_KEY");
    else
        qputenv("GEMINI_API_KEY", env);
    Config c;
    c.apiKey = apiKey;
    QCOMPARE(c.resolvedApiKey(), expected);
    qunsetenv("GEMINI_API_KEY");
}

void TestConfig::dataFolderLocation()
{
    TempDataDir dir;
    // With TempDataDir in place the data folder is its path. An empty KESTO_DATA_DIR is treated as
    // unset and falls back to the generic data location plus Kesto Viruz.
    QCOMPARE(Config::directory(), dir.path());
    qputenv("KESTO_DATA_DIR", "");
    QCOMPARE(Config::directory(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kesto Viruz"));
}

void TestConfig::keycapsUseLinuxKeys()
{
    // The kind names stay as they are, while the keycaps name the keys a Linux keyboard has, such
    // as Super and Right Alt.
    QCOMPARE(keycaps(HotkeyKind::controlFn), QStringList({QStringLiteral("Ctrl"), QStringLiteral("Super")}));
    QCOMPARE(keycaps(HotkeyKind::rightCommand), QStringList({QStringLiteral("Right Alt")}));
    QCOMPARE(keycaps(HotkeyKind::controlOption), QStringList({QStringLiteral("Ctrl"), QStringLiteral("Alt")}));
    // The raw string of each hotkey kind reads back to the same kind, so no two collide and none
    // goes unread.
    for (HotkeyKind kind : allHotkeyKinds())
        QCOMPARE(hotkeyKindFromRaw(rawValue(kind)), std::optional<HotkeyKind>(kind));
    QCOMPARE(rawValue(ThemeMode::automatic), QStringLiteral("auto"));
    // Raw theme values are matched case-sensitively: auto reads, Auto does not.
    QVERIFY(!themeModeFromRaw(QStringLiteral("Auto")));
}

QTEST_GUILESS_MAIN(TestConfig)
#include "TestConfig.moc"
