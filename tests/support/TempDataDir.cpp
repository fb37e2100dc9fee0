/*
 * Keeps a process-wide list of live data folders so KESTO_DATA_DIR names the newest one still
 * alive. The value from before the first is saved when the list is empty and is put back, or
 * unset, once the last folder goes.
 */
#include "TempDataDir.h"

#include "core/Log.h"

#include <QFile>
#include <QtTest>

namespace {

// The folders alive, oldest first, and KESTO_DATA_DIR from before the first.
struct Live
{
    QList<const TempDataDir*> dirs;
    QByteArray outside;
    bool outsideSet = false;
};

Live& live()
{
    static Live state;
    return state;
}

} // namespace

TempDataDir::TempDataDir()
    : TempDataDir(QDir::tempPath())
{
}

TempDataDir::TempDataDir(const QString& base)
    : m_dir(base + QStringLiteral("/kesto-data-XXXXXX"))
{
    QVERIFY2(m_dir.isValid(), "temporary data folder");
    Live& state = live();
    // Only the first live folder records the outside value, since later ones would record a
    // temporary folder instead.
    if (state.dirs.isEmpty()) {
        state.outside = qgetenv("KESTO_DATA_DIR");
        state.outsideSet = qEnvironmentVariableIsSet("KESTO_DATA_DIR");
    }
    state.dirs.append(this);
    qputenv("KESTO_DATA_DIR", m_dir.path().toUtf8());
}

TempDataDir::~TempDataDir()
{
    // A log line still on its way would make the folder again once it is gone.
    Log::flush();
    Live& state = live();
    // removeOne rather than dropping the last entry, since folders may go in any order.
    state.dirs.removeOne(this);
    if (!state.dirs.isEmpty())
        qputenv("KESTO_DATA_DIR", state.dirs.last()->path().toUtf8());
    else if (state.outsideSet)
        qputenv("KESTO_DATA_DIR", state.outside);
    else
        qunsetenv("KESTO_DATA_DIR");
}

void TempDataDir::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TempDataDir::read(const QString& name) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
