/*
 * Finds the ten-digit MD5 prefix in a package's file name and checks a file on disk against it.
 * PackageMd5Fragment reduces an address to its file name, drops a copy suffix and tries two
 * whole-name patterns; its result is the fragment VerifyPackageDigest expects. The patterns are
 * function-local statics, compiled on first use and shared by later calls.
 */
#include "core/download/package_digest.h"

#include <regex>

#include "core/net/url_parts.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr size_t kLongestName = 160;

// Fields never hold "_" (a codename may: mione_plus), so each pattern pins the fragment to its own
// field; the only capture is the fragment.
const std::regex& RecoveryName() {
    // The lookahead keeps miui_ from being read as the device field: miui_V1_0123456789_12.0.zip
    // has no device and so does not match.
    static const std::regex pattern(
        R"((?:miui_|(?!miui_))[A-Za-z0-9]+_[A-Za-z0-9.]+_([0-9a-fA-F]{10})_[0-9]+(?:\.[0-9]+)+\.zip)");
    return pattern;
}

const std::regex& FastbootName() {
    static const std::regex pattern(
        R"([A-Za-z0-9]+(?:_[A-Za-z0-9]+)*_images_[A-Za-z0-9.]+(?:_[A-Za-z0-9.]+)*_[0-9]+(?:\.[0-9]+)+(?:_[A-Za-z]+)*_([0-9a-fA-F]{10})\.(?:tgz|exe))");
    return pattern;
}

const std::regex& CopySuffix() {
    static const std::regex pattern(R"((.+?) ?\([0-9]{1,4}\)(\.[A-Za-z0-9]{1,8}))");
    return pattern;
}

}  // namespace

std::string WithoutCopySuffix(const std::string& fileName) {
    std::smatch match;
    // A suffix adds at most 7 characters, as " (9999)" does, so a name at the 160 limit still gets
    // its suffix removed.
    if (fileName.size() <= kLongestName + 8 && std::regex_match(fileName, match, CopySuffix()))
        return match[1].str() + match[2].str();
    return fileName;
}

std::optional<std::string> PackageMd5Fragment(std::string_view urlOrFileName) {
    const std::string name = WithoutCopySuffix(UrlFileName(urlOrFileName));
    // The maker's names are short; a long one is not one of them, and keeps the matcher's recursion shallow.
    if (name.size() > kLongestName) return std::nullopt;
    std::smatch match;
    if (std::regex_match(name, match, RecoveryName()) || std::regex_match(name, match, FastbootName()))
        return AsciiLower(match[1].str());
    return std::nullopt;
}

DigestCheck VerifyPackageDigest(const std::string& path, const std::string& fragment,
                                const DigestProgress& progress) {
    DigestCheck check;
    FileDigest md5 = DigestFile(path, StreamDigest::Kind::Md5, progress);
    // Other unfinished reads keep the default Unreadable, with md5 left empty.
    if (md5.end == FileDigest::End::Cancelled) check.verdict = DigestVerdict::Cancelled;
    if (md5.end != FileDigest::End::Done) return check;
    check.md5 = std::move(md5.hex);
    // An empty fragment would equal the start of any digest, so it counts as a failure.
    const bool matches = !fragment.empty() && check.md5.compare(0, fragment.size(), fragment) == 0;
    check.verdict = matches ? DigestVerdict::Passed : DigestVerdict::Failed;
    return check;
}

std::string DigestVerdictText(DigestVerdict verdict) {
    switch (verdict) {
        case DigestVerdict::Passed:
            return kDigestPassedText;
        case DigestVerdict::Failed:
            return kDigestFailedText;
        default:
            return {};
    }
}

}  // namespace lanyue
