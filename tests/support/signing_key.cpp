/*
 * Holds one Ed25519 key pair from libcrypto and hands out its public half, its signatures and its
 * private half as text. SignRelease builds a message from the version and the release's digest and
 * passes it to SignBase64. The key is made in the constructor, freed in the destructor and only
 * read in between, so the methods can be called in any order.
 */
#include "support/signing_key.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace lanyue::test {

std::string Base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes: 32 bytes need 4 * 11 + 1 = 45, and the resize to 44 drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

SigningKey::SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    if (!key_) throw std::runtime_error("libcrypto made no Ed25519 key");
}

SigningKey::~SigningKey() {
    EVP_PKEY_free(key_);
}

std::string SigningKey::PublicKeyBase64() const {
    std::string raw(32, '\0');
    size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &length);
    raw.resize(length);
    return Base64(raw);
}

std::string SigningKey::SignBase64(const std::string& bytes) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    size_t length = signature.size();
    // Ed25519 hashes internally, so the digest type must be null and the message signed in one
    // call.
    const bool ok = EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
                    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                   reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    // Freed before the throw, so a failed signature leaks no context.
    EVP_MD_CTX_free(context);
    if (!ok) throw std::runtime_error("libcrypto signed nothing");
    signature.resize(length);
    return Base64(signature);
}

std::string SigningKey::SignRelease(const std::string& version, const std::string& release) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(release.data(), release.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("libcrypto made no SHA-256");
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // High half first: byte 0xa5 becomes "a5".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return SignBase64(version + "\n" + hex);
}

std::string SigningKey::PrivatePem() const {
    BIO* memory = BIO_new(BIO_s_mem());
    // With a null cipher the PEM is unencrypted and needs no passphrase.
    PEM_write_bio_PrivateKey(memory, key_, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(memory, &data);
    // data points into the BIO's own memory, so it is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(memory);
    return pem;
}

}  // namespace lanyue::test
