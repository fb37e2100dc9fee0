/*
 * Makes an Ed25519 key pair with the openssl command line in a temporary folder, keeps the raw
 * 32-byte public key, and signs a message by writing it to a file and running pkeyutl on it.
 */
#include "ReleaseKey.h"

#include <QFile>
#include <QProcess>

namespace {

// Empty when openssl cannot start, runs past ten seconds, crashes or exits non-zero; otherwise its
// standard output.
QByteArray run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(TestTime::ms(10000)) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return {};
    return openssl.readAllStandardOutput();
}

} // namespace

ReleaseKey::ReleaseKey()
{
    const QString key = m_dir.filePath(QStringLiteral("release.pem"));
    run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"), QStringLiteral("-out"), key});
    // The DER form of a public key ends with the key's own 32 bytes.
    const QByteArray der = run({QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                                QStringLiteral("-outform"), QStringLiteral("DER")});
    // When generation fails, the public key stays empty and the key pair cannot be used.
    if (der.size() >= 32)
        m_publicKey = der.right(32);
}

QByteArray ReleaseKey::sign(const QByteArray& bytes) const
{
    const QString input = m_dir.filePath(QStringLiteral("message"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // -rawin has pkeyutl sign the message itself, as Ed25519 requires; each call overwrites the
    // same message file.
    return run({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                m_dir.filePath(QStringLiteral("release.pem")), QStringLiteral("-in"), input});
}
