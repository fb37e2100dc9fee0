/*
 * Builds two sides, each a TempDataDir and an AppState, and moves store files between their
 * folders the way a sync client or a restore would. on() flushes the log and points KESTO_DATA_DIR
 * at a side's folder before handing over its state. copy() and restore() place the files and then
 * have the receiving state follow its data folder, while carry() only places them.
 */
#include "SyncedFolders.h"

#include "core/AppState.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QStringList storeNames{QStringLiteral("history.json"), QStringLiteral("notes.json"), QStringLiteral("config.json")};

// Copies from's bytes to to, then dates to offsetSecs from now; a source that cannot be opened
// leaves to as it was. The renamed way writes a hidden temporary file beside to, with the source's
// permissions, and renames it over to, so to becomes a new file rather than the old one rewritten.
void place(const QString& from, const QString& to, qint64 offsetSecs, SyncedFolders::Write how)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    if (how == SyncedFolders::Write::renamed) {
        const QString temporary = QFileInfo(to).dir().filePath(QStringLiteral(".syncthing.") + QFileInfo(to).fileName() + QStringLiteral(".tmp"));
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QVERIFY(QFile::setPermissions(temporary, source.permissions()));
        // QFile::rename does not replace an existing file, so the old one goes first.
        QFile::remove(to);
        QVERIFY(QFile::rename(temporary, to));
    } else {
        QFile file(to);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QFile written(to);
    QVERIFY(written.open(QIODevice::ReadWrite));
    QVERIFY(written.setFileTime(QDateTime::currentDateTimeUtc().addSecs(offsetSecs), QFileDevice::FileModificationTime));
}

// The store files that folder holds, over those of the folder to.
void placeStores(const QString& folder, const QString& to, qint64 offsetSecs, SyncedFolders::Write how)
{
    // Only stores that folder holds are placed; one it lacks leaves to's copy untouched.
    for (const QString& name : storeNames) {
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            place(QDir(folder).filePath(name), QDir(to).filePath(name), offsetSecs, how);
    }
}

} // namespace

SyncedFolders::SyncedFolders()
{
    for (Side side : {a, b}) {
        m_dirs[side] = std::make_unique<TempDataDir>();
        m_states[side] = std::make_unique<AppState>();
    }
}

SyncedFolders::~SyncedFolders()
{
    // Each state is destroyed while its own folder is the data folder, with the log flushed after,
    // so what it writes on the way out lands there.
    for (Side side : {b, a}) {
        use(side);
        m_states[side].reset();
        Log::flush();
    }
    // A swapped carry() leaves the replaced folder beside the side's own, which its TempDataDir
    // does not remove.
    for (Side side : {a, b})
        QDir(path(side) + QStringLiteral(".before")).removeRecursively();
    m_dirs[b].reset();
    m_dirs[a].reset();
}

QString SyncedFolders::path(Side side) const
{
    return m_dirs[side]->path();
}

void SyncedFolders::use(Side side)
{
    Log::flush();
    // Queued log lines are flushed first so they land in the folder they were written for.
    qputenv("KESTO_DATA_DIR", m_dirs[side]->path().toUtf8());
}

void SyncedFolders::on(Side side, const std::function<void(AppState&)>& what)
{
    use(side);
    what(*m_states[side]);
}

AppState& SyncedFolders::state(Side side)
{
    return *m_states[side];
}

void SyncedFolders::copy(Side from, Side to, qint64 offsetSecs, Write how)
{
    restore(path(from), to, offsetSecs, how);
}

void SyncedFolders::carry(Side from, Side to, qint64 offsetSecs, Write how)
{
    if (how != Write::swapped) {
        placeStores(path(from), path(to), offsetSecs, how);
        return;
    }
    // The files gather in a sibling folder first, then that whole folder takes to's place, and the
    // old one moves to ".before".
    const QString incoming = path(to) + QStringLiteral(".incoming");
    QVERIFY(QDir().mkpath(incoming));
    placeStores(path(from), incoming, offsetSecs, Write::renamed);
    QVERIFY(QDir().rename(path(to), path(to) + QStringLiteral(".before")));
    QVERIFY(QDir().rename(incoming, path(to)));
}

void SyncedFolders::restore(const QString& folder, Side to, qint64 offsetSecs, Write how)
{
    placeStores(folder, path(to), offsetSecs, how);
    on(to, [](AppState& state) { state.followDataFolder(); });
}

QByteArray SyncedFolders::read(Side side, const QString& name) const
{
    return m_dirs[side]->read(name);
}
