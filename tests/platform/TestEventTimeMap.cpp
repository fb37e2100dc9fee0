#include "platform/EventTimeMap.h"

#include <QtTest>

// The X server's 32-bit event times placed on the application's clock: each
// event keeps its own moment however late it is read, including across the
// server clock's wrap.
class TestEventTimeMap final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesEventsWhereTheyHappened_data();
    void placesEventsWhereTheyHappened();
};

void TestEventTimeMap::placesEventsWhereTheyHappened_data()
{
    // Each event: its server time, the moment it was read; and where it lands.
    QTest::addColumn<QList<quint32>>("server");
    QTest::addColumn<QList<qint64>>("read");
    QTest::addColumn<QList<qint64>>("placed");

    QTest::newRow("read at once") << QList<quint32>{1000, 1300} << QList<qint64>{50, 350} << QList<qint64>{50, 350};
    QTest::newRow("read late after one read at once")
        << QList<quint32>{1000, 1450, 1500} << QList<qint64>{50, 1000, 1000} << QList<qint64>{50, 500, 550};
    QTest::newRow("the first read late, then one at once")
        << QList<quint32>{1000, 1950, 2000} << QList<qint64>{900, 1000, 1400} << QList<qint64>{900, 1000, 1050};
    QTest::newRow("across the wrap") << QList<quint32>{0xFFFFFF00u, 0x40u, 0x100u} << QList<qint64>{10, 330, 1000}
                                     << QList<qint64>{10, 330, 522};
}

void TestEventTimeMap::placesEventsWhereTheyHappened()
{
    QFETCH(QList<quint32>, server);
    QFETCH(QList<qint64>, read);
    QFETCH(QList<qint64>, placed);
    EventTimeMap map;
    QList<qint64> result;
    for (qsizetype i = 0; i < server.size(); ++i)
        result << map.place(server[i], read[i]);
    QCOMPARE(result, placed);
}

QTEST_APPLESS_MAIN(TestEventTimeMap)
#include "TestEventTimeMap.moc"
