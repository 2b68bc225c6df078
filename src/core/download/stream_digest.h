#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace lanyue {

// A digest of a byte stream through libcrypto's EVP interface, fed in pieces of any size.
class StreamDigest {
public:
    enum class Kind { Md5, Sha256 };
    explicit StreamDigest(Kind kind);
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far, in lower-case hex; the object is spent afterwards.
    [[nodiscard]] std::string FinishHex();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// Lower-case hex MD5 of the bytes. The maker names its packages by this digest; it serves to spot
// a damaged download, not to resist a forger.
[[nodiscard]] std::string Md5Hex(std::string_view bytes);

// Told the bytes read so far and the file's size; returning false stops the reading.
using DigestProgress = std::function<bool(int64_t doneBytes, int64_t totalBytes)>;

struct FileDigest {
    enum class End { Done, Unreadable, Cancelled };
    End end = End::Unreadable;
    std::string hex;  // the whole file's digest (lower-case hex) when Done
};

// Reads the regular file at `path` to its end, 1 MiB at a time, into a digest of `kind`
// (blocking). `progress` is called after each read.
[[nodiscard]] FileDigest DigestFile(const std::string& path, StreamDigest::Kind kind,
                                    const DigestProgress& progress = {});

}  // namespace lanyue
