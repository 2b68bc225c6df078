/*
 * Turns a package file into a private folder, either unpacked or as a plain copy, and takes the
 * MD5 of a .tgz or copied file from the same reads that supply its contents. For a .tgz,
 * libarchive pulls blocks from HashedSource, ExtractAll checks each entry before writing it below
 * the folder's descriptor, and the rest of the file is then read to complete the MD5. Archives
 * inside Windows programs share ExtractAll but are opened by path, with no MD5 and no cancel. An
 * UnpackedFolder owns the new folder from its creation, so a later early return deletes what was
 * already written.
 */
#include "core/flash/package_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/download/stream_digest.h"
#include "core/flash/archive_entries.h"
#include "core/log/log.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

// The size of one read, 1 MiB. It also sets how often progress is called and therefore how soon a
// cancel is noticed.
constexpr size_t kBlock = 1 << 20;
// Room always left on the disk: directories, block rounding, and the rest of the system.
constexpr int64_t kSpareBytes = 64 << 20;

// Sole owner of a file descriptor, closed at the end of its scope. A failed open may be passed
// straight in: -1 is kept, seen through Get() and not closed. Copying is deleted because two
// owners would close the same number twice, and by then it could belong to another file.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int Get() const { return fd_; }

private:
    int fd_;
};

// The package as one open file: every byte read from it, by libarchive or by Drain, goes into its
// MD5 and is counted for the progress.
class HashedSource {
public:
    // The type and size come from fstat on the open descriptor, so they describe the very file
    // that is read. A link as the last path component, a directory or a pipe leaves the source
    // unusable. `progress` is kept by reference and must outlive this object.
    HashedSource(const std::string& path, const DigestProgress& progress)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)), progress_(progress), buffer_(kBlock) {
        struct stat info {};
        if (fd_.Get() >= 0 && ::fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
            size_ = info.st_size;
            usable_ = true;
        }
    }

    [[nodiscard]] bool Usable() const { return usable_; }
    [[nodiscard]] bool Cancelled() const { return cancelled_; }

    // One block; 0 at the end, -1 on an error or a cancel.
    ssize_t Read(const void** block) {
        // Both ends are final: after a read error or a cancel, further calls fail too, so Finish
        // cannot return the MD5 of half a file.
        if (!usable_ || cancelled_) return -1;
        ssize_t n;
        while ((n = ::read(fd_.Get(), buffer_.data(), buffer_.size())) < 0 && errno == EINTR) {
        }
        if (n < 0) {
            usable_ = false;
            return -1;
        }
        md5_.Update(buffer_.data(), static_cast<size_t>(n));
        done_ += n;
        // Asked after the block was hashed and counted, and not at the end of the file. A false
        // answer withholds this block, which libarchive then sees as a read error; Cancelled() is
        // what tells the two apart.
        if (n > 0 && progress_ && !progress_(done_, size_)) {
            cancelled_ = true;
            return -1;
        }
        *block = buffer_.data();
        // The block lies in the shared buffer and is valid until the next Read, which overwrites
        // it.
        return n;
    }

    // Reads what is left after the archive's end (padding, trailing bytes) into the MD5; true
    // when the file was read to its end.
    bool Drain() {
        const void* block = nullptr;
        ssize_t n;
        while ((n = Read(&block)) > 0) {
        }
        return n == 0;
    }

    // The whole file's MD5; empty unless it was read to its end.
    std::string Finish() { return Drain() ? md5_.FinishHex() : std::string(); }

    static la_ssize_t ReadCallback(archive*, void* self, const void** block) {
        return static_cast<HashedSource*>(self)->Read(block);
    }

private:
    Descriptor fd_;
    const DigestProgress& progress_;
    std::vector<char> buffer_;
    StreamDigest md5_{StreamDigest::Kind::Md5};
    int64_t size_ = 0;
    int64_t done_ = 0;
    bool usable_ = false;
    bool cancelled_ = false;
};

// A tar read through libarchive's own decompressors only: nothing from PATH ever runs on a
// package's bytes (libarchive's "all filters" would start lzop or lrzip for such streams). No
// skip callback is given, so every byte passes through the source's read and its MD5.
ArchivePtr OpenArchive(HashedSource& source) {
    ArchivePtr a(archive_read_new());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    // Opening already reads from the source, because libarchive looks at the first bytes to pick a
    // decompressor. A cancel can thus arrive here, and it too comes out as a null archive.
    if (archive_read_open(a.get(), &source, nullptr, &HashedSource::ReadCallback, nullptr) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// The entry's path with "./" pieces and a trailing "/" dropped; nothing when it is absolute or
// has a ".." piece.
std::optional<std::string> CleanPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::string clean;
    // "./images/./boot.img" becomes "images/boot.img" and "./" becomes an empty string, which is a
    // valid result and differs from nullopt. "a/../b" is refused although it would stay inside, so
    // no caller has to resolve "..".
    for (const auto& part : SplitItems(path, "/")) {
        if (part == "..") return std::nullopt;
        if (part == ".") continue;
        if (!clean.empty()) clean += '/';
        clean += part;
    }
    return clean;
}

std::string Unsafe(const std::string& what, std::string_view name) {
    return "刷机包含有不安全的条目（" + what + "），已拒绝整个刷机包：" + std::string(name);
}

// One entry's check; empty when it may be unpacked. `files` are the regular files before it.
std::string CheckEntry(archive_entry* entry, const std::set<std::string>& files) {
    const char* rawName = archive_entry_pathname(entry);
    const std::string_view name = rawName ? rawName : "";
    // Tested apart from CleanPath, which refuses absolute paths as well, so that the message can
    // name this reason.
    if (!name.empty() && name.front() == '/') return Unsafe("绝对路径", name);
    const auto clean = CleanPath(name);
    if (!clean) return Unsafe("含有 ..", name);
    if (static_cast<int>(SplitItems(*clean, "/").size()) > kMaxEntryDepth)
        return Unsafe("目录层次过深", name);
    // A hard link is judged by its target alone, which must be a regular file unpacked earlier
    // from this archive. ExtractAll does not add hard links to `files`, so a link to another hard
    // link is refused too.
    if (const char* hard = archive_entry_hardlink(entry)) {
        const auto target = CleanPath(hard);
        if (!target || !files.count(*target)) return Unsafe("指向包外的链接", name);
        return {};
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            return {};
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            // The target need not exist, but it must be relative and free of "..": "boot.img"
            // passes, while "../boot.img" is refused even from a subfolder.
            if (!target || !CleanPath(target)) return Unsafe("指向包外的链接", name);
            return {};
        }
        default:
            return Unsafe("设备文件、管道或套接字", name);
    }
}

// Opens (making as needed) the directory `path` below `root`, never following a link.
int OpenDirectory(int root, const std::string& path, bool make) {
    // The walk closes each descriptor once the next one is open, so it starts from a duplicate and
    // leaves the caller's `root` open. With an empty path the duplicate itself is returned. The
    // caller closes the result, and -1 means failure.
    int fd = ::dup(root);
    for (const auto& part : SplitItems(path, "/")) {
        // EEXIST is accepted because several entries share folders. If the existing name is a file
        // or a link, the openat below fails on it, so a link unpacked earlier cannot lead later
        // entries elsewhere.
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

// "images/boot.img" gives {"images", "boot.img"}, and "boot.img" gives {"", "boot.img"}, whose
// empty parent OpenDirectory takes as the root itself.
std::pair<std::string, std::string> SplitParent(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The bytes written so far against what the disk can take.
struct Budget {
    std::string parent;
    int64_t limit = -1;  // -1: unknown
    int64_t written = 0;

    // With 100 MB free the limit is 36 MB. After 30 MB written, a block of 10 MB would reach 40 MB
    // and is turned down, and NoSpace then reports 104.0 MB needed and 100.0 MB left. NoSpace
    // needs a known limit, which holds because Takes accepts everything when it is unknown.
    [[nodiscard]] bool Takes(size_t more) const {
        return limit < 0 || written + static_cast<int64_t>(more) <= limit;
    }
    [[nodiscard]] std::string NoSpace(size_t more) const {
        return "磁盘空间不足，无法解包刷机包：至少需要 " +
               MegabytesText(written + static_cast<int64_t>(more) + kSpareBytes) + "，" + parent + " 只剩 " +
               MegabytesText(limit + kSpareBytes);
    }
};

// How writing an entry, or the whole archive, ended. An empty `why` beside a failure means the
// caller supplies its own text for an unreadable package.
struct EntryEnd {
    UnpackFailure failure = UnpackFailure::None;
    std::string why;
};

// Takes the reason from errno at the moment of the call, so nothing that may change errno belongs
// between the failure and this.
EntryEnd WriteFailed(const std::string& clean) {
    return {UnpackFailure::WriteFailed, "解包时无法写入 " + clean + "：" + std::strerror(errno)};
}

// Writes the data of one regular entry into `out`.
EntryEnd WriteData(archive* a, archive_entry* entry, int out, const std::string& clean, Budget& budget,
                   const std::function<bool()>& cancelled) {
    // Some formats can leave the size out; -1 then turns off both the check against it and the
    // final ftruncate.
    const int64_t announced = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int status;
    while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
        // Checked before writing: with 100 bytes announced, a block of 40 at offset 70 would reach
        // 110 and is refused. The offset counts as well as the size because a sparse file's blocks
        // may leave gaps.
        if (announced >= 0 && offset + static_cast<int64_t>(size) > announced)
            return {UnpackFailure::UnsafeEntry, Unsafe("数据超过它声明的大小", clean)};
        if (!budget.Takes(size)) return {UnpackFailure::NoSpace, budget.NoSpace(size)};
        const char* data = static_cast<const char*>(block);
        size_t written = 0;
        // pwrite may take part of a block, so the rest is sent again at a matching offset. Writing
        // by offset leaves the gaps of a sparse file as holes, and those are not charged to the
        // budget.
        while (written < size) {
            const ssize_t n =
                ::pwrite(out, data + written, size - written, offset + static_cast<int64_t>(written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return WriteFailed(clean);
            written += static_cast<size_t>(n);
        }
        budget.written += static_cast<int64_t>(size);
    }
    // A cancel reaches this point as a failed read inside libarchive, so it is asked about before
    // the archive is called unreadable. Any status other than the entry's end counts as a failure,
    // warnings included.
    if (status != ARCHIVE_EOF) {
        if (cancelled && cancelled()) return {UnpackFailure::Cancelled, "已取消"};
        return {UnpackFailure::Unreadable, ""};
    }
    // A sparse file may end in a hole, for which no block arrives; this brings the file to its
    // announced length.
    if (announced >= 0 && ::ftruncate(out, announced) != 0) return WriteFailed(clean);
    return {};
}

// Writes one checked entry.
EntryEnd WriteEntry(archive* a, archive_entry* entry, int root, const std::string& clean, Budget& budget,
                    const std::function<bool()>& cancelled) {
    if (clean.empty()) return {};  // the archive's own top "./"
    // A folder may appear more than once, or after files inside it, since existing directories are
    // accepted. Files and links that meet an existing name are refused as duplicates below.
    if (archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry)) {
        const int fd = OpenDirectory(root, clean, true);
        if (fd < 0) return WriteFailed(clean);
        ::close(fd);
        return {};
    }
    const auto [parentPath, leaf] = SplitParent(clean);
    const Descriptor dir(OpenDirectory(root, parentPath, true));
    if (dir.Get() < 0) return WriteFailed(clean);
    if (const char* hard = archive_entry_hardlink(entry)) {
        const std::string target = *CleanPath(hard);
        // The target is resolved from `root`, as archive paths are, while the new name goes into
        // the entry's own folder. CheckEntry has already parsed the target, so CleanPath has a
        // value here.
        if (::linkat(root, target.c_str(), dir.Get(), leaf.c_str(), 0) != 0)
            return errno == EEXIST ? EntryEnd{UnpackFailure::UnsafeEntry, Unsafe("重复的条目", clean)}
                                   : WriteFailed(clean);
        return {};
    }
    if (archive_entry_filetype(entry) == AE_IFLNK) {
        if (::symlinkat(archive_entry_symlink(entry), dir.Get(), leaf.c_str()) != 0)
            return errno == EEXIST ? EntryEnd{UnpackFailure::UnsafeEntry, Unsafe("重复的条目", clean)}
                                   : WriteFailed(clean);
        return {};
    }
    // O_EXCL makes an existing name an error, even when it is a link, so one entry cannot
    // overwrite or write through another. The mode is fixed at 0644 and the archive's own
    // permissions are not applied, so an unpacked script is not executable.
    const Descriptor out(
        ::openat(dir.Get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.Get() < 0)
        return errno == EEXIST || errno == ELOOP
                   ? EntryEnd{UnpackFailure::UnsafeEntry, Unsafe("重复的条目", clean)}
                   : WriteFailed(clean);
    return WriteData(a, entry, out.Get(), clean, budget, cancelled);
}

// Every entry of `a`, checked, into the folder `root`.
EntryEnd ExtractAll(archive* a, int root, Budget& budget, const std::function<bool()>& cancelled) {
    std::set<std::string> files;
    EntryEnd end;
    const int status = VisitEntries(a, [&](archive_entry* entry) {
        // The check comes before any write for this entry, but earlier entries are on the disk by
        // then. The caller has to drop the whole folder after a failure.
        if (std::string why = CheckEntry(entry, files); !why.empty()) {
            end = {UnpackFailure::UnsafeEntry, why};
            return false;
        }
        const std::string clean = *CleanPath(archive_entry_pathname(entry));
        end = WriteEntry(a, entry, root, clean, budget, cancelled);
        if (end.failure != UnpackFailure::None) return false;
        // Added after the write succeeded, so a later hard link finds its target on the disk.
        if (archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)) files.insert(clean);
        return true;
    });
    // The callback's own failure goes first, because it carries the reason for stopping. An
    // archive that ends well but holds no regular file, just folders for instance, counts as
    // unreadable.
    if (end.failure != UnpackFailure::None) return end;
    if (status != ARCHIVE_EOF || files.empty()) return {UnpackFailure::Unreadable, ""};
    return {};
}

Budget BudgetOf(const std::string& parent) {
    Budget budget;
    budget.parent = parent;
    // Measured once, before unpacking; other programs filling the disk later show up as a write
    // error instead. When the free space cannot be read the limit stays -1, and with less than the
    // spare room free it is 0, so the first data block is refused.
    if (const int64_t free = FreeBytes(parent); free >= 0)
        budget.limit = std::max<int64_t>(0, free - kSpareBytes);
    return budget;
}

// The archive behind a Windows program's stub: libarchive finds a zip by its directory at the end,
// a 7z or rar archive by its signature after the stub. Nothing when there is none.
ArchivePtr OpenWindowsArchive(const std::string& path) {
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    // libarchive opens and reads the file itself here because these formats need seeking, which
    // HashedSource does not offer.
    if (archive_read_open_filename(a.get(), path.c_str(), kBlock) != ARCHIVE_OK) return nullptr;
    return a;
}

std::string MakePrivateFolder(const std::string& parent, const std::string& stem, const char* kind) {
    std::string folder = parent + "/" + stem + kind + "-XXXXXX";
    // mkdtemp replaces the X's in the string itself and creates the folder for the current user
    // alone, so "/data", "aries" and ".unpack" give a name like "/data/aries.unpack-a1B2c3". An
    // empty result means it could not be made.
    if (!::mkdtemp(folder.data())) return {};
    return folder;
}

// Drops the last extension only: "rom.tgz" gives "rom", "rom.tar.gz" gives "rom.tar".
std::string Stem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace

// A destructor has no one to return the reason to, so a folder that stays behind is logged.
UnpackedFolder::~UnpackedFolder() {
    if (std::string why = Remove(); !why.empty()) Log(LogLevel::Warn, why);
}

// May be called again: after a success it does nothing, and after a failure `removed_` stays
// false, so the destructor makes another attempt. An error counts only while the folder still
// exists.
std::string UnpackedFolder::Remove() {
    if (removed_) return {};
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error && std::filesystem::exists(path_))
        return "无法删除解包文件夹 " + path_ + "：" + error.message();
    removed_ = true;
    return {};
}

// Uses f_bavail, the blocks open to ordinary users, since f_bfree would include those reserved for
// root. -1 means unknown and must not be taken for a full disk.
int64_t FreeBytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::string MegabytesText(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

Unpacking UnpackPackage(const std::string& archivePath, const std::string& parent,
                        const DigestProgress& progress) {
    Unpacking result;
    const std::string unreadable = "无法读取刷机包（不是完整的 .tgz 文件，可能下载不完整）：" + archivePath;
    HashedSource source(archivePath, progress);
    // Every end reads the rest of the file for its MD5 (a damaged download is told as such).
    const auto refuse = [&](UnpackFailure failure, std::string why) {
        result.failure = failure;
        result.refusal = why.empty() ? unreadable : std::move(why);
        // Reading the rest can itself be cancelled, hence the second test. An unsafe entry
        // followed by a cancel during that read is reported as Cancelled, without an MD5.
        if (!source.Cancelled()) result.md5 = source.Finish();
        if (source.Cancelled()) {
            result.failure = UnpackFailure::Cancelled;
            result.refusal = "已取消";
        }
        return result;
    };
    if (!source.Usable()) return refuse(UnpackFailure::Unreadable, "无法读取刷机包：" + archivePath);

    Budget budget = BudgetOf(parent);
    const std::string folder = MakePrivateFolder(parent, Stem(archivePath), ".unpack");
    if (folder.empty()) return refuse(UnpackFailure::WriteFailed, "无法在 " + parent + " 中建立解包文件夹");
    // Takes ownership before anything is written. `root` and `a` are declared later and so are
    // closed before the folder is deleted.
    auto owned = std::make_shared<UnpackedFolder>(folder);
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ArchivePtr a = OpenArchive(source);
    if (root.Get() < 0 || !a) return refuse(UnpackFailure::Unreadable, {});

    if (EntryEnd end = ExtractAll(a.get(), root.Get(), budget, [&source] { return source.Cancelled(); });
        end.failure != UnpackFailure::None)
        return refuse(end.failure, end.why);  // `owned` goes, and the folder with it
    a.reset();
    // The tar's end is not the file's end, so the MD5 is complete only after this read. If it
    // fails or is cancelled, the finished folder is given up as well, and a result with a folder
    // has an MD5.
    result.md5 = source.Finish();
    if (result.md5.empty())
        return refuse(source.Cancelled() ? UnpackFailure::Cancelled : UnpackFailure::Unreadable, {});
    result.folder = std::move(owned);
    return result;
}

bool CarriesFastbootPackage(const std::string& path) {
    ArchivePtr a = OpenWindowsArchive(path);
    if (!a) return false;
    bool carries = false;
    VisitEntries(a.get(), [&carries](archive_entry* entry) {
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? std::filesystem::path(raw).filename().string() : std::string();
        // Set anew for each entry, but the visit stops at the first match, so the last value is
        // the answer. "images/flash_all_lock.sh" and "ROM.TGZ" match; the script name is
        // case-sensitive, the .tgz ending is not.
        carries =
            (name.rfind("flash_all", 0) == 0 && EndsWith(name, ".sh")) || EndsWith(AsciiLower(name), ".tgz");
        return !carries;
    });
    return carries;
}

Unpacking UnpackWindowsPackage(const std::string& path, const std::string& parent) {
    Unpacking result;
    ArchivePtr a = OpenWindowsArchive(path);
    if (!a) {
        result.failure = UnpackFailure::Unreadable;
        result.refusal = "no archive";
        return result;
    }
    Budget budget = BudgetOf(parent);
    const std::string folder = MakePrivateFolder(parent, Stem(path), ".unpack");
    if (folder.empty()) {
        result.failure = UnpackFailure::WriteFailed;
        result.refusal = "无法在 " + parent + " 中建立解包文件夹";
        return result;
    }
    auto owned = std::make_shared<UnpackedFolder>(folder);
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The empty function means no cancel, which WriteData tests for before calling it. The
    // result's `md5` is not set on this path.
    EntryEnd end = root.Get() < 0 ? EntryEnd{UnpackFailure::WriteFailed, "无法打开解包文件夹 " + folder}
                                  : ExtractAll(a.get(), root.Get(), budget, {});
    if (end.failure != UnpackFailure::None) {
        result.failure = end.failure;
        result.refusal = end.why.empty() ? "无法读取刷机包中的压缩包：" + path : end.why;
        return result;
    }
    result.folder = std::move(owned);
    return result;
}

PrivateCopy CopyWhileHashing(const std::string& path, const std::string& parent,
                             const DigestProgress& progress) {
    PrivateCopy copy;
    HashedSource source(path, progress);
    if (!source.Usable()) {
        copy.refusal = "无法读取刷机包：" + path;
        return copy;
    }
    struct stat info {};
    const int64_t size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    // The whole size is known beforehand, so room is checked once instead of per block: a 500 MB
    // package needs 564.0 MB free. Unknown free space lets the copy go ahead.
    if (const int64_t free = FreeBytes(parent); free >= 0 && free < size + kSpareBytes) {
        copy.refusal = "磁盘空间不足，无法准备刷机包：需要 " + MegabytesText(size + kSpareBytes) + "，" +
                       parent + " 只剩 " + MegabytesText(free);
        return copy;
    }
    const std::string folder = MakePrivateFolder(parent, Stem(path), ".push");
    if (folder.empty()) {
        copy.refusal = "无法在 " + parent + " 中建立文件夹";
        return copy;
    }
    auto owned = std::make_shared<UnpackedFolder>(folder);
    // The copy keeps the package's own file name; the random part is in the folder's name.
    const std::string file = folder + "/" + std::filesystem::path(path).filename().string();
    const Descriptor out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0) {
        copy.refusal = "无法写入 " + file + "：" + std::strerror(errno);
        return copy;
    }
    const void* block = nullptr;
    ssize_t n;
    // Each block is hashed by Read and then written from the same buffer, so the MD5 describes the
    // bytes in the copy even if the original file changes meanwhile.
    while ((n = source.Read(&block)) > 0) {
        const char* data = static_cast<const char*>(block);
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out.Get(), data + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                copy.refusal = "无法写入 " + file + "：" + std::strerror(errno);
                return copy;
            }
            written += w;
        }
    }
    // The loop ends with 0 at the end of the file and -1 otherwise; the half-written copy goes
    // with `owned`.
    if (n < 0) {
        copy.cancelled = source.Cancelled();
        copy.refusal = copy.cancelled ? "已取消" : "无法读取刷机包：" + path;
        return copy;
    }
    copy.md5 = source.Finish();
    copy.file = file;
    // The caller must hold `folder` for as long as it uses `file`, because the last owner to go
    // deletes both.
    copy.folder = std::move(owned);
    return copy;
}

}  // namespace lanyue
