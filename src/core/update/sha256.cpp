/*
 * Computes hex SHA-256 digests, of bytes through a StreamDigest and of files through DigestFile.
 */
#include "core/update/sha256.h"

#include "core/download/stream_digest.h"

namespace lanyue {

std::string Sha256Hex(std::string_view bytes) {
    StreamDigest digest(StreamDigest::Kind::Sha256);
    digest.Update(bytes);
    return digest.FinishHex();
}

std::optional<std::string> FileSha256Hex(const std::string& path) {
    FileDigest sha256 = DigestFile(path, StreamDigest::Kind::Sha256);
    // Any end but Done gives nothing, so callers never compare an unfinished digest.
    if (sha256.end != FileDigest::End::Done) return std::nullopt;
    return std::move(sha256.hex);
}

}  // namespace lanyue
