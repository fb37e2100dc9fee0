#include "platform/UpdateSignature.h"

#include "ReleaseKey.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The signature check of a download, whatever its size, within the memory
// the application already has.
class TestUpdateSignature final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLargeUnsignedDownloadIsRefusedInLittleMemory();
};

namespace {

constexpr qint64 mib = 1024 * 1024;

// A figure of /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

void TestUpdateSignature::aLargeUnsignedDownloadIsRefusedInLittleMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kesto-update-large.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written in a moment and taking no room: all but its start is a hole.
    QVERIFY(file.write("PK\x03\x04") == 4);
    QVERIFY(file.resize(300 * mib));
    file.close();
    const ReleaseKey key;
    QVERIFY(key.isValid());
    const QByteArray signature = key.sign("the bytes of another release");
    QCOMPARE(signature.size(), 64);
    const qint64 data = statusBytes("VmData");
    QVERIFY(data > 0);

    // A child whose own memory (heap and private mappings) may grow by no
    // more than 50 MB: reading the download whole would end it.
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit limit = {rlim_t(data + 50 * mib), rlim_t(data + 50 * mib)};
        if (::setrlimit(RLIMIT_DATA, &limit) != 0)
            ::_exit(3);
        QString reason;
        const bool accepted = UpdateSignature::verifyFile(path, signature, key.publicKey(), &reason);
        std::printf("peak resident set, the mapped file's pages included: %lld MiB\n", statusBytes("VmHWM") / mib);
        std::fflush(stdout);
        ::_exit(accepted ? 1 : reason == QStringLiteral("the signature does not match the download") ? 0 : 2);
    }
    QVERIFY(child > 0);
    int status = 0;
    QDeadlineTimer deadline(60000);
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QTest::qWait(50);
    if (deadline.hasExpired()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the check did not end within a minute");
    }
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("the check ended by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "TestUpdateSignature.moc"
