#include "core/update/release_signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

// The file's bytes for as long as the object lives: Ed25519 signs the whole message at once.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
        size_ = static_cast<size_t>(info.st_size);
        ok_ = true;
        if (size_ == 0) return;
        void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (at == MAP_FAILED) {
            ok_ = false;
            return;
        }
        data_ = static_cast<const unsigned char*>(at);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
        if (fd_ >= 0) ::close(fd_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] const unsigned char* Data() const {
        return data_ ? data_ : reinterpret_cast<const unsigned char*>("");
    }
    [[nodiscard]] size_t Size() const { return size_; }

private:
    int fd_ = -1;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool ok_ = false;
};

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    const std::string trimmed = TrimBlanks(std::string(text));
    if (trimmed.empty() || trimmed.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        // '=' only as the last one or two characters
        const bool padding =
            c == '=' && i + 2 >= trimmed.size() && (i + 1 == trimmed.size() || trimmed.back() == '=');
        if (!alphabet && !padding) return std::nullopt;
    }
    std::string bytes(trimmed.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(trimmed.data()),
                                  static_cast<int>(trimmed.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    const size_t padding = trimmed.ends_with("==") ? 2 : trimmed.ends_with("=") ? 1 : 0;
    bytes.resize(static_cast<size_t>(n) - padding);
    return bytes;
}

bool FileSignatureValid(const std::string& path, std::string_view signatureBase64,
                        std::string_view publicKeyBase64) {
    const auto key = DecodeBase64(publicKeyBase64);
    const auto signature = DecodeBase64(signatureBase64);
    if (!key || key->size() != kKeyBytes || !signature || signature->size() != kSignatureBytes) return false;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->data()), key->size()),
        &EVP_PKEY_free);
    if (!publicKey) return false;
    const MappedFile file(path);
    if (!file.Ok()) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), file.Data(), file.Size()) == 1;
}

}  // namespace lanyue
