#include "core/update/update_file_check.h"

#include <cctype>
#include <filesystem>

#include "core/update/release_signature.h"
#include "core/update/sha256.h"

namespace lanyue {
namespace {

std::string LowerHexDigest(const std::string& text) {
    if (text.size() != 64) return {};
    std::string lower;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

}  // namespace

UpdateFileVerdict VerifyUpdateFile(const std::string& path, bool engineComplete, int64_t announcedSize,
                                   const UpdateRelease& release) {
    if (!engineComplete) return UpdateFileVerdict::Incomplete;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return UpdateFileVerdict::Incomplete;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || (announcedSize > 0 && size != static_cast<uintmax_t>(announcedSize)))
        return UpdateFileVerdict::Incomplete;
    if (!release.checksum.empty()) {
        const std::string expected = LowerHexDigest(release.checksum);
        const auto actual = FileSha256Hex(path);
        if (!actual) return UpdateFileVerdict::Incomplete;
        if (expected.empty() || *actual != expected) return UpdateFileVerdict::ChecksumMismatch;
    }
    if (!release.publicKey.empty() && !FileSignatureValid(path, release.signature, release.publicKey))
        return UpdateFileVerdict::SignatureInvalid;
    return UpdateFileVerdict::Verified;
}

std::string UpdateFileVerdictText(UpdateFileVerdict verdict) {
    switch (verdict) {
        case UpdateFileVerdict::Verified:
            return {};
        case UpdateFileVerdict::Incomplete:
            return kUpdateIncompleteText;
        case UpdateFileVerdict::ChecksumMismatch:
            return kChecksumFailedText;
        case UpdateFileVerdict::SignatureInvalid:
            return kSignatureInvalidText;
    }
    return {};
}

}  // namespace lanyue
