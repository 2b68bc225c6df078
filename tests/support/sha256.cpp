/*
 * Passes both hashes on to the program's own functions, turning an absent file digest into "".
 */
#include "support/sha256.h"

#include "core/update/sha256.h"

namespace lanyue::test {

std::string Sha256Hex(const std::string& bytes) {
    return lanyue::Sha256Hex(bytes);
}

std::string FileSha256Hex(const std::string& path) {
    return lanyue::FileSha256Hex(path).value_or("");
}

}  // namespace lanyue::test
