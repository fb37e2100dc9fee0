#include "ReadOnlyFolder.h"

#include "platform/FolderLock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The lock that decides which start on a data folder runs: one holder at a
// time, the next one taking it once the first has gone, in a folder that can
// be written or not, and nothing left in it.
class TestFolderLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneHolderAtATime_data();
    void oneHolderAtATime();
    void missingFolderIsNoLock();
};

void TestFolderLock::oneHolderAtATime_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a folder that can be written") << false;
    QTest::newRow("a read-only folder") << true;
}

void TestFolderLock::oneHolderAtATime()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    std::optional<ReadOnlyFolder> closed;
    if (readOnly) {
        closed.emplace(dir.path());
        QVERIFY(closed->isReadOnly());
    }
    std::optional<FolderLock> first(std::in_place, dir.path());
    FolderLock second(dir.path());
    QString why;
    QCOMPARE(first->tryLock(&why), FolderLock::Result::locked);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(first->tryLock(), FolderLock::Result::locked); // held already, by itself
    QCOMPARE(second.tryLock(), FolderLock::Result::held);
    QCOMPARE(second.tryLock(), FolderLock::Result::held);
    first.reset();
    QCOMPARE(second.tryLock(), FolderLock::Result::locked);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestFolderLock::missingFolderIsNoLock()
{
    QTemporaryDir dir;
    FolderLock lock(dir.filePath(QStringLiteral("gone")));
    QString why;
    QCOMPARE(lock.tryLock(&why), FolderLock::Result::unsupported);
    QVERIFY(!why.isEmpty());
}

QTEST_GUILESS_MAIN(TestFolderLock)
#include "TestFolderLock.moc"
