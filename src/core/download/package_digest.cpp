#include "core/download/package_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <vector>

#include "core/download/stream_digest.h"
#include "core/net/url_parts.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr size_t kReadBytes = 1 << 20;
constexpr size_t kLongestName = 160;

// Fields never hold "_" (a codename may: mione_plus), so each pattern pins the fragment to its own
// field; the only capture is the fragment.
const std::regex& RecoveryName() {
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return check;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return check;
    }
    const int64_t total = info.st_size;
    int64_t done = 0;
    StreamDigest md5(StreamDigest::Kind::Md5);
    std::vector<char> buffer(kReadBytes);
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return check;
        }
        if (n == 0) break;
        md5.Update(buffer.data(), static_cast<size_t>(n));
        done += n;
        if (progress && !progress(done, total)) {
            ::close(fd);
            check.verdict = DigestVerdict::Cancelled;
            return check;
        }
    }
    ::close(fd);
    check.md5 = md5.FinishHex();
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
