#pragma once

#include <string>

namespace lanyue::test {

// Lower-case hex SHA-256 of bytes, and of a whole file ("" when it cannot be read).
[[nodiscard]] std::string Sha256Hex(const std::string& bytes);
[[nodiscard]] std::string FileSha256Hex(const std::string& path);

}  // namespace lanyue::test
