#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/download/package_digest.h"

namespace lanyue {

// A folder that is removed with everything in it when the last owner lets go.
class UnpackedFolder {
public:
    explicit UnpackedFolder(std::string path) : path_(std::move(path)) {}
    ~UnpackedFolder();
    UnpackedFolder(const UnpackedFolder&) = delete;
    UnpackedFolder& operator=(const UnpackedFolder&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }
    // Removes it now; empty when it is gone, otherwise what the user is told (the folder named).
    // The destructor does the same and writes a failure to the log.
    [[nodiscard]] std::string Remove();

private:
    std::string path_;
    bool removed_ = false;
};

enum class UnpackFailure { None, UnsafeEntry, NoSpace, Unreadable, WriteFailed, Cancelled };

struct Unpacking {
    std::shared_ptr<UnpackedFolder> folder;  // set when every entry was unpacked
    UnpackFailure failure = UnpackFailure::None;
    std::string
        refusal;  // why not (Chinese), naming the entry, the space or the file; the folder is gone then
    // The MD5 (lower-case hex) of every byte of the package, read to its end even after a
    // refusal, so a damaged download is told as one; empty when it could not be read or was
    // cancelled.
    std::string md5;
};

// The deepest an entry may lie below the unpacked folder, in path components.
inline constexpr int kMaxEntryDepth = 16;

// Unpacks a .tgz (a tar, compressed with gzip, bzip2 or xz through libarchive's own code) into a
// fresh folder made inside `parent`, in one pass over the one open file, hashing every byte read
// as it goes: what is unpacked is exactly what was hashed. `progress` sees the package bytes read.
//
// The whole package is refused when an entry is absolute, has a ".." component, lies deeper than
// kMaxEntryDepth, is a device node, fifo or socket, is a link whose target is absolute, has ".."
// or (hard links) names no file unpacked before it, carries data beyond the size it announces, or
// would replace another entry; no path is followed through a link. The bytes actually written
// are counted against the free space of `parent` (less a margin), so no entry can fill the disk.
// After a refusal nothing of the folder is left.
[[nodiscard]] Unpacking UnpackPackage(const std::string& archivePath, const std::string& parent,
                                      const DigestProgress& progress = {});

// Unpacks the archive a Windows self-extracting program carries (a zip, 7z or rar behind its
// stub) at `path`, a private copy, into a fresh folder inside `parent`, with every check of
// UnpackPackage. Unreadable when the program carries no archive libarchive reads.
[[nodiscard]] Unpacking UnpackWindowsPackage(const std::string& path, const std::string& parent);

// Whether the Windows program at `path` carries a fastboot package: an archive behind its stub
// with a flash_all*.sh or a .tgz in it. Reads the archive's directory, not its contents.
[[nodiscard]] bool CarriesFastbootPackage(const std::string& path);

struct PrivateCopy {
    std::shared_ptr<UnpackedFolder> folder;  // holds `file`; set when the copy is whole
    std::string file;
    std::string md5;      // of the bytes copied
    std::string refusal;  // why there is no copy (Chinese)
    bool cancelled = false;
};

// Copies the file at `path` into a new folder of this user's only (mode 0700) inside `parent`,
// hashing the bytes as they are copied: what is handed on from the copy is what was hashed,
// whatever happens to the original afterwards.
[[nodiscard]] PrivateCopy CopyWhileHashing(const std::string& path, const std::string& parent,
                                           const DigestProgress& progress = {});

// The free bytes of the file system holding `path` for an unprivileged writer; -1 when unknown.
[[nodiscard]] int64_t FreeBytes(const std::string& path);

// "123.4 MB": sizes in the unpacking's and copying's words.
[[nodiscard]] std::string MegabytesText(int64_t bytes);

}  // namespace lanyue
