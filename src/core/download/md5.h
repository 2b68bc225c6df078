#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lanyue {

// MD5 of a byte stream, fed in pieces of any size. The maker names its packages by this digest; it
// serves to spot a damaged download, not to resist a forger.
class Md5 {
public:
    Md5();
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything fed so far, in lower-case hex; the object is spent afterwards.
    [[nodiscard]] std::string FinishHex();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 4> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

// Lower-case hex MD5 of the bytes.
[[nodiscard]] std::string Md5Hex(std::string_view bytes);

}  // namespace lanyue
