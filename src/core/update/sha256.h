#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanyue {

// Lower-case hex SHA-256 of bytes, and of a whole regular file (nothing when it cannot be read).
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);
[[nodiscard]] std::optional<std::string> FileSha256Hex(const std::string& path);

}  // namespace lanyue
