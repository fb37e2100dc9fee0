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

QJsonObject stepObject(const Step& s)
{
    return QJsonObject{{QStringLiteral("kind"), QLatin1String(kindName(s.kind))},
                       {QStringLiteral("path"), s.path},
                       {QStringLiteral("staged"), s.staged},
                       {QStringLiteral("aside"), s.aside}};
}

// The step o describes; none when it is damaged or leads out of the install.
std::optional<Step> stepFrom(const QJsonObject& o)
{
    Step s;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    s.kind = kind == QStringLiteral("folder") ? Step::Kind::createdFolder
             : kind == QStringLiteral("added") ? Step::Kind::added
                                               : Step::Kind::replaced;
    s.path = o.value(QStringLiteral("path")).toString();
    s.staged = o.value(QStringLiteral("staged")).toString();
    s.aside = o.value(QStringLiteral("aside")).toString();
    const auto inside = [](const QString& path) { return path.isEmpty() || UpdateJournal::safeName(path); };
    if (!UpdateJournal::safeName(s.path) || !inside(s.staged) || !inside(s.aside)
        || (s.kind == Step::Kind::replaced && s.aside.isEmpty()))
        return std::nullopt;
    return s;
}

// Each line of file, first to last, without its line break; false when
// visit returned false.
bool eachLine(QFile& file, const std::function<bool(const QByteArray&)>& visit)
{
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (!visit(line))
            return false;
    }
    return file.error() == QFileDevice::NoError;
}

// Each line of file, last to first, read from the end a block at a time.
bool eachLineBackward(QFile& file, const std::function<bool(const QByteArray&)>& visit)
{
    constexpr qint64 block = 64 * 1024;
    qint64 at = file.size();
    QByteArray rest; // the start of the file's part after at, up to its first line break
    while (at > 0) {
        const qint64 from = std::max<qint64>(0, at - block);
        if (!file.seek(from))
            return false;
        QByteArray text = file.read(at - from);
        if (text.size() != at - from)
            return false;
        at = from;
        text += rest;
        qsizetype end = text.size();
        for (qsizetype nl = text.lastIndexOf('\n', end - 1); nl >= 0; nl = text.lastIndexOf('\n', end - 1)) {
            if (!visit(text.mid(nl + 1, end - nl - 1)))
                return false;
            end = nl;
            if (end == 0)
                break;
        }
        rest = text.left(end);
    }
    return rest.isEmpty() || visit(rest);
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

struct StepsWriter::File
{
    QSaveFile file;
    QByteArray pending;
    explicit File(const QString& path) : file(path) {}

    // Unbuffered, as the journal, with the lines gathered here: a write the
    // disk refuses fails where it is made, never as a short file put in place.
    bool flush()
    {
        const bool written = file.isOpen() && file.write(pending) == pending.size();
        pending.clear();
        return written;
    }
};

StepsWriter::StepsWriter(const QString& root, const Journal& journal)
    : m_file(std::make_unique<File>(QDir(root).filePath(journal.staging + QLatin1Char('/') + stepsFileName)))
{
    m_file->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

StepsWriter::~StepsWriter() = default;

bool StepsWriter::add(const Step& s, QString* reason)
{
    m_file->pending += QJsonDocument(stepObject(s)).toJson(QJsonDocument::Compact) + '\n';
    if (m_file->pending.size() < 64 * 1024 || m_file->flush())
        return true;
    *reason = QStringLiteral("cannot write the update's steps: ") + m_file->file.errorString();
    return false;
}

bool StepsWriter::commit(QString* reason)
{
    if (!m_file->flush() || !m_file->file.commit()) {
        *reason = QStringLiteral("cannot write the update's steps: ") + m_file->file.errorString();
        return false;
    }
    return true;
}

bool eachStep(const QString& root, const Journal& journal, Order order, const std::function<bool(const Step&)>& visit,
              QString* reason)
{
    const auto damaged = [reason] {
        *reason = QStringLiteral("the update journal is damaged");
        return false;
    };
    if (!journal.listed.isEmpty()) {
        for (qsizetype n = 0; n < journal.listed.size(); ++n) {
            const qsizetype i = order == Order::oldestFirst ? n : journal.listed.size() - 1 - n;
            if (!visit(journal.listed.at(i)))
                return false;
        }
        return true;
    }
    QFile file(QDir(root).filePath(journal.staging + QLatin1Char('/') + stepsFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read the update's steps: ") + file.errorString();
        return false;
    }
    bool stopped = false;
    const auto line = [&](const QByteArray& text) {
        if (text.trimmed().isEmpty())
            return true;
        const std::optional<Step> s = stepFrom(QJsonDocument::fromJson(text).object());
        if (!s)
            return false;
        stopped = !visit(*s);
        return !stopped;
    };
    const bool whole = order == Order::oldestFirst ? eachLine(file, line) : eachLineBackward(file, line);
    if (!whole && !stopped) {
        if (file.error() != QFileDevice::NoError) {
            *reason = QStringLiteral("cannot read the update's steps: ") + file.errorString();
            return false;
        }
        return damaged();
    }
    return whole;
}

bool write(const QString& root, const Journal& journal, QString* reason)
{
    QJsonObject object{{QStringLiteral("root"), journal.root},
                       {QStringLiteral("staging"), journal.staging},
                       {QStringLiteral("state"), journal.state}};
    if (journal.listed.isEmpty()) {
        object.insert(QStringLiteral("stepsFile"), stepsFileName);
    } else {
        QJsonArray steps;
        for (const Step& s : journal.listed)
            steps.append(stepObject(s));
        object.insert(QStringLiteral("steps"), steps);
    }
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
    bool sound = journal.staging.startsWith(stagingPrefix) && safeName(journal.staging);
    if (object.value(QStringLiteral("steps")).isArray()) {
        // As the versions before this one wrote it.
        for (const QJsonValue& value : object.value(QStringLiteral("steps")).toArray()) {
            const std::optional<Step> s = stepFrom(value.toObject());
            sound = sound && s.has_value();
            if (s)
                journal.listed.append(*s);
        }
        sound = sound && !journal.listed.isEmpty();
    } else {
        sound = sound && object.value(QStringLiteral("stepsFile")).toString() == stepsFileName;
    }
    if (!sound) {
        *reason = QStringLiteral("the update journal is damaged");
        return std::nullopt;
    }
    // Every step is read once now, so that a damaged one stops the start
    // before anything is undone by halves.
    if (journal.listed.isEmpty() && !eachStep(root, journal, Order::oldestFirst, [](const Step&) { return true; }, reason))
        return std::nullopt;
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
    qsizetype unsaid = 0;
    const bool read = eachStep(root, journal, Order::newestFirst, [&](const Step& s) {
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
        // A few name the fault; a disk that refuses them all would make a line without end.
        if (code && failed.size() < 10)
            failed.append(QStringLiteral("%1 (%2)").arg(path, message(code)));
        else if (code)
            ++unsaid;
        return true;
    }, reason);
    if (!read)
        return false;
    if (!failed.isEmpty()) {
        *reason = QStringLiteral("could not put back ") + failed.join(QStringLiteral(", "))
                  + (unsaid > 0 ? QStringLiteral(" and %1 more").arg(unsaid) : QString());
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
