/*
 * Checks that a file on disk carries a valid Ed25519 signature for a raw 32-byte public key, using
 * OpenSSL's one-shot EVP_DigestVerify. The key and signature sizes are checked first. The file is
 * then mapped and its whole content is verified in a single call. Any failure returns false with a
 * reason in error.
 */
#include "platform/UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

namespace UpdateSignature {

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey, QString* error)
{
    if (publicKey.size() != 32)
        return fail(error, QStringLiteral("the update key is not an ed25519 public key"));
    if (signature.size() != 64)
        return fail(error, QStringLiteral("the signature is not an ed25519 signature"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read the download: ") + file.errorString());
    // Ed25519 signs the whole message at once: the file is mapped, not read
    // into memory, so a download of any size costs no more than its pages
    // the system can drop again.
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !bytes)
        return fail(error, QStringLiteral("cannot read the download: ") + file.errorString());
    // No mapping is made for zero bytes, and OpenSSL is never handed a null pointer: an empty file
    // is verified as a zero-length message pointing at this byte.
    static const unsigned char empty = 0;

    // Both OpenSSL objects are held in unique_ptrs with their free functions, so each early return
    // releases them.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return fail(error, QStringLiteral("the update key is not an ed25519 public key"));
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type is null, and the same context then
    // verifies the whole message.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail(error, QStringLiteral("cannot start the signature check"));
    const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                         size_t(signature.size()), bytes ? bytes : &empty, size_t(size));
    // Any result other than 1 counts as a mismatch, OpenSSL's own errors included.
    if (verdict != 1)
        return fail(error, QStringLiteral("the signature does not match the download"));
    return true;
}

} // namespace UpdateSignature
