#include "updater/UpdateJournal.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::function<void(const QString&)>& stepHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

using UpdateJournal::Step;

const char* kindName(Step::Kind kind)
{
    switch (kind) {
    case Step::Kind::createdFolder:
        return "folder";
    case Step::Kind::added:
        return "added";
    case Step::Kind::replaced:
        break;
    }
    return "replaced";
}

} // namespace

namespace UpdateJournal {

void step(const QString& what)
{
    if (stepHook())
        stepHook()(what);
}

void setStepHook(std::function<void(const QString& step)> hook)
{
    stepHook() = std::move(hook);
}

fs::path native(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString message(const std::error_code& code)
{
    return QString::fromStdString(code.message());
}

bool present(const QString& path)
{
    std::error_code code;
    return fs::exists(fs::symlink_status(native(path), code));
}

bool unsafeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || c.category() == QChar::Other_Format
           || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || c.isSurrogate()
           || u == 0xfffd;
}

QString quoted(const QString& name)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (unsafeCharacter(c)) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

bool safeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // A file name with a line break, another control character or one that
    // turns text around is no release's, and reads as something else in
    // every listing and log.
    if (std::any_of(name.cbegin(), name.cend(), unsafeCharacter))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

bool write(const QString& root, const Journal& journal, QString* reason)
{
    QJsonArray steps;
    for (const Step& s : journal.steps) {
        steps.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kindName(s.kind))},
                                 {QStringLiteral("path"), s.path},
                                 {QStringLiteral("staged"), s.staged},
                                 {QStringLiteral("aside"), s.aside}});
    }
    const QJsonObject object{{QStringLiteral("root"), journal.root},
                             {QStringLiteral("staging"), journal.staging},
                             {QStringLiteral("state"), journal.state},
                             {QStringLiteral("steps"), steps}};
    QSaveFile file(QDir(root).filePath(fileName));
    // Unbuffered: a write the disk refuses fails here. Buffered, the refusal
    // would come only as the file closes, and Qt 6.4 then still puts the
    // empty file in the journal's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(QJsonDocument(object).toJson()) < 0
        || !file.commit()) {
        *reason = QStringLiteral("cannot write the update journal: ") + file.errorString();
        return false;
    }
    return true;
}

bool setState(const QString& root, Journal& journal, const QString& state, QString* reason)
{
    step(QStringLiteral("state ") + state);
    journal.state = state;
    return write(root, journal, reason);
}

std::optional<Journal> read(const QString& root, QString* reason)
{
    QFile file(QDir(root).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read the update journal: ") + file.errorString();
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    Journal journal;
    journal.root = object.value(QStringLiteral("root")).toString();
    journal.staging = object.value(QStringLiteral("staging")).toString();
    journal.state = object.value(QStringLiteral("state")).toString();
    const auto inside = [](const QString& path) { return path.isEmpty() || safeName(path); };
    bool sound = journal.staging.startsWith(stagingPrefix) && safeName(journal.staging);
    for (const QJsonValue& value : object.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject o = value.toObject();
        Step s;
        const QString kind = o.value(QStringLiteral("kind")).toString();
        s.kind = kind == QStringLiteral("folder") ? Step::Kind::createdFolder
                 : kind == QStringLiteral("added") ? Step::Kind::added
                                                   : Step::Kind::replaced;
        s.path = o.value(QStringLiteral("path")).toString();
        s.staged = o.value(QStringLiteral("staged")).toString();
        s.aside = o.value(QStringLiteral("aside")).toString();
        sound = sound && safeName(s.path) && inside(s.staged) && inside(s.aside)
                && (s.kind != Step::Kind::replaced || !s.aside.isEmpty());
        journal.steps.append(s);
    }
    if (!sound) {
        *reason = QStringLiteral("the update journal is damaged");
        return std::nullopt;
    }
    return journal;
}

bool remove(const QString& root, const Journal& journal, QString* reason)
{
    // The journal first: one unlink, which needs no room on the disk, ends
    // the swap. A staging folder a kill leaves after it is a leftover the
    // next start removes.
    step(QStringLiteral("remove journal"));
    std::error_code code;
    fs::remove(native(QDir(root).filePath(fileName)), code);
    if (code) {
        *reason = QStringLiteral("cannot remove the update journal: ") + message(code);
        return false;
    }
    step(QStringLiteral("remove staging"));
    fs::remove_all(native(QDir(root).filePath(journal.staging)), code);
    return true;
}

bool perform(const QString& root, const Step& s, QString* reason)
{
    const QDir dir(root);
    const QString path = dir.filePath(s.path);
    std::error_code code;
    switch (s.kind) {
    case Step::Kind::createdFolder:
        step(QStringLiteral("create ") + s.path);
        fs::create_directory(native(path), code);
        if (!code)
            fs::permissions(native(path), fs::perms(0755), code);
        if (code) {
            *reason = QStringLiteral("cannot create %1: %2").arg(path, message(code));
            return false;
        }
        return true;
    case Step::Kind::replaced:
        // Linked aside, the old file stays in place until the new one
        // replaces it in one rename; moved aside where links do not work.
        step(QStringLiteral("set aside ") + s.path);
        fs::create_hard_link(native(path), native(dir.filePath(s.aside)), code);
        if (code)
            fs::rename(native(path), native(dir.filePath(s.aside)), code);
        if (code) {
            *reason = QStringLiteral("cannot set %1 aside: %2").arg(path, message(code));
            return false;
        }
        break;
    case Step::Kind::added:
        break;
    }
    step(QStringLiteral("put in ") + s.path);
    fs::rename(native(dir.filePath(s.staged)), native(path), code);
    if (code) {
        *reason = QStringLiteral("cannot replace %1: %2").arg(path, message(code));
        return false;
    }
    return true;
}

bool undo(const QString& root, const Journal& journal, QString* reason)
{
    const QDir dir(root);
    QStringList failed;
    for (qsizetype i = journal.steps.size() - 1; i >= 0; --i) {
        const Step& s = journal.steps.at(i);
        const QString path = dir.filePath(s.path);
        std::error_code code;
        switch (s.kind) {
        case Step::Kind::replaced:
            if (present(dir.filePath(s.aside))) {
                step(QStringLiteral("put back ") + s.path);
                fs::rename(native(dir.filePath(s.aside)), native(path), code);
                // Renaming a link onto the file it links to leaves both.
                if (!code && present(dir.filePath(s.aside)))
                    fs::remove(native(dir.filePath(s.aside)), code);
            }
            break;
        case Step::Kind::added:
            if (present(path)) {
                step(QStringLiteral("take out ") + s.path);
                fs::remove(native(path), code);
            }
            break;
        case Step::Kind::createdFolder:
            if (present(path)) {
                step(QStringLiteral("remove ") + s.path);
                fs::remove(native(path), code);
            }
            break;
        }
        if (code)
            failed.append(QStringLiteral("%1 (%2)").arg(path, message(code)));
    }
    if (!failed.isEmpty()) {
        *reason = QStringLiteral("could not put back ") + failed.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

bool finishUndo(const QString& root, Journal& journal, QString* reason)
{
    return undo(root, journal, reason) && setState(root, journal, QStringLiteral("undone"), reason)
           && remove(root, journal, reason);
}

} // namespace UpdateJournal
