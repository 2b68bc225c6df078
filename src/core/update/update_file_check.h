#pragma once

#include <cstdint>
#include <string>

namespace lanyue {

// What a downloaded new program may be used for. Only a Verified file may be opened, and only
// then may the old program be deleted.
enum class UpdateFileVerdict {
    Verified,
    Incomplete,        // the engine did not report it complete, or its size is not the announced one
    ChecksumMismatch,  // complete, but not the release the update page names
    SignatureInvalid,  // a key is trusted and the file carries no valid signature by it
    KeyMisconfigured,  // the trusted key itself is broken: no file can be verified with it
    TooLarge,          // longer than any update may be (UpdateFetchRequest::maxBytes)
};

// What the update page and the program say a release must be.
struct UpdateRelease {
    std::string checksum;   // the page's SHA-256 (hex); empty when it publishes none
    std::string signature;  // the page's base64 Ed25519 signature of the release
    std::string publicKey;  // the trusted key (base64, raw 32 bytes); empty: no signature is asked for
    std::string version;    // the page's version text (UTF-8, as the page writes it), which the
                            // signature covers with the file (SignedReleaseMessage)
};

// What the user is told when the new file is refused (UTF-8).
inline constexpr const char* kUpdateIncompleteText = "更新未完成";
inline constexpr const char* kChecksumFailedText = "校验失败";
inline constexpr const char* kSignatureInvalidText = "签名无效";
inline constexpr const char* kKeyMisconfiguredText = "更新签名公钥配置有误，无法验证更新";
inline constexpr const char* kUpdateTooLargeText = "更新文件过大";
// Where the user decides on an update, when the build trusts no key.
inline constexpr const char* kNoUpdateKeyText = "此版本未配置更新签名公钥，无法验证更新来源";

// Checks the file at `path` after the engine's Ended event. `announcedSize` is the length the
// engine reported (0 or less: none was announced). A broken trusted key refuses every file.
// Where the page publishes a checksum, the file's SHA-256 must equal it (hex, either case; a
// value that is no SHA-256 matches no file). Where a key is trusted, the page's signature of
// the page's version and the file's SHA-256 must verify with it; a missing one does not.
[[nodiscard]] UpdateFileVerdict VerifyUpdateFile(const std::string& path, bool engineComplete,
                                                 int64_t announcedSize, const UpdateRelease& release);

// The verdict's heading (kUpdateIncompleteText ... kUpdateTooLargeText); empty for Verified.
[[nodiscard]] std::string UpdateFileVerdictText(UpdateFileVerdict verdict);

// What the user is warned of where an update is offered, for the trusted key `publicKey`:
// kNoUpdateKeyText without one, kKeyMisconfiguredText for a broken one; empty for a valid key.
[[nodiscard]] std::string UpdateKeyWarning(const std::string& publicKey);

}  // namespace lanyue
