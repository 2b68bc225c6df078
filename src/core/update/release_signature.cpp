/*
 * Decodes base64 strictly and uses it to check Ed25519 signatures of a release through OpenSSL's
 * EVP interface. Key and signature pass through the same decoder, and their byte lengths are
 * checked before OpenSSL sees them. The signed message is rebuilt from the version and the digest,
 * then verified in one call. The functions share no state and may be called in any order.
 */
#include "core/update/release_signature.h"

#include <openssl/evp.h>

#include <memory>

#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    const std::string trimmed = TrimBlanks(std::string(text));
    // Four characters stand for three bytes, so padded base64 has a length divisible by 4; text of
    // blanks alone ends here too.
    if (trimmed.empty() || trimmed.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        // '=' only as the last one or two characters
        const bool padding =
            c == '=' && i + 2 >= trimmed.size() && (i + 1 == trimmed.size() || trimmed.back() == '=');
        // Blanks inside the text are refused as well, since trimming only reaches the ends. In
        // "AA=A" the '=' is third of four, but the last character is no '=', so it fails.
        if (!alphabet && !padding) return std::nullopt;
    }
    // Room for the unpadded size: a 32-byte key is 44 characters, giving 33 bytes here and 32
    // after the one '=' is taken off below.
    std::string bytes(trimmed.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(trimmed.data()),
                                  static_cast<int>(trimmed.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    const size_t padding = trimmed.ends_with("==") ? 2 : trimmed.ends_with("=") ? 1 : 0;
    bytes.resize(static_cast<size_t>(n) - padding);
    return bytes;
}

TrustedKeyState TrustedKeyStateOf(std::string_view publicKeyBase64) {
    // Tested before decoding, because DecodeBase64 gives nothing for blank and for garbled text
    // alike, and None and Broken would become one.
    if (TrimBlanks(std::string(publicKeyBase64)).empty()) return TrustedKeyState::None;
    const auto key = DecodeBase64(publicKeyBase64);
    return key && key->size() == kKeyBytes ? TrustedKeyState::Valid : TrustedKeyState::Broken;
}

std::string SignedReleaseMessage(std::string_view versionUtf8, std::string_view sha256Hex) {
    std::string message(versionUtf8);
    message += '\n';
    message += sha256Hex;
    return message;
}

bool ReleaseSignatureValid(std::string_view versionUtf8, std::string_view sha256Hex,
                           std::string_view signatureBase64, std::string_view publicKeyBase64) {
    const auto key = DecodeBase64(publicKeyBase64);
    const auto signature = DecodeBase64(signatureBase64);
    if (!key || key->size() != kKeyBytes || !signature || signature->size() != kSignatureBytes) return false;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->data()), key->size()),
        &EVP_PKEY_free);
    if (!publicKey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so OpenSSL wants a null digest type here and the one-shot
    // EVP_DigestVerify rather than update and final calls.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    const std::string message = SignedReleaseMessage(versionUtf8, sha256Hex);
    // Only 1 means verified; failures can be 0 or negative, so a plain truth test would accept
    // some errors.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

}  // namespace lanyue
