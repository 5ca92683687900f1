#pragma once

#include <QByteArray>

// Updates are Ed25519-signed; the detached signature (base64 of 64 bytes) lies at the update's
// address + ".sig". The public key is built in (CMake KIVANO_UPDATE_KEY, base64 of 32 bytes);
// tests and the demo set their own for the run, never from a file or the environment.
namespace UpdateSignature {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// The key updates must be signed with; empty when none is built in (then nothing verifies).
QByteArray publicKey();
void setPublicKeyForThisRun(const QByteArray& key);

// True when `signatureText` (base64, surrounding blanks allowed) is a valid signature of
// `data` under `key`.
bool verify(const uchar* data, qint64 size, const QByteArray& signatureText, const QByteArray& key);

} // namespace UpdateSignature
