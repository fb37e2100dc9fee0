#include "platform/ZipArchive.h"

#include "PeakMemory.h"
#include "ZipBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// An archive is read one directory record at a time, whatever it holds:
// reading it costs the same memory for any number of entries; and what its
// directory declares of a file is what is read of it at most, the file
// refused when the archive holds anything else.
class TestZipArchive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manyEntriesAreReadInBoundedMemory();
    void entriesThatAreNotWhatTheDirectorySaysAreRefused_data();
    void entriesThatAreNotWhatTheDirectorySaysAreRefused();
    void anEntryUnlikeItsRecordIsNotUnpacked();
};

namespace {

using ZipBytes::crc32;
using ZipBytes::put;

// One stored file as an archive may describe it, its local header and its
// directory record each saying what they say.
struct Stored
{
    QByteArray name;
    QByteArray data;
    quint32 crc = 0;
    quint32 size = 0;   // unpacked, as declared
    quint32 packed = 0; // as declared
    quint16 flags = 0;
    quint16 method = 0;
    QByteArray localName;
};

Stored plain(const QByteArray& name, const QByteArray& data)
{
    return {name, data, crc32(data), quint32(data.size()), quint32(data.size()), 0, 0, name};
}

QByteArray localHeader(const Stored& file)
{
    QByteArray out;
    put(out, 0x04034b50, 4);
    put(out, 20, 2);
    put(out, file.flags, 2);
    put(out, file.method, 2);
    put(out, 0, 2);         // time
    put(out, 0x21, 2);      // 1980-01-01
    put(out, file.crc, 4);
    put(out, file.packed, 4);
    put(out, file.size, 4);
    put(out, quint64(file.localName.size()), 2);
    put(out, 0, 2);
    return out + file.localName;
}

QByteArray directoryRecord(const Stored& file, quint64 localAt)
{
    QByteArray out;
    put(out, 0x02014b50, 4);
    put(out, 3 << 8 | 20, 2); // made on Unix
    put(out, 20, 2);
    put(out, file.flags, 2);
    put(out, file.method, 2);
    put(out, 0, 2);
    put(out, 0x21, 2);
    put(out, file.crc, 4);
    put(out, file.packed, 4);
    put(out, file.size, 4);
    put(out, quint64(file.name.size()), 2);
    put(out, 0, 2);         // extra
    put(out, 0, 2);         // comment
    put(out, 0, 2);         // disk
    put(out, 0, 2);         // internal attributes
    put(out, quint64(0100644) << 16, 4);
    put(out, localAt, 4);
    return out + file.name;
}

// The end records of a directory of count entries, size bytes long at at;
// with a ZIP64 record ahead when count needs it.
QByteArray directoryEnd(quint64 count, quint64 size, quint64 at)
{
    QByteArray out;
    const bool zip64 = count >= 0xffff;
    if (zip64) {
        const quint64 recordAt = at + size;
        put(out, 0x06064b50, 4);
        put(out, 44, 8);
        put(out, 3 << 8 | 45, 2);
        put(out, 45, 2);
        put(out, 0, 4);
        put(out, 0, 4);
        put(out, count, 8);
        put(out, count, 8);
        put(out, size, 8);
        put(out, at, 8);
        put(out, 0x07064b50, 4);
        put(out, 0, 4);
        put(out, recordAt, 8);
        put(out, 1, 4);
    }
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, zip64 ? 0xffff : count, 2);
    put(out, zip64 ? 0xffff : count, 2);
    put(out, size, 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

// An archive of files, its directory declaring declared entries.
QByteArray archiveOf(const QList<Stored>& files, qsizetype declared = -1)
{
    QByteArray out;
    QByteArray directory;
    for (const Stored& file : files) {
        directory += directoryRecord(file, quint64(out.size()));
        out += localHeader(file) + file.data;
    }
    const quint64 at = quint64(out.size());
    return out + directory
           + directoryEnd(quint64(declared < 0 ? files.size() : declared), quint64(directory.size()), at);
}

QByteArray numbered(int index)
{
    return QByteArray::number(index).rightJustified(6, '0');
}

// Writes an archive of count small files, "files/NNNNNN" holding "NNNNNN\n",
// a record at a time: the writer holds none of it.
bool writeMany(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    quint64 at = 0;
    for (int index = 0; index < count; ++index) {
        const QByteArray local = localHeader(plain("files/" + numbered(index), numbered(index) + '\n'));
        file.write(local + numbered(index) + '\n');
        at += quint64(local.size()) + 7;
    }
    const quint64 directoryAt = at;
    quint64 localAt = 0;
    for (int index = 0; index < count; ++index) {
        const Stored entry = plain("files/" + numbered(index), numbered(index) + '\n');
        const QByteArray record = directoryRecord(entry, localAt);
        file.write(record);
        at += quint64(record.size());
        localAt += quint64(localHeader(entry).size()) + 7;
    }
    file.write(directoryEnd(quint64(count), at - directoryAt, directoryAt));
    return file.error() == QFileDevice::NoError;
}

} // namespace

void TestZipArchive::manyEntriesAreReadInBoundedMemory()
{
    constexpr int count = 100000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.zip"));
    QVERIFY(writeMany(path, count));

    // The peak from here on is what reading costs.
    const PeakMemory peak;
    QVERIFY(peak.started());
    ZipArchive::Reader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QCOMPARE(reader.count(), qint64(count));
    QCOMPARE(reader.unpackedBytes(), qint64(count) * 7);
    int visited = 0;
    QString wrong;
    QBuffer file;
    const bool whole = reader.each(
        [&](const ZipArchive::Entry& entry) {
            file.close();
            file.setData(QByteArray());
            file.open(QIODevice::WriteOnly);
            const QByteArray expected = numbered(visited) + '\n';
            if (entry.name != QString::fromLatin1("files/" + numbered(visited)) || !reader.copy(entry, file, &error)
                || file.data() != expected)
                wrong = entry.name + QStringLiteral(": ") + error;
            ++visited;
            return wrong.isEmpty();
        },
        &error);
    const qint64 growth = peak.growthKiB();
    QVERIFY2(whole, qPrintable(wrong + error));
    QCOMPARE(visited, count);
    QVERIFY2(growth < 4 * 1024, qPrintable(QStringLiteral("reading took %1 KiB more").arg(growth)));
}

void TestZipArchive::entriesThatAreNotWhatTheDirectorySaysAreRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("words");
    const Stored good = plain("a.txt", "hello world\n");

    Stored shortEntry = good;
    shortEntry.size = quint32(good.data.size()) + 100;
    QTest::newRow("a short entry") << archiveOf({shortEntry}) << true << "a.txt ends early";

    Stored badCrc = good;
    badCrc.crc ^= 1;
    QTest::newRow("a CRC that does not match") << archiveOf({badCrc}) << true << "a.txt is damaged: its CRC does not match";

    Stored smaller = good;
    smaller.size = 5;
    QTest::newRow("a declared size smaller than the data")
        << archiveOf({smaller}) << true << "a.txt is damaged: it holds more than the archive's directory declares";

    Stored encrypted = good;
    encrypted.flags = 1;
    QTest::newRow("an encrypted entry") << archiveOf({encrypted}) << false << "a.txt is encrypted";

    // A method the reader would pass on as it is stored.
    Stored bzip2 = good;
    bzip2.method = 12;
    QTest::newRow("an unknown method") << archiveOf({bzip2}) << false << "a.txt is packed by method 12, which is not read";

    Stored otherName = good;
    otherName.localName = "b.txt";
    QTest::newRow("a local header with another name")
        << archiveOf({otherName}) << true << "the local header of a.txt does not match the archive's directory";

    QByteArray otherLocal = archiveOf({good});
    otherLocal[22] = char(otherLocal[22] + 1); // the local header's unpacked size
    QTest::newRow("a local header with another size")
        << otherLocal << true << "the local header of a.txt does not match the archive's directory";

    QTest::newRow("a directory that ends early")
        << archiveOf({good}, 2) << false << "the archive's directory cannot be read";

    Stored wrongName = good;
    wrongName.localName = "a.txu";
    QTest::newRow("a local header whose name differs by its last byte")
        << archiveOf({wrongName}) << true << "the local header of a.txt does not match the archive's directory";
}

void TestZipArchive::entriesThatAreNotWhatTheDirectorySaysAreRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, opens);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("hostile.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
    file.close();

    ZipArchive::Reader reader;
    QString error;
    QCOMPARE(reader.open(file.fileName(), &error), opens);
    if (!opens) {
        QCOMPARE(error, words);
        return;
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 declared = -1;
    QVERIFY(!reader.each(
        [&](const ZipArchive::Entry& entry) {
            declared = entry.size;
            return reader.copy(entry, out, &error);
        },
        &error));
    QVERIFY2(error.startsWith(words), qPrintable(error));
    QVERIFY2(out.size() <= declared, qPrintable(QStringLiteral("%1 bytes written").arg(out.size())));
    // Read whole, the archive is refused the same way.
    QVERIFY(!ZipArchive::read(file.fileName(), &error));
    QVERIFY2(error.startsWith(words), qPrintable(error));
}

// What copy() is handed is compared with the directory record once more:
// an entry that says another size than its record (kept from another
// archive, or changed since it was checked) is not unpacked as if it were
// the one checked.
void TestZipArchive::anEntryUnlikeItsRecordIsNotUnpacked()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("two.zip")));
    const QByteArray archive = archiveOf({plain("a.txt", "hello world\n"), plain("b.txt", "bye\n")});
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
    file.close();
    ZipArchive::Reader reader;
    QString error;
    QVERIFY2(reader.open(file.fileName(), &error), qPrintable(error));
    QList<ZipArchive::Entry> listed;
    QVERIFY(reader.each(
        [&](const ZipArchive::Entry& entry) {
            listed.append(entry);
            return true;
        },
        &error));
    QCOMPARE(listed.size(), 2);
    for (const qint64 change : {qint64(-1), qint64(1), qint64(1000)}) {
        ZipArchive::Entry changed = listed.first();
        changed.size += change;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(!reader.copy(changed, out, &error),
                 qPrintable(QStringLiteral("an entry whose size differs from its record by %1 was unpacked").arg(change)));
        QCOMPARE(out.size(), 0);
    }
    // As listed, it is unpacked.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY2(reader.copy(listed.first(), out, &error), qPrintable(error));
    QCOMPARE(out.data(), QByteArray("hello world\n"));
}

QTEST_GUILESS_MAIN(TestZipArchive)
#include "TestZipArchive.moc"
