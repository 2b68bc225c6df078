#pragma once

#include <memory>
#include <string>

struct evp_pkey_st;

namespace lanyue::test {

// A fresh Ed25519 key pair made by libcrypto for one test: the release key a publisher keeps.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // Base64 of the raw 32-byte public key, as update_public_key holds it.
    [[nodiscard]] std::string PublicKeyBase64() const;
    // Base64 of the 64-byte signature of `bytes`.
    [[nodiscard]] std::string SignBase64(const std::string& bytes) const;
    // The update page's signature of a release: of `version`, a line break and the lower-case
    // hex SHA-256 of `release` (the digest made here by libcrypto, apart from the program's).
    [[nodiscard]] std::string SignRelease(const std::string& version, const std::string& release) const;
    // The private key in PEM, as scripts/sign-release reads it.
    [[nodiscard]] std::string PrivatePem() const;

private:
    evp_pkey_st* key_;
};

[[nodiscard]] std::string Base64(const std::string& bytes);

}  // namespace lanyue::test
