#include "updater/UpdateJournal.h"

#include "updater/OlderSteps.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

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
    if (kind == QStringLiteral("folder"))
        s.kind = Step::Kind::createdFolder;
    else if (kind == QStringLiteral("added"))
        s.kind = Step::Kind::added;
    else if (kind == QStringLiteral("replaced"))
        s.kind = Step::Kind::replaced;
    else
        return std::nullopt;
    s.path = o.value(QStringLiteral("path")).toString();
    s.staged = o.value(QStringLiteral("staged")).toString();
    s.aside = o.value(QStringLiteral("aside")).toString();
    const auto inside = [](const QString& path) { return path.isEmpty() || UpdateJournal::safeName(path); };
    if (!UpdateJournal::safeName(s.path) || !inside(s.staged) || !inside(s.aside)
        || (s.kind == Step::Kind::replaced && s.aside.isEmpty()))
        return std::nullopt;
    return s;
}

// The last line of a steps file: how many steps come before it, and the
// checksum of their lines.
QByteArray markLine(qint64 count, const QByteArray& sha256)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("end"), count}, {QStringLiteral("sha256"), QString::fromLatin1(sha256.toHex())}})
               .toJson(QJsonDocument::Compact)
           + '\n';
}

// Written compactly, its keys in order: a step's line starts otherwise.
bool isMark(const QByteArray& line)
{
    return line.startsWith("{\"end\":");
}

// Makes what was renamed into folder stay there after a power cut too.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The program a user starts is the last step of every swap: a steps list
// of the versions before this one that ends elsewhere was cut.
bool endsWithProgram(const Step& last)
{
    return last.kind != Step::Kind::createdFolder && last.path.section(QLatin1Char('/'), -1) == QStringLiteral("kesto-viruz");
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
    qint64 count = 0;
    QCryptographicHash sha256{QCryptographicHash::Sha256};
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
    const QByteArray line = QJsonDocument(stepObject(s)).toJson(QJsonDocument::Compact) + '\n';
    m_file->sha256.addData(line);
    ++m_file->count;
    m_file->pending += line;
    if (m_file->pending.size() < 64 * 1024 || m_file->flush())
        return true;
    *reason = QStringLiteral("cannot write the update's steps: ") + m_file->file.errorString();
    return false;
}

bool StepsWriter::commit(QString* reason)
{
    // The mark makes a file cut anywhere, emptied or garbled tell itself apart
    // from a whole one. The file is synced to the disk and renamed into
    // place before the journal that names it is written.
    m_file->pending += markLine(m_file->count, m_file->sha256.result());
    step(QStringLiteral("write steps"));
    if (!m_file->flush() || !m_file->file.commit()) {
        *reason = QStringLiteral("cannot write the update's steps: ") + m_file->file.errorString();
        return false;
    }
    syncFolder(QFileInfo(m_file->file.fileName()).path());
    return true;
}

bool eachStep(const QString& root, const Journal& journal, Order order, const std::function<bool(const Step&)>& visit,
              QString* reason)
{
    if (!journal.damage.isEmpty()) {
        *reason = journal.damage;
        return false;
    }
    const auto damaged = [reason] {
        *reason = QStringLiteral("the update's steps are damaged");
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
        // The mark, which read() checked, is the last line.
        if (text.trimmed().isEmpty() || (journal.marked && isMark(text)))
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

namespace {

// Why the steps of journal are not all of them; "" when they are. A steps
// file of this version is whole when it ends with its mark and the mark
// holds their count and checksum. The versions before this one wrote no
// mark: their steps are taken as whole only when every line is a sound
// step, the last one ends with a line break, and the last step is the
// program's, which every swap puts in last.
QString damageOf(const QString& root, const Journal& journal)
{
    const QString damaged = QStringLiteral("the update's steps are damaged: ");
    if (!journal.listed.isEmpty())
        return endsWithProgram(journal.listed.last()) ? QString() : damaged + QStringLiteral("they end before the program's");
    QFile file(QDir(root).filePath(journal.staging + QLatin1Char('/') + stepsFileName));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the update's steps: ") + file.errorString();
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    qint64 count = 0;
    std::optional<Step> last;
    QByteArray mark;
    QString fault;
    const bool endsWithBreak = file.size() > 0 && file.seek(file.size() - 1) && file.read(1) == "\n" && file.seek(0);
    eachLine(file, [&](const QByteArray& text) {
        if (!mark.isNull()) {
            fault = QStringLiteral("a line follows their mark");
            return false;
        }
        if (journal.marked && isMark(text)) {
            mark = text;
            return true;
        }
        last = stepFrom(QJsonDocument::fromJson(text).object());
        if (!last) {
            fault = QStringLiteral("line %1 is not a step").arg(count + 1);
            return false;
        }
        sha256.addData(QByteArray(text + '\n'));
        ++count;
        return true;
    });
    if (!fault.isEmpty())
        return damaged + fault;
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read the update's steps: ") + file.errorString();
    if (journal.marked) {
        if (mark.isNull() || !endsWithBreak)
            return damaged + QStringLiteral("they end without their mark");
        if (QByteArray(mark + '\n') != markLine(count, sha256.result()))
            return damaged + QStringLiteral("they are not the steps their mark counts");
        return QString();
    }
    if (!last || !endsWithBreak || !endsWithProgram(*last))
        return damaged + QStringLiteral("they end before the program's");
    if (const QString lost = OlderSteps::unaccounted(root, journal); !lost.isEmpty())
        return damaged + lost;
    return QString();
}

} // namespace

bool write(const QString& root, const Journal& journal, QString* reason)
{
    QJsonObject object{{QStringLiteral("root"), journal.root},
                       {QStringLiteral("staging"), journal.staging},
                       {QStringLiteral("state"), journal.state}};
    if (!journal.version.isEmpty())
        object.insert(QStringLiteral("version"), journal.version);
    if (journal.listed.isEmpty()) {
        object.insert(QStringLiteral("stepsFile"), stepsFileName);
        if (journal.marked)
            object.insert(QStringLiteral("stepsMarked"), true);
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
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && file.write(QJsonDocument(object).toJson()) >= 0;
    if (written)
        step(QStringLiteral("commit journal"));
    if (!written || !file.commit()) {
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
    journal.version = object.value(QStringLiteral("version")).toString();
    journal.marked = object.value(QStringLiteral("stepsMarked")).toBool();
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
    // A state it does not know is no state: a swap undone or finished by a
    // guess at it could be a confirmed version taken out.
    sound = sound
            && QStringList{QStringLiteral("swapping"), QStringLiteral("placed"), QStringLiteral("committed"),
                           QStringLiteral("undone")}
                   .contains(journal.state);
    if (!sound) {
        *reason = QStringLiteral("the update journal is damaged");
        return std::nullopt;
    }
    // Every step is read once now, so that steps that are not all of them
    // stop the start before anything is undone by halves.
    journal.damage = damageOf(root, journal);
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
