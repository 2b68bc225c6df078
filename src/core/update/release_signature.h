#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanyue {

// Standard base64 (padding required, blanks around it ignored); nothing for any other text.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

// What the program holds as the key updates must be signed with.
enum class TrustedKeyState {
    None,    // empty or blanks: no signature is asked for
    Valid,   // base64 of 32 bytes, a raw Ed25519 public key
    Broken,  // anything else: a mistake in the build or the endpoints file, never a missing key
};
[[nodiscard]] TrustedKeyState TrustedKeyStateOf(std::string_view publicKeyBase64);

// What a release's signature covers: the version as the update page writes it (UTF-8, as it
// is), a line break, and the lower-case hex SHA-256 of the file (64 digits). A signature of one
// release therefore vouches for no other version, and no other file.
[[nodiscard]] std::string SignedReleaseMessage(std::string_view versionUtf8, std::string_view sha256Hex);

// True only when `signatureBase64` is an Ed25519 signature (64 bytes) of
// SignedReleaseMessage(version, sha256Hex) made by the private half of `publicKeyBase64` (a
// Valid key). A garbled key or signature is never valid.
[[nodiscard]] bool ReleaseSignatureValid(std::string_view versionUtf8, std::string_view sha256Hex,
                                         std::string_view signatureBase64, std::string_view publicKeyBase64);

}  // namespace lanyue
