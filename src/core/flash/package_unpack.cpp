#include "core/flash/package_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/text/strings.h"

namespace lanyue {
namespace {

constexpr size_t kBlock = 1 << 16;
// Room left beyond the announced sizes: directories, block rounding.
constexpr int64_t kSpareBytes = 16 << 20;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr OpenArchive(const std::string& path) {
    ArchivePtr a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), kBlock) != ARCHIVE_OK) return nullptr;
    return a;
}

// The entry's path with "./" pieces and a trailing "/" dropped; nothing when it is absolute or
// has a ".." piece.
std::optional<std::string> CleanPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::string clean;
    for (const auto& part : SplitItems(path, "/")) {
        if (part == "..") return std::nullopt;
        if (part == ".") continue;
        if (!clean.empty()) clean += '/';
        clean += part;
    }
    return clean;
}

std::string Refusal(const std::string& what, std::string_view name) {
    return "刷机包含有不安全的条目（" + what + "），已拒绝整个刷机包：" + std::string(name);
}

// One entry's check; empty when it may be unpacked. `files` are the regular files before it.
std::string CheckEntry(archive_entry* entry, const std::set<std::string>& files) {
    const char* rawName = archive_entry_pathname(entry);
    const std::string_view name = rawName ? rawName : "";
    if (!name.empty() && name.front() == '/') return Refusal("绝对路径", name);
    const auto clean = CleanPath(name);
    if (!clean) return Refusal("含有 ..", name);
    if (const char* hard = archive_entry_hardlink(entry)) {
        const auto target = CleanPath(hard);
        if (!target || !files.count(*target)) return Refusal("指向包外的链接", name);
        return {};
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            return {};
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            if (!target || !CleanPath(target)) return Refusal("指向包外的链接", name);
            return {};
        }
        default:
            return Refusal("设备文件、管道或套接字", name);
    }
}

// Opens (making as needed) the directory `path` below `root`, never following a link.
int OpenDirectory(int root, const std::string& path, bool make) {
    int fd = ::dup(root);
    for (const auto& part : SplitItems(path, "/")) {
        if (make && ::mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(fd);
            return -1;
        }
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        if (next < 0) return -1;
        fd = next;
    }
    return fd;
}

std::pair<std::string, std::string> SplitParent(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// Writes one checked entry; empty when it went well.
std::string WriteEntry(archive* a, archive_entry* entry, int root, const std::string& clean) {
    const std::string failed = "解包失败：" + clean;
    if (clean.empty()) return {};  // the archive's own top "./"
    if (archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry)) {
        const int fd = OpenDirectory(root, clean, true);
        if (fd < 0) return failed;
        ::close(fd);
        return {};
    }
    const auto [parentPath, leaf] = SplitParent(clean);
    const int dir = OpenDirectory(root, parentPath, true);
    if (dir < 0) return failed;
    std::string error;
    if (const char* hard = archive_entry_hardlink(entry)) {
        const std::string target = *CleanPath(hard);
        if (::linkat(root, target.c_str(), dir, leaf.c_str(), 0) != 0) error = failed;
    } else if (archive_entry_filetype(entry) == AE_IFLNK) {
        if (::symlinkat(archive_entry_symlink(entry), dir, leaf.c_str()) != 0) error = failed;
    } else {
        const int out =
            ::openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0) {
            error = failed;
        } else {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int status;
            while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
                const char* data = static_cast<const char*>(block);
                size_t written = 0;
                while (written < size) {
                    const ssize_t n = ::pwrite(out, data + written, size - written, offset + written);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    written += static_cast<size_t>(n);
                }
                if (written < size) {
                    status = ARCHIVE_FATAL;
                    break;
                }
            }
            if (status != ARCHIVE_EOF) error = failed;
            if (archive_entry_size_is_set(entry) && ::ftruncate(out, archive_entry_size(entry)) != 0)
                error = failed;
            if (::close(out) != 0) error = failed;
        }
    }
    ::close(dir);
    return error;
}

}  // namespace

UnpackedFolder::~UnpackedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int64_t FreeBytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

Unpacking UnpackPackage(const std::string& archivePath, const std::string& parent) {
    Unpacking result;
    const std::string unreadable = "无法读取刷机包（不是完整的 .tgz 文件）：" + archivePath;

    // First pass: every entry's check and the sizes, writing nothing.
    int64_t total = 0;
    {
        ArchivePtr a = OpenArchive(archivePath);
        if (!a) {
            result.refusal = unreadable;
            return result;
        }
        std::set<std::string> files;
        archive_entry* entry = nullptr;
        int status;
        while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
            if (std::string why = CheckEntry(entry, files); !why.empty()) {
                result.refusal = why;
                return result;
            }
            if (archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)) {
                files.insert(*CleanPath(archive_entry_pathname(entry)));
                total += std::max<int64_t>(0, archive_entry_size(entry));
            }
        }
        if (status != ARCHIVE_EOF || files.empty()) {
            result.refusal = unreadable;
            return result;
        }
    }
    const int64_t free = FreeBytes(parent);
    if (free >= 0 && free < total + kSpareBytes) {
        result.refusal = "磁盘空间不足，无法解包刷机包：需要 " + std::to_string((total + kSpareBytes) >> 20) +
                         " MB，" + parent + " 只剩 " + std::to_string(free >> 20) + " MB";
        return result;
    }

    std::string folder = parent + "/" + std::filesystem::path(archivePath).stem().string() + ".unpack-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        result.refusal = "无法在 " + parent + " 中建立解包文件夹";
        return result;
    }
    auto owned = std::make_shared<UnpackedFolder>(folder);
    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ArchivePtr a = OpenArchive(archivePath);
    if (root < 0 || !a) {
        if (root >= 0) ::close(root);
        result.refusal = unreadable;
        return result;
    }
    // Second pass: the same checks again (the file is read anew), then the writing.
    std::set<std::string> files;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        std::string why = CheckEntry(entry, files);
        const std::string clean = why.empty() ? *CleanPath(archive_entry_pathname(entry)) : std::string();
        if (why.empty()) why = WriteEntry(a.get(), entry, root, clean);
        if (!why.empty()) {
            ::close(root);
            result.refusal = why;
            return result;  // `owned` goes here, and the folder with it
        }
        if (archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)) files.insert(clean);
    }
    ::close(root);
    if (status != ARCHIVE_EOF) {
        result.refusal = unreadable;
        return result;
    }
    result.folder = std::move(owned);
    return result;
}

}  // namespace lanyue
