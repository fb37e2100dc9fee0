#include "platform/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// What is read of the download at a time: the check holds no more than this
// however large the file is.
constexpr qint64 chunkSize = 1024 * 1024;

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Below the order of the group: a signature has one form only.
bool isCanonicalScalar(const unsigned char* scalar)
{
    std::array<unsigned char, crypto_core_ed25519_NONREDUCEDSCALARBYTES> wide{};
    std::copy(scalar, scalar + crypto_core_ed25519_SCALARBYTES, wide.begin());
    std::array<unsigned char, crypto_core_ed25519_SCALARBYTES> reduced{};
    crypto_core_ed25519_scalar_reduce(reduced.data(), wide.data());
    return sodium_memcmp(reduced.data(), scalar, reduced.size()) == 0;
}

} // namespace

namespace UpdateSignature {

// Plain Ed25519 hashes R, the key and the whole message before it can check
// anything, so no library verifies it over a stream. Its equation is checked
// here instead, [S]B == R + [k]A with k = SHA-512(R || A || file) mod L,
// the file hashed in chunks. Strict, as signatures made by the release tool
// always are: S below L, A and R canonical points of the prime-order group.
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey, QString* error)
{
    if (publicKey.size() != crypto_core_ed25519_BYTES)
        return fail(error, QStringLiteral("the update key is not an ed25519 public key"));
    if (signature.size() != 2 * crypto_core_ed25519_BYTES)
        return fail(error, QStringLiteral("the signature is not an ed25519 signature"));
    if (sodium_init() < 0)
        return fail(error, QStringLiteral("cannot start the signature check"));
    const auto* key = reinterpret_cast<const unsigned char*>(publicKey.constData());
    const auto* r = reinterpret_cast<const unsigned char*>(signature.constData());
    const unsigned char* s = r + crypto_core_ed25519_BYTES;
    if (crypto_core_ed25519_is_valid_point(key) != 1)
        return fail(error, QStringLiteral("the update key is not an ed25519 public key"));
    const QString mismatch = QStringLiteral("the signature does not match the download");
    if (!isCanonicalScalar(s) || crypto_core_ed25519_is_valid_point(r) != 1)
        return fail(error, mismatch);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("cannot read the download: ") + file.errorString());
    crypto_hash_sha512_state hash;
    crypto_hash_sha512_init(&hash);
    crypto_hash_sha512_update(&hash, r, crypto_core_ed25519_BYTES);
    crypto_hash_sha512_update(&hash, key, crypto_core_ed25519_BYTES);
    std::vector<char> chunk(chunkSize);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunkSize);
        if (read < 0)
            return fail(error, QStringLiteral("cannot read the download: ") + file.errorString());
        if (read == 0)
            break;
        crypto_hash_sha512_update(&hash, reinterpret_cast<const unsigned char*>(chunk.data()), quint64(read));
    }
    std::array<unsigned char, crypto_hash_sha512_BYTES> digest{};
    crypto_hash_sha512_final(&hash, digest.data());
    std::array<unsigned char, crypto_core_ed25519_SCALARBYTES> k{};
    crypto_core_ed25519_scalar_reduce(k.data(), digest.data());

    // Each step fails on a zero scalar or a product at the identity, which no
    // signature of the release key comes to but a forged one might.
    std::array<unsigned char, crypto_core_ed25519_BYTES> left{};
    std::array<unsigned char, crypto_core_ed25519_BYTES> keyTerm{};
    std::array<unsigned char, crypto_core_ed25519_BYTES> right{};
    if (crypto_scalarmult_ed25519_base_noclamp(left.data(), s) != 0
        || crypto_scalarmult_ed25519_noclamp(keyTerm.data(), k.data(), key) != 0
        || crypto_core_ed25519_add(right.data(), r, keyTerm.data()) != 0
        || crypto_verify_32(left.data(), right.data()) != 0)
        return fail(error, mismatch);
    return true;
}

} // namespace UpdateSignature
