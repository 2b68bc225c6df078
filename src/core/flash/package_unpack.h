#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lanyue {

// A folder that is removed with everything in it when the last owner lets go.
class UnpackedFolder {
public:
    explicit UnpackedFolder(std::string path) : path_(std::move(path)) {}
    ~UnpackedFolder();
    UnpackedFolder(const UnpackedFolder&) = delete;
    UnpackedFolder& operator=(const UnpackedFolder&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct Unpacking {
    std::shared_ptr<UnpackedFolder> folder;  // set when every entry was unpacked
    std::string refusal;                     // why not (Chinese); the folder is gone then
};

// Unpacks a .tgz (any tar libarchive reads) as a stream into a fresh folder made inside
// `parent`. Every entry is checked first, in a pass that writes nothing, and the whole package
// is refused when one is absolute, has a ".." component, is a device node, fifo or socket, or
// is a link whose target is absolute, has "..", or (hard links) names no file unpacked before;
// then the sizes the archive announces are checked against the free space of `parent`. While
// writing, no path is followed through a link, and an entry that would replace another refuses.
// After a refusal nothing of the folder is left.
[[nodiscard]] Unpacking UnpackPackage(const std::string& archivePath, const std::string& parent);

// The free bytes of the file system holding `path` for an unprivileged writer; -1 when unknown.
[[nodiscard]] int64_t FreeBytes(const std::string& path);

}  // namespace lanyue
