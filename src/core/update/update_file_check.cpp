/*
 * Decides whether a downloaded file may serve as the new program, and gives the texts for that
 * verdict and for the trusted key's state. The checks run from cheap to costly: key form,
 * completeness and size, then checksum and signature, which share one digest of the file. The
 * first check that fails sets the verdict.
 */
#include "core/update/update_file_check.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "core/update/release_signature.h"
#include "core/update/sha256.h"

namespace lanyue {
namespace {

// Gives the digest in lower case, to compare with FileSha256Hex's output, or an empty string for
// text that is not exactly 64 hex digits.
std::string LowerHexDigest(const std::string& text) {
    if (text.size() != 64) return {};
    std::string lower;
    for (char c : text) {
        // The cast matters: isxdigit is undefined for negative values, which a plain char above
        // 0x7F can be.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

}  // namespace

UpdateFileVerdict VerifyUpdateFile(const std::string& path, bool engineComplete, int64_t announcedSize,
                                   const UpdateRelease& release) {
    const TrustedKeyState key = TrustedKeyStateOf(release.publicKey);
    if (key == TrustedKeyState::Broken) return UpdateFileVerdict::KeyMisconfigured;
    if (!engineComplete) return UpdateFileVerdict::Incomplete;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return UpdateFileVerdict::Incomplete;
    const auto size = std::filesystem::file_size(path, ec);
    // With 1000 bytes announced, a file of 999 is Incomplete; with 0 announced, any readable size
    // passes.
    if (ec || (announcedSize > 0 && size != static_cast<uintmax_t>(announcedSize)))
        return UpdateFileVerdict::Incomplete;
    std::optional<std::string> digest;
    // Hashing reads the whole file, so it is done only when a checksum or key needs it. The two
    // checks below dereference the digest under these same conditions.
    if (!release.checksum.empty() || key == TrustedKeyState::Valid) {
        digest = FileSha256Hex(path);
        if (!digest) return UpdateFileVerdict::Incomplete;
    }
    if (!release.checksum.empty()) {
        const std::string expected = LowerHexDigest(release.checksum);
        if (expected.empty() || *digest != expected) return UpdateFileVerdict::ChecksumMismatch;
    }
    // The signature is checked against the digest computed from the file, not the page's checksum.
    // An empty signature does not decode and is refused.
    if (key == TrustedKeyState::Valid &&
        !ReleaseSignatureValid(release.version, *digest, release.signature, release.publicKey))
        return UpdateFileVerdict::SignatureInvalid;
    return UpdateFileVerdict::Verified;
}

std::string UpdateFileVerdictText(UpdateFileVerdict verdict) {
    // There is no default case, so compilers can warn when a new verdict has no text.
    switch (verdict) {
        case UpdateFileVerdict::Verified:
            return {};
        case UpdateFileVerdict::Incomplete:
            return kUpdateIncompleteText;
        case UpdateFileVerdict::ChecksumMismatch:
            return kChecksumFailedText;
        case UpdateFileVerdict::SignatureInvalid:
            return kSignatureInvalidText;
        case UpdateFileVerdict::KeyMisconfigured:
            return kKeyMisconfiguredText;
        case UpdateFileVerdict::TooLarge:
            return kUpdateTooLargeText;
    }
    return {};
}

std::string UpdateKeyWarning(const std::string& publicKey) {
    switch (TrustedKeyStateOf(publicKey)) {
        case TrustedKeyState::None:
            return kNoUpdateKeyText;
        case TrustedKeyState::Broken:
            return kKeyMisconfiguredText;
        case TrustedKeyState::Valid:
            break;
    }
    return {};
}

}  // namespace lanyue
