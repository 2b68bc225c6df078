/*
 * Computes MD5 or SHA-256 digests as lower-case hex, from bytes in memory or from a file. A
 * StreamDigest starts its libcrypto context on construction, takes any number of Update calls and
 * gives its result once, through FinishHex. Md5Hex runs that sequence on one buffer, while
 * DigestFile runs it over successive reads and reports how the reading ended.
 */
#include "core/download/stream_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace lanyue {

void StreamDigest::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

StreamDigest::StreamDigest(Kind kind) : context_(EVP_MD_CTX_new()) {
    const EVP_MD* type = kind == Kind::Md5 ? EVP_md5() : EVP_sha256();
    if (!context_ || EVP_DigestInit_ex(context_.get(), type, nullptr) != 1)
        throw std::runtime_error("libcrypto cannot start a digest");
}

void StreamDigest::Update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(context_.get(), data, size);
}

std::string StreamDigest::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so the byte 0xAF becomes "af".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string Md5Hex(std::string_view bytes) {
    StreamDigest md5(StreamDigest::Kind::Md5);
    md5.Update(bytes);
    return md5.FinishHex();
}

FileDigest DigestFile(const std::string& path, StreamDigest::Kind kind, const DigestProgress& progress) {
    FileDigest result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return result;
    struct stat info {};
    // Tested on the open descriptor, so the file checked is the one read; leaving here keeps the
    // default end, Unreadable.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return result;
    }
    const int64_t total = info.st_size;
    int64_t done = 0;
    StreamDigest digest(kind);
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before it got any bytes, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        digest.Update(buffer.data(), static_cast<size_t>(n));
        done += n;
        // Asked after the last bytes too: a refusal there still gives Cancelled and no hex.
        if (progress && !progress(done, total)) {
            ::close(fd);
            result.end = FileDigest::End::Cancelled;
            return result;
        }
    }
    ::close(fd);
    result.end = FileDigest::End::Done;
    result.hex = digest.FinishHex();
    return result;
}

}  // namespace lanyue
