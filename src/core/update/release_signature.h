#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanyue {

// Standard base64 (padding required, blanks around it ignored); nothing for any other text.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

// True only when `signatureBase64` is an Ed25519 signature (64 bytes) of the whole file at `path`
// made by the private half of `publicKeyBase64` (the raw 32-byte key). A garbled key or
// signature, or a file that cannot be read, is never valid.
[[nodiscard]] bool FileSignatureValid(const std::string& path, std::string_view signatureBase64,
                                      std::string_view publicKeyBase64);

}  // namespace lanyue
