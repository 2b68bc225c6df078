#include "core/update/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/download/stream_digest.h"

namespace lanyue {

std::string Sha256Hex(std::string_view bytes) {
    StreamDigest digest(StreamDigest::Kind::Sha256);
    digest.Update(bytes);
    return digest.FinishHex();
}

std::optional<std::string> FileSha256Hex(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    StreamDigest digest(StreamDigest::Kind::Sha256);
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        digest.Update(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return digest.FinishHex();
}

}  // namespace lanyue
