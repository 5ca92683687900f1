/*
 * Holds the Ed25519 public key for updates and checks detached signatures with libsodium. A key
 * set for the run replaces the built-in one, and a key is used only when it is exactly 32 bytes;
 * otherwise publicKey is empty and verify rejects everything.
 */
#include "updatesignature.h"

#include <sodium.h>

namespace {

QByteArray& runKey() {
    static QByteArray key;
    return key;
}

QByteArray builtInKey() {
#ifdef KIVANO_UPDATE_KEY
    return QByteArray::fromBase64(QByteArrayLiteral(KIVANO_UPDATE_KEY));
#else
    return {};
#endif
}

} // namespace

namespace UpdateSignature {

QByteArray publicKey() {
    // An empty run key falls back to the built-in one, so setting an empty key restores it.
    const QByteArray key = runKey().isEmpty() ? builtInKey() : runKey();
    return key.size() == kPublicKeyBytes ? key : QByteArray();
}

void setPublicKeyForThisRun(const QByteArray& key) {
    runKey() = key;
}

bool verify(const uchar* data, qint64 size, const QByteArray& signatureText,
            const QByteArray& key) {
    // sodium_init may run repeatedly; only a negative result means libsodium is unusable.
    if (key.size() != kPublicKeyBytes || size < 0 || (!data && size > 0) || sodium_init() < 0)
        return false;
    // Any invalid character fails the decode instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(signatureText.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureBytes)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), data,
               static_cast<unsigned long long>(size),
               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace UpdateSignature
