#pragma once

#include <cstddef>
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

}  // namespace lanyue
