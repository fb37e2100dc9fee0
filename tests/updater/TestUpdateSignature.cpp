/*
 * Tests the download signature check two ways: against OpenSSL's Ed25519 verification, and against
 * a memory ceiling. The data slot pairs each kind of tampering with the verdict expected from
 * OpenSSL and from the check. The test slot signs random files, of sizes around the read chunk,
 * with fresh OpenSSL keys, applies the tampering, writes the file and asks both checks. The
 * helpers wrap OpenSSL for keys and signing, and libsodium for the group arithmetic that forges a
 * signature for a key with a part of order two. The memory test forks a child with a capped heap,
 * which reports its result through its exit status.
 */
#include "platform/UpdateSignature.h"

#include "ReleaseKey.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>
#include <sodium.h>

#include <csignal>
#include <memory>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The signature check of a download: the verdict of OpenSSL's own Ed25519
// check on every signature the release tool makes, stricter on forms it never
// makes, and within the memory the application already has whatever the
// download's size.
class TestUpdateSignature final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each _data slot first, and the matching slot then runs once per row it adds.
    void agreesWithOpenSsl_data();
    void agreesWithOpenSsl();
    void aLargeUnsignedDownloadIsRefusedInLittleMemory();
};

namespace {

// Binary megabyte, for the sparse file size and the heap limit.
constexpr qint64 mib = 1024 * 1024;
// What the check reads at a time: sizes around it cross a chunk's end.
constexpr int chunk = 1024 * 1024;

// Each value is one change made to a freshly signed file, key or signature before both checks run.
enum class Change {
    None,
    MessageBit,
    RBit,
    SBit,
    SPlusOrder,
    OtherKey,
    ZeroKey,
    ZeroSignature,
    SmallOrderR,
    // The identity as key, R the identity and S zero: any file matches for a
    // check that does not refuse small-order keys.
    IdentityKey,
    // A key with a part of order two, and a signature made for it: a check
    // that does not keep to the prime-order group takes it half the time.
    KeyWithTorsion,
};

// The order of the group, little-endian.
const unsigned char groupOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                      0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
// (0, -1), the point of order two.
QByteArray orderTwoPoint()
{
    QByteArray point(32, char(0xff));
    point[0] = char(0xec);
    point[31] = char(0x7f);
    return point;
}
QByteArray identityPoint()
{
    QByteArray point(32, 0);
    point[0] = 1;
    return point;
}

// Views the array's bytes as unsigned for the C APIs; the pointer holds only while the array lives
// unchanged.
const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Returns a null holder if the context or key generation fails, which the caller's QVERIFY
// catches.
Key newKey()
{
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (context && EVP_PKEY_keygen_init(context.get()) == 1)
        EVP_PKEY_keygen(context.get(), &key);
    return Key(key, &EVP_PKEY_free);
}

// With secret set, this exports the 32-byte private seed rather than the public point; any failed
// or odd-sized export gives an empty array.
QByteArray rawKey(EVP_PKEY* key, bool secret)
{
    QByteArray raw(32, 0);
    size_t size = 32;
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    const int done = secret ? EVP_PKEY_get_raw_private_key(key, out, &size) : EVP_PKEY_get_raw_public_key(key, out, &size);
    return done == 1 && size == 32 ? raw : QByteArray();
}

// Ed25519 in OpenSSL signs in one shot with no digest named, hence the null digest arguments; an
// empty result on failure is caught by the size check of 64.
QByteArray openSslSign(EVP_PKEY* key, const QByteArray& message)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, 0);
    size_t size = 64;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, bytes(message),
                          size_t(message.size()))
               != 1)
        return {};
    return signature;
}

// The reference: OpenSSL's one-shot check over the whole message.
bool openSslAccepts(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message)
{
    // A key that is not 32 bytes fails to load, and the null key then makes the result false
    // rather than an error.
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())),
                  &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), bytes(message),
                               size_t(message.size()))
                  == 1;
}

// Hashes a, b and c as one concatenated input: the seed alone for key expansion, and R, key and
// message for the challenge.
QByteArray sha512(const QByteArray& a, const QByteArray& b, const QByteArray& c)
{
    QByteArray digest(crypto_hash_sha512_BYTES, 0);
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    for (const QByteArray* part : {&a, &b, &c})
        crypto_hash_sha512_update(&state, bytes(*part), quint64(part->size()));
    crypto_hash_sha512_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// Reads 64 bytes of wide and reduces them modulo the group order to a 32-byte scalar.
QByteArray reduce(const QByteArray& wide)
{
    QByteArray scalar(32, 0);
    crypto_core_ed25519_scalar_reduce(reinterpret_cast<unsigned char*>(scalar.data()), bytes(wide));
    return scalar;
}

// Signs message for the key A + (0, -1) with the secret of A, redrawing R
// until the key's odd part drops out of the equation ([k](0, -1) is the
// identity for an even k): what a check that keeps to the equation alone
// accepts.
QByteArray signForKeyWithTorsion(EVP_PKEY* key, const QByteArray& message, QByteArray* torsionKey)
{
    // Rebuilds the Ed25519 secret scalar from the seed: the low half of its hash, with the low
    // three bits cleared, the top bit cleared and the next bit set.
    QByteArray expanded = sha512(rawKey(key, true), {}, {});
    expanded[0] = char(expanded[0] & 248);
    expanded[31] = char((expanded[31] & 127) | 64);
    // The reduction reads 64 bytes, so the 32-byte clamped half is padded with zeros.
    const QByteArray secret = reduce(expanded.left(32) + QByteArray(32, 0));
    QByteArray shifted(32, 0);
    if (crypto_core_ed25519_add(reinterpret_cast<unsigned char*>(shifted.data()), bytes(rawKey(key, false)),
                                bytes(orderTwoPoint()))
        != 0)
        return {};
    *torsionKey = shifted;
    // Each try is even about half the time, so 200 tries all failing is negligible; if they did,
    // the empty result would fail the size comparison in the caller.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QByteArray nonce(32, 0);
        crypto_core_ed25519_scalar_random(reinterpret_cast<unsigned char*>(nonce.data()));
        QByteArray r(32, 0);
        crypto_scalarmult_ed25519_base_noclamp(reinterpret_cast<unsigned char*>(r.data()), bytes(nonce));
        // The challenge is hashed with the shifted key, as a verifier of that key would hash it.
        const QByteArray k = reduce(sha512(r, shifted, message));
        // For an odd k, [k] of the key keeps the order-two part, and S·B = R + k·A' would not
        // hold.
        if (k[0] & 1)
            continue;
        QByteArray s(32, 0);
        crypto_core_ed25519_scalar_mul(reinterpret_cast<unsigned char*>(s.data()), bytes(k), bytes(secret));
        crypto_core_ed25519_scalar_add(reinterpret_cast<unsigned char*>(s.data()), bytes(s), bytes(nonce));
        return r + s;
    }
    return {};
}

// Left uninitialized because every byte is overwritten; size 0 gives an empty array.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    randombytes_buf(data.data(), size_t(size));
    return data;
}

// Picks one bit among size bytes from offset from; for from 32, size 32 and bit 100, byte 44 has
// bit 4 flipped.
void flipBit(QByteArray& data, int from, int size)
{
    const int bit = int(QRandomGenerator::global()->bounded(size * 8));
    data[from + bit / 8] = char(data[from + bit / 8] ^ (1 << (bit % 8)));
}

// A figure of /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray& field)
{
    // Fields there are given in kB, as in "VmHWM:   1234 kB", which becomes 1234 × 1024; -1 means
    // the file or the field is missing.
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

void TestUpdateSignature::agreesWithOpenSsl_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("referenceAccepts");
    QTest::addColumn<bool>("accepted");

    // The two verdict columns differ only in the last two rows, where OpenSSL accepts and the
    // check must refuse.
    QTest::newRow("signed as released") << Change::None << true << true;
    QTest::newRow("a bit of the file flipped") << Change::MessageBit << false << false;
    QTest::newRow("a bit of R flipped") << Change::RBit << false << false;
    QTest::newRow("a bit of S flipped") << Change::SBit << false << false;
    QTest::newRow("S plus the group order") << Change::SPlusOrder << false << false;
    QTest::newRow("another key") << Change::OtherKey << false << false;
    QTest::newRow("an all-zero key") << Change::ZeroKey << false << false;
    QTest::newRow("an all-zero signature") << Change::ZeroSignature << false << false;
    QTest::newRow("R of small order") << Change::SmallOrderR << false << false;
    QTest::newRow("the identity as key") << Change::IdentityKey << true << false;
    QTest::newRow("a key with a part of small order") << Change::KeyWithTorsion << true << false;
}

void TestUpdateSignature::agreesWithOpenSsl()
{
    QFETCH(Change, change);
    QFETCH(bool, referenceAccepts);
    QFETCH(bool, accepted);
    // libsodium must be initialized before use; a second call returns 1, so only a negative result
    // is a failure.
    QVERIFY(sodium_init() >= 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kesto-update.zip"));
    // Sizes cover an empty file, sizes around 64 bytes, the edges of one chunk, and several chunks
    // with a remainder.
    const QList<int> sizes = {0, 1, 63, 64, 65, chunk - 1, chunk, chunk + 1, 3 * chunk + 17};
    for (const int size : sizes) {
        // Three rounds per size, each with a fresh key and message, so the random bit flips land
        // in different places.
        for (int round = 0; round < 3; ++round) {
            const Key key = newKey();
            QVERIFY(key);
            QByteArray publicKey = rawKey(key.get(), false);
            QByteArray message = randomBytes(size);
            QByteArray signature = openSslSign(key.get(), message);
            QCOMPARE(signature.size(), 64);
            switch (change) {
            case Change::None:
                break;
            case Change::MessageBit:
                // An empty file has no bit to flip, so it becomes one zero byte, which differs
                // from what was signed.
                if (message.isEmpty())
                    message = QByteArray(1, 0);
                else
                    flipBit(message, 0, int(message.size()));
                break;
            case Change::RBit:
                flipBit(signature, 0, 32);
                break;
            case Change::SBit:
                flipBit(signature, 32, 32);
                break;
            case Change::SPlusOrder:
                // Adding the order leaves S the same modulo the order but no longer below it; S is
                // below the order, so the sum fits in 32 bytes.
                sodium_add(reinterpret_cast<unsigned char*>(signature.data()) + 32, groupOrder, 32);
                break;
            case Change::OtherKey:
                publicKey = rawKey(newKey().get(), false);
                break;
            case Change::ZeroKey:
                publicKey = QByteArray(32, 0);
                break;
            case Change::ZeroSignature:
                signature = QByteArray(64, 0);
                break;
            case Change::SmallOrderR:
                signature = orderTwoPoint() + signature.mid(32);
                break;
            case Change::IdentityKey:
                publicKey = identityPoint();
                signature = identityPoint() + QByteArray(32, 0);
                break;
            case Change::KeyWithTorsion:
                signature = signForKeyWithTorsion(key.get(), message, &publicKey);
                QCOMPARE(signature.size(), 64);
                break;
            }
            QFile file(path);
            // Truncate keeps a longer earlier message from leaving its tail behind the new one.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(message), qint64(message.size()));
            file.close();
            const QByteArray where = QByteArray::number(size) + " bytes, key " + publicKey.toHex() + ", signature "
                                     + signature.toHex();
            QVERIFY2(openSslAccepts(publicKey, signature, message) == referenceAccepts, where.constData());
            QString reason;
            // A refusal must also say why, as the check below requires.
            QVERIFY2(UpdateSignature::verifyFile(path, signature, publicKey, &reason) == accepted, where.constData());
            if (!accepted)
                QVERIFY(!reason.isEmpty());
        }
    }
}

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
    // Signed over other bytes, so this valid signature can only mismatch the download.
    const QByteArray signature = key.sign("the bytes of another release");
    QCOMPARE(signature.size(), 64);
    // Measured before fork; the child inherits the same data segment, so its limit is this size
    // plus 50 MiB.
    const qint64 data = statusBytes("VmData");
    QVERIFY(data > 0);

    // A child whose heap may grow by no more than 50 MB, and whose peak
    // resident set, mapped pages of the file included, is measured around the
    // check alone: the peak is first brought down to what it holds now.
    const pid_t child = ::fork();
    if (child == 0) {
        // Soft and hard limits alike, so the child cannot raise its own ceiling.
        const struct rlimit limit = {rlim_t(data + 50 * mib), rlim_t(data + 50 * mib)};
        if (::setrlimit(RLIMIT_DATA, &limit) != 0)
            ::_exit(3);
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
            ::_exit(4);
        clearRefs.close();
        // Taken right after the reset, so the growth counts the check alone.
        const qint64 before = statusBytes("VmHWM");
        QString reason;
        bool accepted = false;
        try {
            accepted = UpdateSignature::verifyFile(path, signature, key.publicKey(), &reason);
        } catch (const std::bad_alloc&) {
            // Left to Qt Test, the child would go on as a second test run.
            ::_exit(6);
        }
        const qint64 growth = statusBytes("VmHWM") - before;
        std::printf("peak resident set during the check: +%lld KiB\n", growth / 1024);
        // _exit does not flush stdio, so the line would otherwise be lost.
        std::fflush(stdout);
        // Only a refusal with exactly this reason passes; any other verdict is exit status 2.
        if (accepted || reason != QStringLiteral("the signature does not match the download"))
            ::_exit(2);
        ::_exit(before > 0 && growth < 50 * 1000 * 1000 ? 0 : 5);
    }
    QVERIFY(child > 0);
    int status = 0;
    QDeadlineTimer deadline(TestTime::ms(60000));
    // Polls without blocking so Qt's event loop keeps running, for up to a minute.
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QTest::qWait(50);
    if (deadline.hasExpired()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the check did not end");
    }
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("the check ended by signal %1").arg(WTERMSIG(status))));
    const QMap<int, const char*> faults{
        {2, "the download was not refused as a signature mismatch"},
        {3, "the child could not limit its heap"},
        {4, "the child could not reset its peak resident set"},
        {5, "the peak resident set grew by 50 MB or more during the check"},
        {6, "the check ran out of 50 MB of heap: it holds the download whole, not a megabyte at a time"},
    };
    // Each exit status the child uses is named in the map; anything else falls back to a generic
    // message.
    QVERIFY2(WEXITSTATUS(status) == 0, faults.value(WEXITSTATUS(status), "the child ended with an unknown status"));
}

// Builds main around a QCoreApplication with no GUI; the moc output is included because the class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "TestUpdateSignature.moc"
