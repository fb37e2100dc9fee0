#include "updater/OlderSteps.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>

namespace {

// How many files (or entries of kinds) lie under folder, however deep.
qint64 filesUnder(const QString& folder, QDir::Filters kinds = QDir::Files)
{
    qint64 count = 0;
    QDirIterator it(folder, kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

namespace OlderSteps {

using UpdateJournal::Journal;
using UpdateJournal::Order;
using UpdateJournal::Step;
using UpdateJournal::present;

// Every old file set aside is numbered in the order of the steps, and every
// file still staged or set aside is one step's.
QString unaccounted(const QString& root, const Journal& journal)
{
    const QDir dir(root);
    const QString old = journal.staging + QStringLiteral("/old/");
    qint64 replaced = 0;
    qint64 aside = 0;
    qint64 staged = 0;
    // The folders the swap made, each with how much of what lies in it is a step's.
    QHash<QString, qint64> made;
    QString fault;
    QString unread;
    UpdateJournal::eachStep(root, journal, Order::oldestFirst, [&](const Step& s) {
        if (present(dir.filePath(s.path))) {
            for (QString above = s.path.section(QLatin1Char('/'), 0, -2); !above.isEmpty();
                 above = above.section(QLatin1Char('/'), 0, -2)) {
                if (const auto it = made.find(above); it != made.end())
                    ++*it;
            }
            if (s.kind == Step::Kind::createdFolder)
                made.insert(s.path, 0);
        }
        if (s.kind == Step::Kind::replaced && s.aside != old + QString::number(replaced++)) {
            fault = QStringLiteral("the old file of %1 is not set aside where its place in them says").arg(s.path);
            return false;
        }
        if (s.kind != Step::Kind::createdFolder && present(dir.filePath(s.staged)))
            ++staged;
        if (s.kind == Step::Kind::replaced && present(dir.filePath(s.aside)))
            ++aside;
        return true;
    }, &unread);
    if (!fault.isEmpty())
        return fault;
    if (!unread.isEmpty())
        return unread;
    if (filesUnder(dir.filePath(old)) != aside)
        return QStringLiteral("an old file set aside is no step's");
    if (filesUnder(dir.filePath(journal.staging + QStringLiteral("/new"))) != staged)
        return QStringLiteral("a staged file is no step's");
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        if (filesUnder(dir.filePath(it.key()), QDir::AllEntries) != it.value())
            return QStringLiteral("what the folder %1 holds is not all the steps'").arg(it.key());
    }
    return QString();
}

} // namespace OlderSteps
