/*
 * signature.h: who published a package. A Cabinet may carry an
 * Authenticode signature, as device packages do; it is checked with
 * osslsigncode against the certificates the device trusts, the PEM files
 * of its certificate store (\Windows\Certificates). The tools run as
 * argument vectors, never through a shell, and only their exit status
 * counts: their output is never read as an answer.
 */
#ifndef SELENODIA_INSTALL_SIGNATURE_H
#define SELENODIA_INSTALL_SIGNATURE_H

#include <filesystem>
#include <string>
#include <string_view>

namespace selenodia::install {

enum class Publisher {
  kUnsigned,  // no signature
  kUnknown,   // an intact signature by a certificate the device does not trust
  kTrusted,   // an intact signature by a certificate of the store (or one it issued)
  kBroken,    // a signature that does not verify: the Cabinet changed after signing
};

/* Whether the head of a Cabinet (its first 48 bytes or more) announces an
 * Authenticode signature: the reserved header area that signing adds,
 * naming a signature of non-zero length. */
bool CabinetHeadSigned(std::string_view head);

/* Checks the signature of the Cabinet `cab` against the certificates in
 * the folder `store` (files ending in .pem; the folder may be missing),
 * writing what it needs into the folder `scratch`. kBroken, and a failure
 * to run the tools (answered as kBroken), come with a one-line `error`. */
Publisher CheckSignature(const std::filesystem::path& cab, const std::filesystem::path& store,
                         const std::filesystem::path& scratch, std::string* error);

/* Whether `pem` holds a PEM certificate that openssl reads. */
bool IsCertificate(const std::filesystem::path& pem);

}  // namespace selenodia::install

#endif
